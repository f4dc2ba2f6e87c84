/*
 * Runs the action methods of ObservableRoom against recording fakes, so a test can check both what
 * the caller gets back and which parameters a use case received. The fixture registers the fakes
 * in a service locator, and the room reaches them through it. A test first reports records into
 * SourceDTO_Rooms(), then runs an action's task on a manual scheduler, then reads the fake's list
 * of calls. An empty list proves that the room refused by itself.
 */
#include <gtest/gtest.h>

#include "base/async/manual_scheduler.h"
#include "base/json/json.h"
#include "tests/support/drive.h"
#include "ulvi_common/core/models/interfaces/get_preview_use_case_interface.h"
#include "ulvi_common/core/models/interfaces/update_detection_settings_use_case_interface.h"
#include "ulvi_common/core/models/interfaces/update_follow_up_enabled_use_case_interface.h"
#include "ulvi_common/core/models/observables/observable_room_records.h"
#include "ulvi_common/di/locator/service_locator.h"

namespace ulvi {
namespace {

using base::async::Task;

// The answer is copied out when the task body runs, so a test has to change `answer` before it
// runs the action.
struct FakeDetectionUseCase : UpdateDetectionSettingsUseCaseInterface {
  std::vector<UpdateDetectionSettingsParams> calls;
  UpdateDetectionSettingsResult answer{.success = true, .error = std::nullopt, .isEnabled = true};
  Task<UpdateDetectionSettingsResult> execute(UpdateDetectionSettingsParams params) override {
    calls.push_back(params);
    co_return answer;
  }
};

// Answers true without condition, so a false from the room's follow-up methods comes from the room
// and not from here.
struct FakeFollowUpUseCase : UpdateFollowUpEnabledUseCaseInterface {
  std::vector<UpdateFollowUpEnabledParams> calls;
  Task<bool> execute(UpdateFollowUpEnabledParams params) override {
    calls.push_back(params);
    co_return true;
  }
};

// A fixed text, so that a preview passed through can be told from the nullopt the room gives by
// itself.
struct FakePreviewUseCase : GetPreviewUseCaseInterface {
  std::vector<GetPreviewParams> calls;
  Task<std::optional<std::string>> execute(GetPreviewParams params) override {
    calls.push_back(params);
    co_return "preview-bytes";
  }
};

struct RoomActions : ::testing::Test {
  RoomActions() {
    // Registered under the interface types but shared with the fixture, so calls the room makes
    // show up in these members.
    locator.registerSingleton<UpdateDetectionSettingsUseCaseInterface>(detection);
    locator.registerSingleton<UpdateFollowUpEnabledUseCaseInterface>(followUp);
    locator.registerSingleton<GetPreviewUseCaseInterface>(preview);
  }

  // A core room reported by `key`, with follow-up as given.
  void report(const std::string& key, std::optional<std::string> oid, bool followUpOn) {
    ulvicore::Room r;
    r.oid = std::move(oid);
    r.sensor = ulvicore::RoomSensor{};
    // Code 1 ranks this record above one without a sensor, which the follow-up test needs to make
    // it the best.
    r.sensor->isOnline = 1;
    r.sensor->settings = ulvicore::RoomSensorSettings{};
    r.sensor->settings->enableFollowUp = followUpOn;
    room.SourceDTO_Rooms().set(key, r);
  }

  template <class T>
  auto run(Task<T> task) {
    return tevra::test::drive(scheduler, std::move(task));
  }

