/*
 * Tests how a family name is read out of a font file and how the headline fonts are registered,
 * chosen and replaced by the interface font. The reader is fed small files that buildFont
 * assembles byte by byte, with fields that can be made to lie. Registration depends on the files
 * beside the executable and on the language, so runScenario lays out a folder, starts a copy of
 * this binary there and returns its exit code and output. The child runs one DISABLED_ test, which
 * starts the log capture and sets the language before it registers the fonts.
 */
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/fontenum.h>
#include <wx/settings.h>
#include <wx/stdpaths.h>

#include "appearance/headline_fonts.h"
#include "core/languages.h"
#include "core/logger.h"
#include "core/resource_paths.h"
#include "support/gui/gui_environment.h"

// POSIX leaves it to the program to declare this variable; runScenario copies the child's
// environment from it.
extern char** environ;

namespace fs = std::filesystem;

namespace {

const char kCyrillicFamily[] = "Tallowbrook Headline Cyrillic";
// The Cyrillic family with its last letter replaced, a name no font carries.
const char kRenamedFamily[] = "Tallowbrook Headline CyrilliX";

fs::path fontsFolder()
{
    // The file name x is a dummy: GetPath drops it and leaves the folder.
    return fs::path(assetPath("fonts", "x").GetPath().utf8_string());
}

// --- the name-table reader, on files written here ---------------------------

void put16(std::vector<unsigned char>& b, std::size_t at, std::uint32_t v)
{
    // Writing past the end grows the buffer with zeros, so fields can be written in file order
    // without sizing the buffer first. The high byte goes first, as font files are big-endian.
    if (b.size() < at + 2)
        b.resize(at + 2);
    b[at] = static_cast<unsigned char>(v >> 8);
    b[at + 1] = static_cast<unsigned char>(v);
}

void put32(std::vector<unsigned char>& b, std::size_t at, std::uint32_t v)
{
    put16(b, at, v >> 16);
    put16(b, at + 2, v & 0xFFFF);
}

// One entry of the name table. The overrides change only what the entry claims, never the bytes
// stored; -1 means the true value is written, which leaves 0 usable as a lie.
struct NameRecord {
    std::uint16_t platform;
    std::uint16_t nameId;
    std::string bytes;              // stored as given
    int lengthOverride = -1;        // a length field that lies
    int offsetOverride = -1;        // an offset field that lies
};

std::string utf16be(const std::u16string& s)
{
    std::string out;
    // The loop walks code units, not characters: a character outside the basic plane comes out as
    // its two surrogates, and a lone surrogate passes through unchanged, which the reader tests
    // need.
    for (char16_t c : s) {
        out += static_cast<char>(c >> 8);
        out += static_cast<char>(c & 0xFF);
    }
    return out;
}

// A font file: a table directory with `tags` (the "name" table, when listed,
// gets the name records), numTables as claimed.
struct FontLayout {
    std::vector<std::string> tags = {"head", "name"};
    int claimedTables = -1;
    std::vector<NameRecord> names;
    int claimedNames = -1;
    // 64 bits wide so that offsets up to 0xFFFFFFFF fit beside the -1 that means no override.
    std::int64_t nameOffsetOverride = -1;
};

std::vector<unsigned char> buildFont(const FontLayout& layout)
{
    std::vector<unsigned char> b;
    put32(b, 0, 0x00010000);
    put16(b, 4, layout.claimedTables >= 0 ? layout.claimedTables : static_cast<std::uint32_t>(layout.tags.size()));
    put16(b, 6, 0);
    put16(b, 8, 0);
    put16(b, 10, 0);
    // The header takes 12 bytes and a directory entry 16. With the two default tags the tables
    // start at 12 + 32 = 44 and the name table at 44 + 16 = 60.
    const std::size_t tablesStart = 12 + 16 * layout.tags.size();
    std::size_t nameOffset = tablesStart + 16; // a dummy 16-byte table first
    for (std::size_t i = 0; i < layout.tags.size(); ++i) {
        const std::size_t rec = 12 + 16 * i;
        // The checksum at rec + 4 is never written and stays zero, so the reader must not depend
        // on it.
        b.resize(rec + 16);
        for (int k = 0; k < 4; ++k)
            b[rec + k] = static_cast<unsigned char>(layout.tags[i][k]);
        const bool isName = layout.tags[i] == "name";
        // An override changes only the directory entry. The name table itself is still written at
        // nameOffset, so a reader that follows the false offset lands somewhere else.
        const std::int64_t offset = isName ? (layout.nameOffsetOverride >= 0 ? layout.nameOffsetOverride
                                                                           : static_cast<std::int64_t>(nameOffset))
                                           : static_cast<std::int64_t>(tablesStart);
        put32(b, rec + 8, static_cast<std::uint32_t>(offset));
        // Every entry claims 16 bytes, the name table too, although with one record for Bar it
        // takes 6 + 12 + 6 = 24. The tests expect Bar all the same, so the reader cannot take this
        // length as a limit.
        put32(b, rec + 12, 16);
    }
    b.resize(nameOffset, 0);
    const bool hasName = std::find(layout.tags.begin(), layout.tags.end(), "name") != layout.tags.end();
    if (!hasName)
        return b;
    const std::size_t count = layout.names.size();
    // Strings follow the 6-byte header and the 12-byte records, and this distance counts from the
    // start of the name table. For two records it is 6 + 24 = 30.
    const std::size_t storage = 6 + 12 * count;
    put16(b, nameOffset, 0);
    put16(b, nameOffset + 2, layout.claimedNames >= 0 ? layout.claimedNames : static_cast<std::uint32_t>(count));
    put16(b, nameOffset + 4, static_cast<std::uint32_t>(storage));
    std::string strings;
    for (std::size_t j = 0; j < count; ++j) {
        const NameRecord& r = layout.names[j];
        const std::size_t rec = nameOffset + 6 + 12 * j;
        put16(b, rec, r.platform);
        // Windows records get encoding 1 and language 0x409, others get zeros. Only the platform
        // and the name ID vary between the test cases.
        put16(b, rec + 2, r.platform == 3 ? 1 : 0);
        put16(b, rec + 4, r.platform == 3 ? 0x409 : 0);
        put16(b, rec + 6, r.nameId);
        put16(b, rec + 8, r.lengthOverride >= 0 ? r.lengthOverride : static_cast<std::uint32_t>(r.bytes.size()));
        // The offset counts from the start of the string storage, so it is the length of the
        // strings gathered so far. It has to be taken before this record's bytes are appended.
        put16(b, rec + 10, r.offsetOverride >= 0 ? r.offsetOverride : static_cast<std::uint32_t>(strings.size()));
        strings += r.bytes;
    }
    b.resize(nameOffset + storage);
    b.insert(b.end(), strings.begin(), strings.end());
    return b;
}

// Gives each test a scratch folder for font files. The process ID in its name keeps test processes
// running side by side out of each other's files.
class FontFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / ("tb-font-names-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override
    {
        // With an error code remove_all reports failure instead of throwing, so a leftover file
        // cannot fail a test that has passed.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // Calls with the same name overwrite the same file, so a returned path shows the bytes of the
    // latest call only. The stream is closed before returning because the reader opens the file
    // next and must find the bytes flushed.
    wxString write(const std::vector<unsigned char>& bytes, const std::string& name = "font.ttf")
    {
        const fs::path path = dir_ / name;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        return wxString::FromUTF8(path.string());
    }
    std::string familyOf(const FontLayout& layout) { return appearance::readFontFamilyName(write(buildFont(layout))).utf8_string(); }

    fs::path dir_;
};

TEST_F(FontFileTest, FileSizeLimits)
{
    // The header alone is 12 bytes, so 11 is one short of it; 12 zero bytes are a whole header
    // that lists no tables. Both give an empty name, as do a missing file and a folder.
    EXPECT_EQ(appearance::readFontFamilyName(write(std::vector<unsigned char>(11, 0))), "");
    EXPECT_EQ(appearance::readFontFamilyName(write(std::vector<unsigned char>(12, 0))), "");
    EXPECT_EQ(appearance::readFontFamilyName(write({})), "");
    EXPECT_EQ(appearance::readFontFamilyName(wxString::FromUTF8((dir_ / "missing.ttf").string())), "");
    EXPECT_EQ(appearance::readFontFamilyName(wxString::FromUTF8(dir_.string())), "") << "a folder";

    // A good font padded to exactly 32 MiB is read; one byte more is refused.
    FontLayout layout;
    layout.names = {{3, 1, utf16be(u"Bar")}};
    const wxString path = write(buildFont(layout));
    const fs::path p(path.utf8_string());
    // Growing a file this way appends zeros after the font, so its tables keep their offsets and
    // only the size decides between the two results.
    fs::resize_file(p, 32u * 1024 * 1024);
    EXPECT_EQ(appearance::readFontFamilyName(path), "Bar");
    fs::resize_file(p, 32u * 1024 * 1024 + 1);
    EXPECT_EQ(appearance::readFontFamilyName(path), "");
}

TEST_F(FontFileTest, PicksTheFamilyRecord)
{
    // Family records have name ID 1. A Windows record wins over a mac one wherever it stands, and
    // within a platform the first usable one wins. A record that is empty or reaches beyond the
    // file is passed over without ending the search. Bar plus one stray byte is 7 bytes, read as
    // three whole units. The mac byte E9 is taken as the character of that number, U+00E9, which
    // is C3 A9 in UTF-8.
    const struct {
        const char* what;
        std::vector<NameRecord> names;
        const char* expected;
    } cases[] = {
        {"windows record after a mac one wins", {{1, 1, "Foo"}, {3, 1, utf16be(u"Bar")}}, "Bar"},
        {"first windows record wins", {{3, 1, utf16be(u"One")}, {3, 1, utf16be(u"Two")}}, "One"},
        {"only mac records: the first", {{1, 1, "Foo"}, {1, 1, "Baz"}}, "Foo"},
        {"other name ids are ignored", {{3, 2, utf16be(u"Regular")}, {3, 4, utf16be(u"Full")}, {1, 1, "Fam"}}, "Fam"},
        {"no family record", {{3, 2, utf16be(u"Regular")}}, ""},
        {"no records at all", {}, ""},
        {"length 0 is skipped", {{3, 1, "", 0}, {3, 1, utf16be(u"Bar")}}, "Bar"},
        {"string beyond the file is skipped", {{3, 1, utf16be(u"Bad"), -1, 60000}, {1, 1, "Foo"}}, "Foo"},
        {"length beyond the file is skipped", {{3, 1, utf16be(u"Bad"), 65535}, {1, 1, "Foo"}}, "Foo"},
        {"odd UTF-16 length drops the last byte", {{3, 1, utf16be(u"Bar") + "x"}}, "Bar"},
        {"other platforms are ignored", {{0, 1, utf16be(u"Uni")}, {2, 1, "Iso"}}, ""},
        {"characters outside the basic plane", {{3, 1, utf16be(u"A\U0001F600")}}, "A\xF0\x9F\x98\x80"},
        {"a lone surrogate becomes a replacement", {{3, 1, utf16be(std::u16string(u"A") + char16_t(0xD800) + u"B")}},
         "A\xEF\xBF\xBD" "B"},
        {"Cyrillic", {{3, 1, utf16be(u"Шрифт")}}, "\xD0\xA8\xD1\x80\xD0\xB8\xD1\x84\xD1\x82"},
        {"mac bytes one character each", {{1, 1, "Caf\xE9"}}, "Caf\xC3\xA9"},
    };
    for (const auto& c : cases) {
        FontLayout layout;
        layout.names = c.names;
        EXPECT_EQ(familyOf(layout), c.expected) << c.what;
    }
}

TEST_F(FontFileTest, LyingTablesEndInAnEmptyName)
{
    FontLayout noName;
    noName.tags = {"head", "glyf"};
    EXPECT_EQ(familyOf(noName), "") << "no name table";

    FontLayout zeroOffset;
    zeroOffset.names = {{3, 1, utf16be(u"Bar")}};
    zeroOffset.nameOffsetOverride = 0;
    EXPECT_EQ(familyOf(zeroOffset), "") << "name table at offset 0";

    // 5000 is merely past the end of this small file of 84 bytes. The other two lie so close to
    // the 32-bit limit that adding a header size in 32 bits would wrap round to a small number and
    // pass a check against the file size.
    for (std::int64_t offset : {std::int64_t{5000}, std::int64_t{0xFFFFFFF0}, std::int64_t{0xFFFFFFFF}}) {
        FontLayout far;
        far.names = {{3, 1, utf16be(u"Bar")}};
        far.nameOffsetOverride = offset;
        EXPECT_EQ(familyOf(far), "") << "name table at " << offset;
    }

    // The directory claims more tables than the file holds; "name" is never reached.
    FontLayout claims;
    claims.tags = {"head"};
    claims.claimedTables = 65535;
    EXPECT_EQ(familyOf(claims), "");

    // The directory claims fewer tables than listed: "name" is not searched.
    FontLayout fewer;
    fewer.tags = {"head", "name"};
    // The first entry is head, so a reader that honours the claim of one table stops before the
    // entry for name.
    fewer.claimedTables = 1;
    fewer.names = {{3, 1, utf16be(u"Bar")}};
    EXPECT_EQ(familyOf(fewer), "");

    // The name table claims more records than it holds: the walk stops at the end.
    FontLayout manyNames;
    manyNames.names = {{1, 1, "Foo"}};
    manyNames.claimedNames = 65535;
    EXPECT_EQ(familyOf(manyNames), "Foo");

    // A name table header cut short by the end of the file.
    FontLayout cut;
    cut.names = {{3, 1, utf16be(u"Bar")}};
    std::vector<unsigned char> bytes = buildFont(cut);
    // Must match the layout of buildFont for two tags: header, two directory entries and the dummy
    // table, 60 bytes in all. The cuts leave 5 of the 6 header bytes, then 11 of the 12 bytes of
    // the first record.
    const std::size_t nameOffset = 12 + 16 * 2 + 16;
    bytes.resize(nameOffset + 5);
    EXPECT_EQ(appearance::readFontFamilyName(write(bytes)), "");
    // ... or in the middle of its first record.
    bytes = buildFont(cut);
    bytes.resize(nameOffset + 6 + 11);
    EXPECT_EQ(appearance::readFontFamilyName(write(bytes)), "");
}

TEST_F(FontFileTest, ReadsTheShippedFonts)
{
    const fs::path michroma = fontsFolder() / "Michroma-Regular.ttf";
    const fs::path cyrillic = fontsFolder() / "HeadlineCyrillic.ttf";
    ASSERT_TRUE(fs::exists(michroma)) << michroma << " is missing: run scripts/fetch-fonts.sh";
    ASSERT_TRUE(fs::exists(cyrillic)) << cyrillic << " is missing: run scripts/fetch-fonts.sh";
    EXPECT_EQ(appearance::readFontFamilyName(wxString::FromUTF8(michroma.string())), "Michroma");
    EXPECT_EQ(appearance::readFontFamilyName(wxString::FromUTF8(cyrillic.string())), kCyrillicFamily);

    // Cut short anywhere, a real file never yields a bad read.
    std::ifstream in(michroma, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // From the bare header to a file that lacks just its last byte. Whether the name survives
    // depends on where the name table lies, so an empty name and the whole name are both accepted,
    // but never a part of it.
    for (std::size_t size : {std::size_t{12}, std::size_t{100}, std::size_t{300}, bytes.size() / 2, bytes.size() - 1}) {
        std::vector<unsigned char> cutBytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
        const wxString name = appearance::readFontFamilyName(write(cutBytes, "cut.ttf"));
        EXPECT_TRUE(name.empty() || name == "Michroma") << size;
    }
}

// --- fonts in this process: registered by the test set-up, as at start-up ----

TEST(HeadlineFont, MichromaIsRegisteredForThisProcess)
{
    // The fonts were registered before this test, so this also checks that a repeated call still
    // reports success.
    EXPECT_TRUE(appearance::registerHeadlineFonts());
    EXPECT_TRUE(wxFontEnumerator::IsValidFacename("Michroma"));
    EXPECT_FALSE(wxFontEnumerator::IsValidFacename(kCyrillicFamily))
        << "the Cyrillic face must not be installed system-wide";

    const wxFont font = appearance::headlineFont(14, 700);
    ASSERT_TRUE(font.IsOk());
    EXPECT_EQ(font.GetFaceName(), "Michroma");
    EXPECT_DOUBLE_EQ(font.GetFractionalPointSize(), 14.0);
    EXPECT_EQ(font.GetNumericWeight(), 700);

    // The face is really drawn: Michroma is much wider than the interface font.
    wxBitmap bitmap(400, 60);
    // The text is measured through a memory DC, which needs a bitmap selected into it.
    wxMemoryDC dc(bitmap);
    dc.SetFont(font);
    const wxSize headline = dc.GetTextExtent("HEADLINE");
    dc.SetFont(appearance::uiFont(14, 700));
    const wxSize plain = dc.GetTextExtent("HEADLINE");
    // Integer arithmetic: if the interface font takes 100 pixels, the headline has to take more
    // than 125. A silent replacement by the interface font would give equal widths and fail here.
    EXPECT_GT(headline.x, plain.x * 5 / 4) << headline.x << " vs " << plain.x;
}

TEST(HeadlineFont, UiFontIsTheSystemFontAtTheSizeAndWeight)
{
    const wxFont system = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    // The first element names the pair type; the bare braces after it take the same type.
    for (auto [size, weight] : {std::pair{7, 400}, {9, 700}, {21, 400}}) {
        const wxFont font = appearance::uiFont(size, weight);
        ASSERT_TRUE(font.IsOk());
        EXPECT_EQ(font.GetFaceName(), system.GetFaceName());
        EXPECT_DOUBLE_EQ(font.GetFractionalPointSize(), size);
        EXPECT_EQ(font.GetNumericWeight(), weight);
    }
    EXPECT_DOUBLE_EQ(appearance::pointSize(12), 12.0);
}

TEST(HeadlineFont, SampleIsSavedForViewing)
{
    // The frame owns the labels as their parent and the sizer once SetSizer is called, so nothing
    // here is deleted by hand.
    auto* frame = new wxFrame(nullptr, wxID_ANY, "fonts", wxDefaultPosition, wxSize(640, 260));
    frame->SetBackgroundColour(*wxWHITE);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    const struct {
        wxFont font;
        const char* text;
    } rows[] = {
        {appearance::headlineFont(21, 700), "TALLOWBROOK 99.8 %"},
        {appearance::headlineFont(12, 400), "Zażółć gęślą jaźń: Availability"},
        {appearance::headlineFont(8, 700), "SECTION HEADING"},
        {appearance::uiFont(11, 400), "Interface font 11 pt"},
        {appearance::uiFont(11, 700), "Interface font 11 pt bold"},
    };
    for (const auto& row : rows) {
        auto* label = new wxStaticText(frame, wxID_ANY, wxString::FromUTF8(row.text));
        label->SetFont(row.font);
        label->SetForegroundColour(*wxBLACK);
        sizer->Add(label, 0, wxALL, 6);
    }
    frame->SetSizer(sizer);
    frame->Layout();
    // Only the saving is checked, through the returned path; how the rows look is left to a person
    // viewing the picture.
    EXPECT_FALSE(testsupport::saveScreenshot(frame, "headline_fonts").empty());
    // Destroy only queues a top-level window for deletion. Pumping events afterwards gives the
    // toolkit the chance to delete it before the next test.
    frame->Destroy();
    testsupport::pumpEvents();
}

TEST(HeadlineFont, PathIsBesideTheExecutable)
{
    const wxFileName expected = assetPath("fonts", "Michroma-Regular.ttf");
    const wxFileName path(appearance::headlineFontPath());
    EXPECT_TRUE(path.IsAbsolute());
    EXPECT_EQ(path.GetFullName(), "Michroma-Regular.ttf");
    EXPECT_TRUE(path.SameAs(expected));
}

// --- registration scenarios, each in a process of its own --------------------
// The registration runs once per process and reads the fonts beside the
// executable, so every scenario runs a copy of this binary in a folder laid
// out for it, with only the DISABLED_ test of the scenario selected.

class CapturingSink : public ILoggerSink {
public:
    void write(LogLevel level, const std::string& line) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.push_back({level, line});
    }
    std::vector<std::pair<LogLevel, std::string>> lines()
    {
        // Returns a copy made under the lock, so the caller can index it while further lines
        // arrive.
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }

private:
    std::mutex mutex_;
    std::vector<std::pair<LogLevel, std::string>> lines_;
};

// Every line ends with the message; the time and tag come first.
std::string message(const std::pair<LogLevel, std::string>& line)
{
    // Finds the second "] ". In "[a] [b] text" the first is at 2, the search resumes at 4, the
    // second is at 6 and the message starts at 8. Later brackets in the message itself do no harm.
    // A line with fewer than two is returned whole.
    const std::size_t tagEnd = line.second.find("] ", line.second.find("] ") + 2);
    return tagEnd == std::string::npos ? line.second : line.second.substr(tagEnd + 2);
}

std::shared_ptr<CapturingSink> captureLog()
{
    // The static runs its initialiser once, so repeated calls return the same sink and it is added
    // to the logger only once. Only lines logged after the first call are caught, so scenarios
    // call this before registering fonts.
    static std::shared_ptr<CapturingSink> sink = [] {
        auto s = std::make_shared<CapturingSink>();
        gLogger.addSink(s);
        return s;
    }();
    return sink;
}

std::string fontsFolderText()
{
    return fontsFolder().string();
}

void expectSameAsUiFont(const wxFont& font, int size, int weight)
{
    const wxFont ui = appearance::uiFont(size, weight);
    EXPECT_EQ(font.GetFaceName(), ui.GetFaceName());
    EXPECT_DOUBLE_EQ(font.GetFractionalPointSize(), size);
    EXPECT_EQ(font.GetNumericWeight(), weight);
}

bool inScenario()
{
    // Set to 1 by runScenario for its child. The scenarios assert it first, so that one started by
    // hand in an ordinary run stops at once instead of testing fonts registered earlier in that
    // process.
    const char* skip = std::getenv("TB_TEST_SKIP_FONTS");
    return skip && *skip;
}

TEST(FontRegistrationScenario, DISABLED_MichromaRegistered)
{
    ASSERT_TRUE(inScenario());
    auto log = captureLog();
    gCurrentLanguage = "en";
    EXPECT_TRUE(appearance::registerHeadlineFonts());
    // The streamed part is evaluated only when the check fails, that is when there is a line, so
    // front is not called on an empty list.
    EXPECT_TRUE(log->lines().empty()) << message(log->lines().front());
    EXPECT_EQ(appearance::headlineFont(12, 400).GetFaceName(), "Michroma");
    // Michroma has no Cyrillic letters: after a switch to Ukrainian without a
    // restart the headings use the interface font.
    gCurrentLanguage = "uk";
    expectSameAsUiFont(appearance::headlineFont(12, 400), 12, 400);
}

TEST(FontRegistrationScenario, DISABLED_MichromaMissing)
{
    ASSERT_TRUE(inScenario());
    auto log = captureLog();
    gCurrentLanguage = "en";
    EXPECT_FALSE(appearance::registerHeadlineFonts());
    const auto lines = log->lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].first, LogLevels::Error);
    EXPECT_EQ(message(lines[0]), "Headline font not available from " + fontsFolderText() +
                                     "/Michroma-Regular.ttf; falling back to the system UI font");
    EXPECT_NE(lines[0].second.find("[ERROR]"), std::string::npos);

