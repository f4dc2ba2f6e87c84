#pragma once

// SplashScreen: the page the root view shows while the start-up work runs (SplashStore's loading flag): the
// white logo in the middle of the dark brand blue, nothing else.
#include <memory>

namespace Gtk {
class Widget;
}

namespace ulvi {

std::unique_ptr<Gtk::Widget> makeSplashScreen();

}  // namespace ulvi
