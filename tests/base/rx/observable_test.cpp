// Cells: which writes notify, names, tracked and untracked reads.
#include "base/rx/observable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/rx/batch.h"
#include "base/rx/reaction.h"

using namespace base::rx;

namespace {

// `first` differs from the initial 0 in every row, so the first write notifies under either
// policy; only the outcome of `second` varies.
struct PolicyCase {
  const char* label;
  Notify policy;
  int first;
  int second;
  bool secondNotifies;
};

class NotifyPolicy : public testing::TestWithParam<PolicyCase> {};

// The run count goes 1 at set-up, 2 after the first write, then 3 or still 2. For AlwaysEqual the
// cell goes 0, 1, 1 and ends at 3 runs; for OnChangeEqual the same writes end at 2 and the last
// set() returns false.
TEST_P(NotifyPolicy, EqualWritesNotifyOnlyUnderAlways) {
  const auto& c = GetParam();
  Observable<int> cell(0, "cell", c.policy);
  int runs = 0;
  auto d = autorun([&] {
    cell.get();
    ++runs;
  });
  ASSERT_EQ(runs, 1);
  EXPECT_TRUE(cell.set(c.first));
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(cell.set(c.second), c.secondNotifies);
  EXPECT_EQ(runs, c.secondNotifies ? 3 : 2);
  EXPECT_EQ(cell.peek(), c.second);
}

INSTANTIATE_TEST_SUITE_P(Cells, NotifyPolicy,
                         testing::Values(PolicyCase{"OnChangeEqual", Notify::OnChange, 1, 1, false},
                                         PolicyCase{"OnChangeDifferent", Notify::OnChange, 1, 2, true},
                                         PolicyCase{"AlwaysEqual", Notify::Always, 1, 1, true},
                                         PolicyCase{"AlwaysDifferent", Notify::Always, 1, 2, true}),
                         [](const auto& info) { return std::string(info.param.label); });

// Has no operator==, so a cell of it cannot tell an equal write from a different one. Adding the
// operator would defeat the test below.
struct NoEquality {
  int v = 0;
};

TEST(Observable, ValuesWithoutEqualityAlwaysNotify) {
  Observable<NoEquality> cell;
  int runs = 0;
  auto d = autorun([&] {
    cell.get();
    ++runs;
  });
  // Same content as the default value, yet it counts as a change.
  cell.set(NoEquality{0});
  EXPECT_EQ(runs, 2);
}

TEST(Observable, UpdateChangesInPlaceAndNotifies) {
  Observable<std::vector<int>> cell(std::vector<int>{1});
  std::vector<std::size_t> sizes;
  auto d = autorun([&] { sizes.push_back(cell.get().size()); });
  // The callback gets the stored vector itself; the autorun sees sizes 1 and then 2 without a
  // set().
  cell.update([](std::vector<int>& v) { v.push_back(2); });
  EXPECT_EQ(sizes, (std::vector<std::size_t>{1, 2}));
}

TEST(Observable, CarriesItsDebugName) {
  Observable<std::string> oid(std::string(), "_ObservableRoomset.oid");
  EXPECT_EQ(oid.name(), "_ObservableRoomset.oid");
  oid.setName("renamed");
  EXPECT_EQ(oid.name(), "renamed");
  Observable<int> anonymous;
  EXPECT_EQ(anonymous.name(), "");
}

// Cells of one model type share each name; renaming or destroying one leaves the others' as they were.
TEST(Observable, CellsOfOneNameKeepItApart) {
  // Held by pointer so it can be destroyed while the other two cells, created with the same name,
  // live on.
  auto first = std::make_unique<Observable<int>>(1, "_ObservableRoom.label");
  Observable<int> second(2, "_ObservableRoom.label");
  Observable<int> third(3, "_ObservableRoom.label");
  third.setName("_ObservableRoom.oid");
  first.reset();
  EXPECT_EQ(second.name(), "_ObservableRoom.label");
  EXPECT_EQ(third.name(), "_ObservableRoom.oid");
  second.setName("");
  EXPECT_EQ(second.name(), "");
  // By now the first cell is gone, the third renamed and the second cleared, so no living cell
  // carries this name; a new one must still be able to take it.
  Observable<int> again(4, "_ObservableRoom.label");
  EXPECT_EQ(again.name(), "_ObservableRoom.label");
}

TEST(Observable, ObservedOnlyWhileAReactionReadsIt) {
  Observable<int> cell(1);
  EXPECT_FALSE(cell.observed());
  {
    // The Disposer's scope is the reaction's lifetime: leaving the block removes the only reader,
    // and the cell stops being observed.
    auto d = autorun([&] { cell.get(); });
    EXPECT_TRUE(cell.observed());
  }
  EXPECT_FALSE(cell.observed());
}

TEST(Observable, PeekAndOperatorsAreTheSameValue) {
  Observable<int> cell(3);
  EXPECT_EQ(cell(), 3);
  // Assigning a plain value writes into the cell, just as calling the cell reads it.
  cell = 4;
  EXPECT_EQ(cell.get(), 4);
  EXPECT_EQ(cell.peek(), 4);
}

TEST(Observable, PeekIsUntracked) {
  Observable<int> cell(1);
  int runs = 0;
  auto d = autorun([&] {
    // The run records no dependency, so the later write finds nothing to notify and the count
    // stays at 1.
    cell.peek();
    ++runs;
  });
  cell.set(2);
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(cell.observed());
}

}  // namespace
