// Targets, their services and overrides, and the service catalogue in
// DatabaseManager.
#include "core/database_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/core/database_test_support.h"

using testsupport::LogCapture;
using testsupport::RawDatabase;
using testsupport::ScratchFolder;

namespace {

// Leaves the enabled flag, scan period, alarm mode and HTTP overrides at the defaults of Target,
// so a test sets just the ones it checks. The fixed address and note are read back literally by
// the load order test, so changing them here breaks its expectations.
Target makeTarget(const std::string& host, std::vector<Service> services, const std::string& group = "")
{
    Target t;
    t.hostname = host;
    t.ipAddress = "192.0.2.7";
    t.description = "note";
    t.group = group;
    t.services = std::move(services);
    return t;
}

// Builds one scan result at time `at`, in seconds: 1000 lands on day 0 and 90000 on day 1, because
// a day has 86400 seconds. The latency is 10 for an available service and -1 for any other status.
ScanResult probe(const std::string& host, const std::string& svc, Protocol protocol, std::uint16_t port,
                 std::int64_t at, ScanStatus status = ScanStatus::Available)
{
    return testsupport::scanResult(host, svc, protocol, port, status, status == ScanStatus::Available ? 10 : -1, at);
}

// The last argument becomes isDefault, the built-in flag. The catalogue stores it, while a service
// loaded back with a target has it false.
const Service kSsh("SSH", Protocol::TCP, 22, true);
const Service kFtp("FTP", Protocol::TCP, 21, true);
const Service kPing("ICMP Ping", Protocol::ICMP, 0, true);
// Same name and port as the HTTP entry that seedDefaultServices puts in the catalogue, which is
// why the update tests can reach the hosts carrying this service by updating that entry.
const Service kHttpProbe = makeHttpService("HTTP Probe", 80, 200);

// The inherited db is the object under test. Expectations about stored rows go through RawDatabase
// on the same path, so they don't depend on the load methods being right.
class DatabaseTargetsTest : public testsupport::OpenedDatabaseTest {
protected:
    // Everything the target and catalogue operations can write, as text.
    std::vector<std::string> snapshot()
    {
        // Each query has a fixed ORDER BY, so two dumps are equal exactly when the rows are. The
        // three scan tables must stay last and in this order, because the status update test
        // compares everything from the scan_results header line to the end.
        return RawDatabase(path).dump(
            {"SELECT * FROM targets ORDER BY hostname;", "SELECT * FROM target_services ORDER BY id;",
             "SELECT * FROM target_http_overrides ORDER BY hostname, svc_name;", "SELECT * FROM services ORDER BY id;",
             "SELECT * FROM scan_results ORDER BY id;", "SELECT * FROM latest_scan_results ORDER BY hostname, svc_name;",
             "SELECT * FROM scan_daily ORDER BY hostname, svc_name, day;"});
    }
};

TEST_F(DatabaseTargetsTest, SavingAgainReplacesTheServiceRowsInTheNewOrder)
{
    ASSERT_TRUE(db.saveTarget(makeTarget("h", {kSsh, kFtp, kPing})));
    // The second list is shorter and in another order, so both a leftover FTP row and a kept old
    // order would show up below.
    ASSERT_TRUE(db.saveTarget(makeTarget("h", {kPing, kSsh})));
    RawDatabase raw(path);
    // Sorting by id gives the insertion order, which is how the order of a target's services is
    // kept.
    EXPECT_EQ(raw.rows("SELECT svc_name FROM target_services WHERE hostname = 'h' ORDER BY id;"),
              (std::vector<std::string>{"ICMP Ping", "SSH"}));
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM targets;"), 1);
}

// Each multi-statement write of a target is all or nothing: a test trigger
// makes one statement of the save fail.
TEST_F(DatabaseTargetsTest, AFailingStatementLeavesTheStoredTargetAsItWas)
{
    // The stage is just a label for the failure trace here, unlike in the rename and replace
    // tests, where it is also part of the expected log line.
    struct Case {
        const char* stage;
        const char* trigger;
    };
    // Each trigger breaks a different statement of the same save, so whatever the save wrote
    // before that point has to be rolled back. RAISE(ABORT) on its own undoes just the failing
    // statement, not the transaction around it.
    const Case cases[] = {
        {"targets row", "CREATE TRIGGER boom BEFORE INSERT ON targets BEGIN SELECT RAISE(ABORT, 'injected'); END;"},
        {"service insert",
         "CREATE TRIGGER boom BEFORE INSERT ON target_services WHEN NEW.svc_name = 'FTP' "
         "BEGIN SELECT RAISE(ABORT, 'injected'); END;"},
        {"service delete",
         "CREATE TRIGGER boom BEFORE DELETE ON target_services BEGIN SELECT RAISE(ABORT, 'injected'); END;"},
        {"override insert",
         "CREATE TRIGGER boom BEFORE INSERT ON target_http_overrides BEGIN SELECT RAISE(ABORT, 'injected'); END;"},
    };
    Target before = makeTarget("h", {kSsh, kPing, kHttpProbe});
    // No service is called "Old", so this also shows that an override is stored whether or not the
    // target has a service of that name.
    before.httpProbeOverrides["Old"].expectedStatus = 204;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        // The trigger of the previous round has to go first: the one on service deletes would
        // otherwise make clearTargets fail during the preparation.
        ASSERT_TRUE(db.exec("DROP TRIGGER IF EXISTS boom;"));
        ASSERT_TRUE(db.clearTargets());
        ASSERT_TRUE(db.saveTarget(before));
        // Taken anew each round, since the service rows have just been inserted again and may have
        // other ids.
        const auto stored = snapshot();
        ASSERT_TRUE(db.exec(c.trigger));

        // The new version must contain FTP and an override, or the second and fourth triggers
        // would never fire and the save would succeed. It also drops the ping service and changes
        // the description, so a partial write is visible in several tables.
        Target after = makeTarget("h", {kFtp, kSsh});
        after.description = "changed";
        after.httpProbeOverrides["HTTP Probe"].expectedStatus = 301;
        EXPECT_FALSE(db.saveTarget(after));
        EXPECT_EQ(snapshot(), stored);
        // The message is the bare text of the trigger, and it must still be there after the
        // rollback has run.
        EXPECT_EQ(db.lastError(), "injected");
        EXPECT_FALSE(LogCapture::instance().errors().empty());
    }
}

