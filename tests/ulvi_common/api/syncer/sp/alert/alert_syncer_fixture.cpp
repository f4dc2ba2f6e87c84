/*
 * Provides the test bed for REVozodi: real HTTP requests go to a local test server, while timers
 * run on the hand-driven scheduler_. make() builds a syncer wired to both, and serve() answers it
 * with pages cut from coreRows and openRows. runUntil() switches between the two kinds of waiting,
 * guided by the inFlight count that CountingHttp and CountingStream keep; settle() uses it to wait
 * for a finished sync. SetUp and TearDown reset state that outlives a test, such as the
 * SyncManager lock, the fetch history and the source keys.
 */
#include "tests/ulvi_common/api/syncer/sp/alert/alert_syncer_fixture.h"

#include <algorithm>
#include <stdexcept>

#include "base/net/soup_http_client.h"
#include "tests/support/drive.h"
#include "ulvi_common/api/syncer/sync_manager.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/organization.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/data/sharedpref/shared_preference_helper.h"
#include "ulvi_common/utils/source_keys.h"

namespace ulvi::syncer::test {

using base::json::Json;

// Counts the requests under way, so that the pump knows when waiting for the loop is all there is to do.
struct CountingHttp : base::net::HttpClient {
  // Has to be set before the first request; the fixture's constructor does so.
  std::shared_ptr<base::net::HttpClient> inner;
  int inFlight = 0;

  base::async::Task<base::net::HttpResponse> send(base::net::HttpRequest request) override {
    ++inFlight;
    try {
      auto response = co_await inner->send(std::move(request));
      --inFlight;
      co_return response;
    } catch (...) {
      // The failing path must lower the count as well. Otherwise it would stay above zero and
      // runUntil() would give up with "a request did not finish".
      --inFlight;
      throw;
    }
  }
  base::async::Task<std::unique_ptr<base::net::HttpStream>> openStream(base::net::HttpRequest request) override;
};

// A body read chunk by chunk stays under way until its end (or its failure, or it is let go).
struct CountingStream final : base::net::HttpStream {
  // Takes over the count that openStream raised. The owner is held by reference, so it has to
  // outlive the stream.
  CountingStream(std::unique_ptr<base::net::HttpStream> inner, CountingHttp& owner)
      : inner_(std::move(inner)), owner_(owner) {}
  // Gives the count back for a stream that is dropped before its end.
  ~CountingStream() override { finish(); }
  int status() const override { return inner_->status(); }
  const std::string& reason() const override { return inner_->reason(); }
  const base::net::Headers& headers() const override { return inner_->headers(); }
  const std::string& finalUrl() const override { return inner_->finalUrl(); }
  base::async::Task<std::optional<std::string>> nextChunk() override {
    try {
      auto reading = inner_->nextChunk();
      auto chunk = co_await std::move(reading);
      // The end of the body ends the request, even if the stream object lives on.
      if (!chunk) finish();
      co_return chunk;
    } catch (...) {
      finish();
      throw;
    }
  }
  void close() override {
    inner_->close();
    finish();
  }

