#pragma once

// The debug overlay frame's state: which tabs the viewer sees (one role test gives the titles and the bodies,
// so entry i of one always belongs to entry i of the other) and which one is selected.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/rx/observable.h"

namespace ulvi {
class User;
}

namespace ulvi::debug_overlay {

enum class DebugTab { general, security, system, kioskReset, stores, syncers, network, profiling, database, logging };

struct DebugTabInfo {
  DebugTab id;
  std::string_view title;
  bool makerAdminOnly;
};

// Every tab in display order: the base tabs, then those of the maker's administrators.
const std::vector<DebugTabInfo>& debugTabTable();
std::string_view tabTitle(DebugTab tab);

class DebugOverlayState {
 public:
  // `user`: the first logged-in server user, or null (a tracked read).
  explicit DebugOverlayState(std::function<std::shared_ptr<User>()> user);

  // The tabs the current user sees: the base tabs, then the administrator tabs for role 5.
  std::vector<DebugTab> visibleTabs() const;
  std::vector<std::string> visibleTabTitles() const;
  // The base titles followed by the administrator titles.
  static std::vector<std::string> allTabTitles();

  // The selected tab while it is visible, else "General" (a logout hid an administrator tab).
  DebugTab selectedTab() const;
  int selectedTabIndex() const;
  // Selects the `index`-th visible tab; an index outside the list does nothing.
  void switchTab(int index);
  // Selects `tab` when it is visible.
  void selectTab(DebugTab tab);

 private:
  std::function<std::shared_ptr<User>()> user_;
  base::rx::Observable<DebugTab> selected_{DebugTab::general, "_ModularDebugOverlayState.selectedTab"};
};

}  // namespace ulvi::debug_overlay
