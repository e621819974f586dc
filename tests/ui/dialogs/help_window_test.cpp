/*
 * Checks the help window from its page file to its closing keys: which file is chosen for a
 * language, how its text is read, how theme colours replace the placeholders, and how the dialog
 * ends. Most tests write small pages into a scratch folder and open a window on them, while others
 * open the shipped pages in each supported language. Log lines, theme, saturation and language are
 * process-wide. The fixture therefore empties the log recorder before a test and resets theme and
 * saturation after it, and a test that changes the language sets it back itself.
 */
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/html/htmlwin.h>

#include "appearance/theme.h"
#include "appearance/theme_registry.h"
#include "core/languages.h"
#include "core/logger.h"
#include "core/resource_paths.h"
#include "support/core/scratch_folder.h"
#include "support/gui/gui_environment.h"
#include "support/gui/modal_dialog_script.h"
#include "support/gui/synthetic_input.h"
#include "ui/controls/scaled_accent.h"
#include "ui/dialogs/help_window.h"

namespace fs = std::filesystem;

namespace {

// Every line the process-wide logger hands out while a test runs.
class LineRecorder : public ILoggerSink {
public:
    // Locked because a logger serving the whole process can be called from several threads.
    void write(LogLevel, const std::string& line) override
    {
        std::lock_guard lock(mutex);
        lines.push_back(line);
    }
    // Hands out the lines recorded since the last call and leaves the list empty, so a test can
    // check one step at a time.
    std::vector<std::string> take()
    {
        std::lock_guard lock(mutex);
        return std::exchange(lines, {});
    }

private:
    std::mutex mutex;
    std::vector<std::string> lines;
};

// The sink is registered on the first call and stays for the rest of the process, so lines are
// recorded once and not once per test. SetUp calls this, which puts the sink in place before a
// test body runs.
LineRecorder& recorder()
{
    static const auto sink = [] {
        auto s = std::make_shared<LineRecorder>();
        gLogger.addSink(s);
        return s;
    }();
    return *sink;
}

// Binary mode keeps the bytes as given; the tests on line ends and the byte-order mark depend on
// that. The temporary stream closes at the end of the statement, so the file can be read at once.
void writeFile(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// DirName takes the whole path as a folder. The plain constructor would take its last part for a
// file name.
wxFileName folderName(const fs::path& folder)
{
    return wxFileName::DirName(wxString::FromUTF8(folder.string()));
}

class HelpWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Drops dialog scripts and log lines left by earlier tests, since tests here count both
        // exactly.
        testsupport::modalDialogs().clear();
        recorder().take();
    }
    void TearDown() override
    {
        // Tests here select themes 0 and 1 and saturation levels 0 and 11, so both settings go
        // back to the values the next test starts from.
        appearance::selectTheme(0);
        appearance::setSaturationLevel(8);
    }
    testsupport::ScratchFolder folder;
};

struct PathCase {
    const char* name;
    std::vector<std::string> pages; // files in the folder
    const char* language;
    const char* expected;
};

TEST_F(HelpWindowTest, HelpPagePathFallsBackToEnglish)
{
    const std::vector<PathCase> cases = {
        {"the language's own page", {"en.html", "de.html"}, "de", "de.html"},
        {"no page for the language", {"en.html"}, "de", "en.html"},
        {"no language set yet", {"en.html", "de.html"}, "", "en.html"},
        {"English", {"en.html", "de.html"}, "en", "en.html"},
        {"no page at all: the English name still", {}, "uk", "en.html"},
        {"only the language's page", {"uk.html"}, "uk", "uk.html"},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder. In a shared one, the "en.html" of an earlier case would
        // still be there when a later case needs it missing.
        testsupport::ScratchFolder pages;
        for (const std::string& page : c.pages)
            writeFile(pages.path() / page, "<p>x</p>");
        // The path is returned even when no page exists: for "uk" in an empty folder it still
        // names "en.html", so the caller has a file to report.
        const wxFileName path = ui::HelpWindow::HelpPagePath(folderName(pages.path()), c.language);
        EXPECT_EQ(path.GetFullPath(), wxString::FromUTF8((pages.path() / c.expected).string()));
    }
}

