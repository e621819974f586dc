/*
 * Exercises the switch between interface languages and the fallback to English, watching state
 * that the whole process shares: the current language, wxWidgets' global translations and the
 * logger. Cases that can use the catalogues beside the binary run directly. Those that need
 * another catalogue folder or system language have two halves in one body: the parent half
 * prepares a ChildRun and starts the copy, which enters the same test again and takes the
 * inChild() half. The parent then judges by the returned status and prints the copy's output on
 * failure.
 */
#include "core/languages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include <wx/translation.h>

#include "core/logger.h"

namespace fs = std::filesystem;

namespace {

// Collects every line the process-wide logger hands out.
class LineRecorder : public ILoggerSink {
public:
    // The level can be dropped because the line itself carries its tag, such as "[WARN]".
    void write(LogLevel, const std::string& line) override { lines.push_back(line); }
    std::vector<std::string> lines;
};

std::shared_ptr<LineRecorder> recorder()
{
    // The static initialiser runs once, so the sink is added to gLogger a single time however
    // often recorder() is called. The list keeps growing across tests; they compare its size
    // before and after a step instead of expecting it empty.
    static const auto sink = [] {
        auto s = std::make_shared<LineRecorder>();
        gLogger.addSink(s);
        return s;
    }();
    return sink;
}

// A text that every shipped catalogue translates.
const char* const kKey = "Service has an empty name.";

// Inside single quotes the shell takes everything literally except the quote itself, so a quote
// closes the string, adds an escaped one and opens it again: a'b becomes 'a'\''b'.
std::string shellQuote(const std::string& s)
{
    std::string out = "'";
    for (char c : s) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

// Some cases need a catalogue folder other than the one beside this binary
// (which is shared with the other tests), or a system language set before
// start-up. They run in a copy of this binary placed in a folder of its own;
// the copy runs only the named case, with TB_LANGUAGE_CASE set.
class ChildRun {
public:
    ChildRun()
    {
        // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the
        // X's.
        char name[] = "/tmp/tb_languages_XXXXXX";
        if (mkdtemp(name))
            dir = name;
        // Left empty here; a case that needs catalogues puts them in before it calls run().
        fs::create_directories(dir / "locale");
        // /proc/self/exe is a link to the running binary; copy_file follows it and copies the
        // program itself.
        fs::copy_file("/proc/self/exe", dir / "languages_copy");
        fs::permissions(dir / "languages_copy", fs::perms::owner_all);
    }
    ~ChildRun() { fs::remove_all(dir); }

    // Runs one case; the exit status is 0 when it passed.
    int run(const std::string& testCase, const std::string& environment)
    {
        // The three variables removed first would take precedence over the LANG that a case sets.
        // The environment text stays unquoted so that the shell splits it into separate NAME=value
        // words, which means a value must hold no spaces or shell characters.
        const std::string command = "env -u LC_ALL -u LC_MESSAGES -u LANGUAGE TB_LANGUAGE_CASE=1 " + environment +
                                    " " + shellQuote((dir / "languages_copy").string()) +
                                    " --gtest_filter=" + testCase + " >" + shellQuote((dir / "out.txt").string()) +
                                    " 2>&1";
        // This is a wait status and not a plain exit code: on Linux an exit with 1 arrives as 256.
        // Zero still means a normal exit with 0.
        const int status = std::system(command.c_str());
        std::ifstream in(dir / "out.txt");
        output.assign(std::istreambuf_iterator<char>(in), {});
        // A filter that matches nothing also exits with 0.
        if (output.find("[  PASSED  ] 1 test.") == std::string::npos)
            return status == 0 ? -1 : status;
        return status;
    }

    fs::path dir;
    std::string output;
};

bool inChild()
{
    return std::getenv("TB_LANGUAGE_CASE") != nullptr;
}

}  // namespace

TEST(Languages, TheEightLanguagesInOrder)
{
    // Held by reference so that the last check can compare addresses: later calls must give the
    // same list object, not a new one.
    const auto& list = supportedLanguages();
    const std::vector<std::pair<const char*, const char*>> expected = {
        {"en", "English"},  {"de", "Deutsch"},  {"es", "Español"}, {"fr", "Français"},
        {"it", "Italiano"}, {"nl", "Nederlands"}, {"pl", "Polski"}, {"uk", "Українська"},
    };
    ASSERT_EQ(list.size(), expected.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].code, expected[i].first);
        // The literals are UTF-8 bytes; a plain conversion to wxString would depend on the current
        // locale and could spoil "Español".
        EXPECT_EQ(list[i].nativeName, wxString::FromUTF8(expected[i].second));
    }
    EXPECT_EQ(&supportedLanguages(), &list);
}

TEST(Languages, OnlyUkrainianIsCyrillic)
{
    // "UK" shows that case matters, and "ru" that a language written in Cyrillic but absent from
    // the list does not count.
    for (const char* code : {"en", "de", "es", "fr", "it", "nl", "pl", "", "UK", "ru"})
        EXPECT_FALSE(isCyrillicLanguage(code)) << code;
    EXPECT_TRUE(isCyrillicLanguage("uk"));
}

