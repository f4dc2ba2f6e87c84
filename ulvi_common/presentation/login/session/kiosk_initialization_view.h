#pragma once

// KioskInitializationWidget: what the login screen of a kiosk machine shows while neither the kiosk account
// nor a user is logged in: the start-up check of the three servers, its retry, and the way to the local
// network configuration.
#include <functional>
#include <memory>

namespace Gtk {
class Widget;
}

namespace ulvi {

class KioskInitializationStore;

struct KioskInitializationViewOptions {
  // A tap on the copyright box (seven quick taps open the debug overlay).
  std::function<void()> onVersionTap{};
  // Opens the local network configuration screen; none: its button is shown disabled.
  std::function<void()> openNetworkConfig{};
  // The first check starts with the view; a view made ahead only to load what it needs starts none.
  bool startCheck = true;
};

// The view over `store`; it starts the first check and disposes the store when it goes.
std::unique_ptr<Gtk::Widget> makeKioskInitializationView(std::shared_ptr<KioskInitializationStore> store,
                                                         KioskInitializationViewOptions options);
// The same over a new store with the machine's servers, HTTP client and kiosk authentication.
std::unique_ptr<Gtk::Widget> makeKioskInitializationWidget(KioskInitializationViewOptions options);

// Makes, realizes and lays out the view once in an off-screen window at the size of `window`, without a check and
// without sending anything, then drops it: the first real view (a kiosk's first screen after its splash, on the
// kiosk check's path) then finds GTK's classes made, its texts' fonts matched and its icons loaded. Run during
// the splash. (Painting it too saved little more and kept half a megabyte more resident.)
void warmUpKioskInitializationView(Gtk::Widget& window);

}  // namespace ulvi
