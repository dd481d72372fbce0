/*
 * Checks that the serializable containers and the mappings built on them survive JSON round trips
 * and bad input. A dictionary lives in two forms: a live table used for lookups, and optional key
 * and value arrays that carry it to and from storage. The before-store step fills the arrays from
 * the table, and the after-load step rebuilds the table and drops the arrays, unless they don't
 * match. In that case they stay pending, and saves write them back instead of the table. Later
 * tests cover the sequence containers, the set, single-value storage and the mappings.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/serialization/collections.h"
#include "core/serialization/collections_json.h"
#include "core/serialization/mappings.h"
#include "engine/base/log.h"

using namespace VarnelFPSRuntime::CoreModules::Serialization::Collections;
using VarnelFPSRuntime::CoreModules::ScriptableMappingArray;
using VarnelFPSRuntime::CoreModules::ScriptableMappingDictionary;
using nlohmann::json;

namespace {

// Named forms, declared the way gameplay code declares them.
enum class Surface { Concrete = 0, Metal = 1, Wood = 2 };
// Adds no members of its own, so the JSON conversion has to work through the base class for
// derived types like this one.
struct FootstepDictionary : SerializableDictionary<Surface, std::string> {};
struct FootstepMapping : ScriptableMappingDictionary<FootstepDictionary, Surface, std::string> {};
// Used by the missing-key test alone, so lookups in the other tests here can't disturb its count
// of logged lines.
struct MissingKeyProbeDictionary : SerializableDictionary<int, int> {};
struct MissingKeyProbeMapping : ScriptableMappingDictionary<MissingKeyProbeDictionary, int, int> {};

using StringIntDictionary = SerializableDictionary<std::string, int>;

// Silences the console because the tests feed in damaged data on purpose. The switch is global, so
// TearDown must turn it back on for whatever runs next.
class Serialization : public ::testing::Test {
 protected:
  void SetUp() override { engine::log::SetConsoleEnabled(false); }
  void TearDown() override { engine::log::SetConsoleEnabled(true); }
};

}  // namespace

TEST_F(Serialization, DictionaryLoadRules) {
  struct Case {
    const char* name;
    // An empty optional means the array was not stored at all, which is a different case from a
    // stored array with no elements.
    std::optional<std::vector<std::string>> keys;
    std::optional<std::vector<int>> values;
    std::vector<std::pair<std::string, int>> expected;  // dictionary after the load
    bool arraysRemain;
  } cases[] = {
      {"pairs", {{"a", "b"}}, {{1, 2}}, {{"a", 1}, {"b", 2}}, false},
      {"duplicate key: first wins", {{"a", "b", "a"}}, {{1, 2, 3}}, {{"a", 1}, {"b", 2}}, false},
      {"lengths differ", {{"a", "b"}}, {{1}}, {{"old", 9}}, true},
      {"values missing", {{"a"}}, std::nullopt, {{"old", 9}}, true},
      {"nothing stored", std::nullopt, std::nullopt, {{"old", 9}}, false},
      {"empty arrays", {{}}, {{}}, {}, false},
  };
  for (const auto& c : cases) {
    StringIntDictionary d;
    // Seeds the table so the outcomes can be told apart: "old" still present means the load left
    // the table alone, while an empty result means it was replaced with nothing.
    d.Add("old", 9);
    d.SetKeys(c.keys);
    d.SetValues(c.values);
    // Pairs are applied in order. For keys a, b, a and values 1, 2, 3 the third pair is dropped,
    // so a keeps 1, and the load still counts as successful.
    d.OnAfterDeserialize();
    // The comparison depends on iteration in key order, so the expected pairs are listed in that
    // order.
    std::vector<std::pair<std::string, int>> got(d.GetDictionary().begin(), d.GetDictionary().end());
    EXPECT_EQ(got, c.expected) << c.name;
    // One leftover array is enough to count as pending: with values missing, the keys alone must
    // be kept.
    EXPECT_EQ(d.GetKeys().has_value() || d.GetValues().has_value(), c.arraysRemain) << c.name;
    EXPECT_EQ(d.HasPendingStoredArrays(), c.arraysRemain) << c.name;
  }
}

// A damaged file must survive a load-and-save cycle instead of being replaced by the
// empty dictionary the load produced.
TEST_F(Serialization, MismatchedDictionaryKeepsItsDataOverASave) {
  // Three keys against two values can't be paired up, so the table stays empty and both arrays are
  // kept.
  const json damaged = json::parse(R"({"keys": ["a", "b", "c"], "values": [1, 2]})");
  StringIntDictionary d = damaged.get<StringIntDictionary>();
  EXPECT_EQ(d.Count(), 0u);
  EXPECT_TRUE(d.HasPendingStoredArrays());

  // Changes the live table only. If the before-store step rebuilt the arrays now, a, b and c would
  // be replaced by this single entry.
  d.Add("added-meanwhile", 5);
  d.OnBeforeSerialize();
  EXPECT_EQ(d.GetKeys(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(d.GetValues(), (std::vector<int>{1, 2}));
  EXPECT_EQ(json(d), damaged) << "the save writes the pending arrays back unchanged";

  // Repaired data applies on the next load and ends the pending state.
  d.SetValues(std::vector<int>{1, 2, 3});
  // Three keys now meet three values, so the load replaces the whole table. "added-meanwhile" is
  // gone, which is why the count is 3 and not 4.
  d.OnAfterDeserialize();
  EXPECT_FALSE(d.HasPendingStoredArrays());
  EXPECT_EQ(d.Count(), 3u);
  EXPECT_EQ(json(d), json::parse(R"({"keys": ["a", "b", "c"], "values": [1, 2, 3]})"));

  // Or the arrays are given up on deliberately, and the table is saved again.
  StringIntDictionary e = damaged.get<StringIntDictionary>();
  e.Add("x", 1);
  e.DiscardPendingStoredArrays();
  // With nothing pending, the conversion fills the arrays from the table again.
  EXPECT_EQ(json(e), json::parse(R"({"keys": ["x"], "values": [1]})"));
}

TEST_F(Serialization, DictionaryJsonRoundTripAndOperations) {
  FootstepDictionary d;
  EXPECT_TRUE(d.Add(Surface::Wood, "wood.wav"));
  EXPECT_TRUE(d.Add(Surface::Concrete, "concrete.wav"));
  EXPECT_FALSE(d.Add(Surface::Wood, "other.wav")) << "existing key is kept";
  EXPECT_EQ(*d.Find(Surface::Wood), "wood.wav");
  EXPECT_TRUE(d.ContainsValue("concrete.wav"));
  std::string out;
  EXPECT_FALSE(d.TryGetValue(Surface::Metal, out));

  const json j = d;  // runs the before-store step on the named form
  // Wood was added first but has value 2, so it follows Concrete with value 0. The enum is stored
  // as its number.
  EXPECT_EQ(j, json::parse(R"({"keys": [0, 2], "values": ["concrete.wav", "wood.wav"]})")) << "key order";
  ASSERT_TRUE(d.GetKeys().has_value()) << "writing leaves the stored form in place";
  const FootstepDictionary back = j.get<FootstepDictionary>();
  EXPECT_EQ(back.GetDictionary(), d.GetDictionary());
  EXPECT_FALSE(back.GetKeys().has_value()) << "a successful load drops the arrays";

  // Malformed input never throws; the bad field counts as not stored.
  StringIntDictionary bad;
  EXPECT_NO_THROW(bad = json::parse(R"({"keys": "nope", "values": [1]})").get<StringIntDictionary>());
  // The string under "keys" is ignored while "values" was read, so one array stands alone and the
  // dictionary is pending.
  EXPECT_TRUE(bad.HasPendingStoredArrays());
  EXPECT_NO_THROW(bad = json::parse("42").get<StringIntDictionary>());
  EXPECT_NO_THROW(bad = json::parse(R"({"keys": [1, 2], "values": [1, 2]})").get<StringIntDictionary>());
}

TEST_F(Serialization, SequenceContainersRoundTrip) {
  SerializableStack<int> stack;
  for (int i : {1, 2, 3}) stack.Push(i);  // 3 on top
  const json js = stack;
  EXPECT_EQ(js, json::parse(R"({"values": [3, 2, 1]})")) << "stored top to bottom";
  SerializableStack<int> stackBack = js.get<SerializableStack<int>>();
  // Values are written top first and read back as if pushed in that order: 3, 2, 1 leaves 1 on
  // top. Two round trips would restore the original order.
  EXPECT_EQ(stackBack.ToArray(), (std::vector<int>{1, 2, 3})) << "a round trip reverses the stack";
  EXPECT_EQ(*stackBack.Pop(), 1);

  SerializableQueue<std::string> queue;
  queue.Enqueue("first");
  queue.Enqueue("second");
  SerializableQueue<std::string> queueBack = json(queue).get<SerializableQueue<std::string>>();
  EXPECT_EQ(*queueBack.Dequeue(), "first");
  EXPECT_EQ(*queueBack.Peek(), "second");
  queueBack.Dequeue();
  // On an empty queue Dequeue gives an empty optional, while Peek gives a null pointer.
  EXPECT_FALSE(queueBack.Dequeue().has_value());
  EXPECT_EQ(queueBack.Peek(), nullptr);

  SerializableLinkedList<int> list;
  list.AddLast(2);
  list.AddFirst(1);
  // The list grows from 1, 2 to 1, 2, 4, then 3 goes in before the 4. Inserting after End()
  // appends instead of failing.
  list.AddAfter(list.Find(2), 4);
  list.AddBefore(list.Find(4), 3);
  list.AddAfter(list.End(), 5);
  EXPECT_EQ(list.ToArray(), (std::vector<int>{1, 2, 3, 4, 5}));
  SerializableLinkedList<int> listBack = json(list).get<SerializableLinkedList<int>>();
  EXPECT_EQ(listBack.ToArray(), list.ToArray());
  EXPECT_TRUE(listBack.Remove(3));
  EXPECT_FALSE(listBack.Remove(3));
  SerializableLinkedList<int> empty;
  EXPECT_FALSE(empty.RemoveFirst());
  EXPECT_FALSE(empty.RemoveLast());
  EXPECT_EQ(empty.First(), nullptr);

  SerializableHashSet<std::string> set;
  set.Add("b");
  set.Add("a");
  EXPECT_FALSE(set.Add("a"));
  EXPECT_EQ(json(set), json::parse(R"({"keys": ["a", "b"]})"));
  SerializableHashSet<std::string> setBack = json(set).get<SerializableHashSet<std::string>>();
  EXPECT_TRUE(setBack.Contains("a"));
  EXPECT_EQ(setBack.RemoveWhere([](const std::string& s) { return s == "b"; }), 1u);
  EXPECT_EQ(setBack.Count(), 1u);

  int buffer[3] = {0, 0, 0};
  // Checked before the stack copy, and refused as a whole because list still holds five items; the
  // removals above were made on listBack.
  EXPECT_TRUE(list.CopyTo(std::span<int>(buffer), 0) == false) << "five items do not fit in three";
  // Converting the stack to JSON did not consume it, so its three items still fit, top first.
  EXPECT_TRUE(stack.CopyTo(std::span<int>(buffer), 0));
  EXPECT_EQ(buffer[0], 3);

  SerializationStorage<int> storage(17);
  // The storage is written as the bare value, with no object around it.
  EXPECT_EQ(json(storage), json(17));
  EXPECT_EQ(json(17).get<SerializationStorage<int>>().GetStorageData(), 17);
  SerializationStorage<int> kept(4);
  EXPECT_NO_THROW(kept = json("text").get<SerializationStorage<int>>());
}

TEST_F(Serialization, MappingsNeverCrashOnBadIndexOrKey) {
  ScriptableMappingArray<float> array;
  array.SetMappingValues({0.5f, 1.5f});
  EXPECT_EQ(array.GetMappingValue(1), 1.5f);
  EXPECT_FALSE(array.GetMappingValue(2).has_value());
  EXPECT_FALSE(array.GetMappingValue(-1).has_value());
  // Setting past the end is refused and does not grow the array, so the length is still 2 below.
  EXPECT_FALSE(array.SetMappingValue(2, 9.f));
  EXPECT_TRUE(array.SetMappingValue(0, 9.f));
  EXPECT_EQ(array.GetMappingValues(), (std::vector<float>{9.f, 1.5f}));
  EXPECT_EQ(array.GetMappingLength(), 2);
  EXPECT_EQ(json(array).get<ScriptableMappingArray<float>>().GetMappingValues(), array.GetMappingValues());

  FootstepMapping mapping;
  EXPECT_TRUE(mapping.Add(Surface::Metal, "metal.wav"));
  EXPECT_FALSE(mapping.Add(Surface::Metal, "other.wav"));
  EXPECT_EQ(mapping.GetValue(Surface::Metal), "metal.wav");
  // Unlike Add, SetValue overwrites an existing key, and it also inserts a missing one, as the
  // next line does with Wood.
  mapping.SetValue(Surface::Metal, "clang.wav");
  mapping.SetValue(Surface::Wood, "wood.wav");
  EXPECT_EQ(mapping.GetMappingLength(), 2);
  const FootstepMapping back = json(mapping).get<FootstepMapping>();
  EXPECT_EQ(back.GetMapping().GetDictionary(), mapping.GetMapping().GetDictionary());
  EXPECT_TRUE(mapping.Remove(Surface::Wood));
  mapping.ClearMapping();
  EXPECT_FALSE(mapping.ContainsKey(Surface::Metal));

  // A missing key gives a default value, and only the first miss is logged.
  int lines = 0;
  // The listener captures a local by reference, so it must be removed before this test returns.
  // The checks in between are EXPECTs, which carry on after a failure and still reach the removal.
  const uint64_t token = engine::log::AddListener([&](engine::LogLevel level, std::string_view) {
    if (level >= engine::LogLevel::Warning) ++lines;
  });
  MissingKeyProbeMapping probe;
  probe.Add(1, 10);
  // Keys 2 and 3 are both missing, yet one line is logged in total, so the limit is not counted
  // per key.
  EXPECT_EQ(probe.GetValue(2), 0);
  EXPECT_EQ(probe.GetValue(3), 0);
  EXPECT_EQ(probe.GetValue(1), 10);
  engine::log::RemoveListener(token);
  EXPECT_EQ(lines, 1);
}
