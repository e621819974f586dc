#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "core/database_manager.h"
#include "core/target_store.h"
#include "support/core/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

Target makeTarget(const std::string& host, const std::string& group = "")
{
    Target t;
    t.hostname = host;
    t.group = group;
    return t;
}

const Service kPing("ICMP Ping", Protocol::ICMP, 0, true);
const Service kSsh("SSH", Protocol::TCP, 22, false);
const Service kWeb = makeHttpService("Web", 80, 200);

// Services and targets shared by the in-memory and the attached cases.
void fill(TargetStore& store)
{
    ASSERT_TRUE(store.addService(kPing));
    ASSERT_TRUE(store.addService(kSsh));
    ASSERT_TRUE(store.addService(kWeb));

    Target a = makeTarget("alpha");
    a.addService(kPing);
    a.addService(kWeb);
    a.httpProbeOverrides["Web"].expectedStatus = 301;
    a.httpProbeOverrides["Portal"].expectedStatus = 404;
    ASSERT_TRUE(store.addTarget(a));

    Target b = makeTarget("beta");
    b.addService(kSsh);
    ASSERT_TRUE(store.addTarget(b));
}

}  // namespace

TEST(TargetStore, TargetsInMemory)
{
    TargetStore store;
    fill(store);
    ASSERT_EQ(store.targetCount(), 2);
    EXPECT_EQ(store.indexOfTarget("beta"), 1);
    EXPECT_EQ(store.indexOfTarget("gamma"), -1);

    Target edited = store.targets()[0];
    edited.description = "edited";
    edited.services.clear();
    EXPECT_TRUE(store.updateTarget(edited));
    EXPECT_EQ(store.targets()[0].description, "edited");
    EXPECT_TRUE(store.targets()[0].services.empty());

    // A host that is not in the store is not added by an update.
    EXPECT_FALSE(store.updateTarget(makeTarget("gamma")));
    EXPECT_EQ(store.targetCount(), 2);

    for (int bad : {-1, 2, 100})
        EXPECT_FALSE(store.removeTarget(bad)) << bad;
    EXPECT_EQ(store.targetCount(), 2);
    EXPECT_TRUE(store.removeTarget(0));
    ASSERT_EQ(store.targetCount(), 1);
    EXPECT_EQ(store.targets()[0].hostname, "beta");
}

TEST(TargetStore, SnapshotIsACopy)
{
    TargetStore store;
    fill(store);
    const std::vector<Target> before = store.snapshotTargets();
    Target edited = store.targets()[1];
    edited.enabled = false;
    store.updateTarget(edited);
    store.removeTarget(0);
    ASSERT_EQ(before.size(), 2u);
    EXPECT_TRUE(before[1].enabled);
    EXPECT_EQ(before[0].hostname, "alpha");
}

TEST(TargetStore, CatalogueInMemory)
{
    TargetStore store;
    fill(store);
    EXPECT_FALSE(store.addService(Service("Secure shell", Protocol::TCP, 22, false)));
    EXPECT_EQ(store.serviceCount(), 3);
    EXPECT_EQ(store.serviceAt(1).name, "SSH");
    EXPECT_EQ(store.indexOfService(Service("x", Protocol::HTTP, 80, false)), 2);
    EXPECT_EQ(store.indexOfService(Service("x", Protocol::TCP, 80, false)), -1);

    EXPECT_THROW((void)store.serviceAt(3), std::out_of_range);
    EXPECT_THROW((void)store.serviceAt(-1), std::out_of_range);

    const struct {
        int index;
        bool isDefault;
    } defaults[] = {{-1, false}, {0, true}, {1, false}, {3, false}};
    for (const auto& c : defaults)
        EXPECT_EQ(store.isDefaultService(c.index), c.isDefault) << c.index;

    // Built-in entries stay; a user entry goes, and targets keep their copies.
    EXPECT_FALSE(store.removeService(0));
    EXPECT_FALSE(store.removeService(-1));
    EXPECT_FALSE(store.removeService(3));
    EXPECT_TRUE(store.removeService(1));
    EXPECT_EQ(store.serviceCount(), 2);
    EXPECT_TRUE(store.targets()[1].hasService(kSsh));
}