  // Declaration order matters: the two scoped members refer to the scheduler and the locator, so
  // they must be built after them and destroyed before them.
  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler scopedScheduler{scheduler};
  std::shared_ptr<FakeDetectionUseCase> detection = std::make_shared<FakeDetectionUseCase>();
  std::shared_ptr<FakeFollowUpUseCase> followUp = std::make_shared<FakeFollowUpUseCase>();
  std::shared_ptr<FakePreviewUseCase> preview = std::make_shared<FakePreviewUseCase>();
  di::ServiceLocator locator;
  di::ScopedServiceLocator scope{locator};
  // Shared ownership is needed because the parameters carry the room weakly; the tests lock that
  // reference and compare it with `owner`.
  std::shared_ptr<ObservableRoom> owner = std::make_shared<ObservableRoom>();
  ObservableRoom& room = *owner;
};

TEST_F(RoomActions, WithoutTargetNothingIsSent) {
  // No record at all: the switches, follow-up and preview have no server to go to.
  EXPECT_FALSE(run(room.updateBedExitEnabled(true)));
  EXPECT_FALSE(run(room.updateLTMEnabled(true)));
  EXPECT_FALSE(run(room.updateFollowupEnabled(true)));
  EXPECT_EQ(run(room.getPreview()), std::nullopt);
  EXPECT_TRUE(detection->calls.empty());
  EXPECT_TRUE(followUp->calls.empty());
  EXPECT_TRUE(preview->calls.empty());

  // A best record without an identifier: the fall switch answers the fixed failure.
  report("https://core.test", std::nullopt, false);
  auto answer = run(room.updateEnabled(true));
  // No isEnabled key here: the room builds this failure itself, without a use case result.
  EXPECT_EQ(answer, (base::json::Json{{"success", false}, {"error", "Room OID or API instance type is null"}}));
  EXPECT_TRUE(detection->calls.empty());
}

// Unlike the other switches, the fall switch does not stop when there is no record at all. The use
// case decides, and its failure comes back as JSON with all three fields.
TEST_F(RoomActions, FallSwitchOfAnEmptyRoomStillAsksTheUseCase) {
  detection->answer = {.success = false, .error = "Unsupported API type", .isEnabled = false};
  auto answer = run(room.updateEnabled(true));
  ASSERT_EQ(detection->calls.size(), 1u);
  EXPECT_EQ(detection->calls[0].room.lock(), owner);
  EXPECT_EQ(detection->calls[0].alertType, AlertType::fall);
  EXPECT_EQ(answer, (base::json::Json{{"success", false}, {"error", "Unsupported API type"}, {"isEnabled", false}}));
}

TEST_F(RoomActions, DetectionSwitchesCarryTheirAlertType) {
  report("https://core.test", "r1", false);
  EXPECT_TRUE(run(room.updateBedExitEnabled(true)));
  EXPECT_TRUE(run(room.updateLTMEnabled(false)));
  EXPECT_TRUE(run(room.updateNoBedReturnEnabled(true)));
  ASSERT_EQ(detection->calls.size(), 3u);
  EXPECT_EQ(detection->calls[0].alertType, AlertType::bedExit);
  EXPECT_EQ(detection->calls[1].alertType, AlertType::longTermMissing);
  EXPECT_FALSE(detection->calls[1].enable);
  EXPECT_EQ(detection->calls[2].alertType, AlertType::noBedReturn);
  for (const auto& c : detection->calls) {
    EXPECT_EQ(c.room.lock(), owner);
    EXPECT_EQ(c.schedule, std::nullopt);
    EXPECT_EQ(c.threshold, std::nullopt);
  }
  // isEnabled stays true in this answer, so the false below follows from `success` alone.
  detection->answer.success = false;
  EXPECT_FALSE(run(room.updateBedExitEnabled(true)));
}

// The toggle sends the opposite of the best record's enableFollowUp: a stored true gives enabled =
// false, a stored false gives true.
TEST_F(RoomActions, FollowUpTogglesAgainstTheBestRecordAndPreviewNamesTheServer) {
  ulvicore::Room offline;  // first, without sensor: not the best
  room.SourceDTO_Rooms().set("https://open.test", offline);
  report("https://core.test", "r1", true);
  EXPECT_TRUE(run(room.toggleFollowUp()));
  ASSERT_EQ(followUp->calls.size(), 1u);
  const auto& sent = followUp->calls[0];
  EXPECT_FALSE(sent.enabled);
  EXPECT_EQ(sent.roomOid, "r1");
  EXPECT_EQ(sent.apiType, ApiType::ulvicore);
  EXPECT_EQ(sent.cache.lock().get(), &room.SourceDTO_Rooms());
  // The best record's key serves both as the cache key and as the server URL.
  EXPECT_EQ(sent.cacheKey, "https://core.test");
  EXPECT_EQ(sent.apiInstanceUrl, "https://core.test");

  // The fake changes no record, so the new state is reported by hand before the second toggle.
  report("https://core.test", "r1", false);
  EXPECT_TRUE(run(room.toggleFollowUp()));
  EXPECT_TRUE(followUp->calls.back().enabled);

  EXPECT_EQ(run(room.getPreview()), "preview-bytes");
  ASSERT_EQ(preview->calls.size(), 1u);
  EXPECT_EQ(preview->calls[0].sourceDTO.lock().get(), &room.SourceDTO_Rooms());
  EXPECT_EQ(preview->calls[0].apiInstanceUrl, "https://core.test");
}

}  // namespace
}  // namespace ulvi
