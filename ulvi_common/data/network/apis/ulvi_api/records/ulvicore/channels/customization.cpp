#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/customization.h"

#include "ulvi_common/data/network/wire/record_definition.h"

namespace ulvicore {

using ulvi::wire::secret;

ULVI_WIRE_ENUM_MEMBERS(CustomizationInstallationRequestStatus, customizationInstallationRequestStatus, {"$new", "New"},
                       {"inprogress", "InProgress"}, {"done", "Done"}, {"cancelled", "Cancelled"})

ULVI_WIRE_ENUM_MEMBERS(CustomizationInstallationRequestImplementationStatus,
                       customizationInstallationRequestImplementationStatus, {"todo", "Todo"},
                       {"requested", "Requested"}, {"done", "Done"}, {"failed", "Failed"})

ULVI_WIRE_ENUM_MEMBERS(CustomizationInstallationRequestImplementationTask,
                       customizationInstallationRequestImplementationTask, {"install", "Install"},
                       {"uninstall", "Uninstall"})

ULVI_WIRE_FIELDS(CustomizationRequest, {"id", &CustomizationRequest::id}, {"label", &CustomizationRequest::label},
                 {"organizationLabel", &CustomizationRequest::organizationLabel},
                 {"roomsetId", &CustomizationRequest::roomsetId}, {"roomId", &CustomizationRequest::roomId},
                 {"excludedRoomId", &CustomizationRequest::excludedRoomId},
                 {"createdAt", &CustomizationRequest::createdAt}, {"createdByOid", &CustomizationRequest::createdByOid},
                 {"CustomizationId", &CustomizationRequest::customizationId}, {"status", &CustomizationRequest::status})

ULVI_WIRE_FIELDS(CustomizationInstallationRequest, {"id", &CustomizationInstallationRequest::id},
                 {"name", &CustomizationInstallationRequest::name},
                 {"organizationLabel", &CustomizationInstallationRequest::organizationLabel},
                 {"roomsetId", &CustomizationInstallationRequest::roomsetId},
                 {"roomId", &CustomizationInstallationRequest::roomId},
                 {"excludedRoomId", &CustomizationInstallationRequest::excludedRoomId},
                 {"createdAt", &CustomizationInstallationRequest::createdAt},
                 {"createdByOid", &CustomizationInstallationRequest::createdByOid},
                 {"CustomizationId", &CustomizationInstallationRequest::customizationId},
                 {"status", &CustomizationInstallationRequest::status})

ULVI_WIRE_FIELDS(CustomizationInstallationRequestImplementation,
                 {"id", &CustomizationInstallationRequestImplementation::id},
                 {"CustomizationInstallationRequestId",
                  &CustomizationInstallationRequestImplementation::customizationInstallationRequestId},
                 {"lastRequestDate", &CustomizationInstallationRequestImplementation::lastRequestDate},
                 {"status", &CustomizationInstallationRequestImplementation::status},
                 {"lastStatusChange", &CustomizationInstallationRequestImplementation::lastStatusChange},
                 {"roomId", &CustomizationInstallationRequestImplementation::roomId},
                 {"kioskId", &CustomizationInstallationRequestImplementation::kioskId},
                 {"failCount", &CustomizationInstallationRequestImplementation::failCount},
                 {"failMessage", &CustomizationInstallationRequestImplementation::failMessage},
                 {"attemptCount", &CustomizationInstallationRequestImplementation::attemptCount},
                 {"task", &CustomizationInstallationRequestImplementation::task},
                 {"customizationHash", &CustomizationInstallationRequestImplementation::customizationHash})

ULVI_WIRE_FIELDS(CustomizationInstallationEvent, {"id", &CustomizationInstallationEvent::id},
                 {"eventDate", &CustomizationInstallationEvent::eventDate},
                 {"CustomizationInstallationRequestId",
                  &CustomizationInstallationEvent::customizationInstallationRequestId},
                 {"CustomizationInstallationRequestImplementation",
                  &CustomizationInstallationEvent::customizationInstallationRequestImplementation},
                 {"roomId", &CustomizationInstallationEvent::roomId},
                 {"kioskId", &CustomizationInstallationEvent::kioskId},
                 {"description", &CustomizationInstallationEvent::description})

ULVI_WIRE_FIELDS(CustomizationStatus, {"Requests", &CustomizationStatus::requests},
                 {"Implementations", &CustomizationStatus::implementations}, {"Events", &CustomizationStatus::events},
                 {"oid", &CustomizationStatus::oid}, {"name", &CustomizationStatus::name},
                 {"organizationLabel", &CustomizationStatus::organizationLabel},
                 {"roomsetOid", &CustomizationStatus::roomsetOid}, {"createdAt", &CustomizationStatus::createdAt},
                 {"createdByOid", &CustomizationStatus::createdByOid}, {"type", &CustomizationStatus::type},
                 {"data", &CustomizationStatus::data, secret}, {"hash", &CustomizationStatus::hash},
                 {"request", &CustomizationStatus::request})

ULVI_WIRE_REGISTER(ULVIResponseListCustomizationStatus)

ULVI_WIRE_FIELDS(Customization, {"oid", &Customization::oid}, {"name", &Customization::name},
                 {"organizationLabel", &Customization::organizationLabel}, {"roomsetOid", &Customization::roomsetOid},
                 {"type", &Customization::type}, {"data", &Customization::data, secret},
                 {"request", &Customization::request})

}  // namespace ulvicore

template struct ulvi::wire::Envelope<std::vector<ulvicore::CustomizationStatus>>;