TEST_F(DatabaseTargetsTest, DuplicateServicesAreStoredButLoadedOnce)
{
    // Another name and flag but the same protocol and port, which is what makes two services count
    // as the same one.
    Service sshAgain("Second SSH", Protocol::TCP, 22, false);
    ASSERT_TRUE(db.saveTarget(makeTarget("h", {kSsh, sshAgain})));
    RawDatabase raw(path);
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM target_services;"), 2);
    const auto targets = db.loadTargets();
    ASSERT_EQ(targets.size(), 1u);
    // Duplicates are dropped on loading, not on saving. The row stored first wins, so the name is
    // "SSH" and not "Second SSH".
    ASSERT_EQ(targets[0].services.size(), 1u);
    EXPECT_EQ(targets[0].services[0].name, "SSH");
}

TEST_F(DatabaseTargetsTest, TargetsLoadByGroupThenHostNameInByteOrderWithAllTheirFields)
{
    Target zeta = makeTarget("Zeta", {kSsh}, "");
    zeta.enabled = false;
    zeta.scanPeriod = 300;
    zeta.alarmModeOverride = 2;
    Service custom = makeHttpService("Web", 8080, 301);
    // Saved in an order that differs from the expected one, so the sorting can't pass by accident.
    ASSERT_TRUE(db.saveTarget(makeTarget("s", {}, "Staging")));
    ASSERT_TRUE(db.saveTarget(makeTarget("p", {}, "Production")));
    ASSERT_TRUE(db.saveTarget(makeTarget("alpha", {custom, kPing}, "")));
    ASSERT_TRUE(db.saveTarget(zeta));

    const auto targets = db.loadTargets();
    std::vector<std::string> order;
    for (const Target& t : targets)
        order.push_back(t.group + "/" + t.hostname);
    // The empty group sorts before any named one. Within it "Zeta" precedes "alpha" because in
    // byte order 'Z' (0x5A) is below 'a' (0x61); a sort that ignores case would swap them.
    EXPECT_EQ(order, (std::vector<std::string>{"/Zeta", "/alpha", "Production/p", "Staging/s"}));

    const Target& z = targets[0];
    EXPECT_FALSE(z.enabled);
    EXPECT_EQ(z.scanPeriod, 300);
    EXPECT_EQ(z.alarmModeOverride, 2);
    EXPECT_EQ(z.ipAddress, "192.0.2.7");
    EXPECT_EQ(z.description, "note");
    ASSERT_EQ(z.services.size(), 1u);
    EXPECT_FALSE(z.services[0].isDefault);  // the built-in flag is not stored

    const Target& a = targets[1];
    ASSERT_EQ(a.services.size(), 2u);
    // The label contains the port for HTTP but not for ICMP, which has none. The services also
    // come back in the order they were given, not sorted.
    EXPECT_EQ(a.services[0].label(), "Web (HTTP:8080)");
    EXPECT_EQ(a.services[0].httpExpectedStatus, 301);
    EXPECT_EQ(a.services[1].label(), "ICMP Ping (ICMP)");
    EXPECT_TRUE(a.httpProbeOverrides.empty());
}

