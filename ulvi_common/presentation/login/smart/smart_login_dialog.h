#pragma once

// The kiosk's personal-login dialog: the users of this machine who log in by pattern or badge, a badge held to
// the reader, and the form of a user not yet listed (credential check, kiosk access rule, pattern set-up offer,
// sign-in). Opened by SmartPatternLoginService over a page that needs a person.
#include <functional>
#include <memory>
#include <string>

#include "base/async/scheduler.h"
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
class SmartLoginSession;
class SmartPatternLoginStore;

struct SmartLoginDialogDeps {
  SmartPatternLoginStore* store = nullptr;
  SmartLoginSession* session = nullptr;
  LoginHistoryStore* history = nullptr;
  // Null: no reader.
  BadgeReader* reader = nullptr;
  // True while the process's badge login is started and busy with a card.
  std::function<bool()> badgeServiceBusy{};
  // The pattern set-up offer after a new user's check (user name, password); completes when it is over.
  std::function<base::async::Task<void>(ui::OverlayHost& host, std::string username, std::string password)>
      offerPatternSetup{};
  base::async::Scheduler* scheduler = nullptr;  // default: the host's
};

struct SmartLoginDialogCallbacks {
  std::function<void()> onLoginSuccess{};
  std::function<void()> onCancel{};
};

// The dialog's content; resets the store when destroyed.
std::unique_ptr<Gtk::Widget> makeSmartLoginView(ui::OverlayHost& host, SmartLoginDialogDeps deps,
                                                SmartLoginDialogCallbacks callbacks);

// Opens the dialog (modal); true when it closed through its success callback.
base::async::Task<bool> showSmartLoginDialog(ui::OverlayHost& host, SmartLoginDialogDeps deps);

}  // namespace ulvi