    // The failure is remembered: the second call gives the same answer without logging again, so
    // callers may repeat it freely.
    EXPECT_FALSE(appearance::registerHeadlineFonts());
    EXPECT_EQ(log->lines().size(), 1u) << "a second call logs nothing";
    expectSameAsUiFont(appearance::headlineFont(16, 700), 16, 700);
    EXPECT_FALSE(wxFontEnumerator::IsValidFacename("Michroma")) << "Michroma must not be installed system-wide";
}

TEST(FontRegistrationScenario, DISABLED_CyrillicMissing)
{
    ASSERT_TRUE(inScenario());
    auto log = captureLog();
    gCurrentLanguage = "uk";
    EXPECT_FALSE(appearance::registerHeadlineFonts());
    const auto lines = log->lines();
    ASSERT_EQ(lines.size(), 1u);
    // A missing Cyrillic file is logged as information, whereas a missing Michroma in the scenario
    // above is an error.
    EXPECT_EQ(lines[0].first, LogLevels::Info);
    EXPECT_EQ(message(lines[0]), "No HeadlineCyrillic.ttf shipped; Cyrillic headings will use the UI font");
    for (auto [size, weight] : {std::pair{8, 700}, {21, 400}})
        expectSameAsUiFont(appearance::headlineFont(size, weight), size, weight);
    // Michroma is beside the executable but is not registered for Ukrainian.
    gCurrentLanguage = "en";
    expectSameAsUiFont(appearance::headlineFont(12, 400), 12, 400);
}

