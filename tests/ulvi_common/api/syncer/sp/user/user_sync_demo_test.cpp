// The user and channel syncer against the demonstration server: one full sync of a core-served organization
// through the real API clients fills both stores with the fixture's users, invitations and channels, and the
// user store's own invitation refresh asks every server.
#include <gtest/gtest.h>

#include <set>

#include "base/net/soup_http_client.h"
#include "tests/support/demo/demo_server.h"
#include "tests/support/drive.h"
#include "tests/ulvi_common/api/api_fixture.h"
#include "tests/ulvi_common/api/syncer/sp/user/user_sync_fixture.h"
#include "ulvi_common/api/api_client_factory.h"
#include "ulvi_common/api/karvo_api_service.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/organization.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/data/network/rest/rest_client.h"

namespace ulvi::syncer::test {
namespace {

using tevra::test::driveGlib;

constexpr std::int64_t kNow = 1'772'442'000'000'000;  // 2026-03-02T09:00:00Z

class UserSyncDemoTest : public api::test::ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    tevra::demo::DemoServerOptions o;
    o.nowMicros = kNow;
    o.log = [](const std::string&) {};
    server = std::make_unique<tevra::demo::DemoServer>(o);
    useServers(server->logisticUrl(), server->brokerUrl(), server->openapiUrl(), server->pellamUrl());
    locator.registerSingleton<CurrentOrganizationInterface>(fleet);
    locator.registerSingleton<FleetStoreInterface>(fleet);
    locator.registerSingleton<UserStoreInterface>(session);
  }
  void TearDown() override {
    if (syncer) syncer->dispose();
    if (apiService) apiService->disposeClients();
    server.reset();
    ApiTest::TearDown();
  }

  std::unique_ptr<tevra::demo::DemoServer> server;
  std::shared_ptr<api::KarvoApiService> apiService;
  std::shared_ptr<UserSyncSession> session = std::make_shared<UserSyncSession>();
  std::shared_ptr<UserSyncFleet> fleet = std::make_shared<UserSyncFleet>();
  std::shared_ptr<SPUserAndNotificationChannel> syncer;
};

TEST_F(UserSyncDemoTest, OneFullSyncFillsBothStoresWithTheFixture) {
  api::ApiClientFactory::Options o;
  o.newHttpClient = [] {
    base::net::SoupHttpClientOptions s;
    s.useSystemProxy = false;
    return std::make_shared<base::net::SoupHttpClient>(s);
  };
  apiService = std::make_shared<api::KarvoApiService>(std::make_shared<api::ApiClientFactory>(tokens, o));
  driveGlib(apiService->initialize());
  const auto broker = apiService->broker();
  ASSERT_TRUE(broker);
  auto login = driveGlib(broker->userAuthenticatePost(
      {.username = "admin@tilleuls.demo.example", .password = "demo-pass-27", .organizationLabel = "*"}));
  ASSERT_EQ(login.statusCode(), 200) << login.bodyString;
  tokens->setUserJWT(server->brokerUrl(), *login.body->data->jwt);

  auto tilleuls = std::make_shared<ObservableOrganization>();
  tilleuls->setOrganizationLabel("tilleuls");
  tilleuls->SourceDTO_ErpData().set(server->brokerUrl(), ulvicore::Organization{.readyToMigrate = true});
  fleet->list.push_back(tilleuls);
  fleet->current.set(tilleuls);

  ULVIUserStoreServices u;
  u.session = [this] { return session; };
  u.fleet = [this] { return fleet; };
  auto users = std::make_shared<ULVIUserStore>(u);
  NotificationChannelStoreServices c;
  c.fleet = [this] { return fleet; };
  auto channels = std::make_shared<NotificationChannelStore>(c);
  // Logged out while it is made, so that the one sync below is the only one.
  session->loggedIn.set(false);
  SyncerEnvironment env;
  env.session = session;
  SPUserServices s;
  s.userStore = users;
  s.channelStore = channels;
  s.session = session;
  s.currentOrganization = fleet;
  s.fleet = fleet;
  syncer =
      SPUserAndNotificationChannel::create(ULVIAPI{broker, server->brokerUrl(), ULVIAPIType::UlviCore}, tokens, env, s);
  EXPECT_FALSE(syncer->timersArmed());
  session->kioskLoggedIn.set(true);  // authenticated, without the login reaction's start

  auto task = syncer->performFullSync();
  ASSERT_TRUE(tevra::test::pumpGlib([&] {
    scheduler_.runUntilIdle();
    return task.isReady();
  }));
  task.get();

  std::set<std::string> expectedUsers, expectedChannels, expectedInvitations;
  for (const auto& user : server->state().users)
    if (user.organizationLabel == "tilleuls" && user.role != 7) expectedUsers.insert(user.oid);
  for (const auto& channel : server->state().channels)
    if (channel.organizationLabel == "tilleuls") expectedChannels.insert(channel.oid);
  for (const auto& invitation : server->state().invitations)
    if (invitation.organizationLabel == "tilleuls") expectedInvitations.insert(invitation.oid);
  ASSERT_FALSE(expectedUsers.empty());
  ASSERT_FALSE(expectedChannels.empty());
  ASSERT_FALSE(expectedInvitations.empty());

  std::set<std::string> gotUsers, gotChannels, gotInvitations;
  for (const auto& user : users->users()) gotUsers.insert(user->oid().value_or("?"));
  for (const auto& channel : channels->observableNotificationChannels())
    gotChannels.insert(channel->computedId().value_or("?"));
  for (const auto& invitation : users->invitations()) gotInvitations.insert(invitation->id());
  EXPECT_EQ(gotUsers, expectedUsers);
  EXPECT_EQ(gotChannels, expectedChannels);
  EXPECT_EQ(gotInvitations, expectedInvitations);
  EXPECT_EQ(users->users().size(), expectedUsers.size());
  EXPECT_EQ(users->error(), std::nullopt);
  EXPECT_EQ(channels->loadingProgress(), 1.0);

  // Every server asked for the invitations: the broker answers, the others refuse (no login there) or hold
  // none, and what the broker sent is merged all the same.
  ULVIUserStoreServices fresh;
  fresh.session = [] { return std::make_shared<UserSyncSession>(); };
  fresh.fleet = [this] { return fleet; };
  fresh.apiService = [this] { return apiService; };
  ULVIUserStore invitationsOnly(fresh);
  auto refresh = invitationsOnly.refreshInvitations();
  ASSERT_TRUE(tevra::test::pumpGlib([&] {
    scheduler_.runUntilIdle();
    return refresh.isReady();
  }));
  refresh.get();
  std::set<std::string> refreshed;
  for (const auto& invitation : invitationsOnly.invitations()) refreshed.insert(invitation->id());
  EXPECT_EQ(refreshed, expectedInvitations);
}

}  // namespace
}  // namespace ulvi::syncer::test
