/*
 * Runs the organization selector's store and the user list of its impersonation dialog against
 * fakes in memory, on virtual time. The selector store receives its services as lambdas that write
 * their arguments into vectors and counters of the fixture, so a test reads there what the store
 * asked for. The dialog store gets fake API clients whose answers take 10 ms and whose content a
 * test can replace between two loads. A detached task runs up to its first wait and goes on when
 * the scheduler is advanced, which lets a test look at the state, or change it, in between.
 */
#include "ulvi_common/presentation/features/organization/store/organization_selector_store.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/async/combinators.h"
#include "base/json/json.h"
#include "base/storage/preferences_file.h"
#include "tests/base/storage/storage_test_util.h"
#include "tests/ulvi_common/domain/store/fleet/fleet_fixture.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/admin_user.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/data/sharedpref/shared_preference_helper.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/auth/interfaces/api_clients_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/organization_summary.h"
#include "ulvi_common/domain/store/impersonation/impersonation_history_store.h"
#include "ulvi_common/presentation/features/organization/store/impersonate_user_dialog_store.h"

namespace ulvi::organization {
namespace {

using base::async::Millis;
using base::json::Json;

const std::string kBroker = "https://broker.selector.test";

// Leaves the body empty unless one is given. The broker fake sends a body with every status, a 500
// included, so a failure seen by a test comes from the status and not from a missing list.
template <class T>
rest::Response<T> answered(int status, std::optional<T> body = std::nullopt) {
  rest::Response<T> response;
  response.http.status = status;
  response.body = std::move(body);
  return response;
}

// Answers the broker's user list from memory; the base gets a null pointer because the one call
// made here is overridden. The status and the users are read after the wait, so a test may still
// change them until the 10 ms have passed.
struct UsersCore : ulvi_api::SwaggerUlvicore {
  UsersCore() : SwaggerUlvicore(nullptr) {}
  int status = 200;
  std::vector<ulvicore::AdminUserDto> users;
  std::vector<std::optional<std::string>> asked;
  Call<ulvicore::ULVIResponseEntityListResponseAdminUserDto> adminEntitiesUsersGet(
      std::optional<std::string> organizationLabel) override {
    // Noted before the wait, so the request is on record even when its answer is dropped later.
    asked.push_back(organizationLabel);
    co_await base::async::delay(Millis(10));
    ulvicore::ULVIResponseEntityListResponseAdminUserDto body;
    body.data = ulvicore::EntityListResponseAdminUserDto{.entities = users};
    co_return answered(status, std::optional(body));
  }
};

// The status is fixed at 200, which leaves the shape of the body as the one thing that can make an
// open API load fail.
struct UsersOpen : ulvi_api::Swagger {
  UsersOpen() : Swagger(nullptr) {}
  Json body;
  Op<Json> userGet(std::optional<std::string>) override {
    co_await base::async::delay(Millis(10));
    co_return answered<Json>(200, body);
  }
};

// Hands the dialog store its two fakes. They are shared pointers, so a test can go on editing the
// same objects the store calls.
struct Clients : ApiClientsInterface {
  std::shared_ptr<UsersCore> broker = std::make_shared<UsersCore>();
  std::shared_ptr<UsersOpen> open = std::make_shared<UsersOpen>();
  // Null on purpose for these tests: a dialog that looked for its users on the logistic server
  // would find no client.
  std::shared_ptr<ulvi_api::SwaggerUlvicore> logistic() const override { return nullptr; }
  std::shared_ptr<ulvi_api::Swagger> openapi() const override { return open; }
  std::shared_ptr<ulvi_api::SwaggerUlvicore> ulvicoreClient(const std::string& url) const override {
    // The comparison is exact, so the brokerUrl service of the dialog fixture has to return this
    // same constant.
    return url == kBroker ? broker : nullptr;
  }
};

// Builds a user with gaps: a nullopt field stays unset. Without a role the list of roles is empty,
// which is a different case from a role whose name is not recognised.
ulvicore::AdminUserDto adminUser(std::optional<std::string> username, std::optional<std::string> email,
                                 std::optional<std::string> first, std::optional<std::string> last,
                                 std::optional<std::string> role) {
  ulvicore::AdminUserDto dto;
  dto.username = std::move(username);
  dto.email = std::move(email);
  dto.firstName = std::move(first);
  dto.lastName = std::move(last);
  // One entry at most, so the first role is also the only one.
  if (role) dto.userRoles.push_back(ulvicore::AdminUserRoleDto{.roleName = role});
  return dto;
}

// Gives the selector store a real fleet and a real history over fakes for the rest. Two logins
// exist side by side: world_.logIn sets the fleet's user, logIn sets user_, which the store's own
// services read.
class OrganizationSelectorStoreTest : public tevra::test::TempDirTest {
 protected:
  // The base class goes first because SetUpHistory builds its path from dir().
  void SetUp() override {
    TempDirTest::SetUp();
    SetUpHistory();
    // The fleet lists every organization to a maker administrator.
    world_.logIn({{"oid", "u1"}, {"role", 5}, {"organizationLabel", "karvo"}, {"username", "support@karvo"}});
  }
  // A history over a preferences file of its own.
  void SetUpHistory() {
    // The counter makes the names prefs1.json, prefs2.json and so on, so a second call starts from
    // a file that holds nothing of the first.
    auto file =
        std::make_shared<base::storage::PreferencesFile>(dir() / ("prefs" + std::to_string(++files_) + ".json"));
    history_ = std::make_shared<ImpersonationHistoryStore>(std::make_shared<SharedPreferenceHelper>(file));
  }