TEST(FontRegistrationScenario, DISABLED_CyrillicRegistered)
{
    ASSERT_TRUE(inScenario());
    auto log = captureLog();
    gCurrentLanguage = "uk";
    // The result tells only whether Michroma is usable. It is false here although the Cyrillic
    // face registers well, so success has to be read from the log line and from the font.
    EXPECT_FALSE(appearance::registerHeadlineFonts()) << "Michroma stays unusable in a Cyrillic run";
    const auto lines = log->lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].first, LogLevels::Info);
    EXPECT_EQ(message(lines[0]), std::string("Cyrillic headline face '") + kCyrillicFamily + "' is available");

    const wxFont font = appearance::headlineFont(12, 700);
    EXPECT_EQ(font.GetFaceName(), kCyrillicFamily);
    EXPECT_EQ(font.GetNumericWeight(), 700);
    // Registration made the face usable: it is drawn, not replaced.
    wxBitmap bitmap(400, 60);
    wxMemoryDC dc(bitmap);
    dc.SetFont(font);
    const wxSize face = dc.GetTextExtent(wxString::FromUTF8("ЗАГОЛОВОК"));
    dc.SetFont(appearance::uiFont(12, 700));
    const wxSize plain = dc.GetTextExtent(wxString::FromUTF8("ЗАГОЛОВОК"));
    EXPECT_NE(face.x, plain.x);

    // After a switch to another language the headings use the interface font.
    gCurrentLanguage = "de";
    expectSameAsUiFont(appearance::headlineFont(12, 700), 12, 700);
}