TEST_F(DatabaseTargetsTest, OverridesAreKeptWithTheirTargetAndRemovedWithIt)
{
    Target t = makeTarget("h", {kHttpProbe});
    t.httpProbeOverrides["HTTP Probe"].expectedStatus = 301;
    // -1 has to survive the round trip as an ordinary stored value and not be dropped or turned
    // into a default.
    t.httpProbeOverrides["Other"].expectedStatus = -1;
    ASSERT_TRUE(db.saveTarget(t));
    auto loaded = db.loadTargets();
    ASSERT_EQ(loaded.size(), 1u);
    ASSERT_EQ(loaded[0].httpProbeOverrides.size(), 2u);
    // The index operator would insert a missing key, so the size is asserted first; it is also why
    // `loaded` isn't const.
    EXPECT_EQ(loaded[0].httpProbeOverrides["HTTP Probe"].expectedStatus, 301);
    EXPECT_EQ(loaded[0].httpProbeOverrides["Other"].expectedStatus, -1);

    // Saving again replaces the set.
    t.httpProbeOverrides.erase("Other");
    ASSERT_TRUE(db.updateTarget("h", t));
    loaded = db.loadTargets();
    ASSERT_EQ(loaded[0].httpProbeOverrides.size(), 1u);

    // The counts below use raw SQL because loadTargets can't show rows left behind by a target
    // that no longer exists.
    ASSERT_TRUE(db.removeTarget("h"));
    RawDatabase raw(path);
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM target_http_overrides;"), 0);
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM target_services;"), 0);
}

TEST_F(DatabaseTargetsTest, RemovingATargetKeepsItsHistory)
{
    // Removing an unknown host is a success, not an error.
    EXPECT_TRUE(db.removeTarget("never-stored"));
    ASSERT_TRUE(db.saveTarget(makeTarget("h", {kSsh})));
    ASSERT_TRUE(db.saveScanResult(probe("h", "SSH", Protocol::TCP, 22, 1000)));
    ASSERT_TRUE(db.removeTarget("h"));
    EXPECT_TRUE(db.loadTargets().empty());

    // Scan history is tied to the host name and not to the target row, so a target saved again
    // under the same name picks up its old results: one available scan out of one, hence 100
    // percent uptime.
    ASSERT_TRUE(db.saveTarget(makeTarget("h", {kSsh})));
    EXPECT_EQ(db.loadServiceStats("h", "SSH", 0).total, 1);
    EXPECT_EQ(db.loadHostUptime("h", 0), 100.0);
    EXPECT_EQ(db.loadLatestScanResults().size(), 1u);
}

