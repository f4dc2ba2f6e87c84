// The onboarding project's reader and writer, the task matrix rules and the start and edit dialogs' state
// (invitations and saves on stand-ins), headless.
#include "tevra/presentation/features/admin/sotra/onboarding/onboarding_project.h"

#include <gtest/gtest.h>

#include "base/json/json.h"
#include "tevra/presentation/features/admin/sotra/onboarding/onboarding_dialog_state.h"
#include "tevra/presentation/features/admin/sotra/onboarding/task_assignment.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/onboarding_project.h"
#include "ulvi_common/domain/usecase/user/models/invitation_models.h"

namespace tevra::admin::sotra {
namespace {

using base::json::Json;
using ulvi::usecase::SendInvitationResult;
using ulvi::usecase::SendInvitationUsecaseParams;

// Checks, without a display or a network, how an onboarding project is read from JSON, written
// back and changed by the two dialog states. Parsing goes through read(), which passes kNow as the
// time of reading, so a date filled in from the clock can be compared exactly. The dialog tests
// build their state over fakes(), whose callbacks record invitations and saves in a Calls object;
// the test inspects that object and steers the answers through its flags. Those callbacks finish
// at once, so now() can take each task's result without an event loop.
constexpr std::int64_t kNow = 1'700'000'000'000'000;

OnboardingProject read(const char* text) { return OnboardingProject::fromJson(Json::parse(text), kNow); }

// Taken from kTaskCodes rather than spelled out, so the expectations follow that list when a code
// is added or removed.
const std::set<std::string> kAll{kTaskCodes.begin(), kTaskCodes.end()};

TEST(OnboardingProjectTest, ReadsPascalAndCamelCaseAndFallsBackOnWhatItCannotUse) {
  struct Case {
    const char* json;
    OnboardingPhase phase;
    std::optional<ConnectivityStrategy> strategy;
  };
  // Names must match in their exact case: "Live" is read, "live" and "wifi" are not. Numbers work
  // too, 1 for commissioning and 2 for live, while 7 or a strategy of 3 is out of range. A null
  // PascalCase key counts as absent, so the camelCase one is used. Whatever cannot be used, even a
  // root that is not an object, gives setup and no strategy instead of an exception.
  const std::vector<Case> cases{
      {R"({"Phase":2,"ConnectivityStrategy":"Ethernet"})", OnboardingPhase::live, ConnectivityStrategy::ethernet},
      {R"({"phase":"Live","connectivityStrategy":1})", OnboardingPhase::live, ConnectivityStrategy::ethernet},
      {R"({"Phase":null,"phase":"Archived"})", OnboardingPhase::archived, std::nullopt},
      {R"({"phase":"live","connectivityStrategy":"wifi"})", OnboardingPhase::setup, std::nullopt},
      {R"({"Phase":7,"ConnectivityStrategy":3})", OnboardingPhase::setup, std::nullopt},
      {R"({"Phase":1,"ConnectivityStrategy":0})", OnboardingPhase::commissioning, ConnectivityStrategy::wifi},
      {R"({"Phase":[1],"ConnectivityStrategy":{}})", OnboardingPhase::setup, std::nullopt},
      {R"([1,2])", OnboardingPhase::setup, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const auto p = read(c.json);
    EXPECT_EQ(p.phase, c.phase);
    EXPECT_EQ(p.connectivityStrategy, c.strategy);
  }

  const auto p = read(R"({
    "OrganizationLabel":"horizon",
    "TechLeadUserIds":["u-1",7], "techLeadUserIds":["ignored"],
    "PendingTechLeadEmails":null, "pendingTechLeadEmails":["it@horizon.example"],
    "TaskAssignments":{" u-1 ":[" users ","",3,null,"users"], "  ":["care_units"], "u-2":[], "u-3":"users"},
    "StartedAt":"2026-03-04T05:06:07Z", "UpdatedAt":"not a date",
    "History":[{"Id":"h1","ToPhase":"Live","ChangedAt":"2026-03-05T00:00:00Z","ChangedByUsername":"ann"},
               {"toPhase":1}, "x"]})");
  EXPECT_EQ(p.organizationLabel, "horizon");
  // The two spellings are not merged: the PascalCase list is usable, so "ignored" is never looked
  // at. The number 7 is kept as the text "7".
  EXPECT_EQ(p.techLeadUserIds, (std::vector<std::string>{"u-1", "7"}));
  EXPECT_EQ(p.pendingTechLeadEmails, (std::vector<std::string>{"it@horizon.example"}));
  // The key " u-1 " is trimmed. Of its codes, "" and null are dropped, 3 becomes "3", and " users
  // " and "users" fold into one. The blank key, the empty list of u-2 and the plain string of u-3
  // leave no entry at all.
  EXPECT_EQ(p.taskAssignments, (TaskAssignments{{"u-1", {"3", "users"}}}));
  EXPECT_EQ(p.startedAt, ulvi::wire::parseDateTime("2026-03-04T05:06:07Z"));
  EXPECT_FALSE(p.updatedAt);
  // The string "x" is dropped, but an object with missing fields stays as an entry.
  ASSERT_EQ(p.history.size(), 2u);
  EXPECT_EQ(p.history[0].id, "h1");
  EXPECT_EQ(p.history[0].changedByUsername, "ann");
  EXPECT_EQ(p.history[1].toPhase, OnboardingPhase::commissioning);
  EXPECT_EQ(p.history[1].changedAt, (ulvi::wire::DateTime{kNow, true}));  // no ChangedAt: the time of reading
  EXPECT_EQ(p.history[1].id, "");
}

TEST(OnboardingProjectTest, WritesTheSixKeysAndTheOrganizationRecordFromTheSameValues) {
  // Comparing the text also fixes the key order. An unset strategy is written as null and empty
  // lists and maps are still written, so the body has the same six keys even for a default
  // project; the organization label is not among them.
  EXPECT_EQ(OnboardingProject::defaultFor("x").toPutBody().dump(),
            R"({"phase":"Setup","connectivityStrategy":null,"techLeadUserIds":[],"pendingTechLeadEmails":[],)"
            R"("taskAssignments":{},"pendingTaskAssignments":{}})");

  // A camelCase answer gives the organization the same phase as a PascalCase one.
  const auto p = read(R"({"phase":"Live","connectivityStrategy":"Advanced","taskAssignments":{"u":["users"]},
                          "pendingTaskAssignments":{"a@b.c":[]},"history":[{"toPhase":"Live","changedAt":"2026-01-02T03:04:05Z"}]})");
  const auto dto = p.toDto();
  EXPECT_EQ(dto.phase, ulvicore::OnboardingPhase::live);
  EXPECT_EQ(dto.connectivityStrategy, ulvicore::OnboardingConnectivityStrategy::advanced);
  EXPECT_EQ(dto.taskAssignments->get().dump(), R"({"u":["users"]})");
  EXPECT_EQ(dto.pendingTaskAssignments->get().dump(), "{}");
  // The date comes from the history; with one entry, that entry's changedAt is the last
  // transition.
  EXPECT_EQ(dto.lastTransitionAt, ulvi::wire::parseDateTime("2026-01-02T03:04:05Z"));

