#include "tests/ulvi_common/api/syncer/sp/user/user_sync_fixture.h"

#include <stdexcept>

#include "base/json/json.h"
#include "base/net/soup_http_client.h"
#include "base/rx/batch.h"
#include "tests/support/drive.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/organization.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/utils/source_keys.h"

namespace ulvi::syncer::test {
namespace {

std::shared_ptr<base::net::HttpClient> loopbackHttp() {
  base::net::SoupHttpClientOptions options;
  options.useSystemProxy = false;
  return std::make_shared<base::net::SoupHttpClient>(options);
}

}  // namespace

bool UserSyncSession::isLoggedIn() const { return loggedIn.get(); }
bool UserSyncSession::isKioskLoggedIn() const { return kioskLoggedIn.get(); }
std::shared_ptr<User> UserSyncSession::user() const { return nullptr; }
std::shared_ptr<User> UserSyncSession::kioskUser() const { return nullptr; }
std::optional<std::string> UserSyncSession::userOrgLabel() const { return std::nullopt; }
bool UserSyncSession::isKioskable() const { return false; }
bool UserSyncSession::isKarvoAdmin() const { return false; }
const base::rx::ObservableMap<std::string, std::shared_ptr<User>>& UserSyncSession::loggedInUsers() const {
  return users;
}
void UserSyncSession::signedInAs(std::int64_t role) {
  base::rx::action("test", [&] {
    users.clear();
    users.set("user", std::make_shared<User>(User::fromJson(base::json::Json{{"role", role}})));
  });
}

std::shared_ptr<ObservableOrganization> UserSyncFleet::currentOrganization() const { return current.get(); }
const base::rx::ObservableList<std::shared_ptr<ObservableOrganization>>& UserSyncFleet::organizationList() const {
  return list;
}
bool UserSyncFleet::ulvicorePreviewModeEnabled() const { return false; }
std::optional<std::string> UserSyncFleet::getOrganizationSource(const std::string&) const { return std::nullopt; }

base::json::Json envelope(base::json::Json data) { return base::json::Json{{"status", 200}, {"data", data}}; }

void UserSyncTest::SetUp() {
  ApiTest::SetUp();
  SourceKeys::setOverride(SourceKeys{openUrl, brokerUrl, logisticUrl, true});
  locator.registerSingleton<CurrentOrganizationInterface>(fleet);
  locator.registerSingleton<FleetStoreInterface>(fleet);
  locator.registerSingleton<UserStoreInterface>(session);
  ULVIUserStoreServices u;
  u.session = [this] { return session; };
  u.fleet = [this] { return fleet; };
  users = std::make_shared<ULVIUserStore>(u);
  NotificationChannelStoreServices c;
  c.fleet = [this] { return fleet; };
  c.syncers = [this] {
    std::vector<std::shared_ptr<KarvoDataSyncer>> out;
    for (const auto& s : {open, logistic, broker})
      if (s) out.push_back(s);
    return out;
  };
  channels = std::make_shared<NotificationChannelStore>(c);
  for (const auto& url : {openUrl, logisticUrl, brokerUrl}) tokens->setUserJWT(url, "jwt");
}

void UserSyncTest::TearDown() {
  for (auto* s : {&open, &logistic, &broker})
    if (*s) (*s)->dispose();
  settle();
  open.reset();
  logistic.reset();
  broker.reset();
  SourceKeys::setOverride(std::nullopt);
  ApiTest::TearDown();
}

std::shared_ptr<ObservableOrganization> UserSyncTest::addOrganization(const std::string& label, bool migrated) {
  auto organization = std::make_shared<ObservableOrganization>();
  organization->setOrganizationLabel(label);
  if (migrated) organization->SourceDTO_ErpData().set(brokerUrl, ulvicore::Organization{.readyToMigrate = true});
  fleet->list.push_back(organization);
  return organization;
}

void UserSyncTest::makeCurrent(const std::shared_ptr<ObservableOrganization>& organization) {
  fleet->current.set(organization);
}

std::shared_ptr<SPUserAndNotificationChannel> UserSyncTest::make(const std::string& url) {
  ULVIAPI api;
  api.url = url;
  if (url == openUrl) {
    api.client = ulvi_api::Swagger::create(url, loopbackHttp(), {});
    api.type = ULVIAPIType::OpenAPI;
  } else {
    api.client = ulvi_api::SwaggerUlvicore::create(url, loopbackHttp(), {});
    api.type = ULVIAPIType::UlviCore;
  }
  SyncerEnvironment env;
  env.session = session;
  SPUserServices s;
  s.userStore = users;
  s.channelStore = channels;
  s.session = session;
  s.currentOrganization = fleet;
  s.fleet = fleet;
  s.syncEnabled = [] { return true; };
  s.brokerUrl = [this] { return brokerUrl; };
  return SPUserAndNotificationChannel::create(api, tokens, env, s);
}

void UserSyncTest::makeSyncers() {
  open = make(openUrl);
  logistic = make(logisticUrl);
  broker = make(brokerUrl);
}

void UserSyncTest::pumpUntil(tevra::test::FunctionRef<bool()> done) {
  if (!tevra::test::pumpGlib([&] {
        scheduler_.runUntilIdle();
        return done();
      }))
    throw std::runtime_error("did not finish in time");
}

void UserSyncTest::settle() {
  pumpUntil([&] {
    return loggedLines("[FULL_SYNC] Starting full sync") == loggedLines("UlviCore fetch completed: ") +
                                                                loggedLines("OpenAPI fetch completed: ") +
                                                                loggedLines("Error processing source");
  });
}

void UserSyncTest::runSync(SPUserAndNotificationChannel& syncer) {
  auto task = syncer.performFullSync();
  pumpUntil([&] { return task.isReady(); });
  task.get();
}

std::size_t UserSyncTest::requestsUnder(const std::string& prefix) const {
  std::size_t n = 0;
  for (const auto& r : server.requests())
    if (r.path.starts_with(prefix + "/")) ++n;
  return n;
}

std::size_t UserSyncTest::loggedLines(const std::string& text) const {
  std::size_t n = 0;
  for (const auto& e : logger_.logHistory())
    if (e.message.find(text) != std::string::npos) ++n;
  return n;
}

}  // namespace ulvi::syncer::test
