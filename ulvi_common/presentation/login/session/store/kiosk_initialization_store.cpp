/*
 * Runs a kiosk's start-up check: it probes the servers one after another, then asks the kiosk
 * service to authenticate, and publishes each stage through observable fields. checkConnectivity()
 * is the way in for a caller and for the retry timer, and it lets one check run at a time. Either
 * kind of failure goes through fail(), which shows the error and arms the next try. After
 * dispose() no new check starts, and a running one stops at its next resumption without changing
 * the state.
 */
#include "ulvi_common/presentation/login/session/store/kiosk_initialization_store.h"

#include <fmt/format.h>

#include <exception>
#include <utility>

#include "base/async/combinators.h"
#include "base/async/errors.h"
#include "base/net/http_client.h"
#include "base/net/soup_http_client.h"
#include "base/rx/batch.h"
#include "ulvi_common/constants/build_config.h"
#include "ulvi_common/constants/test_server.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/auth/interfaces/kiosk_auth_service_interface.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi {

std::string toString(KioskConnectionState state) {
  switch (state) {
    case KioskConnectionState::checking:
      return "KioskConnectionState.checking";
    case KioskConnectionState::connecting:
      return "KioskConnectionState.connecting";
    case KioskConnectionState::error:
      return "KioskConnectionState.error";
  }
  return "KioskConnectionState.checking";
}

std::vector<std::string> kioskStartupServerUrls() {
  // testServerUrl answers only with the switch on and a loopback value: anything else probes the built-in URL.
  return {testServerUrl("TEVRA_TEST_OPENAPI_URL").value_or(std::string(defaults::openapiUrl)),
          testServerUrl("API_ulvicoreBrokerEu_url").value_or(std::string(defaults::ulvicoreBrokerEuUrl)),
          testServerUrl("API_ulvicoreLogistic_url").value_or(std::string(defaults::ulvicoreLogisticUrl))};
}

// "host:8443/api?x=1" becomes "host:8443/alive". The search starts behind "://", so its slashes
// are not taken for the start of a path, and a URL without any path is kept whole.
std::string aliveUrlOf(std::string_view url) {
  const auto scheme = url.find("://");
  const auto hostStart = scheme == std::string_view::npos ? 0 : scheme + 3;
  const auto pathStart = url.find_first_of("/?#", hostStart);
  return std::string(url.substr(0, pathStart)) + "/alive";
}

std::shared_ptr<KioskInitializationStore> KioskInitializationStore::create(Options options) {
  return std::shared_ptr<KioskInitializationStore>(new KioskInitializationStore(std::move(options)));
}

KioskInitializationStore::KioskInitializationStore(Options options)
    : options_(std::move(options)),
      scheduler_(options_.scheduler ? *options_.scheduler : base::async::Scheduler::current()),
      servers_(std::vector<KioskServerStatus>{}, "_KioskInitializationStore.servers") {
  if (!options_.http) options_.http = std::make_shared<base::net::SoupHttpClient>();
  if (options_.urls.empty()) options_.urls = kioskStartupServerUrls();
  if (!options_.kioskAuth) {
    // The service is looked up at each authentication, not once here, so one registered after this
    // store was made is still found.
    options_.kioskAuth = [] { return di::ServiceLocator::current().tryGet<KioskAuthServiceInterface>(); };
  }
  std::vector<KioskServerStatus> servers;
  // The status list has one entry per URL in the same order; runCheck() relies on this when it
  // writes a result by index.
  for (const auto& url : options_.urls) servers.push_back({url, ServerReach::unknown});
  servers_.set(std::move(servers));
}

KioskInitializationStore::~KioskInitializationStore() { dispose(); }

void KioskInitializationStore::dispose() {
  // Set before the cancellation, so a check woken by it already sees the store as disposed. A
  // second call, such as the destructor's after an explicit one, changes nothing.
  disposed_ = true;
  retry_.cancel();
  cancel_.cancel();
}

bool KioskInitializationStore::checkConnectivity() {
  // False means that no check was started, because the store is disposed or one is already
  // running. A started check drops the pending retry, so a manual try does not get an automatic
  // one on top.
  if (disposed_ || running_.peek()) return false;
  retry_.cancel();
  runCheck().detach();
  return true;
}

void KioskInitializationStore::fail(KioskCheckError error) {
  // Grouped in one action so that observers see the error phase, its text and its details
  // together.
  base::rx::action("_KioskInitializationStore.fail", [&] {
    phase_.set(KioskConnectionState::error);
    statusMessageKey_.set("tevra.kiosk.connection_error");
    error_.set(std::move(error));
    showDetails_.set(true);
  });
  retry_.cancel();
  // The timer holds a weak reference, so a waiting retry does not keep an abandoned store alive.
  std::weak_ptr<KioskInitializationStore> weak = weak_from_this();
  retry_ = scheduler_.after(kRetryDelay, [weak] {
    if (auto self = weak.lock()) self->checkConnectivity();
  });
}