TEST(Languages, ShippedCataloguesSwitchTheText)
{
    if (inChild())
        GTEST_SKIP();
    // The second-instance notice is shown before any window exists: an
    // entry the catalogue compiler drops (an obsolete one) leaves it English.
    const char* const runningKey = "Tallowbrook is already running.";
    const struct {
        const char* code;
        const char* text;
        const char* running;
    } cases[] = {
        {"de", "Der Dienst hat keinen Namen.", "Tallowbrook läuft bereits."},
        {"es", "El servicio no tiene nombre.", "Tallowbrook ya se está ejecutando."},
        {"fr", "Le service n’a pas de nom.", "Tallowbrook est déjà en cours d’exécution."},
        {"it", "Il servizio non ha un nome.", "Tallowbrook è già in esecuzione."},
        {"nl", "De service heeft geen naam.", "Tallowbrook is al actief."},
        {"pl", "Usługa nie ma nazwy.", "Tallowbrook jest już uruchomiony."},
        {"uk", "Служба не має назви.", "Tallowbrook уже запущено."},
    };
    for (const auto& c : cases) {
        // The return value is the language actually in effect, so getting the same code back
        // proves that no fallback to English took place.
        EXPECT_EQ(applyLanguage(c.code), c.code);
        EXPECT_EQ(currentLanguage(), c.code);
        EXPECT_EQ(wxGetTranslation(kKey), wxString::FromUTF8(c.text)) << c.code;
        EXPECT_EQ(wxGetTranslation(runningKey), wxString::FromUTF8(c.running)) << c.code;
    }
    // Back to English: the texts show as written.
    EXPECT_EQ(applyLanguage("en"), "en");
    // English works without a catalogue: with no translations object set, wxGetTranslation returns
    // the text it was given.
    EXPECT_EQ(wxTranslations::Get(), nullptr);
    EXPECT_EQ(wxGetTranslation(kKey), kKey);
    EXPECT_EQ(wxGetTranslation(runningKey), runningKey);
}

TEST(Languages, CodesOutsideTheListGiveEnglishSilently)
{
    if (inChild())
        GTEST_SKIP();
    // Starting from German makes the first English result below the work of the call and not a
    // leftover.
    applyLanguage("de");
    // The first recorder() call also attaches the sink, so it has to come before the calls whose
    // silence is checked.
    const std::size_t before = recorder()->lines.size();
    for (const char* code : {"EN", "De", "pt", "pt_BR", "xx"}) {
        EXPECT_EQ(applyLanguage(code), "en") << code;
        EXPECT_EQ(currentLanguage(), "en");
        EXPECT_EQ(wxGetTranslation(kKey), kKey);
    }
    EXPECT_EQ(recorder()->lines.size(), before);
}

// --- cases run in a copy of the binary ---

TEST(Languages, MissingCatalogueIsWarnedAndGivesEnglish)
{
    if (inChild()) {
        const std::size_t before = recorder()->lines.size();
        EXPECT_EQ(applyLanguage("fr"), "en");
        EXPECT_EQ(currentLanguage(), "en");
        EXPECT_EQ(wxGetTranslation(kKey), kKey);
        // Exactly one new line: the fallback is reported, and reported once.
        ASSERT_EQ(recorder()->lines.size(), before + 1);
        const std::string& line = recorder()->lines.back();
        EXPECT_NE(line.find("[WARN] No tallowbrook catalogue for 'fr'; the interface stays in English"),
                  std::string::npos)
            << line;
        return;
    }
    ChildRun child;  // its locale folder is empty
    // The filter must repeat this test's own name. After a rename it would match nothing, and
    // run() would return -1.
    EXPECT_EQ(child.run("Languages.MissingCatalogueIsWarnedAndGivesEnglish", "LANG=C.UTF-8"), 0) << child.output;
}

TEST(Languages, DamagedCatalogueIsWarnedAndGivesEnglish)
{
    if (inChild()) {
        const std::size_t before = recorder()->lines.size();
        EXPECT_EQ(applyLanguage("de"), "en");
        ASSERT_EQ(recorder()->lines.size(), before + 1);
        EXPECT_NE(recorder()->lines.back().find("No tallowbrook catalogue for 'de'"), std::string::npos);
        return;
    }
    ChildRun child;
    fs::create_directories(child.dir / "locale" / "de");
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the copy starts.
    std::ofstream(child.dir / "locale" / "de" / "tallowbrook.mo") << "not a catalogue";
    EXPECT_EQ(child.run("Languages.DamagedCatalogueIsWarnedAndGivesEnglish", "LANG=C.UTF-8"), 0) << child.output;
}

TEST(Languages, EmptyCodeFollowsTheSystemLanguage)
{
    if (inChild()) {
        // Both variables come from the parent half, which sets them for each case on the command
        // line.
        const std::string expected = std::getenv("TB_EXPECTED_LANGUAGE");
        // The system code may be longer than two letters, so just its language part is compared.
        EXPECT_EQ(systemLanguageCode().substr(0, 2), std::string(std::getenv("TB_SYSTEM_PREFIX")));
        EXPECT_EQ(applyLanguage(""), expected);
        EXPECT_EQ(currentLanguage(), expected);
        return;
    }
    ChildRun child;
    // The real binary's folder holds the catalogues. The target folder already exists from the
    // ChildRun constructor, so this fills it.
    fs::copy(fs::canonical("/proc/self/exe").parent_path() / "locale", child.dir / "locale",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // "de_AT" shows that the region does not matter. "pt_BR" is recognised as "pt" but is not in
    // the list, so it ends in English.
    const struct {
        const char* lang;
        const char* prefix;
        const char* expected;
    } cases[] = {
        {"pl_PL.UTF-8", "pl", "pl"},
        {"uk_UA.UTF-8", "uk", "uk"},
        {"de_AT.UTF-8", "de", "de"},
        {"pt_BR.UTF-8", "pt", "en"},
    };
    for (const auto& c : cases) {
        const std::string env = std::string("LANG=") + c.lang + " TB_SYSTEM_PREFIX=" + c.prefix +
                                " TB_EXPECTED_LANGUAGE=" + c.expected;
        EXPECT_EQ(child.run("Languages.EmptyCodeFollowsTheSystemLanguage", env), 0) << c.lang << "\n" << child.output;
    }
}
