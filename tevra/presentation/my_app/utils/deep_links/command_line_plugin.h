#pragma once

// The arguments the deep-link handler searches for a link. The application's entry does not read the
// process's command line: the launcher hands a link over in "TEVRA_DEEPLINK", so that is where they come from.

#include <string>
#include <vector>

#include "base/async/task.h"

namespace tevra::presentation::my_app {

inline constexpr const char* kDeepLinkVariable = "TEVRA_DEEPLINK";

class CommandLinePlugin {
 public:
  // The value of "TEVRA_DEEPLINK" when it is set and not empty, else nothing. Never throws.
  static base::async::Task<std::vector<std::string>> getCommandLineArgs();
};

}  // namespace tevra::presentation::my_app