  // The lambdas read user_, summaries_ and refuse_ when they are called, so changes made after
  // this call reach a store already built. history_ is copied in here, so a new history needs
  // SetUpHistory before makeStore.
  std::shared_ptr<OrganizationSelectorStore> makeStore() {
    OrganizationSelectorStore::Services s;
    world_.store();
    s.fleet = world_.store_;
    // Looks at the role alone. The store's isKarvoAdmin also wants the organization, and the last
    // selector test depends on that difference.
    s.anyMakerAdmin = [this] { return user_ && user_->role() == 5; };
    s.user = [this] { return user_; };
    s.isLoggedIn = [this] { return user_ != nullptr; };
    // Each read takes 50 ms and notes its label at the end, so read_ lists finished reads in the
    // order they finished. Even one after another, three reads need 150 ms.
    s.lastOpened = [this](std::string label) -> base::async::Task<std::optional<std::int64_t>> {
      co_await base::async::delay(Millis(50));
      read_.push_back(label);
      // One label has a date; the others answer null, which is a valid answer and not a failure.
      if (label == "tilleuls") co_return 42;
      co_return std::nullopt;
    };
    s.recordOpened = [this](std::string label) { recorded_.push_back(label); };
    s.fetchStats = []() -> base::async::Task<std::vector<OrganizationWithStats>> {
      co_return std::vector<OrganizationWithStats>{};
    };
    s.fetchSummaries = [this]() -> base::async::Task<std::vector<OrganizationSummary>> {
      co_await base::async::delay(Millis(10));
      co_return summaries_;
    };
    s.history = history_;
    // Notes the attempt before it can throw, so a refused impersonation appears in impersonations_
    // as well. The three arguments are joined in the order label, source, username.
    s.impersonate = [this](std::string label, std::string source, std::string username) -> base::async::Task<void> {
      co_await base::async::delay(Millis(10));
      impersonations_.push_back(label + "/" + source + "/" + username);
      if (refuse_) throw std::runtime_error("Impersonation rejected by every backend");
    };
    // A fixed clock: the same number must come back as the date of an opening and as the micros of
    // a history entry.
    s.now = [] { return std::int64_t{1'000'000}; };
    // Counts how often the store asks to leave the selector; a failed action must leave it at
    // zero.
    s.onSelected = [this] { ++selected_; };
    return OrganizationSelectorStore::create(std::move(s));
  }

