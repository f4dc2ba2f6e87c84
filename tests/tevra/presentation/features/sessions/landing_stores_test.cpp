/*
 * Runs the invitation and reset password landing stores with their use cases replaced by lambdas
 * that record the parameters and answer at once. Calls such as open() and accept() therefore get
 * their answers without any waiting, and what remains is delays on a manual scheduler that the
 * tests advance to the millisecond. Navigation lands in `visited` and messages in a real popup
 * store. The answers are fixture fields read at each call, so a test can change them between two
 * calls on the same store. The form validators and the platform language lookup are also tested
 * directly, without a store.
 */
#include "tevra/presentation/features/sessions/store/landing_stores.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/async/manual_scheduler.h"
#include "base/sys/environment.h"
#include "ulvi_common/core/stores/popup_store.h"

namespace tevra::presentation::features::sessions {
namespace {

using namespace std::chrono_literals;
using base::async::Task;
using namespace ulvi::usecase;
using Strings = std::vector<std::string>;

// A use case's answer, ready at once (the fakes below are plain lambdas: they record, then hand this over).
template <class T>
Task<T> ready(T value) {
  co_return value;
}

Task<void> done() { co_return; }

// An empty variable counts as unset: LANGUAGE="" passes on to LC_ALL, whose "NL_be@euro" is cut at
// the underscore and lowercased to "nl". From a list such as "fr_BE:en" the first entry counts.
// With nothing set the code is empty.
TEST(PlatformLanguage, FirstSetVariableWithoutTerritoryOrEncoding) {
  const struct {
    base::sys::FakeEnvironment env;
    const char* code;
  } cases[] = {
      {{{"LANGUAGE", "fr_BE:en"}, {"LANG", "nl_NL.UTF-8"}}, "fr"},
      {{{"LANGUAGE", ""}, {"LC_ALL", "NL_be@euro"}}, "nl"},
      {{{"LC_MESSAGES", "de_DE.UTF-8"}, {"LANG", "fr_FR"}}, "de"},
      {{}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(platformLanguage(c.env), c.code);
}

// What both pages share. The stores' callbacks capture the fixture, so a store must not outlive
// its test.
class LandingTest : public ::testing::Test {
 protected:
  // A template because the two stores have separate Services types that merely share these three
  // field names.
  template <class Services>
  void wire(Services& s) {
    s.navigate = [this](const std::string& l) { visited.push_back(l); };
    s.scheduler = &scheduler;
    s.popups = popups;
  }
  // Must stay above `popups`, which is built on it: members are initialized in declaration order
  // and destroyed in reverse.
  base::async::ManualScheduler scheduler;
  std::shared_ptr<ulvi::PopupStore> popups = std::make_shared<ulvi::PopupStore>(scheduler);
  Strings visited;
};

class InvitationLandingTest : public LandingTest {
 protected:
  // The lambdas read checkResult and acceptResult when called, not here, so a test may change them
  // after the store is made.
  std::unique_ptr<InvitationLandingStore> make(std::optional<std::string> token) {
    InvitationLandingStore::Services s;
    wire(s);
    s.environment = &env;
    s.check = [this](CheckInvitationParams p) {
      checks.push_back(p.token);
      return ready(checkResult);
    };
    s.accept = [this](AcceptInvitationParams p) {
      accepted.push_back(p);
      return ready(acceptResult);
    };
    s.changeLanguage = [this](std::string code) {
      languages.push_back(code);
      return done();
    };
    return std::make_unique<InvitationLandingStore>(std::move(token), std::move(s));
  }
  base::sys::FakeEnvironment env{{"LANG", "fr_BE.UTF-8"}};
  // The invitation's "nl" differs from the platform's "fr" above, which makes the override
  // visible. The API type and address in it come back in the acceptance parameters.
  CheckInvitationResult checkResult{
      true, std::nullopt,
      InvitationInfo{"tilleuls", "a@b.example", "ulvicore", "https://broker.example", std::string("nl")}};
  AcceptInvitationResult acceptResult{true, std::nullopt};
  Strings checks, languages;
  std::vector<AcceptInvitationParams> accepted;
};

// An absent token and an empty one are treated alike, and neither reaches the check.
TEST_F(InvitationLandingTest, WithoutTokenTheRedBoxThenHomeAfterFiveSecondsAndNoCheck) {
  for (std::optional<std::string> token : {std::optional<std::string>(), std::optional<std::string>("")}) {
    visited.clear();
    auto store = make(token);
    store->open();
    EXPECT_EQ(store->errorMessage(), "tevra.sessions.invitation.no_valid_token");
    EXPECT_EQ(popups->message(), "tevra.sessions.invitation.no_valid_token");
    // Pins the delay from both sides: nothing at 4999 ms, home at 5000 ms.
    scheduler.advance(4999ms);
    EXPECT_TRUE(visited.empty());
    scheduler.advance(1ms);
    EXPECT_EQ(visited, Strings{"/"});
  }
  EXPECT_TRUE(checks.empty());

  // Closed before the 5 s: no navigation.
  visited.clear();
  // Here the check does run and refuses; its own message is shown as it stands.
  checkResult = CheckInvitationResult{false, std::string("NO_API_AVAILABLE"), std::nullopt};
  auto store = make("demo-invite-1");
  store->open();
  EXPECT_EQ(store->errorMessage(), "NO_API_AVAILABLE");
  scheduler.advance(3s);
  // Closing at 3 s must drop the pending navigation. The next 10 s run well past the 5 s mark,
  // where a surviving timer would act for a destroyed store.
  store.reset();
  scheduler.advance(10s);
  EXPECT_TRUE(visited.empty());
}

// The order of the calls counts: the platform's language is applied first, then the invitation's,
// and the last one wins.
TEST_F(InvitationLandingTest, TheInvitationsLanguageOverridesThePlatformsBeforeTheForm) {
  auto store = make("demo-invite-1");
  store->open();
  EXPECT_EQ(languages, (Strings{"fr", "nl"}));
  EXPECT_EQ(store->selectedLanguage(), "nl");
  EXPECT_FALSE(store->tokenValid());  // the 100 ms for the texts to follow
  scheduler.advance(100ms);
  EXPECT_TRUE(store->tokenValid());
  EXPECT_EQ(checks, Strings{"demo-invite-1"});

  // A German platform leaves English; an invitation without language keeps it.
  env = base::sys::FakeEnvironment{{"LANG", "de_DE.UTF-8"}};
  // The first store keeps the language it received; the change reaches the next check only.
  checkResult.info->preferredLanguage.reset();
  languages.clear();
  auto other = make("demo-invite-2");
  other->open();
  EXPECT_TRUE(languages.empty());
  EXPECT_EQ(other->selectedLanguage(), "en");
  // No language was changed, so there is no 100 ms wait and the form is there at once.
  EXPECT_TRUE(other->tokenValid());
}

// Names are optional and trimmed, while the password is compared and sent with its spaces.
TEST_F(InvitationLandingTest, AcceptanceSendsTrimmedNamesAndThePasswordAsTyped) {
  auto store = make("demo-invite-1");
  store->open();
  // Passes the wait that follows the language change, so the form is open.
  scheduler.advance(100ms);
  using Form = InvitationLandingStore::Form;

  // Refused before any request; the typed text is the view's and stays.
  const char* none = nullptr;
  // Each row holds a form and the error key expected per field, null meaning no error. An empty
  // name passes but "C" is too short, and "secret1 " with a trailing space doesn't match
  // "secret1".
  const struct {
    Form form;
    const char *firstName, *lastName, *password, *confirmation;
  } refused[] = {
      {{"C", "", "secret1", "secret1"}, "tevra.sessions.invitation.firstname_min_length", none, none, none},
      {{"", "L", "secret1", "secret1"}, none, "tevra.sessions.invitation.lastname_min_length", none, none},
      {{"", "", "12345", "12345"}, none, none, "tevra.sessions.invitation.password_min_length", none},
      {{"", "", "", ""},
       none,
       none,
       "tevra.sessions.invitation.password_required",
       "tevra.sessions.invitation.password_confirm_required"},
      {{"", "", "secret1", "secret1 "}, none, none, none, "tevra.sessions.invitation.password_confirm_match"},
  };
  // Needed because building a std::string from a null pointer is undefined behavior.
  const auto key = [](const char* k) { return k ? std::optional<std::string>(k) : std::nullopt; };
  for (const auto& r : refused) {
    // Each form goes both ways: accept() must send nothing, and validate() must name the fields at
    // fault.
    store->accept(r.form).detach();
    const auto errors = InvitationLandingStore::validate(r.form, "nl");
    EXPECT_EQ(errors.firstName, key(r.firstName));
    EXPECT_EQ(errors.lastName, key(r.lastName));
    EXPECT_EQ(errors.password, key(r.password));
    EXPECT_EQ(errors.confirmation, key(r.confirmation));
  }
  EXPECT_TRUE(accepted.empty());

  // A failure keeps the page with its message; a success goes to the login at once.
  acceptResult = AcceptInvitationResult{false, std::nullopt};
  // The first name is blank, which trims to empty and so passes as not given. The result carries
  // no message, so the store shows its general key.
  store->accept(Form{"  ", " Lambert ", " pass word ", " pass word "}).detach();
  EXPECT_EQ(store->errorMessage(), "tevra.sessions.error.processing_invitation");
  EXPECT_FALSE(store->processing());
  EXPECT_TRUE(visited.empty());
  acceptResult = AcceptInvitationResult{true, std::nullopt};
  store->accept(Form{"  ", " Lambert ", " pass word ", " pass word "}).detach();
  // The failed attempt and the successful one; none of the refused forms above was sent.
  ASSERT_EQ(accepted.size(), 2u);
  EXPECT_EQ(accepted[1].token, "demo-invite-1");
  EXPECT_EQ(accepted[1].firstName, "");
  EXPECT_EQ(accepted[1].lastName, "Lambert");
  EXPECT_EQ(accepted[1].password, " pass word ");
  // The language chosen on the page at that moment, here the invitation's and not the platform's
  // "fr".
  EXPECT_EQ(accepted[1].language, "nl");
  EXPECT_EQ(accepted[1].apiType, "ulvicore");
  EXPECT_EQ(accepted[1].apiUrl, "https://broker.example");
  EXPECT_EQ(popups->message(), "tevra.sessions.success.password_set");
  EXPECT_EQ(visited, Strings{"/login"});
}

class ResetLandingTest : public LandingTest {
 protected:
  // Token and instance are recorded as one string, "t1@e", so a single comparison covers both. The
  // four tracking callbacks write to one list, which lets a test check their order as well.
  std::unique_ptr<ResetPasswordLandingStore> make(std::optional<std::string> token,
                                                  std::optional<std::string> instance) {
    ResetPasswordLandingStore::Services s;
    wire(s);
    s.check = [this](CheckResetPasswordParams p) {
      checks.push_back(p.token + "@" + p.instance);
      return ready(checkResult);
    };
    s.reset = [this](ResetPasswordExecParams p) {
      resets.push_back(p);
      return ready(resetResult);
    };
    s.tracking.open = [this](std::string screen) { events.push_back("open " + screen); };
    s.tracking.close = [this] { events.push_back("close"); };
    s.tracking.buttonClick = [this](std::string b) { events.push_back("click " + b); };
    s.tracking.error = [this](std::string type, std::string message) { events.push_back(type + ": " + message); };
    return std::make_unique<ResetPasswordLandingStore>(std::move(token), std::move(instance), std::move(s));
  }
  // The API type found by the check is handed on to the reset, as the test of the whole path
  // verifies.
  CheckResetPasswordResult checkResult{true, std::nullopt, ResetPasswordInfo{"a@b.example", "ulvicore"}};
  ResetPasswordExecResult resetResult{true, std::nullopt};
  Strings checks, events;
  std::vector<ResetPasswordExecParams> resets;
};

// The pages' length rules count characters, not bytes: five accented letters are five, one is one.
TEST(LandingLengths, RulesCountCharacters) {
  struct Case {
    std::string password;
    bool tooShort;
  };
  // In UTF-8 "éééé1" is 9 bytes but 5 characters, so a byte count would wrongly let it through.
  // "日本語の文字" has exactly 6 characters, in 18 bytes, and passes.
  for (const Case& c : {Case{"éééé1", true}, Case{"ééééé", true}, Case{"12345", true}, Case{"ééééé1", false},
                        Case{"secret", false}, Case{"日本語の文字", false}}) {
    SCOPED_TRACE(c.password);
    const auto reset = ResetPasswordLandingStore::validate({c.password, c.password});
    // Compares with the exact text, so another password error wouldn't count as "too short". This
    // page answers in plain English, the invitation page with translation keys.
    EXPECT_EQ(reset.password == std::optional<std::string>("Password must be at least 6 characters"), c.tooShort);
    const auto invitation = InvitationLandingStore::validate({"", "", c.password, c.password}, "fr");
    EXPECT_EQ(invitation.password == std::optional<std::string>("tevra.sessions.invitation.password_min_length"),
              c.tooShort);
  }
  // A one-character name is refused however many bytes it takes; two characters pass.
  for (const std::string name : {"É", "Ø", "李"}) {
    const auto errors = InvitationLandingStore::validate({name, name, "secret1", "secret1"}, "fr");
    EXPECT_EQ(errors.firstName, std::optional<std::string>("tevra.sessions.invitation.firstname_min_length")) << name;
    EXPECT_EQ(errors.lastName, std::optional<std::string>("tevra.sessions.invitation.lastname_min_length")) << name;
  }
  // The lower bound for names: two characters pass, whether accented, plain or mixed.
  const auto two = InvitationLandingStore::validate({"Éa", "李李", "secret1", "secret1"}, "fr");
  EXPECT_FALSE(two.firstName || two.lastName);
}

// Both parts of the link are required, and an empty instance counts as missing. Each case has its
// own message, shown on the page and in the popup.
TEST_F(ResetLandingTest, AMissingPartOfTheLinkIsRefusedWithoutCheckAndLeavesAfterFiftySeconds) {
  const struct {
    std::optional<std::string> token, instance;
    const char* message;
  } links[] = {
      {"t1", std::nullopt, "No valid instance parameter found on this page."},
      {"t1", "", "No valid instance parameter found on this page."},
      {std::nullopt, "e", "No valid token found on this page."},
  };
  for (const auto& l : links) {
    visited.clear();
    auto store = make(l.token, l.instance);
    store->open();
    // Stops here if there is no validation, since the next lines dereference it.
    ASSERT_TRUE(store->validation());
    EXPECT_FALSE(store->validation()->isValid);
    EXPECT_EQ(store->validation()->errorMessage, l.message);
    EXPECT_EQ(popups->message(), l.message);
    // The delay here is 50 s, against 5 s on the invitation page: still there at 49 s, gone one
    // second later.
    scheduler.advance(49s);
    EXPECT_TRUE(visited.empty());
    scheduler.advance(1s);
    EXPECT_EQ(visited, Strings{"/"});
  }
  EXPECT_TRUE(checks.empty());
}

TEST_F(ResetLandingTest, OneCheckPerOpeningThenTheResetAndTheLoginTwoSecondsLater) {
  auto store = make("t1", "e");
  store->open();
  // A second open() on the same store must not check the token again.
  store->open();
  EXPECT_EQ(checks, Strings{"t1@e"});
  ASSERT_TRUE(store->validation() && store->validation()->isValid);

  using Form = ResetPasswordLandingStore::Form;
  // The first form is too short at five characters. The second has the six required but its
  // confirmation differs in case, which counts as a mismatch.
  store->reset(Form{"12345", "12345"}).detach();
  store->reset(Form{"secret", "Secret"}).detach();
  EXPECT_EQ(ResetPasswordLandingStore::validate(Form{"12345", "12345"}).password,
            "Password must be at least 6 characters");
  EXPECT_EQ(ResetPasswordLandingStore::validate(Form{"secret", "Secret"}).confirmation,
            "Password confirmation does not match");
  EXPECT_TRUE(resets.empty());

  resetResult = ResetPasswordExecResult{false, std::string("auth.login.reset_password_error")};
  // A failed reset leaves the store usable: the same form is sent again below without a new check
  // of the token.
  store->reset(Form{"se cret", "se cret"}).detach();
  EXPECT_EQ(popups->message(), "auth.login.reset_password_error");
  resetResult = ResetPasswordExecResult{true, std::nullopt};
  store->reset(Form{"se cret", "se cret"}).detach();
  ASSERT_EQ(resets.size(), 2u);
  EXPECT_EQ(resets[1].password, "se cret");
  EXPECT_EQ(resets[1].apiType, "ulvicore");
  EXPECT_EQ(checks.size(), 1u);
  EXPECT_EQ(popups->message(), "tevra.sessions.success.password_reset");
  // The success message stays for 2000 ms before the login page, whereas an accepted invitation
  // goes there at once.
  scheduler.advance(1999ms);
  EXPECT_TRUE(visited.empty());
  scheduler.advance(1ms);
  EXPECT_EQ(visited, Strings{"/login"});

  // Destroying the store is what records "close", so it has to come before the comparison. The
  // four clicks are the two refused forms, the failed reset and the successful one: a click is
  // tracked even when validation stops the form. Only the failure reported by the use case adds an
  // error event.
  store.reset();
  // The events name no token or password.
  EXPECT_EQ(events,
            (Strings{"open reset_password_landing_page", "click reset_password_button", "click reset_password_button",
                     "click reset_password_button", "reset_password_failed: auth.login.reset_password_error",
                     "click reset_password_button", "close"}));
}

// The check's own message has priority; the fixed text is used when the check refuses without
// giving one.
TEST_F(ResetLandingTest, ARefusedTokenShowsTheChecksMessage) {
  checkResult = CheckResetPasswordResult{false, std::string("NO_API_AVAILABLE"), std::nullopt};
  auto store = make("t1", "x");
  store->open();
  EXPECT_EQ(store->validation()->errorMessage, "NO_API_AVAILABLE");
  checkResult = CheckResetPasswordResult{false, std::nullopt, std::nullopt};
  auto other = make("t1", "e");
  other->open();
  EXPECT_EQ(other->validation()->errorMessage, "Invalid reset password token.");
}

}  // namespace
}  // namespace tevra::presentation::features::sessions
