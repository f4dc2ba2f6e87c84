#include "tevra/presentation/features/admin/user/store/user_role_keys.h"

#include <algorithm>
#include <cctype>

namespace tevra::admin::user {

std::int64_t roleCodeOfKey(std::string_view key) {
  if (key == kRoleMedicalAdminKey) return 11;
  if (key == kRoleAdminKey) return 4;
  if (key == kRoleMedicalKey) return 3;
  return 2;
}

std::string roleKeyOfCode(std::int64_t code) {
  switch (code) {
    case 0:
      return "common.user.role.kiosk";
    case 2:
      return "common.user.role.nurse";
    case 3:
      return kRoleMedicalKey;
    case 4:
      return kRoleAdminKey;
    case 5:
      return "common.user.role.ulvi_admin";
    case 7:
      return "common.user.role.sensor";
    case 10:
      return "common.user.role.moderator";
    case 11:
      return kRoleMedicalAdminKey;
    default:
      return "common.user.role.unknown";
  }
}

std::string normalizeLanguageCode(std::string_view code) {
  std::string head(code.substr(0, code.find_first_of("_-")));
  std::transform(head.begin(), head.end(), head.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return head == "fr" || head == "nl" ? head : std::string("en");
}

}  // namespace tevra::admin::user
