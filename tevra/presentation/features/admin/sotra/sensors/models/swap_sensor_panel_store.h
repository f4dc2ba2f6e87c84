#pragma once

// The swap panel's state: an installed sensor replaced by one waiting in a stock-like care unit, which takes
// the old sensor's care unit and label while the old one goes back to stock. Both rooms with core-server
// identifiers (UUIDs): one local swap on the broker; otherwise two moves, the old sensor into the stock care
// unit as "old - <label>", then the stock sensor into the old care unit under the old label (a failed second
// move leaves the first done, and says so).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "base/rx/observable.h"
#include "tevra/presentation/features/admin/sotra/sensors/models/sensor_panel_rules.h"

namespace ulvi {
class ObservableOrganization;
class ObservableRoom;
class ObservableRoomset;
}  // namespace ulvi
namespace ulvi::sotra {
struct SotraSwapResult;
}
namespace ulvi::usecase {
struct MoveAndRenameRoomToRoomsetParameters;
struct MoveAndRenameRoomToRoomsetResult;
}  // namespace ulvi::usecase

namespace tevra::admin::sotra {

struct StockEntry {
  std::shared_ptr<ulvi::ObservableRoomset> roomset;
  std::shared_ptr<ulvi::ObservableRoom> room;
  std::optional<std::string> key() const;  // the stock room's oid
  // Equal only when both rooms have an oid and the oids are equal.
  friend bool operator==(const StockEntry& a, const StockEntry& b);
};

class SwapSensorPanelStore : public std::enable_shared_from_this<SwapSensorPanelStore> {
 public:
  struct Services {
    // Default: the locator's CurrentOrganizationInterface.
    std::function<std::shared_ptr<ulvi::ObservableOrganization>()> currentOrganization{};
    // Default: the locator's UserStore (false without one).
    std::function<bool()> isKarvoAdmin{};
    // Defaults: the move-and-rename use case and a SotraApi of the panel's own.
    std::function<base::async::Task<ulvi::usecase::MoveAndRenameRoomToRoomsetResult>(
        ulvi::usecase::MoveAndRenameRoomToRoomsetParameters)>
        moveAndRename{};
    std::function<base::async::Task<ulvi::sotra::SotraSwapResult>(std::string, std::string)> swapLocal{};
    // Loads the organization's stock care units into it (by its label); false when that failed. Default: the
    // locator's StockFleetHydrator (none: nothing to load).
    std::function<base::async::Task<bool>(std::string)> loadStock{};
  };

  static std::shared_ptr<SwapSensorPanelStore> create(std::shared_ptr<ulvi::ObservableRoom> room);
  static std::shared_ptr<SwapSensorPanelStore> create(std::shared_ptr<ulvi::ObservableRoom> room, Services services);
  ~SwapSensorPanelStore();

  const std::shared_ptr<ulvi::ObservableRoom>& room() const { return room_; }

  // ---- tracked reads ----
  const std::optional<StockEntry>& selected() const { return selected_.get(); }
  bool busy() const { return busy_.get(); }
  // The stock is being asked for: until then "no stock" would not be true.
  bool loadingStock() const { return loadingStock_.get(); }
  const std::optional<PanelError>& error() const { return error_.get(); }
  std::shared_ptr<ulvi::ObservableOrganization> organization() const { return services_.currentOrganization(); }
  std::shared_ptr<ulvi::ObservableRoomset> sourceRoomset() const;
  std::shared_ptr<ulvi::ObservableRoomset> stockRoomset() const;
  // Where the add-from-stock button adds: the first stock-like care unit, else the source one.
  std::shared_ptr<ulvi::ObservableRoomset> addStockTarget() const;
  bool sensorInStock() const;
  std::vector<StockEntry> entries() const;
  bool canSwap() const;
  bool mayAddStock() const { return services_.isKarvoAdmin() && addStockTarget() != nullptr; }

  // ---- actions ----
  // Asks for the stock this panel offers (the opening does); a failure is the error line.
  base::async::Task<void> loadStock();
  void select(std::optional<StockEntry> entry);
  // True once swapped (the panel then closes with true).
  base::async::Task<bool> submit();
  void dispose();

  // The identifier a room goes by in a swap request: the oid of its best record, else empty.
  static std::string requestId(const ulvi::ObservableRoom& room);

 private:
  SwapSensorPanelStore(std::shared_ptr<ulvi::ObservableRoom> room, Services services);
  base::async::Task<bool> submitLegacy(std::shared_ptr<ulvi::ObservableOrganization> org, StockEntry entry,
                                       std::shared_ptr<ulvi::ObservableRoomset> source, std::string oldLabel);
  void fail(PanelError error);

  std::shared_ptr<ulvi::ObservableRoom> room_;
  Services services_;
  bool disposed_ = false;
  base::rx::Observable<std::optional<StockEntry>> selected_{std::nullopt, "_SwapSensorPanelState._selected"};
  base::rx::Observable<bool> busy_{false, "_SwapSensorPanelState._busy"};
  base::rx::Observable<bool> loadingStock_{false, "_SwapSensorPanelState._loadingStock"};
  base::rx::Observable<std::optional<PanelError>> error_{std::nullopt, "_SwapSensorPanelState._error"};
};

}  // namespace tevra::admin::sotra
