#pragma once

// Runs the Bluetooth auto-apply while the navigator shows the Sotra sensors route: its prompt is the
// auto-apply dialog on the window's overlay, its outcome a snack bar; leaving the route stops it.

#include <sigc++/connection.h>

#include <functional>
#include <memory>
#include <string>

namespace ui {
class Navigator;
}
namespace tevra::services::bluetooth {
class BtAutoApplyService;
}

namespace tevra::presentation::my_app {

inline constexpr const char* kSotraSensorsRoute = "/admin/sotra/sensors";

class BtAutoApplyRouteObserver {
 public:
  using ServiceLookup = std::function<std::shared_ptr<services::bluetooth::BtAutoApplyService>()>;
  BtAutoApplyRouteObserver(ui::Navigator& navigator, ServiceLookup service);
  ~BtAutoApplyRouteObserver();
  BtAutoApplyRouteObserver(const BtAutoApplyRouteObserver&) = delete;
  BtAutoApplyRouteObserver& operator=(const BtAutoApplyRouteObserver&) = delete;

  // Whether `location` (a path with an optional query) is the sensors route.
  static bool isSensorsRoute(const std::string& location);

 private:
  void onRouteChanged();

  ui::Navigator& navigator_;
  ServiceLookup lookup_;
  std::shared_ptr<services::bluetooth::BtAutoApplyService> running_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  sigc::connection connection_;
};

}  // namespace tevra::presentation::my_app