TEST(FontRegistrationScenario, DISABLED_CyrillicUnusable)
{
    ASSERT_TRUE(inScenario());
    auto log = captureLog();
    gCurrentLanguage = "uk";
    appearance::registerHeadlineFonts();
    const auto lines = log->lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].first, LogLevels::Error);
    const std::string text = message(lines[0]);
    const std::string path = fontsFolderText() + "/HeadlineCyrillic.ttf";
    // Two messages are accepted because a junk file can fail at either step: the system may refuse
    // to register it, or it may be accepted and then yield no family name.
    EXPECT_TRUE(text == path + " could not be registered; Cyrillic headings will use the UI font" ||
                text == "No family name could be read from " + path + "; Cyrillic headings will use the UI font")
        << text;
    expectSameAsUiFont(appearance::headlineFont(10, 400), 10, 400);
}

TEST(FontRegistrationScenario, DISABLED_CyrillicFaceUnknown)
{
    ASSERT_TRUE(inScenario());
    auto log = captureLog();
    gCurrentLanguage = "uk";
    appearance::registerHeadlineFonts();
    const auto lines = log->lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].first, LogLevels::Error);
    // The name read from the file is not enough: the toolkit must know it as well, or the headings
    // would ask for a face that does not exist.
    EXPECT_EQ(message(lines[0]), std::string("The face '") + kRenamedFamily + "' declared by " + fontsFolderText() +
                                     "/HeadlineCyrillic.ttf is not available; Cyrillic headings will use the UI font");
    expectSameAsUiFont(appearance::headlineFont(10, 700), 10, 700);
}

