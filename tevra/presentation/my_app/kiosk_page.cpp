#include "tevra/presentation/my_app/kiosk_page.h"

#include <gtkmm/box.h>
#include <gtkmm/scrolledwindow.h>

#include "tevra/presentation/features/kiosk/kiosk/components/kiosk_grid.h"
#include "tevra/presentation/features/kiosk/kiosk/components/kiosk_page_facts.h"
#include "tevra/presentation/features/kiosk/kiosk/components/new_events_row.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/presentation/ui/karvo_scaffold.h"

namespace tevra::presentation::my_app {

namespace {

// Scrolls the row of new events and the grid up and down; the grid fits its columns to the width.
class KioskBody final : public Gtk::ScrolledWindow {
 public:
  KioskBody(std::unique_ptr<Gtk::Widget> events, std::unique_ptr<Gtk::Widget> grid)
      : column_(Gtk::ORIENTATION_VERTICAL, 12), events_(std::move(events)), grid_(std::move(grid)) {
    set_name("kioskGridScroll");
    set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    column_.pack_start(*events_, Gtk::PACK_SHRINK);
    column_.pack_start(*grid_, Gtk::PACK_SHRINK);
    add(column_);
    show_all();
  }

 private:
  Gtk::Box column_;
  std::unique_ptr<Gtk::Widget> events_;
  std::unique_ptr<Gtk::Widget> grid_;
};

}  // namespace

std::unique_ptr<Gtk::Widget> makeKioskPage() {
  auto fleet = ulvi::di::ServiceLocator::current().get<ulvi::FleetStore>();
  tevra::kiosk::KioskGridOptions options;
  options.groups = [fleet] { return fleet->roomsGroupedByRoomset(); };
  options.actions = tevra::kiosk::SensorCardActions::fromLocator();
  auto facts = tevra::kiosk::KioskPageFacts::fromLocator();
  options.context = tevra::kiosk::cardContextOf(facts);
  return ui::makeKarvoScaffold(std::make_unique<KioskBody>(tevra::kiosk::makeNewEventsRow(std::move(facts)),
                                                           tevra::kiosk::makeKioskGrid(std::move(options))),
                               {.title = "tevra.page.title.kiosk", .backgroundClass = ""});
}

}  // namespace tevra::presentation::my_app
