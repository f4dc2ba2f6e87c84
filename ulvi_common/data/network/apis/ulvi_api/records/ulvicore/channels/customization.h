#pragma once

// Sensor customizations (items of sensor configuration, such as a Wi-Fi network, that the core server
// installs on the sensors of chosen rooms): the customization with its installation requests, per-room
// implementations and events, the install request, the answer of the customization list, and the body that
// creates or updates a customization. Some keys are capitalised on the wire ("Requests", "CustomizationId").
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/ulvicore_record.h"

namespace ulvicore {

enum class CustomizationInstallationRequestStatus {
  swaggerGeneratedUnknown,
  new_,        // "New"; its text form is "CustomizationInstallationRequestStatus.$new"
  inprogress,  // "InProgress"
  done,        // "Done"
  cancelled,   // "Cancelled"
};
ULVI_WIRE_ENUM(CustomizationInstallationRequestStatus, customizationInstallationRequestStatus)

enum class CustomizationInstallationRequestImplementationStatus {
  swaggerGeneratedUnknown,
  todo,       // "Todo"
  requested,  // "Requested"
  done,       // "Done"
  failed,     // "Failed"
};
ULVI_WIRE_ENUM(CustomizationInstallationRequestImplementationStatus,
               customizationInstallationRequestImplementationStatus)

enum class CustomizationInstallationRequestImplementationTask {
  swaggerGeneratedUnknown,
  install,    // "Install"
  uninstall,  // "Uninstall"
};
ULVI_WIRE_ENUM(CustomizationInstallationRequestImplementationTask, customizationInstallationRequestImplementationTask)

// A request to install a customization on rooms of a care unit (body of PUT /customization/request, nested
// in Customization and CustomizationStatus). The room lists read as [] when absent, but a request built
// without them leaves them out.
struct CustomizationRequest {
  std::optional<std::string> id{};
  std::optional<std::string> label{};
  std::optional<std::string> organizationLabel{};
  std::optional<std::string> roomsetId{};
  std::optional<std::vector<std::string>> roomId{};
  std::optional<std::vector<std::string>> excludedRoomId{};
  std::optional<DateTime> createdAt{};
  std::optional<std::string> createdByOid{};
  std::optional<std::string> customizationId{};  // "CustomizationId"
  std::optional<CustomizationInstallationRequestStatus> status{};
  ULVI_WIRE_RECORD(CustomizationRequest)
};

// An installation request as a customization lists it: `name` where CustomizationRequest has `label`.
struct CustomizationInstallationRequest {
  std::optional<std::string> id{};
  std::optional<std::string> name{};
  std::optional<std::string> organizationLabel{};
  std::optional<std::string> roomsetId{};
  std::vector<std::string> roomId{};
  std::vector<std::string> excludedRoomId{};
  std::optional<DateTime> createdAt{};
  std::optional<std::string> createdByOid{};
  std::optional<std::string> customizationId{};  // "CustomizationId"
  std::optional<CustomizationInstallationRequestStatus> status{};
  ULVI_WIRE_RECORD(CustomizationInstallationRequest)
};

// The installation of one request on one room (`roomId` is a single text here).
struct CustomizationInstallationRequestImplementation {
  std::optional<std::string> id{};
  std::optional<std::string> customizationInstallationRequestId{};  // "CustomizationInstallationRequestId"
  std::optional<DateTime> lastRequestDate{};
  std::optional<CustomizationInstallationRequestImplementationStatus> status{};
  std::optional<DateTime> lastStatusChange{};
  std::optional<std::string> roomId{};
  std::optional<std::string> kioskId{};
  std::optional<std::int64_t> failCount{};
  std::optional<std::string> failMessage{};
  std::optional<std::int64_t> attemptCount{};
  std::optional<CustomizationInstallationRequestImplementationTask> task{};
  std::optional<std::string> customizationHash{};
  ULVI_WIRE_RECORD(CustomizationInstallationRequestImplementation)
};

struct CustomizationInstallationEvent {
  std::optional<std::string> id{};
  std::optional<DateTime> eventDate{};
  std::optional<std::string> customizationInstallationRequestId{};  // "CustomizationInstallationRequestId"
  // "CustomizationInstallationRequestImplementation": the implementation's identifier, as text.
  std::optional<std::string> customizationInstallationRequestImplementation{};
  std::optional<std::string> roomId{};
  std::optional<std::string> kioskId{};
  std::optional<std::string> description{};
  ULVI_WIRE_RECORD(CustomizationInstallationEvent)
};

// One customization of an organization with its installation state. `data` is the content; for a Wi-Fi
// configuration a NetworkManager keyfile with the key in clear, so the text form masks it.
struct CustomizationStatus {
  std::vector<CustomizationInstallationRequest> requests{};                       // "Requests"
  std::vector<CustomizationInstallationRequestImplementation> implementations{};  // "Implementations"
  std::vector<CustomizationInstallationEvent> events{};                           // "Events"
  std::optional<std::string> oid{};
  std::optional<std::string> name{};
  std::optional<std::string> organizationLabel{};
  std::optional<std::string> roomsetOid{};
  std::optional<DateTime> createdAt{};
  std::optional<std::string> createdByOid{};
  std::optional<std::int64_t> type{};
  std::optional<std::string> data{};
  std::optional<std::string> hash{};
  std::optional<CustomizationRequest> request{};
  ULVI_WIRE_RECORD(CustomizationStatus)
};

// GET /customization/{organizationLabel}.
using ULVIResponseListCustomizationStatus = Envelope<std::vector<CustomizationStatus>>;

// The customization types the core server knows that this program writes: network configurations.
inline constexpr std::int64_t kNetworkConfigurationCustomizationType = 2;

// Body of PUT /customization (create, with an optional install request) and POST /customization (update,
// with oid and roomsetOid). Sent only. `data` is masked in the text form, as in CustomizationStatus.
struct Customization {
  std::optional<std::string> oid{};
  std::string name{};
  std::string organizationLabel{};
  std::optional<std::string> roomsetOid{};
  std::int64_t type = kNetworkConfigurationCustomizationType;
  std::string data{};
  std::optional<CustomizationRequest> request{};
  ULVI_WIRE_RECORD(Customization)
};

}  // namespace ulvicore

// The envelopes' members are compiled once, in customization.cpp.
extern template struct ulvi::wire::Envelope<std::vector<ulvicore::CustomizationStatus>>;
