#pragma once

// The last-applied tile's state: forcing the sensor's NetworkManager connection of that configuration up, or
// deleting it, through the room's core server. Each action names the connection by the keyfile's
// [connection] id; without one nothing is sent. Loop thread only; a result that arrives after dispose is
// dropped.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/async/task.h"
#include "base/rx/observable.h"
#include "tevra/presentation/features/admin/sotra/sensors/delivery/wifi_delivery_rules.h"

namespace ulvi::ulvi_api {
class UlvicoreRoomOperations;
}
namespace ulvi::di {
class ServiceLocator;
}

namespace tevra::admin::sotra::delivery {

enum class WifiAction { up, delete_ };
// "_WifiAction.up", "_WifiAction.delete".
std::string toString(WifiAction action);

struct ActionResult {
  std::string text;  // translated
  bool success = false;
};

class WifiActionStore : public std::enable_shared_from_this<WifiActionStore> {
 public:
  struct Services {
    std::function<RoomFacts()> room;
    // The core-server client held under a base URL (KarvoApiService), or null.
    std::function<std::shared_ptr<ulvi::ulvi_api::UlvicoreRoomOperations>(const std::string& url)> client;
    std::function<std::string(const std::string& key)> translate;  // default: ulvi::tr
    static Services fromLocator(ulvi::di::ServiceLocator& locator, std::shared_ptr<ulvi::ObservableRoom> room);
  };

  static std::shared_ptr<WifiActionStore> create(ulvi::CustomizationStatus customization, Services services);
  ~WifiActionStore();

  const ulvi::CustomizationStatus& customization() const { return customization_; }
  bool busy() const { return busy_.get(); }
  const std::optional<std::string>& error() const { return error_.get(); }

  // up: `confirm` first (the force apply dialog), then the connection id; delete: the id first, then
  // `confirm`. None when not confirmed or disposed; else what the snack bar shows (also kept as the error
  // on failure, cleared on success).
  base::async::Task<std::optional<ActionResult>> run(WifiAction action,
                                                     std::function<base::async::Task<bool>()> confirm);
  void dispose();

 private:
  WifiActionStore(ulvi::CustomizationStatus customization, Services services);
  base::async::Task<ActionResult> send(WifiAction action, std::string connectionId);
  ActionResult show(ActionResult result);

  ulvi::CustomizationStatus customization_;
  Services services_;
  bool disposed_ = false;
  base::rx::Observable<bool> busy_{false, "_LastAppliedTileState._busy"};
  base::rx::Observable<std::optional<std::string>> error_{std::nullopt, "_LastAppliedTileState._error"};
};

}  // namespace tevra::admin::sotra::delivery
