#pragma once

// The kiosk start-up check: before the kiosk account is logged in, probe "/alive" on the three servers the
// kiosk needs, one after the other (10 s each), show each answer, retry 10 s after a check that reached none,
// and start the kiosk account's authentication as soon as one answers.
//
// One check at a time: a check asked for while one runs (its probes or the authentication it started) is
// refused. Every check starts by cancelling a pending retry. An authentication that answers false (or fails)
// ends the check in the error phase with its reason and arms the usual retry, so the spinner never stays. A
// kiosk check already running (the root view's after the splash) is awaited and its result taken, so that its
// quick "not yet" is not shown as a refusal.
// After dispose() (the view went) nothing changes any more and no retry runs.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/async/cancellation.h"
#include "base/async/scheduler.h"
#include "base/async/task.h"
#include "base/rx/observable.h"

namespace base::net {
class HttpClient;
}

namespace ulvi {

class KioskAuthServiceInterface;

enum class KioskConnectionState { checking, connecting, error };
// "KioskConnectionState." followed by the value name.
std::string toString(KioskConnectionState state);

enum class ServerReach { unknown, reachable, unreachable };

struct KioskServerStatus {
  std::string url;
  ServerReach reach = ServerReach::unknown;
  bool operator==(const KioskServerStatus&) const = default;
};

// Why the last check ended in the error phase: a translation key and, for unreachable servers, their URLs.
struct KioskCheckError {
  std::string reasonKey;
  std::vector<std::string> failedUrls;
  bool operator==(const KioskCheckError&) const = default;
};

// The built-in base URLs of the open API server, the broker and the logistic instance, in that order: the
// settings that move the core servers elsewhere do not apply. Only under the test-server switch
// (TEVRA_TEST_SERVER) is each replaced by its loopback override (TEVRA_TEST_OPENAPI_URL,
// API_ulvicoreBrokerEu_url, API_ulvicoreLogistic_url), so that a kiosk run against the demonstration server
// probes that server; an override off loopback leaves the built-in URL.
std::vector<std::string> kioskStartupServerUrls();
// `url` with its path (and query) replaced by "/alive".
std::string aliveUrlOf(std::string_view url);

class KioskInitializationStore : public std::enable_shared_from_this<KioskInitializationStore> {
 public:
  static constexpr base::async::Millis kProbeTimeout{10000};
  static constexpr base::async::Millis kRetryDelay{10000};
  static constexpr std::string_view kUnreachableReason = "tevra.kiosk.unreachable_urls";
  static constexpr std::string_view kAuthenticationFailedReason = "tevra.kiosk.authentication_failed";

  struct Options {
    // Default: a SoupHttpClient of the store's own.
    std::shared_ptr<base::net::HttpClient> http;
    // Default: the current scheduler.
    base::async::Scheduler* scheduler = nullptr;
    // Default: kioskStartupServerUrls().
    std::vector<std::string> urls;
    // Default: the KioskAuthServiceInterface of the service locator when it is registered (kiosk machines
    // only), else none, and reaching a server then starts nothing.
    std::function<std::shared_ptr<KioskAuthServiceInterface>()> kioskAuth{};
  };

  static std::shared_ptr<KioskInitializationStore> create(Options options);
  ~KioskInitializationStore();
  KioskInitializationStore(const KioskInitializationStore&) = delete;
  KioskInitializationStore& operator=(const KioskInitializationStore&) = delete;

  // Tracked reads.
  KioskConnectionState phase() const { return phase_.get(); }
  // A translation key; empty before the first check.
  const std::string& statusMessageKey() const { return statusMessageKey_.get(); }
  const std::optional<KioskCheckError>& error() const { return error_.get(); }
  int attemptCount() const { return attemptCount_.get(); }
  const std::vector<KioskServerStatus>& servers() const { return servers_.get(); }
  bool showDetails() const { return showDetails_.get(); }
  // A check (its probes or the authentication it started) is running.
  bool isRunning() const { return running_.get(); }

  // Starts a check unless one runs (false then, and nothing changes). The check runs on by itself.
  bool checkConnectivity();
  // The view went: cancels the pending retry and the running probe; nothing changes any more.
  void dispose();

 private:
  explicit KioskInitializationStore(Options options);
  base::async::Task<void> runCheck();
  base::async::Task<bool> probe(std::string url);
  // True when the kiosk account is logged in, or when no authentication service is registered.
  base::async::Task<bool> authenticate();
  void fail(KioskCheckError error);

  Options options_;
  base::async::Scheduler& scheduler_;
  bool disposed_ = false;
  base::async::CancellationSource cancel_;
  base::async::TimerHandle retry_;

  base::rx::Observable<KioskConnectionState> phase_{KioskConnectionState::checking, "_KioskInitializationStore.phase"};
  base::rx::Observable<std::string> statusMessageKey_{std::string(), "_KioskInitializationStore.statusMessage"};
  base::rx::Observable<std::optional<KioskCheckError>> error_{std::nullopt, "_KioskInitializationStore.error"};
  base::rx::Observable<int> attemptCount_{0, "_KioskInitializationStore.attemptCount"};
  base::rx::Observable<std::vector<KioskServerStatus>> servers_;
  base::rx::Observable<bool> showDetails_{false, "_KioskInitializationStore.showDetails"};
  base::rx::Observable<bool> running_{false, "_KioskInitializationStore.running"};
};

}  // namespace ulvi
