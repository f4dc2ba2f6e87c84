#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/json_fwd.h"
#include "ulvi_common/data/network/wire/date_time.h"
#include "ulvi_common/domain/entity/customization/customization_installation_event.h"
#include "ulvi_common/domain/entity/customization/customization_installation_request_implementation.h"
#include "ulvi_common/domain/entity/customization/customization_request.h"

namespace ulvi {

// A customization with its installation state, as the core server lists it per organization, and the
// questions the installation screens ask of it. Equal to another status when their oids are equal.
//
// Times compare as instants; a missing time counts as the oldest possible (year 0).
struct CustomizationStatus {
  std::string oid{};
  std::string name{};
  std::string organizationLabel{};
  std::optional<std::string> data{};
  std::optional<std::string> hash{};
  std::optional<std::int64_t> type{};
  std::optional<wire::DateTime> createdAt{};
  std::optional<std::string> createdByOid{};
  std::optional<std::vector<CustomizationInstallationEvent>> events{};
  std::optional<std::vector<CustomizationRequest>> requests{};
  std::optional<std::vector<CustomizationInstallationRequestImplementation>> implementations{};

  // Lists under "events", "requests", "implementations" (else capitalised). Every event must be an object;
  // requests and implementations that are not objects are skipped. The type must be an integer. Throws
  // wire::ReadError.
  static CustomizationStatus fromJson(const base::json::Json& json);
  // All eleven keys, absent values as null.
  base::json::Json toJson() const;
  // "CustomizationStatus(oid: ..., name: ..., organizationLabel: ..., type: ..., events: <count>)".
  std::string toString() const;

  // The newest request that is not cancelled; when all are cancelled, the newest of them.
  std::optional<CustomizationRequest> latestActiveRequest() const;
  // The implementations of the latest active request, in stored order.
  std::vector<CustomizationInstallationRequestImplementation> implementationsForLatestRequest() const;
  // Rooms whose latest implementation (any request) is done.
  int implementationsDone() const;
  // Pending (todo or requested) and failed implementations of the latest active request.
  int implementationsPending() const;
  int implementationsFailed() const;
  // Rooms whose most recent done installation recorded another hash than the customization's.
  std::vector<std::string> staleRoomIds() const;
  // The room's newest done implementation.
  std::optional<CustomizationInstallationRequestImplementation> lastDoneForRoom(std::string_view roomId) const;
  // The same, unless it installed another version than the current one.
  std::optional<CustomizationInstallationRequestImplementation> lastFreshDoneForRoom(std::string_view roomId) const;
  // The room's pending implementations, in stored order.
  std::vector<CustomizationInstallationRequestImplementation> pendingForRoom(std::string_view roomId) const;

  friend bool operator==(const CustomizationStatus& a, const CustomizationStatus& b) { return a.oid == b.oid; }
};

}  // namespace ulvi
