#include "tevra/presentation/my_app/kiosk_page.h"

#include <gtkmm/scrolledwindow.h>

#include "tevra/presentation/features/kiosk/kiosk/components/kiosk_grid.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/presentation/ui/karvo_scaffold.h"

namespace tevra::presentation::my_app {

namespace {

// Scrolls the grid up and down; the grid fits its columns to the width.
class KioskBody final : public Gtk::ScrolledWindow {
 public:
  explicit KioskBody(std::unique_ptr<Gtk::Widget> grid) : grid_(std::move(grid)) {
    set_name("kioskGridScroll");
    set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    add(*grid_);
    show_all();
  }

 private:
  std::unique_ptr<Gtk::Widget> grid_;
};

}  // namespace

std::unique_ptr<Gtk::Widget> makeKioskPage() {
  auto fleet = ulvi::di::ServiceLocator::current().get<ulvi::FleetStore>();
  tevra::kiosk::KioskGridOptions options;
  options.groups = [fleet] { return fleet->roomsGroupedByRoomset(); };
  options.actions = tevra::kiosk::SensorCardActions::fromLocator();
  options.context = [fleet](const ulvi::ObservableRoom&) {
    tevra::kiosk::SensorCardContext context;
    context.organizationSet = fleet->currentOrganization() != nullptr;
    return context;
  };
  return ui::makeKarvoScaffold(std::make_unique<KioskBody>(tevra::kiosk::makeKioskGrid(std::move(options))),
                               {.title = "tevra.page.title.kiosk", .backgroundClass = ""});
}

}  // namespace tevra::presentation::my_app
