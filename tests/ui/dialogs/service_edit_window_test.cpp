/*
 * Checks the dialog for adding or editing a catalogue service by filling in its controls and
 * reading the candidate it builds. Without an index the dialog adds, offering a protocol list and
 * a port; with one it edits that entry and shows the endpoint as read-only text. Input goes
 * through Validate, which either records a warning or lets the candidate be read with GetService.
 * The dialogs look at a shared store that the fixture fills before each test, and the checks on it
 * confirm that the dialog itself leaves the stored entries alone.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/textctrl.h>

#include "support/gui/synthetic_input.h"
#include "dialog_test_support.h"
#include "ui/controls/themed_choice.h"
#include "ui/controls/themed_spin_ctrl.h"
#include "ui/dialogs/service_edit_window.h"

namespace {

using namespace dialogtest;

// Makes the form's controls public for the tests. Which pointers are set depends on the mode:
// protocolChoice and portSpin are null when editing, endpointField is null when adding.
struct EditProbe : ui::ServiceEditWindow {
    using ui::ServiceEditWindow::ServiceEditWindow;
    using ui::ServiceEditWindow::endpointField;
    using ui::ServiceEditWindow::nameField;
    using ui::ServiceEditWindow::portSpin;
    using ui::ServiceEditWindow::protocolChoice;
    using ui::ServiceEditWindow::statusSpin;

    // As the user picking a protocol from the list.
    void chooseProtocol(Protocol protocol)
    {
        // Setting the selection from code is not a user action, so the matching event is built and
        // sent by hand to run the dialog's reaction. The cast relies on the list having the same
        // order as the Protocol enum.
        protocolChoice->SetSelection(static_cast<int>(protocol));
        wxCommandEvent event(wxEVT_COMBOBOX, protocolChoice->GetId());
        event.SetEventObject(protocolChoice);
        event.SetInt(static_cast<int>(protocol));
        protocolChoice->GetEventHandler()->ProcessEvent(event);
    }
};

class ServiceEditWindowTest : public StoreFixture {
protected:
    void SetUp() override
    {
        // The base fixture comes first, because filling the catalogue needs the store to be ready.
        StoreFixture::SetUp();
        fillCatalogue(sampleCatalogue());
    }
    // Looks an entry up by its exact name, case included, so tests do not depend on the order of
    // the sample catalogue. Gives -1 when there is no such entry.
    int indexOf(const std::string& name) const
    {
        for (int i = 0; i < store().serviceCount(); ++i)
            if (store().serviceAt(i).name == name)
                return i;
        return -1;
    }
};

TEST(ProtocolOfChoice, EveryIndexGivesAValidProtocol)
{
    // Covers each valid index and both sides of the range. The -1 is wxNOT_FOUND, which a list
    // without a selection reports; it falls back to TCP just as 5 and 1000 do, so no invalid enum
    // value can arise from the cast.
    const std::vector<std::pair<int, Protocol>> cases = {
        {0, Protocol::ICMP}, {1, Protocol::TCP},  {2, Protocol::UDP}, {3, Protocol::HTTP},
        {4, Protocol::HTTPS}, {-1, Protocol::TCP}, {5, Protocol::TCP}, {1000, Protocol::TCP},
    };
    for (const auto& [selection, protocol] : cases) {
        SCOPED_TRACE(selection);
        EXPECT_EQ(ui::protocolOfChoice(selection), protocol);
    }
}

// One form entry and the refusal it should meet. A row with a warning but a null warningText
// checks the title alone.
struct ValidateCase {
    const char* name;
    const char* editing; // catalogue entry edited, null for add mode
    const char* typedName;
    Protocol protocol;   // add mode only
    int port;            // add mode only
    const char* warning; // title of the refusal, null when accepted
    const char* warningText;
};

TEST_F(ServiceEditWindowTest, ValidateChecksNameThenEndpoint)
{
    // Two rows break two rules at once to pin the order of the checks. A blank name with TCP port
    // 22 must be reported as "No name", and the name "ssh" with that port as a name clash,
    // although port 22 is taken as well. Names are compared without regard to case and outer
    // spaces, and an edited entry does not clash with itself.
    const std::vector<ValidateCase> cases = {
        {"blank name", nullptr, "   ", Protocol::TCP, 9000, "No name", "Please give the service a name."},
        {"blank name before a clashing endpoint", nullptr, " ", Protocol::TCP, 22, "No name", nullptr},
        {"name clash in another case", nullptr, " web ", Protocol::TCP, 9000, "Name already used",
         "Another service in the catalogue is already called \"web\"."},
        {"name clash comes before the endpoint", nullptr, "ssh", Protocol::TCP, 22, "Name already used", nullptr},
        {"endpoint clash", nullptr, "Shell", Protocol::TCP, 22, "Service already in catalogue",
         "The catalogue already has \"SSH (TCP:22)\" on this endpoint. Edit that entry instead of adding it "
         "again."},
        {"ICMP clashes whatever the port", nullptr, "Ping", Protocol::ICMP, 7, "Service already in catalogue",
         nullptr},
        {"same port, other protocol", nullptr, "Shell over UDP", Protocol::UDP, 22, nullptr, nullptr},
        {"new endpoint", nullptr, "Alt web", Protocol::HTTP, 8080, nullptr, nullptr},
        {"edit keeps its own name", "Web", "Web", Protocol::TCP, 0, nullptr, nullptr},
        {"edit changes only the case", "Web", "WEB", Protocol::TCP, 0, nullptr, nullptr},
        {"edit takes another entry's name", "Web", "mail", Protocol::TCP, 0, "Name already used", nullptr},
        {"edit with a blank name", "Web", "\t", Protocol::TCP, 0, "No name", nullptr},
    };
    for (const ValidateCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops what the previous row recorded, since the count of shown dialogs below must cover
        // this row alone.
        testsupport::modalDialogs().clear();
        // The mode is fixed by the constructor, so the dialog is built in place by whichever call
        // fits the row. It is destroyed at the end of each round.
        std::optional<EditProbe> dialog;
        if (c.editing)
            dialog.emplace(nullptr, indexOf(c.editing));
        else
            dialog.emplace(nullptr);
        // These two controls do not exist in edit mode, so touching them there would dereference
        // null.
        if (!c.editing) {
            dialog->chooseProtocol(c.protocol);
            dialog->portSpin->SetValue(c.port);
        }
        typeInto(dialog->nameField, wxString::FromUTF8(c.typedName));

        EXPECT_EQ(dialog->Validate(), c.warning == nullptr);
        const auto& shown = testsupport::modalDialogs().dialogs();
        if (c.warning) {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].title, c.warning);
            if (c.warningText) {
                EXPECT_EQ(shown[0].text, c.warningText);
            }
        } else {
            EXPECT_TRUE(shown.empty());
            // The accepted name is the typed one without surrounding white space: Trim() cuts the
            // right end and Trim(false) the left.
            EXPECT_EQ(dialog->GetService().name, wxString::FromUTF8(c.typedName).Trim().Trim(false).utf8_string());
        }
    }
    EXPECT_EQ(store().serviceCount(), 4); // the dialog writes nothing
}

TEST_F(ServiceEditWindowTest, RefusalsFocusTheNameFieldExceptTheEndpointClash)
{
    EditProbe dialog(nullptr);
    dialog.Show();
    testsupport::pumpEvents();
    typeInto(dialog.nameField, "");
    dialog.statusSpin->SetFocus();
    EXPECT_FALSE(dialog.Validate());
    testsupport::pumpEvents();
    EXPECT_EQ(wxWindow::FindFocus(), dialog.nameField);

    typeInto(dialog.nameField, "Shell");
    // The name is now fine and TCP is still the protocol of a new dialog, so port 22 clashes with
    // the SSH entry and nothing else is wrong.
    dialog.portSpin->SetValue(22);
    buttonLabelled(&dialog, "OK")->SetFocus();
    testsupport::pumpEvents();
    wxWindow* before = wxWindow::FindFocus();
    // If the focus were already in the name field, the comparison at the end could not show that
    // the refusal left it where it was.
    ASSERT_NE(before, dialog.nameField);
    EXPECT_FALSE(dialog.Validate());
    testsupport::pumpEvents();
    EXPECT_EQ(wxWindow::FindFocus(), before);
}

TEST_F(ServiceEditWindowTest, FieldStatesFollowTheProtocol)
{
    struct StateCase {
        Protocol protocol;
        bool portEnabled;
        bool statusEnabled;
    };
    // One dialog goes through all rows, so each starts from the state the row before left. ICMP
    // comes again after HTTPS to show that both fields are switched off again and not merely off
    // at the start.
    const StateCase cases[] = {
        {Protocol::ICMP, false, false}, {Protocol::TCP, true, false},  {Protocol::UDP, true, false},
        {Protocol::HTTP, true, true},   {Protocol::HTTPS, true, true}, {Protocol::ICMP, false, false},
    };
    EditProbe dialog(nullptr);
    // The state of an untouched add form, checked before the first protocol event, so the
    // constructor itself must set the fields to match TCP.
    EXPECT_EQ(dialog.protocolChoice->GetSelection(), static_cast<int>(Protocol::TCP));
    EXPECT_EQ(dialog.portSpin->GetValue(), 80);
    EXPECT_EQ(dialog.statusSpin->GetValue(), 200);
    EXPECT_EQ(dialog.endpointField, nullptr);
    EXPECT_TRUE(dialog.portSpin->IsEnabled());
    EXPECT_FALSE(dialog.statusSpin->IsEnabled());
    for (const StateCase& c : cases) {
        SCOPED_TRACE(protocolToString(c.protocol));
        dialog.chooseProtocol(c.protocol);
        EXPECT_EQ(dialog.portSpin->IsEnabled(), c.portEnabled);
        EXPECT_EQ(dialog.statusSpin->IsEnabled(), c.statusEnabled);
    }
}

TEST_F(ServiceEditWindowTest, AddModeBuildsTheCandidateFromTheForm)
{
    struct AddCase {
        const char* name;
        Protocol protocol;
        int port;
        const char* typedStatus; // typed into the status spin
        std::uint16_t expectedPort;
        int expectedStatus;
    };
    // The status matters for HTTP and HTTPS alone and is held within 100 to 599: 42 becomes 100
    // and 700 becomes 599. For TCP the typed 404 is ignored and the candidate keeps 200.
    const AddCase cases[] = {
        {"TCP keeps 200 whatever the disabled spin shows", Protocol::TCP, 2222, "404", 2222, 200},
        {"HTTP takes the status", Protocol::HTTP, 8080, "301", 8080, 301},
        {"a status below the range is taken as 100", Protocol::HTTPS, 8443, "42", 8443, 100},
        {"a status above the range is taken as 599", Protocol::HTTP, 8081, "700", 8081, 599},
    };
    for (const AddCase& c : cases) {
        SCOPED_TRACE(c.name);
        EditProbe dialog(nullptr);
        // Status typed while HTTP was chosen, then the protocol switched.
        dialog.chooseProtocol(Protocol::HTTP);
        typeIntoSpin(dialog.statusSpin, c.typedStatus);
        dialog.chooseProtocol(c.protocol);
        dialog.portSpin->SetValue(c.port);
        typeInto(dialog.nameField, "  Candidate  ");
        // Stops the row on a refusal, because the candidate read below is meaningful only once the
        // form has been accepted.
        ASSERT_TRUE(dialog.Validate());
        const Service& service = dialog.GetService();
        EXPECT_EQ(service.name, "Candidate");
        EXPECT_EQ(service.protocol, c.protocol);
        EXPECT_EQ(service.port, c.expectedPort);
        EXPECT_EQ(service.httpExpectedStatus, c.expectedStatus);
        EXPECT_FALSE(service.isDefault);
    }
}

TEST_F(ServiceEditWindowTest, NoProtocolSelectedStillGivesAValidProtocol)
{
    EditProbe dialog(nullptr);
    dialog.protocolChoice->SetSelection(wxNOT_FOUND);
    // Port 22 would clash with the SSH entry once the missing selection falls back to TCP; 2222 is
    // free, so the form is accepted and the fallback can be seen.
    dialog.portSpin->SetValue(2222);
    typeInto(dialog.nameField, "Unnamed protocol");
    ASSERT_TRUE(dialog.Validate());
    EXPECT_EQ(dialog.GetService().protocol, Protocol::TCP);
    EXPECT_EQ(dialog.GetService().port, 2222);
}

TEST_F(ServiceEditWindowTest, EditModeChangesOnlyNameAndHttpStatus)
{
    {
        // Not an HTTP entry: the status typed into its disabled spin must be dropped, and the name
        // is the one thing that changes. Protocol, port and isDefault come from the stored entry,
        // whereas a candidate built in add mode has isDefault false.
        EditProbe dialog(nullptr, indexOf("SSH"));
        EXPECT_EQ(dialog.GetTitle(), "Edit Service");
        EXPECT_EQ(dialog.protocolChoice, nullptr);
        EXPECT_EQ(dialog.portSpin, nullptr);
        EXPECT_EQ(dialog.endpointField->GetValue(), "TCP:22");
        EXPECT_FALSE(dialog.endpointField->IsEditable());
        EXPECT_EQ(dialog.nameField->GetValue(), "SSH");
        EXPECT_FALSE(dialog.statusSpin->IsEnabled());
        typeIntoSpin(dialog.statusSpin, "404");
        typeInto(dialog.nameField, " Secure shell ");
        ASSERT_TRUE(dialog.Validate());
        const Service& service = dialog.GetService();
        EXPECT_EQ(service.name, "Secure shell");
        EXPECT_EQ(service.protocol, Protocol::TCP);
        EXPECT_EQ(service.port, 22);
        EXPECT_TRUE(service.isDefault);
        EXPECT_EQ(service.httpExpectedStatus, 200);
    }
    {
        // An HTTP entry with its name left alone, so here the typed status must reach the
        // candidate.
        EditProbe dialog(nullptr, indexOf("Web"));
        EXPECT_EQ(dialog.endpointField->GetValue(), "HTTP:80");
        EXPECT_TRUE(dialog.statusSpin->IsEnabled());
        typeIntoSpin(dialog.statusSpin, "204");
        ASSERT_TRUE(dialog.Validate());
        EXPECT_EQ(dialog.GetService().name, "Web");
        EXPECT_EQ(dialog.GetService().httpExpectedStatus, 204);
    }
    // Accepting the edit changed the dialog's own candidate, not the catalogue. Had the entry been
    // renamed in the store, the lookup would give -1.
    EXPECT_EQ(store().serviceAt(indexOf("SSH")).name, "SSH");
}

TEST_F(ServiceEditWindowTest, ModalRoundTrips)
{
    auto& script = testsupport::modalDialogs();
    {
        EditProbe dialog(nullptr);
        // ShowModal blocks until the dialog ends, so the steps to carry out inside it have to be
        // registered beforehand.
        script.interact([&dialog](wxDialog&) {
            typeInto(dialog.nameField, "Typed");
            dialog.portSpin->SetValue(9100);
            testsupport::pressKey(WXK_RETURN, dialog.nameField); // Enter reaches OK
        });
        EXPECT_EQ(dialog.ShowModal(), wxID_OK);
        EXPECT_EQ(dialog.GetService().name, "Typed");
        EXPECT_EQ(dialog.GetService().port, 9100);
    }
    {
        // Forgets the first dialog's record; otherwise its "Add Service" title would come first in
        // the list compared below.
        script.clear();
        EditProbe dialog(nullptr);
        // OK with a clashing name: the warning, then the dialog stays until Cancel.
        script.interact([&dialog](wxDialog&) {
            typeInto(dialog.nameField, "SSH");
            buttonLabelled(&dialog, "OK")->Click();
            testsupport::pumpEvents();
            // OK was refused, so the modal loop must still be running. Cancel then ends it, which
            // is what makes ShowModal return.
            EXPECT_TRUE(dialog.IsModal());
            buttonLabelled(&dialog, "Cancel")->Click();
        });
        EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
        EXPECT_EQ(shownTitles(), (std::vector<wxString>{"Add Service", "Name already used"}));
    }
}

TEST_F(ServiceEditWindowTest, AnIndexTheCatalogueDoesNotHoldThrowsNothing)
{
    // Index 99 lies far beyond the four sample entries. The dialog must still open, with an empty
    // name and no out-of-range access surfacing as an exception.
    EXPECT_NO_THROW({
        EditProbe dialog(nullptr, 99);
        EXPECT_TRUE(dialog.nameField->GetValue().empty());
    });
}

TEST_F(ServiceEditWindowTest, Screenshots)
{
    for (const auto& [theme, suffix] : {std::pair{kDarkTheme, "dark"}, std::pair{kLightTheme, "light"}}) {
        appearance::selectTheme(theme);
        EditProbe add(nullptr);
        EXPECT_FALSE(testsupport::saveScreenshot(&add, std::string("service_edit_add_") + suffix).empty());
        // FromDIP scales the minimum to the display: 400 stays 400 at normal scale and becomes 600
        // at 150 percent.
        EXPECT_GE(add.GetSize().x, add.FromDIP(400));
        EditProbe edit(nullptr, indexOf("Web"));
        EXPECT_FALSE(testsupport::saveScreenshot(&edit, std::string("service_edit_edit_") + suffix).empty());
    }
}

} // namespace
