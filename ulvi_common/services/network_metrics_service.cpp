/*
 * Turns recorded requests, responses and errors into observable totals, figures per endpoint and
 * path, and a health record with back-off per server. Recording appends to buffer_; a tick moves
 * the buffer out as one batch, and afterFrame hands that to processBatch, which updates the cells.
 * Periodic /alive probes write to the same health map, and shouldAttemptConnection reads it to
 * tell callers whether to wait. Deferred work carries a weak reference to alive_ and checks it
 * before touching the service, because it may run after destruction.
 */
#include "ulvi_common/services/network_metrics_service.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <exception>
#include <stdexcept>
#include <utility>

#include "base/async/coalesced_timer.h"
#include "base/async/combinators.h"
#include "base/net/http_client.h"
#include "base/net/soup_http_client.h"
#include "base/rx/batch.h"
#include "base/sys/clock.h"
#include "ulvi_common/constants/app_config.h"
#include "ulvi_common/constants/build_config.h"
#include "ulvi_common/utils/debug_dump.h"
#include "ulvi_common/utils/karvo_app.h"
#include "ulvi_common/utils/local_iso_time.h"
#include "ulvi_common/utils/logged_url.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi {

namespace {

using std::chrono::milliseconds;

constexpr std::string_view kName = "_NetworkMetricsService";

// cellName("uptime") gives "_NetworkMetricsService.uptime".
std::string cellName(std::string_view field) { return fmt::format("{}.{}", kName, field); }

// Back-off limits are set and compared with this same clock. Mixing in the scheduler's time would
// make the comparison in shouldAttemptConnection meaningless.
WallTime wallNow() { return base::sys::Clock::current().now(); }

// Waiting times by number of consecutive errors, in ascending order. applyBackoff takes its upper
// index from the array's size, so the last step repeats for further errors.
constexpr std::array<milliseconds, 6> kBackoffLadder{milliseconds(5000),  milliseconds(10000),  milliseconds(30000),
                                                     milliseconds(60000), milliseconds(300000), milliseconds(600000)};

// The pieces of an absolute URL that the keys need; none when the text is not "scheme://host...".
struct ParsedUrl {
  std::string scheme;
  std::string host;
  std::optional<int> port;  // only when written
  std::string path;
};

std::string lower(std::string_view s) {
  std::string out(s);
  // The lambda takes an unsigned char because std::tolower is undefined for negative values, which
  // a plain char above 127 can be.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return out;
}

std::optional<ParsedUrl> parseUrl(std::string_view url) {
  const auto sep = url.find("://");
  if (sep == std::string_view::npos || sep == 0) return std::nullopt;
  const std::string_view scheme = url.substr(0, sep);
  if (!std::isalpha(static_cast<unsigned char>(scheme.front()))) return std::nullopt;
  for (char c : scheme) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return std::nullopt;
  }
  std::string_view rest = url.substr(sep + 3);
  const auto authorityEnd = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, authorityEnd);
  std::string_view tail = authorityEnd == std::string_view::npos ? std::string_view{} : rest.substr(authorityEnd);
  // User information is dropped, so it does not get into keys built from the parsed parts. The
  // last '@' is the separator.
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority = authority.substr(at + 1);

  ParsedUrl out;
  out.scheme = lower(scheme);
  std::string_view host = authority;
  std::string_view port;
  // An IPv6 address contains colons of its own, so the port is looked for after the closing
  // bracket: "[::1]:8080" gives host "[::1]" and port 8080.
  if (!authority.empty() && authority.front() == '[') {  // IPv6 literal
    const auto close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    host = authority.substr(0, close + 1);
    std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return std::nullopt;
      port = after.substr(1);
    }
  } else if (const auto colon = authority.rfind(':'); colon != std::string_view::npos) {
    host = authority.substr(0, colon);
    port = authority.substr(colon + 1);
  }
  if (host.empty()) return std::nullopt;
  out.host = lower(host);
  if (!port.empty()) {
    int value = 0;
    const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
    // The number must use up the whole text, so "80x" is refused, and an overflow shows in ec. The
    // sign is tested because from_chars accepts "-1". An empty port, as in "host:", does not get
    // here and counts as not written.
    if (ec != std::errc() || end != port.data() + port.size() || value < 0 || value > 65535) return std::nullopt;
    out.port = value;
  }
  const auto pathEnd = tail.find_first_of("?#");
  out.path = std::string(tail.substr(0, pathEnd));
  return out;
}

