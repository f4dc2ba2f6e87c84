#pragma once

// The pattern login screen over its state, and its opening as a modal dialog on the window's overlay.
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

class PatternLoginFlow;
class SmartPatternLoginStore;
struct PatternLoginDeps;

// The view shares the flow's ownership, so a late callback of the flow never outlives it. `store` gives the error
// box and must outlive the view.
std::unique_ptr<Gtk::Widget> makePatternLoginView(std::shared_ptr<PatternLoginFlow> flow,
                                                  SmartPatternLoginStore& store);

// Opens the screen for a remembered user (a tap outside does not close it); true when the user logged in.
// Snack bars go to `host`; deps.scheduler defaults to the host's.
base::async::Task<bool> showPatternLoginScreen(ui::OverlayHost& host, std::string username,
                                               std::string organizationLabel, PatternLoginDeps deps);

// `content` in a scrolled frame at most 850 high and never taller than `windowHeight` less its margins.
std::unique_ptr<Gtk::Widget> makeDialogScroller(std::unique_ptr<Gtk::Widget> content, int windowHeight);

// The part of a user name before its first "@", else the whole name.
std::string patternDisplayName(const std::string& username);

}  // namespace ulvi
