// Changes grouped in a PrefStore::Transaction reach the file in one commit or not at
// all, and the values read back follow the file.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "engine/prefs/pref_store.h"
#include "tests/engine/prefs/test_support.h"

namespace {

using prefs_test::LogCapture;
using prefs_test::QueryText;
using prefs_test::TempFolder;
using Tx = engine::PrefStore::Transaction;

// Reads the write generation from the file header, which goes up by one per commit, over a
// separate connection so the store can stay open. If the query fails, QueryText returns an empty
// string and std::stoi throws, which fails the test.
int Commits(const std::string& dir) { return std::stoi(QueryText(dir + "/prefs.sqlite", "PRAGMA user_version")); }

// One scenario: what to do inside transactions, and the values and number of commits that must
// result.
struct TxCase {
  const char* name;
  // Runs on a store holding a = 1.
  std::function<void(engine::PrefStore&)> body;
  int a, b;     // expected afterwards, in memory and in the file; -1: absent
  int commits;  // commits the body made
};

const TxCase kCases[] = {
    {"committed group",
     [](engine::PrefStore& s) {
       Tx t(s);
       EXPECT_TRUE(s.SetInt("a", 2));
       EXPECT_TRUE(s.SetInt("b", 3));
       EXPECT_EQ(s.GetInt("a"), 2);  // reads inside see the pending change
       EXPECT_TRUE(s.HasKey("b"));
       // Both writes reach the file here, which is why two changes count as one commit.
       EXPECT_TRUE(t.Commit());
     },
     2, 3, 1},
    {"scope left without commit",
     [](engine::PrefStore& s) {
       // Leaving the scope without Commit runs the destructor, which rolls back: a returns to 1
       // and b disappears.
       Tx t(s);
       s.SetInt("a", 2);
       s.SetInt("b", 3);
     },
     1, -1, 0},
    {"exception out of the scope",
     [](engine::PrefStore& s) {
       try {
         Tx t(s);
         s.SetInt("a", 2);
         s.SetInt("b", 3);
         // Unwinding destroys the transaction before the handler runs, so the rollback is already
         // done when the exception is caught.
         throw std::runtime_error("out");
       } catch (const std::runtime_error&) {
       }
     },
     1, -1, 0},
    {"nested scopes commit once",
     [](engine::PrefStore& s) {
       Tx outer(s);
       s.SetInt("a", 2);
       {
         Tx inner(s);
         s.SetInt("b", 3);
         // Reports success but writes nothing to the file yet; the single commit comes from the
         // outer scope.
         EXPECT_TRUE(inner.Commit());
       }
       EXPECT_EQ(s.GetInt("b"), 3);
       EXPECT_TRUE(outer.Commit());
     },
     2, 3, 1},
    {"inner scope rolled back takes the outer one with it",
     [](engine::PrefStore& s) {
       Tx outer(s);
       s.SetInt("a", 2);
       {
         Tx inner(s);
         s.SetInt("b", 3);
       }
       // The inner scope ended without Commit, which dooms the whole group: the outer Commit
       // returns false and its own a = 2 is undone as well.
       EXPECT_FALSE(outer.Commit());
     },
     1, -1, 0},
    {"deletes rolled back",
     [](engine::PrefStore& s) {
       Tx t(s);
       s.DeleteKey("a");
       EXPECT_FALSE(s.HasKey("a"));
       s.SetInt("b", 3);
       // Removes the pending b too. The rollback then has to bring back a = 1 after both a single
       // delete and a full one.
       s.DeleteAll();
       EXPECT_FALSE(s.HasKey("b"));
     },
     1, -1, 0},
    {"unchanged value in a group is no commit at all",
     [](engine::PrefStore& s) {
       Tx t(s);
       // The store already holds a = 1, so the call succeeds with nothing to write and the write
       // generation stays put.
       EXPECT_TRUE(s.SetInt("a", 1));
       EXPECT_TRUE(t.Commit());
     },
     1, -1, 0},
};

// Passing -1 as the default lets one comparison cover both outcomes, since -1 in the table stands
// for an absent key and no case stores it.
void ExpectValues(const engine::PrefStore& s, int a, int b) {
  EXPECT_EQ(s.GetInt("a", -1), a);
  EXPECT_EQ(s.GetInt("b", -1), b);
}

TEST(PrefStoreTransaction, GroupReachesTheFileWholeOrNotAtAll) {
  for (const TxCase& c : kCases) {
    SCOPED_TRACE(c.name);
    TempFolder tmp;
    engine::PrefStore s;
    ASSERT_TRUE(s.Open(tmp.path()));
    ASSERT_TRUE(s.SetInt("a", 1));
    // Taken after the setup write, so the difference below counts only the commits made by the
    // body.
    const int before = Commits(tmp.path());
    c.body(s);
    ExpectValues(s, c.a, c.b);
    EXPECT_EQ(Commits(tmp.path()) - before, c.commits);
    s.Close();
    // The same values are expected again from the file, which catches a rollback done in memory
    // only, or a commit that never got there.
    ASSERT_TRUE(s.Open(tmp.path()));
    ExpectValues(s, c.a, c.b);
    // Plain writes after a group commit on their own again.
    EXPECT_TRUE(s.SetInt("c", 9));
    s.Close();
    ASSERT_TRUE(s.Open(tmp.path()));
    EXPECT_EQ(s.GetInt("c"), 9);
  }
}

// With no file, rollback still restores the earlier value (2 back to 1). Commit returns false but
// keeps the 3 in memory.
TEST(PrefStoreTransaction, MemoryOnlyStoreRollsBackTooAndKeepsCommittedValuesForTheRun) {
  LogCapture log;
  engine::PrefStore s;  // never opened
  s.SetInt("a", 1);
  {
    Tx t(s);
    s.SetInt("a", 2);
  }
  EXPECT_EQ(s.GetInt("a"), 1);
  {
    Tx t(s);
    s.SetInt("a", 3);
    EXPECT_FALSE(t.Commit());  // nothing reached a file
  }
  EXPECT_EQ(s.GetInt("a"), 3);
}

TEST(PrefStoreTransaction, ScopeOutlivingACloseEndsNothingLater) {
  TempFolder tmp;
  engine::PrefStore s;
  ASSERT_TRUE(s.Open(tmp.path()));
  {
    Tx stale(s);
    s.SetInt("a", 1);
    // Closing inside the group drops its pending a = 1, and the transaction object lives on with
    // nothing to commit.
    s.Close();
    ASSERT_TRUE(s.Open(tmp.path()));
    EXPECT_FALSE(s.HasKey("a"));
    EXPECT_TRUE(s.SetInt("b", 2));  // a plain write again, not part of the dead group
    // The stale scope must neither report success nor, when it is destroyed just below, roll back
    // the b written after the reopen.
    EXPECT_FALSE(stale.Commit());
  }
  // Declared after the store, so it is destroyed first and its destructor still finds a live
  // store.
  Tx t(s);
  s.SetInt("c", 3);
  EXPECT_TRUE(t.Commit());
  s.Close();
  ASSERT_TRUE(s.Open(tmp.path()));
  EXPECT_EQ(s.GetInt("b"), 2);
  EXPECT_EQ(s.GetInt("c"), 3);
  EXPECT_FALSE(s.HasKey("a"));
}

}  // namespace
