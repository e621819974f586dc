/*
 * Runs the settings dialog against a configuration file in the fixture's folder and compares the
 * form, the AppConfig in memory and the file itself. Most tests register the steps for the form,
 * show the dialog modally, and afterwards read the file through a second AppConfig to see what was
 * really saved. OK writes the options, while Cancel, Export and Import must leave the file as it
 * was. Catalogue edits take another path: they go to the shared store at once and are reported
 * even after Cancel. The applied language is shared by the whole process, so it is put back after
 * each test.
 */
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/stattext.h>

#include "core/app_config.h"
#include "core/languages.h"
#include "dialog_test_support.h"
#include "ui/controls/themed_check_box.h"
#include "ui/controls/themed_choice.h"
#include "ui/controls/themed_list_box.h"
#include "ui/controls/themed_radio_button.h"
#include "ui/controls/themed_spin_ctrl.h"
#include "ui/dialogs/settings_window.h"

namespace {

using namespace dialogtest;

// Makes the form's controls public and adds two helpers. Buttons are found by their visible text,
// so click with an English label needs English to be the applied language when the dialog is
// built.
struct SettingsProbe : ui::SettingsWindow {
    using ui::SettingsWindow::SettingsWindow;
    using ui::SettingsWindow::alarmRadios;
    using ui::SettingsWindow::catalogueCountLabel;
    using ui::SettingsWindow::hideToTrayCheck;
    using ui::SettingsWindow::languageChoice;
    using ui::SettingsWindow::notificationsCheck;
    using ui::SettingsWindow::scanPeriodSpin;

    void click(const wxString& label) { buttonLabelled(this, label)->Click(); }
    // Gives the index of the first checked alarm button, or -1 when none is checked, so an empty
    // group shows up as a mismatch and not as mode 0.
    int checkedAlarm() const
    {
        for (std::size_t i = 0; i < alarmRadios.size(); ++i)
            if (alarmRadios[i]->IsChecked())
                return static_cast<int>(i);
        return -1;
    }
};

class SettingsWindowTest : public StoreFixture {
protected:
    void SetUp() override
    {
        // Has to come first, since the folder used for the path belongs to the base fixture.
        StoreFixture::SetUp();
        path = folder.file("tallowbrook.conf");
        config = std::make_unique<AppConfig>(wxString::FromUTF8(path));
        config->load();
    }
    void TearDown() override
    {
        // The language is not part of the fixture, so a test that switched to German would
        // otherwise leave later tests looking for English labels.
        applyLanguage("en");
        StoreFixture::TearDown();
    }