// A plain GET outside the API clients, so the probe is not counted in the metrics. Parameters by
// value: the frame must not point into the caller.
base::async::Task<int> getAlive(std::shared_ptr<base::net::HttpClient> client, std::string url) {
  base::net::HttpRequest request;
  request.method = "GET";
  request.url = std::move(url);
  request.headers = {{"Accept", "application/json"}};
  // Head and body have separate limits, so together they could take twice this time. The
  // withTimeout in checkOne bounds the whole probe.
  request.headTimeout = NetworkMetricsService::kAliveCheckTimeout;
  request.bodyTimeout = NetworkMetricsService::kAliveCheckTimeout;
  // withTimeout's token, read before the first suspension: a check it gave up on is cancelled.
  request.cancel = base::async::CancellationScope::current();
  const auto response = co_await client->send(std::move(request));
  // A live server says so; a 200 without a word is a server (or a proxy before it) that cannot answer.
  if (response.status == 200 && response.body.empty()) throw std::runtime_error("empty answer");
  // Other statuses are returned, not thrown, because checkOne treats an exception as no answer and
  // a status as an answer.
  co_return response.status;
}

// The list is built anew on each call, so it follows the current app and its settings. Without an
// app it is empty and the alive pass ends at once.
std::vector<AliveServer> editionServers() {
  std::vector<AliveServer> servers;
  const KarvoApp* app = KarvoApp::currentApp();
  if (!app) return servers;
  servers.push_back({"OpenAPI", app->API_openapi_url()});
  servers.push_back({"ULVICore Logistic", app->API_ulvicoreLogistic_url()});
  if (app->enable_API_ulvicoreBrokerEu()) {
    servers.push_back({"ULVICore Broker", AppConfig::read("API_ulvicoreBrokerEu_url", defaults::ulvicoreBrokerEuUrl)});
  }
  return servers;
}

// Rethrowing is the way to get at the type behind an exception_ptr. The timeout handler stands
// first so that the general one cannot take its place; a null pointer falls through to "unknown
// error".
std::string describe(std::exception_ptr error) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const base::async::TimeoutError&) {
    return "timed out after 5 s";
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
  }
  return "unknown error";
}

std::string formatTime(const std::optional<WallTime>& t) { return t ? formatLocalIso8601(*t) : "null"; }

}  // namespace

// ---- per-key records ----

void RequestMetrics::recordRequest(std::optional<std::int64_t> bytes, WallTime now) {
  ++requestCount;
  if (!firstRequestAt) firstRequestAt = now;
  // An unknown length adds nothing to the bytes, though the request itself has been counted.
  if (bytes) bytesUp += *bytes;
}

void RequestMetrics::recordResponse(int statusCode, std::optional<std::int64_t> bytes) {
  ++responseCount;
  ++statusCodes[statusCode];
  if (bytes) bytesDown += *bytes;
}

void RequestMetrics::recordError(std::optional<int> statusCode, std::string error) {
  ++errorCount;
  if (statusCode) ++statusCodes[*statusCode];
  recentErrors.push_back(std::move(error));
  // Cuts from the front, so the newest kMaxRecentErrors texts remain in the order they came.
  if (recentErrors.size() > kMaxRecentErrors) {
    recentErrors.erase(recentErrors.begin(), recentErrors.end() - kMaxRecentErrors);
  }
}

// ---- construction ----

NetworkMetricsService::NetworkMetricsService() : NetworkMetricsService(Options{}) {}