  // Replaces the user seen by the store's services and does not touch the fleet's login made in
  // SetUp.
  void logIn(Json data) { user_ = test::FleetWorld::makeUser(std::move(data)); }
  // Lets the fakes' latencies pass.
  void pass() {
    // Longer than the slowest chain here, three date reads of 50 ms each.
    world_.scheduler.advance(Millis(200));
    world_.settle();
  }

  test::FleetWorld world_;
  std::shared_ptr<ImpersonationHistoryStore> history_;
  // Null until logIn is called, so a store starts with nobody logged in even though the fleet has
  // its administrator.
  std::shared_ptr<User> user_;
  std::vector<OrganizationSummary> summaries_;
  std::vector<std::string> read_;
  std::vector<std::string> recorded_;
  std::vector<std::string> impersonations_;
  bool refuse_ = false;
  int selected_ = 0;
  int files_ = 0;
};

// The store has to copy the labels before it first waits. Reading the live list between two waits
// would skip tilleuls and horizon, or ask for beaulieu, once the list is replaced.
TEST_F(OrganizationSelectorStoreTest, DatesAreReadOverTheLabelsTakenBeforeTheFirstWait) {
  auto& fleet = world_.store();
  fleet.setOrganizationList({world_.org("karvo"), world_.org("tilleuls"), world_.org("horizon")});
  auto store = makeStore();
  ASSERT_EQ(fleet.organizationList().size(), 3u);
  auto load = store->loadAnalytics();
  load.detach();
  // At 60 ms the first 50 ms read is over and the load has more to do, so the replacement falls in
  // the middle of it.
  world_.scheduler.advance(Millis(60));
  // The list changes under the reads: they go on over the snapshot.
  fleet.setOrganizationList({world_.org("beaulieu")});
  pass();
  EXPECT_EQ(read_, (std::vector<std::string>{"karvo", "tilleuls", "horizon"}));
  // Labels that answered null are counted too. lastOpenedFor gives nullopt both for such a label
  // and for an unknown one, so only the size shows that the reads were kept.
  EXPECT_EQ(store->lastOpenedDates().size(), 3u);
  EXPECT_EQ(store->lastOpenedFor("tilleuls"), 42);
  EXPECT_EQ(store->lastOpenedFor("karvo"), std::nullopt);
}

// Display names reach the fleet only for a logged-in maker administrator, and a later empty list
// must not wipe the names already there.
TEST_F(OrganizationSelectorStoreTest, SummariesNeedAMakerAdministratorAndAnEmptyAnswerKeepsThem) {
  auto& fleet = world_.store();
  fleet.setOrganizationList({world_.org("karvo"), world_.org("tilleuls")});
  auto store = makeStore();
  summaries_ = {{"tilleuls", "Résidence Les Tilleuls", "ulvicore", "live"}};
  store->refreshOrgSummaries().detach();
  pass();
  EXPECT_EQ(fleet.getOrganizationDisplayName("tilleuls"), std::nullopt) << "nobody logged in";

  logIn({{"oid", "u1"}, {"role", 5}, {"organizationLabel", "karvo"}, {"username", "support@karvo"}});
  store->refreshOrgSummaries().detach();
  pass();
  EXPECT_EQ(fleet.getOrganizationDisplayName("tilleuls"), "Résidence Les Tilleuls");
  // The administrator is still logged in, so the name survives because of the empty answer and not
  // because the refresh was refused.
  summaries_.clear();
  store->refreshOrgSummaries().detach();
  pass();
  EXPECT_EQ(fleet.getOrganizationDisplayName("tilleuls"), "Résidence Les Tilleuls");
}

// One selection has four effects: the fleet's current organization, the recorded opening, the date
// held by the store and the call to onSelected.
TEST_F(OrganizationSelectorStoreTest, SelectingMakesCurrentRecordsTheOpeningAndLeaves) {
  auto& fleet = world_.store();
  auto tilleuls = world_.org("tilleuls");
  fleet.setOrganizationList({world_.org("karvo"), tilleuls});
  auto store = makeStore();
  store->selectOrganization(tilleuls);
  pass();
  ASSERT_TRUE(fleet.currentOrganization());
  EXPECT_EQ(fleet.currentOrganization()->organizationLabel(), "tilleuls");
  EXPECT_EQ(recorded_, std::vector<std::string>{"tilleuls"});
  // The date comes from the clock at once. The lastOpened fake would have said 42 for this label,
  // so the value also shows that nothing was read back.
  EXPECT_EQ(store->lastOpenedFor("tilleuls"), 1'000'000);
  EXPECT_EQ(selected_, 1);
}

// The history is kept per owner, and the owner's key is the first of username, email and oid that
// is present. With no user there is no key, yet the impersonation itself still runs.
TEST_F(OrganizationSelectorStoreTest, ImpersonationRecordsTheHistoryUnderTheFirstNameOfTheOwner) {
  struct Case {
    Json owner;
    std::optional<std::string> key;
  };
  // Each row drops one more field: support wins over s@k, then s@k wins over u1, then u1 is all
  // that remains. The null row stands for nobody logged in.
  const std::vector<Case> cases{
      {{{"oid", "u1"}, {"role", 5}, {"organizationLabel", "karvo"}, {"username", "support"}, {"email", "s@k"}},
       "support"},
      {{{"oid", "u1"}, {"role", 5}, {"organizationLabel", "karvo"}, {"email", "s@k"}}, "s@k"},
      {{{"oid", "u1"}, {"role", 5}, {"organizationLabel", "karvo"}}, "u1"},
      {nullptr, std::nullopt},
  };
  for (const auto& c : cases) {
    user_ = c.owner.is_null() ? nullptr : test::FleetWorld::makeUser(c.owner);
    // The first three rows share one history and are told apart by their key. The last needs a new
    // one, since the owner and entries loaded for u1 would still be in the old object.
    if (!c.key) SetUpHistory();
    auto store = makeStore();
    ImpersonateTarget target{"infirmier@tilleuls", "infirmier@tilleuls", "Inès", "Martin", 2};
    store->impersonate(target, "tilleuls", "Résidence Les Tilleuls", "ulvicore").detach();
    // True before any time has passed, because the flag is raised ahead of the first wait.
    EXPECT_TRUE(store->impersonating());
    pass();
    EXPECT_FALSE(store->impersonating());
    EXPECT_EQ(impersonations_.back(), "tilleuls/ulvicore/infirmier@tilleuls");
    if (c.key) {
      // Loading by key shows under which name the entry was stored. A size of one also proves that
      // the rows before did not write to this key.
      history_->loadFor(*c.key).detach();
      pass();
      ASSERT_EQ(history_->entries().peek().size(), 1u) << *c.key;
      const auto& entry = history_->entries().peek().front();
      EXPECT_EQ(entry.displayName, "Inès Martin");
      EXPECT_EQ(entry.organizationDisplayName, "Résidence Les Tilleuls");
      EXPECT_EQ(entry.role, 2);
      EXPECT_EQ(entry.impersonatedAt.micros, 1'000'000);
    } else {
      // Nobody to own it: the impersonation ran, nothing was recorded.
      EXPECT_EQ(history_->currentOwner(), std::nullopt);
      EXPECT_TRUE(history_->entries().peek().empty());
    }
  }
  // One departure per row, the one without an owner included.
  EXPECT_EQ(selected_, 4);
}

// A failure must leave the selector open, put the message where the page can show it, and write
// nothing to the history.
TEST_F(OrganizationSelectorStoreTest, ARefusedImpersonationShowsTheFailureAndStays) {
  logIn({{"oid", "u1"}, {"role", 5}, {"organizationLabel", "karvo"}, {"username", "support"}});
  refuse_ = true;
  auto store = makeStore();
  // Repeating an impersonation takes its username, label and source from the entry; the names and
  // the role are left unset here.
  ImpersonationHistoryEntry entry;
  entry.username = "infirmier@tilleuls";
  entry.organizationLabel = "tilleuls";
  entry.source = "ulvicore";
  store->reImpersonate(entry).detach();
  pass();
  // The store's own prefix followed by the text of the exception thrown by the fake.
  EXPECT_EQ(store->failure(), "Re-impersonation failed: Impersonation rejected by every backend");
  EXPECT_EQ(store->failureCount(), 1u);
  EXPECT_EQ(selected_, 0);
  // Loads the owner's key first, so that an empty list means nothing was stored and not that
  // nothing had been loaded.
  history_->loadFor("support").detach();
  pass();
  EXPECT_TRUE(history_->entries().peek().empty());
}

// Both conditions are needed, and each is broken alone: role 5 in tilleuls fails, role 4 in karvo
// fails, role 5 in karvo passes. With no user the answer is false. One store serves throughout, so
// the test is made afresh on each call.
TEST_F(OrganizationSelectorStoreTest, TheSelectorsAdministratorTestNeedsRoleFiveInKarvo) {
  auto store = makeStore();
  EXPECT_FALSE(store->isKarvoAdmin());
  logIn({{"oid", "u1"}, {"role", 5}, {"organizationLabel", "tilleuls"}});
  EXPECT_FALSE(store->isKarvoAdmin());
  EXPECT_TRUE(store->anyMakerAdmin());
  logIn({{"oid", "u1"}, {"role", 4}, {"organizationLabel", "karvo"}});
  EXPECT_FALSE(store->isKarvoAdmin());
  logIn({{"oid", "u1"}, {"role", 5}, {"organizationLabel", "karvo"}});
  EXPECT_TRUE(store->isKarvoAdmin());
}

// Builds dialogs for the organization tilleuls; the source chosen by the test decides which fake
// is asked.
class ImpersonateUserDialogStoreTest : public ::testing::Test {
 protected:
  std::unique_ptr<ImpersonateUserDialogStore> dialog(const std::string& source) {
    ImpersonateUserDialogStore::Services s;
    s.clients = clients_;
    s.brokerUrl = [] { return std::optional<std::string>(kBroker); };
    return std::make_unique<ImpersonateUserDialogStore>(std::move(s), "tilleuls", "Les Tilleuls", source);
  }
  // Declared before scoped_, which is built from it, and therefore destroyed after it.
  base::async::ManualScheduler scheduler_;
  base::async::ScopedScheduler scoped_{scheduler_};
  std::shared_ptr<Clients> clients_ = std::make_shared<Clients>();
};

TEST_F(ImpersonateUserDialogStoreTest, BrokerUsersFallBackToTheirEmailAndTakeTheirFirstRole) {
  // One row for each rule: charlie keeps the username, bob takes the email in its place, Nobody
  // has neither, and zed has no name and no role.
  clients_->broker->users = {adminUser("charlie", "c@x", "Charlie", std::nullopt, "nurse"),
                             adminUser(std::nullopt, "bob@x", "bob", std::nullopt, "unknownRole"),
                             adminUser(std::nullopt, std::nullopt, "Nobody", std::nullopt, "admin"),
                             adminUser("zed", std::nullopt, std::nullopt, std::nullopt, std::nullopt)};
  auto d = dialog("ulvicore");
  // Loading is the starting state, before loadUsers is called, so a dialog just opened does not
  // look like one with an empty list.
  EXPECT_TRUE(d->loading());
  d->loadUsers().detach();
  scheduler_.advance(Millis(100));
  EXPECT_FALSE(d->loading());
  EXPECT_EQ(clients_->broker->asked, std::vector<std::optional<std::string>>{"tilleuls"});
  // Sorted by display name in lower case: bob before Charlie; the user with neither name nor e-mail is left out.
  ASSERT_EQ(d->users().size(), 3u);
  EXPECT_EQ(d->users()[0].username, "bob@x");
  // A role name that is not recognised gives no role but keeps the user, whereas nurse becomes 2.
  EXPECT_EQ(d->users()[0].role, std::nullopt);
  EXPECT_EQ(d->users()[1].username, "charlie");
  EXPECT_EQ(d->users()[1].role, 2);
  // Without a first or last name the display name is the username, which is also what this user is
  // sorted by.
  EXPECT_EQ(d->users()[2].displayName(), "zed");
}

// The source unknown is served by the broker too, as the error text shows.
TEST_F(ImpersonateUserDialogStoreTest, ABrokerFailureIsShownAndRetried) {
  clients_->broker->status = 500;
  auto d = dialog("unknown");
  d->loadUsers().detach();
  scheduler_.advance(Millis(100));
  EXPECT_EQ(d->errorText(), "Exception: broker returned 500");
  EXPECT_TRUE(d->users().empty());
  clients_->broker->status = 200;
  clients_->broker->users = {adminUser("a", std::nullopt, std::nullopt, std::nullopt, std::nullopt)};
  d->loadUsers().detach();
  // Checked before time moves: a retry clears the old error when it starts, not when its answer
  // arrives.
  EXPECT_EQ(d->errorText(), std::nullopt);
  scheduler_.advance(Millis(100));
  EXPECT_EQ(d->users().size(), 1u);
}

TEST_F(ImpersonateUserDialogStoreTest, OpenApiUsersSkipDeletedAndKioskAccounts) {
  // Six entries, two of them kept: nurse@t, and mail@t through its email. Dropped are the username
  // with the deleted marker, the account with role 0, the entry that is no object and the one with
  // an empty username. A role given as text is read as no role and does not drop its user.
  clients_->open->body = Json{{"data",
                               {{{"username", "nurse@t"}, {"role", 2}, {"firstName", "Anne"}},
                                {{"username", "x%$%DELETED_1"}, {"role", 2}},
                                {{"username", "kiosk@t"}, {"role", 0}},
                                {{"email", "mail@t"}, {"role", "doctor"}},
                                "not an object",
                                {{"username", ""}}}}};
  auto d = dialog("openapi");
  d->loadUsers().detach();
  scheduler_.advance(Millis(100));
  ASSERT_EQ(d->users().size(), 2u);
  EXPECT_EQ(d->users()[0].username, "nurse@t");
  EXPECT_EQ(d->users()[1].username, "mail@t");
  EXPECT_EQ(d->users()[1].role, std::nullopt);

  // A payload without a data list is an error, not an empty result. A second dialog is used so
  // that the users loaded above play no part.
  clients_->open->body = Json{{"items", Json::array()}};
  auto bad = dialog("openapi");
  bad->loadUsers().detach();
  scheduler_.advance(Millis(100));
  EXPECT_EQ(bad->errorText(), "Exception: openapi /user payload has no data list");
}

// The request is already out when the dialog closes. Its answer at 10 ms must change nothing, so
// loading also stays true, as it was at the moment of closing.
TEST_F(ImpersonateUserDialogStoreTest, ResultsAfterTheDialogClosedAreDropped) {
  clients_->broker->users = {adminUser("a", std::nullopt, std::nullopt, std::nullopt, std::nullopt)};
  auto d = dialog("ulvicore");
  d->loadUsers().detach();
  d->close();
  scheduler_.advance(Millis(100));
  EXPECT_TRUE(d->users().empty());
  EXPECT_TRUE(d->loading());
}

}  // namespace
}  // namespace ulvi::organization