TEST_F(DatabaseTargetsTest, ClearingTargetsIsAllOrNothing)
{
    Target a = makeTarget("a", {kSsh, kPing});
    a.httpProbeOverrides["SSH"].expectedStatus = 204;
    ASSERT_TRUE(db.saveTarget(a));
    ASSERT_TRUE(db.saveTarget(makeTarget("b", {kFtp})));
    ASSERT_TRUE(db.saveScanResult(probe("a", "SSH", Protocol::TCP, 22, 1000)));
    const auto stored = snapshot();

    // The trigger spares host a and fails on host b, so rows of a may already be deleted when the
    // error comes. All of them, with their services and override, must be back afterwards.
    ASSERT_TRUE(db.exec("CREATE TRIGGER boom BEFORE DELETE ON targets WHEN OLD.hostname = 'b' "
                        "BEGIN SELECT RAISE(ABORT, 'cannot clear'); END;"));
    EXPECT_FALSE(db.clearTargets());
    EXPECT_EQ(snapshot(), stored);
    EXPECT_EQ(db.lastError(), "cannot clear");

    ASSERT_TRUE(db.exec("DROP TRIGGER boom;"));
    ASSERT_TRUE(db.clearTargets());
    EXPECT_TRUE(db.loadTargets().empty());
    RawDatabase raw(path);
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM target_services;"), 0);
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM target_http_overrides;"), 0);
    // One saved scan result wrote one row into each of the three scan tables, and clearing the
    // targets leaves all three alone.
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM scan_results;"), 1);
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM latest_scan_results;"), 1);
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM scan_daily;"), 1);
}

TEST_F(DatabaseTargetsTest, AddingACataloguedServiceKeepsTheExistingRow)
{
    ASSERT_TRUE(db.addService(kSsh));
    // Adding an entry whose protocol and port are already present reports success but changes
    // nothing: the name "SSH" and the built-in flag of the first row stay.
    EXPECT_TRUE(db.addService(Service("Other name", Protocol::TCP, 22, false)));
    const auto services = db.loadServices();
    ASSERT_EQ(services.size(), 1u);
    EXPECT_EQ(services[0].name, "SSH");
    EXPECT_TRUE(services[0].isDefault);

    // Removal also matches on protocol and port alone; the different name and flag given here
    // don't matter.
    EXPECT_TRUE(db.removeService(Service("any", Protocol::TCP, 22, false)));
    EXPECT_TRUE(db.loadServices().empty());
    EXPECT_TRUE(db.removeService(kSsh));  // nothing left to remove
}

// Prepares three hosts around one catalogue entry: a and b carry the seeded HTTP service on port
// 80, while c has a service of the same name on port 8080 that an update of the entry must leave
// alone.
class DatabaseServiceUpdateTest : public DatabaseTargetsTest {
protected:
    void SetUp() override
    {
        // The base has to run first, as it provides the open database that the rest of this method
        // fills.
        DatabaseTargetsTest::SetUp();
        ASSERT_TRUE(db.seedDefaultServices());
        Target a = makeTarget("a", {kHttpProbe, kSsh});
        a.httpProbeOverrides["HTTP Probe"].expectedStatus = 301;
        ASSERT_TRUE(db.saveTarget(a));
        ASSERT_TRUE(db.saveTarget(makeTarget("b", {kHttpProbe})));
        // A host with another service that happens to carry the same name.
        ASSERT_TRUE(db.saveTarget(makeTarget("c", {makeHttpService("HTTP Probe", 8080, 200)})));
        ASSERT_TRUE(db.saveScanResult(probe("a", "HTTP Probe", Protocol::HTTP, 80, 1000)));
        // 90000 is past the first 86400 seconds, so host a gets a second day row and a rename has
        // to move more than one.
        ASSERT_TRUE(db.saveScanResult(probe("a", "HTTP Probe", Protocol::HTTP, 80, 90000)));
        ASSERT_TRUE(db.saveScanResult(probe("b", "HTTP Probe", Protocol::HTTP, 80, 1000, ScanStatus::Timeout)));
        ASSERT_TRUE(db.saveScanResult(probe("c", "HTTP Probe", Protocol::HTTP, 8080, 1000)));
        ASSERT_TRUE(db.saveScanResult(probe("a", "SSH", Protocol::TCP, 22, 1000)));
        // Drops the messages of the preparation, so the tests match just what the update itself
        // logs.
        LogCapture::instance().clear();
    }
};