TEST_F(HelpWindowTest, HelpPagePathLooksBesideTheExecutableForTheCurrentLanguage)
{
    const wxFileName path = ui::HelpWindow::HelpPagePath();
    EXPECT_EQ(path.GetPath(), helpPath("en.html").GetPath());
    // An empty code means that no language has been applied yet, and the English page is expected
    // then.
    const wxString language = currentLanguage().empty() ? wxString("en") : currentLanguage();
    EXPECT_EQ(path.GetFullName(), language + ".html");
}

struct FillCase {
    const char* name;
    wxString page;
    wxString expected;
};

TEST_F(HelpWindowTest, FillTemplateReplacesEveryPlaceholder)
{
    appearance::selectTheme(0);
    appearance::setSaturationLevel(11);
    const appearance::Theme& theme = *appearance::currentTheme();
    const wxString background = theme.dialogBackground().GetAsString(wxC2S_HTML_SYNTAX);
    const wxString text = theme.mutedText().GetAsString(wxC2S_HTML_SYNTAX);
    const wxString accent = theme.accent(0).GetAsString(wxC2S_HTML_SYNTAX); // saturation 11: the full accent
    // The {{code}} placeholder takes the theme's surface colour. There is no {{surface}}
    // placeholder, which is why a case below expects that text to stay as it is.
    const wxString code = theme.surface().GetAsString(wxC2S_HTML_SYNTAX);
    // Guards the cases below: a colour must come out as "#" and six hex digits, or the expected
    // texts would be built from something unusable in HTML.
    ASSERT_TRUE(background.StartsWith("#") && background.length() == 7);

    const std::vector<FillCase> cases = {
        {"all four", "<body bgcolor=\"{{background}}\" text=\"{{text}}\" link=\"{{accent}}\"><td bgcolor=\"{{code}}\">",
         "<body bgcolor=\"" + background + "\" text=\"" + text + "\" link=\"" + accent + "\"><td bgcolor=\"" + code +
             "\">"},
        {"the same placeholder twice", "{{accent}} and {{accent}}", accent + " and " + accent},
        {"no placeholder", "<p>plain</p>\n", "<p>plain</p>\n"},
        {"unknown and broken placeholders stay", "{{surface}} {{accent} {accent}}", "{{surface}} {{accent} {accent}}"},
        {"empty page", "", ""},
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ui::HelpWindow::FillTemplate(c.page, theme), c.expected);
    }

    // The same theme object now gives another accent, so FillTemplate must work out the colour on
    // each call and not keep an earlier one.
    appearance::setSaturationLevel(0);
    EXPECT_EQ(ui::HelpWindow::FillTemplate("{{accent}}", theme),
              ui::scaledAccent(theme).GetAsString(wxC2S_HTML_SYNTAX))
        << "the accent follows the saturation level";
}

struct ReadCase {
    const char* name;
    std::string content;
    wxString page;
};

TEST_F(HelpWindowTest, ReadsThePageLineByLine)
{
    // Page() ends each line with a single line feed, even where the file has a carriage return
    // before it or no line end at all. The byte-order mark is dropped. An empty file gives an
    // empty page that still has content: HasContent tells whether the file could be read, not
    // whether it holds text.
    const std::vector<ReadCase> cases = {
        {"an empty page still opens", "", ""},
        {"one line without a line end", "<p>only</p>", "<p>only</p>\n"},
        {"lines end in a line feed", "<p>a</p>\r\n<p>b</p>\n", "<p>a</p>\n<p>b</p>\n"},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF<p>\xC3\xA9t\xC3\xA9</p>\n", wxString::FromUTF8("<p>été</p>\n")},
        {"UTF-8 without one", "<p>\xD0\x94\xD0\xBE\xD0\xB2\xD1\x96\xD0\xB4\xD0\xBA\xD0\xB0</p>",
         wxString::FromUTF8("<p>Довідка</p>\n")},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = folder.path() / "en.html";
        writeFile(file, c.content);
        ui::HelpWindow window(nullptr, wxFileName(wxString::FromUTF8(file.string())));
        EXPECT_TRUE(window.HasContent());
        EXPECT_EQ(window.Page(), c.page);
        EXPECT_NE(window.FindWindowByName("htmlWindow", &window), nullptr);
        EXPECT_NE(window.FindWindow(wxID_OK), nullptr);
        // Reading a page must log nothing, and taking the lines also clears them for the next
        // case.
        EXPECT_TRUE(recorder().take().empty());
    }
}

