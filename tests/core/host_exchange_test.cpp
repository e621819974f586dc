// Export and import of hosts and services, and the configuration data file.
#include "core/host_exchange.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/database_manager.h"
#include "core/utf8_text.h"
#include "support/core/database_test_support.h"

using testsupport::LogCapture;
using testsupport::RawDatabase;
using testsupport::ScratchFolder;

namespace {

// The binary stream keeps line ends and bytes as they are on disk, which the exact comparisons
// below rely on. A file that cannot be opened reads as an empty string, not as an error.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces whatever the file held. The stream is closed when the function returns, so the code
// under test then finds the complete text.
void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Turns each service into its JSON text, so that two lists can be compared with EXPECT_EQ and a
// mismatch prints readable values. The comparison covers what toJson writes, and the order of the
// list counts.
std::vector<std::string> dumps(const std::vector<Service>& services)
{
    std::vector<std::string> out;
    for (const Service& s : services)
        out.push_back(s.toJson().dump());
    return out;
}

std::vector<std::string> dumps(const std::vector<Target>& targets)
{
    std::vector<std::string> out;
    for (const Target& t : targets)
        out.push_back(t.toJson().dump());
    return out;
}

// Names of the direct entries, folders included. The order in which directory_iterator visits them
// is unspecified, so they are sorted to make two listings comparable.
std::vector<std::string> filesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Sets TZ for the life of the object.
class TimeZone {
public:
    explicit TimeZone(const char* zone)
    {
        // The old value is copied into a string before setenv runs, because the pointer from
        // getenv may no longer be valid once the variable is changed.
        if (const char* old = std::getenv("TZ")) {
            had_ = true;
            old_ = old;
        }
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    // Puts the environment back as it was and calls tzset again, since the C library would
    // otherwise go on using the zone of this object in later tests.
    ~TimeZone()
    {
        if (had_)
            ::setenv("TZ", old_.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    // Tells a TZ that was unset from one that was set but empty. The two mean different things to
    // the C library, so the destructor removes the variable in the first case and writes old_ back
    // in the second.
    bool had_ = false;
    std::string old_;
};

const Service kPing("ICMP Ping", Protocol::ICMP, 0, true);
const Service kSsh("SSH", Protocol::TCP, 22, true);
// The umlaut in the name takes the service through JSON, the database and the override map as
// non-ASCII text. Its status of 204 differs from the 301 and 418 used as overrides below, so a
// lost override shows.
const Service kWeb = makeHttpService("Überwachung Web", 8080, 204);
const Service kDns("DNS", Protocol::UDP, 53, false);

// Gives each test an open database with four services, two hosts and one stored scan result. The
// tests change it through db, look at the raw rows with snapshot() and feed files to the import
// with importText().
class HostExchangeTest : public testsupport::OpenedDatabaseTest {
protected:
    void SetUp() override
    {
        OpenedDatabaseTest::SetUp();
        // A failed ASSERT in the base SetUp leaves just that function, so without this check the
        // code below would go on with a database that may not be open.
        if (HasFatalFailure())
            return;
        exportPath = folder.file("export.json");
        for (const Service& s : {kPing, kSsh, kWeb, kDns})
            ASSERT_TRUE(db.addService(s));

        Target router;
        router.hostname = "router.lan";
        router.ipAddress = "192.0.2.1";
        router.description = "Büro – 2. Stock";
        router.group = "Netz";
        router.services = {kPing, kWeb};
        router.scanPeriod = 120;
        router.alarmModeOverride = 2;
        // The subscript creates the entry, keyed by the service name. The host now expects 301
        // where the catalogue service says 204.
        router.httpProbeOverrides["Überwachung Web"].expectedStatus = 301;
        ASSERT_TRUE(db.saveTarget(router));

        // The counterpart to the router: disabled, with no address, description or override set,
        // so the round trip also covers fields left at their defaults.
        Target nas;
        nas.hostname = "nas";
        nas.services = {kSsh, kDns};
        nas.enabled = false;
        ASSERT_TRUE(db.saveTarget(nas));

        // One row of history, there to show that neither an import nor a rejected file changes
        // scan_results.
        ASSERT_TRUE(db.saveScanResult(
            testsupport::scanResult("nas", "SSH", Protocol::TCP, 22, ScanStatus::Available, 3, 1700000000)));
        // Drops the messages logged during the setup, so that later checks for a log text see what
        // the test itself caused.
        LogCapture::instance().clear();
    }

    // Every row the import may touch, and the history, as text.
    std::vector<std::string> snapshot()
    {
        // The id columns are part of the rows. Rows that were deleted and written again with the
        // same contents but new ids would therefore count as a change.
        return RawDatabase(path).dump(
            {"SELECT * FROM targets ORDER BY hostname;", "SELECT * FROM target_services ORDER BY id;",
             "SELECT * FROM target_http_overrides ORDER BY hostname, svc_name;", "SELECT * FROM services ORDER BY id;",
             "SELECT * FROM scan_results ORDER BY id;"});
    }

    // Writes the text to a file, imports it and returns "ok" or the error. A failure that leaves
    // the error empty returns an empty string, which matches neither "ok" nor an expected message.
    std::string importText(const std::string& text)
    {
        const std::string inputPath = folder.file("in.json");
        writeFile(inputPath, text);
        std::string error;
        if (importHostsAndServices(inputPath, db, error))
            return "ok";
        return error;
    }

    std::string exportPath;
};

// Exports, replaces the contents of the database with something different, imports, and compares
// with the lists loaded at the start. The unrelated service and host must be gone afterwards, so
// the import has to replace and not merge.
TEST_F(HostExchangeTest, ExportThenImportRestoresCatalogueTargetsAndOverrides)
{
    const auto services = db.loadServices();
    const auto targets = db.loadTargets();
    ASSERT_EQ(targets.size(), 2u);

    std::string error;
    ASSERT_TRUE(exportHostsAndServices(exportPath, db, error)) << error;
    EXPECT_TRUE(LogCapture::instance().contains("exported 4 services and 2 hosts to " + exportPath));

    // Something else entirely in the database meanwhile.
    ASSERT_TRUE(db.clearTargets());
    ASSERT_TRUE(db.clearServices());
    ASSERT_TRUE(db.addService(Service("Other", Protocol::TCP, 9999, false)));
    Target other;
    other.hostname = "other";
    ASSERT_TRUE(db.saveTarget(other));

    ASSERT_TRUE(importHostsAndServices(exportPath, db, error)) << error;
    EXPECT_TRUE(LogCapture::instance().contains("imported 4 services and 2 hosts from " + exportPath));
    EXPECT_EQ(dumps(db.loadServices()), dumps(services));
    EXPECT_EQ(dumps(db.loadTargets()), dumps(targets));
    const auto reloaded = db.loadTargets();
    ASSERT_EQ(reloaded.size(), 2u);
    // The router was saved first in SetUp but is expected second, after nas.
    EXPECT_EQ(reloaded[1].hostname, "router.lan");
    // Asks for the status through the host: 301 proves that the override was restored, while 204
    // would mean that the catalogue value was used.
    EXPECT_EQ(reloaded[1].effectiveExpectedStatus(kWeb), 301);

    // The history is neither exported nor touched.
    RawDatabase raw(path);
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM scan_results;"), 1);
}

TEST_F(HostExchangeTest, ExportEnvelopeHasSortedKeysTwoSpaceIndentRawUtf8AndOneFinalNewline)
{
    // POSIX zone strings count west as positive, so "-5:30" puts local time 5 hours 30 minutes
    // ahead of UTC. A stamp wrongly made from local time would lie 19800 seconds too late and fail
    // the check against `after`.
    TimeZone zone("XST-5:30");  // local time far from UTC
    const std::time_t before = std::time(nullptr);
    std::string error;
    ASSERT_TRUE(exportHostsAndServices(exportPath, db, error)) << error;
    const std::time_t after = std::time(nullptr);

    const std::string text = readFile(exportPath);
    // A find with rfind and position 0 can match at the start of the text alone, so this is a
    // prefix test. The same form is used for error messages further down.
    EXPECT_EQ(text.rfind("{\n  \"application\": \"Tallowbrook\",\n  \"exportedAt\": \"", 0), 0u) << text;
    // The line break and exactly two spaces before the quote restrict the search to top-level
    // keys, as nested ones are indented further. A missing key gives npos, the largest position,
    // and so fails wherever it stands on the left of EXPECT_LT.
    const auto at = [&](const char* key) { return text.find(std::string("\n  \"") + key + "\": "); };
    EXPECT_LT(at("exportedAt"), at("formatVersion"));
    EXPECT_LT(at("formatVersion"), at("services"));
    EXPECT_LT(at("services"), at("targets"));
    EXPECT_NE(text.find("\n  \"formatVersion\": 1,\n"), std::string::npos);
    EXPECT_NE(text.find("\n    {\n      \"httpExpectedStatus\": "), std::string::npos) << "4 and 6 spaces deep";
    ASSERT_GE(text.size(), 3u);
    // The closing brace stands on its own line and is followed by one line end. A second one would
    // shift the last three characters and fail here.
    EXPECT_EQ(text.substr(text.size() - 3), "\n}\n");
    EXPECT_NE(text.find("Überwachung Web"), std::string::npos);
    EXPECT_NE(text.find("Büro – 2. Stock"), std::string::npos);
    EXPECT_EQ(text.find("\\u"), std::string::npos);

    const auto document = nlohmann::json::parse(text);
    const std::string stamp = document.at("exportedAt").get<std::string>();
    // An ASSERT, because the sscanf below depends on this shape. The Z at the end is checked here
    // and not read again.
    ASSERT_TRUE(std::regex_match(stamp, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)"))) << stamp;
    std::tm parts{};
    ASSERT_EQ(std::sscanf(stamp.c_str(), "%d-%d-%dT%d:%d:%d", &parts.tm_year, &parts.tm_mon, &parts.tm_mday,
                          &parts.tm_hour, &parts.tm_min, &parts.tm_sec),
              6);
    // std::tm counts years from 1900 and months from 0: 2024-03 becomes 124 and 2.
    parts.tm_year -= 1900;
    parts.tm_mon -= 1;
    // timegm reads the fields as UTC whatever TZ says; mktime would apply the zone set above and
    // spoil the comparison. The stamp has whole seconds, like `before` and `after`, so both bounds
    // may be equal to it.
    const std::time_t stamped = ::timegm(&parts);
    EXPECT_GE(stamped, before);
    EXPECT_LE(stamped, after);
    EXPECT_EQ(document.at("services").size(), 4u);
    EXPECT_EQ(document.at("targets").size(), 2u);
}

// Every rejected file leaves every table exactly as it was.
TEST_F(HostExchangeTest, RejectedFilesLeaveTheDatabaseUnchanged)
{
    // A valid service, put into the cases about the envelope so that the list cannot be the reason
    // for the refusal.
    const std::string service = R"({"name":"X","protocol":"TCP","port":1,"isDefault":false,"httpExpectedStatus":200})";
    // Opens the object and leaves it open: each case that uses it adds its lists and the closing
    // brace, except the one that is cut off on purpose.
    const std::string head = R"({"application":"Tallowbrook","formatVersion":1,)";
    struct Case {
        const char* what;
        std::string text;
        std::string error;  // exact, or a prefix when it ends with ": "
    };
    // The cases run from unreadable text through the envelope to the lists. Version numbers
    // outside the range of int must not be narrowed: -9999999999 cut to 32 bits would be
    // -1410065407, and a small negative version such as -3 is accepted. In the invalid UTF-8 case,
    // C3 announces a two-byte character that "(" cannot continue.
    const std::vector<Case> cases = {
        {"not JSON", "not json", "the file is not valid JSON: "},
        {"empty file", "", "the file is not valid JSON: "},
        {"cut off", head + R"("services":[)", "the file is not valid JSON: "},
        {"invalid UTF-8", head + "\"services\":[],\"targets\":[{\"hostname\":\"a\xC3(\"}]}",
         "the file is not valid JSON: "},
        {"an array", "[" + service + "]", "the file was not written by Tallowbrook"},
        {"a string", "\"Tallowbrook\"", "the file was not written by Tallowbrook"},
        {"no application", R"({"formatVersion":1,"services":[)" + service + "]}",
         "the file was not written by Tallowbrook"},
        {"other application", R"({"application":"tallowbrook","services":[)" + service + "]}",
         "the file was not written by Tallowbrook"},
        {"number as application", R"({"application":1,"services":[)" + service + "]}",
         "the file was not written by Tallowbrook"},
        {"version 2", R"({"application":"Tallowbrook","formatVersion":2,"services":[)" + service + "]}",
         "the file was written by a newer version of Tallowbrook"},
        {"version as text", R"({"application":"Tallowbrook","formatVersion":"1","services":[)" + service + "]}",
         "the file was written by a newer version of Tallowbrook"},
        {"version fraction", R"({"application":"Tallowbrook","formatVersion":1.5,"services":[)" + service + "]}",
         "the file was written by a newer version of Tallowbrook"},
        {"version beyond 64 bits",
         R"({"application":"Tallowbrook","formatVersion":99999999999999999999,"services":[)" + service + "]}",
         "the file was written by a newer version of Tallowbrook"},
        {"version below int", R"({"application":"Tallowbrook","formatVersion":-9999999999,"services":[)" + service +
                                  "]}",
         "the file was written by a newer version of Tallowbrook"},
        // About 180 KB that once overflowed the stack while the lists were copied.
        {"services nested 90000 deep",
         head + R"("services":[)" + std::string(90000, '[') + std::string(90000, ']') + "]}",
         "the file nests its values deeper than 64 levels"},
        {"targets nested 90000 deep",
         head + R"("services":[)" + service + R"(],"targets":[)" + std::string(90000, '[') +
             std::string(90000, ']') + "]}",
         "the file nests its values deeper than 64 levels"},
        {"nested one level too deep", head + R"("services":[)" + std::string(64, '[') + std::string(64, ']') + "]}",
         "the file nests its values deeper than 64 levels"},
        {"service with empty name",
         head + R"("services":[{"name":"","protocol":"TCP","port":1,"isDefault":false,"httpExpectedStatus":200}]})",
         "the file is damaged: Service has an empty name."},
        {"service port out of range",
         head + R"("services":[{"name":"X","protocol":"TCP","port":70000,"isDefault":false,"httpExpectedStatus":200}]})",
         "the file is damaged: "},
        {"unknown protocol",
         head + R"("services":[{"name":"X","protocol":"SCTP","port":1,"isDefault":false,"httpExpectedStatus":200}]})",
         "the file is damaged: "},
        {"service not an object", head + R"("services":["SSH"]})", "the file is damaged: "},
        {"services not a list", head + R"("services":{"a":)" + service + "}}", "the file is damaged: "},
        {"second list damaged", head + R"("services":[)" + service + R"(],"targets":[{"hostname":""}]})",
         "the file is damaged: A target has an empty hostname."},
        {"targets null", head + R"("services":[)" + service + R"(],"targets":null})", "the file is damaged: "},
        {"both lists empty", head + R"("services":[],"targets":[]})", "the file holds no hosts and no services"},
        {"no lists at all", R"({"application":"Tallowbrook"})", "the file holds no hosts and no services"},
    };
    // Taken once, before the loop. As no case may change anything, the same snapshot serves for
    // all of them, and a change made by one case would also show in those after it.
    const auto stored = snapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string error = importText(c.text);
        // An expected text ending in ": " is followed by a detail from the parser or the checks,
        // so it is compared as a prefix and something must come after it. "the file is damaged:
        // Service has an empty name." does not end that way and must match in full.
        if (c.error.size() > 2 && c.error.compare(c.error.size() - 2, 2, ": ") == 0) {
            EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
            EXPECT_GT(error.size(), c.error.size()) << "the detail is missing";
        } else {
            EXPECT_EQ(error, c.error);
        }
        EXPECT_EQ(snapshot(), stored);
    }

    std::string error;
    // Called directly, because importText would create the file first.
    EXPECT_FALSE(importHostsAndServices(folder.file("missing.json"), db, error));
    EXPECT_EQ(error, "the file could not be opened");
    EXPECT_EQ(snapshot(), stored);
}

// Files that deviate from what the export writes and are still taken. A whole number written as
// 1.0 counts as version 1, whereas 1.5 is refused in the test above. Text after the JSON value is
// ignored here, unlike in loadConfigurationFile.
TEST_F(HostExchangeTest, AcceptedVariantsOfTheEnvelope)
{
    const std::string services =
        R"("services":[{"name":"Mail","protocol":"TCP","port":25,"isDefault":false,"httpExpectedStatus":200}])";
    struct Case {
        const char* what;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"no formatVersion", R"({"application":"Tallowbrook",)" + services + "}"},
        {"formatVersion 0", R"({"application":"Tallowbrook","formatVersion":0,)" + services + "}"},
        {"formatVersion 1.0", R"({"application":"Tallowbrook","formatVersion":1.0,)" + services + "}"},
        {"formatVersion 0.0", R"({"application":"Tallowbrook","formatVersion":0.0,)" + services + "}"},
        {"negative formatVersion", R"({"application":"Tallowbrook","formatVersion":-3,)" + services + "}"},
        {"text after the value", R"({"application":"Tallowbrook",)" + services + "} trailing {[ rubbish"},
        {"empty targets list", R"({"application":"Tallowbrook","targets":[],)" + services + "}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Saved anew for each case, since a successful import removes it. Without it, the check
        // for an empty target list would prove nothing after the first round.
        ASSERT_TRUE(db.saveTarget([] {
            Target t;
            t.hostname = "left-over";
            return t;
        }()));
        EXPECT_EQ(importText(c.text), "ok");
        // An ASSERT, because the next line reads element 0.
        ASSERT_EQ(db.loadServices().size(), 1u);
        EXPECT_EQ(db.loadServices()[0].name, "Mail");
        EXPECT_TRUE(db.loadTargets().empty()) << "a file of services alone leaves no targets";
    }
}

// A statement of the replacement fails (a test trigger): the old hosts and
// services stay and the failure is reported with the database's message.
TEST_F(HostExchangeTest, DatabaseFailureDuringImportKeepsTheOldData)
{
    std::string error;
    ASSERT_TRUE(exportHostsAndServices(exportPath, db, error)) << error;
    // Each trigger stops the replacement at another step: a host, a service, an override, or the
    // clearing of the old services. RAISE(ABORT) undoes just the statement that failed and leaves
    // an open transaction open, so rows changed by earlier statements come back only if the import
    // rolls back.
    const char* triggers[] = {
        "CREATE TRIGGER boom BEFORE INSERT ON targets WHEN NEW.hostname = 'router.lan' "
        "BEGIN SELECT RAISE(ABORT, 'injected failure'); END;",
        "CREATE TRIGGER boom BEFORE INSERT ON services WHEN NEW.port = 53 "
        "BEGIN SELECT RAISE(ABORT, 'injected failure'); END;",
        "CREATE TRIGGER boom BEFORE INSERT ON target_http_overrides "
        "BEGIN SELECT RAISE(ABORT, 'injected failure'); END;",
        "CREATE TRIGGER boom BEFORE DELETE ON services BEGIN SELECT RAISE(ABORT, 'injected failure'); END;",
    };
    // Different contents from the export, so a partial import would show.
    ASSERT_TRUE(db.removeTarget("nas"));
    ASSERT_TRUE(db.addService(Service("Extra", Protocol::TCP, 4444, false)));
    const auto stored = snapshot();
    for (const char* trigger : triggers) {
        SCOPED_TRACE(trigger);
        ASSERT_TRUE(db.exec(trigger));
        error.clear();
        EXPECT_FALSE(importHostsAndServices(exportPath, db, error));
        // The message has the same beginning for all four triggers, also where an insert failed
        // and not the clearing. The text from the database follows it.
        EXPECT_EQ(error.rfind("the existing hosts could not be cleared: ", 0), 0u) << error;
        EXPECT_NE(error.find("injected failure"), std::string::npos) << error;
        // Needed before the next round, because all the triggers share one name and a second
        // CREATE TRIGGER would fail.
        ASSERT_TRUE(db.exec("DROP TRIGGER boom;"));
        EXPECT_EQ(snapshot(), stored);
    }
    EXPECT_FALSE(LogCapture::instance().contains("imported "));
}

// Text stored by another program that is not UTF-8 does not stop the
// export: the row is written with U+FFFD for the bad bytes, and the file
// imports again.
TEST_F(HostExchangeTest, TextThatIsNotUtf8IsExportedWithReplacementCharacters)
{
    {
        // Written with raw SQL: the cast stores the bytes as TEXT without checking that they are
        // UTF-8. The block ends the life of `raw` before the export starts.
        RawDatabase raw(path);
        raw.exec("UPDATE targets SET description = CAST(X'41C328FF5A' AS TEXT) WHERE hostname = 'nas';");
    }
    LogCapture::instance().clear();
    std::string error;
    ASSERT_TRUE(exportHostsAndServices(exportPath, db, error)) << error;
    EXPECT_TRUE(LogCapture::instance().contains("text that is not valid UTF-8 was written with replacement"));
    const std::string text = readFile(exportPath);
    // validUtf8 returning the text unchanged means that it found nothing to replace in the whole
    // file.
    EXPECT_EQ(validUtf8(text), text);

    ASSERT_TRUE(importHostsAndServices(exportPath, db, error)) << error;
    // Stays in place if the host is not found, which tells a lost host from one whose description
    // came back empty.
    std::string description = "(missing)";
    for (const Target& t : db.loadTargets())
        if (t.hostname == "nas")
            description = t.description;
    // Each bad byte became one U+FFFD (EF BF BD). The "(" after the incomplete sequence is kept
    // and not swallowed with it.
    EXPECT_EQ(description, "A\xEF\xBF\xBD(\xEF\xBF\xBDZ");
}

// Error texts that quote the file are valid UTF-8 whatever bytes it holds
// (the toolkit shows an invalid text as an empty one).
TEST_F(HostExchangeTest, ErrorsQuotingTheFileAreValidUtf8)
{
    // The bad bytes stand at different places: outside any string, inside a finished string, and
    // at the very end of the input, where E2 82 lacks its third byte.
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"a stray byte instead of a value", "{\"application\": \xFF\xFE}"},
        {"a string with a Latin-1 byte", "{\"application\": \"Caf\xE9\"}"},
        {"a truncated sequence at the end", "{\"application\": \"\xE2\x82"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string error = importText(c.text);
        EXPECT_EQ(error.rfind("the file is not valid JSON: ", 0), 0u) << error;
        EXPECT_EQ(validUtf8(error), error);
        EXPECT_FALSE(wxString::FromUTF8(error).empty());
    }
}

// Fails an export in two ways, at the final rename and at opening the file, and checks that
// neither harms the earlier export or leaves a file behind. A good export at the end shows that
// the replacement still works.
TEST_F(HostExchangeTest, FailedExportKeepsThePreviousFile)
{
    writeFile(exportPath, "previous good export\n");
    const auto before = filesIn(folder.file(""));
    std::string error;

    // The target is a folder: the temporary file is written, the rename fails.
    const std::string folderTarget = folder.file("a-folder");
    std::filesystem::create_directory(folderTarget);
    // With something inside, the folder cannot be removed as an empty one could, and the check
    // below can tell that its contents survived.
    std::filesystem::create_directory(folderTarget + "/inside");
    EXPECT_FALSE(exportHostsAndServices(folderTarget, db, error));
    EXPECT_EQ(error, "the file could not be written");
    EXPECT_TRUE(std::filesystem::is_directory(folderTarget + "/inside"));

    error.clear();
    // The parent folder does not exist, so the export already fails at opening its file and gives
    // a different message from the failed rename.
    EXPECT_FALSE(exportHostsAndServices(folder.file("no-such-folder/x.json"), db, error));
    EXPECT_EQ(error, "the file could not be opened for writing");

    EXPECT_EQ(readFile(exportPath), "previous good export\n");
    const auto after = filesIn(folder.file(""));
    // The folder made above accounts for the one extra name. A temporary file left next to it
    // would make it two.
    EXPECT_EQ(after.size(), before.size() + 1) << "only the folder was added";

    // And a good export then replaces the file.
    ASSERT_TRUE(exportHostsAndServices(exportPath, db, error)) << error;
    EXPECT_EQ(readFile(exportPath).rfind("{\n  \"application\"", 0), 0u);
    // The list of names is the same as before the good export: export.json was replaced in place
    // and the temporary file is gone.
    EXPECT_EQ(filesIn(folder.file("")), after);
}

// ---------------------------------------------------------------------------
// Configuration data file

class ConfigurationFileTest : public ::testing::Test {
protected:
    ScratchFolder folder;
};

// Round trip without a database. This format differs from the export: it has a version key, no
// application name, and ends at the closing brace without a line end.
TEST_F(ConfigurationFileTest, SavedListsLoadBackAndTheTextHasNoFinalNewline)
{
    Target t;
    t.hostname = "nas";
    t.group = "Zuhause";
    t.services = {kSsh, kWeb};
    t.httpProbeOverrides["Überwachung Web"].expectedStatus = 418;
    const std::string path = folder.file("config.json");
    saveConfigurationFile(path, {kPing, kWeb}, {t});

    const std::string text = readFile(path);
    EXPECT_EQ(text.rfind("{\n  \"services\": [", 0), 0u) << text;
    EXPECT_NE(text.find("\n  \"version\": 1\n}"), std::string::npos);
    EXPECT_EQ(text.back(), '}');

    const ConfigurationData data = loadConfigurationFile(path);
    EXPECT_EQ(dumps(data.services), dumps(std::vector<Service>{kPing, kWeb}));
    EXPECT_EQ(dumps(data.targets), dumps(std::vector<Target>{t}));

    // Where the export returns false and fills an error text, this function reports a folder that
    // does not exist by throwing.
    EXPECT_THROW(saveConfigurationFile(folder.file("none/config.json"), {}, {}), std::runtime_error);
}

// Failures must arrive as std::runtime_error. The exceptions of nlohmann::json do not derive from
// it, so one that came through untranslated would miss the handler and fail the test.
TEST_F(ConfigurationFileTest, LoadFailures)
{
    struct Case {
        const char* what;
        std::string text;
        std::string message;  // prefix
    };
    // Trailing text and comments are refused, so the whole file has to be one plain JSON value.
    // The array case shows that a value that is not an object gets the version message.
    const std::vector<Case> cases = {
        {"not JSON", "{", "JSON parse error: "},
        {"trailing text", R"({"version":1} x)", "JSON parse error: "},
        {"comment", "// note\n{\"version\":1}", "JSON parse error: "},
        {"a byte that is not UTF-8", "{\"version\": \xFF}", "JSON parse error: "},
        {"no version", R"({"services":[]})", "Unsupported or missing version field in configuration file."},
        {"version 2", R"({"version":2})", "Unsupported or missing version field in configuration file."},
        {"version as text", R"({"version":"1"})", "Unsupported or missing version field in configuration file."},
        {"an array", R"([1])", "Unsupported or missing version field in configuration file."},
        {"bad service", R"({"version":1,"services":[{"name":"","protocol":"TCP","port":1}]})",
         "Service has an empty name."},
    };
    const std::string path = folder.file("c.json");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(path, c.text);
        try {
            loadConfigurationFile(path);
            // Reached when the load succeeds. Without it, a file accepted by mistake would pass
            // the test unnoticed.
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
            EXPECT_EQ(validUtf8(e.what()), e.what());
        }
    }
    try {
        loadConfigurationFile(folder.file("missing.json"));
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        // Compared in full, since this message holds nothing from the parser.
        EXPECT_EQ(std::string(e.what()), "Cannot open file: " + folder.file("missing.json"));
    }

    // A list of the wrong type is read as empty here and does not throw, and so is the missing
    // services list. The import of hosts and services is stricter and calls such a file damaged.
    writeFile(path, R"({"version":1,"targets":"not a list"})");
    const ConfigurationData data = loadConfigurationFile(path);
    EXPECT_TRUE(data.services.empty());
    EXPECT_TRUE(data.targets.empty());
}

}  // namespace
