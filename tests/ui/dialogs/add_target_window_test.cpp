#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/textctrl.h>

#include "dialog_test_support.h"
#include "ui/controls/themed_check_box.h"
#include "ui/controls/themed_choice.h"
#include "ui/controls/themed_list_box.h"
#include "ui/controls/themed_radio_button.h"
#include "ui/controls/themed_spin_ctrl.h"
#include "ui/dialogs/add_target_window.h"

namespace {

using namespace dialogtest;

struct TargetProbe : ui::AddTargetWindow {
    using ui::AddTargetWindow::AddTargetWindow;
    using ui::AddTargetWindow::addressField;
    using ui::AddTargetWindow::alarmChoice;
    using ui::AddTargetWindow::catalogueChoice;
    using ui::AddTargetWindow::customRadio;
    using ui::AddTargetWindow::descriptionField;
    using ui::AddTargetWindow::enabledCheck;
    using ui::AddTargetWindow::groupChoice;
    using ui::AddTargetWindow::hostField;
    using ui::AddTargetWindow::intervalSpin;
    using ui::AddTargetWindow::servicesList;
    using ui::AddTargetWindow::useGlobalRadio;

    void click(const wxString& label) { buttonLabelled(this, label)->Click(); }
    // Picks the catalogue entry and presses "Add".
    void addFromCatalogue(int index)
    {
        catalogueChoice->SetSelection(index);
        click("Add");
    }
    std::vector<std::string> rows() const { return rowsOf(*servicesList); }
};

// Name lookups without a name server: a fixed table, every call recorded.
struct FakeResolver {
    std::map<std::string, std::string> known{{"good.example", "192.0.2.10"}};
    std::vector<std::string> asked;

    ui::AddTargetWindow::Resolver seam()
    {
        return [this](const std::string& host, std::string& address) {
            asked.push_back(host);
            const auto found = known.find(host);
            if (found == known.end())
                return false;
            address = found->second;
            return true;
        };
    }
};

class AddTargetWindowTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        fillCatalogue(sampleCatalogue());
    }

    // A stored-looking target watching SSH and Web.
    Target storedTarget() const
    {
        Target target;
        target.hostname = "alpha.example";
        target.ipAddress = "192.0.2.1";
        target.description = "Front door";
        target.group = "Production";
        target.addService(store().serviceAt(1));
        target.addService(store().serviceAt(2));
        target.httpProbeOverrides["Web"].expectedStatus = 301;
        return target;
    }

    FakeResolver resolver;
};

TEST(AlarmChoice, OverridesAndChoicesMapOntoEachOther)
{
    const std::vector<std::pair<int, int>> overrideToChoice = {
        {-1, 0}, {0, 1}, {1, 2}, {2, 3}, {3, 0}, {-2, 0}, {99, 0}, {-2147483647 - 1, 0},
    };
    for (const auto& [stored, choice] : overrideToChoice) {
        SCOPED_TRACE(stored);
        EXPECT_EQ(ui::alarmChoiceOfOverride(stored), choice);
    }
    const std::vector<std::pair<int, int>> choiceToOverride = {
        {0, -1}, {1, 0}, {2, 1}, {3, 2}, {-1, -1}, {4, -1}, {100, -1},
    };
    for (const auto& [choice, stored] : choiceToOverride) {
        SCOPED_TRACE(choice);
        EXPECT_EQ(ui::alarmOverrideOfChoice(choice), stored);
    }
}

TEST(KnownGroups, DistinctNonEmptySortedByCharacterCode)
{
    std::vector<Target> targets(5);
    const char* groups[] = {"b", "A", "b", "", "a"};
    for (std::size_t i = 0; i < targets.size(); ++i)
        targets[i].group = groups[i];
    EXPECT_EQ(ui::knownGroups(targets), (std::vector<std::string>{"A", "a", "b"}));
    EXPECT_TRUE(ui::knownGroups({}).empty());
}

struct ValidateCase {
    const char* name;
    bool edit;
    bool withServices;
    const char* host;       // typed in add mode
    const char* refusal;    // title, null when accepted
    const char* refusalText;
    std::vector<std::string> lookups;
    const char* hostname;   // after acceptance
    const char* address;
};

