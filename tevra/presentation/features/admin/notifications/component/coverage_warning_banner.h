#pragma once

// CoverageWarningBanner: the warning at the top of the notifications screen that some rooms have a detection on
// that no enabled channel passes on at some time of the week. Collapsed it says how many rooms; a press on its
// header lists, per alert kind, the uncovered times and the rooms. The gaps are read through `gaps` inside the
// banner's own reaction; an empty list shows nothing and takes no space. The expanded flag lives as long as
// the banner.

#include <functional>
#include <memory>
#include <vector>

namespace Gtk {
class Widget;
}
namespace ulvi {
struct CoverageGap;
}

namespace tevra::admin::notifications {

std::unique_ptr<Gtk::Widget> makeCoverageWarningBanner(std::function<std::vector<ulvi::CoverageGap>()> gaps);

}  // namespace tevra::admin::notifications