TEST_F(DatabaseServiceUpdateTest, ChangingOnlyTheExpectedStatusTouchesNoHistory)
{
    const auto before = snapshot();
    // Name and port equal the seeded entry and just the status goes from 200 to 204, so no row has
    // to be renamed.
    Service changed = makeHttpService("HTTP Probe", 80, 204);
    ASSERT_TRUE(db.updateService("HTTP Probe", changed));
    EXPECT_TRUE(LogCapture::instance().contains("Service 'HTTP Probe' updated"));

    RawDatabase raw(path);
    EXPECT_EQ(raw.rows("SELECT svc_name, http_expected_status FROM services WHERE protocol = 'HTTP';"),
              std::vector<std::string>{"HTTP Probe|204"});
    // Hosts a and b follow the catalogue to 204. Host c keeps 200 because its port differs,
    // although the name is the same.
    EXPECT_EQ(raw.rows("SELECT hostname || ' ' || http_expected_status FROM target_services "
                       "WHERE protocol = 'HTTP' ORDER BY hostname;"),
              (std::vector<std::string>{"a 204", "b 204", "c 200"}));
    const auto after = snapshot();
    // History tables (the last three blocks) are unchanged.
    const auto historyStart = [](const std::vector<std::string>& s) {
        // The dump puts a "-- " line with the query text before each block. The prefix can't match
        // the latest_scan_results block, whose header has another word after FROM.
        for (std::size_t i = 0; i < s.size(); ++i)
            if (s[i].rfind("-- SELECT * FROM scan_results", 0) == 0)
                return i;
        return s.size();
    };
    // The tails are compared from the header on, since the blocks before it are expected to
    // differ.
    EXPECT_EQ(std::vector<std::string>(after.begin() + static_cast<long>(historyStart(after)), after.end()),
              std::vector<std::string>(before.begin() + static_cast<long>(historyStart(before)), before.end()));
}

TEST_F(DatabaseServiceUpdateTest, ARenameFollowsIntoTheHistoryOfTheHostsThatCarryTheService)
{
    // Host a also holds an override under the new name: the moved one wins.
    Target a = makeTarget("a", {kHttpProbe, kSsh});
    a.httpProbeOverrides["HTTP Probe"].expectedStatus = 301;
    a.httpProbeOverrides["Web"].expectedStatus = 500;
    // Replaces the host a from SetUp, so that it holds overrides under the old and the new name at
    // once when the rename comes.
    ASSERT_TRUE(db.saveTarget(a));
    Service renamed = makeHttpService("Web", 80, 200);
    ASSERT_TRUE(db.updateService("HTTP Probe", renamed));
    EXPECT_TRUE(LogCapture::instance().contains("Service 'HTTP Probe' renamed to 'Web'"));

    RawDatabase raw(path);
    // Ordered by id, so these are the saves from SetUp in sequence: two for a, one for b, one for
    // c. The SSH scan is left out by the protocol filter.
    EXPECT_EQ(raw.rows("SELECT hostname || ' ' || svc_name || ' ' || port FROM scan_results "
                       "WHERE protocol = 'HTTP' ORDER BY id;"),
              (std::vector<std::string>{"a Web 80", "a Web 80", "b Web 80", "c HTTP Probe 8080"}));
    EXPECT_EQ(raw.rows("SELECT hostname || ' ' || svc_name FROM latest_scan_results ORDER BY hostname, svc_name;"),
              (std::vector<std::string>{"a SSH", "a Web", "b Web", "c HTTP Probe"}));
    // The day rows of host c belong to its own service on port 8080.
    EXPECT_EQ(raw.rows("SELECT hostname || ' ' || svc_name || ' ' || day FROM scan_daily "
                       "ORDER BY hostname, svc_name, day;"),
              (std::vector<std::string>{"a SSH 0", "a Web 0", "a Web 1", "b Web 0", "c HTTP Probe 0"}));
    EXPECT_EQ(raw.rows("SELECT hostname || ' ' || svc_name FROM target_services WHERE protocol = 'HTTP' "
                       "ORDER BY hostname;"),
              (std::vector<std::string>{"a Web", "b Web", "c HTTP Probe"}));

    // Statistics follow the new name; the override moved with it.
    EXPECT_EQ(db.loadServiceStats("a", "Web", 0).total, 2);
    EXPECT_FALSE(db.loadServiceStats("a", "HTTP Probe", 0).hasData);
    const auto targets = db.loadTargets();
    ASSERT_EQ(targets.size(), 3u);
    // The overrides {"HTTP Probe": 301, "Web": 500} become {"Web": 301}. Here a clash of names is
    // resolved by overwriting, whereas a clash in the scan tables makes the whole rename fail.
    EXPECT_EQ(targets[0].httpProbeOverrides.size(), 1u);
    EXPECT_EQ(targets[0].httpProbeOverrides.count("HTTP Probe"), 0u);
    ASSERT_EQ(targets[0].httpProbeOverrides.count("Web"), 1u);
    EXPECT_EQ(targets[0].httpProbeOverrides.at("Web").expectedStatus, 301);
}

