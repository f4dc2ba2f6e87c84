/*
 * Runs the fleet pollers against a loopback server with scripted answers. The routes set up in
 * SetUp look up their answer when a request arrives, so a test can change it between polls, or
 * hold one back and release it later. The pollers share the fixture's session, tokens and store,
 * and are kept in `made` so that TearDown can stop them. Polls are started by advancing the
 * virtual clock, while their answers come through the GLib loop; pumpUntil drives the two
 * together.
 */
#include "tests/ulvi_common/api/syncer/sp/fleet/fleet_sync_fixture.h"

#include <stdexcept>
#include <utility>

#include "base/net/errors.h"
#include "base/net/soup_http_client.h"
#include "tests/support/drive.h"
#include "ulvi_common/core/models/interfaces/user_access_rights_service_interface.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/services/user_access_rights_service.h"
#include "ulvi_common/utils/source_keys.h"

namespace ulvi::syncer::test {

using base::json::Json;

namespace {

std::shared_ptr<base::net::HttpClient> loopbackHttp() {
  base::net::SoupHttpClientOptions options;
  options.useSystemProxy = false;
  return std::make_shared<base::net::SoupHttpClient>(options);
}

// A loopback client whose requests fail at the transport while `fails` is set.
class SwitchableHttp final : public base::net::HttpClient {
 public:
  // Keeps a pointer to the flag, not its value, so a test can switch failures on and off after the
  // poller is built. The flag must outlive the client.
  SwitchableHttp(std::shared_ptr<base::net::HttpClient> inner, const bool* fails)
      : inner_(std::move(inner)), fails_(fails) {}
  base::async::Task<base::net::HttpResponse> send(base::net::HttpRequest request) override {
    // Fails before the inner client is used, so the server never sees the request and does not
    // record it.
    if (*fails_) throw base::net::HttpConnectionError("POST " + request.url + ": connection refused");
    co_return co_await inner_->send(std::move(request));
  }
  // Streams pass straight through; the flag affects send alone.
  base::async::Task<std::unique_ptr<base::net::HttpStream>> openStream(base::net::HttpRequest request) override {
    return inner_->openStream(std::move(request));
  }

