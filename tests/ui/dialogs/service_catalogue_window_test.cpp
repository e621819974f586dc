#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dialog_test_support.h"
#include "ui/dialogs/service_catalogue_window.h"

namespace {

using namespace dialogtest;

struct CatalogueProbe : ui::ServiceCatalogueWindow {
    using ui::ServiceCatalogueWindow::ServiceCatalogueWindow;
    using ui::ServiceCatalogueWindow::editButton;
    using ui::ServiceCatalogueWindow::removeButton;
    using ui::ServiceCatalogueWindow::servicesList;

    void click(const wxString& label) { buttonLabelled(this, label)->Click(); }
    std::vector<std::string> rows() const { return rowsOf(*servicesList); }
};

// The editor, then the box that says the rename was refused.
void expectRenameRefused(const std::vector<testsupport::ShownDialog>& shown)
{
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].title, "Could not save the service");
    EXPECT_EQ(shown[1].text,
              "The service could not be changed. Another service may already have been recorded under that name.");
}

class ServiceCatalogueWindowTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        fillCatalogue(sampleCatalogue());
    }
};

TEST_F(ServiceCatalogueWindowTest, ButtonStatesFollowTheSelection)
{
    CatalogueProbe dialog(nullptr);
    EXPECT_EQ(dialog.rows(),
              (std::vector<std::string>{"ICMP Ping|ICMP", "SSH|TCP:22", "Web|HTTP:80", "Mail|TCP:587"}));
    struct StateCase {
        int row;
        bool edit;
        bool remove;
    };
    // Opening selects the first row, a built-in one.
    EXPECT_EQ(dialog.servicesList->Selection(), 0);
    EXPECT_TRUE(dialog.editButton->IsEnabled());
    EXPECT_FALSE(dialog.removeButton->IsEnabled());
    for (const StateCase& c : {StateCase{2, true, true}, StateCase{1, true, false}, StateCase{3, true, true}}) {
        SCOPED_TRACE(c.row);
        selectRow(dialog.servicesList, c.row);
        EXPECT_EQ(dialog.editButton->IsEnabled(), c.edit);
        EXPECT_EQ(dialog.removeButton->IsEnabled(), c.remove);
        EXPECT_TRUE(buttonLabelled(&dialog, "Add...")->IsEnabled());
    }
}

TEST(ServiceCatalogueWindowEmpty, NothingSelectedAndOnlyAddEnabled)
{
    // A store attached to an empty database of its own.
    testsupport::ScratchFolder folder;
    auto database = std::make_shared<DatabaseManager>();
    ASSERT_TRUE(database->open(folder.file("empty.db")));
    ASSERT_TRUE(database->initialize());
    TargetStore::instance().setDatabase(database);

    CatalogueProbe dialog(nullptr);
    EXPECT_EQ(dialog.servicesList->GetCount(), 0u);
    EXPECT_EQ(dialog.servicesList->Selection(), -1);
    EXPECT_FALSE(dialog.editButton->IsEnabled());
    EXPECT_FALSE(dialog.removeButton->IsEnabled());
    EXPECT_TRUE(buttonLabelled(&dialog, "Add...")->IsEnabled());
    dialog.click("Edit...");
    dialog.click("Remove");
    EXPECT_TRUE(testsupport::modalDialogs().dialogs().empty());
    EXPECT_FALSE(dialog.HasChanged());
}

TEST_F(ServiceCatalogueWindowTest, AddSelectsTheNewLastRowAndCancelChangesNothing)
{
    auto& script = testsupport::modalDialogs();
    CatalogueProbe dialog(nullptr);

    script.interact([](wxDialog& editor) { buttonLabelled(&editor, "Cancel")->Click(); });
    dialog.click("Add...");
    EXPECT_FALSE(dialog.HasChanged());
    EXPECT_EQ(store().serviceCount(), 4);
    EXPECT_EQ(dialog.servicesList->Selection(), 0);

    script.interact([](wxDialog& editor) { fillServiceForm(editor, "  Printer ", 9100); });
    dialog.click("Add...");
    EXPECT_TRUE(dialog.HasChanged());
    ASSERT_EQ(store().serviceCount(), 5);
    EXPECT_EQ(store().serviceAt(4).name, "Printer");
    EXPECT_EQ(dialog.rows().back(), "Printer|TCP:9100");
    EXPECT_EQ(dialog.servicesList->Selection(), 4);
    EXPECT_TRUE(dialog.removeButton->IsEnabled());
    EXPECT_EQ(shownTitles(), (std::vector<wxString>{"Add Service", "Add Service"}));
}

