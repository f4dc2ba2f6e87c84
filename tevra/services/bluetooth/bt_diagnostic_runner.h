#pragma once

// Network diagnostics run on a sensor itself over its Bluetooth command link, so they work while the sensor
// has no server connection: interfaces, clock, HTTPS reach of the three servers and the routes to them.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/broadcast.h"
#include "base/async/completer.h"
#include "base/async/task.h"
#include "base/json/json_fwd.h"

namespace tevra::services::bluetooth {

class UlviBtCommandClient;

enum class BtCheckState { pending, running, success, warning, failure, skipped };
// "BtCheckState.<name>".
std::string toString(BtCheckState state);
// Success, warning, failure and skipped.
bool isFinal(BtCheckState state);

struct BtCheck {
  std::string id;
  std::string label;
  BtCheckState state = BtCheckState::pending;
  std::optional<std::string> detail;
  std::shared_ptr<const base::json::Json> payload;  // the decoded reply (a map or a list)

  // A copy with the new state; absent detail and payload keep the old ones.
  BtCheck copyWith(BtCheckState newState, std::optional<std::string> newDetail = std::nullopt,
                   std::shared_ptr<const base::json::Json> newPayload = nullptr) const;
};

// The host names the reach and traceroute checks aim at.
struct BtDiagnosticHosts {
  std::string openapi;
  std::string broker;
  std::string logistic;
  // The hosts of the configured base URLs (API_openapi_url, API_ulvicoreBrokerEu_url, API_ulvicoreLogistic_url).
  static BtDiagnosticHosts fromConfiguration();
};

// "host" of "https://host:port/path"; the text itself when it has no scheme.
std::string hostOfUrl(const std::string& url);

// One run of the eight checks, one after the other, on a client the caller acquired from the pool (and
// releases). Never fails: every outcome is a check state with a detail. Hold it by shared_ptr: a check that
// outlived its guard still writes its late result.
class BtDiagnosticRunner : public std::enable_shared_from_this<BtDiagnosticRunner> {
 public:
  static constexpr int kGuardSeconds = 35;

  static std::shared_ptr<BtDiagnosticRunner> create(std::shared_ptr<UlviBtCommandClient> client,
                                                    BtDiagnosticHosts hosts = BtDiagnosticHosts::fromConfiguration());
  ~BtDiagnosticRunner();
  BtDiagnosticRunner(const BtDiagnosticRunner&) = delete;
  BtDiagnosticRunner& operator=(const BtDiagnosticRunner&) = delete;

  // Runs once per runner (later calls return at once); completes when all checks ran or the run was cancelled.
  base::async::Task<void> run();
  // Each event is all eight checks in their fixed order.
  base::async::Broadcast<std::vector<BtCheck>>& stream() { return stream_; }
  std::vector<BtCheck> current() const { return checks_; }
  // No check starts after this; the running one completes (its result still lands in the list).
  void cancel();
  // cancel, then closes the stream.
  void dispose();

 private:
  struct Outcome;
  BtDiagnosticRunner(std::shared_ptr<UlviBtCommandClient> client, BtDiagnosticHosts hosts);
  void emit();
  void setCheck(const std::string& id, BtCheckState state, std::optional<std::string> detail,
                std::shared_ptr<const base::json::Json> payload);
  base::async::Task<void> guarded(std::size_t index);
  static base::async::Task<void> runCheck(std::shared_ptr<BtDiagnosticRunner> self, std::size_t index,
                                          std::shared_ptr<bool> finished,
                                          std::shared_ptr<base::async::Completer<void>> done);
  base::async::Task<Outcome> check(std::size_t index);
  void normaliseTraceroutes();

  std::shared_ptr<UlviBtCommandClient> client_;
  BtDiagnosticHosts hosts_;
  std::vector<BtCheck> checks_;
  base::async::Broadcast<std::vector<BtCheck>> stream_;
  bool started_ = false;
  bool disposed_ = false;
};

}  // namespace tevra::services::bluetooth