 private:
  std::shared_ptr<base::net::HttpClient> inner_;
  const bool* fails_;
};

// Ids follow from the roomset and the position: "rsA" with a count of 2 gives rooms rsA-r1 and
// rsA-r2 with admissions 101 and 102. Admission ids depend on the position alone, so they repeat
// from one roomset to the next.
Json rooms(const std::string& roomsetOid, int count, bool core) {
  Json list = Json::array();
  for (int i = 1; i <= count; ++i) {
    const std::string oid = roomsetOid + "-r" + std::to_string(i);
    Json room{{"oid", oid}, {"version", 1}, {"label", "Room " + std::to_string(i)}, {"dashboardPosition", i}};
    room["sensor"] = Json{{"isOnline", 1}, {"settings", {{"enableBedExitDetection", true}}}};
    room["admissionList"] = Json::array({Json{{"id", 100 + i}, {"version", 3}, {"stableState", {{"code", 2}}}}});
    // Only the open API's rooms carry this list, empty here.
    if (!core) room["authorizedUserOIDList"] = Json::array();
    list.push_back(room);
  }
  return list;
}

}  // namespace

// Has the same fields as openRoomset; the two differ inside the rooms.
Json coreRoomset(const std::string& oid, const std::string& organization, int count) {
  return Json{{"label", "Unit " + oid},
              {"organizationLabel", organization},
              {"roomList", rooms(oid, count, true)},
              {"oid", oid},
              {"version", 5}};
}

Json openRoomset(const std::string& oid, const std::string& organization, int count) {
  return Json{{"oid", oid},
              {"version", 5},
              {"label", "Unit " + oid},
              {"organizationLabel", organization},
              {"roomList", rooms(oid, count, false)}};
}

// The 200 is part of the body and stays there even when answer() sends it with another HTTP
// status. No roomsets gives an empty list, not a missing one.
std::string pollAnswer(const std::vector<Json>& roomsets) {
  Json list = Json::array();
  for (const auto& r : roomsets) list.push_back(r);
  return Json{{"status", 200}, {"data", {{"roomsetList", list}}}}.dump();
}

void FleetSyncTest::SetUp() {
  ApiTest::SetUp();
  env_.set("API_ulvicoreLogistic_url", logisticUrl);
  env_.set("API_ulvicoreBrokerEu_url", brokerUrl);
  env_.set("ENABLE_LOG_PERF", "true");
  env_.set("ENABLE_LOG_DEBUG", "true");
  runEdition("tevra");
  // The override is static state that outlasts the fixture, so TearDown has to take it back.
  SourceKeys::setOverride(SourceKeys{openUrl, brokerUrl, logisticUrl, false});
  locator.registerSingleton<UserAccessRightsServiceInterface>(std::make_shared<UserAccessRightsServiceImpl>());
  // The user is registered under the logistic address alone, whichever server a poller talks to,
  // while the tokens below go to all three.
  session->users.set(logisticUrl,
                     ulvi::test::FleetWorld::makeUser(
                         {{"oid", "u1"}, {"role", 2}, {"organizationLabel", "acme"}, {"username", "ann"}}));
  fleet = ulvi::test::registerTestFleetStore(locator, session, scheduler_);
  for (const auto& url : {logisticUrl, brokerUrl, openUrl}) tokens->setUserJWT(url, "jwt");
  for (const std::string path : {"/logistic", "/broker", "/open"}) {
    answers[path] = {pollAnswer({}), 200};
    // Captures the path by value, because the loop variable is gone by the time a request arrives.
    server.route("POST", path + "/short-polling", [this, path](const tevra::test::RecordedRequest&) {
      const auto& [body, status] = answers[path];
      return held(path + "/short-polling", tevra::test::Reply::json(body, status));
    });
  }
  // The organization details have a route on the two core servers only.
  for (const std::string path : {"/logistic", "/broker"})
    server.route("GET", path + "/organization", [this, path](const tevra::test::RecordedRequest&) {
      return held(path + "/organization", tevra::test::Reply::json(organizationAnswer));
    });
}

// The reply is complete before it is held, so it shows the state at the request's arrival and not
// at its release. Erasing the route uses up the mark: one holdNext holds one answer, and the next
// request is answered at once.
tevra::test::Reply FleetSyncTest::held(const std::string& route, tevra::test::Reply reply) {
  if (holdNext_.erase(route))
    reply.hold = [this](std::function<void()> release) { held_.push_back(std::move(release)); };
  return reply;
}

void FleetSyncTest::holdNext(const std::string& route) { holdNext_.insert(route); }

void FleetSyncTest::releaseHeld() {
  // Empties the list before calling anything, so each release runs once and an answer held
  // meanwhile goes into a new list, not the one being walked.
  for (auto& release : std::exchange(held_, {})) release();
}

// Held answers go out first: a poll still waiting for one would keep sp_loading true and the wait
// below would time out. The store is cleared only when no poll is left that could write to it.
void FleetSyncTest::TearDown() {
  releaseHeld();
  for (auto& s : made) s->dispose();
  pumpUntil([&] {
    for (auto& s : made)
      if (s->sp_loading()) return false;
    return true;
  });
  made.clear();
  fleet->clearStore();
  SourceKeys::setOverride(std::nullopt);
  ApiTest::TearDown();
}

// Applies to each later request on the path until replaced; an answer already held keeps its old
// body.
void FleetSyncTest::answer(const std::string& path, std::string body, int status) {
  answers[path] = {std::move(body), status};
}

// The address decides which core server is polled, the broker or the logistic instance.
std::shared_ptr<UlvicoreSPFleet> FleetSyncTest::makeCore(const std::string& url,
                                                         const std::function<void(FleetPollServices&)>& adjust) {
  SyncerEnvironment env;
  env.scheduler = &scheduler_;
  env.session = session;
  env.fleetStore = [this] { return fleet; };
  FleetPollServices s;
  s.http = loopbackHttp();
  s.connectionGate = [](std::string_view) { return ConnectionAttemptDecision{}; };
  s.loadMessages = [this]() -> base::async::Task<void> {
    ++messageLoads;
    co_return;
  };
  // Runs after the defaults are filled in, so a test can replace any of them.
  if (adjust) adjust(s);
  auto client = ulvi_api::SwaggerUlvicore::create(url, loopbackHttp(), {});
  auto syncer = UlvicoreSPFleet::create(ULVIAPI{client, url, ULVIAPIType::UlviCore}, tokens, env, s);
  made.push_back(syncer);
  return syncer;
}

// Unlike makeCore, it leaves the services at their defaults unless `adjust` sets them. The
// client's requests fail while openTransportFails is set.
std::shared_ptr<OldApiSPFleet> FleetSyncTest::makeOpen(const std::function<void(FleetPollServices&)>& adjust) {
  SyncerEnvironment env;
  env.scheduler = &scheduler_;
  env.session = session;
  env.fleetStore = [this] { return fleet; };
  auto client =
      ulvi_api::Swagger::create(openUrl, std::make_shared<SwitchableHttp>(loopbackHttp(), &openTransportFails), {});
  FleetPollServices s;
  if (adjust) adjust(s);
  auto syncer = OldApiSPFleet::create(ULVIAPI{client, openUrl, ULVIAPIType::OpenAPI}, tokens, env, s);
  made.push_back(syncer);
  return syncer;
}

// Throws on a timeout, which ends the test even from inside a helper, where an ASSERT would only
// return from the helper.
void FleetSyncTest::pumpUntil(tevra::test::FunctionRef<bool()> done) {
  if (!tevra::test::pumpGlib([&] {
        scheduler_.runUntilIdle();
        return done();
      }))
    throw std::runtime_error("did not finish in time");
}

// Returns at once if no poll is under way, so the poll must have been started before.
void FleetSyncTest::settle(KarvoDataSyncer& syncer) {
  pumpUntil([&] { return !syncer.sp_loading(); });
}

void FleetSyncTest::nextPoll(KarvoDataSyncer& syncer) {
  // The tick runs inside advance up to its request, so the poll is under way when it returns.
  scheduler_.advance(std::chrono::milliseconds(syncer.sp_delay()));
  settle(syncer);
}

// Gives the bodies in the order the server recorded them, since the start of the test; the path is
// the prefix, such as "/broker".
std::vector<Json> FleetSyncTest::pollBodies(const std::string& path) const {
  std::vector<Json> out;
  for (const auto& r : server.requests())
    if (r.method == "POST" && r.path == path + "/short-polling") out.push_back(Json::parse(r.body));
  return out;
}

std::shared_ptr<ObservableOrganization> FleetSyncTest::organization(const std::string& label) const {
  for (const auto& o : fleet->organizationList().peek())
    if (o->organizationLabel() == label) return o;
  return nullptr;
}

// Looks in both the message and the error text, over the history since it was last cleared.
bool FleetSyncTest::loggedContaining(const std::string& text) const {
  for (const auto& e : logger_.logHistory())
    if (e.message.find(text) != std::string::npos || (e.error && e.error->find(text) != std::string::npos)) return true;
  return false;
}

// The list and the current organization share one object, so what a poll changes in it is seen
// through both. Work queued by the two setters runs before the caller goes on.
void FleetSyncTest::makeAcmeCurrent() {
  auto acme = std::make_shared<ObservableOrganization>();
  acme->setOrganizationLabel("acme");
  fleet->setOrganizationList({acme});
  fleet->setCurrentOrganization(acme);
  scheduler_.runUntilIdle();
}

}  // namespace ulvi::syncer::test
