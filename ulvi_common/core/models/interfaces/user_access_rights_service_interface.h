#pragma once

// The access-rights rule of the session: whether a user may see a roomset. Implemented by the login
// layer and registered in the service locator under this type.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ulvi {

class ObservableRoomset;

class UserAccessRightsServiceInterface {
 public:
  virtual ~UserAccessRightsServiceInterface() = default;

  virtual bool userCanAccessRoomset(const ObservableRoomset& roomset, const std::optional<std::string>& userOid,
                                    const std::optional<std::string>& organizationLabel,
                                    const std::optional<std::vector<std::string>>& rights,
                                    std::optional<std::int64_t> role) const = 0;
};

}  // namespace ulvi
