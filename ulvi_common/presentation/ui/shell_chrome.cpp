/*
 * Looks the chrome up again on each call, falling back to one shared empty instance when none is
 * registered.
 */
#include "ulvi_common/presentation/ui/shell_chrome.h"

#include "ulvi_common/di/locator/service_locator.h"

namespace ui {

std::shared_ptr<const ShellChrome> shellChrome() {
  if (auto registered = ulvi::di::ServiceLocator::current().tryGet<ShellChrome>()) return registered;
  static const auto none = std::make_shared<const ShellChrome>();
  return none;
}

}  // namespace ui