TEST(TargetStore, UpdateServiceFollowsIntoTargets)
{
    TargetStore store;
    fill(store);
    const int web = store.indexOfService(kWeb);

    EXPECT_FALSE(store.updateService(web, makeHttpService("Web", 8080, 200)));
    EXPECT_FALSE(store.updateService(-1, kWeb));
    EXPECT_FALSE(store.updateService(store.serviceCount(), kWeb));

    // Rename Web -> Portal: the target's service follows and its override
    // moves, replacing the one already kept under the new name.
    Service renamed = makeHttpService("Portal", 80, 204);
    renamed.isDefault = true;  // the flag is not taken over
    EXPECT_TRUE(store.updateService(web, renamed));
    EXPECT_EQ(store.serviceAt(web).name, "Portal");
    EXPECT_EQ(store.serviceAt(web).httpExpectedStatus, 204);
    EXPECT_FALSE(store.serviceAt(web).isDefault);

    const Target& alpha = store.targets()[0];
    EXPECT_EQ(alpha.services[1].name, "Portal");
    EXPECT_EQ(alpha.services[1].httpExpectedStatus, 204);
    EXPECT_EQ(alpha.services[0].name, "ICMP Ping");
    ASSERT_EQ(alpha.httpProbeOverrides.size(), 1u);
    EXPECT_EQ(alpha.httpProbeOverrides.at("Portal").expectedStatus, 301);
    EXPECT_EQ(store.targets()[1].services[0].name, "SSH");

    // Only the status changes: the overrides stay where they are.
    Service status = renamed;
    status.httpExpectedStatus = 500;
    EXPECT_TRUE(store.updateService(web, status));
    EXPECT_EQ(store.targets()[0].services[1].httpExpectedStatus, 500);
    EXPECT_EQ(store.targets()[0].httpProbeOverrides.count("Portal"), 1u);
}

TEST(TargetStore, EmptyDatabasePointerIsIgnored)
{
    TargetStore store;
    fill(store);
    store.setDatabase(nullptr);
    EXPECT_EQ(store.targetCount(), 2);
    EXPECT_TRUE(store.addTarget(makeTarget("gamma")));
}

namespace {

class AttachedStore : public testing::Test {
protected:
    void SetUp() override
    {
        database = openDatabase();
        ASSERT_TRUE(database);
    }

    std::shared_ptr<DatabaseManager> openDatabase() const
    {
        auto db = std::make_shared<DatabaseManager>();
        if (!db->open((dir / "tallowbrook.db").string()) || !db->initialize())
            return nullptr;
        return db;
    }

    // What a second start of the program would load.
    std::unique_ptr<TargetStore> reloaded() const
    {
        auto store = std::make_unique<TargetStore>();
        store->setDatabase(openDatabase());
        return store;
    }

