#include "ulvi_common/core/stores/popup_store.h"

#include <gtest/gtest.h>

#include "base/async/manual_scheduler.h"
#include "base/rx/reaction.h"

namespace ulvi {
namespace {

using namespace std::chrono_literals;

class PopupStoreTest : public ::testing::Test {
 protected:
  base::async::ManualScheduler manual;
  PopupStore store{manual};
};

TEST_F(PopupStoreTest, EachTypeStaysForItsDelay) {
  struct Row {
    void (PopupStore::*show)(std::string);
    TevraPopupType type;
    std::chrono::milliseconds stays;
  };
  for (const Row& row : {Row{&PopupStore::showError, TevraPopupType::error, 8000ms},
                         Row{&PopupStore::showInfo, TevraPopupType::info, 3000ms},
                         Row{&PopupStore::showSuccess, TevraPopupType::success, 3000ms}}) {
    SCOPED_TRACE(toString(row.type));
    (store.*row.show)("saved");
    EXPECT_EQ(store.type(), row.type);
    manual.advance(row.stays - 1ms);
    EXPECT_EQ(store.message(), "saved");
    manual.advance(1ms);
    EXPECT_EQ(store.message(), "");
    EXPECT_EQ(store.type(), TevraPopupType::info);
  }
}

TEST_F(PopupStoreTest, NewPopupReplacesTheShownOneAndRestartsTheDelay) {
  store.showInfo("first");
  manual.advance(2000ms);
  store.showError("second");
  manual.advance(1000ms);  // the first popup's timer would have fired here
  EXPECT_EQ(store.message(), "second");
  EXPECT_EQ(store.type(), TevraPopupType::error);
  manual.advance(6999ms);
  EXPECT_EQ(store.message(), "second");
  manual.advance(1ms);
  EXPECT_EQ(store.message(), "");
  EXPECT_EQ(manual.pendingCount(), 0u);
}

TEST_F(PopupStoreTest, ResetHidesAtOnceAndCancelsTheTimer) {
  store.showError("failed");
  manual.advance(1000ms);
  store.reset();
  EXPECT_EQ(store.message(), "");
  EXPECT_EQ(store.type(), TevraPopupType::info);
  EXPECT_EQ(manual.pendingCount(), 0u);

  // A popup shown afterwards is not cut short by the cancelled timer.
  store.showSuccess("done");
  manual.advance(2999ms);
  EXPECT_EQ(store.message(), "done");
}

TEST_F(PopupStoreTest, DisposeStopsTheTimerAndKeepsTheFields) {
  store.showError("kept");
  store.dispose();
  manual.advance(10000ms);
  EXPECT_EQ(store.message(), "kept");
  EXPECT_EQ(store.type(), TevraPopupType::error);

  {
    PopupStore shortLived(manual);
    shortLived.showInfo("gone with the store");
  }
  EXPECT_EQ(manual.pendingCount(), 0u);
}

TEST_F(PopupStoreTest, ObserversSeeMessageAndTypeChangeTogether) {
  std::vector<std::string> seen;
  auto watcher = base::rx::autorun([&] { seen.push_back(store.message() + "|" + toString(store.type())); });
  store.showError("boom");
  store.showError("boom");  // the same popup again: reset and show in one step, never a hidden state between
  store.showInfo("note");
  for (const auto& state : seen) {
    EXPECT_TRUE(state == "|TevraPopupType.info" || state == "boom|TevraPopupType.error" ||
                state == "note|TevraPopupType.info")
        << state;
  }
  EXPECT_EQ(seen.front(), "|TevraPopupType.info");
  EXPECT_EQ(seen.back(), "note|TevraPopupType.info");
  EXPECT_EQ(seen.size(), 4u);
  EXPECT_EQ(store.toString(), "message: note\ntype: TevraPopupType.info");
}

}  // namespace
}  // namespace ulvi