// The lambdas of the computed cells capture `this` and read options_ and the other cells when they
// run, not here. That is why the body can still fill in the missing options afterwards.
NetworkMetricsService::NetworkMetricsService(Options options)
    : options_(std::move(options)),
      scheduler_(options_.scheduler ? options_.scheduler : &base::async::Scheduler::current()),
      totalRequests_(0, cellName("totalRequests")),
      totalResponses_(0, cellName("totalResponses")),
      totalErrors_(0, cellName("totalErrors")),
      totalBytesUp_(0, cellName("totalBytesUp")),
      totalBytesDown_(0, cellName("totalBytesDown")),
      firstRequestTime_(std::nullopt, cellName("firstRequestTime")),
      lastRequestTime_(std::nullopt, cellName("lastRequestTime")),
      endpointMetrics_(cellName("endpointMetrics")),
      pathMetrics_(cellName("pathMetrics")),
      endpointHealthStatus_(cellName("endpointHealthStatus")),
      uptime_(
          [this]() -> std::optional<milliseconds> {
            // There is no uptime before the first request, and averageThroughput_ then gives 0.
            const auto first = firstRequestTime_.get();
            if (!first) return std::nullopt;
            return std::chrono::duration_cast<milliseconds>(wallNow() - *first);
          },
          cellName("uptime")),
      averageThroughput_(
          [this] {
            const auto up = uptime_.get();
            if (!up) return 0.0;
            const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(*up).count();
            // Whole seconds are used, and less than one gives 0, which also avoids dividing by
            // zero. For example, 3000 bytes in 1999 ms count as one second and give 3000.0.
            if (seconds < 1) return 0.0;
            return double(totalBytesUp_.get() + totalBytesDown_.get()) / double(seconds);
          },
          cellName("averageThroughput")),
      globalHitRate_(
          [this] {
            const auto requests = totalRequests_.get();
            // Without requests the rate is 0, not 100. With 200 requests and 5 errors it is 97.5.
            if (requests == 0) return 0.0;
            return double(requests - totalErrors_.get()) / double(requests) * 100.0;
          },
          cellName("globalHitRate")),
      anyServerUnanswered_(
          [this] {
            std::vector<AliveServer> servers;
            try {
              servers = options_.aliveServers();
            } catch (const std::exception&) {
              // Without a server list there is nothing to report on, so the answer is "no" and the
              // exception does not leave the cell.
              return false;
            }
            for (const auto& server : servers) {
              const auto* health = endpointHealthStatus_.get(extractBaseUrl(server.baseUrl));
              if (!health) health = endpointHealthStatus_.get(server.baseUrl);
              if (health && (health->unanswered || health->unreadable)) return true;
            }
            return false;
          },
          cellName("anyServerUnanswered")),
      reachable_(*scheduler_),
      alive_(std::make_shared<bool>(true)) {
  // Each probe shares this one client, which the lambda keeps alive through its shared_ptr.
  if (!options_.aliveCheck) {
    std::shared_ptr<base::net::HttpClient> client = options_.httpClient;
    if (!client) client = std::make_shared<base::net::SoupHttpClient>();
    options_.aliveCheck = [client](std::string url) { return getAlive(client, std::move(url)); };
  }
  if (!options_.aliveServers) options_.aliveServers = editionServers;
  if (!options_.afterFrame) {
    // The handle is detached, so stopTimers cannot cancel this work. Callers pass functions that
    // check alive_ themselves.
    options_.afterFrame = [scheduler = scheduler_](std::function<void()> fn) {
      scheduler->post(std::move(fn)).detach();
    };
  }
  // Must come last: it starts an alive pass right away, which already calls aliveServers and
  // aliveCheck.
  startTimers();
}

// Marks the service as gone. The flag is needed beside the weak reference, because another holder
// could keep the shared bool itself alive for a moment longer.
NetworkMetricsService::~NetworkMetricsService() { *alive_ = false; }

// ---- recording: one append, nothing observable ----

void NetworkMetricsService::recordRequest(std::string url, std::string method, std::optional<std::int64_t> bodyLength) {
  // The time is taken at recording, so waiting in the buffer does not shift the first and last
  // request times.
  buffer_.push_back({NetworkEventType::request, std::move(url), std::move(method), std::nullopt, bodyLength,
                     std::nullopt, wallNow()});
  // A request can wait for the next tick; responses and errors ask for the next turn instead and
  // take waiting requests along.
  armTick();
}

void NetworkMetricsService::recordResponse(std::string url, std::string method, int statusCode,
                                           std::int64_t bodyLength) {
  buffer_.push_back(
      {NetworkEventType::response, std::move(url), std::move(method), statusCode, bodyLength, std::nullopt, wallNow()});
  tickOnNextTurn();
}

// A statusCode of 0 stands for "no answer": onError then marks the server as unanswered.
void NetworkMetricsService::recordError(std::string url, std::string method, int statusCode, std::string error) {
  buffer_.push_back({NetworkEventType::error, std::move(url), std::move(method), statusCode, std::nullopt,
                     std::move(error), wallNow()});
  tickOnNextTurn();
}

// ---- timers ----

void NetworkMetricsService::startTimers() {
  // Cancelling first makes a second call a restart instead of a second set of timers.
  tickTimer_.cancel();
  aliveTimer_.cancel();
  // Has to be set before armTick, which does nothing while it is false. Events recorded while the
  // timers were stopped are picked up by that call.
  ticking_ = true;
  armTick();
  aliveTimer_ = base::async::everyCoalesced(*scheduler_, kAliveCheckPeriod, [this] { checkAliveEndpoints(); });
  // The periodic timer first fires after a full period, so the first pass is started by hand.
  checkAliveEndpoints();
}

