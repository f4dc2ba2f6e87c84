/*
 * Turns the raw values of the post-login synchronisation (a step name, a progress fraction, a JSON
 * entry about a server) into message keys, icons, numbers and row texts that a screen can show
 * directly. The functions keep no state; only the completion watcher remembers something, the step
 * of the previous notification. Unexpected input is not reported but falls back to a plain result:
 * 0 percent, no host, a waiting row.
 */
#include "ulvi_common/presentation/login/session/store/login_sync_model.h"

#include <fmt/format.h>

#include <cctype>
#include <cmath>
#include <cstdint>

#include "base/json/json.h"

namespace ulvi {

SyncStepView syncStepView(std::string_view step) {
  struct Entry {
    std::string_view step;
    std::string_view key;
    SyncStepIcon icon;
  };
  static constexpr Entry kSteps[] = {
      {"establishing_connection", "login.sync.establishing_secure_connection", SyncStepIcon::shield},
      {"securing_connection", "login.sync.establishing_secure_connection", SyncStepIcon::shield},
      {"syncing_organizations", "login.sync.synchronizing_organizations", SyncStepIcon::business},
      {"loading_organizations", "login.sync.loading_organizations", SyncStepIcon::cloudDownload},
      {"loading_sensors", "login.sync.loading_sensors", SyncStepIcon::sensors},
      {"finalizing", "login.sync.finalizing", SyncStepIcon::settings},
  };
  for (const auto& e : kSteps) {
    // A step found in the table is still in progress, hence not green and with the spinner.
    if (e.step == step) return {std::string(e.key), e.icon, false, true};
  }
  if (step == "complete") return {"login.sync.complete", SyncStepIcon::doubleCheck, true, false};
  // An unknown but non-empty name counts as running and spins; the empty string shows the still
  // check icon.
  return {"login.sync.authentication_successful", SyncStepIcon::checkCircle, true, !step.empty()};
}

int syncPercent(double progress) {
  // NaN and both infinities give 0. The test has to precede the cast below, as converting such a
  // value to int is undefined.
  if (!std::isfinite(progress) || progress <= 0) return 0;
  if (progress >= 1) return 100;
  // Truncation keeps 100 for a finished run: 0.999 gives 99.
  return static_cast<int>(progress * 100);
}

bool syncShowsApiStatuses(std::string_view step) {
  return step == "loading_organizations" || step == "loading_sensors";
}

std::optional<std::string> hostOfUrl(std::string_view url) {
  const auto scheme = url.find("://");
  if (scheme == std::string_view::npos || scheme == 0) return std::nullopt;
  for (char c : url.substr(0, scheme)) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return std::nullopt;
  }
  std::string_view rest = url.substr(scheme + 3);
  // The authority is cut out before the search for '@', so an '@' in a path or query is not taken
  // for the end of user information. "user@host:8443/v1" shrinks to "user@host:8443", then
  // "host:8443", then "host".
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (const auto at = rest.rfind('@'); at != std::string_view::npos) rest.remove_prefix(at + 1);
  std::string_view host;
  // A bracketed IPv6 host contains colons itself, so it ends at the bracket and not at the first
  // colon. The brackets are dropped.
  if (rest.starts_with('[')) {
    const auto close = rest.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    host = rest.substr(1, close - 1);
  } else {
    host = rest.substr(0, rest.find(':'));
  }
  if (host.empty()) return std::nullopt;
  for (char c : host) {
    if (std::isspace(static_cast<unsigned char>(c))) return std::nullopt;
  }
  return std::string(host);
}

ApiStatusRow apiStatusRow(const base::json::Json& entry) {
  // Gives an empty string for an entry that is no object, a missing key or a value that is no
  // string, so the code below needs no checks of its own.
  auto text = [&](const char* key) -> std::string {
    if (!entry.is_object()) return {};
    auto it = entry.find(key);
    return it != entry.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  ApiStatusRow row;
  row.label = text("name");
  if (const auto host = hostOfUrl(text("url"))) row.label += " (" + *host + ")";
  const std::string status = text("status");
  if (status == "ready") {
    row.state = ApiRowState::ready;
    row.stateText = "ready";
  } else if (status == "error") {
    row.state = ApiRowState::error;
    row.stateText = "error";
  } else if (status == "offline") {
    row.state = ApiRowState::offline;
    row.stateText = "offline";
  } else {
    // Any other status, a missing one included, is a waiting row. An elapsedMs of 1234 reads
    // "requesting... 1.2s"; without a number it reads "0.0s".
    std::int64_t ms = 0;
    if (entry.is_object()) {
      auto it = entry.find("elapsedMs");
      if (it != entry.end() && it->is_number()) ms = static_cast<std::int64_t>(it->get<double>());
    }
    row.state = ApiRowState::waiting;
    row.stateText = fmt::format("requesting... {:.1f}s", static_cast<double>(ms) / 1000.0);
  }
  return row;
}

bool SyncCompletionWatcher::onNotify(const std::string& step, bool syncing) {
  // Compares with the previous step, so lastStep_ may be overwritten only afterwards. A second
  // "complete" in a row gives false.
  const bool completed = lastStep_ != "complete" && step == "complete" && !syncing;
  lastStep_ = step;
  return completed;
}

}  // namespace ulvi
