#pragma once

#include <memory>
#include <vector>

#include "base/async/task.h"

namespace engine {
class BinaryMessenger;
}

namespace tevra::services::desktop {

// Told about the window by the window manager.
class WindowListener {
 public:
  virtual ~WindowListener() = default;
  // The user asked to close the window while close prevention is on; the window is still open.
  virtual void onWindowClose() {}
};

// The application's window, as the window manager plug-in shows it. Each operation completes once the
// plug-in has done it and fails (engine::PlatformException) when it could not.
class WindowManager {
 public:
  virtual ~WindowManager() = default;

  virtual base::async::Task<void> ensureInitialized() = 0;
  virtual base::async::Task<void> waitUntilReadyToShow() = 0;
  virtual base::async::Task<void> show() = 0;
  virtual base::async::Task<void> focus() = 0;
  virtual base::async::Task<void> hide() = 0;
  // A close request: with close prevention off the window closes (the program ends with its last window);
  // with it on the listeners hear onWindowClose instead.
  virtual base::async::Task<void> close() = 0;
  virtual base::async::Task<void> setPreventClose(bool prevent) = 0;
  virtual base::async::Task<bool> isPreventClose() = 0;

  // `listener` must be removed before it is destroyed. Adding it twice adds it once.
  void addListener(WindowListener* listener);
  void removeListener(WindowListener* listener);

  // The installed instance; else the plug-in's, made on first use from the messenger given to useMessenger.
  // Throws base::async::StateError when neither exists.
  static std::shared_ptr<WindowManager> instance();
  // Installs `manager` (nullptr forgets it) and returns the previous one.
  static std::shared_ptr<WindowManager> setInstance(std::shared_ptr<WindowManager> manager);
  // The application's end of the channels (engine::Host::messenger()); it must outlive the instance.
  static void useMessenger(engine::BinaryMessenger* messenger);

 protected:
  void notifyClose();

 private:
  std::vector<WindowListener*> listeners_;
};

// The window manager plug-in behind "window_manager/methods" and "window_manager/events".
std::shared_ptr<WindowManager> makeChannelWindowManager(engine::BinaryMessenger& messenger);

}  // namespace tevra::services::desktop