  // An empty optional in Changes cannot tell "leave as it is" from "remove", hence the separate
  // clear flag. When both are set, the flag wins over the new value.
  OnboardingProject::Changes clear;
  clear.connectivityStrategy = ConnectivityStrategy::wifi;
  clear.clearConnectivity = true;
  EXPECT_FALSE(p.copyWith(clear).connectivityStrategy);
  EXPECT_EQ(p.copyWith(clear).history, p.history);
}

TEST(TaskAssignmentTest, TicksPresetsAndSplitsKeepTheMapWhole) {
  // The argument is the number of columns already there: the first one starts with every task, a
  // later one with none.
  EXPECT_EQ(defaultTaskCodesForNewColumn(0), kAll);
  EXPECT_TRUE(defaultTaskCodesForNewColumn(1).empty());

  TaskAssignments map{{"u-1", {"users"}}};
  // "new" is not in the map yet, so ticking a code creates its entry.
  auto ticked = toggleTask(map, "new", "oriented", true);
  EXPECT_EQ(ticked.at("new"), (std::set<std::string>{"oriented"}));
  EXPECT_EQ(map.size(), 1u);  // the given map is left as it was
  auto cleared = toggleTask(map, "u-1", "users", false);
  ASSERT_TRUE(cleared.contains("u-1"));  // the last code cleared leaves an empty set
  EXPECT_TRUE(cleared.at("u-1").empty());
  // A preset replaces the former codes instead of adding to them: "users" is gone afterwards.
  EXPECT_EQ(applyPreset(map, "u-1", TaskPreset::technician).at("u-1"),
            (std::set<std::string>{"labelled", "moved_to_unit", "oriented"}));
  EXPECT_TRUE(applyPreset(map, "u-1", TaskPreset::none).at("u-1").empty());

  // u-1 is in the given list of ids and goes to the users' map; the address is not in it and goes
  // to the pending one.
  const auto [users, pending] = splitAssignments(TaskAssignments{{"u-1", {"users"}}, {"a@b.c", {"oriented"}}}, {"u-1"});
  EXPECT_EQ(users, (TaskAssignments{{"u-1", {"users"}}}));
  EXPECT_EQ(pending, (TaskAssignments{{"a@b.c", {"oriented"}}}));

  for (const char* good : {"a@b.c", "Ann@Ex.com"}) EXPECT_TRUE(isValidEmail(good)) << good;
  // In turn: a space, a domain without a dot, nothing before the @, nothing after the last dot,
  // and no text at all.
  for (const char* bad : {"a b@c.d", "a@bc", "@b.c", "a@b.", ""}) EXPECT_FALSE(isValidEmail(bad)) << bad;
  EXPECT_EQ(roleLabel(11), "medAdmin");
  // A role number without a name is still shown, as its number.
  EXPECT_EQ(roleLabel(2), "role 2");
}

// The role given here holds in `org` only; roles in further organizations go into
// extraOrganizations, which a test fills in itself.
OnboardingPerson person(std::string id, std::string org, std::int64_t role, std::string email = {}) {
  OnboardingPerson p;
  p.id = std::move(id);
  p.organizationLabel = std::move(org);
  p.role = role;
  p.email = std::move(email);
  return p;
}

// Must outlive each state built over it, because the callbacks from fakes() hold a reference to
// it. The flags are read at the moment of a call, so a test can let one try fail and the next
// succeed on the same state.
struct Calls {
  std::vector<SendInvitationUsecaseParams> invitations;
  std::vector<OnboardingProject> saves;
  bool inviteOk = true;
  bool saveOk = true;
};

OnboardingDialogServices fakes(Calls& calls, std::vector<OnboardingPerson> people) {
  OnboardingDialogServices s;
  s.people = [people] { return people; };
  // The parameters come by value, so the coroutine's own frame holds them for as long as it runs.
  s.invite = [&calls](SendInvitationUsecaseParams p) -> base::async::Task<SendInvitationResult> {
    calls.invitations.push_back(p);
    SendInvitationResult r;
    r.success = calls.inviteOk;
    co_return r;
  };
  s.save = [&calls](OnboardingProject p) -> base::async::Task<bool> {
    // Recorded before the outcome is given, so a refused save counts in `saves` too and its
    // content can be inspected.
    calls.saves.push_back(p);
    co_return calls.saveOk;
  };
  s.webUrl = [] { return std::optional<std::string>("https://web.example"); };
  s.loadOrganization = [](std::string) -> base::async::Task<OnboardingDialogServices::OrgData> {
    co_return OnboardingDialogServices::OrgData{Json{{"label", "horizon"}}, std::nullopt};
  };
  return s;
}

// The stand-ins answer at once, so every task has ended when it returns.
template <class T>
T now(base::async::Task<T> task) {
  // Nothing here could drive a waiting task to its end, so an unfinished one fails the test with a
  // clear message.
  if (!task.isReady()) throw std::logic_error("the task is still running");
  return task.get();
}

TEST(InitProjectStateTest, ColumnsFollowSelectionAndTheTypedAddress) {
  Calls calls;
  auto extra = person("u-3", "elsewhere", 2, "c@x.example");
  extra.extraOrganizations = std::vector<std::pair<std::string, std::int64_t>>{{"horizon", 11}};
  InitProjectState state("horizon", fakes(calls, {person("u-1", "horizon", 4, "a@x.example"),
                                                  person("u-2", "horizon", 11), person("u-9", "horizon", 2), extra}));
  ASSERT_EQ(state.eligibleUsers().size(), 3u);  // role 2 is not offered; role 11 through an extra one is

  // The order of these two calls matters: u-1 is the first column and gets all tasks, u-2 is the
  // second and gets none.
  state.setSelected("u-1", true);
  state.setSelected("u-2", true);
  EXPECT_EQ(state.userAssignments().at("u-1"), kAll);
  EXPECT_TRUE(state.userAssignments().at("u-2").empty());

  // The address is trimmed and put in lower case before it becomes a column key. Its column comes
  // after the selected users, and as the third one it starts without tasks.
  state.setInviteEmail("  Ann@Ex.com ");
  auto cols = state.columns();
  ASSERT_EQ(cols.size(), 3u);
  EXPECT_EQ(cols[0], (TaskAssignmentColumn{"u-1", "a@x.example", "admin", false}));
  EXPECT_EQ(cols[2], (TaskAssignmentColumn{"ann@ex.com", "ann@ex.com", "admin", true}));
  EXPECT_TRUE(state.pendingAssignments().at("ann@ex.com").empty());
  state.setInviteEmail("ann@ex");  // no longer valid: the column goes
  EXPECT_TRUE(state.pendingAssignments().empty());

  // Re-selecting gives the defaults of that moment, not the former tasks.
  state.setSelected("u-1", false);
  // With both users out and the typed address gone, no column is left. u-2 is therefore the first
  // one when it returns and gets all tasks, where it had none before.
  state.setSelected("u-2", false);
  state.setSelected("u-2", true);
  EXPECT_EQ(state.userAssignments().at("u-2"), kAll);
}

TEST(InitProjectStateTest, CreateInvitesOnceThenSavesAndKeepsChoicesOnAFailedSave) {
  Calls calls;
  InitProjectState state("horizon", fakes(calls, {person("u-1", "horizon", 4)}));
  state.setPhase(OnboardingPhase::commissioning);
  state.setSelected("u-1", true);
  state.setInviteEmail("It@Horizon.demo.example");
  // The invitation goes out before the save, so this failure leaves an invitation already sent;
  // the state has to remember that for the second try.
  calls.saveOk = false;
  EXPECT_FALSE(now(state.create()));
  EXPECT_EQ(state.error(), "sotra.setup.init.error.save_failed");
  // The flag must drop on failure as well, or the dialog would stay busy and could not be tried
  // again.
  EXPECT_FALSE(state.saving());
  calls.saveOk = true;
  EXPECT_TRUE(now(state.create()));
  ASSERT_EQ(calls.invitations.size(), 1u);  // the retry does not invite again
  // The invitation uses the address as typed; only the pending list saved with the project has it
  // in lower case.
  EXPECT_EQ(calls.invitations[0].email, "It@Horizon.demo.example");
  EXPECT_EQ(calls.invitations[0].targetLanguage, "EN");
  EXPECT_EQ(calls.invitations[0].baseUrlPrefix, "https://web.example");
  ASSERT_EQ(calls.saves.size(), 2u);
  const auto& saved = calls.saves.back();
  EXPECT_EQ(saved.phase, OnboardingPhase::commissioning);
  EXPECT_EQ(saved.techLeadUserIds, (std::vector<std::string>{"u-1"}));
  EXPECT_EQ(saved.pendingTechLeadEmails, (std::vector<std::string>{"it@horizon.demo.example"}));
  EXPECT_EQ(saved.taskAssignments.at("u-1"), kAll);
  // The invitee started with no task, so nothing of it goes on the wire.
  EXPECT_EQ(saved.toPutBody()["pendingTaskAssignments"].dump(), "{}");

  // A refused invitation ends create() before the save, so no project is stored that lists an
  // address nobody invited.
  Calls refused;
  refused.inviteOk = false;
  InitProjectState other("horizon", fakes(refused, {}));
  other.setInviteEmail("x@y.z");
  EXPECT_FALSE(now(other.create()));
  EXPECT_EQ(other.error(), "sotra.setup.init.error.invite_failed");
  EXPECT_TRUE(refused.saves.empty());
  other.setInviteEmail("not an address");
  EXPECT_FALSE(now(other.create()));
  // The error of the latest try replaces the one from the refused invitation.
  EXPECT_EQ(other.error(), "sotra.setup.init.invite.invalid_email");
}

TEST(EditProjectStateTest, LeadsInvitesRemovalsAndTheSavedCopy) {
  Calls calls;
  auto project = read(R"({"OrganizationLabel":"horizon","Phase":0,"TechLeadUserIds":["u-1","gone"],
                          "TaskAssignments":{"u-1":["users"],"u-2":["oriented"]},
                          "PendingTechLeadEmails":["p@x.example"]})");
  EditProjectState state(
      project, fakes(calls, {person("u-1", "horizon", 4), person("u-2", "horizon", 2), person("u-5", "other", 4)}));
  EXPECT_EQ(state.people().size(), 2u);  // the organization's users in any role, not another organization's
  const auto cols = state.columns();
  ASSERT_EQ(cols.size(), 3u);
  EXPECT_EQ(cols[1], (TaskAssignmentColumn{"gone", "gone", std::nullopt, false}));  // no such user: its id
  EXPECT_EQ(cols[2], (TaskAssignmentColumn{"p@x.example", "p@x.example", "pending", true}));

