#pragma once

// The figures of the top bar's API health pill for one server base URL, read from the syncer registry's
// cells: the server's label and colour, its last fleet short-polling syncer and its last event-stream
// syncer. Reads are tracked, so a view showing them redraws on every change; nothing here keeps time.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ulvi {
class KarvoApp;
}

namespace ulvi::syncer {
class KarvoDataSyncer;
}

namespace ulvi {

enum class ApiHealthColor { purple, teal, grey, orange };

struct ApiHealthServer {
  std::string label;  // "OpenAPI", "Logistic", "Servilo", "API"
  ApiHealthColor color = ApiHealthColor::grey;
};

// The six indicator texts of the grey pill, in display order.
struct ApiHealthFigures {
  std::string latency;         // " lat: 12ms"
  std::string position;        // " #3/12"
  std::string pollReceived;    // " 1.5Ko"
  std::string lastMessage;     // " lm 59s" or " lm N/A"
  std::string messageCount;    // " #4"
  std::string streamReceived;  // " 0o"
  bool operator==(const ApiHealthFigures&) const = default;
};

using SyncerList = std::vector<std::shared_ptr<syncer::KarvoDataSyncer>>;

// `app` is the running edition (none: "API"); `brokerUrl` the configured broker base URL.
ApiHealthServer apiHealthServer(const std::string& url, const KarvoApp* app, const std::string& brokerUrl);
// The same for `app` and the configuration value API_ulvicoreBrokerEu_url.
ApiHealthServer apiHealthServer(const std::string& url, const KarvoApp* app);
// The same for the running edition.
ApiHealthServer apiHealthServer(const std::string& url);

// The last fleet short-polling and the last event-stream syncer of `url` among `syncers`.
std::shared_ptr<syncer::KarvoDataSyncer> pollSyncerFor(const SyncerList& syncers, const std::string& url);
std::shared_ptr<syncer::KarvoDataSyncer> streamSyncerFor(const SyncerList& syncers, const std::string& url);

// None while no fleet short-polling syncer serves `url` (the amber "loading" pill).
std::optional<ApiHealthFigures> apiHealthFigures(const SyncerList& syncers, const std::string& url);

// "0o" .. "1024o", then "1.0Ko" .. "1024.0Ko", then "1.0Mo".
std::string formatBytes(std::int64_t n);

}  // namespace ulvi
