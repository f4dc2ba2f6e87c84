#pragma once

// The router's pages: each route's builder, set on the session's router. The start-up calls this once the
// router is registered, and so do the in-process tests that show a page through the router; every screen
// adds its builder here.

namespace ulvi {
struct SmartLoginWiring;
}

namespace tevra::presentation::my_app {

class AppRouter;

void installAppPages(AppRouter& router);

// The kiosk's personal logins over the window's overlay, once the router (and so the overlay) exists; before,
// empty hooks (the top bar and login screen then behave as on a desktop).
const ulvi::SmartLoginWiring& smartLogin();
// The kiosk network page over the window's overlay, from whichever of its openers: the top bar's long press,
// the drawer's kiosk footer, the start-up check, the set-up login and the connectivity dialog.
void openNetworkConfig();

}  // namespace tevra::presentation::my_app
