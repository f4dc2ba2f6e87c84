#pragma once

// Which roomsets (care units) a user may see. The maker's organization and its administrators see every
// roomset; a kiosk account sees those of its own organization; other users are judged by the rights of the
// server generation serving the roomset: roomset identifiers granted on the core server, user identifiers
// granted by the open API roomset. An empty grant list restricts nothing.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ulvi_common/core/models/interfaces/user_access_rights_service_interface.h"

namespace ulvi {

class ObservableRoomset;

class UserAccessRightsService {
 public:
  // An absent role is neither the kiosk's (0) nor the maker administrators' (5).
  static bool userCanAccessRoomset(const ObservableRoomset& roomset, const std::optional<std::string>& userOid,
                                   const std::optional<std::string>& organizationLabel,
                                   const std::optional<std::vector<std::string>>& rights,
                                   std::optional<std::int64_t> role);

  // The accessible roomsets in input order. A user without an oid (and neither of the maker nor a kiosk) sees
  // none, as userCanAccessRoomset says, with a USER line. Logs the counts before and after on the USER category
  // when the rights were checked one by one.
  static std::vector<std::shared_ptr<ObservableRoomset>> filterAccessibleRoomsets(
      const std::vector<std::shared_ptr<ObservableRoomset>>& roomsets, const std::optional<std::string>& userOid,
      const std::optional<std::string>& organizationLabel, const std::optional<std::vector<std::string>>& rights,
      std::optional<std::int64_t> role, const std::optional<std::string>& username);
};

// The rule behind the interface the domain records read it through (registered in the service locator).
class UserAccessRightsServiceImpl : public UserAccessRightsServiceInterface {
 public:
  bool userCanAccessRoomset(const ObservableRoomset& roomset, const std::optional<std::string>& userOid,
                            const std::optional<std::string>& organizationLabel,
                            const std::optional<std::vector<std::string>>& rights,
                            std::optional<std::int64_t> role) const override;
};

}  // namespace ulvi
