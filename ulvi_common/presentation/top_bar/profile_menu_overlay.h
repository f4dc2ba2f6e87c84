#pragma once

// The profile menu's panel (its general, organizations, roomsets and language pages, as ProfileMenuStore
// says) and the separate languages list of medium and wide windows. The top bar places them on the window's
// overlay.

#include <functional>
#include <memory>

namespace Gtk {
class Widget;
}

namespace ulvi {

class ProfileMenuStore;
class ShellModel;

struct ProfileMenuContext {
  ShellModel* model = nullptr;        // outlives the panel
  ProfileMenuStore* store = nullptr;  // outlives the panel
  double windowWidth = 1280;
  bool showRoomsetSelector = true;
  std::function<void()> close{};           // the menu and the languages list
  std::function<void()> languageAction{};  // narrow: the language page; wider: the languages list
  std::function<void()> changePassword{};
  std::function<void()> changePin{};
};

// 90 % of the window on narrow windows, 450 on medium ones, 400 on wide ones.
int profileMenuWidth(double windowWidth);

std::unique_ptr<Gtk::Widget> makeProfileMenuPanel(ProfileMenuContext context);
// One row per enabled language of the locator's language store; a choice changes the language without
// waiting, then runs `afterChoice`.
std::unique_ptr<Gtk::Widget> makeLanguagesList(std::function<void()> afterChoice);

}  // namespace ulvi
