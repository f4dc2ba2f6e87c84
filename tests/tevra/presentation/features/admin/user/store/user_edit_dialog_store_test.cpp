// The user edit dialog's form, headless, against recording fakes of the two update use cases: how a user fills
// the form, which role goes back, what the profile and rights requests carry, and the validation tables.
#include "tevra/presentation/features/admin/user/store/user_edit_dialog_store.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/completer.h"
#include "base/async/manual_scheduler.h"
#include "base/json/json.h"
#include "tests/support/drive.h"
#include "tests/ulvi_common/core/models/model_fakes.h"
#include "ulvi_common/core/models/observables/observable_ulvi_user.h"

namespace tevra::admin::user {
namespace {

using base::json::Json;
using ulvi::usecase::UpdateUserParameters;
using ulvi::usecase::UpdateUserResult;
using ulvi::usecase::UserRightsUpdateParameters;
using ulvi::usecase::UserRightsUpdateResult;

// Builds the edited user from a broker record. Without a role the field stays unset, which is not
// the same as role 0. Without an oid the user counts as not yet identified, and saving one then
// demands a password.
std::shared_ptr<ulvi::ObservableUlviUser> coreUser(std::optional<std::string> oid, std::optional<std::int64_t> role,
                                                   std::string email = "medecin@home.example") {
  ulvicore::User r;
  r.oid = std::move(oid);
  r.username = email;
  r.email = email;
  r.firstName = "Alix";
  r.lastName = "Claes";
  if (role) r.role = ulvicore::userRoleCodeNullableFromJson(Json(*role));
  r.config =
      ulvicore::UserConfig{.preferredLanguage = "fr", .receiveWeeklyReport = true, .receiveMonthlyReport = false};
  auto u = std::make_shared<ulvi::ObservableUlviUser>();
  u->updateSourceDTOUser(ulvi::test::kBroker, r);
  return u;
}

// The services capture this, so a world must stay where it was constructed. The store is the last
// field and therefore goes first, before the answers and lists its services refer to.
struct EditWorld {
  ulvi::test::ModelWorld models;
  base::async::ManualScheduler scheduler;
  // The edited user "u-med" is in all four units, the session user "me" in "Aile Nord" and
  // "_Stock" alone. A label with a leading underscore stays out of the form, so an administrator
  // limited to their own units is left with "Aile Nord".
  std::optional<UserEditOrganization> organization =
      UserEditOrganization{nullptr,
                           true,
                           {{"rs-n", "Aile Nord", {"u-med", "me"}},
                            {"rs-s", "Aile Sud", {"u-med"}},
                            {"rs-x", "_Stock", {"u-med", "me"}},
                            {"rs-i", "Unité Iris", {"u-med", "other"}}},
                           {"Aile Nord", "Aile Sud", "_Stock", "Unité Iris"}};
  // Read at each call, so a test can narrow the administrator's reach halfway through.
  bool every = true;
  std::vector<UpdateUserParameters> updates;
  std::vector<UserRightsUpdateParameters> rights;
  UpdateUserResult updateAnswer = UpdateUserResult::succeeded(std::nullopt, 200);
  UserRightsUpdateResult rightsAnswer{true, "ok", 200};
  // When set, updateUser suspends on it and the save stays in flight. The pointer owns nothing:
  // the completer has to live until it is completed.
  base::async::Completer<void>* holdUpdate = nullptr;
  std::unique_ptr<UserEditDialogStore> store;

  EditWorld() {
    UserEditDialogStoreServices s;
    // Hands out a copy of the field as it is at the call, so a change made between filling the
    // form and saving it is what the save sees.
    s.organization = [this] { return organization; };
    s.mayGrantEveryCareUnit = [this] { return every; };
    s.sessionOid = [] { return std::optional<std::string>("me"); };
    s.updateUser = [this](UpdateUserParameters p) -> base::async::Task<UpdateUserResult> {
      updates.push_back(p);
      // The request is recorded before the wait, so an update still in flight already counts in
      // updates.
      if (holdUpdate) co_await holdUpdate->future();
      co_return updateAnswer;
    };
    s.updateRights = [this](UserRightsUpdateParameters p) -> base::async::Task<UserRightsUpdateResult> {
      rights.push_back(std::move(p));
      co_return rightsAnswer;
    };
    store = std::make_unique<UserEditDialogStore>(std::move(s));
  }

