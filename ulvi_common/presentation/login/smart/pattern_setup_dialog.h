#pragma once

// The pattern set-up dialog over its state, and the offer of it right after a password was checked: on kiosk
// machines only, to users whose history shows no pattern or badge, never to the maker's administrators.
#include <functional>
#include <memory>
#include <string>

#include "base/async/task.h"

namespace Gtk {
class Widget;
}
namespace ui {
class OverlayHost;
}

namespace ulvi {

class BadgeReader;
class LoginHistoryStore;
class PatternConfigStore;
class SmartLoginSession;
class User;

// The view shares the store's ownership.
std::unique_ptr<Gtk::Widget> makePatternSetupView(std::shared_ptr<PatternConfigStore> store);

struct PatternSetupServiceDeps {
  LoginHistoryStore* history = nullptr;
  SmartLoginSession* session = nullptr;
  // Null: no reader.
  BadgeReader* reader = nullptr;
  // Default KarvoApp::isLinuxKiosk.
  std::function<bool()> isLinuxKiosk{};
};

class PatternSetupService {
 public:
  explicit PatternSetupService(PatternSetupServiceDeps deps);

  // Completes when the offer is over (at once when nothing is offered). `checkedUser` is the user the servers
  // returned for the password just checked; a maker administrator (role 5) is never offered a pattern. Never
  // throws.
  base::async::Task<void> requestPatternSetupAfterLogin(ui::OverlayHost& host, std::string username, std::string email,
                                                        std::string password, std::string organizationLabel,
                                                        std::shared_ptr<const User> checkedUser = nullptr);

 private:
  PatternSetupServiceDeps deps_;
};

}  // namespace ulvi
