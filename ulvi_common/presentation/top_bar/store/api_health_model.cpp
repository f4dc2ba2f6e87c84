/*
 * Turns a server URL and the list of live syncers into what the health pill shows. The label side
 * compares the URL with the running app's configured URLs, each shorter overload filling in one
 * more argument for the next. The figures side picks one polling and one streaming syncer for the
 * URL and formats their counters as short texts. A polling syncer is required, a streaming one
 * optional.
 */
#include "ulvi_common/presentation/top_bar/store/api_health_model.h"

#include <chrono>
#include <cstdio>

#include "ulvi_common/api/syncer/karvo_data_syncer.h"
#include "ulvi_common/constants/app_config.h"
#include "ulvi_common/utils/karvo_app.h"

namespace ulvi {

using syncer::SyncerKind;

ApiHealthServer apiHealthServer(const std::string& url, const KarvoApp* app, const std::string& brokerUrl) {
  if (app && url == app->API_openapi_url()) return {"OpenAPI", ApiHealthColor::purple};
  if (app && url == app->API_ulvicoreLogistic_url()) return {"Logistic", ApiHealthColor::teal};
  // This check stands before the broker comparison, so without an app even a URL equal to
  // brokerUrl stays "API" in grey.
  if (!app) return {"API", ApiHealthColor::grey};
  if (url == brokerUrl) return {"Servilo", ApiHealthColor::orange};
  return {"API", ApiHealthColor::grey};
}

ApiHealthServer apiHealthServer(const std::string& url) { return apiHealthServer(url, KarvoApp::currentApp()); }

ApiHealthServer apiHealthServer(const std::string& url, const KarvoApp* app) {
  const std::string broker = app ? AppConfig::read("API_ulvicoreBrokerEu_url", app->API_ulvicoreBrokerEu_url()) : "";
  return apiHealthServer(url, app, broker);
}

namespace {

std::shared_ptr<syncer::KarvoDataSyncer> lastOf(const SyncerList& syncers, const std::string& url, SyncerKind a,
                                                SyncerKind b) {
  std::shared_ptr<syncer::KarvoDataSyncer> found;
  // The loop runs to the end without a break, so with several matches the latest list entry wins.
  // Null entries are skipped.
  for (const auto& s : syncers)
    if (s && s->api().url == url && (s->kind() == a || s->kind() == b)) found = s;
  return found;
}

}  // namespace

std::shared_ptr<syncer::KarvoDataSyncer> pollSyncerFor(const SyncerList& syncers, const std::string& url) {
  return lastOf(syncers, url, SyncerKind::UlvicoreSPFleet, SyncerKind::OldApiSPFleet);
}

std::shared_ptr<syncer::KarvoDataSyncer> streamSyncerFor(const SyncerList& syncers, const std::string& url) {
  return lastOf(syncers, url, SyncerKind::UlviCoreSSE, SyncerKind::OldApiSSE);
}

std::optional<ApiHealthFigures> apiHealthFigures(const SyncerList& syncers, const std::string& url) {
  auto poll = pollSyncerFor(syncers, url);
  if (!poll) return std::nullopt;
  auto stream = streamSyncerFor(syncers, url);
  using std::chrono::duration_cast;
  ApiHealthFigures f;
  // The cast truncates, so 12.9 ms reads "12ms".
  f.latency =
      " lat: " + std::to_string(duration_cast<std::chrono::milliseconds>(poll->sp_lastDuration()).count()) + "ms";
  f.position = " #" + std::to_string(poll->sp_position()) + "/12";
  f.pollReceived = " " + formatBytes(poll->received_total());
  const auto epoch = syncer::SyncTime{};
  // A last-message time at the epoch counts as no message yet, so the text is "N/A" rather than an
  // age measured from the epoch.
  if (stream && duration_cast<std::chrono::milliseconds>(stream->sse_last() - epoch).count() > 0) {
    f.lastMessage = " lm " + std::to_string(duration_cast<std::chrono::seconds>(stream->sse_lastSince()).count()) + "s";
  } else {
    f.lastMessage = " lm N/A";
  }
  // Without a stream syncer the pill still gets all six texts, with zero counts.
  f.messageCount = " #" + std::to_string(stream ? stream->received_count() : 0);
  f.streamReceived = " " + (stream ? formatBytes(stream->received_total()) : std::string("0o"));
  return f;
}

std::string formatBytes(std::int64_t n) {
  char buf[64];
  // Both limits are strict: 1024 stays "1024o", while 1536 is divided by 1024 and gives "1.5Ko".
  // Negative values fall through to plain bytes.
  if (n > 1048576) {
    std::snprintf(buf, sizeof buf, "%.1fMo", static_cast<double>(n) / 1048576.0);
  } else if (n > 1024) {
    std::snprintf(buf, sizeof buf, "%.1fKo", static_cast<double>(n) / 1024.0);
  } else {
    std::snprintf(buf, sizeof buf, "%lldo", static_cast<long long>(n));
  }
  return buf;
}

}  // namespace ulvi
