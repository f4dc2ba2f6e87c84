#pragma once

// SotraApi: the client of the broker instance's Sotra stock endpoints (resolve a serial, swap a sensor by
// serial or by stock room, add stock sensors to a care unit, list a care unit's pending orders), and the
// records its answers are read into.
//
// No state: each caller makes its own; every call reads the broker base URL and the user JWT anew (a missing
// JWT still sends "Bearer " with nothing after it). Only status 200 is a success; every other status gives
// the operation's failure record with "http_<status>". A request that gets no answer at all (refused, cut,
// timed out) or a 200 whose body breaks the decoding gives the same failure record with "network: <text>",
// so no call ever throws to the dialogs and none of them is left waiting.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/async/task.h"
#include "ulvi_common/data/network/wire/date_time.h"

namespace ulvi::api {
class PlainHttpClient;
}  // namespace ulvi::api

namespace ulvi::sotra {

struct SotraResolveResult {
  std::string serial;
  bool valid = false;
  std::optional<std::string> reason;
  std::optional<std::string> type;
  friend bool operator==(const SotraResolveResult&, const SotraResolveResult&) = default;
};

enum class SotraStepStatus { pending, loading, ok, error, skipped };
// "SotraStepStatus.ok" and so on.
std::string toString(SotraStepStatus status);

struct SotraStepView {
  std::string key;
  std::string label;
  SotraStepStatus status = SotraStepStatus::pending;
  std::optional<std::string> detail;
  friend bool operator==(const SotraStepView&, const SotraStepView&) = default;
};

struct SotraSwapResult {
  std::string overall = "error";
  std::optional<std::string> error;
  std::vector<SotraStepView> steps;
  friend bool operator==(const SotraSwapResult&, const SotraSwapResult&) = default;
};

struct SotraSerialResult {
  std::string serial;
  std::vector<SotraStepView> steps;
  friend bool operator==(const SotraSerialResult&, const SotraSerialResult&) = default;
};

struct SotraAddResult {
  std::string overall = "error";
  // The server's own text, or the client's "http_<status>" / "network: <text>".
  std::optional<std::string> error;
  std::vector<SotraSerialResult> items;
  friend bool operator==(const SotraAddResult&, const SotraAddResult&) = default;
};

struct SotraPendingOrderLine {
  std::string typeLabel;
  std::int64_t quantity = 0;
  friend bool operator==(const SotraPendingOrderLine&, const SotraPendingOrderLine&) = default;
};

struct SotraPendingOrder {
  std::string origin;
  std::optional<wire::DateTime> scheduledDate;
  std::vector<SotraPendingOrderLine> lines;

  // "3 × Sotra v3, 1 × Hub" in line order.
  std::string summary() const;
  std::int64_t totalQuantity() const;
  friend bool operator==(const SotraPendingOrder&, const SotraPendingOrder&) = default;
};

// Readers of a 200 answer's body; pure, they throw std::runtime_error on a body that breaks the decoding (not
// JSON, not an object, a list member that is not a list, a number member that is not a number).
SotraResolveResult decodeSotraResolve(std::string_view body);
SotraSwapResult decodeSotraSwap(std::string_view body);
SotraAddResult decodeSotraAdd(std::string_view body);
std::vector<SotraPendingOrder> decodeSotraPendingOrders(std::string_view body);

// "overall" values the callers tell apart; anything else is an error.
inline bool sotraSucceeded(const std::string& overall) { return overall == "ok" || overall == "partial"; }

class SotraApi {
 public:
  struct Services {
    // Default: KarvoApiService::activeBrokerUrl of the locator's service (the configured broker URL
    // without one).
    std::function<std::string()> baseUrl{};
    // Default: the locator's TokenStore user JWT for the URL.
    std::function<std::optional<std::string>(const std::string&)> userJwt{};
    // Default: a PlainHttpClient over the platform's HTTP stack.
    std::shared_ptr<api::PlainHttpClient> http{};
  };

  SotraApi();
  explicit SotraApi(Services services);
  ~SotraApi();

  base::async::Task<SotraResolveResult> resolve(std::string serial) const;
  base::async::Task<SotraSwapResult> swap(std::string roomOid, std::string newSerial) const;
  base::async::Task<SotraSwapResult> swapLocal(std::string roomOid, std::string replacementRoomOid) const;
  // `origin` is sent only when present and not empty.
  base::async::Task<SotraAddResult> addFromStock(std::string roomsetOid, std::vector<std::string> serials,
                                                 std::optional<std::string> origin) const;
  base::async::Task<std::vector<SotraPendingOrder>> pendingOrders(std::string roomsetOid) const;

 private:
  struct Answer;
  // Status and body, or the transport failure's text.
  base::async::Task<Answer> send(std::string method, std::string path, std::optional<std::string> body) const;

  Services services_;
};

}  // namespace ulvi::sotra
