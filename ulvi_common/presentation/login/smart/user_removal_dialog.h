#pragma once

// The removal of a remembered user from the kiosk's personal-login dialog: the question, then (unless an
// administrator is signed in) the user's own pattern or badge as proof, then the deletion.
#include <functional>
#include <string>

#include "base/async/scheduler.h"
#include "base/async/task.h"

namespace ui {
class OverlayHost;
}

namespace ulvi {

class BadgeReader;
class LoginHistoryStore;
class SmartLoginSession;
class SmartPatternLoginStore;
struct UserLoginRecord;

struct UserRemovalDeps {
  SmartPatternLoginStore* store = nullptr;
  SmartLoginSession* session = nullptr;
  LoginHistoryStore* history = nullptr;
  BadgeReader* reader = nullptr;  // null: no reader
  // True while the process's badge login is busy with a card: that insertion is not a proof.
  std::function<bool()> badgeServiceBusy{};
  // False once the dialog that asked is gone: nothing is deleted then.
  std::function<bool()> stillShown{};
};

// True when the user was removed. The caller checks it is still shown before using anything after it.
base::async::Task<bool> removeUserWithConfirmation(ui::OverlayHost& host, UserLoginRecord record, UserRemovalDeps deps);

}  // namespace ulvi
