// Every record of this group reads a sample with every member set and writes it back key for key; the
// tables are checked for forgotten members on the way.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/json/json.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/ulvicore/channels/calibration.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/ulvicore/channels/customization.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/ulvicore/channels/kiosk.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/ulvicore/channels/notification_channel.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/ulvicore/channels/notification_channel_write.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/ulvicore/channels/ticket.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/ulvicore/channels/wifi.h"
#include "ulvi_common/data/network/wire/record_catalog.h"
#include "ulvi_common/data/network/wire/sample_json.h"

namespace ulvi::wire {
namespace {

using base::json::Json;

template <class T>
void expectSampleRoundTrips() {
  const Schema& schema = T::wireSchema();
  SCOPED_TRACE(schema.name());
  for (std::uint64_t variant : {0, 1}) {
    const Json sample = sampleJson(schema, variant);
    const T first = T::fromJson(sample);
    const Json written = first.toJson();
    EXPECT_EQ(written.dump(), sample.dump());
    const T second = T::fromJson(written);
    EXPECT_TRUE(first == second);
    EXPECT_EQ(first.hashCode(), second.hashCode());
  }
}

template <class... T>
void expectSamplesRoundTrip() {
  (expectSampleRoundTrips<T>(), ...);
}

TEST(ChannelRecordCatalogTest, EveryRecordRoundTripsAFullSample) {
  using namespace ulvicore;
  expectSamplesRoundTrip<
      RoomsetScopeDto, NotificationChannelDto, ULVIResponseIEnumerableNotificationChannelDto,
      ULVIResponseNotificationChannelDto, RoomsetScopeRequest, NotificationChannelModel,
      NotificationChannelCreateRequest, CustomizationRequest, CustomizationInstallationRequest,
      CustomizationInstallationRequestImplementation, CustomizationInstallationEvent, CustomizationStatus,
      ULVIResponseListCustomizationStatus, Customization, TicketListItemDto, TicketFollowerDto, CreateTicketRequest,
      PostTicketMessageRequest, BluetoothLogSensorContext, CreateTicketFromBluetoothLogsRequest, KioskDiscoverRequest,
      PostKioskEventRequest, BashCommandArguments, PostKioskBashResultRequest, ULVIResponsePostKioskBashResultRequest,
      WifiNetwork, WifiScanResult, WifiHistoryRequest, WifiHistoryNetwork, WifiHistoryEntry, WifiHistoryResult,
      WifiConnectionActionRequest, WifiConnectionActionResult, ULVIResponseWifiScanResult,
      ULVIResponseWifiHistoryResult, ULVIResponseWifiConnectionActionResult, CalibrationObjectCoordinates,
      CalibrationObjectData, PostCalibrationRequest, HealthHistoryRequest, HealthHistoryEntry, HealthHistoryResult,
      ULVIResponseHealthHistoryResult>();

  // The envelopes join the catalog that the record fuzzer sweeps.
  std::vector<std::string> names;
  for (const CatalogEntry* entry : RecordCatalog::all()) names.push_back(entry->schema().name());
  for (const char* name :
       {"ULVIResponse<list of ulvicore::NotificationChannelDto>", "ULVIResponse<ulvicore::NotificationChannelDto>",
        "ULVIResponse<list of ulvicore::CustomizationStatus>", "ULVIResponse<ulvicore::HealthHistoryResult>",
        "ulvicore::Customization"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  }
}

}  // namespace
}  // namespace ulvi::wire
