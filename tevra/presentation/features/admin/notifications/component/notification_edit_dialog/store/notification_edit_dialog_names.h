#pragma once

// Small rules the store's source files share.

#include <string>
#include <string_view>

namespace tevra::admin::notifications::edit_detail {

// The debug name of one of the store's cells or actions.
inline std::string debugName(std::string_view member) { return "_NotificationEditDialogStore." + std::string(member); }

// A loaded channel says "mail", the type list says "email": the same kind.
inline bool isEmailType(const std::string& type) { return type == "email" || type == "mail"; }

}  // namespace tevra::admin::notifications::edit_detail
