// The calibration store on virtual time over a scripted broker: point labels and the one-anchor rule, "no bed",
// the request body's keys and order, one preview request in flight, the pause, a late answer after reset, a reset
// that ends an idle loop at once, a retry after a failed first load, and the submission's outcomes.
#include "tevra/presentation/features/calibration/store/calibration_store.h"

#include <gtest/gtest.h>

#include <deque>
#include <sstream>

#include "base/async/completer.h"
#include "base/async/manual_scheduler.h"
#include "base/json/json.h"

namespace tevra::calibration {
namespace {

using base::async::Completer;
using base::async::Millis;

BrokerAnswer frameAnswer(const std::string& base64) {
  return BrokerAnswer{200, R"({"data":{"binary":")" + base64 + R"("}})", std::nullopt};
}

class CalibrationStoreTest : public ::testing::Test {
 protected:
  CalibrationStoreTest() {
    CalibrationServices s;
    s.hasBroker = [this] { return broker; };
    s.preview = [this](std::string oid) {
      asked.push_back(oid);
      pending.emplace_back();
      return pending.back().future();
    };
    s.calibrate = [this](std::string, ulvicore::PostCalibrationRequest body) {
      sent.push_back(body);
      Completer<BrokerAnswer> c;
      c.complete(calibrationAnswer);
      return c.future();
    };
    s.scheduler = &scheduler;
    store = CalibrationStore::create(std::move(s));
  }
  ~CalibrationStoreTest() override {
    store->reset();
    // Requests a test left waiting end as a real one would, so their runs (which hold the store) finish.
    while (!pending.empty()) answer(BrokerAnswer{0, "", "closed"});
    scheduler.advance(Millis(1000));
  }
  // Answers the oldest request still waiting.
  void answer(BrokerAnswer a) {
    ASSERT_FALSE(pending.empty());
    auto c = pending.front();
    pending.pop_front();
    c.complete(std::move(a));
    scheduler.runUntilIdle();
  }
  std::string frameText() const {
    const auto f = store->previewImage();
    return f ? std::string(f->begin(), f->end()) : std::string();
  }
  void place(CalibrationPointType type, double x, double y) {
    store->setSelectedPointType(type);
    store->addPoint(x, y);
  }
  std::vector<std::string> labels() const {
    std::vector<std::string> out;
    for (const auto& p : store->points()) out.push_back(p->label);
    return out;
  }

