#include "tevra/services/desktop/window_manager.h"

#include <algorithm>
#include <utility>

#include "base/async/state_error.h"
#include "engine/event_channel.h"
#include "engine/method_channel.h"

namespace tevra::services::desktop {
namespace {

class ChannelWindowManager final : public WindowManager {
 public:
  explicit ChannelWindowManager(engine::BinaryMessenger& messenger)
      : methods_(messenger, "window_manager/methods"), events_(messenger, "window_manager/events") {
    subscription_ = events_.listen([this](const engine::Value& event) {
      const auto* name = event["eventName"].getIf<std::string>();
      if (name && *name == "close") notifyClose();
    });
  }

  base::async::Task<void> ensureInitialized() override { co_await methods_.invoke("ensureInitialized"); }
  base::async::Task<void> waitUntilReadyToShow() override { co_await methods_.invoke("waitUntilReadyToShow"); }
  base::async::Task<void> show() override { co_await methods_.invoke("show"); }
  base::async::Task<void> focus() override { co_await methods_.invoke("focus"); }
  base::async::Task<void> hide() override { co_await methods_.invoke("hide"); }
  base::async::Task<void> close() override { co_await methods_.invoke("close"); }
  base::async::Task<void> setPreventClose(bool prevent) override {
    engine::Value::Map args{{"isPreventClose", engine::Value(prevent)}};
    co_await methods_.invoke("setPreventClose", engine::Value(std::move(args)));
  }
  base::async::Task<bool> isPreventClose() override {
    auto answer = co_await methods_.invoke("isPreventClose");
    const auto* value = answer.getIf<bool>();
    co_return value&&* value;
  }

 private:
  engine::MethodChannel methods_;
  engine::EventChannel events_;
  engine::EventSubscription subscription_;
};

struct WindowProcess {
  std::shared_ptr<WindowManager> installed;
  engine::BinaryMessenger* messenger = nullptr;
};
WindowProcess& windowProcess() {
  static WindowProcess p;
  return p;
}

}  // namespace

void WindowManager::addListener(WindowListener* listener) {
  if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
    listeners_.push_back(listener);
}

void WindowManager::removeListener(WindowListener* listener) { std::erase(listeners_, listener); }

void WindowManager::notifyClose() {
  // A listener may remove itself (or another) while it is told.
  auto listeners = listeners_;
  for (auto* listener : listeners) {
    if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end()) listener->onWindowClose();
  }
}

std::shared_ptr<WindowManager> WindowManager::instance() {
  auto& p = windowProcess();
  if (!p.installed) {
    if (!p.messenger) throw base::async::StateError("WindowManager: no channel to the window manager plug-in");
    p.installed = makeChannelWindowManager(*p.messenger);
  }
  return p.installed;
}

std::shared_ptr<WindowManager> WindowManager::setInstance(std::shared_ptr<WindowManager> manager) {
  return std::exchange(windowProcess().installed, std::move(manager));
}

void WindowManager::useMessenger(engine::BinaryMessenger* messenger) { windowProcess().messenger = messenger; }

std::shared_ptr<WindowManager> makeChannelWindowManager(engine::BinaryMessenger& messenger) {
  return std::make_shared<ChannelWindowManager>(messenger);
}

}  // namespace tevra::services::desktop
