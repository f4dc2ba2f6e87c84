#pragma once

// Asks an alert's own server to hide or unhide alerts for the organization ("/report/alerts/hide") or to group
// or ungroup them ("/report/alerts/group"). Plain POSTs with the user JWT of that server (never the kiosk's),
// no API client, interceptor or 401 block list; the wait for status and headers is bounded at 300 s. Holds no
// state: the TokenStore is taken from the service locator at each request.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/async/task.h"
#include "base/json/json_fwd.h"
#include "ulvi_common/core/models/observables/observable_alert.h"

namespace base::net {
class HttpClient;
}  // namespace base::net

namespace ulvi::api {

struct AlertGroupingResult {
  std::optional<std::string> groupId;
  std::int64_t updated = 0;

  bool operator==(const AlertGroupingResult&) const = default;
};

// What a curation of a selection did, by server base URL.
struct CurationOutcome {
  std::vector<std::string> succeeded;
  std::vector<std::string> failed;

  bool allSucceeded() const { return failed.empty() && !succeeded.empty(); }
};

// The alerts of a selection to send, by server: each selected alert and then its children (each id once), grouped
// by their instanceUrl (a child without one goes with its parent's) in the order the servers first appear.
std::vector<std::pair<std::string, AlertList>> curationTargets(const AlertList& selected);

// True when the alerts' roomOid values, as a set, hold exactly one value and that value is not none.
bool alertsShareOneRoom(const AlertList& alerts);

class AlertCurationApi {
 public:
  static constexpr std::string_view kHidePath = "/report/alerts/hide";
  static constexpr std::string_view kGroupPath = "/report/alerts/group";

  // `http` null: an HttpClientWithTimeout over a SoupHttpClient.
  explicit AlertCurationApi(std::shared_ptr<base::net::HttpClient> http = nullptr);

  // The server's "updated" count; none on any failure (no JWT, transport, not 2xx, not JSON, no data object, no
  // integer "updated").
  base::async::Task<std::optional<std::int64_t>> setHidden(std::vector<std::string> alertIds, bool hidden,
                                                           std::string baseUrl) const;
  // The group id (text or none) and "updated" (0 when absent); none when no data object came back.
  base::async::Task<std::optional<AlertGroupingResult>> setGrouped(std::vector<std::string> alertIds, bool grouped,
                                                                   std::string baseUrl) const;

  // One request per server of the selection. After a server's success, its alerts are marked hidden now by
  // `byEmail` (or both marks cleared for an unhide); the alerts of a server that failed keep their marks.
  base::async::Task<CurationOutcome> hideSelection(AlertList selected, bool hidden, std::string byEmail) const;
  // The same for grouping: a server's alerts get the group key "client:" + the group id it gave (none given: no
  // key set); an ungroup clears the key. The caller then regroups its list.
  base::async::Task<CurationOutcome> groupSelection(AlertList selected, bool grouped) const;

  // POSTs `body` to baseUrl + path; the answer's "data" object, or none.
  base::async::Task<std::optional<base::json::Json>> post(std::string baseUrl, std::string path,
                                                          base::json::Json body) const;
  static std::vector<std::pair<std::string, std::string>> headers(const std::string& jwt);

 private:
  std::shared_ptr<base::net::HttpClient> http_;
};

}  // namespace ulvi::api