TEST_F(ServiceCatalogueWindowTest, EditRenamesInPlace)
{
    Target host;
    host.hostname = "alpha";
    host.addService(store().serviceAt(2));
    ASSERT_TRUE(store().addTarget(host));

    auto& script = testsupport::modalDialogs();
    CatalogueProbe dialog(nullptr);
    selectRow(dialog.servicesList, 2);
    script.interact([](wxDialog& editor) { buttonLabelled(&editor, "Cancel")->Click(); });
    dialog.click("Edit...");
    EXPECT_FALSE(dialog.HasChanged());

    script.interact([](wxDialog& editor) {
        EXPECT_EQ(editor.GetTitle(), "Edit Service");
        fillServiceForm(editor, "Portal");
    });
    dialog.click("Edit...");
    EXPECT_TRUE(dialog.HasChanged());
    EXPECT_EQ(dialog.rows()[2], "Portal|HTTP:80");
    EXPECT_EQ(dialog.servicesList->Selection(), 2);
    EXPECT_EQ(store().targets()[0].services[0].name, "Portal");
}

TEST_F(ServiceCatalogueWindowTest, ARenameTheDatabaseRefusesShowsAnErrorAndChangesNothing)
{
    Target host;
    host.hostname = "alpha";
    host.addService(store().serviceAt(2));
    ASSERT_TRUE(store().addTarget(host));
    // Host alpha already has a current state under the new name, so the
    // rename of its current state would duplicate a row.
    ASSERT_TRUE(database->exec(
        "INSERT INTO latest_scan_results (hostname, svc_name, protocol, port, scanned_at) VALUES "
        "('alpha', 'Web', 'HTTP', 80, 5), ('alpha', 'Portal', 'TCP', 8000, 5);"));

    auto& script = testsupport::modalDialogs();
    CatalogueProbe dialog(nullptr);
    selectRow(dialog.servicesList, 2);
    script.interact([](wxDialog& editor) { fillServiceForm(editor, "Portal"); });
    dialog.click("Edit...");

    ASSERT_NO_FATAL_FAILURE(expectRenameRefused(script.dialogs()));
    EXPECT_FALSE(dialog.HasChanged());
    EXPECT_EQ(store().serviceAt(2).name, "Web");
    EXPECT_EQ(store().targets()[0].services[0].name, "Web");
    EXPECT_EQ(dialog.rows()[2], "Web|HTTP:80");
    EXPECT_EQ(dialog.servicesList->Selection(), 2);
}

// "Mail" left the catalogue but host alpha still watches it: no other entry
// may take that name, and the editor says so as for any refused rename.
TEST_F(ServiceCatalogueWindowTest, ARenameToTheNameOfAServiceAHostStillCarriesIsRefused)
{
    Target host;
    host.hostname = "alpha";
    host.addService(store().serviceAt(2));
    host.addService(store().serviceAt(3));
    ASSERT_TRUE(store().addTarget(host));
    ASSERT_TRUE(store().removeService(3));

    auto& script = testsupport::modalDialogs();
    CatalogueProbe dialog(nullptr);
    selectRow(dialog.servicesList, 2);
    script.interact([](wxDialog& editor) { fillServiceForm(editor, "Mail"); });
    dialog.click("Edit...");

    ASSERT_NO_FATAL_FAILURE(expectRenameRefused(script.dialogs()));
    EXPECT_FALSE(dialog.HasChanged());
    EXPECT_EQ(dialog.rows()[2], "Web|HTTP:80");
    EXPECT_EQ(store().targets()[0].services[0].name, "Web");
    EXPECT_EQ(store().targets()[0].services[1].name, "Mail");
}

