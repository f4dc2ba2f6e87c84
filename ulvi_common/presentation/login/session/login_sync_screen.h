#pragma once

// LoginSyncScreen: the full-screen overlay between a successful credential check and the first page of the
// session. It shows UserStore's synchronisation step, progress and (for the maker's administrators) the
// per-server request states, and calls `onSyncComplete` once, 500 ms after the steps reach "complete".
#include <functional>
#include <memory>
#include <string>

namespace Gtk {
class Widget;
}
namespace base::async {
class Scheduler;
}

namespace ulvi {

class UserStore;

struct LoginSyncScreenOptions {
  // Called once, 500 ms after the synchronisation completed, while the screen is still shown.
  std::function<void()> onSyncComplete{};
  // The login footer (language picker, text, version) given the version text; none: a plain version line.
  std::function<std::unique_ptr<Gtk::Widget>(const std::string& versionText)> footer{};
  // Default: the current scheduler.
  base::async::Scheduler* scheduler = nullptr;
};

std::unique_ptr<Gtk::Widget> makeLoginSyncScreen(UserStore& userStore, LoginSyncScreenOptions options);

// The version text of a package for footers: the version, then "+" and the build number unless that is
// empty or "0" (no "v" in front).
std::string footerVersionText(const std::string& version, const std::string& buildNumber);

}  // namespace ulvi
