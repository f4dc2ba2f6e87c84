#pragma once

// StockRoomsetsStore: for each organization, its stock care units (label starting with "_": sensors not yet
// placed), from the broker's GET /roomset/all-for-org, cached per organization. A process-wide lazy
// singleton (registerStockRoomsetsStore).
//
// Loads run one per organization at a time (a load for another organization runs beside it); `isLoading`
// holds while any runs. 403, 404 and 405 cache an empty entry (asked, nothing to show); every other failure
// writes no entry, only `error`, so the next call tries again. The cache and `error` are emptied whenever
// the fleet's organization list empties (logout, change of user), and a load that was running then writes
// nothing: the next person on a kiosk never sees the previous user's stock.

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "base/rx/disposer.h"
#include "tevra/presentation/features/admin/sotra/sensors/models/stock_models.h"

namespace ulvi {
class FleetStoreInterface;
namespace api {
class PlainHttpClient;
}
namespace di {
class ServiceLocator;
}
}  // namespace ulvi

namespace tevra::admin::sotra {

class StockRoomsetsStore {
 public:
  struct Services {
    // Default: "API_ulvicoreBrokerEu_url" of the configuration, else the built-in broker URL.
    std::function<std::string()> brokerUrl{};
    // Default: the running edition's logistic URL (empty without one).
    std::function<std::string()> logisticUrl{};
    // Default: the locator's TokenStore user JWT for the URL (none when absent or empty).
    std::function<std::optional<std::string>(const std::string&)> userJwt{};
    // Default: a PlainHttpClient over the platform's HTTP stack.
    std::shared_ptr<ulvi::api::PlainHttpClient> http{};
    // Whose organization list empties on logout. Default: the locator's FleetStoreInterface (none: never
    // cleared).
    std::shared_ptr<ulvi::FleetStoreInterface> fleet{};
  };

  StockRoomsetsStore();
  explicit StockRoomsetsStore(Services services);
  ~StockRoomsetsStore();
  StockRoomsetsStore(const StockRoomsetsStore&) = delete;
  StockRoomsetsStore& operator=(const StockRoomsetsStore&) = delete;

  // Never fails towards the caller.
  base::async::Task<void> fetchForOrg(std::string organizationLabel);
  // The cached stock care units of the organization, else empty (a tracked read of the cache).
  std::vector<StockRoomsetDto> stockEntriesFor(const std::string& organizationLabel) const;
  bool isLoading() const;
  const std::optional<std::string>& error() const;

 private:
  struct Shared;
  void clear();

  Services services_;
  std::shared_ptr<Shared> shared_;
  base::rx::Disposer clearedReaction_;
};

void registerStockRoomsetsStore(ulvi::di::ServiceLocator& locator);

}  // namespace tevra::admin::sotra
