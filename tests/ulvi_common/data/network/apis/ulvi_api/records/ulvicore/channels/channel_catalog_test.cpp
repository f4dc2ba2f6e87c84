// Every record of this group reads a sample with every member set and writes it back key for key; the
// tables are checked for forgotten members on the way.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/json/json.h"
#include "tests/ulvi_common/data/support/catalog_checks.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/calibration.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/customization.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/kiosk.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/notification_channel.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/notification_channel_write.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/ticket.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/wifi.h"
#include "ulvi_common/data/network/wire/record_catalog.h"
#include "ulvi_common/data/network/wire/sample_json.h"

namespace ulvi::wire {
namespace {

using base::json::Json;

TEST(ChannelRecordCatalogTest, EveryRecordRoundTripsAFullSample) {
  using namespace ulvicore;
  tevra::test::expectSamplesRoundTrip<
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
  const auto names = tevra::test::catalogNames();
  tevra::test::expectNamesRegistered(
      names, {"ULVIResponse<list of ulvicore::NotificationChannelDto>",
              "ULVIResponse<ulvicore::NotificationChannelDto>", "ULVIResponse<list of ulvicore::CustomizationStatus>",
              "ULVIResponse<ulvicore::HealthHistoryResult>", "ulvicore::Customization"});
}

}  // namespace
}  // namespace ulvi::wire