TEST_F(HelpWindowTest, AMissingPageIsLoggedAndBuildsNothing)
{
    // This file is never created; the path is first missing and later in the test becomes a
    // folder.
    const fs::path file = folder.path() / "en.html";
    ui::HelpWindow window(nullptr, wxFileName(wxString::FromUTF8(file.string())));
    EXPECT_FALSE(window.HasContent());
    EXPECT_TRUE(window.GetChildren().empty());
    const std::vector<std::string> lines = recorder().take();
    // Fatal, because the next check reads the first line.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("[WARN] The help page could not be read from " + file.string()), std::string::npos)
        << lines[0];

    // A folder where the page should be cannot be read either.
    fs::create_directory(file);
    // The lines of the first window were taken above, so the single line expected below belongs to
    // this one.
    ui::HelpWindow folderWindow(nullptr, wxFileName(wxString::FromUTF8(file.string())));
    EXPECT_FALSE(folderWindow.HasContent());
    EXPECT_EQ(recorder().take().size(), 1u);
}

// The shipped pages: one per interface language, every placeholder known,
// every link a jump inside the page to an anchor that exists (the view
// loads links itself, so any other link would end in an error box).
TEST_F(HelpWindowTest, EveryShippedPageIsComplete)
{
    const std::regex hrefPattern("href\\s*=\\s*\"([^\"]*)\"", std::regex::icase);
    // Collects just anchors whose first attribute is name. One written in another way would be
    // missed, and links to it would fail below.
    const std::regex anchorPattern("<a\\s+name\\s*=\\s*\"([^\"]*)\"", std::regex::icase);
    const std::regex placeholderPattern("\\{\\{[^}]*\\}\\}");
    for (const LanguageInfo& language : supportedLanguages()) {
        SCOPED_TRACE(language.code.utf8_string());
        const wxFileName path = helpPath(language.code + ".html");
        ASSERT_TRUE(path.FileExists()) << path.GetFullPath();
        ui::HelpWindow window(nullptr, path);
        ASSERT_TRUE(window.HasContent());
        // Page() still holds the placeholders unfilled, so they can be collected from it here.
        const std::string page = window.Page().utf8_string();
        // Counts UTF-8 bytes, not letters: a Cyrillic letter takes two, so such a page reaches the
        // limit with about half as many.
        EXPECT_GT(page.size(), 4000u) << "the page explains the whole program";

        std::set<std::string> placeholders;
        for (std::sregex_iterator it(page.begin(), page.end(), placeholderPattern), end; it != end; ++it)
            placeholders.insert(it->str());
        // Compared as a whole set, so an unknown placeholder fails, and so does a page that leaves
        // one of the four unused.
        EXPECT_EQ(placeholders, (std::set<std::string>{"{{accent}}", "{{background}}", "{{code}}", "{{text}}"}));

        std::set<std::string> anchors;
        for (std::sregex_iterator it(page.begin(), page.end(), anchorPattern), end; it != end; ++it)
            anchors.insert((*it)[1].str());
        auto* html = dynamic_cast<wxHtmlWindow*>(window.FindWindowByName("htmlWindow", &window));
        ASSERT_NE(html, nullptr);
        int links = 0;
        for (std::sregex_iterator it(page.begin(), page.end(), hrefPattern), end; it != end; ++it) {
            const std::string href = (*it)[1].str();
            SCOPED_TRACE(href);
            ++links;
            // Fatal, since substr(1) below would throw on an empty link.
            ASSERT_TRUE(!href.empty() && href[0] == '#');
            // Without its "#" the link must be a collected anchor: "#files" needs an anchor named
            // "files". The next check has the real view make the jump as well.
            EXPECT_EQ(anchors.count(href.substr(1)), 1u);
            EXPECT_TRUE(html->LoadPage(wxString::FromUTF8(href)));
        }
        EXPECT_GE(links, 8) << "a table of contents";
    }
}

