#pragma once

// What the fleet short-polling syncers read of the process besides their base: the edition, the network
// gate, the HTTP client of the core server's plain poll, the organization's messages and the broker URL.
// Every member may stay empty; the defaults are given member by member.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/async/task.h"
#include "ulvi_common/services/network_metrics_service.h"

namespace base::net {
class HttpClient;
}

namespace ulvi {
class FleetSessionInterface;
class KarvoApp;
}  // namespace ulvi

namespace ulvi::syncer {

struct FleetPollServices {
  // Default: KarvoApp::currentApp.
  std::function<const KarvoApp*()> currentApp{};
  // Whether to poll a base URL now. Default: the locator's NetworkMetricsService when registered, else yes.
  std::function<ConnectionAttemptDecision(std::string_view url)> connectionGate{};
  // Hears a server turn reachable again, which ends a wait the gate imposed. Default: the locator's
  // NetworkMetricsService when registered at the wait, else nothing is heard.
  ListenReachable listenReachable{};
  // Hears how each poll went (its URL, the outcome, a word on a failure): a time-out or transport failure, an
  // empty or unreadable 2xx, or an answer that decodes. Default: the locator's NetworkMetricsService when
  // registered at the poll, else nobody hears it.
  std::function<void(const std::string& url, PollExchange outcome, const std::string& detail)> reportPoll{};
  // Whether a wait the gate imposes is cut to the poll period. Default: KarvoApp::isLinuxKiosk.
  std::function<bool()> capGateWaits{};
  // Hears an event stream open again after it ended (its base URL); the poller answers with a full poll.
  // Default: the locator's StreamReconnectEventBus when registered at construction, else nothing is heard.
  std::function<base::async::Subscription(std::function<void(const std::string&)>)> listenStreamReconnects{};
  // The core server's short poll and roomset fetch. Default: HttpClientWithTimeout over a SoupHttpClient.
  std::shared_ptr<base::net::HttpClient> http{};
  // The organization's messages. Default: the locator's MessageStore::fetchMessages when registered.
  std::function<base::async::Task<void>()> loadMessages{};
  // The configured broker base URL. Default: AppConfig::read of "API_ulvicoreBrokerEu_url".
  std::function<std::string()> brokerUrl{};
};

// The milliseconds between fleet polls: the edition's delay_sync_fleet_sp, 5000 without an edition.
int fleetPollDelay(const KarvoApp* app);

// Tells a poll's outcome to `services.reportPoll`, else to the locator's NetworkMetricsService.
void reportFleetPoll(const FleetPollServices& services, const std::string& url, PollExchange outcome,
                     const std::string& detail);

}  // namespace ulvi::syncer
