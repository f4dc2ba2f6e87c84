#include "ulvi_common/api/syncer/sp/user/sp_user.h"

#include <gtest/gtest.h>

#include <set>

#include "base/rx/batch.h"
#include "base/rx/reaction.h"
#include "base/sys/clock.h"
#include "tests/ulvi_common/api/syncer/sp/user/user_sync_fixture.h"

namespace ulvi::syncer::test {
namespace {

using base::json::Json;
using tevra::test::RecordedRequest;
using tevra::test::Reply;

const char* kChannelId = "8a6e0804-2bd0-4672-b79d-d97027f9071a";

std::set<std::string> namesOf(const ULVIUserStore& store) {
  std::set<std::string> out;
  for (const auto& u : store.users()) out.insert(u->username().value_or("?"));
  return out;
}

Json coreUsers(const std::string& carlaName) {
  return envelope(Json::parse(R"([
    {"oid": "c1", "username": ")" +
                              carlaName +
                              R"(", "email": "carla@acme.example", "role": 3, "organizationLabel": "acme"},
    {"oid": "c2", "username": "dirk@acme.example", "role": 2, "organizationLabel": "acme", "createdAt": "not a date"},
    {"oid": "c3", "username": "eva@acme.example", "role": 2, "organizationLabel": "acme"},
    {"oid": "c4", "username": "alarm", "isNotificationUser": true, "organizationLabel": "acme"},
    {"oid": "c5", "username": "sensor-5", "email": "sensor5@acme.example", "role": 7, "organizationLabel": "acme"},
    {"oid": "c6", "username": "olga@elsewhere.example", "role": 2, "organizationLabel": "elsewhere"}
  ])"));
}

Json coreChannels(const std::string& label) {
  Json good = {{"id", kChannelId},
               {"label", label},
               {"organizationLabel", "acme"},
               {"jsonChannelDescription", R"({"password":"hunter2"})"}};
  Json bad = {{"id", "bad-one"},
              {"label", "Broken"},
              {"createdAt", "never"},
              {"jsonChannelDescription", R"({"token":"s3cret-token"})"}};
  return envelope(Json::array({good, bad}));
}

Json coreInvitations() {
  return envelope(Json::parse(R"([{"oid": "i1", "email": "new@acme.example", "targetOrganizationLabel": "acme",
                                   "targetRole": 2, "targetRoomsets": []}])"));
}

void serveCore(tevra::test::FakeServer& server, const Json& users, const Json& channels) {
  server.route("GET", "/broker/user", Reply::json(users.dump()));
  server.route("GET", "/broker/org_notifications/acme", Reply::json(channels.dump()));
  server.route("GET", "/broker/user/invitation", Reply::json(coreInvitations().dump()));
}

// A core server's fleet syncer before its first answer: until it answers, whether the organization is core-served
// is not known.
struct UnansweredFleet final : KarvoDataSyncer {
  explicit UnansweredFleet(base::async::Scheduler& scheduler)
      : KarvoDataSyncer(ULVIAPI{.url = "fleet"}, true, false, nullptr, SyncerEnvironment{.scheduler = &scheduler}) {
    holdFirstFleetAnswer();
  }
  SyncerKind kind() const override { return SyncerKind::UlvicoreSPFleet; }
  void answer() { releaseFirstFleetAnswer(); }
};

// The login's stand-in organization has no details: the open API instance waits for the core fleet's first answer,
// then asks only if the organization turned out not to be core-served.
TEST_F(UserSyncTest, TheOpenApiInstanceAsksNothingBeforeTheCoreFleetTellsWhoServes) {
  for (const bool coreServed : {true, false}) {
    SCOPED_TRACE(coreServed ? "core-served" : "open-API-served");
    server.route("GET", "/open/user",
                 Reply::json(envelope(Json::parse(R"([
      {"oid": "u1", "username": "ann@acme.example", "role": 2, "organizationLabel": "acme"}])"))
                                 .dump()));
    server.route("GET", "/open/user/invitation", Reply::json(envelope(Json::array()).dump()));
    const auto before = requestsUnder("/open");
    const auto organization = addOrganization("acme", false);
    makeCurrent(organization);
    auto fleetSyncer = std::make_shared<UnansweredFleet>(scheduler_);
    open = make(openUrl);
    scheduler_.advance(SPUserAndNotificationChannel::kServingWaitStep * 5);
    pumpUntil([] { return true; });
    EXPECT_EQ(requestsUnder("/open"), before);

    if (coreServed) organization->SourceDTO_ErpData().set(brokerUrl, ulvicore::Organization{.readyToMigrate = true});
    fleetSyncer->answer();
    scheduler_.advance(SPUserAndNotificationChannel::kServingWaitStep);
    settle();
    if (coreServed) {
      EXPECT_EQ(requestsUnder("/open"), before);
      EXPECT_TRUE(users->users().empty());
      EXPECT_GE(loggedLines("Skipping full sync - syncer not appropriate"), 1u);
    } else {
      EXPECT_GT(requestsUnder("/open"), before);
      EXPECT_EQ(namesOf(*users), (std::set<std::string>{"ann@acme.example"}));
    }
    open->dispose();
    makeCurrent(nullptr);
    fleet->list.clear();
  }
}

// Its observers' starts (the login, the organization list) meet the full sync the construction started: one
// request for the users, not three, and the list is not emptied under it.
TEST_F(UserSyncTest, ConstructionRunsOneFullSync) {
  serveCore(server, coreUsers("carla@acme.example"), coreChannels("Night phone"));
  makeCurrent(addOrganization("acme", true));
  auto asked = [&] {
    std::size_t n = 0;
    for (const auto& r : server.requests()) n += r.path == "/broker/user" ? 1 : 0;
    return n;
  };
  // In a batch (the registry's restart) the observers fire after the construction's own start; outside one, as
  // they are installed, before it.
  for (const bool inBatch : {true, false}) {
    SCOPED_TRACE(inBatch ? "in a batch" : "outside a batch");
    const auto before = asked();
    if (inBatch)
      base::rx::action("test.construct", [&] { broker = make(brokerUrl); });
    else
      broker = make(brokerUrl);
    settle();
    EXPECT_EQ(asked() - before, 1u);
    EXPECT_EQ(namesOf(*users), (std::set<std::string>{"carla@acme.example", "eva@acme.example"}));
    EXPECT_TRUE(broker->timersArmed());
    broker->dispose();
  }

  // Once it has ended, an observer's start runs one again.
  broker = make(brokerUrl);
  settle();
  const auto before = asked();
  fleet->list.push_back(std::make_shared<ObservableOrganization>());
  settle();
  EXPECT_EQ(asked() - before, 1u);
}

TEST_F(UserSyncTest, NotMigratedOrganizationIsFetchedFromTheOpenApiOnly) {
  const Json answer = envelope(Json::parse(R"([
    {"oid": "u1", "username": "ann@acme.example", "email": "ann@acme.example", "role": 2, "organizationLabel": "acme"},
    {"oid": "u2", "username": "bob@acme.example", "role": 4, "organizationLabel": "acme", "optLock": 3},
    {"oid": "s1", "username": "sensor-1", "role": 7, "organizationLabel": "acme"},
    {"oid": "n1", "username": "night desk", "isNotificationUser": true, "role": 7, "organizationLabel": "acme"},
    {"oid": "n2", "username": "day desk", "isNotificationUser": true, "organizationLabel": "acme"}
  ])"));
  server.route("GET", "/open/user", Reply::json(answer.dump()));
  server.route("GET", "/open/user/invitation", Reply::json(envelope(Json::array()).dump()));
  makeCurrent(addOrganization("acme", false));

  makeSyncers();
  settle();

  EXPECT_EQ(namesOf(*users), (std::set<std::string>{"ann@acme.example", "bob@acme.example"}));
  ASSERT_EQ(channels->observableNotificationChannels().size(), 2u);
  for (const auto& c : channels->observableNotificationChannels()) {
    const auto best = c->getBest();
    ASSERT_TRUE(best.notificationChannel);
    EXPECT_EQ((*best.notificationChannel)["apiSource"], "openapi");
  }
  EXPECT_FALSE(users->isLoading());
  EXPECT_EQ(users->error(), std::nullopt);
  EXPECT_EQ(requestsUnder("/logistic"), 0u);
  EXPECT_EQ(requestsUnder("/broker"), 0u);
  EXPECT_TRUE(open->timersArmed());
  EXPECT_FALSE(logistic->timersArmed());
  EXPECT_FALSE(broker->timersArmed());
  EXPECT_GE(loggedLines("Syncer should NOT execute: Organization not migrated, skipping ULVIAPIType.UlviCore"), 2u);
}

// A nurse's session never asks for the invitations, which the server refuses her; an administrator's does.
TEST_F(UserSyncTest, OnlyARoleThatMayReadInvitationsAsksForThem) {
  serveCore(server, coreUsers("carla@acme.example"), coreChannels("Night phone"));
  makeCurrent(addOrganization("acme", true));
  session->signedInAs(2);
  makeSyncers();
  settle();
  auto asked = [&](const std::string& path) {
    std::size_t n = 0;
    for (const auto& r : server.requests()) n += r.path == path ? 1 : 0;
    return n;
  };
  EXPECT_GT(asked("/broker/user"), 0u);
  EXPECT_EQ(asked("/broker/user/invitation"), 0u);
  EXPECT_TRUE(users->invitations().empty());
}

TEST_F(UserSyncTest, MigratedOrganizationIsFetchedFromTheBrokerAndUnreadableRecordsAreSkipped) {
  serveCore(server, coreUsers("carla@acme.example"), coreChannels("Night phone"));
  makeCurrent(addOrganization("acme", true));

  makeSyncers();
  settle();

  // Not a notification user, not a sensor, not another organization's, not the unreadable one.
  EXPECT_EQ(namesOf(*users), (std::set<std::string>{"carla@acme.example", "eva@acme.example"}));
  ASSERT_EQ(channels->observableNotificationChannels().size(), 1u);
  EXPECT_EQ(channels->observableNotificationChannels()[0]->computedId(), kChannelId);
  ASSERT_EQ(users->invitations().size(), 1u);
  EXPECT_EQ(users->invitations()[0]->email(), "new@acme.example");
  EXPECT_EQ(requestsUnder("/open"), 0u);
  EXPECT_EQ(requestsUnder("/logistic"), 0u);
  EXPECT_TRUE(broker->timersArmed());
  EXPECT_FALSE(open->timersArmed());
  EXPECT_FALSE(logistic->timersArmed());
  EXPECT_GE(loggedLines("Skipping unreadable UlviCore user c2"), 1u);
  EXPECT_GE(loggedLines("Skipping unreadable channel bad-one"), 1u);
  EXPECT_EQ(loggedLines("s3cret-token"), 0u);
  EXPECT_EQ(loggedLines("hunter2"), 0u);
}

TEST_F(UserSyncTest, FullSyncMergesIntoTheHeldRecordsRetriesWithoutDuplicatesAndReportsAFailure) {
  serveCore(server, coreUsers("carla@acme.example"), coreChannels("Night phone"));
  makeCurrent(addOrganization("acme", true));
  broker = make(brokerUrl);
  settle();
  ASSERT_EQ(users->users().size(), 2u);
  const auto heldCarla = users->users()[0];
  ASSERT_EQ(heldCarla->oid(), "c1");
  heldCarla->setVersion(9);
  heldCarla->updateSourceDTOUser(openUrl, Json{{"oid", "c1"}, {"username", "carla (open)"}});
  const auto heldChannel = channels->observableNotificationChannels()[0];

  // The server renames Carla and sends the channel without label; its first user answer is refused.
  int userCalls = 0;
  server.route("GET", "/broker/user", [&](const RecordedRequest&) {
    if (++userCalls == 1) return Reply::json(R"({"status":500})", 500);
    return Reply::json(coreUsers("carla.m@acme.example").dump());
  });
  server.route("GET", "/broker/org_notifications/acme", Reply::json(coreChannels("").dump()));
  auto task = broker->performFullSync();
  pumpUntil([&] { return loggedLines("UlviCore fetch attempt 1 failed") == 1; });
  scheduler_.advance(base::async::Millis(2000));
  pumpUntil([&] { return task.isReady(); });
  task.get();

  ASSERT_EQ(users->users().size(), 2u);
  EXPECT_EQ(users->users()[0], heldCarla);  // same object, its broker record replaced
  EXPECT_EQ(heldCarla->SourceDTO_Users().size(), 2u);
  EXPECT_TRUE(heldCarla->SourceDTO_Users().contains(openUrl));
  const auto* record = std::get_if<ulvicore::User>(heldCarla->SourceDTO_Users().get(brokerUrl));
  ASSERT_TRUE(record);
  EXPECT_EQ(record->username, "carla.m@acme.example");
  EXPECT_EQ(heldCarla->version(), 9);
  ASSERT_EQ(channels->observableNotificationChannels().size(), 1u);
  EXPECT_EQ(channels->observableNotificationChannels()[0], heldChannel);
  EXPECT_EQ(heldChannel->label(), "Night phone");  // an empty label keeps the held one
  EXPECT_EQ(users->invitations().size(), 1u);
  EXPECT_EQ(users->error(), std::nullopt);

  // Refused three times: the error in both stores, nothing merged.
  server.route("GET", "/broker/user", Reply::json(R"({"status":500})", 500));
  auto failing = broker->performFullSync();
  // Attempt 1 failed once before, in the retry above.
  pumpUntil([&] { return loggedLines("UlviCore fetch attempt 1 failed") == 2; });
  scheduler_.advance(base::async::Millis(2000));
  pumpUntil([&] { return loggedLines("UlviCore fetch attempt 2 failed") == 1; });
  scheduler_.advance(base::async::Millis(4000));
  pumpUntil([&] { return failing.isReady(); });
  failing.get();
  EXPECT_EQ(users->error(), "Error during sync: GET /user answered status 500");
  EXPECT_EQ(channels->error(), "Error during sync: GET /user answered status 500");
  EXPECT_FALSE(users->isLoading());
  EXPECT_FALSE(channels->isLoading());
  EXPECT_EQ(users->users().size(), 2u);
  EXPECT_EQ(users->users()[0], heldCarla);
}

TEST_F(UserSyncTest, RecentSyncTakesWhatWasCreatedOrActiveInTheLastSevenDays) {
  base::sys::FakeClock clock;  // 2026-01-01T00:00:00Z
  base::sys::ScopedClock scopedClock{clock};
  serveCore(server, coreUsers("carla@acme.example"), coreChannels("Night phone"));
  makeCurrent(addOrganization("acme", true));
  broker = make(brokerUrl);
  settle();
  ASSERT_EQ(users->users().size(), 2u);
  const auto eva = users->users()[1];

  server.route("GET", "/broker/user",
               Reply::json(envelope(Json::parse(R"([
    {"oid": "c1", "username": "carla.m@acme.example", "organizationLabel": "acme",
     "createdAt": "2025-12-01T00:00:00Z", "lastActionAt": "2025-12-30T00:00:00Z"},
    {"oid": "r1", "username": "active@acme.example", "organizationLabel": "acme",
     "createdAt": "2025-12-01T00:00:00Z", "lastActionAt": "2025-12-30T00:00:00Z"},
    {"oid": "r2", "username": "undated@acme.example", "organizationLabel": "acme",
     "createdAt": "2025-12-01T00:00:00Z"},
    {"oid": "r3", "username": "idle@acme.example", "organizationLabel": "acme",
     "createdAt": "2025-12-01T00:00:00Z", "lastActionAt": "2025-12-02T00:00:00Z"}
  ])"))
                               .dump()));
  server.route("GET", "/broker/org_notifications/acme",
               Reply::json(envelope(Json::parse(R"([
    {"id": "00000000-0000-4000-8000-000000000001", "label": "Old", "createdAt": "2025-12-01T00:00:00Z"},
    {"id": "00000000-0000-4000-8000-000000000002", "label": "New", "createdAt": "2025-12-31T00:00:00Z"}
  ])"))
                               .dump()));
  scheduler_.advance(SPUserAndNotificationChannel::kRecentSyncPeriod);
  pumpUntil([&] { return loggedLines("UlviCore recent fetch completed") == 1; });
  scheduler_.runUntilIdle();

  EXPECT_EQ(namesOf(*users), (std::set<std::string>{"carla.m@acme.example", "eva@acme.example", "active@acme.example",
                                                    "undated@acme.example"}));
  EXPECT_EQ(users->users()[1], eva);  // kept in place; Carla replaced in hers
  EXPECT_EQ(users->users()[0]->username(), "carla.m@acme.example");
  ASSERT_EQ(channels->observableNotificationChannels().size(), 2u);
  EXPECT_EQ(channels->observableNotificationChannels()[1]->label(), "New");
}

// Every sync asks for every user again, most of them unchanged: those stay the held objects, so that the list and
// whatever reads it (the users screen's listing) hear of nothing; a changed user alone is replaced.
TEST_F(UserSyncTest, SyncsOfUnchangedUsersKeepTheHeldOnesAndChangeNoList) {
  serveCore(server, coreUsers("carla@acme.example"), coreChannels("Night phone"));
  makeCurrent(addOrganization("acme", true));
  broker = make(brokerUrl);
  settle();
  const auto held = users->users().toVector();
  ASSERT_EQ(held.size(), 2u);
  int heard = 0;
  auto watch =
      base::rx::reaction([&] { return users->users().toVector(); }, [&](const std::vector<UserPtr>&) { ++heard; });

  scheduler_.advance(SPUserAndNotificationChannel::kRecentSyncPeriod);
  pumpUntil([&] { return loggedLines("UlviCore recent fetch completed") == 1; });
  scheduler_.runUntilIdle();
  EXPECT_EQ(users->users().toVector(), held);
  auto full = broker->performFullSync();
  pumpUntil([&] { return full.isReady(); });
  full.get();
  EXPECT_EQ(users->users().toVector(), held);
  EXPECT_EQ(heard, 0);

  server.route("GET", "/broker/user", Reply::json(coreUsers("carla.m@acme.example").dump()));
  scheduler_.advance(SPUserAndNotificationChannel::kRecentSyncPeriod);
  pumpUntil([&] { return loggedLines("UlviCore recent fetch completed") == 2; });
  scheduler_.runUntilIdle();
  ASSERT_EQ(users->users().size(), 2u);
  EXPECT_NE(users->users()[0], held[0]);
  EXPECT_EQ(users->users()[0]->username(), "carla.m@acme.example");
  EXPECT_EQ(users->users()[1], held[1]);
  EXPECT_EQ(heard, 1);
}

TEST_F(UserSyncTest, ASwitchToAnOrganizationNoInstanceServesLeavesTheStoresIdle) {
  serveCore(server, coreUsers("carla@acme.example"), coreChannels("Night phone"));
  makeCurrent(addOrganization("acme", true));
  const auto karvo = addOrganization("karvo", true);
  makeSyncers();
  settle();

  makeCurrent(karvo);
  scheduler_.advance(SPUserAndNotificationChannel::kSwitchStartDelay);
  settle();

  EXPECT_TRUE(users->users().empty());
  EXPECT_TRUE(channels->observableNotificationChannels().empty());
  EXPECT_FALSE(users->isLoading());
  EXPECT_FALSE(channels->isLoading());
  EXPECT_EQ(users->error(), std::nullopt);
  EXPECT_EQ(channels->error(), std::nullopt);
  for (const auto& s : {open, logistic, broker}) EXPECT_FALSE(s->timersArmed());
}

}  // namespace
}  // namespace ulvi::syncer::test