// Buffered events are kept, and new ones can still be recorded; they wait for startTimers. Probes
// already under way are not cancelled here.
void NetworkMetricsService::stopTimers() {
  ticking_ = false;
  tickTimer_.cancel();
  aliveTimer_.cancel();
}

// The tick timer is not asked, because it rests whenever the buffer is empty.
bool NetworkMetricsService::timersRunning() const { return ticking_ && aliveTimer_.active(); }

// The tick runs only while events wait: a periodic 100 ms timer woke an idle loop 600 times a minute for an
// empty buffer. An event is still handed on within one tick period of its recording.
void NetworkMetricsService::armTick() {
  // A pending tick is left alone. Setting it again for each event would push it back as long as
  // events kept coming.
  if (!ticking_ || buffer_.empty() || tickTimer_.active()) return;
  tickTimer_ = scheduler_->after(kTickPeriod, [this] { tick(); });
}

// An answer's events go on at the next turn, not a tick later: the loop is awake for the answer anyway, and
// an idle kiosk's polls otherwise each woke it once more, 100 ms on, for the tick. An error the interceptor
// records right after the response, in the same turn, goes in the same batch.
void NetworkMetricsService::tickOnNextTurn() {
  if (!ticking_ || buffer_.empty()) return;
  tickTimer_ = scheduler_->post([this] { tick(); });
}

void NetworkMetricsService::tick() {
  // A tick can find nothing to do, for example after reset() has emptied the buffer.
  if (buffer_.empty()) return;
  // Shared ownership lets the lambda be copied, as std::function requires, and keeps the events
  // alive until the frame is over.
  auto batch = std::make_shared<std::vector<NetworkEvent>>(std::move(buffer_));
  // A moved-from vector is valid but its content is unspecified; this makes it empty for the next
  // events.
  buffer_.clear();
  std::weak_ptr<bool> alive = alive_;
  options_.afterFrame([this, alive, batch] {
    const auto guard = alive.lock();
    if (!guard || !*guard) return;
    processBatch(*batch);
  });
}

// ---- batched processing ----

void NetworkMetricsService::processBatch(const std::vector<NetworkEvent>& events) {
  // The whole batch runs in one action, in the order of recording. The order matters: a request
  // creates the per-key entries that its response and error then add to.
  base::rx::action(cellName("processEvents"), [&] {
    for (const auto& e : events) {
      switch (e.type) {
        case NetworkEventType::request:
          onRequest(e);
          break;
        case NetworkEventType::response:
          onResponse(e);
          break;
        case NetworkEventType::error:
          onError(e);
          break;
      }
    }
  });
}

namespace {

// The oldest keys go first, so a long-running process with ever new URLs keeps a bounded map.
template <class Map>
void dropOldestBeyond(Map& map, std::size_t limit) {
  while (base::rx::untracked([&] { return map.size(); }) > limit) {
    // The key is copied, since a reference into the map would end with the entry that erase
    // removes.
    const auto oldest = base::rx::untracked([&] { return map.begin()->first; });
    map.erase(oldest);
  }
}

}  // namespace

std::string NetworkMetricsService::endpointKey(std::string_view method, std::string_view url) {
  // The query is left out: the cache-buster's "_t" would make every request a key of its own.
  return std::string(method) + " " + maskTokenSegments(url.substr(0, url.find_first_of("?#")));
}

void NetworkMetricsService::onRequest(const NetworkEvent& e) {
  totalRequests_.set(totalRequests_.peek() + 1);
  if (!firstRequestTime_.peek()) firstRequestTime_.set(e.timestamp);
  lastRequestTime_.set(e.timestamp);
  if (e.bytes) totalBytesUp_.set(totalBytesUp_.peek() + *e.bytes);
  const auto now = wallNow();
  // The request is what creates a key; responses and errors update existing ones. That is why the
  // size limits are applied here and not in the other handlers.
  endpointMetrics_.update(endpointKey(e.method, e.url), [&](EndpointMetrics& m) { m.recordRequest(e.bytes, now); });
  pathMetrics_.update(e.method + " " + extractPath(e.url), [&](PathMetrics& m) { m.recordRequest(e.bytes, now); });
  dropOldestBeyond(endpointMetrics_, kMaxEndpointKeys);
  dropOldestBeyond(pathMetrics_, kMaxPathKeys);
}

