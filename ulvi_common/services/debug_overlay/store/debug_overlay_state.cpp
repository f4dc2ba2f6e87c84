/*
 * Works out which tabs a viewer gets from one fixed table and the user's role, and keeps the
 * chosen tab. The visible titles, the selected index and the switching all go through
 * visibleTabs(), so they agree for the same user. The stored choice is checked against the visible
 * tabs when it is read, and is not rewritten when the role changes.
 */
#include "ulvi_common/services/debug_overlay/store/debug_overlay_state.h"

#include <algorithm>

#include "ulvi_common/domain/entity/user/user.h"

namespace ulvi::debug_overlay {

const std::vector<DebugTabInfo>& debugTabTable() {
  static const std::vector<DebugTabInfo> table{
      {DebugTab::general, "General", false},  {DebugTab::security, "Security", false},
      {DebugTab::system, "System", false},    {DebugTab::kioskReset, "Kiosk Reset", false},
      {DebugTab::stores, "Stores", true},     {DebugTab::syncers, "Syncers", true},
      {DebugTab::network, "Network", true},   {DebugTab::profiling, "Profiling", true},
      {DebugTab::database, "Database", true}, {DebugTab::logging, "Logging", true},
  };
  return table;
}

// The view points at a string literal, so it stays valid after the call; a tab absent from the
// table gives an empty view.
std::string_view tabTitle(DebugTab tab) {
  for (const auto& t : debugTabTable())
    if (t.id == tab) return t.title;
  return {};
}

DebugOverlayState::DebugOverlayState(std::function<std::shared_ptr<User>()> user) : user_(std::move(user)) {}

std::vector<DebugTab> DebugOverlayState::visibleTabs() const {
  const auto user = user_ ? user_() : nullptr;
  // An optional role without a value compares unequal to 5, so such a user gets the four base
  // tabs, as does a missing user.
  const bool makerAdmin = user && user->role() == 5;
  std::vector<DebugTab> out;
  for (const auto& t : debugTabTable())
    if (!t.makerAdminOnly || makerAdmin) out.push_back(t.id);
  return out;
}

std::vector<std::string> DebugOverlayState::visibleTabTitles() const {
  std::vector<std::string> out;
  for (const auto tab : visibleTabs()) out.emplace_back(tabTitle(tab));
  return out;
}

std::vector<std::string> DebugOverlayState::allTabTitles() {
  std::vector<std::string> out;
  for (const bool admin : {false, true})
    for (const auto& t : debugTabTable())
      if (t.makerAdminOnly == admin) out.emplace_back(t.title);
  return out;
}

// With `network` stored, a logout makes this return `general`; once a role 5 user is back,
// `network` is returned again because the stored value stayed.
DebugTab DebugOverlayState::selectedTab() const {
  const auto tabs = visibleTabs();
  const auto selected = selected_.get();
  return std::find(tabs.begin(), tabs.end(), selected) != tabs.end() ? selected : DebugTab::general;
}

int DebugOverlayState::selectedTabIndex() const {
  const auto tabs = visibleTabs();
  const auto it = std::find(tabs.begin(), tabs.end(), selectedTab());
  return it == tabs.end() ? 0 : static_cast<int>(it - tabs.begin());
}

// `index` counts visible tabs: 4 is Stores for role 5 and is ignored for other viewers, whose last
// index is 3.
void DebugOverlayState::switchTab(int index) {
  const auto tabs = visibleTabs();
  if (index < 0 || index >= static_cast<int>(tabs.size())) return;
  selected_.set(tabs[static_cast<std::size_t>(index)]);
}

}  // namespace ulvi::debug_overlay

namespace ulvi::debug_overlay {

void DebugOverlayState::selectTab(DebugTab tab) {
  const auto tabs = visibleTabs();
  if (std::find(tabs.begin(), tabs.end(), tab) != tabs.end()) selected_.set(tab);
}

}  // namespace ulvi::debug_overlay
