// The database file moved away, deleted or replaced by another database while
// a worker records into it: nothing more is reported as saved, one ERROR
// names the file, the owner hears of it once, and nothing of ours is written
// into or left beside the file that stands at the path afterwards.
#include "core/database_manager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/core/database_test_support.h"

using testsupport::LogCapture;
using testsupport::RawDatabase;
using testsupport::ScratchFolder;

namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;

// The condition is tested before the clock, so one that already holds returns at once without a
// sleep. Running out of time gives false rather than a test failure, which is why callers wrap the
// call in ASSERT_TRUE. The condition runs on the calling thread and has to do its own locking for
// anything another thread writes.
bool waitFor(const std::function<bool()>& condition, std::chrono::seconds limit = 60s)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

ScanResult recording(const std::string& host, std::int64_t at)
{
    return testsupport::scanResult(host, "SSH", Protocol::TCP, 22, ScanStatus::Available, 3, at);
}

// Records one result after another, as a probe worker does, and keeps what
// each call answered.
class Recorder {
public:
    // The loop starts inside the initializer list and uses stopping, mutex and answers straight
    // away. It holds a reference to the manager, so the manager must outlive the recorder.
    explicit Recorder(DatabaseManager& db)
        : thread([this, &db] {
              for (std::int64_t at = 1; !stopping; ++at) {
                  // The save runs outside the lock, so a thread that counts answers never waits
                  // for the database, only for the short push_back.
                  const bool saved = db.saveScanResult(recording("ours", at));
                  std::lock_guard<std::mutex> lock(mutex);
                  answers.push_back(saved);
              }
          })
    {
    }
    ~Recorder() { stop(); }

    void stop()
    {
        // The flag is read between recordings, so a save already under way finishes and its answer
        // is kept. After the join, answers no longer changes. The joinable() check lets the
        // destructor call this again after an explicit stop.
        stopping = true;
        if (thread.joinable())
            thread.join();
    }
    std::size_t saved()
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::size_t count = 0;
        for (bool answer : answers)
            count += answer ? 1 : 0;
        return count;
    }
    bool refusedOnce()
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (bool answer : answers)
            if (!answer)
                return true;
        return false;
    }
    // Every answer after the first refusal is a refusal too.
    bool refusedEverAfter()
    {
        // Saved, saved, refused, refused passes; saved, refused, saved fails at the third answer.
        // A list without a refusal passes too, so the caller first waits for refusedOnce().
        std::lock_guard<std::mutex> lock(mutex);
        bool refused = false;
        for (bool answer : answers) {
            if (refused && answer)
                return false;
            refused = refused || !answer;
        }
        return true;
    }

private:
    std::atomic<bool> stopping{false};
    std::mutex mutex;
    std::vector<bool> answers;
    // Members are constructed in the order of declaration. The thread must stay last, or it would
    // run before the flag, the mutex and the vector it uses exist.
    std::thread thread;
};

// A complete database of its own at `path`, with `rows` results of host
// "theirs", closed.
void makeOtherDatabase(const std::string& path, int rows)
{
    // The local manager closes the file as it goes out of scope, so the file can be renamed
    // afterwards with no connection on it. The results get the times 1 to `rows`.
    DatabaseManager other;
    ASSERT_TRUE(other.open(path));
    ASSERT_TRUE(other.initialize());
    for (int i = 0; i < rows; ++i)
        ASSERT_TRUE(other.saveScanResult(recording("theirs", i + 1)));
}

std::vector<std::string> besidePath(const std::string& path)
{
    std::vector<std::string> found;
    // The empty suffix stands for the database itself, the others for the files SQLite keeps next
    // to it. A database with nothing beside it therefore gives a list of exactly its own path.
    for (const char* name : {"", "-wal", "-shm", "-journal"})
        if (fs::exists(path + name))
            found.push_back(path + name);
    return found;
}

enum class Change { RenamedAway, Deleted, Replaced };

struct Case {
    const char* name;
    Change change;
    bool recordAfter;  // a recording comes after the change; else only the close
};

}  // namespace

