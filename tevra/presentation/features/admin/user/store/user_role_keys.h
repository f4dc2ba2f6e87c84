#pragma once

// The role keys of the user dialogs and the codes they send, the role names of invitations, and the language
// codes the user dialogs offer.

#include <cstdint>
#include <string>
#include <string_view>

namespace tevra::admin::user {

inline constexpr const char* kRoleMedicalKey = "common.user.role.medical";
inline constexpr const char* kRoleAdminKey = "common.user.role.admin";
inline constexpr const char* kRoleMedicalAdminKey = "common.user.role.medical_admin";

// "…medical_admin" 11, "…admin" 4, "…medical" 3; any other key (the nurse's among them) 2.
std::int64_t roleCodeOfKey(std::string_view key);
// The translation key of a role code's name; "common.user.role.unknown" outside the known codes.
std::string roleKeyOfCode(std::int64_t code);

// "en", "fr" or "nl": the part before the first "_" or "-", lower-cased, when it is one of them; else "en".
std::string normalizeLanguageCode(std::string_view code);

}  // namespace tevra::admin::user
