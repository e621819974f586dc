#pragma once

// Shared by the dialog tests: the process-wide target store attached to a
// fresh database of the test's own, the scripted message boxes cleared, and
// ways to find the windows of a dialog that a test only holds as wxDialog&.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>
#include <wx/window.h>

#include "appearance/theme_registry.h"
#include "core/database_manager.h"
#include "core/service.h"
#include "core/target.h"
#include "core/target_store.h"
#include "support/core/scratch_folder.h"
#include "support/gui/gui_environment.h"
#include "support/gui/modal_dialog_script.h"
#include "support/gui/synthetic_input.h"
#include "ui/controls/themed_button.h"
#include "ui/controls/themed_spin_ctrl.h"

namespace dialogtest {

// Theme indexes for the screenshots: Blue is dark, Default light.
constexpr int kDarkTheme = 1;
constexpr int kLightTheme = 0;

inline Service builtIn(const std::string& name, Protocol protocol, std::uint16_t port)
{
    return Service(name, protocol, port, true);
}

// A small catalogue: two built-in entries and two of the user's.
inline std::vector<Service> sampleCatalogue()
{
    return {builtIn("ICMP Ping", Protocol::ICMP, 0), builtIn("SSH", Protocol::TCP, 22),
            makeHttpService("Web", 80, 200), Service("Mail", Protocol::TCP, 587, false)};
}

class StoreFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        database = std::make_shared<DatabaseManager>();
        ASSERT_TRUE(database->open(folder.file("tallowbrook.db")));
        ASSERT_TRUE(database->initialize());
        store().setDatabase(database);
        testsupport::modalDialogs().clear();
    }

    void TearDown() override
    {
        testsupport::modalDialogs().clear();
        appearance::selectTheme(0);
        testsupport::pumpEvents();
    }

    static TargetStore& store() { return TargetStore::instance(); }

    void fillCatalogue(const std::vector<Service>& services)
    {
        for (const Service& service : services)
            ASSERT_TRUE(store().addService(service));
    }

    std::vector<std::string> catalogueNames() const
    {
        std::vector<std::string> names;
        for (const Service& service : store().services())
            names.push_back(service.name);
        return names;
    }

    // Titles of the message boxes shown so far.
    static std::vector<wxString> shownTitles()
    {
        std::vector<wxString> titles;
        for (const auto& shown : testsupport::modalDialogs().dialogs())
            titles.push_back(shown.title);
        return titles;
    }

    testsupport::ScratchFolder folder;
    std::shared_ptr<DatabaseManager> database;
};

// Every descendant of `root` of type T, in window order.
template <class T>
void collect(wxWindow* root, std::vector<T*>& out)
{
    for (wxWindow* child : root->GetChildren()) {
        if (auto* match = dynamic_cast<T*>(child))
            out.push_back(match);
        collect(child, out);
    }
}

template <class T>
std::vector<T*> all(wxWindow* root)
{
    std::vector<T*> out;
    collect(root, out);
    return out;
}

inline ui::ThemedButton* buttonLabelled(wxWindow* root, const wxString& label)
{
    for (ui::ThemedButton* button : all<ui::ThemedButton>(root))
        if (button->GetLabel() == label)
            return button;
    ADD_FAILURE() << "no button " << label.utf8_string();
    return nullptr;
}

// Puts text into a field as typing would leave it.
inline void typeInto(wxTextCtrl* field, const wxString& text)
{
    field->SetFocus();
    field->ChangeValue(text);
}

} // namespace dialogtest

#include "ui/controls/themed_list_box.h"

namespace dialogtest {

// The rows a themed list shows, as "text|detail".
inline std::vector<std::string> rowsOf(const ui::ThemedListBox& list)
{
    struct Access : ui::ThemedListBox {
        static const std::vector<Row>& of(const ui::ThemedListBox& box) { return box.*(&Access::rows); }
    };
    std::vector<std::string> out;
    for (const auto& row : Access::of(list))
        out.push_back((row.text + "|" + row.detail).utf8_string());
    return out;
}

// As the user clicking a row: selected, and the list's event sent.
inline void selectRow(ui::ThemedListBox* list, int row)
{
    list->SetSelection(row);
    wxCommandEvent event(wxEVT_LISTBOX, list->GetId());
    event.SetEventObject(list);
    event.SetInt(row);
    list->GetEventHandler()->ProcessEvent(event);
}

// Types into the spin's own text field, as the user would.
inline void typeIntoSpin(ui::ThemedSpinCtrl* spin, const wxString& text)
{
    const auto fields = all<wxTextCtrl>(spin);
    ASSERT_EQ(fields.size(), 1u);
    fields[0]->ChangeValue(text);
}

// Fills the service edit dialog shown as `dialog` and presses its OK: the
// name, and in add mode the port (the protocol stays TCP).
inline void fillServiceForm(wxDialog& dialog, const wxString& name, int port = 0)
{
    const auto fields = all<wxTextCtrl>(&dialog);
    ASSERT_FALSE(fields.empty());
    typeInto(fields[0], name); // the name field comes first
    if (port > 0) {
        const auto spins = all<ui::ThemedSpinCtrl>(&dialog);
        ASSERT_EQ(spins.size(), 2u); // port, then expected status
        spins[0]->SetValue(port);
    }
    buttonLabelled(&dialog, "OK")->Click();
}

} // namespace dialogtest
