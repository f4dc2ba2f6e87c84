// Lists, insertion-ordered maps and sets: tracked reads, notifying mutations, order.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/rx/batch.h"
#include "base/rx/computed.h"
#include "base/rx/observable_list.h"
#include "base/rx/observable_map.h"
#include "base/rx/observable_set.h"
#include "base/rx/reaction.h"

using namespace base::rx;

namespace {

using Entries = std::vector<std::pair<std::string, int>>;

// Copies the entries in iteration order. Called inside an autorun, it also serves as a tracked
// read of the whole map.
template <class Map>
Entries entriesOf(const Map& m) {
  Entries out;
  for (const auto& [k, v] : m) out.emplace_back(k, v);
  return out;
}

// ---- list ----

TEST(ObservableList, MutationsNotifyReadersOfTheList) {
  ObservableList<int> list({1, 2}, "list");
  std::vector<std::vector<int>> seen;
  auto d = autorun([&] { seen.push_back(list.toVector()); });
  list.push_back(3);
  // The index comes first, then the value: this puts 0 in front of {1, 2, 3}.
  list.insert(0, 0);
  list.set(1, 10);
  list.set(1, 10);  // equal: nothing
  list.removeAt(0);
  // Removes by value, whereas removeAt above takes an index: {10, 2, 3} becomes {10, 2}.
  list.remove(3);
  list.removeWhere([](int v) { return v > 5; });
  list.clear();
  // Eight snapshots: the first run and one for each of the seven calls that changed something. The
  // second set(1, 10) leaves no entry.
  EXPECT_EQ(seen, (std::vector<std::vector<int>>{
                      {1, 2}, {1, 2, 3}, {0, 1, 2, 3}, {0, 10, 2, 3}, {10, 2, 3}, {10, 2}, {2}, {}}));
}

TEST(ObservableList, ReplaceAllNotifiesOnceAndNotForEqualContent) {
  ObservableList<std::string> list({"a"});
  int runs = 0;
  auto d = autorun([&] {
    // The loop body does nothing; iterating is what makes the autorun depend on the list.
    for (const auto& s : list) (void)s;
    ++runs;
  });
  // Three new elements count as one change, so runs goes from 1 to 2, not to 4.
  list.replaceAll({"x", "y", "z"});
  EXPECT_EQ(runs, 2);
  list.replaceAll({"x", "y", "z"});
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(list.peek(), (std::vector<std::string>{"x", "y", "z"}));
}

TEST(ObservableList, ReadsAreTracked) {
  ObservableList<int> list({5, 6});
  struct Read {
    const char* what;
    std::function<int()> read;
  };
  // Each way of reading gets an autorun of its own, so a read that failed to track would be named
  // in the failure.
  const std::vector<Read> reads = {
      {"size", [&] { return static_cast<int>(list.size()); }},
      {"at", [&] { return list.at(0); }},
      {"index", [&] { return list[1]; }},
      {"front", [&] { return list.front(); }},
      {"contains", [&] { return list.contains(7) ? 1 : 0; }},
      {"iteration",
       [&] {
         int sum = 0;
         for (int v : list) sum += v;
         return sum;
       }},
  };
  for (const auto& r : reads) {
    int runs = 0;
    auto d = autorun([&] {
      r.read();
      ++runs;
    });
    // Putting 7 in front changes every result in the table: size 2 to 3, at(0) and front 5 to 7,
    // index 1 from 6 to 5, contains(7) to true, and the sum 11 to 18.
    list.insert(0, 7);
    EXPECT_EQ(runs, 2) << r.what;
    // Restores {5, 6} for the next entry.
    list.removeAt(0);
  }
  EXPECT_THROW(list.at(9), std::out_of_range);
}

// ---- map ----

TEST(ObservableMap, KeepsFirstInsertionOrderAndReplaceKeepsPosition) {
  ObservableMap<std::string, int> m;
  m.set("b", 1);
  m.set("a", 2);
  m.set("c", 3);
  m.set("a", 20);  // replace: stays second
  EXPECT_EQ(entriesOf(m), (Entries{{"b", 1}, {"a", 20}, {"c", 3}}));
  EXPECT_EQ(m.keys(), (std::vector<std::string>{"b", "a", "c"}));
  EXPECT_EQ(m.values(), (std::vector<int>{1, 20, 3}));
  m.erase("b");
  m.set("b", 4);  // erased and inserted again: goes last
  EXPECT_EQ(entriesOf(m), (Entries{{"a", 20}, {"c", 3}, {"b", 4}}));
  // The old entries go, and the order is that of the new ones.
  m.replaceAll({{"z", 1}, {"y", 2}});
  EXPECT_EQ(entriesOf(m), (Entries{{"z", 1}, {"y", 2}}));
}

TEST(ObservableMap, ReadingAMissingKeyDependsOnItsLaterInsertion) {
  ObservableMap<std::string, int> m({{"present", 1}}, "map");
  std::vector<int> seen;
  auto d = autorun([&] {
    // get returns null for a missing key but still registers the reader for it; without that, the
    // later insertion would go unnoticed.
    const int* v = m.get("later");
    seen.push_back(v ? *v : -1);
  });
  EXPECT_EQ(seen, (std::vector<int>{-1}));
  m.set("later", 7);
  EXPECT_EQ(seen, (std::vector<int>{-1, 7}));
  m.erase("later");
  EXPECT_EQ(seen, (std::vector<int>{-1, 7, -1}));
}

TEST(ObservableMap, ContainsOfAMissingKeyDependsOnItsInsertion) {
  ObservableMap<std::string, int> m;
  Computed<bool> has([&] { return m.contains("k"); });
  std::vector<bool> seen;
  // fireImmediately reports the starting false as well, which a plain reaction would leave out.
  auto d = reaction([&] { return has.get(); }, [&](bool v) { seen.push_back(v); }, {.fireImmediately = true});
  m.set("k", 1);
  // clear has to notify the readers of single keys too, not only those of the whole map.
  m.clear();
  EXPECT_EQ(seen, (std::vector<bool>{false, true, false}));
}

TEST(ObservableMap, LookupsDependOnlyOnTheirKey) {
  ObservableMap<std::string, int> m({{"a", 1}, {"b", 2}});
  int runs = 0;
  auto d = autorun([&] {
    m.getOr("a", 0);
    m.contains("missing");
    ++runs;
  });
  // One watch for "a" and one for "missing": asking for an absent key creates a watch as well.
  EXPECT_EQ(m.watchedKeyCount(), 2u);
  m.set("b", 3);
  m.set("c", 4);
  m.erase("b");
  // Changing b, adding c and erasing b touch neither watched key, so the first run is still the
  // only one.
  EXPECT_EQ(runs, 1);
  m.set("a", 1);  // equal value
  EXPECT_EQ(runs, 1);
  m.set("a", 5);
  EXPECT_EQ(runs, 2);
  d.dispose();
  EXPECT_EQ(m.watchedKeyCount(), 0u);  // key watches go with their readers
}

TEST(ObservableMap, HasKeyDependsOnPresenceNotValue) {
  ObservableMap<std::string, int> m({{"a", 1}});
  std::vector<bool> seen;
  auto d = autorun([&] { seen.push_back(m.hasKey("a")); });
  m.set("a", 2);  // a new value: contains() would re-run, hasKey() does not
  EXPECT_EQ(seen, (std::vector<bool>{true}));
  // There is no batch around the two calls, so the absence in between is seen as a run of its own.
  m.erase("a");
  m.set("a", 3);
  EXPECT_EQ(seen, (std::vector<bool>{true, false, true}));
}

TEST(ObservableMap, WholeMapReadsFollowTheirScope) {
  ObservableMap<std::string, int> m({{"a", 1}});
  int sizeRuns = 0;
  int iterationRuns = 0;
  auto s = autorun([&] {
    m.size();
    ++sizeRuns;
  });
  auto i = autorun([&] {
    entriesOf(m);
    ++iterationRuns;
  });
  m.set("a", 2);  // a value change: the key set is the same
  EXPECT_EQ(sizeRuns, 1);
  EXPECT_EQ(iterationRuns, 2);
  m.set("b", 1);
  EXPECT_EQ(sizeRuns, 2);
  EXPECT_EQ(iterationRuns, 3);
  // The callback edits the value in place through a reference, and the map still notifies:
  // iteration runs a fourth time.
  m.update("b", [](int& v) { v += 1; });
  EXPECT_EQ(*m.get("b"), 2);
  EXPECT_EQ(iterationRuns, 4);
}

// A map of a few keys is scanned, a larger one indexed: lookups, order and per-key tracking agree with a plain
// model as the map grows past the bound, shrinks below it and is cleared.
TEST(ObservableMap, LookupsAndOrderHoldAcrossTheIndexBound) {
  ObservableMap<std::string, int> m;
  // The expected content in insertion order. Every change to the map is repeated here by hand.
  Entries model;
  auto check = [&](const char* step) {
    EXPECT_EQ(entriesOf(m), model) << step;
    for (const auto& [k, v] : model) {
      ASSERT_NE(m.get(k), nullptr) << step << " " << k;
      EXPECT_EQ(*m.get(k), v) << step << " " << k;
    }
    EXPECT_EQ(m.get("absent"), nullptr) << step;
  };
  // Erases from map and model together so that the two cannot drift apart.
  auto erase = [&](const std::string& k) {
    m.erase(k);
    std::erase_if(model, [&](const auto& e) { return e.first == k; });
  };
  int runs = 0;
  auto d = autorun([&] {
    // Watches one key through the whole test; k15 is absent at first, so the first run gets the
    // default 0.
    m.getOr("k15", 0);
    ++runs;
  });
  for (int i = 0; i < 20; ++i) {
    m.set("k" + std::to_string(i), i);
    model.emplace_back("k" + std::to_string(i), i);
  }
  check("grown");
  EXPECT_EQ(runs, 2);  // the watched key's insertion, not the others'
  m.set("k3", 30);
  // Position 3 holds k3 only because nothing has been erased yet; a replaced value keeps its
  // place.
  model[3].second = 30;
  check("replaced");
  // Ten even keys go, then the odd ones from k1 to k13. That leaves k15, k17 and k19, so the
  // watched key survives and its autorun does not run.
  for (int i = 0; i < 20; i += 2) erase("k" + std::to_string(i));
  for (int i = 1; i < 15; i += 2) erase("k" + std::to_string(i));
  check("shrunk");
  m.set("k0", 7);
  model.emplace_back("k0", 7);
  check("re-added at the end");
  m.set("k15", 1);
  // The run count stayed at 2 through all the erasing; only the change of k15 from 15 to 1 makes
  // it 3, and the clear below makes it 4.
  EXPECT_EQ(runs, 3);
  m.clear();
  model.clear();
  check("cleared");
  EXPECT_EQ(runs, 4);
  for (int i = 0; i < 3; ++i) {
    m.set("k" + std::to_string(i), i);
    model.emplace_back("k" + std::to_string(i), i);
  }
  check("small again");
}

TEST(ObservableMap, AccessorsAgree) {
  ObservableMap<int, std::string> m;
  m.put(1, "one");
  EXPECT_EQ(m.at(1), "one");
  EXPECT_THROW(m.at(2), std::out_of_range);
  // A missing key throws from at, gives nullopt from lookup and a null pointer from get.
  EXPECT_EQ(m.lookup(2), std::nullopt);
  EXPECT_EQ(m.lookup(1), std::optional<std::string>("one"));
  // Compares pointers: both must lead to the same stored value, not to copies.
  EXPECT_EQ(m.find(1), m.get(1));
  EXPECT_FALSE(m.empty());
  EXPECT_FALSE(m.erase(2));
  EXPECT_EQ(m.size(), 1u);
}

// ---- set ----

TEST(ObservableSet, InsertionOrderedAndMutationsNotify) {
  ObservableSet<std::string> s({"b", "a"}, "set");
  std::vector<std::vector<std::string>> seen;
  auto d = autorun([&] { seen.push_back(s.values()); });
  EXPECT_TRUE(s.insert("c"));
  EXPECT_FALSE(s.insert("a"));  // already there: nothing
  EXPECT_TRUE(s.erase("b"));
  EXPECT_FALSE(s.erase("zz"));
  s.replaceAll({"a", "c"});  // same content and order: nothing
  // The second "x" is dropped and the first keeps its place, giving {"x", "a"} in a single
  // notification.
  s.replaceAll({"x", "x", "a"});
  EXPECT_EQ(seen, (std::vector<std::vector<std::string>>{{"b", "a"}, {"b", "a", "c"}, {"a", "c"}, {"x", "a"}}));
}

TEST(ObservableSet, ContainsOfAMissingElementDependsOnItsInsertion) {
  ObservableSet<int> s;
  std::vector<bool> seen;
  auto d = autorun([&] { seen.push_back(s.contains(3)); });
  // The reader asked for 3 while it was absent, so its insertion, and later the clear, must each
  // run it again.
  s.insert(3);
  s.clear();
  EXPECT_EQ(seen, (std::vector<bool>{false, true, false}));
}

}  // namespace
