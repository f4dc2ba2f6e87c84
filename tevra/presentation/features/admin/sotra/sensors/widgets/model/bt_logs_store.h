#pragma once

// The Bluetooth logs dialog's state: the held link, the logs as received (one text, whatever they hold),
// the error shown, and the fetching, sending and saving flags. Saving goes through the save-file flow
// (".json" added to a chosen path that lacks it in any case; the Downloads fallback never replaces a file).
// Closing gives the link back; anything after close is dropped.

#include <memory>
#include <optional>
#include <string>

#include "base/async/task.h"
#include "base/rx/observable.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/model/bt_link_hold.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/model/bt_tool_services.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/model/diagnose_sensor_store.h"

namespace ulvi::file_export {
class SaveDialog;
}

namespace tevra::admin::sotra {

class BtLogsStore : public std::enable_shared_from_this<BtLogsStore> {
 public:
  static constexpr int kLogsTimeoutSeconds = 480;

  static std::shared_ptr<BtLogsStore> create(std::function<SensorFacts()> room, BtToolServices services);
  ~BtLogsStore();

  const std::optional<std::string>& logs() const { return logs_.get(); }
  const std::optional<std::string>& error() const { return error_.get(); }
  bool fetching() const { return fetching_.get(); }
  bool sending() const { return sending_.get(); }
  bool saving() const { return saving_.get(); }
  std::shared_ptr<services::bluetooth::UlviBtCommandClient> client() const { return client_.get(); }
  // The name proposed for the file, at the clock's current time.
  std::string fileName() const;

  base::async::Task<void> start();
  base::async::Task<std::optional<ToolNotice>> downloadLocal(std::shared_ptr<ulvi::file_export::SaveDialog> dialog);
  base::async::Task<std::optional<ToolNotice>> sendToSupport();
  void close();

 private:
  BtLogsStore(std::function<SensorFacts()> room, BtToolServices services);

  std::function<SensorFacts()> room_;
  BtToolServices services_;
  BtLinkHold hold_;
  bool closed_ = false;
  base::rx::Observable<std::optional<std::string>> logs_{std::nullopt, "_BluetoothLogsDownloadModalState._logs"};
  base::rx::Observable<std::optional<std::string>> error_{std::nullopt, "_BluetoothLogsDownloadModalState._error"};
  base::rx::Observable<bool> fetching_{false, "_BluetoothLogsDownloadModalState._fetching"};
  base::rx::Observable<bool> sending_{false, "_BluetoothLogsDownloadModalState._sending"};
  base::rx::Observable<bool> saving_{false, "_BluetoothLogsDownloadModalState._saving"};
  base::rx::Observable<std::shared_ptr<services::bluetooth::UlviBtCommandClient>> client_{
      nullptr, "_BluetoothLogsDownloadModalState._client"};
};

// The snack bar's colour for a log analysis severity.
NoticeTone severityTone(const std::string& severity);

}  // namespace tevra::admin::sotra