    void refuseWrites(const std::string& table)
    {
        for (const char* when : {"INSERT", "UPDATE", "DELETE"}) {
            const std::string name = "refuse_" + std::string(when) + "_" + table;
            ASSERT_TRUE(database->exec("CREATE TRIGGER " + name + " BEFORE " + when + " ON " + table +
                                       " BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
        }
    }

    testsupport::ScratchFolder scratch;
    const fs::path dir = scratch.path();
    std::shared_ptr<DatabaseManager> database;
};

}  // namespace

TEST_F(AttachedStore, ChangesAreWrittenThrough)
{
    TargetStore store;
    store.setDatabase(database);
    fill(store);

    Target beta = store.targets()[1];
    beta.description = "edited";
    ASSERT_TRUE(store.updateTarget(beta));
    ASSERT_TRUE(store.updateService(store.indexOfService(kSsh), Service("Shell", Protocol::TCP, 22, false)));
    ASSERT_TRUE(store.addTarget(makeTarget("gamma", "A group")));

    auto again = reloaded();
    ASSERT_EQ(again->targetCount(), 3);
    // The database's order: group name, then host name.
    EXPECT_EQ(again->targets()[0].hostname, "alpha");
    EXPECT_EQ(again->targets()[1].hostname, "beta");
    EXPECT_EQ(again->targets()[2].hostname, "gamma");
    EXPECT_EQ(again->targets()[1].description, "edited");
    ASSERT_EQ(again->targets()[1].services.size(), 1u);
    EXPECT_EQ(again->targets()[1].services[0].name, "Shell");
    EXPECT_EQ(again->serviceCount(), 3);
    EXPECT_GE(again->indexOfService(kWeb), 0);

    ASSERT_TRUE(store.removeTarget(store.indexOfTarget("alpha")));
    ASSERT_TRUE(store.removeService(store.indexOfService(kWeb)));
    again = reloaded();
    EXPECT_EQ(again->targetCount(), 2);
    EXPECT_EQ(again->indexOfTarget("alpha"), -1);
    EXPECT_EQ(again->indexOfService(kWeb), -1);
}

TEST_F(AttachedStore, SetDatabaseReplacesBothLists)
{
    TargetStore store;
    store.addTarget(makeTarget("memory-only"));
    store.addService(kSsh);
    store.setDatabase(database);
    EXPECT_EQ(store.targetCount(), 0);
    EXPECT_EQ(store.serviceCount(), 0);
}

TEST_F(AttachedStore, FailedTargetWritesLeaveMemoryUnchanged)
{
    TargetStore store;
    store.setDatabase(database);
    fill(store);
    refuseWrites("targets");
    refuseWrites("target_services");

    EXPECT_FALSE(store.addTarget(makeTarget("gamma")));
    EXPECT_EQ(store.indexOfTarget("gamma"), -1);

    Target alpha = store.targets()[0];
    alpha.description = "not stored";
    alpha.services.clear();
    EXPECT_FALSE(store.updateTarget(alpha));
    EXPECT_TRUE(store.targets()[0].description.empty());
    EXPECT_EQ(store.targets()[0].services.size(), 2u);

    EXPECT_FALSE(store.removeTarget(1));
    EXPECT_EQ(store.targetCount(), 2);
    EXPECT_EQ(reloaded()->targetCount(), 2);
}

TEST_F(AttachedStore, FailedCatalogueWritesLeaveMemoryUnchanged)
{
    TargetStore store;
    store.setDatabase(database);
    fill(store);
    refuseWrites("services");
    refuseWrites("target_services");

    EXPECT_FALSE(store.addService(Service("DNS", Protocol::UDP, 53, false)));
    EXPECT_EQ(store.serviceCount(), 3);

    const int ssh = store.indexOfService(kSsh);
    EXPECT_FALSE(store.removeService(ssh));
    EXPECT_EQ(store.serviceCount(), 3);

    const int web = store.indexOfService(kWeb);
    EXPECT_FALSE(store.updateService(web, makeHttpService("Portal", 80, 204)));
    EXPECT_EQ(store.serviceAt(web).name, "Web");
    EXPECT_EQ(store.targets()[0].services[1].name, "Web");
    EXPECT_EQ(store.targets()[0].httpProbeOverrides.at("Web").expectedStatus, 301);
    EXPECT_EQ(store.targets()[0].httpProbeOverrides.at("Portal").expectedStatus, 404);
}

TEST_F(AttachedStore, AnOverrideFollowsItsServiceWhateverNameTheServiceHad)
{
    // The host's HTTPS service carries a name of its own (as after an import)
    // and is expected to answer 401; the catalogue calls the service "Secure".
    struct Case {
        const char* name;
        const char* ownName;
        Service update;
    };
    const Case cases[] = {
        {"its own name, the entry renamed", "Portal login", makeHttpsService("Secure web", 443, 200)},
        {"its own name, only the status changed", "Portal login", makeHttpsService("Secure", 443, 204)},
        {"the catalogue's name, the entry renamed", "Secure", makeHttpsService("Secure web", 443, 200)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir / (std::string(c.name) + ".db");
        auto attached = std::make_shared<DatabaseManager>();
        ASSERT_TRUE(attached->open(file.string()) && attached->initialize());
        TargetStore store;
        store.setDatabase(attached);
        ASSERT_TRUE(store.addService(makeHttpsService("Secure", 443, 200)));
        Target host = makeTarget("alpha");
        host.addService(kSsh);
        host.addService(makeHttpsService(c.ownName, 443, 200));
        host.httpProbeOverrides[c.ownName].expectedStatus = 401;
        ASSERT_TRUE(store.addTarget(host));

        ASSERT_TRUE(store.updateService(0, c.update));

        auto reopened = std::make_shared<DatabaseManager>();
        ASSERT_TRUE(reopened->open(file.string()) && reopened->initialize());
        TargetStore again;
        again.setDatabase(reopened);
        for (const TargetStore* held : {&store, &again}) {
            const Target& target = held->targets().at(0);
            const Service& https = target.services.at(1);
            EXPECT_EQ(https.name, c.update.name);
            EXPECT_EQ(target.effectiveExpectedStatus(https), 401);
            ASSERT_EQ(target.httpProbeOverrides.size(), 1u);
            EXPECT_EQ(target.httpProbeOverrides.count(c.update.name), 1u);
        }
    }
}

// A host keeps "Legacy" after it left the catalogue. Renaming another entry
// to that name would give the host two services of one name, and the
// renamed one's override would replace the host's own: refused, nothing
// changed in memory or in the database.
TEST_F(AttachedStore, ARenameToTheNameOfAServiceAHostStillCarriesIsRefused)
{
    TargetStore store;
    store.setDatabase(database);
    const Service legacy = makeHttpService("Legacy", 8080, 200);
    ASSERT_TRUE(store.addService(kWeb));
    ASSERT_TRUE(store.addService(legacy));
    Target host = makeTarget("alpha");
    host.addService(kWeb);
    host.addService(legacy);
    host.httpProbeOverrides["Web"].expectedStatus = 301;
    host.httpProbeOverrides["Legacy"].expectedStatus = 404;
    ASSERT_TRUE(store.addTarget(host));
    ASSERT_TRUE(store.removeService(store.indexOfService(legacy)));

    const int web = store.indexOfService(kWeb);
    EXPECT_FALSE(store.updateService(web, makeHttpService("Legacy", 80, 200)));
    auto again = reloaded();
    for (const TargetStore* held : {&store, again.get()}) {
        EXPECT_EQ(held->serviceAt(held->indexOfService(kWeb)).name, "Web");
        const Target& target = held->targets().at(0);
        ASSERT_EQ(target.services.size(), 2u);
        EXPECT_EQ(target.services[0].name, "Web");
        EXPECT_EQ(target.services[1].name, "Legacy");
        EXPECT_EQ(target.effectiveExpectedStatus(target.services[0]), 301);
        EXPECT_EQ(target.effectiveExpectedStatus(target.services[1]), 404);
    }

    // Any other name is still free to take.
    EXPECT_TRUE(store.updateService(web, makeHttpService("Portal", 80, 200)));
    EXPECT_EQ(reloaded()->targets().at(0).services[0].name, "Portal");
}