base::async::Task<void> KioskInitializationStore::runCheck() {
  // The check keeps the store alive until it ends; dispose() cuts its wait short.
  auto self = shared_from_this();
  base::rx::action("_KioskInitializationStore.startCheck", [&] {
    running_.set(true);
    phase_.set(KioskConnectionState::checking);
    statusMessageKey_.set("tevra.kiosk.checking_connectivity");
    attemptCount_.set(attemptCount_.peek() + 1);
    // The server marks start again from unknown, but error_ is left alone: the last failure stays
    // readable during the new check until a server answers.
    servers_.update([](std::vector<KioskServerStatus>& all) {
      for (auto& s : all) s.reach = ServerReach::unknown;
    });
  });
  std::vector<std::string> failed;
  for (std::size_t i = 0; i < options_.urls.size(); ++i) {
    const std::string url = options_.urls[i];
    // Servers are probed in turn and each result is published at once, so the list fills row by
    // row.
    const bool up = co_await probe(url);
    if (disposed_) co_return;
    if (!up) failed.push_back(url);
    base::rx::action("_KioskInitializationStore.probed", [&] {
      servers_.update([&](std::vector<KioskServerStatus>& all) {
        all[i].reach = up ? ServerReach::reachable : ServerReach::unreachable;
      });
    });
  }
  // Only a complete failure counts: with three servers, two failed probes still go on to
  // authentication and three end in the error.
  if (failed.size() == options_.urls.size()) {
    fail(KioskCheckError{std::string(kUnreachableReason), std::move(failed)});
    // Cleared after fail() with no suspension in between. A retry that found it still set would be
    // refused and would arm no further one.
    running_.set(false);
    co_return;
  }
  base::rx::action("_KioskInitializationStore.connecting", [&] {
    phase_.set(KioskConnectionState::connecting);
    statusMessageKey_.set("tevra.kiosk.connecting");
    error_.set(std::nullopt);
    showDetails_.set(true);
  });
  const bool authenticated = co_await authenticate();
  if (disposed_) co_return;
  // The empty server list goes with the authentication reason. On success the phase stays at
  // connecting and no retry is armed.
  if (!authenticated) fail(KioskCheckError{std::string(kAuthenticationFailedReason), {}});
  running_.set(false);
}

// Only status 200 counts as reachable. Another status, a network error, a timeout or a
// cancellation is logged and becomes false, so runCheck() needs no handling of its own.
base::async::Task<bool> KioskInitializationStore::probe(std::string url) {
  const std::string alive = aliveUrlOf(url);
  try {
    auto send = [&](base::async::CancellationToken token) {
      base::net::HttpRequest request;
      request.url = alive;
      // Two things can end the request: the token handed in by withTimeout and the store's own,
      // which dispose() cancels.
      request.cancel = base::async::anyOf(token, cancel_.token());
      return options_.http->send(std::move(request));
    };
    auto response = co_await base::async::withTimeout(send, kProbeTimeout, scheduler_);
    if (response.status == 200) co_return true;
    Logger::instance().api(fmt::format("Kiosk start-up check: {} answered {}", alive, response.status));
  } catch (...) {
    Logger::instance().api(fmt::format("Kiosk start-up check: {} failed: {}", alive,
                                       base::async::describeError(std::current_exception())));
  }
  co_return false;
}

base::async::Task<bool> KioskInitializationStore::authenticate() {
  auto service = options_.kioskAuth();
  // Without a kiosk service there is nothing to refuse the login, so the check counts as passed
  // and no retry follows.
  if (!service) co_return true;
  auto& log = Logger::instance();
  log.user("🔄 KioskInitializationWidget: Connectivity restored, triggering kiosk authentication...");
  // Stays false when the service throws, so an exception leads to the same retry as a refusal.
  bool ok = false;
  try {
    // The root view's check may be running: its result is this one's, where a check of our own would answer
    // "not yet" at once and show a refusal for a login that is under way.
    ok = co_await service->checkOrAwaitAuthentication();
    log.user("✅ KioskInitializationWidget: Kiosk authentication check completed");
  } catch (...) {
    log.userError("❌ KioskInitializationWidget: Error triggering kiosk authentication", std::current_exception());
  }
  if (!ok) log.user("KioskInitializationWidget: kiosk authentication refused, retrying in 10 s");
  co_return ok;
}

}  // namespace ulvi
