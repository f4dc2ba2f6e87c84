#include "tests/ulvi_common/domain/usecase/use_case_fixture.h"

#include <stdexcept>

#include "base/net/soup_http_client.h"
#include "tests/support/drive.h"
#include "ulvi_common/core/stores/popup_store.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/rooms/room.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/rooms/room_sensor.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/room.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/services/error_display_service.h"

namespace ulvi::usecase::test {

namespace {
std::shared_ptr<base::net::HttpClient> loopbackHttp() {
  base::net::SoupHttpClientOptions options;
  options.useSystemProxy = false;
  return std::make_shared<base::net::SoupHttpClient>(options);
}
}  // namespace

UseCaseTest::UseCaseTest() {
  ErrorDisplayService::resetForTesting();
  locator.registerFactory<PopupStore>([] { return std::make_shared<PopupStore>(); });
  locator.registerSingleton<ulvi_api::SwaggerUlvicore>(ulvi_api::SwaggerUlvicore::create(coreUrl, loopbackHttp(), {}),
                                                       coreUrl);
  locator.registerSingleton<ulvi_api::Swagger>(ulvi_api::Swagger::create(openUrl, loopbackHttp(), {}), openUrl);
}

UseCaseTest::~UseCaseTest() { ErrorDisplayService::resetForTesting(); }

std::string UseCaseTest::shownPopup() const { return ErrorDisplayService::popupStore()->message(); }

std::shared_ptr<ObservableRoom> UseCaseTest::coreRoom(const std::string& oid) {
  auto room = std::make_shared<ObservableRoom>();
  ulvicore::Room r;
  r.oid = oid;
  r.sensor = ulvicore::RoomSensor{};
  r.sensor->isOnline = 1;
  r.sensor->settings = ulvicore::RoomSensorSettings{};
  r.sensor->settings->enableBedExitDetection = false;
  r.sensor->settings->enableFallDetection = false;
  r.sensor->settings->enableFollowUp = false;
  room->SourceDTO_Rooms().set(coreUrl, r);
  return room;
}

std::shared_ptr<ObservableRoom> UseCaseTest::openRoom(const std::string& oid) {
  auto room = std::make_shared<ObservableRoom>();
  openapi::Room r;
  r.oid = oid;
  r.sensor = openapi::RoomSensor{};
  r.sensor->isOnline = 1;
  r.sensor->settings = openapi::RoomSensorSettings{};
  r.sensor->settings->enableBedExitDetection = false;
  r.sensor->settings->enabled = false;
  r.sensor->settings->enableFollowUp = false;
  room->SourceDTO_Rooms().set(openUrl, r);
  return room;
}

void UseCaseTest::pumpUntil(tevra::test::FunctionRef<bool()> done) {
  // The loopback server needs the GLib loop; the manual scheduler's work runs between its turns.
  if (!tevra::test::pumpGlib([&] {
        scheduler.runUntilIdle();
        return done();
      }))
    throw std::runtime_error("task did not finish in time");
}

}  // namespace ulvi::usecase::test
