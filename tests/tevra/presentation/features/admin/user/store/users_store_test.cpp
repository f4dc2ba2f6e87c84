// The users screen's state, headless: who may do what to whom, the language codes, which users are listed and
// in which order, the pending invitations' rules, the initial poll on the manual clock, the deletion state and
// what the invite dialog sends.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/async/completer.h"
#include "base/async/manual_scheduler.h"
#include "base/async/task.h"
#include "base/json/json.h"
#include "base/rx/observable.h"
#include "base/rx/reaction.h"
#include "tests/support/drive.h"
#include "tests/ulvi_common/core/models/model_fakes.h"
#include "tevra/presentation/features/admin/user/store/pending_invitations.h"
#include "tevra/presentation/features/admin/user/store/user_admin_rules.h"
#include "tevra/presentation/features/admin/user/store/user_invite_dialog_store.h"
#include "tevra/presentation/features/admin/user/store/user_role_keys.h"
#include "tevra/presentation/features/admin/user/store/users_screen_store.h"
#include "ulvi_common/core/models/observables/observable_invitation.h"
#include "ulvi_common/core/models/observables/observable_ulvi_user.h"

namespace tevra::admin::user {
namespace {

using ulvi::usecase::SendInvitationResult;
using ulvi::usecase::SendInvitationUsecaseParams;

TEST(UserAdminRules, SessionRoleSelfAndTargetRole) {
  struct Case {
    std::int64_t sessionRole;
    bool self;
    std::int64_t targetRole;
    // medical, admin, medical admin, edit, delete
    std::vector<bool> offered;
  };
  // Acting on oneself leaves nothing but editing, whatever the role. A target of role 5 is closed
  // to roles 2, 4 and 11, and a session of role 11 is offered Medical and Medical Admin but not
  // Admin.
  const std::vector<Case> cases{
      {2, false, 3, {true, false, false, true, true}},
      {2, true, 3, {false, false, false, true, false}},
      {2, false, 5, {false, false, false, false, false}},
      {4, false, 3, {true, true, true, true, true}},
      {4, true, 3, {false, false, false, true, false}},
      {4, false, 5, {false, false, false, false, false}},  // only the maker edits or deletes its own
      {5, false, 3, {true, true, true, true, true}},
      {5, false, 5, {true, true, true, true, true}},
      {5, true, 5, {false, false, false, true, false}},
      {11, false, 3, {true, false, true, true, true}},  // no wider rights than their own
      {11, true, 3, {false, false, false, true, false}},
      {11, false, 5, {false, false, false, false, false}},
  };
  for (const auto& c : cases) {
    const AdminSubject session{"s-1", "me@x", "me", c.sessionRole};
    // The other target differs from the session in oid, e-mail and user name alike, since a match
    // on one of them can be enough to make it the same account.
    const AdminSubject target =
        c.self ? AdminSubject{"s-1", "me@x", "me", c.targetRole} : AdminSubject{"t-1", "t@x", "t", c.targetRole};
    const auto p = userAdminRules(session, false, target);
    // The order here has to follow the columns of offered, as the two vectors are compared
    // position by position.
    const std::vector<bool> got{p.canChooseMedical, p.canChooseAdmin, p.canChooseMedicalAdmin, p.canEdit, p.canDelete};
    EXPECT_EQ(got, c.offered) << "session " << c.sessionRole << (c.self ? " self" : " other") << " target "
                              << c.targetRole;
    EXPECT_EQ(p.isSelf, c.self);
  }
  // The same account by e-mail or user name when the oids differ or are missing; a held record of role 5 is a
  // maker administrator whatever the session's first record says.
  EXPECT_TRUE(
      userAdminRules(AdminSubject{"a", "me@x", std::nullopt, 4}, false, AdminSubject{"b", "me@x", std::nullopt, 3})
          .isSelf);
  // The user name alone decides: the session has neither oid nor e-mail to compare.
  EXPECT_TRUE(
      userAdminRules(AdminSubject{std::nullopt, std::nullopt, "me", 4}, false, AdminSubject{"b", "o@x", "me", 3})
          .isSelf);
  // The second argument is what changes the outcome. In the table a session of role 2 may not
  // delete a target of role 5; with true the same pair is allowed.
  EXPECT_TRUE(userAdminRules(AdminSubject{"a", "me@x", "me", 2}, true, AdminSubject{"b", "o@x", "o", 5}).canDelete);
  // The invite dialog: no listed user; no session role, no Admin or Medical Admin.
  const auto invite = userAdminRules(AdminSubject{"a", "me@x", "me", std::nullopt}, false, std::nullopt);
  EXPECT_TRUE(invite.canChooseMedical);
  EXPECT_FALSE(invite.canChooseAdmin || invite.canChooseMedicalAdmin || invite.canDelete);
}

TEST(UserRoleKeys, LanguagesAndRoleCodes) {
  // The part before "_" or "-" is taken without regard to case, and what is neither French nor
  // Dutch becomes "en". "_fr" has an empty first part and so ends as English too.
  for (const auto& [in, out] : std::vector<std::pair<std::string, std::string>>{
           {"fr_BE", "fr"}, {"nl-BE", "nl"}, {"NL", "nl"}, {"de", "en"}, {"", "en"}, {"en_GB", "en"}, {"_fr", "en"}})
    EXPECT_EQ(normalizeLanguageCode(in), out) << in;
  EXPECT_EQ(roleCodeOfKey(kRoleMedicalAdminKey), 11);
  EXPECT_EQ(roleCodeOfKey(kRoleAdminKey), 4);
  EXPECT_EQ(roleCodeOfKey(kRoleMedicalKey), 3);
  // The two mappings are not inverses. Code 6 gives the unknown key, and the unknown key gives 2,
  // so a code taken through its key and back can come out changed.
  EXPECT_EQ(roleCodeOfKey("common.user.role.unknown"), 2);
  EXPECT_EQ(roleKeyOfCode(6), "common.user.role.unknown");
  EXPECT_EQ(roleKeyOfCode(11), kRoleMedicalAdminKey);
}

// The defaults match the scope used below, so a row is left out only for what it states itself. An
// empty e-mail leaves the field unset instead of storing an empty text.
UserListingFields person(std::string last, std::string first, std::int64_t role = 3, std::string email = "",
                         std::optional<std::string> org = "home", std::optional<std::string> server = "srv") {
  UserListingFields f;
  f.organizationLabel = std::move(org);
  f.apiInstanceUrl = std::move(server);
  f.lastName = std::move(last);
  f.firstName = std::move(first);
  f.role = role;
  if (!email.empty()) f.email = email;
  return f;
}

TEST(UsersListing, FilterAndOrder) {
  // The organization label and the server must both match for a user to be listed.
  const UserListingScope scope{"home", "srv"};
  std::vector<UserListingFields> users{
      person("Dubois", "Anne", 2, "anne@home"),                       // 0
      person("Martin", "Lucas", 0, "kiosk@home"),                     // 1 kiosk account
      person("Lefèvre", "Paul", 7),                                   // 2 sensor installer
      person("Roux", "Marc", 10),                                     // 3 moderator
      person("Petit", "Zoé", 4, "zoe@other", "other"),                // 4 another organization
      person("Moreau", "Léa", 3, "lea@home", "home", "elsewhere"),    // 5 another server
      person("Moreau", "Léa", 3, "lea2@home", "home", std::nullopt),  // 6 no known server
      person("bernard", "Eva", 11, "eva@home"),                       // 7
      person("Bernard", "eva", 3, "a-eva@home"),                      // 8 same names: the e-mail decides
  };
  users[8].username = "a";
  users[7].username = "b";
  UserListingFields unnamed;  // no names at all, role fallback 3, same organization and server
  unnamed.organizationLabel = "home";
  unnamed.apiInstanceUrl = "srv";
  unnamed.email = "x@home";
  users.push_back(unnamed);  // 9
  // Roles 0, 7 and 10 drop users 1 to 3, the organization drops 4, and the server drops 5 and 6.
  // The rest sort by last name without regard to case: the empty name of 9 first, then the two
  // Bernards, then Dubois.
  EXPECT_EQ(listedUserOrder(users, scope, ""), (std::vector<std::size_t>{9, 8, 7, 0}));
  struct Case {
    std::string query;
    std::vector<std::size_t> listed;
  };
  // The query narrows the users already in scope and keeps their order. "zoé" finds nothing
  // because that user belongs to another organization.
  for (const auto& c : std::vector<Case>{{"UBOI", {0}},    // capitals, inside the last name
                                         {"EVA", {8, 7}},  // first names
                                         {"@HOME", {9, 8, 7, 0}},
                                         {" eva", {}},   // not trimmed
                                         {"kiosk", {}},  // never listed
                                         {"zoé", {}}})
    EXPECT_EQ(listedUserOrder(users, scope, c.query), c.listed) << c.query;
  // Two absent organization labels are equal; an absent server never is.
  auto orphan = person("A", "B", 3, "", std::nullopt, "srv");
  EXPECT_TRUE(isListedUser(orphan, UserListingScope{std::nullopt, "srv"}, ""));
  EXPECT_FALSE(isListedUser(orphan, UserListingScope{std::nullopt, std::nullopt}, ""));
  EXPECT_TRUE(listedUsers({}, std::nullopt, "").empty());
}

// The expiry is counted in hours from instant zero, which the checks below pass as the present
// time: 10 hours become 36'000'000'000 microseconds. Without hours the invitation has no expiry at
// all.
std::shared_ptr<ulvi::ObservableInvitation> invitation(std::string email, std::optional<std::int64_t> expiresHours,
                                                       std::string id = {}) {
  auto i = std::make_shared<ulvi::ObservableInvitation>();
  // Has to come before the next line, which moves the address away.
  i->setId(id.empty() ? email : id);
  i->setEmail(std::move(email));
  if (expiresHours) i->setExpiresAt(ulvi::wire::DateTime{*expiresHours * 3'600'000'000LL, true});
  return i;
}

TEST(PendingInvitations, OnePerAddressAndTheTimeLeft) {
  const auto a1 = invitation("a@x", 10, "a1"), b = invitation("b@x", 5), a2 = invitation("a@x", 30, "a2"),
             a3 = invitation("a@x", 30, "a3"), c1 = invitation("c@x", std::nullopt, "c1"),
             c2 = invitation("c@x", 50, "c2");
  // a2 with 30 hours beats a1 with 10 and takes its place ahead of b; a3 expires at the same time
  // as a2 and is dropped. c1 has no expiry and stays although c2 has one.
  const auto kept = uniqueInvitations({a1, b, a2, a3, c1, c2});
  // The later expiry replaces; an equal one keeps the first; one without expiry is never replaced.
  EXPECT_EQ(kept, (std::vector<InvitationPtr>{a2, b, c1}));
  // With the order reversed c2 stays, so when one of two invitations has no expiry, the one that
  // comes first wins.
  EXPECT_EQ(uniqueInvitations({c2, c1}), (std::vector<InvitationPtr>{c2}));

  struct Case {
    std::optional<std::int64_t> hoursLeft;
    std::optional<std::string> key;
    std::optional<std::int64_t> days;
    bool urgent;
  };
  // Days are whole periods of 24 hours: 71 hours give 2 and 80 give 3, which is no longer urgent.
  // 23 hours hold no whole day yet still read as one day, and the one-day text carries no count.
  // Without an expiry there is no pill and no urgency.
  for (const auto& c : std::vector<Case>{{23, "tevra.expiring_in_1_day", std::nullopt, true},
                                         {36, "tevra.expiring_in_1_day", std::nullopt, true},
                                         {71, "tevra.expiring_in_days", 2, true},
                                         {80, "tevra.expiring_in_days", 3, false},
                                         {-1, "tevra.expired", std::nullopt, true},
                                         {std::nullopt, std::nullopt, std::nullopt, false}}) {
    const auto i = invitation("d@x", c.hoursLeft);
    const auto pill = invitationPill(*i, 0);
    EXPECT_EQ(pill.has_value(), c.key.has_value()) << c.hoursLeft.value_or(-99);
    if (pill) {
      EXPECT_EQ(pill->key, *c.key);
      EXPECT_EQ(pill->days, c.days);
    }
    EXPECT_EQ(isUrgentInvitation(*i, 0), c.urgent) << c.hoursLeft.value_or(-99);
  }
  // 47 hours hold one full day; the remainder is cut off, not rounded up.
  EXPECT_EQ(invitationDaysRemaining(*invitation("d@x", 47), 0), 1);
  // Zero also stands for an invitation without an expiry, so the number alone cannot tell that
  // from one about to end.
  EXPECT_EQ(invitationDaysRemaining(*invitation("d@x", std::nullopt), 0), 0);

  auto sent = invitation("e@x", 5);
  sent->setTargetOrganizationLabel("home");
  sent->setTargetRole(4);
  sent->setTargetLanguage("nl");
  sent->setTargetRoomsets({"rs-1"});
  // The request is rebuilt from the targets kept on the invitation; only the web address comes
  // from the caller.
  EXPECT_EQ(resendParams(*sent, "https://web"),
            (SendInvitationUsecaseParams{"e@x", "home", 4, "nl", {"rs-1"}, "https://web"}));
}

// The inputs are observables so that what the model derives from them follows each change a test
// makes. The services hold this, so a world has to outlive the model built from it.
struct PollWorld : ulvi::test::ModelWorld {
  base::async::ManualScheduler scheduler;
  base::rx::Observable<std::vector<UserPtr>> users{{}, "test.users"};
  base::rx::Observable<std::optional<UserListingScope>> organization{std::nullopt, "test.organization"};
  base::rx::Observable<bool> loading{false, "test.loading"};
  std::vector<std::int64_t> refreshes;  // virtual milliseconds
  int invitationRefreshes = 0;

  UsersScreenModelServices services() {
    UsersScreenModelServices s;
    s.users = [this] { return users.get(); };
    s.organization = [this] { return organization.get(); };
    s.isLoading = [this] { return loading.get(); };
    // Only notes the time. No users arrive from a refresh, so polling goes on until the test sets
    // some or the period ends.
    s.refresh = [this] {
      refreshes.push_back(
          std::chrono::duration_cast<std::chrono::milliseconds>(scheduler.now().time_since_epoch()).count());
    };
    s.refreshInvitations = [this]() -> base::async::Task<void> {
      ++invitationRefreshes;
      co_return;
    };
    // The model's waits run on this clock, so they pass only when a test advances it.
    s.scheduler = &scheduler;
    return s;
  }
  // Belongs to "home" on "srv" with a role that is listed, so it passes the scope the tests set.
  // It has no names, which leaves the e-mail to decide the order.
  UserPtr member(const std::string& email) {
    auto u = std::make_shared<ulvi::ObservableUlviUser>();
    u->updateSourceDTOUser("srv", base::json::Json{{"email", email}, {"organizationLabel", "home"}, {"role", 3}});
    return u;
  }
};

TEST(UsersScreenModel, PollsAnEmptyStoreEveryTwoSecondsForTwentySecondsThenShowsTheEmptyBody) {
  PollWorld w;
  auto model = std::make_unique<UsersScreenModel>(w.services());
  auto load = model->initialLoad();
  // No organization yet: it waits, and nothing is listed.
  w.scheduler.advance(base::async::Millis{1000});
  EXPECT_TRUE(w.refreshes.empty());
  EXPECT_EQ(model->body(), UsersBody::empty);
  // The loading flag alone brings up the spinner, even before an organization is known.
  w.loading.set(true);
  EXPECT_EQ(model->body(), UsersBody::spinner);
  w.loading.set(false);

  w.organization.set(UserListingScope{"home", "srv"});
  w.scheduler.advance(base::async::Millis{100});
  // The moment of the first refresh depends on when the wait notices the organization, so the
  // others are measured from it. The -1 avoids reading the front of an empty list.
  const auto start = w.refreshes.empty() ? -1 : w.refreshes.front();
  EXPECT_TRUE(model->isInitialLoading());
  EXPECT_EQ(model->body(), UsersBody::spinner);
  w.scheduler.advance(base::async::Millis{20'000});
  std::vector<std::int64_t> offsets;
  for (auto t : w.refreshes) offsets.push_back(t - start);
  // Ten refreshes two seconds apart, the first at once. The last falls at 18 seconds and none at
  // 20, where the period ends.
  EXPECT_EQ(offsets, (std::vector<std::int64_t>{0, 2000, 4000, 6000, 8000, 10000, 12000, 14000, 16000, 18000}));
  EXPECT_TRUE(load.isReady());
  EXPECT_FALSE(model->isInitialLoading());
  EXPECT_EQ(model->body(), UsersBody::empty);
  // The load refreshes the invitations once, not with each of the ten polls.
  EXPECT_EQ(w.invitationRefreshes, 1);
}

TEST(UsersScreenModel, StopsPollingOnceUsersArriveOrTheScreenGoes) {
  PollWorld w;
  w.organization.set(UserListingScope{"home", "srv"});
  auto model = std::make_unique<UsersScreenModel>(w.services());
  auto load = model->initialLoad();
  w.scheduler.advance(base::async::Millis{2500});
  // 2.5 seconds cover the refreshes at 0 and 2 seconds.
  EXPECT_EQ(w.refreshes.size(), 2u);
  w.users.set({w.member("b@home"), w.member("a@home")});
  w.scheduler.advance(base::async::Millis{200});
  // Only 200 milliseconds have passed since the users came, and the next refresh was due more than
  // a second later: the load notices users between two refreshes.
  EXPECT_TRUE(load.isReady());
  EXPECT_EQ(model->body(), UsersBody::list);
  ASSERT_EQ(model->listed().size(), 2u);
  EXPECT_EQ(model->listed()[0]->email(), "a@home");
  model->setQuery("B@");
  EXPECT_EQ(model->listed().size(), 1u);
  model->setQuery("nobody");
  // The store does hold users here; a search that finds nobody shows the same body as an empty
  // store.
  EXPECT_EQ(model->body(), UsersBody::empty);

  // A screen closed while polling: the load stops at its next wait and refreshes nothing more.
  PollWorld v;
  v.organization.set(UserListingScope{"home", "srv"});
  auto closing = std::make_unique<UsersScreenModel>(v.services());
  auto pending = closing->initialLoad();
  v.scheduler.advance(base::async::Millis{300});
  // The model goes while its load is suspended. When the load resumes it must find this out
  // without touching the model.
  closing.reset();
  // Longer than the whole polling period, so a load that carried on would show up as more
  // refreshes.
  v.scheduler.advance(base::async::Millis{30'000});
  EXPECT_EQ(v.refreshes.size(), 1u);
  // The task ends instead of staying suspended, so a caller awaiting it is released.
  EXPECT_TRUE(pending.isReady());
  EXPECT_EQ(v.invitationRefreshes, 0);
}

// The users are read once per change of the users or the organization, not per key; a report that changes
// what the listing reads (here the role, to a kiosk account's) changes it, an equal one does not.
TEST(UsersScreenModel, KeysFilterTheUsersReadOnceAndReportsChangeThem) {
  PollWorld w;
  w.organization.set(UserListingScope{"home", "srv"});
  const auto anne = w.member("anne@home"), bob = w.member("bob@home");
  w.users.set({bob, anne});
  UsersScreenModel model(w.services());
  std::vector<UsersListing> seen;
  // Firing at once puts the first listing into seen, which the next line relies on when it reads
  // the last element.
  auto watch = base::rx::reaction([&] { return model.listing(); }, [&](const UsersListing& l) { seen.push_back(l); },
                                  {.fireImmediately = true});
  const auto read = seen.back().users;
  model.setQuery("BOB");
  model.setQuery("B");
  ASSERT_EQ(seen.size(), 2u);  // "B" finds what "BOB" found: nothing changes
  // The listing still carries the users read at the start: typing filters that reading and does
  // not take a new one.
  EXPECT_EQ(seen.back().users, read);
  EXPECT_EQ(model.listed(), std::vector<UserPtr>{bob});

  bob->updateSourceDTOUser("srv", base::json::Json{{"email", "bob@home"}, {"organizationLabel", "home"}, {"role", 3}});
  EXPECT_EQ(seen.size(), 2u);
  bob->updateSourceDTOUser("srv", base::json::Json{{"email", "bob@home"}, {"organizationLabel", "home"}, {"role", 0}});
  // The query is still "B" and still fits Bob's address, so it is his new role that removes him.
  EXPECT_TRUE(model.listed().empty());
  model.setQuery("");
  EXPECT_EQ(model.listed(), std::vector<UserPtr>{anne});
  watch.dispose();
}

// A search typed a key at a time, then taken back: each text lists exactly the users it finds, in order,
// whatever the texts before it found. Case is folded, accents are not.
TEST(UsersScreenModel, EachKeyListsWhatItsWholeTextFinds) {
  PollWorld w;
  w.organization.set(UserListingScope{"home", "srv"});
  auto person = [](const std::string& first, const std::string& last, const std::string& email) {
    auto u = std::make_shared<ulvi::ObservableUlviUser>();
    u->updateSourceDTOUser(
        "srv",
        base::json::Json{
            {"email", email}, {"firstName", first}, {"lastName", last}, {"organizationLabel", "home"}, {"role", 3}});
    return u;
  };
  // The names overlap on purpose: "an" occurs in Anouk and in Manet, "no" in Anouk and in Noa, and
  // "Elise" differs from "Éloïse" in its first letter by the accent.
  const auto anouk = person("Anouk", "Lefèvre", "anouk@home"), jean = person("Jean", "Manet", "jm@home"),
             eloise = person("Éloïse", "Bernard", "eb@home"), elise = person("Elise", "Noa", "elise@home");
  w.users.set({elise, jean, anouk, eloise});
  UsersScreenModel model(w.services());
  const std::vector<UserPtr> all{eloise, anouk, jean, elise};  // by last name
  struct Step {
    std::string query;
    std::vector<UserPtr> listed;
  };
  // One model goes through all the steps, so each result follows on the one before. Narrowing the
  // previous result is right only while the text grows: from "ANOX" back to "AN" the search has to
  // return to the full list, or Jean would stay lost.
  for (const auto& step : std::vector<Step>{{"", all},
                                            {"A", all},
                                            {"AN", {anouk, jean}},
                                            {"ANO", {anouk}},
                                            {"ANOX", {}},
                                            {"AN", {anouk, jean}},  // taken back: the users "ANO" dropped return
                                            {"", all},
                                            {"NO", {anouk, elise}},
                                            {"ÉL", {eloise}},
                                            {"él", {eloise}},
                                            {"el", {elise}},  // "é" is no "e"
                                            {"LOÏ", {eloise}},
                                            {"@HOME", all},
                                            {"home ", {}}}) {
    model.setQuery(step.query);
    EXPECT_EQ(model.listed(), step.listed) << step.query;
  }
}

TEST(UsersScreenStore, DeletionStateAndOutcome) {
  base::async::ManualScheduler scheduler;
  base::async::Completer<bool>* answer = nullptr;
  base::async::Completer<bool> completer;
  bool throws = false;
  UsersScreenStoreServices s;
  // The co_return makes this a coroutine, so the exception below goes into the task and not
  // straight out of the call. The null user passed in is harmless here because the body does not
  // use it.
  s.deleteUser = [&](UserPtr) -> base::async::Task<bool> {
    if (throws) throw std::runtime_error("down");
    co_return co_await completer.future();
  };
  answer = &completer;
  UsersScreenStore store(std::move(s));
  auto running = store.deleteUser(nullptr);
  // Already set although nothing has been driven yet: the store raises the flag as soon as the
  // deletion is asked for.
  EXPECT_TRUE(store.isDeletingUser());
  answer->complete(true);
  EXPECT_TRUE(tevra::test::drive(scheduler, running));
  EXPECT_FALSE(store.isDeletingUser());
  throws = true;
  // An exception from the service comes back as a plain false, and the flag must drop on this path
  // as well or the screen would stay in its deleting state.
  EXPECT_FALSE(tevra::test::drive(scheduler, store.deleteUser(nullptr)));
  EXPECT_FALSE(store.isDeletingUser());
}

struct InviteWorld {
  base::async::ManualScheduler scheduler;
  // "me" is listed in "Aile Nord" and "_Stock" only. The second, with its leading underscore, is
  // not offered, so limited rights leave one unit.
  std::optional<InviteOrganization> organization = InviteOrganization{"home",
                                                                      {{"Aile Nord", "rs-n", {"me"}},
                                                                       {"Aile Sud", "rs-s", {}},
                                                                       {"_Stock", "rs-x", {"me"}},
                                                                       {"Unité Iris", "rs-i", {}}}};
  bool every = true;
  std::vector<SendInvitationUsecaseParams> sent;
  SendInvitationResult answer{true, "token", std::nullopt, "Ulvicore"};
  bool throws = false;

  base::rx::Observable<int> polls{0};  // a poll's change of the organization: bumped by the test

  // Each call makes a new store on the same world, so a test can change the rights or the
  // organization and open another one beside the first.
  UserInviteDialogStore store() {
    UserInviteDialogStoreServices s;
    s.organization = [this] {
      // The organization is a plain field that nothing can observe. Reading polls makes whoever
      // reads the organization depend on it, so a test changes the field first and bumps polls
      // afterwards.
      polls.get();
      return organization;
    };
    s.mayGrantEveryCareUnit = [this] { return every; };
    s.sessionOid = [] { return std::optional<std::string>("me"); };
    s.interfaceLanguage = [] { return std::string("fr_BE"); };
    s.webUrl = [] { return std::optional<std::string>("https://web.example"); };
    s.sendInvitation = [this](SendInvitationUsecaseParams p) -> base::async::Task<SendInvitationResult> {
      // Thrown before the request is recorded, so a send that fails this way leaves no trace in
      // sent.
      if (throws) throw std::runtime_error("socket closed");
      sent.push_back(std::move(p));
      co_return answer;
    };
    return UserInviteDialogStore(std::move(s));
  }
};

TEST(UserInviteDialogStore, OpensWithTheGrantableUnitsAndSendsTheirIdentifiers) {
  InviteWorld w;
  auto store = w.store();
  store.open();
  EXPECT_EQ(store.availableCareUnits(), (std::vector<std::string>{"Aile Nord", "Aile Sud", "Unité Iris"}));
  EXPECT_EQ(store.selectedCareUnits(), store.availableCareUnits());
  EXPECT_EQ(store.selectedRole(), kRoleMedicalKey);
  EXPECT_EQ(store.selectedLanguage(), "fr");
  EXPECT_TRUE(store.receiveWeeklyReport() && store.receiveMonthlyReport());
  EXPECT_FALSE(store.isFormValid());
  store.setEmailValid(true);
  // Validity follows what the field reports and not the text: the address is still empty at this
  // point.
  EXPECT_TRUE(store.isFormValid());

  store.setEmail(" New@Home ");  // sent as typed
  store.setSelectedRole(kRoleAdminKey);
  // "Gone" names no unit any more: left out, never replaced; a label chosen twice is sent twice.
  store.setSelectedCareUnits({"Unité Iris", "Gone", "Aile Nord", "Aile Nord"});
  store.setReceiveWeeklyReport(false);
  EXPECT_TRUE(tevra::test::drive(w.scheduler, store.inviteUser()));
  ASSERT_EQ(w.sent.size(), 1u);
  // The labels become identifiers in the order they were chosen, and "Gone" drops out: "Unité
  // Iris" gives rs-i and "Aile Nord" gives rs-n twice. The Admin key turns into 4, and "fr_BE" was
  // cut to "fr" at the opening.
  EXPECT_EQ(w.sent[0], (SendInvitationUsecaseParams{
                           " New@Home ", "home", 4, "fr", {"rs-i", "rs-n", "rs-n"}, "https://web.example"}));
  EXPECT_TRUE(store.isLoading());  // the dialog lowers it after refreshing the invitations

  // Not an administrator: only the units that list the session user.
  w.every = false;
  auto limited = w.store();
  limited.open();
  EXPECT_EQ(limited.availableCareUnits(), (std::vector<std::string>{"Aile Nord"}));
}

// Opened before the poll brought the care units: they are offered (and chosen, as at an opening) when they
// come; once the person changed the choice, units that come later are offered but not chosen.
TEST(UserInviteDialogStore, FollowsTheCareUnitsThatArriveAndKeepsThePicks) {
  InviteWorld w;
  // A copy taken before the list is cleared, so that the same units can arrive later.
  const auto units = w.organization->careUnits;
  w.organization->careUnits.clear();
  auto store = w.store();
  store.open();
  EXPECT_TRUE(store.availableCareUnits().empty());
  w.organization->careUnits = units;
  w.polls.set(1);
  EXPECT_EQ(store.availableCareUnits(), (std::vector<std::string>{"Aile Nord", "Aile Sud", "Unité Iris"}));
  // Nothing has been picked by hand yet, so the units that arrive are selected just as they would
  // be at an opening.
  EXPECT_EQ(store.selectedCareUnits(), store.availableCareUnits());

  // From here on the choice is the person's own. "Aile Sud" is left out so that the next poll can
  // show whether it gets ticked again.
  store.setSelectedCareUnits({"Unité Iris", "Aile Nord"});
  w.organization->careUnits = {{"Aile Est", "rs-e", {}}, units[0], units[1]};  // Iris went
  w.polls.set(2);
  EXPECT_EQ(store.availableCareUnits(), (std::vector<std::string>{"Aile Est", "Aile Nord", "Aile Sud"}));
  // A pick is dropped when its unit goes, as with "Unité Iris". The new "Aile Est" and the
  // unticked "Aile Sud" stay unselected.
  EXPECT_EQ(store.selectedCareUnits(), std::vector<std::string>{"Aile Nord"});
}

TEST(UserInviteDialogStore, RefusalsKeepTheFormAndSayWhy) {
  InviteWorld w;
  auto store = w.store();
  store.open();
  // The role is preset at the opening, so the missing address is the first thing refused.
  EXPECT_FALSE(tevra::test::drive(w.scheduler, store.inviteUser()));
  EXPECT_EQ(store.lastError(), "admin.invite.error.email_required");
  store.setEmail("a@home");
  // Editing the address clears the message of the failed attempt.
  EXPECT_EQ(store.lastError(), std::nullopt);
  store.setSelectedRole("");
  EXPECT_FALSE(tevra::test::drive(w.scheduler, store.inviteUser()));
  EXPECT_EQ(store.lastError(), "admin.invite.error.role_required");
  store.setSelectedRole(kRoleMedicalAdminKey);

  w.answer = SendInvitationResult{false, std::nullopt, "this address already has an account", std::nullopt};
  EXPECT_FALSE(tevra::test::drive(w.scheduler, store.inviteUser()));
  // A message from the service is shown word for word; only an answer without one falls back to
  // the general key further down.
  EXPECT_EQ(store.lastError(), "this address already has an account");
  // After a refusal the store lowers the flag itself, unlike after a success, where the dialog
  // does it.
  EXPECT_FALSE(store.isLoading());
  EXPECT_EQ(w.sent.back().targetRole, 11);
  w.answer = SendInvitationResult{false, std::nullopt, std::nullopt, std::nullopt};
  EXPECT_FALSE(tevra::test::drive(w.scheduler, store.inviteUser()));
  EXPECT_EQ(store.lastError(), "common.error.unknown");
  w.throws = true;
  EXPECT_FALSE(tevra::test::drive(w.scheduler, store.inviteUser()));
  // An exception is reported under its own key with its text appended, which keeps it apart from
  // an answer that refuses.
  EXPECT_EQ(store.lastError(), "admin.invite.error.send: socket closed");
  EXPECT_FALSE(store.isLoading());
  EXPECT_EQ(store.email(), "a@home");

  // Without a current organization nothing is offered, and nothing is sent.
  w.organization.reset();
  auto orphan = w.store();
  orphan.open();
  EXPECT_TRUE(orphan.availableCareUnits().empty());
  orphan.setEmail("a@home");
  const auto before = w.sent.size();
  EXPECT_FALSE(tevra::test::drive(w.scheduler, orphan.inviteUser()));
  // The organization is checked before sending. The sender would still throw here, so reaching it
  // would have left the send error instead of this one.
  EXPECT_EQ(orphan.lastError(), "common.no_organization_selected");
  EXPECT_EQ(w.sent.size(), before);
}

}  // namespace
}  // namespace tevra::admin::user
