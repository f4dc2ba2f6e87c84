// The room details store: its defaults, the sensor switch's error handling, and one store per lookup.
#include "tevra/presentation/features/kiosk/room_details/store/room_details_store.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/ulvi_common/domain/usecase/use_case_fixture.h"
#include "ulvi_common/domain/usecase/room/update_detection_settings_use_case.h"

namespace tevra::kiosk {
namespace {

using tevra::test::Reply;

// The store is fetched through the locator with the real use case behind it, so its requests reach
// the loopback server and a test can swap the use case.
class RoomDetailsStoreTest : public ulvi::usecase::test::UseCaseTest {
 protected:
  RoomDetailsStoreTest() {
    locator.registerSingleton<ulvi::UpdateDetectionSettingsUseCaseInterface>(
        std::make_shared<ulvi::usecase::UpdateDetectionSettingsUseCase>());
    registerRoomDetailsStore(locator);
  }
};

TEST_F(RoomDetailsStoreTest, NewStoresStartClearAndAreIndependent) {
  auto a = locator.get<RoomDetailsStore>();
  auto b = locator.get<RoomDetailsStore>();
  // Each lookup builds a new store, so two open rooms would not share flags.
  ASSERT_NE(a, b);
  // Pins the defaults and the exact text together, so a new field or a changed order has to be
  // reflected here.
  EXPECT_EQ(a->toString(),
            "selectedEventsPeriod: 6 months,\nisSensorLoading: false,\nisBedExitOptionsSaving: false,\n"
            "isLTMOptionsSaving: false,\nisNBROptionsSaving: false,\n"
            "areAlertConfigurationBedExitOptionsVisible: false,\nareAlertConfigurationLTMOptionsVisible: false,\n"
            "areAlertConfigurationNBROptionsVisible: false,\nisBedExitEnabledToggling: false,\n"
            "isLTMEnabledToggling: false,\nisNBREnabledToggling: false,\nnotifications: [],\nlastError: null");
  a->toogleLTMOptionsVisibilityFlag(true);
  a->toogleLTMOptionsVisibilityFlag(true);  // sets, does not flip
  EXPECT_TRUE(a->areAlertConfigurationLTMOptionsVisible());
  EXPECT_FALSE(b->areAlertConfigurationLTMOptionsVisible());
}

TEST_F(RoomDetailsStoreTest, SensorSwitchErrorsAndTheirClearing) {
  auto store = locator.get<RoomDetailsStore>();
  auto room = coreRoom("R");  // fall detection off: the switch asks for on
  // A refusal of the server, then a success.
  server.route("POST", "/core/room/R/sensor/settings/enabled-on", Reply::json(R"({"code":2001})", 400));
  // The refusal comes back as false with the HTTP status in lastError; it is not thrown to the
  // caller.
  EXPECT_FALSE(run(store->updateSensorActivation(room)));
  EXPECT_EQ(store->lastError(), "Failed to update detection settings (HTTP 400)");
  EXPECT_FALSE(store->isSensorLoading());

  server.route("POST", "/core/room/R/sensor/settings/enabled-on", Reply::json(R"({"data":true})"));
  // The task is kept so that the store can be looked at before the answer arrives. By then the
  // loading flag is up and the error of the previous attempt is already cleared.
  auto task = store->updateSensorActivation(room);
  EXPECT_TRUE(store->isSensorLoading());
  EXPECT_EQ(store->lastError(), std::nullopt);
  EXPECT_TRUE(run(std::move(task)));
  EXPECT_EQ(store->lastError(), std::nullopt);
  EXPECT_TRUE(room->enabled());
  // One request per call: the failed attempt is not repeated by itself.
  EXPECT_EQ(server.requests().size(), 2u);
}

TEST_F(RoomDetailsStoreTest, AnAnswerWithoutErrorTextGivesTheUnknownError) {
  // Answers with a default result, which carries neither success nor an error text.
  struct Silent final : ulvi::UpdateDetectionSettingsUseCaseInterface {
    base::async::Task<ulvi::UpdateDetectionSettingsResult> execute(ulvi::UpdateDetectionSettingsParams) override {
      co_return ulvi::UpdateDetectionSettingsResult{};
    }
  };
  locator.unregister<ulvi::UpdateDetectionSettingsUseCaseInterface>();
  locator.registerSingleton<ulvi::UpdateDetectionSettingsUseCaseInterface>(std::make_shared<Silent>());
  // Fetched after the swap, so it cannot have picked up the real use case.
  auto store = locator.get<RoomDetailsStore>();
  EXPECT_FALSE(run(store->updateSensorActivation(coreRoom("R"))));
  // A failure without a text still leaves an error to show, through this fallback key.
  EXPECT_EQ(store->lastError(), "common.error.unknown");
}

}  // namespace
}  // namespace tevra::kiosk