TEST_F(DatabaseServiceUpdateTest, ARenameThatWouldDuplicateARowFailsAndChangesNothing)
{
    struct Case {
        const char* stage;
        const char* setup;
    };
    // The stage must equal the text that updateService puts in its log message, because the
    // expected line below is built from it. In the first case protocol and port differ from the
    // renamed service, so the host and the name alone are enough for a clash.
    const Case cases[] = {
        // Host a already has a current state under the new name.
        {"latest results", "INSERT INTO latest_scan_results (hostname, svc_name, protocol, port, scanned_at) "
                           "VALUES ('a', 'Web', 'TCP', 8000, 5);"},
        // Host a already has a day row under the new name on day 0.
        {"daily rollup", "INSERT INTO scan_daily (hostname, svc_name, day, total) VALUES ('a', 'Web', 0, 1);"},
        // Any statement failing, here the history rename.
        {"scan history", "CREATE TRIGGER boom BEFORE UPDATE ON scan_results "
                         "BEGIN SELECT RAISE(ABORT, 'history locked'); END;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        {
            RawDatabase raw(path);
            // Undoes the setup of the previous round. Deleting by the name 'Web' is enough,
            // because a failed rename leaves no rows of its own under that name.
            raw.exec("DELETE FROM latest_scan_results WHERE svc_name = 'Web'; "
                     "DELETE FROM scan_daily WHERE svc_name = 'Web'; DROP TRIGGER IF EXISTS boom;");
            raw.exec(c.setup);
        }
        LogCapture::instance().clear();
        // Taken after the setup, so the planted row is part of the state that must survive.
        const auto before = snapshot();
        EXPECT_FALSE(db.updateService("HTTP Probe", makeHttpService("Web", 80, 200)));
        EXPECT_EQ(snapshot(), before);
        EXPECT_TRUE(LogCapture::instance().contains(std::string("Update service (") + c.stage + ") failed: "));
        EXPECT_FALSE(db.lastError().empty());
        // "not an error" is SQLite's text for a successful call. It would appear if the message
        // were read after the rollback instead of right after the failure.
        EXPECT_NE(db.lastError(), "not an error");
    }
}