struct ScenarioResult {
    // Stays -1 when the child could not be started or did not exit normally, for example after a
    // signal, so it cannot be mistaken for success.
    int exitCode = -1;
    std::string output;
};

// Runs the DISABLED_ test `name` in a copy of this binary whose assets/fonts
// holds `fonts` (file name -> source path, or empty for a file of junk).
ScenarioResult runScenario(const std::string& name, const std::vector<std::pair<std::string, fs::path>>& fonts)
{
    ScenarioResult result;
    const fs::path self(wxStandardPaths::Get().GetExecutablePath().utf8_string());
    // The folder lies beside this binary, so a hard link normally stays within one file system.
    // The process ID and scenario name keep parallel runs apart, and leftovers of an earlier run
    // are removed first.
    const fs::path dir = self.parent_path() / ("font-scenario-" + std::to_string(::getpid()) + "-" + name);
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir / "assets" / "fonts");
    const fs::path exe = dir / self.filename();
    fs::create_hard_link(self, exe, ec);
    // Where linking fails the binary is copied instead. This copy throws on failure, as there
    // would be nothing to run.
    if (ec)
        fs::copy_file(self, exe, fs::copy_options::overwrite_existing);
    for (const auto& [file, source] : fonts) {
        if (source.empty()) {
            std::ofstream junk(dir / "assets" / "fonts" / file, std::ios::binary);
            // No directory entry in these bytes can be tagged name, so no family name can be
            // found.
            junk << std::string(4096, 'x');
        } else {
            fs::copy_file(source, dir / "assets" / "fonts" / file);
        }
    }

    const std::string logPath = (dir / "output.txt").string();
    const std::string filter = "--gtest_filter=FontRegistrationScenario.DISABLED_" + name;
    // Disabled tests are skipped even when the filter names them, hence the extra flag.
    std::vector<std::string> args = {exe.string(), filter, "--gtest_also_run_disabled_tests"};
    std::vector<char*> argv;
    // The pointers refer into the strings of args, so args must be complete before this loop and
    // must outlive the spawn. The list ends with a null pointer, as the call requires.
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStrings = {"TB_TEST_SKIP_FONTS=1"};
    // An inherited skip variable is dropped so that the one above is the only one. Variables
    // starting with GTEST_ are dropped too: an inherited filter, shard or output setting would
    // change what the child runs or writes. Searching backwards from position 0 is a test for a
    // prefix.
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("TB_TEST_SKIP_FONTS=", 0) != 0 && std::string(*e).rfind("GTEST_", 0) != 0)
            envStrings.emplace_back(*e);
    std::vector<char*> envp;
    // Done in a second loop because growing envStrings may move its strings and leave earlier
    // pointers dangling.
    for (auto& e : envStrings)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in the child in the order added: standard output is opened on the file
    // first, then standard error is made a duplicate of it. In the reverse order, errors would go
    // to the parent's output.
    posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc == 0) {
        int status = 0;
        if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
            result.exitCode = WEXITSTATUS(status);
    }
    // Read only after the child has ended, so the output is complete, and before the folder is
    // removed. If the child never started and there is no file, the text stays empty.
    std::ifstream out(logPath);
    std::stringstream text;
    text << out.rdbuf();
    result.output = text.str();
    fs::remove_all(dir, ec);
    return result;
}

