#pragma once

// What the post-login synchronisation screen shows for the values UserStore publishes, and when it hands
// control back: plain functions and one small watcher, without widgets.
#include <optional>
#include <string>
#include <string_view>

#include "base/json/json_fwd.h"

namespace ulvi {

enum class SyncStepIcon { shield, business, cloudDownload, sensors, settings, doubleCheck, checkCircle };

struct SyncStepView {
  std::string messageKey;
  SyncStepIcon icon = SyncStepIcon::checkCircle;
  // Green (a finished or unknown step) rather than the primary colour.
  bool green = true;
  // A spinner replaces the icon.
  bool spinning = false;
  bool operator==(const SyncStepView&) const = default;
};

// The line of `step` ("establishing_connection" ... "complete"; any other value, the empty string included,
// reads "login.sync.authentication_successful").
SyncStepView syncStepView(std::string_view step);
// `progress` × 100 truncated towards zero, clamped to 0..100 (0.85 gives 85).
int syncPercent(double progress);
// The per-server panel is shown while organizations or sensors load.
bool syncShowsApiStatuses(std::string_view step);

enum class ApiRowState { ready, error, offline, waiting };

struct ApiStatusRow {
  // The entry's "name", then " (" + host + ")" when "url" has a host.
  std::string label;
  ApiRowState state = ApiRowState::waiting;
  // "ready", "error", "offline", or "requesting... " with the elapsed seconds ("1.2s").
  std::string stateText;
  bool operator==(const ApiStatusRow&) const = default;
};

// One entry of UserStore::syncApiStatuses as a row; fields of the wrong type count as absent.
ApiStatusRow apiStatusRow(const base::json::Json& entry);
// The host of `url`, or none when it does not parse as a URI with a host.
std::optional<std::string> hostOfUrl(std::string_view url);

// Decides, on each change notification of the store, whether the synchronisation has just completed: the
// last step seen was not "complete", the current one is and the synchronisation no longer runs. Remembers the
// current step in every case, so a screen opened on a "complete" left by an earlier login waits for the next
// run to return to it.
class SyncCompletionWatcher {
 public:
  explicit SyncCompletionWatcher(std::string initialStep) : lastStep_(std::move(initialStep)) {}
  bool onNotify(const std::string& step, bool syncing);
  const std::string& lastStep() const { return lastStep_; }

 private:
  std::string lastStep_;
};

}  // namespace ulvi
