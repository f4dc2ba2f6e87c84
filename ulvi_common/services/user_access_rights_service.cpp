#include "ulvi_common/services/user_access_rights_service.h"

#include <algorithm>
#include <cctype>

#include "ulvi_common/core/models/observables/observable_roomset.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi {

namespace {

constexpr std::int64_t kKioskRole = 0;
constexpr std::int64_t kMakerAdminRole = 5;

bool isMakerOrganization(const std::optional<std::string>& label) {
  if (!label) return false;
  std::string lower = *label;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower == "karvo";
}

bool seesEverything(const std::optional<std::string>& label, std::optional<std::int64_t> role) {
  return isMakerOrganization(label) || role == kMakerAdminRole;
}

bool isKioskOf(const std::optional<std::string>& label, std::optional<std::int64_t> role) {
  return role == kKioskRole && label.has_value();
}

bool contains(const std::vector<std::string>& list, const std::string& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

bool UserAccessRightsService::userCanAccessRoomset(const ObservableRoomset& roomset,
                                                   const std::optional<std::string>& userOid,
                                                   const std::optional<std::string>& organizationLabel,
                                                   const std::optional<std::vector<std::string>>& rights,
                                                   std::optional<std::int64_t> role) {
  if (seesEverything(organizationLabel, role)) return true;
  if (isKioskOf(organizationLabel, role)) return roomset.organizationLabel() == organizationLabel;
  if (!userOid) return false;
  const auto type = roomset.apiType();
  if (type == ApiType::ulvicore) {
    if (!rights || rights->empty()) return true;
    return contains(*rights, roomset.roomsetOid().value_or(roomset.oid()));
  }
  if (type == ApiType::openAPI) {
    const auto authorized = roomset.getAuthorizedUserId();
    return authorized.empty() || contains(authorized, *userOid);
  }
  return false;
}

std::vector<std::shared_ptr<ObservableRoomset>> UserAccessRightsService::filterAccessibleRoomsets(
    const std::vector<std::shared_ptr<ObservableRoomset>>& roomsets, const std::optional<std::string>& userOid,
    const std::optional<std::string>& organizationLabel, const std::optional<std::vector<std::string>>& rights,
    std::optional<std::int64_t> role, const std::optional<std::string>& username) {
  if (seesEverything(organizationLabel, role)) return roomsets;
  std::vector<std::shared_ptr<ObservableRoomset>> kept;
  if (isKioskOf(organizationLabel, role)) {
    for (const auto& roomset : roomsets)
      if (roomset->organizationLabel() == organizationLabel) kept.push_back(roomset);
    return kept;
  }
  // Fails closed as the single-roomset rule does: a user the servers gave no oid sees no roomset.
  if (!userOid) {
    Logger::instance().user("🔒 UserAccessRights: no user oid for " + username.value_or(std::string("null")) +
                            ", no roomset shown");
    return kept;
  }
  for (const auto& roomset : roomsets)
    if (userCanAccessRoomset(*roomset, userOid, organizationLabel, rights, role)) kept.push_back(roomset);
  Logger::instance().user("🔒 UserAccessRights: Filtered " + std::to_string(roomsets.size()) + " → " +
                          std::to_string(kept.size()) + " roomsets for " + username.value_or(std::string("null")));
  return kept;
}

bool UserAccessRightsServiceImpl::userCanAccessRoomset(const ObservableRoomset& roomset,
                                                       const std::optional<std::string>& userOid,
                                                       const std::optional<std::string>& organizationLabel,
                                                       const std::optional<std::vector<std::string>>& rights,
                                                       std::optional<std::int64_t> role) const {
  return UserAccessRightsService::userCanAccessRoomset(roomset, userOid, organizationLabel, rights, role);
}

}  // namespace ulvi