void NetworkMetricsService::onResponse(const NetworkEvent& e) {
  totalResponses_.set(totalResponses_.peek() + 1);
  lastRequestTime_.set(e.timestamp);
  if (e.bytes) totalBytesDown_.set(totalBytesDown_.peek() + *e.bytes);
  if (e.statusCode) {
    const auto endpointKey = NetworkMetricsService::endpointKey(e.method, e.url);
    // The key may be missing after a clear or when it was dropped as the oldest. The response then
    // counts in the totals but makes no entry, which would show responses without a request.
    if (base::rx::untracked([&] { return endpointMetrics_.contains(endpointKey); })) {
      endpointMetrics_.update(endpointKey, [&](EndpointMetrics& m) { m.recordResponse(*e.statusCode, e.bytes); });
    }
    const auto pathKey = e.method + " " + extractPath(e.url);
    if (base::rx::untracked([&] { return pathMetrics_.contains(pathKey); })) {
      pathMetrics_.update(pathKey, [&](PathMetrics& m) { m.recordResponse(*e.statusCode, e.bytes); });
    }
  }

  if (!e.statusCode) return;
  const int status = *e.statusCode;
  const bool success = status >= 200 && status <= 299;
  const bool unauthorized = status == 401;
  const bool failed = status >= 400;
  if (!success && !failed) return;  // 1xx and 3xx say nothing about health
  const auto key = extractBaseUrl(e.url);
  EndpointHealthStatus health;
  // Works on a copy, which starts from the default record when the server is new, and stores it
  // whole at the end.
  if (const auto* current = base::rx::untracked([&] { return endpointHealthStatus_.get(key); })) health = *current;
  if (success) {
    setHealthy(key);
    return;
  }
  // An error status still proves that the server answered, so even a 500 makes it accessible. This
  // is independent of the back-off set below.
  health.isAccessible = true;
  health.unanswered = false;
  // Other failures leave the flag as it was; a later success resets it through setHealthy.
  if (unauthorized) health.isAuthenticated = false;
  // Counted before applyBackoff, which picks its step from the new number.
  ++health.consecutiveErrors;
  applyBackoff(health, unauthorized);
  endpointHealthStatus_.set(key, health);
}

void NetworkMetricsService::onError(const NetworkEvent& e) {
  totalErrors_.set(totalErrors_.peek() + 1);
  if (e.error) {
    const auto endpointKey = NetworkMetricsService::endpointKey(e.method, e.url);
    if (base::rx::untracked([&] { return endpointMetrics_.contains(endpointKey); })) {
      endpointMetrics_.update(endpointKey, [&](EndpointMetrics& m) { m.recordError(e.statusCode, *e.error); });
    }
    const auto pathKey = e.method + " " + extractPath(e.url);
    if (base::rx::untracked([&] { return pathMetrics_.contains(pathKey); })) {
      pathMetrics_.update(pathKey, [&](PathMetrics& m) { m.recordError(e.statusCode, *e.error); });
    }
  }

  const auto key = extractBaseUrl(e.url);
  EndpointHealthStatus health;
  if (const auto* current = base::rx::untracked([&] { return endpointHealthStatus_.get(key); })) health = *current;
  ++health.consecutiveErrors;
  // Status 0 and a missing status both mean that nothing came back. isAccessible is not changed
  // here; markEndpointAsInaccessible is what clears it.
  health.unanswered = !e.statusCode || *e.statusCode == 0;
  // An empty optional compares unequal to 401, so no separate test is needed.
  const bool unauthorized = e.statusCode == 401;
  if (unauthorized) health.isAuthenticated = false;
  applyBackoff(health, unauthorized);
  endpointHealthStatus_.set(key, health);
}

void NetworkMetricsService::applyBackoff(EndpointHealthStatus& status, bool halved) const {
  // One error gives index 0 and 5 s, three give 30 s, six or more give 600 s. The lower bound
  // keeps a count of 0 from giving index -1.
  const int index = std::clamp(status.consecutiveErrors - 1, 0, int(kBackoffLadder.size()) - 1);
  milliseconds step = kBackoffLadder[std::size_t(index)];
  // Round half up to the nearest millisecond (every ladder step is even, so this is exact today).
  if (halved) step = milliseconds((step.count() + 1) / 2);
  // Counts from now and replaces the earlier limit. A second 401 in a row, for example, takes the
  // 10 s step and halves it to 5 s.
  status.backoffUntil = wallNow() + step;
}

// ---- actions ----

