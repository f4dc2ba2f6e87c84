#pragma once

// The force apply dialog's state: the network the configuration targets, read once from its keyfile, and
// whether the sensor sees it, from one scan asked of the online sensor when the dialog opens (no rescan).
// Loop thread only; a scan that ends after dispose is dropped.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "base/rx/observable.h"
#include "tevra/presentation/features/admin/sotra/sensors/delivery/wifi_delivery_rules.h"

namespace tevra::admin::sotra::delivery {

class ForceApplyStore : public std::enable_shared_from_this<ForceApplyStore> {
 public:
  struct Services {
    std::function<RoomFacts()> room;
    // The sensor's Wi-Fi listing through its server; default: the bash command use case's listing (60 s),
    // read as NetworkManager's terse output.
    std::function<base::async::Task<std::vector<ulvi::usecase::WifiNetworkInfo>>(std::string roomId, ulvi::ApiType type,
                                                                                 std::string url)>
        scan;
  };

  static std::shared_ptr<ForceApplyStore> create(ulvi::CustomizationStatus customization, Services services);
  ~ForceApplyStore();

  // Runs the scan when there is a target and the room is online.
  void start();

  const ulvi::CustomizationStatus& customization() const { return customization_; }
  const std::optional<std::string>& targetSsid() const { return targetSsid_; }
  const RoomFacts& room() const { return room_; }
  bool scanning() const { return scanning_.get(); }
  bool scanFailed() const { return scanFailed_.get(); }
  const std::optional<ulvi::usecase::WifiNetworkInfo>& best() const { return best_.get(); }

  // The target card's signal, the current card's SSID and signal, and the banners.
  std::optional<std::int64_t> targetSignal() const;
  std::optional<std::string> currentSsid() const { return room_.knownSsid(); }
  std::optional<std::int64_t> currentSignal() const;
  bool sameSsid() const;
  bool notVisible() const;
  void dispose();

 private:
  ForceApplyStore(ulvi::CustomizationStatus customization, Services services);
  base::async::Task<void> startScan(std::string target);

  ulvi::CustomizationStatus customization_;
  Services services_;
  RoomFacts room_;
  std::optional<std::string> targetSsid_;
  bool disposed_ = false;
  base::rx::Observable<bool> scanning_{false, "_ForceApplyDialogState._scanning"};
  base::rx::Observable<bool> scanFailed_{false, "_ForceApplyDialogState._scanFailed"};
  base::rx::Observable<std::optional<ulvi::usecase::WifiNetworkInfo>> best_{std::nullopt,
                                                                            "_ForceApplyDialogState._bestMatch"};
};

}  // namespace tevra::admin::sotra::delivery
