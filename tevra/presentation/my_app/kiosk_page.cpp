#include "tevra/presentation/my_app/kiosk_page.h"

#include <gtkmm/widget.h>

#include <limits>
#include <memory>

#include "tevra/presentation/features/kiosk/kiosk/components/kiosk_page_facts.h"
#include "tevra/presentation/features/kiosk/kiosk/components/new_events_row.h"
#include "tevra/presentation/features/kiosk/kiosk/view/kiosk_view.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/presentation/ui/karvo_scaffold.h"
#include "ulvi_common/utils/smart_logging_extension.h"

namespace tevra::presentation::my_app {

std::unique_ptr<Gtk::Widget> makeKioskPage() {
  auto& locator = ulvi::di::ServiceLocator::current();
  auto fleet = locator.get<ulvi::FleetStore>();
  tevra::kiosk::KioskViewOptions options;
  options.facts = tevra::kiosk::kioskViewFactsFrom(locator);
  options.actions = tevra::kiosk::kioskViewActionsFrom(locator);
  // The count is logged when it changes: what a run's log shows of the grid without a screenshot.
  options.grid.groups = [fleet, shown = std::make_shared<std::size_t>(std::numeric_limits<std::size_t>::max())] {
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
  options.grid.actions = tevra::kiosk::SensorCardActions::fromLocator();
  auto facts = tevra::kiosk::KioskPageFacts::fromLocator();
  options.grid.context = tevra::kiosk::cardContextOf(facts);
  options.newEventCards = [facts] { return tevra::kiosk::makeNewEventsRow(facts); };
  return ui::makeKarvoScaffold(tevra::kiosk::makeKioskView(std::move(options)),
                               {.title = "tevra.page.title.kiosk", .backgroundClass = ""});
}

}  // namespace tevra::presentation::my_app