void NetworkMetricsService::setHealthy(const std::string& key, bool readable) {
  // The pointer refers into the map, so what is needed from the old record is copied or compared
  // before set() replaces it.
  const auto* current = base::rx::untracked([&] { return endpointHealthStatus_.get(key); });
  EndpointHealthStatus healthy;
  // A plain success does not prove that the answer could be decoded. Unless the caller says so
  // through `readable`, an existing unreadable mark therefore survives.
  healthy.unreadable = current && current->unreadable && !readable;
  // The old record without its unreadable mark. If it still differs from the default, the server
  // was failing in some other way, and its return is worth announcing.
  EndpointHealthStatus reachable = current ? *current : EndpointHealthStatus{};
  reachable.unreadable = false;
  const bool wasFailing = !(reachable == EndpointHealthStatus{});
  // An unchanged record is not written again, so frequent successes cause no needless updates.
  if (!current || !(*current == healthy)) endpointHealthStatus_.set(key, healthy);
  // Comes after the write, so the record is already healthy when the server is announced. A server
  // seen for the first time is not announced, because it had no failure to recover from.
  if (wasFailing) reachable_.add(extractBaseUrl(key));
}

void NetworkMetricsService::recordPollExchange(const std::string& url, PollExchange outcome,
                                               const std::string& detail) {
  switch (outcome) {
    case PollExchange::unanswered:
      // Goes through the buffer like other errors and so counts in the totals and the back-off.
      // The other two outcomes change the health record at once.
      recordError(url, "POST", 0, "Network error: " + detail);
      return;
    case PollExchange::decoded:
      // The one call that passes `readable` as true, and so the one that clears the unreadable
      // mark.
      base::rx::action(cellName("recordPollExchange"), [&] { setHealthy(extractBaseUrl(url), true); });
      return;
    // The server did answer, so neither the error count nor the back-off changes. If the mark is
    // already set, nothing is written.
    case PollExchange::undecodable:
      base::rx::action(cellName("recordPollExchange"), [&] {
        const auto key = extractBaseUrl(url);
        EndpointHealthStatus health;
        if (const auto* current = endpointHealthStatus_.get(key)) health = *current;
        if (health.unreadable) return;
        health.unreadable = true;
        endpointHealthStatus_.set(key, health);
      });
      return;
  }
}

void NetworkMetricsService::markEndpointAsAccessible(const std::string& baseUrl) {
  base::rx::action(cellName("markEndpointAsAccessible"), [&] { setHealthy(baseUrl); });
}

// Serves both a bad status (answered) and a probe without an answer. Either way the error count
// rises and the full back-off step applies, since halving is kept for 401.
void NetworkMetricsService::markEndpointAsInaccessible(const std::string& baseUrl, bool answered) {
  base::rx::action(cellName("markEndpointAsInaccessible"), [&] {
    EndpointHealthStatus health;
    if (const auto* current = endpointHealthStatus_.get(baseUrl)) health = *current;
    health.isAccessible = false;
    health.unanswered = !answered;
    ++health.consecutiveErrors;
    applyBackoff(health, false);
    endpointHealthStatus_.set(baseUrl, health);
  });
}

void NetworkMetricsService::reset() {
  base::rx::action(cellName("reset"), [&] {
    totalRequests_.set(0);
    totalResponses_.set(0);
    totalErrors_.set(0);
    totalBytesUp_.set(0);
    totalBytesDown_.set(0);
    firstRequestTime_.set(std::nullopt);
    lastRequestTime_.set(std::nullopt);
    endpointMetrics_.clear();
    pathMetrics_.clear();
    endpointHealthStatus_.clear();
    // Events still waiting are dropped too; otherwise the next tick would put old requests into
    // the fresh totals. The timers keep running.
    buffer_.clear();
  });
}

// The totals stay. A response to a request counted before the clear finds no key and is left out
// of the per-endpoint figures.
void NetworkMetricsService::clearEndpointMetrics() {
  base::rx::action(cellName("clearEndpointMetrics"), [&] { endpointMetrics_.clear(); });
}

void NetworkMetricsService::clearPathMetrics() {
  base::rx::action(cellName("clearPathMetrics"), [&] { pathMetrics_.clear(); });
}

// ---- decisions ----

std::optional<EndpointHealthStatus> NetworkMetricsService::healthStatusFor(std::string_view url) const {
  return endpointHealthStatus_.lookup(extractBaseUrl(url));
}