void expectScenarioPasses(const std::string& name, const std::vector<std::pair<std::string, fs::path>>& fonts)
{
    const ScenarioResult r = runScenario(name, fonts);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // Exit code 0 is not enough, since by default GoogleTest also returns it when the filter
    // matches no test. The summary line proves that one test really ran, which catches a misspelt
    // scenario name.
    EXPECT_NE(r.output.find("[  PASSED  ] 1 test."), std::string::npos) << r.output;
}

fs::path shipped(const char* file)
{
    const fs::path path = fontsFolder() / file;
    // ASSERT_TRUE cannot be used in a function that returns a value. The path is returned even
    // when the file is missing, and copying it in runScenario then throws.
    EXPECT_TRUE(fs::exists(path)) << path << " is missing: run scripts/fetch-fonts.sh";
    return path;
}

TEST(FontRegistration, MichromaBesideTheExecutableIsRegistered)
{
    expectScenarioPasses("MichromaRegistered", {{"Michroma-Regular.ttf", shipped("Michroma-Regular.ttf")}});
}

TEST(FontRegistration, MissingMichromaLogsOnceAndFallsBack)
{
    // Only the Cyrillic file is laid out, so the folder exists and Michroma alone is missing.
    expectScenarioPasses("MichromaMissing", {{"HeadlineCyrillic.ttf", shipped("HeadlineCyrillic.ttf")}});
}

