#pragma once

// The parameters of the user login and of the kiosk account login: user name (or e-mail), password and
// organization label ("*": any organization of the user).

#include <string>

namespace ulvi {

struct LoginParams {
  std::string username;
  std::string password;
  std::string organizationLabel;
};

}  // namespace ulvi