TEST_F(AddTargetWindowTest, ValidateChecksServicesThenHostThenLookup)
{
    const std::vector<ValidateCase> cases = {
        {"empty form reports the services first", false, false, "", "No services",
         "Please add at least one service to the target.", {}, nullptr, nullptr},
        {"blank host", false, true, "  \t ", "No hostname", "Please provide a hostname or IP address.", {}, nullptr,
         nullptr},
        {"a host that resolves, trimmed", false, true, "  good.example ", nullptr, nullptr, {"good.example"},
         "good.example", "192.0.2.10"},
        {"a host that does not resolve", false, true, "bad.example", "Could not resolve host",
         "Could not resolve hostname \"bad.example\". Please check the name and your network connection.",
         {"bad.example"}, nullptr, nullptr},
        {"edit mode accepts without a lookup", true, true, nullptr, nullptr, nullptr, {}, "alpha.example",
         "192.0.2.1"},
        {"edit mode without services", true, false, nullptr, "No services", nullptr, {}, nullptr, nullptr},
    };
    for (const ValidateCase& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::modalDialogs().clear();
        resolver.asked.clear();
        Target stored = storedTarget();
        if (!c.withServices)
            stored.services.clear();
        std::unique_ptr<TargetProbe> dialog =
            c.edit ? std::make_unique<TargetProbe>(nullptr, stored) : std::make_unique<TargetProbe>(nullptr);
        dialog->SetResolver(resolver.seam());
        if (!c.edit) {
            if (c.withServices)
                dialog->addFromCatalogue(0);
            typeInto(dialog->hostField, wxString::FromUTF8(c.host));
        }

        EXPECT_EQ(dialog->Validate(), c.refusal == nullptr);
        EXPECT_EQ(resolver.asked, c.lookups);
        const auto& shown = testsupport::modalDialogs().dialogs();
        if (c.refusal) {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].title, c.refusal);
            if (c.refusalText) {
                EXPECT_EQ(shown[0].text, c.refusalText);
            }
        } else {
            EXPECT_TRUE(shown.empty());
            EXPECT_EQ(dialog->GetTarget().hostname, c.hostname);
            EXPECT_EQ(dialog->GetTarget().ipAddress, c.address);
        }
    }
    EXPECT_EQ(store().targetCount(), 0); // the dialog never stores a target
}

TEST_F(AddTargetWindowTest, HostRefusalsFocusTheHostField)
{
    TargetProbe dialog(nullptr);
    dialog.SetResolver(resolver.seam());
    dialog.Show();
    testsupport::pumpEvents();
    EXPECT_EQ(wxWindow::FindFocus(), dialog.hostField); // over the default button's focus
    dialog.addFromCatalogue(1);
    for (const char* host : {"", "bad.example"}) {
        SCOPED_TRACE(host);
        typeInto(dialog.hostField, host);
        dialog.descriptionField->SetFocus();
        EXPECT_FALSE(dialog.Validate());
        testsupport::pumpEvents();
        EXPECT_EQ(wxWindow::FindFocus(), dialog.hostField);
    }
}

TEST_F(AddTargetWindowTest, AddModeStartsEmpty)
{
    TargetProbe dialog(nullptr);
    EXPECT_EQ(dialog.GetTitle(), "Add New Target");
    EXPECT_EQ(dialog.addressField, nullptr);
    EXPECT_TRUE(dialog.hostField->IsEditable());
    EXPECT_EQ(dialog.catalogueChoice->GetCount(), 4u);
    EXPECT_EQ(dialog.catalogueChoice->GetString(1), "SSH (TCP:22)");
    EXPECT_EQ(dialog.catalogueChoice->GetSelection(), 0);
    EXPECT_EQ(dialog.servicesList->GetCount(), 0u);
    EXPECT_TRUE(dialog.enabledCheck->IsChecked());
    EXPECT_TRUE(dialog.useGlobalRadio->IsChecked());
    EXPECT_FALSE(dialog.intervalSpin->IsEnabled());
    EXPECT_EQ(dialog.intervalSpin->GetValue(), 60);
    EXPECT_EQ(dialog.alarmChoice->GetSelection(), 0);
    EXPECT_EQ(dialog.alarmChoice->GetCount(), 4u);
    EXPECT_FALSE(dialog.HasCatalogueChanged());
}

