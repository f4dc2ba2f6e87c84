#include "tevra/presentation/my_app/kiosk_page.h"

#include <gtkmm/scrolledwindow.h>

#include <limits>
#include <memory>

#include "tevra/presentation/features/kiosk/kiosk/components/kiosk_grid.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/presentation/ui/karvo_scaffold.h"
#include "ulvi_common/utils/smart_logging_extension.h"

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
  // The count is logged when it changes: what a run's log shows of the grid without a screenshot.
  options.groups = [fleet, shown = std::make_shared<std::size_t>(std::numeric_limits<std::size_t>::max())] {
    auto groups = fleet->roomsGroupedByRoomset();
    std::size_t rooms = 0;
    for (const auto& group : groups) rooms += group.rooms.size();
    if (rooms != *shown) {
      *shown = rooms;
      ulvi::smartPrint(rooms == 0 ? std::string("KioskPage: no rooms to show")
                                  : "KioskPage: showing " + std::to_string(rooms) + " rooms in " +
                                        std::to_string(groups.size()) + " care units");
    }
    return groups;
  };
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
