// The prepared-statement cache behind DatabaseManager.
#include "core/statement_cache.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <utility>

namespace {

class StatementCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE t (v INTEGER); INSERT INTO t VALUES (1), (2), (3);", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
    }
    void TearDown() override
    {
        cache.clear();
        // Every statement is finalized: the connection closes cleanly.
        EXPECT_EQ(sqlite3_close(db), SQLITE_OK);
    }

    sqlite3* db = nullptr;
    StatementCache cache;
};

constexpr const char* kSelect = "SELECT v FROM t WHERE v >= ? ORDER BY v;";

TEST_F(StatementCacheTest, AStatementIsReusedAfterItsHandleIsGone)
{
    sqlite3_stmt* first = nullptr;
    {
        SqlStatement s = cache.acquire(db, kSelect);
        ASSERT_TRUE(s);
        first = s.get();
        ASSERT_TRUE(s.bindInt(1, 2));
        ASSERT_EQ(s.step(), SQLITE_ROW);  // left mid-way: reset when handed back
    }
    SqlStatement again = cache.acquire(db, kSelect);
    EXPECT_EQ(again.get(), first);
    // Bindings were cleared and the statement starts from the first row.
    ASSERT_EQ(again.step(), SQLITE_DONE);  // NULL parameter: no row
    again.release();
    SqlStatement third = cache.acquire(db, kSelect);
    third.bindInt(1, 1);
    ASSERT_EQ(third.step(), SQLITE_ROW);
    EXPECT_EQ(third.int64At(0), 1);
}

TEST_F(StatementCacheTest, ANestedUseGetsAStatementOfItsOwn)
{
    SqlStatement outer = cache.acquire(db, kSelect);
    outer.bindInt(1, 1);
    ASSERT_EQ(outer.step(), SQLITE_ROW);
    {
        SqlStatement inner = cache.acquire(db, kSelect);
        ASSERT_TRUE(inner);
        EXPECT_NE(inner.get(), outer.get());
        inner.bindInt(1, 3);
        ASSERT_EQ(inner.step(), SQLITE_ROW);
        EXPECT_EQ(inner.int64At(0), 3);
    }
    // The outer iteration goes on undisturbed.
    ASSERT_EQ(outer.step(), SQLITE_ROW);
    EXPECT_EQ(outer.int64At(0), 2);

    SqlStatement moved = std::move(outer);
    EXPECT_FALSE(outer);
    ASSERT_EQ(moved.step(), SQLITE_ROW);
    EXPECT_EQ(moved.int64At(0), 3);
}

TEST_F(StatementCacheTest, AFailedPrepareGivesAnEmptyHandle)
{
    SqlStatement bad = cache.acquire(db, "SELECT nothing FROM nowhere;");
    EXPECT_FALSE(bad);
    EXPECT_FALSE(bad.bindInt(1, 1));
    EXPECT_NE(bad.step(), SQLITE_ROW);
    EXPECT_EQ(bad.textAt(0), "");
    EXPECT_FALSE(cache.acquire(nullptr, kSelect));
}

}  // namespace
