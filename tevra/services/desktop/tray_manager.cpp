#include "tevra/services/desktop/tray_manager.h"

#include <algorithm>
#include <utility>

#include "base/async/state_error.h"
#include "engine/event_channel.h"
#include "engine/method_channel.h"

namespace tevra::services::desktop {
namespace {

class ChannelTrayManager final : public TrayManager {
 public:
  explicit ChannelTrayManager(engine::BinaryMessenger& messenger)
      : methods_(messenger, "tray/methods"), events_(messenger, "tray/events") {
    subscription_ = events_.listen([this](const engine::Value& event) {
      const auto* name = event["eventName"].getIf<std::string>();
      if (!name) return;
      const auto* key = event["key"].getIf<std::string>();
      const auto* connected = event["connected"].getIf<bool>();
      dispatch(*name, key ? *key : std::string(), connected && *connected);
    });
  }

  base::async::Task<TrayIconState> setIcon(std::string iconPath) override {
    engine::Value::Map args{{"iconPath", engine::Value(std::move(iconPath))}};
    auto answer = co_await methods_.invoke("setIcon", engine::Value(std::move(args)));
    const auto* shown = answer["shown"].getIf<bool>();
    const auto* reason = answer["reason"].getIf<std::string>();
    co_return TrayIconState{shown && *shown, reason ? *reason : std::string()};
  }

  base::async::Task<void> setContextMenu(std::vector<TrayMenuItem> items) override {
    engine::Value::List list;
    for (const auto& item : items) {
      if (item.separator) {
        list.emplace_back(engine::Value::Map{{"type", engine::Value("separator")}});
      } else {
        list.emplace_back(engine::Value::Map{{"key", engine::Value(item.key)}, {"label", engine::Value(item.label)}});
      }
    }
    engine::Value::Map args{{"items", engine::Value(std::move(list))}};
    co_await methods_.invoke("setContextMenu", engine::Value(std::move(args)));
    rememberMenu(std::move(items));
  }

  base::async::Task<void> popUpContextMenu() override { co_await methods_.invoke("popUpContextMenu"); }
  base::async::Task<void> destroy() override { co_await methods_.invoke("destroy"); }

 private:
  engine::MethodChannel methods_;
  engine::EventChannel events_;
  engine::EventSubscription subscription_;
};

struct TrayProcess {
  std::shared_ptr<TrayManager> installed;
  engine::BinaryMessenger* messenger = nullptr;
};
TrayProcess& trayProcess() {
  static TrayProcess p;
  return p;
}

}  // namespace

void TrayManager::addListener(TrayListener* listener) {
  if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
    listeners_.push_back(listener);
}

void TrayManager::removeListener(TrayListener* listener) { std::erase(listeners_, listener); }

void TrayManager::dispatch(const std::string& eventName, const std::string& key, bool connected) {
  const TrayMenuItem* item = nullptr;
  if (eventName == "menuItemClick") {
    auto it =
        std::find_if(menu_.begin(), menu_.end(), [&](const TrayMenuItem& i) { return !i.separator && i.key == key; });
    if (it == menu_.end()) return;
    item = &*it;
  }
  const TrayMenuItem chosen = item ? *item : TrayMenuItem{};
  auto listeners = listeners_;
  for (auto* listener : listeners) {
    if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) continue;
    if (eventName == "mouseDown") {
      listener->onTrayIconMouseDown();
    } else if (eventName == "rightMouseDown") {
      listener->onTrayIconRightMouseDown();
    } else if (eventName == "mouseUp") {
      listener->onTrayIconMouseUp();
    } else if (eventName == "rightMouseUp") {
      listener->onTrayIconRightMouseUp();
    } else if (eventName == "menuItemClick") {
      listener->onTrayMenuItemClick(chosen);
    } else if (eventName == "connectionChanged") {
      listener->onTrayConnectionChanged(connected);
    }
  }
}

std::shared_ptr<TrayManager> TrayManager::instance() {
  auto& p = trayProcess();
  if (!p.installed) {
    if (!p.messenger) throw base::async::StateError("TrayManager: no channel to the tray plug-in");
    p.installed = makeChannelTrayManager(*p.messenger);
  }
  return p.installed;
}

std::shared_ptr<TrayManager> TrayManager::setInstance(std::shared_ptr<TrayManager> manager) {
  return std::exchange(trayProcess().installed, std::move(manager));
}

void TrayManager::useMessenger(engine::BinaryMessenger* messenger) { trayProcess().messenger = messenger; }

std::shared_ptr<TrayManager> makeChannelTrayManager(engine::BinaryMessenger& messenger) {
  return std::make_shared<ChannelTrayManager>(messenger);
}

}  // namespace tevra::services::desktop
