#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/async/task.h"

namespace engine {
class BinaryMessenger;
}

namespace tevra::services::desktop {

struct TrayMenuItem {
  std::string key;  // empty for a separator
  std::string label;
  bool separator = false;

  static TrayMenuItem item(std::string key, std::string label) { return {std::move(key), std::move(label), false}; }
  static TrayMenuItem separatorItem() { return {{}, {}, true}; }
  bool operator==(const TrayMenuItem&) const = default;
};

// Whether the icon is really in a tray, and why not.
struct TrayIconState {
  bool shown = false;
  std::string reason;
};

class TrayListener {
 public:
  virtual ~TrayListener() = default;
  virtual void onTrayIconMouseDown() {}
  virtual void onTrayIconRightMouseDown() {}
  virtual void onTrayIconMouseUp() {}
  virtual void onTrayIconRightMouseUp() {}
  // An item of the current menu was chosen.
  virtual void onTrayMenuItemClick(const TrayMenuItem& /*item*/) {}
  // The tray host went away or came back after the icon was shown.
  virtual void onTrayConnectionChanged(bool /*connected*/) {}
};

// The tray icon and its menu, as the tray plug-in shows them.
class TrayManager {
 public:
  virtual ~TrayManager() = default;

  // `iconPath` is under the bundle ("assets/icons/ic_launcher.png") or absolute.
  virtual base::async::Task<TrayIconState> setIcon(std::string iconPath) = 0;
  virtual base::async::Task<void> setContextMenu(std::vector<TrayMenuItem> items) = 0;
  virtual base::async::Task<void> popUpContextMenu() = 0;
  virtual base::async::Task<void> destroy() = 0;

  // `listener` must be removed before it is destroyed. Adding it twice adds it once.
  void addListener(TrayListener* listener);
  void removeListener(TrayListener* listener);
  const std::vector<TrayMenuItem>& menu() const { return menu_; }

  static std::shared_ptr<TrayManager> instance();
  static std::shared_ptr<TrayManager> setInstance(std::shared_ptr<TrayManager> manager);
  static void useMessenger(engine::BinaryMessenger* messenger);

 protected:
  void rememberMenu(std::vector<TrayMenuItem> items) { menu_ = std::move(items); }
  // Events as the plug-in names them: "mouseDown", "rightMouseDown", "mouseUp", "rightMouseUp",
  // "menuItemClick" (with the item's key; an item not in the current menu is ignored), "connectionChanged".
  void dispatch(const std::string& eventName, const std::string& key, bool connected);

 private:
  std::vector<TrayListener*> listeners_;
  std::vector<TrayMenuItem> menu_;
};

std::shared_ptr<TrayManager> makeChannelTrayManager(engine::BinaryMessenger& messenger);

}  // namespace tevra::services::desktop