// A running back-off outranks the other states and is the one case that refuses. After it, the
// attempt is allowed and the reason merely says what is known. With 3.2 s left, the caller gets
// false and a retryAfter of 3200 ms.
ConnectionAttemptDecision NetworkMetricsService::shouldAttemptConnection(std::string_view url) const {
  const auto status = healthStatusFor(url);
  if (!status) return {true, "No previous connection attempt", std::nullopt};
  const auto now = wallNow();
  if (status->backoffUntil && now < *status->backoffUntil) {
    return {false, fmt::format("In backoff period ({} consecutive errors)", status->consecutiveErrors),
            std::chrono::duration_cast<milliseconds>(*status->backoffUntil - now)};
  }
  if (!status->isAccessible) return {true, "Endpoint may be accessible now (backoff expired)", std::nullopt};
  if (!status->isAuthenticated) return {true, "Endpoint accessible but not authenticated (401 errors)", std::nullopt};
  return {true, "Endpoint healthy", std::nullopt};
}

// A missing cap, or one of zero or less, means no cap. A retryAfter of 600000 ms with a cap of
// 60000 ms gives 60000 ms.
std::chrono::milliseconds gateWait(const ConnectionAttemptDecision& decision, std::chrono::milliseconds fallback,
                                   std::optional<std::chrono::milliseconds> cap) {
  auto wait = decision.retryAfter.value_or(fallback);
  if (cap && *cap > milliseconds(0)) wait = std::min(wait, *cap);
  return wait;
}

// ---- alive checks ----

void NetworkMetricsService::checkAliveNow() { checkAliveEndpoints(); }

void NetworkMetricsService::checkAliveEndpoints() {
  std::vector<AliveServer> servers;
  try {
    servers = options_.aliveServers();
  } catch (const std::exception& e) {
    Logger::instance().apiError("❌ /alive check: server list unavailable", e);
    // Skips this pass alone; the periodic timer goes on and asks for the list again next time.
    return;
  }
  if (servers.empty()) return;
  // Handed to the lambda below as a parameter, not as a capture: the lambda object ends with its
  // statement, while the coroutine frame keeps its parameters.
  std::vector<base::async::Task<void>> checks;
  checks.reserve(servers.size());
  for (auto& server : servers) checks.push_back(checkOne(std::move(server)));
  // The checks run side by side; nothing waits for the pass, so detach the join.
  [](std::vector<base::async::Task<void>> all)
      -> base::async::Task<void> { co_await base::async::whenAll(std::move(all)); }(std::move(checks)).detach();
}

base::async::Task<void> NetworkMetricsService::checkOne(AliveServer server) {
  // Taken before the first suspension, since the service may be destroyed during the probe. After
  // the co_await, no member is used until this has been checked.
  std::weak_ptr<bool> alive = alive_;
  const std::string url = server.baseUrl + "/alive";
  int status = 0;
  std::exception_ptr failure;
  try {
    auto scheduler = scheduler_;
    auto check = [&] { return options_.aliveCheck(url); };
    status = co_await base::async::withTimeout(check, kAliveCheckTimeout, *scheduler);
  } catch (...) {
    // A timeout, a transport error and an empty 200 all end here. They are kept as a value, so
    // that logging and marking follow one path for both outcomes.
    failure = std::current_exception();
  }
  const auto guard = alive.lock();
  if (!guard || !*guard) co_return;
  auto& log = Logger::instance();
  bool ok = false;
  if (failure) {
    log.api(fmt::format("❌ /alive check error for {}: {}", server.name, describe(failure)));
  } else if (status == 200) {
    ok = true;
    log.api(fmt::format("✅ /alive check OK for {}", server.name));
  } else {
    log.api(fmt::format("⚠️ /alive check failed for {}: status {}", server.name, status));
  }
  // A status other than 200 is still an answer: the server is failing, not away.
  options_.afterFrame([this, alive, ok, answered = !failure, baseUrl = server.baseUrl] {
    // Checked a second time, because the service can also go away between the probe's end and this
    // call.
    const auto g = alive.lock();
    if (!g || !*g) return;
    if (ok) {
      markEndpointAsAccessible(baseUrl);
    } else {
      markEndpointAsInaccessible(baseUrl, answered);
    }
  });
}

// ---- keys ----

std::string NetworkMetricsService::extractBaseUrl(std::string_view url) {
  const auto parsed = parseUrl(url);
  // Text that is not an absolute URL becomes its own key instead of sharing one with other such
  // texts.
  if (!parsed) return std::string(url);
  std::string out = parsed->scheme + "://" + parsed->host;
  if (parsed->port && *parsed->port != 80 && *parsed->port != 443) out += ":" + std::to_string(*parsed->port);
  return out;
}

