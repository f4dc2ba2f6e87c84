#pragma once

// The Bluetooth diagnostic dialog's state: the held link, the last run's runner, the checks as they stream
// in, the running and sending flags and the outcome shown above the report. Closing cancels the run (the
// check under way finishes, no further one starts) and gives the link back; anything after close is dropped.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/broadcast.h"
#include "base/async/task.h"
#include "base/rx/observable.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/model/bt_diagnostic_report.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/model/bt_link_hold.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/model/bt_tool_services.h"

namespace tevra::admin::sotra {

enum class DiagnosticOutcome { notVisibleViaBluetooth };

// What a tool tells the user when an action ends: a snack bar, and the ticket to open after closing.
enum class NoticeTone { teal, red, deepOrange, amber };
// The text: the key's translation with "{0}" replaced by `arg`, then `suffix`; without a key, `arg` alone.
struct ToolNotice {
  std::optional<std::string> key;
  std::string arg;
  std::string suffix;
  NoticeTone tone = NoticeTone::teal;
  int millis = 4000;
  std::optional<std::int64_t> openTicket;
  friend bool operator==(const ToolNotice&, const ToolNotice&) = default;
};

class DiagnoseSensorStore : public std::enable_shared_from_this<DiagnoseSensorStore> {
 public:
  static std::shared_ptr<DiagnoseSensorStore> create(std::function<SensorFacts()> room, BtToolServices services);
  ~DiagnoseSensorStore();

  const std::vector<BtCheck>& checks() const { return checks_.get(); }
  bool running() const { return running_.get(); }
  bool sending() const { return sending_.get(); }
  std::optional<DiagnosticOutcome> outcome() const { return outcome_.get(); }
  std::shared_ptr<services::bluetooth::UlviBtCommandClient> client() const { return client_.get(); }
  bool closed() const { return closed_; }

  base::async::Task<void> start();
  // Only with checks and no send under way. None once closed.
  base::async::Task<std::optional<ToolNotice>> sendToSupport();
  void close();

 private:
  DiagnoseSensorStore(std::function<SensorFacts()> room, BtToolServices services);

  std::function<SensorFacts()> room_;
  BtToolServices services_;
  BtLinkHold hold_;
  std::shared_ptr<services::bluetooth::BtDiagnosticRunner> runner_;
  base::async::Subscription listening_;
  bool closed_ = false;
  base::rx::Observable<std::vector<BtCheck>> checks_{{}, "_DiagnoseSensorPanelState._checks", base::rx::Notify::Always};
  base::rx::Observable<bool> running_{false, "_DiagnoseSensorPanelState._running"};
  base::rx::Observable<bool> sending_{false, "_DiagnoseSensorPanelState._sending"};
  base::rx::Observable<std::optional<DiagnosticOutcome>> outcome_{std::nullopt, "_DiagnoseSensorPanelState._outcome"};
  base::rx::Observable<std::shared_ptr<services::bluetooth::UlviBtCommandClient>> client_{
      nullptr, "_DiagnoseSensorPanelState._client"};
};

}  // namespace tevra::admin::sotra