TEST_F(DatabaseTargetsTest, ServicesLoadBuiltInFirstThenByProtocolTextAndPort)
{
    ASSERT_TRUE(db.addService(makeHttpsService("S", 443, 200)));
    ASSERT_TRUE(db.addService(Service("U", Protocol::UDP, 9, false)));
    ASSERT_TRUE(db.addService(makeHttpService("H2", 8080, 200)));
    ASSERT_TRUE(db.addService(makeHttpService("H1", 80, 200)));
    ASSERT_TRUE(db.addService(Service("T", Protocol::TCP, 5, true)));
    ASSERT_TRUE(db.addService(Service("P", Protocol::ICMP, 0, false)));
    std::vector<std::string> names;
    for (const Service& s : db.loadServices())
        names.push_back(s.name);
    // T leads because it is built in. The others follow the protocol's text, HTTP, HTTPS, ICMP,
    // UDP, and then the port as a number, so H1 on 80 comes before H2 on 8080 although it was
    // added later.
    EXPECT_EQ(names, (std::vector<std::string>{"T", "H1", "H2", "S", "P", "U"}));

    ASSERT_TRUE(db.clearServices());
    EXPECT_TRUE(db.loadServices().empty());
}

TEST_F(DatabaseTargetsTest, RowsWithAnUnknownProtocolAreSkippedWithAnErrorLine)
{
    ASSERT_TRUE(db.addService(kSsh));
    ASSERT_TRUE(db.saveTarget(makeTarget("h", {kSsh, kPing})));
    ASSERT_TRUE(db.saveScanResult(probe("h", "SSH", Protocol::TCP, 22, 1000)));
    {
        RawDatabase raw(path);
        // Plants one bad row in each of the four tables that are loaded below. The lower-case
        // 'icmp' shows that protocol names are matched with case, and the last row that an empty
        // one is unknown too.
        raw.exec("INSERT INTO services (svc_name, protocol, port) VALUES ('Gopher', 'GOPHER', 70);"
                 "UPDATE target_services SET protocol = 'icmp' WHERE svc_name = 'ICMP Ping';"
                 "INSERT INTO scan_results (hostname, svc_name, protocol, port, status, latency_ms, scanned_at) "
                 "VALUES ('h', 'SSH', 'SCTP', 22, 0, 1, 2000);"
                 "INSERT INTO latest_scan_results (hostname, svc_name, protocol, port, scanned_at) "
                 "VALUES ('h', 'Odd', '', 1, 1);");
    }
    const auto services = db.loadServices();
    ASSERT_EQ(services.size(), 1u);
    EXPECT_EQ(services[0].name, "SSH");

    const auto targets = db.loadTargets();
    ASSERT_EQ(targets.size(), 1u);
    ASSERT_EQ(targets[0].services.size(), 1u);
    EXPECT_EQ(targets[0].services[0].name, "SSH");

    // The bad row at time 2000 is the newer one, yet it is skipped and the valid result at 1000 is
    // still returned.
    const auto recent = db.loadRecentScanResults("h", "SSH", 10);
    ASSERT_EQ(recent.size(), 1u);
    EXPECT_EQ(recent[0].scannedAt, 1000);
    EXPECT_EQ(db.loadLatestScanResults().size(), 1u);

    const auto errors = LogCapture::instance().errors();
    // One error line per skipped row, in the order of the loads above: catalogue, targets, recent
    // results, latest results. Another load call before this point would add lines and shift the
    // indexes.
    ASSERT_EQ(errors.size(), 4u);
    EXPECT_NE(errors[0].find("unknown protocol 'GOPHER'"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("unknown protocol 'icmp'"), std::string::npos) << errors[1];
}

// --- replacing everything at once (the import) ------------------------------

TEST_F(DatabaseTargetsTest, ReplacingTargetsAndServicesSwapsBothListsWhole)
{
    ASSERT_TRUE(db.seedDefaultServices());
    ASSERT_TRUE(db.saveTarget(makeTarget("old", {kSsh})));
    ASSERT_TRUE(db.saveScanResult(probe("old", "SSH", Protocol::TCP, 22, 1000)));

    Target web = makeTarget("web", {kHttpProbe, kPing}, "Production");
    web.httpProbeOverrides["HTTP Probe"].expectedStatus = 302;
    Target second = makeTarget("web", {kSsh});  // a later duplicate host replaces
    Target other = makeTarget("other", {});
    // "Dup" has the protocol and port of the entry before it. As with addService the first one
    // stays, so two of the three are stored.
    const std::vector<Service> services = {kHttpProbe, Service("Dup", Protocol::HTTP, 80, false), kSsh};
    ASSERT_TRUE(db.replaceTargetsAndServices(services, {web, other}));

    const auto loadedServices = db.loadServices();
    ASSERT_EQ(loadedServices.size(), 2u);
    EXPECT_EQ(loadedServices[0].name, "SSH");
    EXPECT_EQ(loadedServices[1].name, "HTTP Probe");

    auto targets = db.loadTargets();
    ASSERT_EQ(targets.size(), 2u);
    // "other" has no group and therefore sorts before "web" in Production, though it was passed
    // second.
    EXPECT_EQ(targets[0].hostname, "other");
    EXPECT_EQ(targets[1].hostname, "web");
    EXPECT_EQ(targets[1].services.size(), 2u);
    EXPECT_EQ(targets[1].httpProbeOverrides.at("HTTP Probe").expectedStatus, 302);
    // History is not touched.
    EXPECT_EQ(db.loadServiceStats("old", "SSH", 0).total, 1);

    // An empty service list empties the catalogue. For the host given twice the last entry wins as
    // a whole: just SSH remains, and the override of the first entry is gone as well, the opposite
    // of the first-wins rule for services.
    ASSERT_TRUE(db.replaceTargetsAndServices({}, {web, second}));
    targets = db.loadTargets();
    ASSERT_EQ(targets.size(), 1u);
    ASSERT_EQ(targets[0].services.size(), 1u);
    EXPECT_EQ(targets[0].services[0].name, "SSH");
    EXPECT_TRUE(targets[0].httpProbeOverrides.empty());
    EXPECT_TRUE(db.loadServices().empty());
}

TEST_F(DatabaseTargetsTest, AFailedReplaceKeepsTheOldTargetsAndCatalogue)
{
    ASSERT_TRUE(db.seedDefaultServices());
    Target old = makeTarget("old", {kSsh, kPing});
    old.httpProbeOverrides["SSH"].expectedStatus = 1;
    ASSERT_TRUE(db.saveTarget(old));
    // One snapshot serves all rounds, because each failed replace must put back the same rows with
    // the same ids.
    const auto before = snapshot();

    struct Case {
        const char* stage;
        const char* trigger;
    };
    // The three triggers stop the replace at successive points: while the old catalogue is
    // deleted, while the new one is inserted, and at the second target, when the first is already
    // written. The first needs a seeded entry on port 443 to fire at all.
    const Case cases[] = {
        {"clear", "CREATE TRIGGER boom BEFORE DELETE ON services WHEN OLD.port = 443 "
                  "BEGIN SELECT RAISE(ABORT, 'injected'); END;"},
        {"services", "CREATE TRIGGER boom BEFORE INSERT ON services WHEN NEW.svc_name = 'New' "
                     "BEGIN SELECT RAISE(ABORT, 'injected'); END;"},
        {"targets", "CREATE TRIGGER boom BEFORE INSERT ON target_services WHEN NEW.hostname = 'second' "
                    "BEGIN SELECT RAISE(ABORT, 'injected'); END;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        ASSERT_TRUE(db.exec("DROP TRIGGER IF EXISTS boom;"));
        ASSERT_TRUE(db.exec(c.trigger));
        LogCapture::instance().clear();
        // The names "New" and "second" are the ones the triggers look for, so they have to change
        // together.
        EXPECT_FALSE(db.replaceTargetsAndServices({Service("New", Protocol::TCP, 9, false)},
                                                  {makeTarget("first", {kSsh}), makeTarget("second", {kSsh})}));
        EXPECT_EQ(db.lastError(), "injected");
        EXPECT_TRUE(LogCapture::instance().contains(std::string("Replace targets and services (") + c.stage +
                                                    ") failed: injected"));
        EXPECT_EQ(snapshot(), before);
    }
}

}  // namespace