    std::string fileText() const
    {
        // A file that does not exist reads as an empty string. Comparisons of before and after
        // therefore also notice a file that was created when none should have been.
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // What the next start of the program reads.
    std::unique_ptr<AppConfig> reread() const
    {
        // A new object has to load its values from disk, so a setting changed in memory but not
        // saved is caught.
        auto again = std::make_unique<AppConfig>(wxString::FromUTF8(path));
        again->load();
        return again;
    }

    // Runs the dialog modally; `act` works the form and ends it.
    int run(SettingsProbe& dialog, std::function<void()> act)
    {
        // Must be registered before ShowModal, which blocks. The callback is copied into the
        // script, and it has to end the dialog itself, or ShowModal would not return.
        testsupport::modalDialogs().interact([act](wxDialog&) { act(); });
        return dialog.ShowModal();
    }

    std::string path;
    std::unique_ptr<AppConfig> config;
};

TEST(CatalogueCountText, OneIsSingularEverythingElsePlural)
{
    // Zero takes the plural form, so the singular depends on the count being exactly 1.
    EXPECT_EQ(ui::catalogueCountText(0), "0 services a host can be watched on");
    EXPECT_EQ(ui::catalogueCountText(1), "1 service a host can be watched on");
    EXPECT_EQ(ui::catalogueCountText(2), "2 services a host can be watched on");
    EXPECT_EQ(ui::catalogueCountText(31), "31 services a host can be watched on");
}

TEST_F(SettingsWindowTest, TheCountShowsTheStoresCatalogue)
{
    const char* expected[] = {"0 services a host can be watched on", "1 service a host can be watched on",
                              "2 services a host can be watched on"};
    const std::vector<Service> services = sampleCatalogue();
    for (std::size_t n = 0; n < 3; ++n) {
        SCOPED_TRACE(n);
        // Each round adds one more service to those already stored, so round n sees n entries.
        // Round 0 leaves the catalogue empty.
        if (n > 0)
            fillCatalogue({services[n - 1]});
        SettingsProbe dialog(nullptr, config.get());
        EXPECT_EQ(dialog.catalogueCountLabel->GetLabel(), expected[n]);
    }
}

TEST_F(SettingsWindowTest, TheStoredLanguageSelectsItsEntry)
{
    struct Case {
        const char* stored;
        int selection;
    };
    // Entry 0 is the system default and the eight languages follow, which puts "uk" at 8. A code
    // that is not in the list shows as the system default, and codes are compared with their case,
    // so "DE" is not taken for "de".
    const Case cases[] = {{"", 0}, {"en", 1}, {"de", 2}, {"uk", 8}, {"xx", 0}, {"DE", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        config->setLanguage(c.stored);
        SettingsProbe dialog(nullptr, config.get());
        EXPECT_EQ(dialog.languageChoice->GetCount(), 9u);
        EXPECT_EQ(dialog.languageChoice->GetString(0), "System default");
        EXPECT_EQ(dialog.languageChoice->GetSelection(), c.selection);
    }
    SettingsProbe dialog(nullptr, config.get());
    EXPECT_EQ(dialog.languageChoice->GetString(2), "Deutsch");
}

TEST_F(SettingsWindowTest, OkWritesTheLanguageOnlyWhenItChanged)
{
    // `written` is the code expected in the configuration after OK. `inEffect` is null where the
    // choice equals the stored code; the language applied before the dialog must then stay, which
    // is English.
    struct Case {
        const char* name;
        const char* stored;
        int chosen;
        const char* written;
        bool changed;
        const char* inEffect;
    };
    // A change is judged against the stored code, not against the entry first shown. With "xx"
    // stored the form already shows entry 0, yet confirming it replaces "xx" with an empty code
    // and counts as a change.
    const Case cases[] = {
        {"the stored one again", "de", 2, "de", false, nullptr},
        {"system default kept", "", 0, "", false, nullptr},
        {"another language", "", 2, "de", true, "de"},
        {"an unknown code becomes the system default", "xx", 0, "", true, "en"},
        {"back to the system default", "fr", 0, "", true, "en"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier row may have switched to German. Each row starts from English, so the final
        // check shows what this row did.
        applyLanguage("en");
        config->setLanguage(c.stored);
        SettingsProbe dialog(nullptr, config.get());
        const int result = run(dialog, [&] {
            dialog.languageChoice->SetSelection(c.chosen);
            dialog.click("OK");
        });
        EXPECT_EQ(result, wxID_OK);
        EXPECT_EQ(dialog.HasLanguageChanged(), c.changed);
        EXPECT_EQ(config->getLanguage(), c.written);
        EXPECT_EQ(reread()->getLanguage(), c.written);
        EXPECT_EQ(currentLanguage(), c.inEffect ? c.inEffect : "en");
    }
}

TEST_F(SettingsWindowTest, OkWritesTheOptionsWithinTheirLimits)
{
    struct Case {
        const char* name;
        const char* typedPeriod;
        int alarm;
        bool hide;
        bool notify;
        int savedPeriod;
    };
    // The order of the rows matters, because the configuration is not reset between them. "soon"
    // is not a number, so the spin keeps the value it was showing, which is the 600 saved by the
    // row before. The limits are 30 and 600, so 20 is saved as 30 and 900 as 600.
    const Case cases[] = {
        {"in range", "45", 0, true, false, 45},
        {"below the range is saved as 30", "20", 2, false, true, 30},
        {"above the range is saved as 600", "900", 1, true, true, 600},
        {"not a number keeps the shown value", "soon", 1, false, false, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsProbe dialog(nullptr, config.get());
        const int result = run(dialog, [&] {
            typeIntoSpin(dialog.scanPeriodSpin, c.typedPeriod);
            dialog.alarmRadios[static_cast<std::size_t>(c.alarm)]->SetChecked(true);
            dialog.hideToTrayCheck->SetChecked(c.hide);
            dialog.notificationsCheck->SetChecked(c.notify);
            dialog.click("OK");
        });
        EXPECT_EQ(result, wxID_OK);
        // Read from the file, so the check covers saving as well as setting.
        const auto saved = reread();
        EXPECT_EQ(saved->getScanPeriod(), c.savedPeriod);
        EXPECT_EQ(saved->getAlarmMode(), c.alarm);
        EXPECT_EQ(saved->getHideToTray(), c.hide);
        EXPECT_EQ(saved->getOsNotifications(), c.notify);
        EXPECT_FALSE(dialog.HasLanguageChanged());
    }
}

TEST_F(SettingsWindowTest, TheFormShowsTheStoredOptionsWithTheAlarmModeClamped)
{
    struct Case {
        int storedAlarm;
        int checked;
    };
    config->setHideToTray(true);
    config->setOsNotifications(false);
    config->setScanPeriod(120);
    // The three valid modes select their own button, and values outside go to the nearest end: 5
    // checks button 2 and -3 checks button 0. One button is thus checked whatever number is
    // stored.
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{5, 2}, Case{-3, 0}}) {
        SCOPED_TRACE(c.storedAlarm);
        config->setAlarmMode(c.storedAlarm);
        SettingsProbe dialog(nullptr, config.get());
        EXPECT_EQ(dialog.checkedAlarm(), c.checked);
        EXPECT_TRUE(dialog.hideToTrayCheck->IsChecked());
        EXPECT_FALSE(dialog.notificationsCheck->IsChecked());
        EXPECT_EQ(dialog.scanPeriodSpin->GetValue(), 120);
    }
}

TEST_F(SettingsWindowTest, CancelWritesNothing)
{
    // Differs from entry 2, German, which is chosen below, so an unwanted write of the language
    // could not go unnoticed.
    config->setLanguage("fr");
    const std::string before = fileText();
    SettingsProbe dialog(nullptr, config.get());
    const int result = run(dialog, [&] {
        dialog.languageChoice->SetSelection(2);
        typeIntoSpin(dialog.scanPeriodSpin, "300");
        dialog.alarmRadios[2]->SetChecked(true);
        dialog.hideToTrayCheck->SetChecked(true);
        dialog.click("Cancel");
    });
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_EQ(fileText(), before);
    EXPECT_EQ(config->getLanguage(), "fr");
    EXPECT_FALSE(dialog.HasLanguageChanged());
    EXPECT_FALSE(dialog.HasCatalogueChanged());
}

TEST_F(SettingsWindowTest, ExportAndImportRunOnceTheDialogIsHiddenAndWriteNoOption)
{
    for (const char* button : {"Export...", "Import..."}) {
        SCOPED_TRACE(button);
        config->setLanguage("fr");
        const std::string before = fileText();
        SettingsProbe dialog(nullptr, config.get());
        std::vector<std::string> calls;
        // The callback notes whether the dialog is still visible when it is called. Comparing the
        // whole list afterwards shows in one go that the right callback ran, once, and after the
        // dialog was hidden.
        dialog.SetOnExport([&] { calls.push_back(dialog.IsShown() ? "export while shown" : "export"); });
        dialog.SetOnImport([&] { calls.push_back(dialog.IsShown() ? "import while shown" : "import"); });
        const int result = run(dialog, [&] {
            // The form is changed before the button is pressed, since an untouched form could not
            // show whether the options were written.
            dialog.languageChoice->SetSelection(2);
            typeIntoSpin(dialog.scanPeriodSpin, "300");
            dialog.click(button);
        });
        // The result is wxID_OK although no option was saved, so callers cannot read it as proof
        // that the settings changed; HasLanguageChanged stays false.
        EXPECT_EQ(result, wxID_OK);
        EXPECT_EQ(calls, std::vector<std::string>{std::string(button) == "Export..." ? "export" : "import"});
        EXPECT_EQ(fileText(), before);
        EXPECT_FALSE(dialog.HasLanguageChanged());
    }
}

TEST_F(SettingsWindowTest, ExportWithoutACallbackOnlyCloses)
{
    SettingsProbe dialog(nullptr, config.get());
    // Neither callback is set here, so the button must cope with an empty one and still close the
    // dialog.
    EXPECT_EQ(run(dialog, [&] { dialog.click("Export..."); }), wxID_OK);
}

TEST_F(SettingsWindowTest, CancelAfterACatalogueEditStillReportsIt)
{
    fillCatalogue(sampleCatalogue());
    const std::string before = fileText();
    SettingsProbe dialog(nullptr, config.get());
    auto& script = testsupport::modalDialogs();
    // The script is used up in the order the dialogs open: these steps for the settings, the next
    // for the catalogue window opened by "Edit...", and the final Yes for the question that
    // removing an entry raises.
    script.interact([&dialog](wxDialog&) {
        // The click returns once the nested catalogue window has closed, so the flag and the count
        // label can be checked straight away, while the settings are still open.
        dialog.click("Edit...");
        EXPECT_TRUE(dialog.HasCatalogueChanged());
        EXPECT_EQ(dialog.catalogueCountLabel->GetLabel(), "3 services a host can be watched on");
        dialog.click("Cancel");
    });
    script.interact([](wxDialog& catalogue) {
        selectRow(all<ui::ThemedListBox>(&catalogue).at(0), 3);
        buttonLabelled(&catalogue, "Remove")->Click();
        buttonLabelled(&catalogue, "Close")->Click();
    });
    script.answer(wxID_YES);
    EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
    // Cancel discards the options of the form but cannot take back the removal, which is already
    // in the store: four entries have become three. The caller needs the flag to know that it must
    // refresh.
    EXPECT_TRUE(dialog.HasCatalogueChanged());
    EXPECT_EQ(store().serviceCount(), 3);
    EXPECT_EQ(fileText(), before);
}

TEST_F(SettingsWindowTest, Screenshots)
{
    fillCatalogue(sampleCatalogue());
    for (const auto& [theme, suffix] : {std::pair{kDarkTheme, "dark"}, std::pair{kLightTheme, "light"}}) {
        appearance::selectTheme(theme);
        SettingsProbe dialog(nullptr, config.get());
        EXPECT_FALSE(testsupport::saveScreenshot(&dialog, std::string("settings_") + suffix).empty());
        EXPECT_GE(dialog.GetSize().x, dialog.FromDIP(440));
    }
    // The longest texts: German.
    ASSERT_EQ(applyLanguage("de"), "de");
    SettingsProbe translated(nullptr, config.get());
    EXPECT_EQ(translated.GetTitle(), "Einstellungen");
    EXPECT_FALSE(testsupport::saveScreenshot(&translated, "settings_de").empty());
}

} // namespace
