// The kiosk provisioning page's state and service over a session and fleet in memory, on virtual time.
#include "ulvi_common/presentation/kiosk/provisioning/store/kiosk_provisioning_store.h"

#include <gtest/gtest.h>

#include "base/json/json.h"
#include "tests/support/drive.h"
#include "tests/ulvi_common/presentation/kiosk/provisioning/store/provisioning_fakes.h"
#include "tests/ulvi_common/security/secure_storage_fixture.h"
#include "ulvi_common/presentation/kiosk/provisioning/store/kiosk_provisioning_service.h"

namespace ulvi::test {
namespace {

using base::async::Millis;
using Result = KioskProvisioningService::Result;

constexpr const char* kPassword = "Secret-pass-1";

// The session fake is shared by the service and the store, so a test that sets `session_->person`
// or `session_->kiosk` changes what both see, without rebuilding either.
class KioskProvisioningStoreTest : public tevra::test::SecureStorageTest {
 protected:
  void SetUp() override {
    SecureStorageTest::SetUp();
    // The kiosk starts in "karvo", the one label used here from which the service agrees to move
    // it. A test that has moved it must set it again before the next move.
    session_->kiosk.set(makeUser("kiosk@karvo.example", 0, "karvo", "kiosk-jwt", "oid-kiosk"));
    session_->list = {makeOrganization("Tilleuls", "o-1"), makeOrganization("chenes", "o-2"),
                      makeOrganization("a.b (test)*", "o-3")};
  }
  // Replaces `store_`, so a reference from an earlier call must not be used after a new one. Work
  // that is due now runs, but virtual time stands still: the fake's 100 ms organization wait is
  // still pending on return, and a test that needs its outcome calls `settle()`.
  KioskProvisioningStore& openStore() {
    store_ = std::make_shared<KioskProvisioningStore>(session_, service_);
    store_->open();
    scheduler_.runUntilIdle();
    return *store_;
  }
  // One second outlasts both the fake login (10 ms) and the fake organization wait (100 ms).
  void settle() { scheduler_.advance(Millis(1000)); }
  // Needs a store opened before. The address carries spaces on both sides on purpose, so that the
  // login test can see it arrive trimmed.
  void loginAs(std::shared_ptr<User> user) {
    session_->onLogin = [user](const std::string&, const std::string&) { return user; };
    run(store_->loginAsAdmin("  someone@karvo.example ", kPassword));
    settle();
  }
  std::vector<std::string> shownLabels() const {
    std::vector<std::string> out;
    for (const auto& o : store_->shown()) out.push_back(o->organizationLabel());
    return out;
  }
  // The store awaits its confirmation callback, so a plain yes or no has to come wrapped in a
  // task.
  static base::async::Task<bool> answer(bool yes) { co_return yes; }

