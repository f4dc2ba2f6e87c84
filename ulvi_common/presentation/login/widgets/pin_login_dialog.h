#pragma once

// The PIN login dialog's view over its store, and its opening on the window's overlay.
#include <memory>
#include <optional>
#include <string>

#include "base/async/task.h"
#include "base/crypto/secure_bytes.h"

namespace Gtk {
class Widget;
}
namespace ui {
class OverlayHost;
}

namespace ulvi {

class LoginHistoryStore;
class PinAttemptLimiter;
class PinLoginStore;

// The view shares the store's ownership: a late callback of the store never outlives it.
std::unique_ptr<Gtk::Widget> makePinLoginView(std::shared_ptr<PinLoginStore> store);

// Opens the dialog (modal, a tap outside does not close it) for `username`; answers the decrypted password, or
// none when the person chose the password instead (or the dialog was closed).
base::async::Task<std::optional<base::crypto::SecureString>> showPinLoginDialog(ui::OverlayHost& host,
                                                                                std::string username,
                                                                                LoginHistoryStore& history,
                                                                                PinAttemptLimiter& limiter);

}  // namespace ulvi
