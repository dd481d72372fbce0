#include <gtest/gtest.h>

#include "engine/base/callback.h"

using engine::CallbackList;
using engine::CallbackToken;

namespace {

TEST(CallbackList, EditsDuringDispatch) {
  CallbackList<int> list;
  std::vector<std::string> calls;
  CallbackToken b = 0, c = 0, added = 0;
  list.Add([&](int v) {
    calls.push_back("a" + std::to_string(v));
    list.Remove(b);  // removes a later entry: it must not run now
    if (!added) added = list.Add([&](int x) { calls.push_back("new" + std::to_string(x)); });
  });
  b = list.Add([&](int v) { calls.push_back("b" + std::to_string(v)); });
  c = list.Add([&](int v) {
    calls.push_back("c" + std::to_string(v));
    list.Remove(c);  // removes itself
  });
  list.Invoke(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"a1", "c1"}));  // the new entry waits for the next call
  calls.clear();
  list.Invoke(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"a2", "new2"}));
  EXPECT_EQ(list.Count(), 2u);
}

TEST(CallbackList, ClearDuringDispatchAndNestedInvoke) {
  CallbackList<> list;
  int n = 0;
  list.Add([&] {
    ++n;
    if (n == 1) list.Invoke();  // re-entrant call sees the same entries
  });
  list.Add([&] { list.Clear(); });
  list.Add([&] { n += 100; });  // cleared before it is reached
  list.Invoke();
  EXPECT_EQ(n, 2);
  EXPECT_TRUE(list.Empty());
  EXPECT_FALSE(list.Remove(12345));
  EXPECT_EQ(list.Add(nullptr), 0u);
}

}  // namespace