TEST_F(AddTargetWindowTest, GroupItemsAreTheStoresDistinctGroups)
{
    const char* groups[] = {"b", "A", "b", ""};
    for (int i = 0; i < 4; ++i) {
        Target target;
        target.hostname = "host" + std::to_string(i);
        target.group = groups[i];
        target.addService(store().serviceAt(0));
        ASSERT_TRUE(store().addTarget(target));
    }
    TargetProbe dialog(nullptr);
    ASSERT_EQ(dialog.groupChoice->GetCount(), 2u);
    EXPECT_EQ(dialog.groupChoice->GetString(0), "A");
    EXPECT_EQ(dialog.groupChoice->GetString(1), "b");
}

TEST_F(AddTargetWindowTest, EditModeShowsTheStoredTarget)
{
    TargetProbe dialog(nullptr, storedTarget());
    EXPECT_EQ(dialog.GetTitle(), "Edit Target");
    EXPECT_EQ(dialog.hostField->GetValue(), "alpha.example");
    EXPECT_FALSE(dialog.hostField->IsEditable());
    ASSERT_NE(dialog.addressField, nullptr);
    EXPECT_EQ(dialog.addressField->GetValue(), "192.0.2.1");
    EXPECT_FALSE(dialog.addressField->IsEditable());
    EXPECT_EQ(dialog.descriptionField->GetValue(), "Front door");
    EXPECT_EQ(dialog.groupChoice->GetValue(), "Production");
    EXPECT_EQ(dialog.rows(), (std::vector<std::string>{"SSH|TCP:22", "Web|HTTP:80"}));
    EXPECT_EQ(dialog.servicesList->Selection(), 1);
}

struct RoundTripCase {
    const char* name;
    int storedPeriod;
    int storedOverride;
    bool storedEnabled;
    bool showsCustom;
    int shownSpin;
    int shownAlarm;
    int savedPeriod;
    int savedOverride;
};

TEST_F(AddTargetWindowTest, EditModeRoundTripsTheMonitoringFields)
{
    const std::vector<RoundTripCase> cases = {
        {"global period, global alarm", 0, -1, true, false, 60, 0, 0, -1},
        {"a period below the range is saved as 30", 10, 0, false, true, 30, 1, 30, 0},
        {"a period in range", 300, 1, true, true, 300, 2, 300, 1},
        {"a period above the range is saved as 3600", 9000, 2, true, true, 3600, 3, 3600, 2},
        {"an override above the range shows and saves global", 0, 7, true, false, 60, 0, 0, -1},
        {"an override below the range shows and saves global", 0, -5, false, false, 60, 0, 0, -1},
    };
    for (const RoundTripCase& c : cases) {
        SCOPED_TRACE(c.name);
        Target stored = storedTarget();
        stored.scanPeriod = c.storedPeriod;
        stored.alarmModeOverride = c.storedOverride;
        stored.enabled = c.storedEnabled;
        TargetProbe dialog(nullptr, stored);
        EXPECT_EQ(dialog.customRadio->IsChecked(), c.showsCustom);
        EXPECT_EQ(dialog.useGlobalRadio->IsChecked(), !c.showsCustom);
        EXPECT_EQ(dialog.intervalSpin->IsEnabled(), c.showsCustom);
        EXPECT_EQ(dialog.intervalSpin->GetValue(), c.shownSpin);
        EXPECT_EQ(dialog.alarmChoice->GetSelection(), c.shownAlarm);
        EXPECT_EQ(dialog.enabledCheck->IsChecked(), c.storedEnabled);
        ASSERT_TRUE(dialog.Validate());
        const Target& saved = dialog.GetTarget();
        EXPECT_EQ(saved.scanPeriod, c.savedPeriod);
        EXPECT_EQ(saved.alarmModeOverride, c.savedOverride);
        EXPECT_EQ(saved.enabled, c.storedEnabled);
        EXPECT_EQ(saved.hostname, "alpha.example");
        EXPECT_EQ(saved.httpProbeOverrides.at("Web").expectedStatus, 301);
    }
}