  base::async::ManualScheduler scheduler;
  bool broker = true;
  std::vector<std::string> asked;
  std::deque<Completer<BrokerAnswer>> pending;
  std::vector<ulvicore::PostCalibrationRequest> sent;
  BrokerAnswer calibrationAnswer{200, "{\"data\":true}", std::nullopt};
  std::shared_ptr<CalibrationStore> store;
};

TEST_F(CalibrationStoreTest, LabelsCountThePointsPresentAndASecondAnchorIsRefused) {
  // No table is loaded here: a label reads as its type's key and the number.
  store->addPoint(0.5, 0.5);  // nothing selected: nothing placed
  EXPECT_TRUE(store->points().empty());
  place(CalibrationPointType::floorIn, 0.1, 0.1);
  store->addPoint(0.2, 0.2);
  EXPECT_EQ(labels(), (std::vector<std::string>{"calibration.point.floor_in 0", "calibration.point.floor_in 1"}));
  store->removePoint(store->points().front());
  store->addPoint(0.3, 0.3);
  EXPECT_EQ(labels(), (std::vector<std::string>{"calibration.point.floor_in 1", "calibration.point.floor_in 1"}));

  place(CalibrationPointType::anchor, 0.4, 0.4);
  store->addPoint(0.6, 0.6);
  EXPECT_EQ(store->errorMessage(), "calibration.error.one_anchor");
  EXPECT_EQ(store->pointsOf(CalibrationPointType::anchor).size(), 1u);
  store->removePoint(store->anchorPoint());
  store->addPoint(0.6, 0.6);
  EXPECT_EQ(store->anchorPoint()->x, 0.6);
}

// The debug text: every value in declaration order, then the computed ones, one per line.
TEST_F(CalibrationStoreTest, TheTextFormListsTheValuesInOrder) {
  place(CalibrationPointType::floorIn, 0.25, 0.5);
  const auto text = store->toString();
  std::vector<std::string> names;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) names.push_back(line.substr(0, line.find(':')));
  EXPECT_EQ(names, (std::vector<std::string>{
                       "isLoading",       "isSubmitting", "errorMessage",      "successMessage", "previewImage",
                       "calibratedImage", "points",       "selectedPointType", "noBed",          "requestId",
                       "imageType",       "isPaused",     "lastFetchDuration", "lastFrameAt",    "floorInPoints",
                       "floorOutPoints",  "bedInPoints",  "bedOutPoints",      "anchorPoint",    "canSubmit"}));
  EXPECT_NE(text.find("points: [calibration.point.floor_in 0 (0.25, 0.5)],\n"), std::string::npos) << text;
  EXPECT_NE(text.find("imageType: 14,\n"), std::string::npos) << text;
  EXPECT_NE(text.find("canSubmit: false"), std::string::npos) << text;  // a bed IN point is still missing
}

TEST_F(CalibrationStoreTest, NoBedDropsTheBedPointsAndABedTypeLeftSelected) {
  place(CalibrationPointType::floorIn, 0.1, 0.1);
  place(CalibrationPointType::anchor, 0.2, 0.2);
  place(CalibrationPointType::bedOut, 0.3, 0.3);
  place(CalibrationPointType::bedIn, 0.4, 0.4);
  EXPECT_TRUE(store->canSubmit());
  store->toggleNoBed();
  EXPECT_EQ(labels(), (std::vector<std::string>{"calibration.point.floor_in 0", "calibration.point.anchor 0"}));
  EXPECT_FALSE(store->selectedPointType());
  store->addPoint(0.5, 0.5);  // no bed point slips into a calibration without bed
  EXPECT_EQ(store->points().size(), 2u);
  EXPECT_TRUE(store->canSubmit());
  store->toggleNoBed();
  EXPECT_EQ(store->points().size(), 2u);
  EXPECT_FALSE(store->canSubmit());
}

TEST_F(CalibrationStoreTest, TheBodyKeepsItsKeyOrderAndLeavesOutEmptyAreas) {
  const auto dump = [&] {
    return base::json::dumpJson(buildCalibrationRequest(store->points().peek(), store->noBed()).toJson());
  };
  EXPECT_EQ(dump(), R"({"no_bed":false})");
  place(CalibrationPointType::floorOut, 0.25, 0.5);
  EXPECT_EQ(dump(), R"({"neg_floor_points":[{"relative":true,"x":0.25,"y":0.5}],"no_bed":false})");
  place(CalibrationPointType::floorIn, 0.1, 0.2);
  place(CalibrationPointType::bedIn, 0.3, 0.4);
  place(CalibrationPointType::bedOut, 0.5, 0.6);
  place(CalibrationPointType::anchor, 0.7, 0.8);
  place(CalibrationPointType::floorIn, 0.9, 1.0);
  EXPECT_EQ(dump(), R"({"floor":{"coordinates":{"relative":true,"x":0.1,"y":0.2}},)"
                    R"("bed":{"coordinates":{"relative":true,"x":0.3,"y":0.4}},)"
                    R"("bed_points":[{"relative":true,"x":0.3,"y":0.4}],)"
                    R"("floor_points":[{"relative":true,"x":0.1,"y":0.2},{"relative":true,"x":0.9,"y":1.0}],)"
                    R"("neg_bed_points":[{"relative":true,"x":0.5,"y":0.6}],)"
                    R"("neg_floor_points":[{"relative":true,"x":0.25,"y":0.5}],)"
                    R"("anchor_point":{"relative":true,"x":0.7,"y":0.8},"no_bed":false})");
}

TEST_F(CalibrationStoreTest, OneRequestInFlightThePauseHoldsTheLoopAndAFrameAskedBeforeItIsKept) {
  auto loading = store->loadPreviewImage("R1");
  EXPECT_TRUE(store->isLoading());
  ASSERT_EQ(pending.size(), 1u);
  scheduler.advance(Millis(40));
  answer(frameAnswer("QUJD"));  // "ABC"
  EXPECT_TRUE(loading.isReady());
  EXPECT_FALSE(store->isLoading());
  EXPECT_EQ(frameText(), "ABC");
  EXPECT_EQ(store->lastFetchDuration(), Millis(40));
  // The loop asks again at once, never twice at a time.
  EXPECT_EQ(pending.size(), 1u);
  answer(frameAnswer("REVG"));  // "DEF"
  EXPECT_EQ(frameText(), "DEF");
  EXPECT_EQ(pending.size(), 1u);

  store->togglePause();
  answer(frameAnswer("R0hJ"));  // asked before the pause: stored
  EXPECT_EQ(frameText(), "GHI");
  const auto before = asked.size();
  scheduler.advance(Millis(1000));
  EXPECT_EQ(asked.size(), before);
  store->togglePause();
  scheduler.advance(Millis(250));
  EXPECT_EQ(asked.size(), before + 1);

  // A refused or broken frame leaves the picture as it was.
  answer(BrokerAnswer{500, "", "boom"});
  answer(BrokerAnswer{200, R"({"data":{"binary":"not base64!"}})", std::nullopt});
  EXPECT_EQ(frameText(), "GHI");
  EXPECT_FALSE(store->errorMessage());
}

TEST_F(CalibrationStoreTest, AnAnswerAfterResetChangesNothing) {
  store->loadPreviewImage("R1").detach();
  answer(frameAnswer("QUJD"));
  ASSERT_EQ(pending.size(), 1u);
  store->reset();
  answer(frameAnswer("REVG"));
  EXPECT_FALSE(store->previewImage());
  EXPECT_FALSE(store->lastFrameAt());
  scheduler.advance(Millis(1000));
  EXPECT_TRUE(pending.empty());  // the loop ended
}

// A loop idling in its pause (paused here) ends with the reset, not at its next pass: a dialog closed just before
// its scheduler goes (the program quitting) would otherwise leave the loop, and the store it holds, for ever.
TEST_F(CalibrationStoreTest, AResetEndsAnIdleLoopWithoutWaitingForItsNextPass) {
  store->loadPreviewImage("R1").detach();
  answer(frameAnswer("QUJD"));
  store->togglePause();
  answer(frameAnswer("REVG"));
  ASSERT_TRUE(pending.empty());
  ASSERT_GT(store.use_count(), 1);  // the idle loop holds the store
  store->reset();
  EXPECT_EQ(store.use_count(), 1);
  // A later load starts a loop of its own, which the cancelled pause does not stop.
  store->loadPreviewImage("R1").detach();
  answer(frameAnswer("R0hJ"));
  EXPECT_EQ(frameText(), "GHI");
  EXPECT_EQ(pending.size(), 1u);
}

TEST_F(CalibrationStoreTest, ARetryAfterAFailedFirstLoadStartsOneLoop) {
  broker = false;
  store->loadPreviewImage("R1").detach();
  EXPECT_EQ(store->errorMessage(), "calibration.error.load_image: Exception: calibration.error.no_broker");
  broker = true;
  store->loadPreviewImage("R1").detach();
  answer(BrokerAnswer{200, R"({"data":{}})", std::nullopt});
  EXPECT_EQ(store->errorMessage(), "calibration.error.load_image: Exception: calibration.error.answer");
  EXPECT_TRUE(pending.empty());  // no loop after a failure
  store->loadPreviewImage("R1").detach();
  EXPECT_FALSE(store->errorMessage());
  answer(frameAnswer("QUJD"));
  EXPECT_EQ(pending.size(), 1u);
  // A second successful load while the loop runs starts no other one.
  store->loadPreviewImage("R1").detach();
  answer(frameAnswer("REVG"));
  answer(frameAnswer("R0hJ"));
  EXPECT_EQ(pending.size(), 1u);
}

TEST_F(CalibrationStoreTest, ASubmissionSendsThePointsAndFetchesTheResultOrKeepsThemWithTheError) {
  store->loadPreviewImage("R1").detach();
  answer(frameAnswer("QUJD"));
  place(CalibrationPointType::floorIn, 0.1, 0.2);
  auto submitting = store->submitCalibration("R1");
  EXPECT_TRUE(store->isSubmitting());
  ASSERT_EQ(sent.size(), 1u);
  // The loop's request of before goes first; the result frame is the one asked after it.
  answer(frameAnswer("REVG"));
  answer(frameAnswer("WllA"));
  ASSERT_TRUE(submitting.isReady());
  EXPECT_TRUE(submitting.get());
  EXPECT_EQ(store->successMessage(), "calibration.sent");
  ASSERT_TRUE(store->calibratedImage());
  EXPECT_EQ(std::string(store->calibratedImage()->begin(), store->calibratedImage()->end()), "ZY@");
  EXPECT_FALSE(store->isSubmitting());

  calibrationAnswer = BrokerAnswer{500, "", "boom"};
  auto refused = store->submitCalibration("R1");
  ASSERT_TRUE(refused.isReady());
  EXPECT_FALSE(refused.get());
  EXPECT_EQ(store->errorMessage(), "calibration.error.submit: Exception: calibration.error.submit: boom");
  EXPECT_FALSE(store->successMessage());
  EXPECT_EQ(store->points().size(), 1u);
  EXPECT_FALSE(store->isSubmitting());
}

}  // namespace
}  // namespace tevra::calibration