  std::shared_ptr<FakeProvisioningSession> session_ = std::make_shared<FakeProvisioningSession>();
  std::shared_ptr<FakeUpdateUseCase> update_ = std::make_shared<FakeUpdateUseCase>();
  // Built from `session_` and `update_`, which must therefore stay declared above it: members are
  // initialized in declaration order.
  std::shared_ptr<KioskProvisioningService> service_ = std::make_shared<KioskProvisioningService>(session_, update_);
  std::shared_ptr<KioskProvisioningStore> store_;
};

TEST_F(KioskProvisioningStoreTest, TheServiceRefusesInOrderAndSendsNothing) {
  struct Case {
    const char* name;
    std::shared_ptr<User> person;
    std::shared_ptr<User> kiosk;
    std::string target;
    std::string error;
  };
  const auto maker = makeUser("support@karvo.example", 5, "karvo");
  const auto kiosk = makeUser("kiosk@karvo.example", 0, "karvo");
  // Each row passes the checks of the rows before it and fails at its own: the person's rights,
  // the kiosk's organization, its name, the administrator's JWT, then the target. A missing kiosk
  // account gets the same answer as a moved one. The last row asks for "tilleuls" while the
  // session lists "Tilleuls", which shows that the label is matched with its case.
  const Case cases[] = {
      {"nobody", nullptr, kiosk, "Tilleuls", "Access denied: Only Karvo administrators can provision kiosks"},
      {"a nurse", makeUser("n@t.example", 2, "Tilleuls"), kiosk, "Tilleuls",
       "Access denied: Only Karvo administrators can provision kiosks"},
      {"already moved", maker, makeUser("kiosk@t.example", 0, "Tilleuls"), "Tilleuls",
       "This kiosk is already provisioned to a client organization"},
      {"no kiosk account", maker, nullptr, "Tilleuls", "This kiosk is already provisioned to a client organization"},
      {"kiosk without name", maker,
       std::make_shared<User>(User::fromJson(base::json::Json{{"role", 0}, {"organizationLabel", "karvo"}})),
       "Tilleuls", "Unable to retrieve kiosk username"},
      {"administrator without JWT", makeUser("support@karvo.example", 5, "karvo", std::nullopt), kiosk, "Tilleuls",
       "Unable to retrieve administrator JWT"},
      {"target gone", maker, kiosk, "tilleuls", "Error during provisioning: Target organization not found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    session_->person.set(c.person);
    session_->kiosk.set(c.kiosk);
    const Result result = run(service_->provisionKiosk(c.target));
    EXPECT_FALSE(result.success);
    // The message is the same for every refusal; only `error` tells the reasons apart.
    EXPECT_EQ(result.message, "Échec de la mise à jour");
    EXPECT_EQ(result.error, c.error);
  }
  // The fake's calls add up over the whole loop, so one check at the end covers all the rows.
  EXPECT_TRUE(update_->calls.empty());
}

TEST_F(KioskProvisioningStoreTest, TheServiceMovesTheKioskAccountAndMakesItsNewOrganizationCurrent) {
  session_->person.set(makeUser("support@karvo.example", 5, "karvo"));
  const Result result = run(service_->provisionKiosk("chenes"));
  EXPECT_TRUE(result.success);
  ASSERT_EQ(update_->calls.size(), 1u);
  EXPECT_EQ(update_->calls[0].kioskEmail, "kiosk@karvo.example");
  EXPECT_EQ(update_->calls[0].kioskOid, "oid-kiosk");
  EXPECT_EQ(update_->calls[0].organizationLabel, "chenes");
  // The service gives no instance URL with the move, only the account and the label.
  EXPECT_FALSE(update_->calls[0].instanceUrl);
  // The use case fake touches no user, so the new label can only come from the service, after the
  // successful answer.
  EXPECT_EQ(session_->kiosk.get()->organizationLabel(), "chenes");
  ASSERT_EQ(session_->madeCurrent.size(), 1u);
  // "chenes" is the second entry of the session's list, so the object handed over must be the one
  // with oid "o-2".
  EXPECT_EQ(session_->madeCurrent[0]->oid(), "o-2");
  EXPECT_FALSE(service_->needsProvisioning());

  // A refusal of the servers is passed on as it is, and the kiosk stays where it was.
  session_->kiosk.set(makeUser("kiosk@karvo.example", 0, "karvo"));
  // The kiosk was put back in "karvo" just above; still in "chenes", it would be refused as
  // already provisioned and this answer would never be asked for.
  update_->answer = Result::failure("Aucun serveur n'a accepté le changement d'organisation (...)");
  EXPECT_EQ(run(service_->provisionKiosk("chenes")), update_->answer);
  EXPECT_EQ(session_->kiosk.get()->organizationLabel(), "karvo");
}

TEST_F(KioskProvisioningStoreTest, TheOpeningShowsTheViewOfWhoIsLoggedIn) {
  struct Case {
    const char* name;
    std::shared_ptr<User> person;
    bool adminLoggedIn, makerAdmin;
  };
  // `adminLoggedIn` is true for anyone logged in, even the nurse with role 2. `makerAdmin` needs
  // both role 5 and the organization "karvo", which is why the third row has the role and still
  // gets false.
  const Case cases[] = {
      {"nobody: the login", nullptr, false, false},
      {"a maker administrator: the list", makeUser("support@karvo.example", 5, "karvo"), true, true},
      {"role 5 of a client: automatic", makeUser("boss@t.example", 5, "Tilleuls"), true, false},
      {"a nurse: automatic", makeUser("n@t.example", 2, "Tilleuls"), true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    session_->person.set(c.person);
    auto& store = openStore();
    // Loading is already off here although the organizations are still awaited; the list is
    // compared only after `settle()`.
    EXPECT_FALSE(store.loading());
    EXPECT_EQ(store.adminLoggedIn(), c.adminLoggedIn);
    EXPECT_EQ(store.makerAdmin(), c.makerAdmin);
    settle();
    // The labels keep the session's order: sorted, "a.b (test)*" would not come last.
    EXPECT_EQ(shownLabels(), (std::vector<std::string>{"Tilleuls", "chenes", "a.b (test)*"}));
    EXPECT_FALSE(store.error());
  }
}

TEST_F(KioskProvisioningStoreTest, TheLoginChecksItsFieldsThenAdmitsOnlyTheMakersAdministrators) {
  auto& store = openStore();
  struct Field {
    const char* email;
    const char* password;
    std::optional<std::string> emailError, passwordError;
  };
  // An address of blanks counts as missing, not as malformed. Each row also expects no error on
  // the other field, so the third row shows that the address error of the second is cleared by the
  // next attempt.
  const Field fields[] = {
      {"  ", kPassword, "kiosk.provisioning.error.email_required", std::nullopt},
      {"support.karvo.example", kPassword, "kiosk.provisioning.error.email_invalid", std::nullopt},
      {"support@karvo.example", "", std::nullopt, "kiosk.provisioning.error.password_required"},
  };
  for (const auto& f : fields) {
    SCOPED_TRACE(f.email);
    run(store.loginAsAdmin(f.email, f.password));
    EXPECT_EQ(store.fieldErrors().email, f.emailError);
    EXPECT_EQ(store.fieldErrors().password, f.passwordError);
  }
  EXPECT_TRUE(session_->logins.empty());

  // Refused credentials.
  loginAs(nullptr);
  // Only this attempt got past the field checks. The address arrives without its outer spaces, and
  // "*" is passed as the organization.
  ASSERT_EQ(session_->logins.size(), 1u);
  EXPECT_EQ(session_->logins[0].username, "someone@karvo.example");
  EXPECT_EQ(session_->logins[0].password, kPassword);
  EXPECT_EQ(session_->logins[0].organization, "*");
  EXPECT_TRUE(store.fieldErrors().ok());
  EXPECT_FALSE(store.adminLoggedIn());
  EXPECT_EQ(store.error(), (ProvisioningMessage{"kiosk.provisioning.error.access_denied", "", false}));

  // A login that fails outright.
  session_->onLogin = [](const std::string&, const std::string&) -> std::shared_ptr<User> {
    // The fake calls this after its 10 ms wait, so the exception reaches the store through the
    // awaited task, not from the call that starts the login.
    throw std::runtime_error("servers unreachable");
  };
  run(store.loginAsAdmin("support@karvo.example", kPassword));
  // The exception's text goes along as plain detail. The last value is true only where the detail
  // is itself a text key, as in the provisioning errors further down.
  EXPECT_EQ(store.error(), (ProvisioningMessage{"kiosk.provisioning.error.login_with", "servers unreachable", false}));
  EXPECT_FALSE(store.loading());

  // Role 5 of a client organization: the automatic view, with the refusal.
  loginAs(makeUser("boss@t.example", 5, "Tilleuls"));
  EXPECT_TRUE(store.adminLoggedIn());
  // The fake session's `isKarvoAdmin()` looks at the role alone and says yes for this person, so
  // the false here has to come from the organization.
  EXPECT_FALSE(store.makerAdmin());
  EXPECT_EQ(store.error()->key, "kiosk.provisioning.error.access_denied");

  loginAs(makeUser("support@karvo.example", 5, "karvo"));
  EXPECT_TRUE(store.makerAdmin());
  // A login that is admitted also clears the refusal left by the one before.
  EXPECT_FALSE(store.error());
  EXPECT_EQ(store.userName(), "support@karvo.example");
}

TEST_F(KioskProvisioningStoreTest, TheSearchMatchesPlainTextInAnyCaseAndKeepsTheSelection) {
  session_->person.set(makeUser("support@karvo.example", 5, "karvo"));
  auto& store = openStore();
  settle();
  store.select(session_->list[0]);
  struct Case {
    const char* text;
    std::vector<std::string> shown;
  };
  // Read as patterns, ".*" would match every label and "t." would match "Tilleuls" when case is
  // ignored. As plain text neither occurs in any label, so both lists are empty.
  const Case cases[] = {
      {"TIL", {"Tilleuls"}},
      {"n", {"chenes"}},
      {"*", {"a.b (test)*"}},  // pattern characters are plain text
      {".b", {"a.b (test)*"}},
      {".*", {}},
      {"t.", {}},
      {"(test)", {"a.b (test)*"}},
      {"", {"Tilleuls", "chenes", "a.b (test)*"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    store.filterOrganizations(c.text);
    EXPECT_EQ(shownLabels(), c.shown);
    EXPECT_EQ(store.searchText(), c.text);
    // The selection holds even while the search hides it: "n" shows only "chenes", yet "Tilleuls"
    // stays selected.
    EXPECT_EQ(store.selected(), session_->list[0]);
  }
}

TEST_F(KioskProvisioningStoreTest, AnOrganizationListThatFailsToLoadShowsItsErrorUntilARetryWorks) {
  session_->person.set(makeUser("support@karvo.example", 5, "karvo"));
  // Must be set before the store opens, because the opening starts the load that is to fail.
  session_->organizationsFailure = "no organizations after 30 s";
  auto& store = openStore();
  settle();
  EXPECT_EQ(store.error()->key, "kiosk.provisioning.error.load_organizations");
  EXPECT_TRUE(store.loadFailed());
  EXPECT_TRUE(store.shown().empty());
  // Nothing to pick, so nothing can be sent.
  EXPECT_FALSE(run(store.provisionKiosk([](std::string) { return answer(true); })));
  // The callback would have said yes, so the refusal comes from the missing selection, and its
  // error takes the place of the load error.
  EXPECT_EQ(store.error()->key, "kiosk.provisioning.error.select_organization");
  EXPECT_TRUE(update_->calls.empty());

  session_->organizationsFailure.reset();
  store.filterOrganizations("");
  run(store.loadOrganizations());
  EXPECT_FALSE(store.loadFailed());
  EXPECT_EQ(store.shown().size(), 3u);
}

TEST_F(KioskProvisioningStoreTest, ProvisioningAsksFirstAndRunsOnceAtATime) {
  session_->person.set(makeUser("support@karvo.example", 5, "karvo"));
  auto& store = openStore();
  settle();
  store.select(session_->list[1]);

  // "Cancel": nothing happens.
  std::vector<std::string> asked;
  // The callback gets the label of the selected organization, so the person confirms a named
  // target.
  EXPECT_FALSE(run(store.provisionKiosk([&](std::string label) {
    asked.push_back(label);
    return answer(false);
  })));
  EXPECT_EQ(asked, (std::vector<std::string>{"chenes"}));
  EXPECT_TRUE(update_->calls.empty());
  EXPECT_FALSE(store.loading());
  EXPECT_FALSE(store.error());

  // "Confirm", and a second confirm while the change runs: one call.
  update_->delay = Millis(2000);
  // After the next idle run this task has its confirmation and is suspended in the use case's 2000
  // ms delay, with loading on.
  auto first = store.provisionKiosk([](std::string) { return answer(true); });
  scheduler_.runUntilIdle();
  EXPECT_TRUE(store.loading());
  // This callback would add to `asked`. The count of one further down therefore shows that the
  // second attempt ended before any question was put.
  auto second = store.provisionKiosk([&](std::string label) {
    asked.push_back(label);
    return answer(true);
  });
  scheduler_.runUntilIdle();
  EXPECT_TRUE(second.isReady());
  EXPECT_FALSE(second.get());
  // Only here does virtual time pass the 2000 ms; the task then yields the label the kiosk moved
  // to.
  EXPECT_EQ(tevra::test::drive(scheduler_, first), std::optional<std::string>("chenes"));
  EXPECT_EQ(update_->calls.size(), 1u);
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_FALSE(store.loading());

  // The servers refuse: the page's own text, loading off.
  session_->kiosk.set(makeUser("kiosk@karvo.example", 0, "karvo"));
  // The first change left the kiosk in "chenes", hence the new account above: the request has to
  // get as far as the use case to receive this answer.
  update_->answer = Result::failure("Aucun serveur n'a accepté le changement d'organisation (...)");
  EXPECT_FALSE(run(store.provisionKiosk([](std::string) { return answer(true); })));
  // The detail is empty: the servers' own text is not passed on to the page.
  EXPECT_EQ(store.error(), (ProvisioningMessage{"kiosk.provisioning.error.provisioning", "", false}));
  EXPECT_FALSE(store.loading());

  // No kiosk account: the page's own check, with its text.
  session_->kiosk.set(nullptr);
  EXPECT_FALSE(run(store.provisionKiosk([](std::string) { return answer(true); })));
  // The service would call a missing kiosk account already provisioned. The page looks first and
  // names the real cause, as a text key, so the last value is true.
  EXPECT_EQ(store.error(), (ProvisioningMessage{"kiosk.provisioning.error.provisioning_with",
                                                "kiosk.provisioning.error.kiosk_not_found", true}));
}

TEST_F(KioskProvisioningStoreTest, AutomaticProvisioningGoesToThePersonsOwnOrganizationWhenTheServiceAdmitsIt) {
  struct Case {
    const char* name;
    std::shared_ptr<User> person;
    std::optional<std::string> moved;
    std::string error;  // the key for "{error}", or empty
  };
  // The nurse passes the page's organization check and is stopped by the service. Role 5 of a
  // client is let through, since the fake session asks only for the role. The last two rows end at
  // the organization itself, before anything is sent.
  const Case cases[] = {
      {"a nurse: refused by the service", makeUser("n@t.example", 2, "Tilleuls"), std::nullopt,
       "kiosk.provisioning.error.update_failed"},
      {"role 5 of the client", makeUser("boss@t.example", 5, "Tilleuls"), "Tilleuls", ""},
      {"no organization", makeUser("x@t.example", 5, ""), std::nullopt,
       "kiosk.provisioning.error.invalid_organization"},
      {"the maker's organization", makeUser("support@karvo.example", 5, "karvo"), std::nullopt,
       "kiosk.provisioning.error.invalid_organization"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    session_->kiosk.set(makeUser("kiosk@karvo.example", 0, "karvo"));
    session_->person.set(c.person);
    // Cleared for each row, so that the counts below speak of this row alone.
    update_->calls.clear();
    auto& store = openStore();
    EXPECT_EQ(run(store.provisionKioskToCurrentOrganization()), c.moved);
    EXPECT_FALSE(store.loading());
    if (c.moved) {
      ASSERT_EQ(update_->calls.size(), 1u);
      EXPECT_EQ(update_->calls[0].organizationLabel, *c.moved);
      EXPECT_FALSE(store.error());
    } else {
      EXPECT_TRUE(update_->calls.empty());
      EXPECT_EQ(store.error(), (ProvisioningMessage{"kiosk.provisioning.error.automatic_with", c.error, true}));
    }
    settle();  // the organization loads the opening started
  }
}

TEST_F(KioskProvisioningStoreTest, AStoreLetGoMidRequestFinishesAlone) {
  session_->person.set(makeUser("support@karvo.example", 5, "karvo"));
  auto& store = openStore();
  settle();
  store.select(session_->list[0]);
  update_->delay = Millis(500);
  auto task = store.provisionKiosk([](std::string) { return answer(true); });
  scheduler_.runUntilIdle();
  std::weak_ptr<KioskProvisioningStore> weak = store_;
  // The fixture gives up its reference while the request waits in the 500 ms delay; from here the
  // running task alone keeps the store alive.
  store_.reset();
  EXPECT_FALSE(weak.expired());
  EXPECT_EQ(tevra::test::drive(scheduler_, task), std::optional<std::string>("Tilleuls"));
  task = {};
  // With the task let go as well, nothing may still hold the store; a callback or subscription
  // owning it would show here as a leak.
  EXPECT_TRUE(weak.expired());
}

}  // namespace
}  // namespace ulvi::test
