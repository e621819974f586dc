/*
 * Checks Target in memory and through its JSON form. The first half covers the service list, the
 * per-target settings that take precedence over the values passed in, and how followCatalogue
 * renames services together with the overrides keyed by their names. The second half writes
 * targets with toJson, reads them back with fromJson and compares the exact text of each
 * rejection, mostly through errorOf. The language is state shared by the tests: the last one
 * switches it to German and has to switch back, because the others compare English messages.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/languages.h"
#include "core/target.h"
#include "support/core/json_read_errors.h"

namespace {

std::string errorOf(const nlohmann::json& json)
{
    return testsupport::fromJsonError<Target>(json);
}

const Service kSsh("SSH", Protocol::TCP, 22, false);
// Port 0 belongs to ICMP: the reader throws when such a service has another port, such as 7. The
// final argument is the isDefault flag that FullTargetRoundTrips looks for after reading.
const Service kPing("ICMP Ping", Protocol::ICMP, 0, true);

}  // namespace

TEST(Target, Defaults)
{
    const Target t;
    EXPECT_TRUE(t.hostname.empty());
    EXPECT_TRUE(t.enabled);
    // Zero stands for "no own period", so effectiveScanPeriod falls back to its argument.
    EXPECT_EQ(t.scanPeriod, 0);
    // The unset marker is -1 here because 0 is a usable alarm mode that must be able to override
    // the one passed in. The expected status below uses -1 for the same reason.
    EXPECT_EQ(t.alarmModeOverride, -1);
    EXPECT_TRUE(t.services.empty());
    EXPECT_TRUE(t.httpProbeOverrides.empty());
    EXPECT_EQ(HttpProbeOverride().expectedStatus, -1);
}

TEST(Target, ServiceListKeepsOneServicePerIdentity)
{
    Target t;
    t.addService(kSsh);
    t.addService(kPing);
    // Identity is protocol plus port. This entry matches kSsh on TCP 22, so it is dropped although
    // its name and flag differ, and the first name stays.
    t.addService(Service("Other name", Protocol::TCP, 22, true));
    ASSERT_EQ(t.services.size(), 2u);
    EXPECT_EQ(t.services[0].name, "SSH");
    EXPECT_TRUE(t.hasService(Service("x", Protocol::TCP, 22, false)));
    // An equal name does not help when the port differs.
    EXPECT_FALSE(t.hasService(Service("SSH", Protocol::TCP, 2222, false)));

    t.addService(Service("Web", Protocol::TCP, 80, false));
    // With three services the valid indices are 0 to 2. Index 3 is the first one past the end and
    // the cast -1 becomes the largest size_t; both calls must leave the list alone.
    t.removeServiceAt(3);
    t.removeServiceAt(static_cast<std::size_t>(-1));
    ASSERT_EQ(t.services.size(), 3u);
    t.removeServiceAt(0);
    ASSERT_EQ(t.services.size(), 2u);
    EXPECT_EQ(t.services[0].name, "ICMP Ping");
    EXPECT_EQ(t.services[1].name, "Web");
}

TEST(Target, EffectiveOptions)
{
    Target t;
    EXPECT_EQ(t.effectiveScanPeriod(60), 60);
    t.scanPeriod = 300;
    EXPECT_EQ(t.effectiveScanPeriod(60), 300);

    EXPECT_EQ(t.effectiveAlarmMode(1), 1);
    t.alarmModeOverride = 0;
    EXPECT_EQ(t.effectiveAlarmMode(1), 0);

    const Service web = makeHttpService("Web", 80, 200);
    EXPECT_EQ(t.effectiveExpectedStatus(web), 200);
    // The entry now exists under the service's name, but its -1 still means unset, so the
    // service's own 200 applies.
    t.httpProbeOverrides["Web"].expectedStatus = -1;
    EXPECT_EQ(t.effectiveExpectedStatus(web), 200);
    t.httpProbeOverrides["Web"].expectedStatus = 301;
    EXPECT_EQ(t.effectiveExpectedStatus(web), 301);
    // Zero counts as a set value; a test for "greater than zero" in the lookup would wrongly
    // return 200 here.
    t.httpProbeOverrides["Web"].expectedStatus = 0;
    EXPECT_EQ(t.effectiveExpectedStatus(web), 0);
}

// Services are matched to the catalogue by protocol and port, then take over its name. Overrides
// are keyed by name, so an entry has to move whenever the name of its service changes, or the
// lookup would no longer find it.
TEST(Target, OverridesFollowTheirServicesIntoTheCatalogueNames)
{
    const Service a("A", Protocol::HTTP, 80, false);
    const Service b("B", Protocol::HTTP, 81, false);
    const Service c = makeHttpsService("C", 443, 200);
    // Takes the service by value, so a, b and c stay unchanged. The copy keeps protocol and port
    // and therefore still matches its original.
    const auto named = [](Service s, const char* name, int status = 200) {
        s.name = name;
        s.httpExpectedStatus = status;
        return s;
    };
    struct Case {
        const char* name;
        std::vector<Service> own;
        std::vector<Service> catalogue;
        std::map<std::string, int> overrides;
        std::vector<std::string> names; // the target's services afterwards
        std::map<std::string, int> expected;
    };
    // The chain is the hard case: A becomes B while B becomes C. Moving entries one after another
    // in the same map would put 301 over B's 404 and then carry 301 on to C. The right result, B
    // 301 and C 404, needs each override looked up under its old name before new ones are stored.
    const std::vector<Case> cases = {
        {"a rename moves the override", {a, b}, {named(a, "Portal"), b}, {{"A", 301}, {"B", 404}},
         {"Portal", "B"}, {{"Portal", 301}, {"B", 404}}},
        {"a chain moves each override once", {a, b}, {named(a, "B"), named(b, "C")}, {{"A", 301}, {"B", 404}},
         {"B", "C"}, {{"B", 301}, {"C", 404}}},
        {"a moved override replaces one under the new name", {a}, {named(a, "X")}, {{"A", 301}, {"X", 500}},
         {"X"}, {{"X", 301}}},
        {"a service that left the catalogue keeps its name and override", {a, c}, {c}, {{"A", 301}}, {"A", "C"},
         {{"A", 301}}},
        {"a rename without an override moves nothing", {a, c}, {named(a, "Portal"), c}, {{"C", 500}},
         {"Portal", "C"}, {{"C", 500}}},
        {"an override of a service the target lacks stays", {a}, {named(a, "Portal")}, {{"Other", 204}},
         {"Portal"}, {{"Other", 204}}},
        {"a service's own name gives way to the catalogue's, its override with it", {named(c, "Login")}, {c},
         {{"Login", 401}}, {"C"}, {{"C", 401}}},
        {"only the service's own name moves an override", {named(c, "Login")}, {named(c, "D")},
         {{"C", 302}, {"Login", 401}}, {"D"}, {{"C", 302}, {"D", 401}}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Target target;
        // Assigned directly, so the list holds exactly what the row gives, without the duplicate
        // check of addService.
        target.services = test.own;
        for (const auto& [name, status] : test.overrides)
            target.httpProbeOverrides[name].expectedStatus = status;
        target.followCatalogue(test.catalogue);
        std::vector<std::string> names;
        for (const Service& service : target.services)
            names.push_back(service.name);
        EXPECT_EQ(names, test.names);
        std::map<std::string, int> got;
        for (const auto& [name, value] : target.httpProbeOverrides)
            got[name] = value.expectedStatus;
        // Comparing whole maps also catches an entry left behind under an old name, which looking
        // up only the new name would miss.
        EXPECT_EQ(got, test.expected);
    }

    // The expected status follows the catalogue too.
    Target target;
    // This is the status stored in the service itself, not an override: 200 has to become 204
    // while the name changes from Login to C.
    target.services = {named(c, "Login", 200)};
    target.followCatalogue(std::vector<Service>{named(c, "C", 204)});
    EXPECT_EQ(target.services[0].httpExpectedStatus, 204);
}

TEST(TargetJson, MinimalTargetRoundTrips)
{
    Target t;
    t.hostname = "example.host";
    const nlohmann::json json = t.toJson();
    // The library keeps object keys sorted, so the text is stable and can be compared whole. It
    // also shows that fields at their defaults are written too.
    EXPECT_EQ(json.dump(),
              R"({"alarmModeOverride":-1,"description":"","enabled":true,"group":"","hostname":"example.host",)"
              R"("httpProbeOverrides":{},"ipAddress":"","scanPeriod":0,"services":[]})");
    Target read;
    read.fromJson(json);
    EXPECT_EQ(read.toJson(), json);
}

TEST(TargetJson, FullTargetRoundTrips)
{
    Target t;
    t.hostname = "router";
    t.ipAddress = "192.0.2.1";
    t.description = "Zażółć";
    t.group = "Home";
    t.enabled = false;
    t.scanPeriod = 120;
    t.alarmModeOverride = 2;
    t.addService(kPing);
    t.addService(makeHttpService("Web", 80, 200));
    t.httpProbeOverrides["Web"].expectedStatus = 301;

    Target read;
    // Goes through text instead of handing over the JSON value, so the non-ASCII description must
    // survive both dump and parse.
    read.fromJson(nlohmann::json::parse(t.toJson().dump()));
    EXPECT_EQ(read.hostname, "router");
    EXPECT_EQ(read.ipAddress, "192.0.2.1");
    EXPECT_EQ(read.description, "Zażółć");
    EXPECT_EQ(read.group, "Home");
    EXPECT_FALSE(read.enabled);
    EXPECT_EQ(read.scanPeriod, 120);
    EXPECT_EQ(read.alarmModeOverride, 2);
    ASSERT_EQ(read.services.size(), 2u);
    EXPECT_TRUE(read.services[0].isDefault);
    EXPECT_EQ(read.services[1].protocol, Protocol::HTTP);
    // Must stop the test when the key is missing, since at() in the next line would throw.
    ASSERT_EQ(read.httpProbeOverrides.count("Web"), 1u);
    EXPECT_EQ(read.httpProbeOverrides.at("Web").expectedStatus, 301);
}

TEST(TargetJson, ReadingReplacesListsAndKeepsDuplicates)
{
    Target t;
    t.addService(kSsh);
    t.httpProbeOverrides["Old"].expectedStatus = 1;
    const nlohmann::json ssh = kSsh.toJson();
    // The target already holds SSH and an override for "Old". Two services afterwards mean the
    // list was replaced, not appended to, which would give three, and that reading skips the
    // duplicate check of addService. The empty object for "Web" yields an entry with the unset
    // status -1.
    t.fromJson({{"hostname", "h"}, {"services", {ssh, ssh}}, {"httpProbeOverrides", {{"Web", nlohmann::json::object()}}}});
    EXPECT_EQ(t.services.size(), 2u);
    ASSERT_EQ(t.httpProbeOverrides.size(), 1u);
    EXPECT_EQ(t.httpProbeOverrides.at("Web").expectedStatus, -1);

    // Members of the wrong container type are ignored.
    t.fromJson({{"hostname", "h"}, {"services", nlohmann::json::object()}, {"httpProbeOverrides", {1, 2}}});
    // An object came in for the services and the array [1, 2] for the overrides. The earlier
    // contents are cleared even though nothing usable replaces them.
    EXPECT_TRUE(t.services.empty());
    EXPECT_TRUE(t.httpProbeOverrides.empty());
    t.fromJson({{"hostname", "h"}});
    EXPECT_TRUE(t.services.empty());
}

TEST(TargetJson, ValidationMessages)
{
    // These are the limits of a 32-bit int. The scanPeriod 4294967356 in the table is 2^32 + 60,
    // so a plain narrowing cast would quietly turn it into 60.
    const std::string range = "a whole number from -2147483648 to 2147483647 is required.";
    // The value -5 fits the integer range and so gets its own message about being negative. Range
    // errors name the nearest owner: the host for its own fields, but "Web" for a status inside an
    // override.
    const struct {
        nlohmann::json json;
        std::string message;
    } cases[] = {
        {{{"hostname", ""}}, "A target has an empty hostname."},
        {{{"hostname", "h"}, {"scanPeriod", -5}}, "Target 'h' has negative scanPeriod."},
        {{{"hostname", "h"}, {"scanPeriod", 4294967356LL}},
         "Invalid value 4294967356 for 'scanPeriod' of 'h': " + range},
        {{{"hostname", "h"}, {"scanPeriod", 60.5}}, "Invalid value 60.5 for 'scanPeriod' of 'h': " + range},
        {{{"hostname", "h"}, {"alarmModeOverride", -2147483649LL}},
         "Invalid value -2147483649 for 'alarmModeOverride' of 'h': " + range},
        {{{"hostname", "h"}, {"alarmModeOverride", true}},
         "Invalid value true for 'alarmModeOverride' of 'h': " + range},
        {{{"hostname", "h"}, {"httpProbeOverrides", {{"Web", {{"expectedStatus", 3000000000LL}}}}}},
         "Invalid value 3000000000 for 'expectedStatus' of 'Web': " + range},
        // One invalid service aborts the whole target.
        {{{"hostname", "h"}, {"services", {kSsh.toJson(), {{"name", "X"}, {"protocol", "TCP"}, {"port", 0}}}}},
         "Service 'X' has invalid port 0."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorOf(c.json), c.message) << c.json.dump();

    Target ok;
    // Zero is the lowest accepted period. The alarm mode is checked only for fitting an int, so 99
    // passes.
    ok.fromJson({{"hostname", "h"}, {"scanPeriod", 0}, {"alarmModeOverride", 99}});
    EXPECT_EQ(ok.scanPeriod, 0);
    EXPECT_EQ(ok.alarmModeOverride, 99);

    // A default target is written without complaint but cannot be read back.
    EXPECT_EQ(errorOf(Target().toJson()), "A target has an empty hostname.");
}

TEST(TargetJson, LibraryErrorsForMissingKeysAndWrongTypes)
{
    Target t;
    // The hostname is required, and a missing key surfaces as the library's out_of_range, not as
    // one of the messages above.
    EXPECT_THROW(t.fromJson(nlohmann::json::object()), nlohmann::json::out_of_range);
    EXPECT_THROW(t.fromJson(nlohmann::json("host")), nlohmann::json::type_error);
    EXPECT_THROW(t.fromJson({{"hostname", "h"}, {"group", 3}}), nlohmann::json::type_error);
    // A string is a type error from the library, whereas 60.5 or true in a number field gets the
    // range message.
    EXPECT_THROW(t.fromJson({{"hostname", "h"}, {"scanPeriod", "60"}}), nlohmann::json::type_error);
    EXPECT_THROW(t.fromJson({{"hostname", "h"}, {"httpProbeOverrides", {{"Web", 301}}}}), nlohmann::json::type_error);
}

// Messages are looked up in the catalogue first and formatted afterwards, so a
// translated text still gets the name (decoded from UTF-8) and the value, and
// the exception carries the result as UTF-8.
TEST(JsonMessages, TranslatedThenFormatted)
{
    // Stops here if German cannot be applied, as the comparisons below would then fail for that
    // reason alone.
    ASSERT_EQ(applyLanguage("de"), "de");
    // Values appear as they stood in the JSON: 1.5 keeps its point in the German text, and port
    // 65617 is shown in full, not as the 81 that cutting it to 16 bits would leave.
    const struct {
        nlohmann::json json;
        const char* message;
    } cases[] = {
        {{{"hostname", ""}}, "Ein Ziel hat keinen Hostnamen."},
        {{{"hostname", "Zażółć"}, {"scanPeriod", -5}}, "Das Ziel „Zażółć“ hat einen negativen scanPeriod-Wert."},
        {{{"hostname", "h"}, {"services", {{{"name", "X"}, {"protocol", "TCP"}, {"port", 0}}}}},
         "Der Dienst „X“ hat den ungültigen Port 0."},
        {{{"hostname", "h"}, {"services", {{{"name", "X"}, {"protocol", "TCP"}, {"port", 65617}}}}},
         "Der Dienst „X“ hat den ungültigen Port 65617."},
        {{{"hostname", "h"}, {"services", {{{"name", "P"}, {"protocol", "ICMP"}, {"port", 7}}}}},
         "Der ICMP-Dienst „P“ muss Port 0 haben."},
        {{{"hostname", "h"}, {"services", {{{"name", ""}, {"protocol", "TCP"}, {"port", 1}}}}},
         "Der Dienst hat keinen Namen."},
        {{{"hostname", "h"}, {"alarmModeOverride", 1.5}},
         "Ungültiger Wert 1.5 für „alarmModeOverride“ von „h“: Erforderlich ist eine ganze Zahl von -2147483648 bis "
         "2147483647."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorOf(c.json), c.message) << c.json.dump();

    // Stays empty if nothing is thrown, which makes the comparison fail. Protocol names are
    // case-sensitive, so "icmp" is refused although "ICMP" is known.
    std::string protocolError;
    try {
        Target t;
        t.fromJson({{"hostname", "h"}, {"services", {{{"name", "S"}, {"protocol", "icmp"}, {"port", 0}}}}});
    } catch (const std::invalid_argument& e) {
        protocolError = e.what();
    }
    EXPECT_EQ(protocolError, "Ungültige Protokollangabe: icmp");

    // Restores English for tests that run later in the same process; the line after it proves that
    // messages really switched back.
    EXPECT_EQ(applyLanguage("en"), "en");
    EXPECT_EQ(errorOf({{"hostname", ""}}), "A target has an empty hostname.");
}
