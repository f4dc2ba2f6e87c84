#include "ulvi_common/domain/usecase/customization/customization_wire.h"

#include "ulvi_common/domain/entity/customization/customization_codes.h"

namespace ulvi::usecase {
namespace {

using WireStatus = ulvicore::CustomizationInstallationRequestStatus;

// The wire enumeration has an "unknown" member first, so the domain's codes do not line up with its order;
// they are matched by meaning instead.
std::optional<WireStatus> wireStatus(std::int64_t code) {
  const auto status = customizationInstallationRequestStatusFromCode(code);
  if (!status) return std::nullopt;
  switch (*status) {
    case CustomizationInstallationRequestStatus::new_:
      return WireStatus::new_;
    case CustomizationInstallationRequestStatus::inprogress:
      return WireStatus::inprogress;
    case CustomizationInstallationRequestStatus::done:
      return WireStatus::done;
    case CustomizationInstallationRequestStatus::cancelled:
      return WireStatus::cancelled;
  }
  return std::nullopt;
}

std::optional<std::int64_t> domainStatus(WireStatus status) {
  switch (status) {
    case WireStatus::new_:
      return 1;
    case WireStatus::inprogress:
      return 2;
    case WireStatus::done:
      return 3;
    case WireStatus::cancelled:
      return 4;
    case WireStatus::swaggerGeneratedUnknown:
      break;
  }
  return std::nullopt;
}

}  // namespace

ulvicore::CustomizationRequest requestToWire(const CustomizationRequest& r) {
  ulvicore::CustomizationRequest w;
  w.id = r.id;
  w.label = r.label;
  w.organizationLabel = r.organizationLabel;
  w.roomsetId = r.roomsetId;
  w.roomId = r.roomId;
  w.excludedRoomId = r.excludedRoomId;
  w.createdAt = r.createdAt;
  w.createdByOid = r.createdByOid;
  w.customizationId = r.customizationId;
  if (r.status) w.status = wireStatus(*r.status);
  return w;
}

CustomizationRequest requestFromWire(const ulvicore::CustomizationRequest& w) {
  CustomizationRequest r;
  r.id = w.id;
  r.label = w.label;
  r.organizationLabel = w.organizationLabel;
  r.roomsetId = w.roomsetId;
  r.roomId = w.roomId;
  r.excludedRoomId = w.excludedRoomId;
  r.createdAt = w.createdAt;
  r.createdByOid = w.createdByOid;
  r.customizationId = w.customizationId;
  if (w.status) r.status = domainStatus(*w.status);
  return r;
}

Customization customizationFromWire(const ulvicore::CustomizationStatus& s) {
  Customization c;
  c.oid = s.oid;
  c.name = s.name;
  c.organizationLabel = s.organizationLabel;
  c.roomsetOid = s.roomsetOid;
  c.createdAt = s.createdAt;
  c.createdByOid = s.createdByOid;
  c.type = s.type;
  c.data = s.data;
  c.hash = s.hash;
  if (s.request) c.request = requestFromWire(*s.request);
  return c;
}

}  // namespace ulvi::usecase
