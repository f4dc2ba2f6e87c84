#include "tevra/services/desktop/tevra_tray_service.h"

#include <exception>
#include <string>
#include <utility>

#include "base/async/errors.h"
#include "tevra/services/desktop/window_manager.h"
#include "ulvi_common/constants/translator.h"
#include "ulvi_common/utils/logger.h"

namespace tevra::services::desktop {
TevraTrayService::TevraTrayService(std::shared_ptr<WindowManager> window, std::shared_ptr<TrayManager> tray)
    : window_(std::move(window)), tray_(std::move(tray)) {}

TevraTrayService::~TevraTrayService() {
  if (listening_ && tray_) tray_->removeListener(this);
}

TevraTrayService& TevraTrayService::instance() {
  static auto* service = new TevraTrayService();
  return *service;
}

base::async::Task<void> TevraTrayService::init() {
  if (initialized_) co_return;
  initialized_ = true;
  std::exception_ptr failure;
  try {
    co_await runInit();
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    iconShown_ = false;
    ulvi::logger().ui("🧭 Tray: no tray icon (" + base::async::describeError(failure) +
                      "); closing the window ends the program");
  }
}

base::async::Task<void> TevraTrayService::runInit() {
  if (!window_) window_ = WindowManager::instance();
  if (!tray_) tray_ = TrayManager::instance();
  co_await window_->ensureInitialized();
  auto state = co_await tray_->setIcon(std::string(kIconAsset));
  std::vector<TrayMenuItem> menu{TrayMenuItem::item("open", ulvi::translate("tray.menu.open")),
                                 TrayMenuItem::separatorItem(),
                                 TrayMenuItem::item("quit", ulvi::translate("tray.menu.quit"))};
  co_await tray_->setContextMenu(std::move(menu));
  tray_->addListener(this);
  listening_ = true;
  if (!state.shown) {
    ulvi::logger().ui("🧭 Tray: no tray icon (" + state.reason + "); closing the window ends the program");
    co_return;
  }
  co_await window_->setPreventClose(true);
  iconShown_ = true;
}

base::async::Task<void> TevraTrayService::showWindow() {
  if (!window_) window_ = WindowManager::instance();
  co_await window_->show();
  co_await window_->focus();
}

base::async::Task<void> TevraTrayService::quit() {
  if (!window_) window_ = WindowManager::instance();
  iconShown_ = false;
  co_await window_->setPreventClose(false);
  co_await window_->close();
}

base::async::Task<void> TevraTrayService::handleClose() {
  if (!window_) window_ = WindowManager::instance();
  if (!iconShown_) {
    co_await quit();
    co_return;
  }
  co_await window_->hide();
}

void TevraTrayService::onTrayIconMouseDown() { showWindow().detach(); }

void TevraTrayService::onTrayIconRightMouseDown() {
  if (tray_) tray_->popUpContextMenu().detach();
}

void TevraTrayService::onTrayMenuItemClick(const TrayMenuItem& item) {
  if (item.key == "open") {
    showWindow().detach();
  } else if (item.key == "quit") {
    quit().detach();
  }
}

void TevraTrayService::onTrayConnectionChanged(bool connected) { followHost(connected).detach(); }

base::async::Task<void> TevraTrayService::followHost(bool connected) {
  if (!window_ || connected == iconShown_) co_return;
  iconShown_ = connected;
  co_await window_->setPreventClose(connected);
  if (!connected) {
    ulvi::logger().ui("🧭 Tray: the tray host went away; closing the window ends the program");
    // A hidden window would be out of reach now.
    co_await window_->show();
  }
}

}  // namespace tevra::services::desktop
