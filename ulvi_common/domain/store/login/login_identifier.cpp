/*
 * Takes the first non-empty of e-mail and user name, so an empty e-mail text counts as missing.
 */
#include "ulvi_common/domain/store/login/login_identifier.h"

#include "ulvi_common/domain/entity/user/user.h"

namespace ulvi {

std::optional<std::string> loginIdentifier(const User& user) {
  if (user.email() && !user.email()->empty()) return user.email();
  if (user.username() && !user.username()->empty()) return user.username();
  return std::nullopt;
}

}  // namespace ulvi