// What a page says the service detail popup shows is what it shows: its
// rows, named in bold as the popup names them in that language.
TEST_F(HelpWindowTest, EveryPageNamesTheRowsOfTheServiceDetailPopup)
{
    // The English source texts, used as keys for the translation. They must match the program's
    // own strings letter for letter, or the lookup returns the English text and the search in a
    // translated page fails.
    const char* rows[] = {"Uptime", "Fastest", "Slowest", "Timed out", "Refused", "Errors", "Last answered"};
    for (const LanguageInfo& language : supportedLanguages()) {
        SCOPED_TRACE(language.code.utf8_string());
        // Comes before the labels are looked up, because wxGetTranslation answers in the language
        // applied last.
        ASSERT_EQ(applyLanguage(language.code), language.code);
        ui::HelpWindow window(nullptr, helpPath(language.code + ".html"));
        ASSERT_TRUE(window.HasContent());
        for (const char* row : rows) {
            const wxString label = wxGetTranslation(row);
            EXPECT_NE(window.Page().Find("<b>" + label + "</b>"), wxNOT_FOUND) << label.utf8_string();
        }
    }
    // The fixture's TearDown leaves the language alone, so it is set back here.
    applyLanguage("en");
}

TEST_F(HelpWindowTest, CloseEscAndEnterEndTheDialog)
{
    const fs::path file = folder.path() / "en.html";
    writeFile(file, "<p>help</p>");
    auto& script = testsupport::modalDialogs();
    // The two handlers are queued in order, one for each dialog shown: the first round below ends
    // with Escape, the second with Enter. They must be in place before ShowModal, which blocks
    // until its dialog is closed.
    script.interact([](wxDialog&) {
        testsupport::pumpEvents();
        testsupport::pressKey(WXK_ESCAPE);
    });
    script.interact([](wxDialog& dialog) {
        testsupport::pumpEvents();
        // Enter goes to the page view and not to the button, so the dialog must also close when
        // the reader has clicked into the text.
        testsupport::pressKey(WXK_RETURN, dialog.FindWindowByName("htmlWindow", &dialog));
    });
    for (int round = 0; round < 2; ++round) {
        ui::HelpWindow window(nullptr, wxFileName(wxString::FromUTF8(file.string())));
        window.ShowModal();
    }
    ASSERT_EQ(script.dialogs().size(), 2u);
    EXPECT_EQ(script.dialogs()[0].title, "Tallowbrook Help");
    EXPECT_EQ(script.dialogs()[0].result, wxID_CANCEL);
    EXPECT_EQ(script.dialogs()[1].result, wxID_OK);
    // OK is the one button, yet Escape ended the first dialog with wxID_CANCEL, so callers can
    // tell the two ways of closing apart.
    EXPECT_EQ(script.dialogs()[1].buttons, std::vector<int>{wxID_OK});
}

TEST_F(HelpWindowTest, Screenshots)
{
    // The page is chosen by its path and the interface language is not changed, so the Ukrainian
    // pictures show a Ukrainian page in a window with unchanged labels.
    for (const char* code : {"en", "uk"}) {
        for (const int theme : {1, 0}) {
            // Selected before the window is built, so that the page is filled with this theme's
            // colours.
            appearance::selectTheme(theme);
            auto* window = new ui::HelpWindow(nullptr, helpPath(wxString(code) + ".html"));
            ASSERT_TRUE(window->HasContent());
            const std::string name = std::string("help_window_") + code + (theme == 1 ? "_dark" : "_light");
            EXPECT_FALSE(testsupport::saveScreenshot(window, name).empty());
            // The end of the page, with the table of files.
            auto* html = dynamic_cast<wxHtmlWindow*>(window->FindWindowByName("htmlWindow", window));
            ASSERT_NE(html, nullptr);
            // Both shipped pages need an anchor named "files". The jump comes after the first
            // picture, which shows the top of the page.
            EXPECT_TRUE(html->LoadPage("#files"));
            EXPECT_FALSE(testsupport::saveScreenshot(window, name + "_end").empty());
            // The window is deleted while events run, so they are pumped before the next theme is
            // selected.
            window->Destroy();
            testsupport::pumpEvents();
        }
    }
}

} // namespace