TEST_F(ServiceCatalogueWindowTest, AnAddOrRemoveTheDatabaseRefusesIsNotCountedAsAChange)
{
    for (const char* when : {"INSERT", "DELETE"})
        ASSERT_TRUE(database->exec(std::string("CREATE TRIGGER refuse_") + when + " BEFORE " + when +
                                   " ON services BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    auto& script = testsupport::modalDialogs();
    CatalogueProbe dialog(nullptr);
    selectRow(dialog.servicesList, 3);

    script.interact([](wxDialog& editor) { fillServiceForm(editor, "Printer", 9100); });
    dialog.click("Add...");
    ASSERT_EQ(script.dialogs().size(), 2u);
    EXPECT_EQ(script.dialogs()[1].title, "Could not save the service");

    // A refused removal says so, in the same kind of box as a refused add.
    script.answer(wxID_YES);
    dialog.click("Remove");
    ASSERT_EQ(script.dialogs().size(), 4u);
    EXPECT_EQ(script.dialogs()[2].title, "Remove service");
    EXPECT_EQ(script.dialogs()[3].title, "Could not save the service");
    EXPECT_EQ(script.dialogs()[3].text, "The service could not be removed from the catalogue.");

    EXPECT_FALSE(dialog.HasChanged());
    EXPECT_EQ(catalogueNames(), (std::vector<std::string>{"ICMP Ping", "SSH", "Web", "Mail"}));
    EXPECT_EQ(dialog.rows().size(), 4u);
    EXPECT_EQ(dialog.servicesList->Selection(), 3);
}

TEST_F(ServiceCatalogueWindowTest, RemoveAsksAndSelectsTheRowThatTookItsPlace)
{
    fillCatalogue({Service("Extra", Protocol::UDP, 514, false)});
    auto& script = testsupport::modalDialogs();
    CatalogueProbe dialog(nullptr);

    // No (and Esc, which the unseen default answer stands for) keeps it.
    selectRow(dialog.servicesList, 2);
    script.answer(wxID_NO);
    dialog.click("Remove");
    dialog.click("Remove");
    EXPECT_FALSE(dialog.HasChanged());
    EXPECT_EQ(store().serviceCount(), 5);
    ASSERT_EQ(script.dialogs().size(), 2u);
    EXPECT_EQ(script.dialogs()[0].title, "Remove service");
    EXPECT_EQ(script.dialogs()[0].text,
              "Remove \"Web (HTTP:80)\" from the catalogue? Hosts already watching it are left as they are.");

    script.answer(wxID_YES);
    dialog.click("Remove"); // a middle row: the next one moves up
    EXPECT_TRUE(dialog.HasChanged());
    EXPECT_EQ(catalogueNames(), (std::vector<std::string>{"ICMP Ping", "SSH", "Mail", "Extra"}));
    EXPECT_EQ(dialog.servicesList->Selection(), 2);

    selectRow(dialog.servicesList, 3);
    script.answer(wxID_YES);
    dialog.click("Remove"); // the last row: the new last one
    EXPECT_EQ(catalogueNames(), (std::vector<std::string>{"ICMP Ping", "SSH", "Mail"}));
    EXPECT_EQ(dialog.servicesList->Selection(), 2);
    EXPECT_EQ(dialog.rows().size(), 3u);
}

TEST_F(ServiceCatalogueWindowTest, ARowTheStoreNoLongerHasOpensNothing)
{
    CatalogueProbe dialog(nullptr);
    selectRow(dialog.servicesList, 3);
    // Each button finds its row gone behind the dialog's back: it opens
    // nothing and shows the store's rows again.
    ASSERT_TRUE(store().removeService(3));
    EXPECT_NO_THROW(dialog.click("Edit..."));
    EXPECT_EQ(dialog.rows().size(), 3u);
    EXPECT_EQ(dialog.servicesList->Selection(), 2);
    ASSERT_TRUE(store().removeService(2));
    EXPECT_NO_THROW(dialog.click("Remove"));
    EXPECT_EQ(dialog.rows().size(), 2u);
    EXPECT_EQ(dialog.servicesList->Selection(), 1);
    EXPECT_FALSE(dialog.removeButton->IsEnabled());
    EXPECT_TRUE(testsupport::modalDialogs().dialogs().empty());
}

TEST_F(ServiceCatalogueWindowTest, CloseAndEnterEndTheDialogWithCancel)
{
    auto& script = testsupport::modalDialogs();
    for (bool useEnter : {false, true}) {
        SCOPED_TRACE(useEnter);
        CatalogueProbe dialog(nullptr);
        EXPECT_EQ(dialog.GetTitle(), "Service Catalogue");
        script.interact([useEnter](wxDialog& shown) {
            testsupport::pumpEvents();
            if (useEnter)
                testsupport::pressKey(WXK_RETURN);
            else
                buttonLabelled(&shown, "Close")->Click();
        });
        EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
        EXPECT_FALSE(dialog.HasChanged());
    }
}

TEST_F(ServiceCatalogueWindowTest, Screenshots)
{
    for (const auto& [theme, suffix] : {std::pair{kDarkTheme, "dark"}, std::pair{kLightTheme, "light"}}) {
        appearance::selectTheme(theme);
        CatalogueProbe dialog(nullptr);
        selectRow(dialog.servicesList, 2);
        EXPECT_FALSE(testsupport::saveScreenshot(&dialog, std::string("service_catalogue_") + suffix).empty());
        EXPECT_GE(dialog.GetSize().x, dialog.FromDIP(500));
    }
}

} // namespace