TEST_F(AddTargetWindowTest, TheFormIsCopiedIntoTheTarget)
{
    TargetProbe dialog(nullptr);
    dialog.SetResolver(resolver.seam());
    dialog.addFromCatalogue(2);
    typeInto(dialog.hostField, "good.example");
    typeInto(dialog.descriptionField, "  Edge router \n");
    dialog.groupChoice->SetValue("  Staging  ");
    dialog.enabledCheck->SetChecked(false);
    // As clicked: the radio sends its event, which enables the spin.
    testsupport::clickAt(dialog.customRadio);
    EXPECT_TRUE(dialog.customRadio->IsChecked());
    EXPECT_TRUE(dialog.intervalSpin->IsEnabled());
    dialog.intervalSpin->SetValue(45);
    dialog.alarmChoice->SetSelection(3);
    ASSERT_TRUE(dialog.Validate());
    const Target& target = dialog.GetTarget();
    EXPECT_EQ(target.description, "Edge router");
    EXPECT_EQ(target.group, "Staging");
    EXPECT_FALSE(target.enabled);
    EXPECT_EQ(target.scanPeriod, 45);
    EXPECT_EQ(target.alarmModeOverride, 2);
    ASSERT_EQ(target.services.size(), 1u);
    EXPECT_EQ(target.services[0].name, "Web");
    EXPECT_EQ(target.services[0].httpExpectedStatus, 200);

    // Back to the global period: the spin is disabled and 0 stored.
    testsupport::clickAt(dialog.useGlobalRadio);
    EXPECT_FALSE(dialog.intervalSpin->IsEnabled());
    ASSERT_TRUE(dialog.Validate());
    EXPECT_EQ(dialog.GetTarget().scanPeriod, 0);
}

TEST_F(AddTargetWindowTest, AddingAServiceTheTargetHasIsRefused)
{
    Target imported = storedTarget();
    imported.services.clear();
    imported.addService(Service("Secure shell", Protocol::TCP, 22, false)); // SSH under another name
    TargetProbe dialog(nullptr, imported);

    dialog.addFromCatalogue(1);
    dialog.addFromCatalogue(3);
    dialog.addFromCatalogue(3);
    const auto& shown = testsupport::modalDialogs().dialogs();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].title, "Service already added");
    EXPECT_EQ(shown[0].text, "Service \"SSH\" is already added to this target.");
    EXPECT_EQ(shown[1].text, "Service \"Mail\" is already added to this target.");
    EXPECT_EQ(dialog.rows(), (std::vector<std::string>{"Secure shell|TCP:22", "Mail|TCP:587"}));
    EXPECT_EQ(dialog.servicesList->Selection(), 1);
    EXPECT_EQ(dialog.GetTarget().services.size(), 2u);
}

TEST_F(AddTargetWindowTest, RemoveTakesTheSelectedRowOrWarns)
{
    TargetProbe dialog(nullptr, storedTarget());
    dialog.servicesList->SetSelection(0);
    dialog.click("Remove");
    EXPECT_EQ(dialog.rows(), std::vector<std::string>{"Web|HTTP:80"});
    EXPECT_EQ(dialog.servicesList->Selection(), 0);
    dialog.click("Remove");
    EXPECT_TRUE(dialog.rows().empty());
    EXPECT_TRUE(dialog.GetTarget().services.empty());
    EXPECT_TRUE(testsupport::modalDialogs().dialogs().empty());

    dialog.click("Remove");
    ASSERT_EQ(testsupport::modalDialogs().dialogs().size(), 1u);
    EXPECT_EQ(testsupport::modalDialogs().dialogs()[0].title, "No service selected");
    EXPECT_EQ(testsupport::modalDialogs().dialogs()[0].text, "Please select a service to remove.");
}