TEST(DatabaseFileMoved, NothingIsSavedAfterwardsAndNothingOfOursStaysAtThePath)
{
    const Case cases[] = {
        {"renamed away while recording", Change::RenamedAway, true},
        {"deleted while recording", Change::Deleted, true},
        {"replaced while recording", Change::Replaced, true},
        {"replaced, then only closed", Change::Replaced, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder folder;
        const std::string path = folder.file("tallowbrook.db");
        const std::string away = folder.file("kept-elsewhere.db");
        const std::string replacement = folder.file("restored-copy.db");
        constexpr int kTheirRows = 25;
        makeOtherDatabase(replacement, kTheirRows);
        // Making the replacement database may log lines of its own. Clearing after it leaves only
        // what the manager under test writes, which the exact counts of lines and errors below
        // depend on.
        LogCapture::instance().clear();

        // Both values outlive the block below, because the final checks run after the manager has
        // been destroyed and its closing has had its effect.
        int told = 0;
        std::size_t saved = 0;
        {
            DatabaseManager db;
            ASSERT_TRUE(db.open(path));
            ASSERT_TRUE(db.initialize());
            db.setOnFileMoved([&told] { ++told; });
            Target host;
            host.hostname = "ours";
            // This puts a row of ours into targets. In the replaced cases the count of zero
            // targets at the end shows that it did not reach the other file.
            ASSERT_TRUE(db.saveTarget(host));
            {
                Recorder recorder(db);
                // Waiting for 50 saved results makes sure that the file changes under a manager
                // that has really been writing to it.
                ASSERT_TRUE(waitFor([&] { return recorder.saved() >= 50; }));
                // With the recorder stopped first, no recording follows the change, and closing
                // the manager is the only thing left that can notice it.
                if (!c.recordAfter)
                    recorder.stop();

                // On POSIX systems a file that is renamed, removed or replaced by rename stays
                // usable through descriptors already open. The manager thus still holds the old
                // file while the path names nothing or another database.
                switch (c.change) {
                case Change::RenamedAway: ASSERT_EQ(std::rename(path.c_str(), away.c_str()), 0); break;
                case Change::Deleted: ASSERT_EQ(std::remove(path.c_str()), 0); break;
                case Change::Replaced: ASSERT_EQ(std::rename(replacement.c_str(), path.c_str()), 0); break;
                }

                if (c.recordAfter) {
                    ASSERT_TRUE(waitFor([&] { return recorder.refusedOnce(); })) << "recording went on";
                    EXPECT_FALSE(db.saveScanResult(recording("ours", 1000000)));
                    host.description = "after";
                    EXPECT_FALSE(db.saveTarget(host));
                    EXPECT_TRUE(db.fileMoved());
                    EXPECT_EQ(told, 1);
                    // The recorder has to end before the order of its answers is judged, so that
                    // the whole run is covered, including refusals that came during the checks
                    // above.
                    recorder.stop();
                    EXPECT_TRUE(recorder.refusedEverAfter());
                }
                saved = recorder.saved();
            }
        }
        // In the first three cases the listener was told during recording, and closing must not
        // tell it again. In the last case the closing itself has to tell it.
        EXPECT_EQ(told, 1);
        const std::vector<std::string> errors = LogCapture::instance().linesWith(path);
        ASSERT_EQ(errors.size(), 2u) << "opened, then the ERROR";
        EXPECT_NE(errors[1].find("[ERROR] Database file " + path + " was moved"), std::string::npos) << errors[1];
        // This counts errors that do not name the path as well, so the many refused recordings may
        // not log one each.
        EXPECT_EQ(LogCapture::instance().errors().size(), 1u);

        switch (c.change) {
        case Change::RenamedAway: {
            EXPECT_TRUE(besidePath(path).empty());
            // The moved file keeps every recording reported as saved, by itself.
            RawDatabase moved(away);
            EXPECT_EQ(moved.rows("PRAGMA integrity_check;"), std::vector<std::string>{"ok"});
            // Equality checks both directions: no result reported as saved is missing, and none
            // that was refused was stored after all.
            EXPECT_EQ(moved.scalar("SELECT COUNT(*) FROM scan_results;"), static_cast<std::int64_t>(saved));
            break;
        }
        case Change::Deleted: EXPECT_TRUE(besidePath(path).empty()); break;
        case Change::Replaced: {
            EXPECT_EQ(besidePath(path), std::vector<std::string>{path}) << "no log or index of ours beside it";
            RawDatabase restored(path);
            EXPECT_EQ(restored.rows("PRAGMA integrity_check;"), std::vector<std::string>{"ok"});
            // A single row, "theirs|25", also rules out a group for "ours".
            EXPECT_EQ(restored.rows("SELECT hostname, COUNT(*) FROM scan_results GROUP BY hostname;"),
                      std::vector<std::string>{"theirs|" + std::to_string(kTheirRows)});
            EXPECT_EQ(restored.scalar("SELECT COUNT(*) FROM targets;"), 0);
            break;
        }
        }
    }
}

// A manager that found its file gone answers like a closed one, and tells a
// listener that comes later at once.
TEST(DatabaseFileMoved, AfterwardsEveryOperationFailsAndALateListenerIsToldAtOnce)
{
    ScratchFolder folder;
    const std::string path = folder.file("tallowbrook.db");
    DatabaseManager db;
    ASSERT_TRUE(db.open(path));
    ASSERT_TRUE(db.initialize());
    ASSERT_TRUE(db.seedDefaultServices());
    ASSERT_TRUE(db.saveScanResult(recording("ours", 1)));
    ASSERT_EQ(std::remove(path.c_str()), 0);

    const Service web = makeHttpService("Web", 80, 200);
    // This is the first operation after the removal, so it is the one that has to discover it. The
    // checks that follow rely on that having happened.
    EXPECT_FALSE(db.addService(Service("Printer", Protocol::TCP, 9100, false)));
    EXPECT_TRUE(db.fileMoved());
    EXPECT_FALSE(db.isOpen());
    EXPECT_FALSE(db.updateService("HTTP Probe", web));
    EXPECT_FALSE(db.removeTarget("ours"));
    // The statement reads no table, so its failure comes from the state of the manager and not
    // from absent data.
    EXPECT_FALSE(db.exec("SELECT 1;"));
    EXPECT_TRUE(db.loadServices().empty());
    EXPECT_TRUE(db.loadLatestScanResults().empty());

    int told = 0;
    // The call itself has to run the listener, since nothing else happens before the count is
    // checked. The later close() must not run it a second time.
    db.setOnFileMoved([&told] { ++told; });
    EXPECT_EQ(told, 1);
    db.close();
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(besidePath(path).empty());
}