namespace {

// Replaces each "/" followed by a run that `match` measures (0: none there) with "/" and `with`, left to right,
// as a regular expression's replace-all would: the scanner resumes after each replaced run.
template <class Match>
std::string pathReplaceSegments(const std::string& path, const Match& match, std::string_view with) {
  std::string out;
  out.reserve(path.size());
  std::size_t at = 0;
  while (at < path.size()) {
    // The run must start right after the slash but need not fill the segment: with the digit rule
    // "/12ab" becomes "/{id}ab".
    const std::size_t n = path[at] == '/' ? match(std::string_view(path).substr(at + 1)) : 0;
    if (n == 0) {
      out += path[at++];
      continue;
    }
    out += '/';
    out += with;
    // Skips the slash and the run, and stops at what follows. In "/1/2" that is the next slash, so
    // both numbers are replaced.
    at += 1 + n;
  }
  return out;
}

bool pathIsHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }
bool pathIsDigit(char c) { return c >= '0' && c <= '9'; }
// Plain ASCII ranges, so the result does not depend on the locale.
bool pathIsAlnum(char c) { return pathIsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// 8-4-4-4-12 hexadecimal digits.
std::size_t pathUuidRun(std::string_view s) {
  // Five groups of 32 digits in total and four hyphens, so a match returns 36. A wrong or missing
  // character gives 0, which pathReplaceSegments takes as no match.
  static constexpr std::size_t kGroups[] = {8, 4, 4, 4, 12};
  std::size_t at = 0;
  for (std::size_t g = 0; g < 5; ++g) {
    if (g > 0) {
      if (at >= s.size() || s[at] != '-') return 0;
      ++at;
    }
    for (std::size_t i = 0; i < kGroups[g]; ++i, ++at)
      if (at >= s.size() || !pathIsHex(s[at])) return 0;
  }
  return at;
}

template <class Pred>
std::size_t pathRunOf(std::string_view s, Pred pred) {
  std::size_t n = 0;
  while (n < s.size() && pred(s[n])) ++n;
  return n;
}

}  // namespace

std::string NetworkMetricsService::extractPath(std::string_view url) {
  const auto parsed = parseUrl(url);
  if (!parsed) return std::string(url);
  // UUIDs first: the digit rule would take a UUID's leading digits and leave the rest ungrouped. Scanned by hand:
  // the Network tab regroups thousands of keys at a time.
  std::string path = pathReplaceSegments(parsed->path, pathUuidRun, "{uuid}");
  // Runs before the token rule, so a number of 25 digits becomes "{id}" and not "{token}". The
  // inserted braces are not alphanumeric, so the next pass leaves them alone.
  path = pathReplaceSegments(
      path, [](std::string_view s) { return pathRunOf(s, pathIsDigit); }, "{id}");
  return pathReplaceSegments(
      path,
      [](std::string_view s) {
        const auto n = pathRunOf(s, pathIsAlnum);
        // A run of 19 characters stays and one of 20 is replaced, whether it consists of letters,
        // digits or both.
        return n >= 20 ? n : 0;
      },
      "{token}");
}

// ---- text ----

std::string NetworkMetricsService::toString() const {
  // Read untracked, so that producing the text does not make the caller depend on these cells.
  return base::rx::untracked([&] {
    std::string health = "{";
    for (const auto& [key, status] : endpointHealthStatus_) {
      // The text starts with "{", so a length above 1 means that an entry has been written and a
      // separator is due.
      if (health.size() > 1) health += ", ";
      health += fmt::format("{}: accessible {}, authenticated {}, errors {}, backoffUntil {}", key,
                            status.isAccessible ? 1 : 0, status.isAuthenticated ? 1 : 0, status.consecutiveErrors,
                            formatTime(status.backoffUntil));
    }
    const auto up = uptime_.get();
    return DebugDump::lines()
        .add("totalRequests", totalRequests_.get())
        .add("totalResponses", totalResponses_.get())
        .add("totalErrors", totalErrors_.get())
        .add("totalBytesUp", totalBytesUp_.get())
        .add("totalBytesDown", totalBytesDown_.get())
        .line("firstRequestTime", formatTime(firstRequestTime_.get()))
        .line("lastRequestTime", formatTime(lastRequestTime_.get()))
        .line("endpointMetrics", fmt::format("{} endpoints", endpointMetrics_.size()))
        .line("pathMetrics", fmt::format("{} paths", pathMetrics_.size()))
        .line("endpointHealthStatus", health + "}")
        .line("globalHitRate", fmt::format("{:.1f}", globalHitRate_.get()))
        .line("uptime", up ? fmt::format("{} ms", up->count()) : std::string("null"))
        .line("averageThroughput", fmt::format("{:.1f}", averageThroughput_.get()))
        .text();
  });
}

}  // namespace ulvi
