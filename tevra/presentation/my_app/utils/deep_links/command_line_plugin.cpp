/*
 * Hands the deep link found in the environment to the handler as a list of one argument, or an
 * empty list when there is none.
 */
#include "tevra/presentation/my_app/utils/deep_links/command_line_plugin.h"

#include <exception>

#include "base/sys/environment.h"
#include "tevra/presentation/my_app/utils/deep_links/deep_link_uri.h"
#include "ulvi_common/utils/smart_logging_extension.h"

namespace tevra::presentation::my_app {

base::async::Task<std::vector<std::string>> CommandLinePlugin::getCommandLineArgs() {
  try {
    const auto value = base::sys::Environment::current().get(kDeepLinkVariable);
    if (value && !value->empty()) {
      ulvi::smartPrint("Deep link found in environment: " + maskLink(*value));
      co_return std::vector<std::string>{*value};
    }
    ulvi::smartPrint("No deep link in environment");
  } catch (const std::exception& e) {
    // A failed read is logged and falls through to the empty list, so the caller sees it as no
    // link.
    ulvi::smartLogError("Error getting command line args: ", e);
  }
  co_return std::vector<std::string>{};
}

}  // namespace tevra::presentation::my_app
