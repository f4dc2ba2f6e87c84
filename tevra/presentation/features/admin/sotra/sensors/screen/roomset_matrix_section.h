#pragma once

// RoomsetMatrixSection: one collapsible section of the Sotra sensors screen (the stock sensors, or one care
// unit's): a header with the count, and when open either a matrix (one row per sensor, one column per Wi-Fi
// configuration, scrolling sideways) or, below 600 px, one card per sensor. A row's or card's identity
// opens the sensor's edit panel; a configuration's cell deploys it or retries its delivery. A closed section
// builds no rows; an open one builds them in slices so that a large organization paints at once. The screen
// keeps a section's widget while its care unit stays and hands it the unit's later reads (`update`).

#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tevra/presentation/features/admin/sotra/sensors/store/sotra_sensors_rules.h"

namespace base::async {
class Scheduler;
}
namespace ulvi {
class CustomizationStore;
}
namespace tevra::services::discovery {
class SensorDiscoveryService;
}

namespace tevra::admin::sotra::sensors {

class MatrixSectionState;

struct RoomsetMatrixSectionOptions {
  SensorSection section;
  std::vector<ulvi::WifiConfiguration> configurations;
  std::shared_ptr<MatrixSectionState> state;
  std::shared_ptr<ulvi::CustomizationStore> statuses;
  std::shared_ptr<services::discovery::SensorDiscoveryService> discovery;  // none: no Bluetooth marker
  std::function<void(std::shared_ptr<ulvi::ObservableRoom>)> onTap;
  bool wide = true;                             // the matrix; else the cards
  base::async::Scheduler* scheduler = nullptr;  // none: Scheduler::current()
};

class RoomsetMatrixSectionView : public Gtk::Box {
 public:
  using Gtk::Box::Box;
  // The same section (its key) as read again: the header follows it; an open section keeps the rows whose
  // sensor reads the same at the same place and builds the others again, a slice a turn. Another width class or
  // other configurations build the open content again.
  virtual void update(RoomsetMatrixSectionOptions options) = 0;
};

std::unique_ptr<RoomsetMatrixSectionView> makeRoomsetMatrixSection(RoomsetMatrixSectionOptions options);

}  // namespace tevra::admin::sotra::sensors