TEST(FontRegistration, UkrainianWithoutTheCyrillicFileUsesTheUiFont)
{
    expectScenarioPasses("CyrillicMissing", {{"Michroma-Regular.ttf", shipped("Michroma-Regular.ttf")}});
}

TEST(FontRegistration, UkrainianRegistersTheCyrillicFace)
{
    expectScenarioPasses("CyrillicRegistered", {{"HeadlineCyrillic.ttf", shipped("HeadlineCyrillic.ttf")}});
}

TEST(FontRegistration, UnusableCyrillicFileIsLoggedAndFallsBack)
{
    // The empty path makes runScenario write junk under this file name.
    expectScenarioPasses("CyrillicUnusable", {{"HeadlineCyrillic.ttf", fs::path()}});
}

std::uint32_t get16(const std::vector<unsigned char>& b, std::size_t at)
{
    // Reading beyond the end gives 0, so a truncated file ends the searches below instead of
    // reading outside the buffer.
    return at + 2 <= b.size() ? (std::uint32_t{b[at]} << 8) | b[at + 1] : 0;
}

std::uint32_t get32(const std::vector<unsigned char>& b, std::size_t at)
{
    return (get16(b, at) << 16) | get16(b, at + 2);
}

TEST(FontRegistration, FaceThatTheToolkitDoesNotKnowIsLoggedAndFallsBack)
{
    // The shipped Cyrillic face with its first Windows family record renamed
    // (last letter X) under an encoding ID that the font library skips: the file still
    // registers under its real name, but the name read from it is unknown.
    std::ifstream in(shipped("HeadlineCyrillic.ttf"), std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t name = 0;
    // Walks the table directory: the count is at byte 4, entries of 16 bytes start at byte 12, and
    // the offset of a table is 8 bytes into its entry. A name left at 0 means no such table was
    // found.
    for (std::size_t i = 0, n = get16(bytes, 4); i < n; ++i)
        if (std::memcmp(&bytes[12 + 16 * i], "name", 4) == 0)
            name = get32(bytes, 12 + 16 * i + 8);
    ASSERT_NE(name, 0u);
    bool patched = false;
    for (std::size_t j = 0, count = get16(bytes, name + 2); j < count && !patched; ++j) {
        const std::size_t rec = name + 6 + 12 * j;
        if (get16(bytes, rec) != 3 || get16(bytes, rec + 6) != 1)
            continue;
        // The end of the string in the file: start of the name table, plus its storage offset,
        // plus the string's own offset and length. Checking it against the size keeps the write
        // below from growing the buffer.
        const std::size_t end = name + get16(bytes, name + 4) + get16(bytes, rec + 10) + get16(bytes, rec + 8);
        ASSERT_LE(end, bytes.size());
        put16(bytes, rec + 2, 7);
        // The last UTF-16 unit becomes 00 58, the letter X. The length is unchanged, so every
        // other offset in the file remains valid.
        put16(bytes, end - 2, 'X');
        patched = true;
    }
    ASSERT_TRUE(patched);
    const fs::path dir = fs::temp_directory_path() / ("tb-font-unknown-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path file = dir / "HeadlineCyrillic.ttf";
    {
        // The inner scope closes the stream, so the bytes are on disk before the file is read back
        // and copied into the scenario folder.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Makes sure the patch works before the child is started: the reader must return the renamed
    // family in spite of the changed encoding ID, otherwise the scenario would test something
    // else.
    EXPECT_EQ(appearance::readFontFamilyName(wxString::FromUTF8(file.string())).utf8_string(),
              kRenamedFamily);
    expectScenarioPasses("CyrillicFaceUnknown", {{"HeadlineCyrillic.ttf", file}});
    std::error_code ec;
    fs::remove_all(dir, ec);
}

} // namespace