TEST(AddTargetWindowEmptyCatalogue, AddDoesNothingAndShowsNothing)
{
    testsupport::ScratchFolder folder;
    auto database = std::make_shared<DatabaseManager>();
    ASSERT_TRUE(database->open(folder.file("empty.db")));
    ASSERT_TRUE(database->initialize());
    TargetStore::instance().setDatabase(database);
    testsupport::modalDialogs().clear();

    TargetProbe dialog(nullptr);
    EXPECT_EQ(dialog.catalogueChoice->GetSelection(), -1);
    dialog.click("Add");
    EXPECT_TRUE(testsupport::modalDialogs().dialogs().empty());
    EXPECT_TRUE(dialog.GetTarget().services.empty());
}

TEST_F(AddTargetWindowTest, ACatalogueRenameFollowsIntoRowsAndKeepsTheOverride)
{
    const Target stored = storedTarget();
    ASSERT_TRUE(store().addTarget(stored));
    auto& script = testsupport::modalDialogs();
    TargetProbe dialog(nullptr, stored);
    dialog.catalogueChoice->SetSelection(2); // Web
    dialog.servicesList->SetSelection(0);

    script.interact([](wxDialog& catalogue) {
        auto* list = all<ui::ThemedListBox>(&catalogue).at(0);
        selectRow(list, 2);
        buttonLabelled(&catalogue, "Edit...")->Click();
        buttonLabelled(&catalogue, "Close")->Click();
    });
    script.interact([](wxDialog& editor) { fillServiceForm(editor, "Portal"); });
    dialog.click("Edit...");

    EXPECT_TRUE(dialog.HasCatalogueChanged());
    EXPECT_EQ(dialog.rows(), (std::vector<std::string>{"SSH|TCP:22", "Portal|HTTP:80"}));
    EXPECT_EQ(dialog.servicesList->Selection(), 0);
    EXPECT_EQ(dialog.catalogueChoice->GetSelection(), 2);
    EXPECT_EQ(dialog.catalogueChoice->GetString(2), "Portal (HTTP:80)");

    // OK, and the caller writes the copy back: the override survives.
    ASSERT_TRUE(dialog.Validate());
    ASSERT_TRUE(store().updateTarget(dialog.GetTarget()));
    const Target& written = store().targets().at(0);
    EXPECT_EQ(written.services.at(1).name, "Portal");
    EXPECT_EQ(written.httpProbeOverrides.count("Web"), 0u);
    ASSERT_EQ(written.httpProbeOverrides.count("Portal"), 1u);
    EXPECT_EQ(written.httpProbeOverrides.at("Portal").expectedStatus, 301);
    EXPECT_EQ(database->loadTargets().at(0).httpProbeOverrides.count("Portal"), 1u);
}

