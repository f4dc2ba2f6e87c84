#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/json/json_fwd.h"
#include "ulvi_common/data/network/wire/date_time.h"
#include "ulvi_common/domain/entity/customization/customization_request.h"

namespace ulvi {

// An item of sensor configuration that the core server keeps for an organization and installs on the
// sensors of chosen rooms. For a network configuration (type 2) `data` is a NetworkManager keyfile with the
// key in clear: the text form never shows it. Equal to another customization when their oids are.
struct Customization {
  std::optional<std::string> oid{};
  // For a network configuration, also the NetworkManager connection id.
  std::optional<std::string> name{};
  std::optional<std::string> organizationLabel{};
  std::optional<std::string> roomsetOid{};
  std::optional<wire::DateTime> createdAt{};
  std::optional<std::string> createdByOid{};
  std::optional<std::int64_t> type{};
  std::optional<std::string> data{};
  // The server's fingerprint of the current version; each installation records the one it installed.
  std::optional<std::string> hash{};
  // An installation request sent along when the customization is created.
  std::optional<CustomizationRequest> request{};

  // Texts must be texts, the creation time an ISO-8601 text, the type a number; throws wire::ReadError.
  static Customization fromJson(const base::json::Json& json);
  // Present fields only.
  base::json::Json toJson() const;
  // "Customization(oid: ..., name: ..., organizationLabel: ...)".
  std::string toString() const;

  friend bool operator==(const Customization& a, const Customization& b) { return a.oid == b.oid; }
};

}  // namespace ulvi