  state.setTechLead("u-2", true);  // already has assignments: kept
  EXPECT_EQ(state.assignments().at("u-2"), (std::set<std::string>{"oriented"}));
  state.setTechLead("u-1", false);

  state.setInviteEmail("P@X.example");
  now(state.sendInvite());
  EXPECT_EQ(state.inviteError(), "sotra.setup.edit.invite.duplicate");
  state.setInviteEmail("New@X.example");
  now(state.sendInvite());
  EXPECT_TRUE(state.takeInviteSent());
  // A sent invitation empties the field and adds the address, in lower case, at the end of the
  // pending list.
  EXPECT_EQ(state.inviteEmail(), "");
  EXPECT_EQ(state.pendingTechLeadEmails(), (std::vector<std::string>{"p@x.example", "new@x.example"}));
  state.removePending("p@x.example");

  state.setPhase(OnboardingPhase::commissioning);
  state.setConnectivity(std::nullopt);
  calls.saveOk = false;
  EXPECT_FALSE(now(state.save()));
  EXPECT_EQ(state.saveError(), "sotra.setup.init.error.save_failed");
  const auto& saved = calls.saves.back();
  EXPECT_EQ(saved.phase, OnboardingPhase::commissioning);
  // u-1 left the list and u-2 was added at its end. "gone" stays although no user has that id,
  // since saving does not drop leads it cannot resolve.
  EXPECT_EQ(saved.techLeadUserIds, (std::vector<std::string>{"gone", "u-2"}));
  EXPECT_EQ(saved.taskAssignments, (TaskAssignments{{"u-2", {"oriented"}}}));  // u-1's were dropped with u-1
  EXPECT_EQ(saved.pendingTechLeadEmails, (std::vector<std::string>{"new@x.example"}));
  EXPECT_EQ(project.techLeadUserIds.size(), 2u);  // the given project is never changed

  now(state.loadOrganization());
  ASSERT_TRUE(state.organizationData());
  EXPECT_EQ((*state.organizationData())["label"], "horizon");
  EditProjectState unlabelled(OnboardingProject{}, fakes(calls, {}));
  now(unlabelled.loadOrganization());
  EXPECT_FALSE(unlabelled.organizationData());
  EXPECT_FALSE(unlabelled.organizationError());
}

}  // namespace
}  // namespace tevra::admin::sotra