TEST_F(AddTargetWindowTest, AnOverrideKeepsApplyingWhateverNameItsServiceHad)
{
    // An HTTPS service expected to answer 401 on this host; the catalogue's
    // entry for it is "Secure" (row 4).
    ASSERT_TRUE(store().addService(makeHttpsService("Secure", 443, 200)));
    struct Case {
        const char* name;
        const char* ownName; // the target's name for its HTTPS service
        int row;             // the catalogue entry edited from the dialog
        const char* newName;
        const char* expectedName;
    };
    const Case cases[] = {
        {"its own name, its entry renamed", "Portal login", 4, "Secure web", "Secure web"},
        {"its own name, another entry renamed", "Portal login", 3, "Post", "Secure"},
        {"the catalogue's name, its entry renamed", "Secure", 4, "Secure web", "Secure web"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from the same catalogue and one stored host.
        ASSERT_TRUE(store().updateService(3, Service("Mail", Protocol::TCP, 587, false)));
        ASSERT_TRUE(store().updateService(4, makeHttpsService("Secure", 443, 200)));
        while (store().targetCount() > 0)
            ASSERT_TRUE(store().removeTarget(0));
        Target stored = storedTarget();
        Service own = makeHttpsService(c.ownName, 443, 200);
        stored.addService(own);
        stored.httpProbeOverrides[c.ownName].expectedStatus = 401;
        ASSERT_TRUE(store().addTarget(stored));

        auto& script = testsupport::modalDialogs();
        script.clear();
        TargetProbe dialog(nullptr, stored);
        script.interact([&c](wxDialog& catalogue) {
            selectRow(all<ui::ThemedListBox>(&catalogue).at(0), c.row);
            buttonLabelled(&catalogue, "Edit...")->Click();
            buttonLabelled(&catalogue, "Close")->Click();
        });
        script.interact([&c](wxDialog& editor) { fillServiceForm(editor, c.newName); });
        dialog.click("Edit...");
        ASSERT_TRUE(dialog.HasCatalogueChanged());
        EXPECT_EQ(script.pending(), 0u);

        ASSERT_TRUE(dialog.Validate());
        ASSERT_TRUE(store().updateTarget(dialog.GetTarget()));
        const Target written = store().targets().at(0);
        const Target reloaded = database->loadTargets().at(0);
        for (const Target* target : {&written, &reloaded}) {
            const Service& https = target->services.at(2);
            EXPECT_EQ(https.name, c.expectedName);
            EXPECT_EQ(target->effectiveExpectedStatus(https), 401);
            for (const auto& [name, entry] : target->httpProbeOverrides) {
                bool carried = false;
                for (const Service& service : target->services)
                    carried = carried || service.name == name;
                EXPECT_TRUE(carried) << "an override under " << name;
            }
        }
    }
}

TEST_F(AddTargetWindowTest, CancelAfterACatalogueRemovalStillReportsTheChange)
{
    Target stored = storedTarget();
    stored.addService(store().serviceAt(3)); // Mail
    auto& script = testsupport::modalDialogs();
    TargetProbe dialog(nullptr, stored);
    dialog.catalogueChoice->SetSelection(3); // Mail, behind the removed Web

    script.interact([&dialog](wxDialog&) {
        dialog.click("Edit...");
        EXPECT_TRUE(dialog.HasCatalogueChanged());
        // Web left the catalogue; the target still watches it.
        EXPECT_EQ(dialog.rows(), (std::vector<std::string>{"SSH|TCP:22", "Web|HTTP:80", "Mail|TCP:587"}));
        EXPECT_EQ(dialog.catalogueChoice->GetCount(), 3u);
        EXPECT_EQ(dialog.catalogueChoice->GetString(dialog.catalogueChoice->GetSelection()), "Mail (TCP:587)");
        dialog.click("Cancel");
    });
    script.interact([](wxDialog& catalogue) {
        selectRow(all<ui::ThemedListBox>(&catalogue).at(0), 2);
        buttonLabelled(&catalogue, "Remove")->Click();
        buttonLabelled(&catalogue, "Close")->Click();
    });
    script.answer(wxID_YES);

    EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
    EXPECT_TRUE(dialog.HasCatalogueChanged());
    EXPECT_EQ(catalogueNames(), (std::vector<std::string>{"ICMP Ping", "SSH", "Mail"}));
    EXPECT_EQ(script.pending(), 0u);
}

TEST_F(AddTargetWindowTest, AnUnchangedCatalogueTouchesNothing)
{
    TargetProbe dialog(nullptr, storedTarget());
    dialog.catalogueChoice->SetSelection(3);
    dialog.servicesList->SetSelection(0);
    testsupport::modalDialogs().interact(
        [](wxDialog& catalogue) { buttonLabelled(&catalogue, "Close")->Click(); });
    dialog.click("Edit...");
    EXPECT_FALSE(dialog.HasCatalogueChanged());
    EXPECT_EQ(dialog.catalogueChoice->GetSelection(), 3);
    EXPECT_EQ(dialog.servicesList->Selection(), 0);
}

TEST_F(AddTargetWindowTest, Screenshots)
{
    for (const auto& [theme, suffix] : {std::pair{kDarkTheme, "dark"}, std::pair{kLightTheme, "light"}}) {
        appearance::selectTheme(theme);
        TargetProbe add(nullptr);
        EXPECT_FALSE(testsupport::saveScreenshot(&add, std::string("add_target_add_") + suffix).empty());
        EXPECT_GE(add.GetSize().x, add.FromDIP(500));
        Target stored = storedTarget();
        stored.scanPeriod = 120;
        stored.alarmModeOverride = 1;
        TargetProbe edit(nullptr, stored);
        EXPECT_FALSE(testsupport::saveScreenshot(&edit, std::string("add_target_edit_") + suffix).empty());
    }
}

} // namespace