 private:
  // End of body, failure, close() and the destructor may all come here for the same stream. done_
  // lets only the first lower the count; without it one request could take inFlight from 1 to -1.
  void finish() {
    if (done_) return;
    done_ = true;
    --owner_.inFlight;
  }
  std::unique_ptr<base::net::HttpStream> inner_;
  CountingHttp& owner_;
  bool done_ = false;
};

// Defined after CountingStream because make_unique needs the complete type. On success the count
// stays raised and is lowered by the stream, so a request counts as under way until its body is
// done.
base::async::Task<std::unique_ptr<base::net::HttpStream>> CountingHttp::openStream(base::net::HttpRequest request) {
  ++inFlight;
  std::unique_ptr<base::net::HttpStream> stream;
  try {
    auto opening = inner->openStream(std::move(request));
    stream = co_await std::move(opening);
  } catch (...) {
    --inFlight;
    throw;
  }
  co_return std::make_unique<CountingStream>(std::move(stream), *this);
}

bool AlertSession::isLoggedIn() const { return loggedIn.get(); }
bool AlertSession::isKioskLoggedIn() const { return kioskLoggedIn.get(); }
std::shared_ptr<User> AlertSession::user() const { return nullptr; }
std::shared_ptr<User> AlertSession::kioskUser() const { return nullptr; }
std::optional<std::string> AlertSession::userOrgLabel() const { return std::nullopt; }
bool AlertSession::isKioskable() const { return false; }
bool AlertSession::isKarvoAdmin() const { return false; }
const base::rx::ObservableMap<std::string, std::shared_ptr<User>>& AlertSession::loggedInUsers() const { return none; }

std::shared_ptr<ObservableOrganization> AlertFleet::currentOrganization() const { return current.get(); }
const base::rx::ObservableList<std::shared_ptr<ObservableOrganization>>& AlertFleet::organizationList() const {
  return list;
}
bool AlertFleet::ulvicorePreviewModeEnabled() const { return false; }
std::optional<std::string> AlertFleet::getOrganizationSource(const std::string&) const { return std::nullopt; }

namespace {
// Counts back from the fixed kNow and not from the real clock, so the same minutes give the same
// text in each run.
std::string isoMinutesAgo(int minutes) {
  return wire::formatDateTime(
      {std::chrono::duration_cast<std::chrono::microseconds>((kNow - std::chrono::minutes(minutes)).time_since_epoch())
           .count(),
       true});
}
}  // namespace

// The id prefix "core-" or "open-" shows later which server a row came from.
Json coreRow(int i, int minutesAgo) {
  return Json{{"id", "core-" + std::to_string(i)},
              {"date", isoMinutesAgo(minutesAgo)},
              {"type", 5},
              {"room", "r" + std::to_string(i)},
              {"roomset", "Wing"},
              {"organizationLabel", "care"},
              {"validation", "TD"},
              {"hasVideo", true}};
}

// Differs from coreRow in the spelling `organizationlabel` and in having no `hasVideo`.
Json openRow(int i, int minutesAgo) {
  return Json{{"id", "open-" + std::to_string(i)},
              {"date", isoMinutesAgo(minutesAgo)},
              {"type", 5},
              {"room", "r" + std::to_string(i)},
              {"roomset", "Wing"},
              {"organizationlabel", "care"},
              {"validation", "TD"}};
}

AlertSyncerTest::AlertSyncerTest() : http(std::make_shared<CountingHttp>()) {
  base::net::SoupHttpClientOptions options;
  options.useSystemProxy = false;
  http->inner = std::make_shared<base::net::SoupHttpClient>(options);
}

AlertSyncerTest::~AlertSyncerTest() = default;

void AlertSyncerTest::SetUp() {
  ApiTest::SetUp();
  env_.set("ENABLE_LOG_ALERT", "true");
  SourceKeys::setOverride(SourceKeys{openUrl, brokerUrl, server.url("/logistic"), true});
  // The instance is shared by the whole process, so a lock left by an earlier test would still be
  // held here.
  SyncManager::instance().forceReleaseLock();
  REVozodi::clearFetchHistory();
  prefs = std::make_shared<SharedPreferenceHelper>(run(SharedPreferenceHelper::openPreferences(dir() / "prefs.json")));
  locator.registerSingleton<SharedPreferenceHelper>(prefs);
  AlertStoreServices a;
  a.fleet = fleet;
  a.locator = &locator;
  a.scheduler = &scheduler_;
  alerts = std::make_shared<AlertStore>(std::move(a));
  // Both servers get a JWT, as make() can build a syncer for either.
  for (const auto& url : {openUrl, brokerUrl}) tokens->setUserJWT(url, "jwt");
}

void AlertSyncerTest::TearDown() {
  // The syncers are disposed while the alert store, the source keys and the rest of the fixture
  // they were given are still in place.
  for (const auto& s : made) s->dispose();
  made.clear();
  SyncManager::instance().forceReleaseLock();
  REVozodi::clearFetchHistory();
  alerts.reset();
  SourceKeys::setOverride(std::nullopt);
  ApiTest::TearDown();
}

std::shared_ptr<ObservableOrganization> AlertSyncerTest::addOrganization(const std::string& label, bool migrated) {
  auto organization = std::make_shared<ObservableOrganization>();
  organization->setOrganizationLabel(label);
  // Marked before it joins the list, so whoever watches the list finds it already migrated.
  // Joining does not make it the current one; that takes makeCurrent().
  if (migrated) organization->SourceDTO_ErpData().set(brokerUrl, ulvicore::Organization{.readyToMigrate = true});
  fleet->list.push_back(organization);
  return organization;
}

void AlertSyncerTest::makeCurrent(const std::shared_ptr<ObservableOrganization>& organization) {
  fleet->current.set(organization);
}

std::shared_ptr<REVozodi> AlertSyncerTest::make(const std::string& url) {
  ULVIAPI api;
  api.url = url;
  // Any URL other than openUrl gets the Ulvicore client and type.
  if (url == openUrl) {
    api.client = ulvi_api::Swagger::create(url, http, {});
    api.type = ULVIAPIType::OpenAPI;
  } else {
    api.client = ulvi_api::SwaggerUlvicore::create(url, http, {});
    api.type = ULVIAPIType::UlviCore;
  }
  SyncerEnvironment env;
  env.session = session;
  env.scheduler = &scheduler_;
  REVozodiServices s;
  s.alertStore = alerts;
  s.session = session;
  s.currentOrganization = fleet;
  s.fleet = fleet;
  s.selectOrganizationFromUser = [] {};
  // Calls without statistics leave no entry, so `statistics` counts only those that carried some.
  s.serverStatistics = [this](const std::optional<Json>& stats) {
    if (stats) statistics.push_back(*stats);
  };
  s.openApiUrl = [this] { return openUrl; };
  s.http = http;
  s.callLog = &callLog;
  auto syncer = REVozodi::create(api, tokens, env, s);
  made.push_back(syncer);
  return syncer;
}

// Runs whatever is next until `done` holds. Open requests come first: moving the manual clock
// while a real answer is still on its way could fire timers too early. Then come tasks that are
// ready, and only when there are none does time jump to the next timer.
void AlertSyncerTest::runUntil(tevra::test::FunctionRef<bool()> done) {
  // The limit turns work that keeps rescheduling itself into an exception instead of an endless
  // loop.
  for (int rounds = 0; rounds < 20000; ++rounds) {
    if (done()) return;
    if (http->inFlight > 0) {
      if (!tevra::test::pumpGlib([&] { return http->inFlight == 0; }))
        throw std::runtime_error("a request did not finish");
      continue;
    }
    if (scheduler_.runUntilIdle() > 0) continue;
    // With no timer left, only the GLib loop can bring something new. It gets 200 ms before the
    // wait counts as failed.
    if (!scheduler_.advanceToNext())
      if (!tevra::test::pumpGlib([&] { return done() || http->inFlight > 0; }, base::async::Millis(200)))
        throw std::runtime_error("nothing left to run");
  }
  throw std::runtime_error("did not settle");
}

// `completions` is a minimum over the whole log so far, so waiting for a second sync takes 2. The
// log line alone is not enough: the syncer may still be running, have a retry planned or hold the
// lock.
void AlertSyncerTest::settle(REVozodi& syncer, std::size_t completions) {
  runUntil([&] {
    return logged("✅ Full sync completed at") >= completions && !syncer.isRunning() && !syncer.retryScheduled() &&
           !SyncManager::instance().isLocked() && http->inFlight == 0;
  });
}

namespace {

// Pages count from 1. With 250 rows and 200 per page, page 1 gives rows 0 to 199 and says there is
// more, as 200 < 250; page 2 gives 200 to 249 and ends, as 400 is not below 250. A page past the
// end has no rows. Number 0 must not get here, since the index would start below zero.
Json page(const std::vector<Json>& rows, std::int64_t number, std::int64_t perPage) {
  Json slice = Json::array();
  const auto total = static_cast<std::int64_t>(rows.size());
  for (std::int64_t i = (number - 1) * perPage; i < std::min(total, number * perPage); ++i)
    slice.push_back(rows[static_cast<std::size_t>(i)]);
  return Json{
      {"status", 200},
      {"data",
       {{"alerts", slice},
        {"pagination",
         {{"page", number}, {"perPage", perPage}, {"totalCount", total}, {"hasNextPage", number * perPage < total}}},
        {"statistics", {{"totalCount", total}, {"fallCount", total}}}}}};
}

// Compares only at the start of a parameter, so looking for "page" in "perPage=200&page=2" skips
// the first and gives "2". The value is returned as sent, without percent-decoding, and a missing
// key gives empty text.
std::string queryValue(const std::string& query, const std::string& key) {
  const std::string prefix = key + "=";
  std::size_t at = 0;
  while (at <= query.size()) {
    // For the last parameter find() gives npos, which min() turns into the end of the query; `at`
    // then passes the size and the loop stops.
    const std::size_t end = std::min(query.find('&', at), query.size());
    if (query.compare(at, prefix.size(), prefix) == 0)
      return query.substr(at + prefix.size(), end - at - prefix.size());
    at = end + 1;
  }
  return {};
}

}  // namespace

void AlertSyncerTest::serve() {
  server.route("POST", "/broker/report/ng_alerts", [this](const tevra::test::RecordedRequest& r) {
    const Json body = Json::parse(r.body);
    const auto perPage = body.value("perPage", std::int64_t{200});
    // Requests with another page size are answered but not recorded. The time noted is that of the
    // manual scheduler, and recording comes before the fault hook, so calls that are made to fail
    // are listed too.
    if (perPage == REVozodi::kCorePageSize) coreCalls.push_back({body, scheduler_.now()});
    // A hook that returns nothing lets the normal page through, so a test can fail chosen requests
    // only.
    if (coreFault)
      if (auto reply = coreFault(body)) return *reply;
    return tevra::test::Reply::json(page(coreRows, body.value("page", std::int64_t{1}), perPage).dump());
  });
  server.route("GET", "/open/report/ng", [this](const tevra::test::RecordedRequest& r) {
    // std::stoll throws on empty text, so both parameters have to be in the query.
    const auto perPage = std::stoll(queryValue(r.query, "perPage"));
    const auto number = std::stoll(queryValue(r.query, "page"));
    if (openFault)
      if (auto reply = openFault(number)) return *reply;
    // Page 0 is answered like page 1, while openFault above still sees the number as it was sent.
    return tevra::test::Reply::json(page(openRows, std::max<std::int64_t>(number, 1), perPage).dump());
  });
}

std::vector<std::string> AlertSyncerTest::openQueries() const {
  std::vector<std::string> out;
  for (const auto& r : server.requests())
    if (r.path == "/open/report/ng") out.push_back(r.query);
  return out;
}

// Counts lines, not occurrences: a line that holds the text twice adds one.
std::size_t AlertSyncerTest::logged(const std::string& text) const {
  std::size_t n = 0;
  for (const auto& line : lines_)
    if (line.find(text) != std::string::npos) ++n;
  return n;
}

std::optional<std::string> AlertSyncerTest::storedLastAlertDate(const std::string& label) const {
  return prefs->getString(sp::AlertCacheManager::lastAlertDateKey(label));
}

}  // namespace ulvi::syncer::test