  // For saves that can come to an end by themselves. One held by holdUpdate has to be started
  // through store->saveUser, since its completer is completed by the test itself.
  SaveUserResult save(const std::shared_ptr<ulvi::ObservableUlviUser>& user) {
    return tevra::test::drive(scheduler, store->saveUser(user));
  }
};

TEST(UserEditDialogStore, FillsTheFormFromTheUserAndTheGrantableUnits) {
  EditWorld w;
  auto& store = *w.store;
  EXPECT_FALSE(store.isFormDirty());  // never filled
  store.initializeForm(*coreUser("u-med", 3));
  EXPECT_EQ(store.firstName(), "Alix");
  EXPECT_EQ(store.email(), "medecin@home.example");
  EXPECT_EQ(store.selectedRole(), "common.user.role.medical");
  EXPECT_EQ(store.preferredLanguage(), "fr");
  EXPECT_TRUE(store.receiveWeeklyReport());
  // "_Stock" lists "u-med" too, yet it is neither selected nor offered.
  EXPECT_EQ(store.selectedCareUnits(), (std::vector<std::string>{"Aile Nord", "Aile Sud", "Unité Iris"}));
  EXPECT_EQ(store.availableCareUnits(), (std::vector<std::string>{"Aile Nord", "Aile Sud", "Unité Iris"}));
  EXPECT_FALSE(store.isFormDirty());
  // A trailing space, a switch turned off and on, a unit removed and added back at the end.
  store.setFirstName("Alix ");
  // The comparison is made on the text as typed: "Alix " differs from "Alix", although a save
  // trims the name.
  EXPECT_TRUE(store.isFormDirty());
  store.setFirstName("Alix");
  store.setReceiveWeeklyReport(false);
  store.setReceiveWeeklyReport(true);
  // Dirty means different from the values last filled in, not touched: putting a value back makes
  // the form clean again.
  EXPECT_FALSE(store.isFormDirty());
  store.setSelectedCareUnits({"Aile Sud", "Unité Iris", "Aile Nord"});
  // The same three units in another order count as a change, because the selections are compared
  // as sequences.
  EXPECT_TRUE(store.isFormDirty());
  store.setSelectedCareUnits({"Aile Nord", "Aile Sud", "Unité Iris"});
  EXPECT_FALSE(store.isFormDirty());

  // A medical administrator grants only the units that list them.
  w.every = false;
  store.initializeForm(*coreUser("u-med", 3));
  EXPECT_EQ(store.availableCareUnits(), (std::vector<std::string>{"Aile Nord"}));
  store.setPassword("s3cret-pass");
  EXPECT_EQ(store.toString().find("s3cret"), std::string::npos);  // the description never shows a password
}

TEST(UserEditDialogStore, TheRoleSentFollowsWhatTheAdministratorChose) {
  struct Case {
    const char* what;
    std::optional<std::int64_t> recordRole;
    std::optional<std::string> choose;
    // False in every row: showing role 2 under the Medical key must not look like an edit.
    bool dirtyAtOnce;
    std::optional<std::int64_t> sent;  // none: no "role" at all
  };
  // Codes and keys do not match one to one. Role 2 is shown as Medical, whose own code is 3, so
  // deriving the code from the shown key would turn a renamed nurse from 2 into 3. The code of the
  // record goes back unless a role was chosen.
  const std::vector<Case> cases{
      {"a renamed nurse opens as Medical, clean, and keeps role 2", 2, std::nullopt, false, 2},
      {"a nurse made administrator", 2, "common.user.role.admin", false, 4},
      {"a renamed maker administrator keeps role 5", 5, std::nullopt, false, 5},
      {"a renamed kiosk keeps role 0", 0, std::nullopt, false, 0},
      {"a record without a role is sent without one", std::nullopt, std::nullopt, false, std::nullopt},
      {"a chosen role is sent as its code", 3, "common.user.role.medical_admin", false, 11},
      {"a maker administrator made admin", 5, "common.user.role.admin", false, 4},
  };
  for (const auto& c : cases) {
    EditWorld w;
    auto user = coreUser("u-med", c.recordRole);
    w.store->initializeForm(*user);
    EXPECT_EQ(w.store->isFormDirty(), c.dirtyAtOnce) << c.what;
    if (c.recordRole == 2) {
      EXPECT_EQ(w.store->selectedRole(), "common.user.role.medical") << c.what;
    }
    // A name edit in every case gives the save something to send, and its outer spaces show that
    // the trimmed text is what goes out.
    w.store->setLastName(" Claes-Martin ");
    if (c.choose) w.store->setSelectedRole(*c.choose);
    EXPECT_TRUE(w.save(user).success) << c.what;
    ASSERT_EQ(w.updates.size(), 1u) << c.what;
    const Json& sent = w.updates[0].updates;
    EXPECT_EQ(sent.at("lastName"), "Claes-Martin") << c.what;
    if (c.sent) {
      EXPECT_EQ(sent.at("role"), *c.sent) << c.what;
    } else {
      // The key itself must be missing; a null role would be a different request.
      EXPECT_FALSE(sent.contains("role")) << c.what;
    }
  }
}

TEST(UserEditDialogStore, RightsGoOnlyForTheUnitsWhoseMembershipChanges) {
  EditWorld w;
  auto user = coreUser("u-med", 3);
  auto& store = *w.store;
  store.initializeForm(*user);
  store.setFirstName("  Bastien ");
  store.setSelectedCareUnits({"Aile Nord", "Unité Iris"});
  // Meanwhile another administrator granted "Aile Sud" to someone else: the entry is built from that record.
  w.organization->careUnits[1].authorizedUsers = {"u-med", "u-other"};
  EXPECT_TRUE(w.save(user).success);
  ASSERT_EQ(w.updates.size(), 1u);
  // The profile goes out whole, unchanged fields included, and the comparison covers the entire
  // object. A stray key, such as a password for an identified user, would fail here.
  EXPECT_EQ(w.updates[0].updates,
            Json::parse(R"({"firstName":"Bastien","lastName":"Claes","email":"medecin@home.example","role":3,)"
                        R"("preferredLanguage":"fr","receiveWeeklyReport":true,"receiveMonthlyReport":false})"));
  EXPECT_EQ(w.updates[0].apiInstanceType, ulvi::ApiType::ulvicore);
  ASSERT_EQ(w.rights.size(), 1u);
  // The live list {"u-med", "u-other"} minus the user gives {"u-other"}. The units still ticked
  // get no entry, and neither does "_Stock": it lists the user but is not offered, so its absence
  // from the selection must not be read as a removal.
  EXPECT_EQ(w.rights[0].rights, (std::vector<Json>{Json::parse(R"({"oid":"rs-s","authorized_users":["u-other"]})")}));
  // A successful save makes the present values the new reference, so the next save compares the
  // units with this selection.
  EXPECT_FALSE(store.isFormDirty());

  // Nothing changed in the selection: no rights request at all.
  store.setLastName("Claes");
  store.setPreferredLanguage("nl");
  EXPECT_TRUE(w.save(user).success);
  EXPECT_EQ(w.updates.size(), 2u);
  EXPECT_EQ(w.rights.size(), 1u);

  // Ticked again: the user is appended to the unit's live list.
  store.setSelectedCareUnits({"Aile Nord", "Unité Iris", "Aile Sud"});
  w.organization->careUnits[1].authorizedUsers = {"u-other"};
  EXPECT_TRUE(w.save(user).success);
  ASSERT_EQ(w.rights.size(), 2u);
  EXPECT_EQ(w.rights[1].rights,
            (std::vector<Json>{Json::parse(R"({"oid":"rs-s","authorized_users":["u-other","u-med"]})")}));

  // A medical administrator who does not administer a unit leaves it as it is.
  w.every = false;
  store.initializeForm(*user);
  w.organization->careUnits[0].authorizedUsers = {"me"};  // "Aile Nord" lost the user meanwhile
  store.setSelectedCareUnits({});
  EXPECT_TRUE(w.save(user).success);
  // These are the two requests of the earlier saves. An empty selection adds none, because an
  // entry needs both a unit the administrator may grant and a live list that the change would
  // alter.
  EXPECT_EQ(w.rights.size(), 2u);  // the record already says so, the others are not theirs
}

TEST(UserEditDialogStore, FailuresKeepOrCleanTheFormAsTheyShould) {
  EditWorld w;
  auto user = coreUser("u-med", 3);
  auto& store = *w.store;
  store.initializeForm(*user);
  store.setFirstName("Bastien");
  store.setSelectedCareUnits({"Aile Nord"});
  // The profile refused: nothing else is sent and the form stays as typed.
  w.updateAnswer = UpdateUserResult::failure("refused", 403);
  // The profile goes first and its refusal ends the save, so rights cannot change for a profile
  // that was turned down.
  EXPECT_EQ(w.save(user), SaveUserResult::failure(SaveUserError::userUpdateFailed));
  EXPECT_TRUE(store.isFormDirty());
  EXPECT_EQ(store.firstName(), "Bastien");
  EXPECT_TRUE(w.rights.empty());
  // The rights refused after the profile was stored: the form counts as saved.
  w.updateAnswer = UpdateUserResult::succeeded(std::nullopt, 200);
  w.rightsAnswer = UserRightsUpdateResult{false, "server error", 500};
  // The two requests are not one transaction: the caller is told of the failure although the
  // profile is already stored.
  EXPECT_EQ(w.save(user), SaveUserResult::failure(SaveUserError::rightsUpdateFailed));
  EXPECT_FALSE(store.isFormDirty());
  EXPECT_FALSE(store.isSaving());
  // No organization at save time: the profile alone.
  store.setFirstName("Chloé");
  w.organization.reset();
  EXPECT_TRUE(w.save(user).success);
  // The one entry is the request refused above; without an organization there are no live lists to
  // build another from.
  EXPECT_EQ(w.rights.size(), 1u);

  // A second save while one runs.
  base::async::Completer<void> hold;
  w.holdUpdate = &hold;
  // Started without the driver: the task runs at once up to the held update, which is why isSaving
  // is already true on the next line.
  auto first = store.saveUser(user);
  EXPECT_TRUE(store.isSaving());
  // Refused before the update service is reached; otherwise this call would wait on the same
  // completer and could not finish.
  EXPECT_EQ(w.save(user), SaveUserResult::failure(SaveUserError::alreadySaving));
  hold.complete();
  EXPECT_TRUE(tevra::test::drive(w.scheduler, first).success);
  EXPECT_FALSE(store.isSaving());
}

TEST(UserEditDialogStore, EmailAndPasswordLengths) {
  struct Case {
    // Whether the user has an oid, which decides if the password is checked and sent.
    bool identified;
    std::string email;
    std::string password;
    std::optional<SaveUserError> refused;
  };
  // 38 letters plus the 12 characters of "@example.org" make 50, the longest address accepted; one
  // more letter is refused.
  const std::string fifty = std::string(38, 'a') + "@example.org";  // 50
  // Addresses are measured after trimming: "  ab " counts 2 and is too short, three spaces leave
  // nothing and are invalid rather than short, and the padded 52 characters count as 50. Passwords
  // are measured as typed, so "  ab " has 5 and passes where "abcd" with 4 fails; 250 is the upper
  // limit.
  const std::vector<Case> cases{
      {true, "  ab ", "", SaveUserError::emailTooShort},
      {true, "   ", "", SaveUserError::invalidEmail},
      {true, " " + fifty + " ", "", std::nullopt},
      {true, "a" + fifty, "", SaveUserError::emailTooLong},
      {false, fifty, "", SaveUserError::passwordRequired},
      {false, fifty, "abcd", SaveUserError::passwordTooShort},
      {false, fifty, "  ab ", std::nullopt},  // spaces count
      {false, fifty, std::string(250, 'p'), std::nullopt},
      {false, fifty, std::string(251, 'p'), SaveUserError::passwordTooLong},
  };
  for (const auto& c : cases) {
    EditWorld w;
    auto user = coreUser(c.identified ? std::optional<std::string>("u-med") : std::nullopt, 3);
    w.store->initializeForm(*user);
    w.store->setEmail(c.email);
    w.store->setPassword(c.password);
    const auto result = w.save(user);
    if (c.refused) {
      EXPECT_EQ(result, SaveUserResult::failure(*c.refused)) << c.email << " / " << c.password.size();
      // Validation comes before any request.
      EXPECT_TRUE(w.updates.empty());
    } else {
      EXPECT_TRUE(result.success) << c.email << " / " << c.password.size();
      ASSERT_EQ(w.updates.size(), 1u);
      // A user without an oid goes through the same update service, and the password key is what
      // sets the request apart.
      EXPECT_EQ(w.updates[0].updates.contains("password"), !c.identified);
    }
  }
  // An identified user is saved even when the field last reported an invalid address.
  EditWorld w;
  auto user = coreUser("u-med", 3);
  w.store->initializeForm(*user);
  w.store->setEmailValid(false);
  EXPECT_TRUE(w.save(user).success);
  EXPECT_EQ(toString(SaveUserError::rightsUpdateFailed), "SaveUserError.rightsUpdateFailed");
}

}  // namespace
}  // namespace tevra::admin::user
