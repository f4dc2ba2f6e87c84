#pragma once

// The application's "/login" page: the login screen with the synchronisation screen over the session store
// and, on kiosk machines with no session yet, the kiosk start-up check (server probes, retries, kiosk
// authentication), so that a kiosk started without its servers shows where it stands and gets in by itself.
#include <functional>
#include <memory>

#include "ulvi_common/presentation/login/widgets/login_screen.h"

namespace ulvi {
class UserStore;
}

namespace tevra::presentation::my_app {

// What the application adds to the login screen over `users`: the synchronisation screen, the kiosk start-up
// check, the on-screen keyboard's hiding and the shell's debug overlay; the caller may add the set-up offers.
// `openNetworkConfig`: the start-up check's connectivity button (none: the button stays disabled).
ulvi::LoginScreenOptions loginPageOptions(std::shared_ptr<ulvi::UserStore> users,
                                          std::function<void()> openNetworkConfig = {});

}  // namespace tevra::presentation::my_app
