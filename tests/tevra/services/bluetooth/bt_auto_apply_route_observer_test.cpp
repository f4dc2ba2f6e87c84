// The auto-apply runs while the navigator's page is the Sotra sensors route, whatever its query.
#include "tevra/presentation/my_app/bt_auto_apply_route_observer.h"

#include <gtest/gtest.h>
#include <gtkmm/label.h>

#include "base/async/manual_scheduler.h"
#include "base/rx/observable_list.h"
#include "tevra/services/bluetooth/auto_apply/bt_auto_apply_service.h"
#include "ulvi_common/presentation/ui/navigator.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/panel_controller.h"

namespace tevra::presentation::my_app {
namespace {

TEST(BtAutoApplyRouteObserverTest, StartsOnTheSensorsRouteAndStopsWhenThePageChanges) {
  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler scoped(scheduler);
  ui::PanelController panel;
  ui::OverlayHost host(panel, scheduler);
  ui::Navigator navigator(host);
  navigator.addRoute("/home", [] { return std::make_unique<Gtk::Label>("home"); });
  services::bluetooth::BtAutoApplyService::Services s;
  s.bluetoothSensors = [] { return services::discovery::NearbySensorList{}; };
  s.statuses = [] { return std::vector<ulvi::CustomizationStatus>{}; };
  s.organization = [] { return std::shared_ptr<ulvi::ObservableOrganization>(); };
  auto service = std::make_shared<services::bluetooth::BtAutoApplyService>(s);
  int lookups = 0;
  {
    BtAutoApplyRouteObserver observer(navigator, [&] {
      ++lookups;
      return service;
    });
    EXPECT_FALSE(service->isStarted());
    navigator.show("/admin/sotra/sensors?filter=offline", [] { return std::make_unique<Gtk::Label>("sensors"); });
    EXPECT_TRUE(service->isStarted());
    navigator.show("/admin/sotra/sensors", [] { return std::make_unique<Gtk::Label>("sensors"); });
    EXPECT_EQ(lookups, 1) << "started once";
    navigator.go("/home");
    EXPECT_FALSE(service->isStarted());
    navigator.show("/admin/sotra/sensors", [] { return std::make_unique<Gtk::Label>("sensors"); });
    EXPECT_TRUE(service->isStarted());
  }
  EXPECT_FALSE(service->isStarted()) << "the shell going stops it";
  EXPECT_FALSE(BtAutoApplyRouteObserver::isSensorsRoute("/admin/sotra/sensors/x"));
  EXPECT_TRUE(BtAutoApplyRouteObserver::isSensorsRoute("/admin/sotra/sensors#top"));
}

}  // namespace
}  // namespace tevra::presentation::my_app
