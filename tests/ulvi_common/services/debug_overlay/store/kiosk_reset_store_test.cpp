/*
 * Runs the kiosk reset tab, the kiosk reset dialog and the Security tab stores against fake
 * servers, an in-memory vault and a terminator that records the exit instead of performing it. The
 * fixture owns the shared state: accounts and tokens, login history, signed-in user and fake
 * clients. The make functions wire a store to that state through callbacks, so a test can change
 * the user, an answer or a vault failure after the store exists. A typical test calls provision(),
 * sets the answers, starts an action and moves the scheduler's clock, then compares statuses,
 * requests, remaining keys and exit times.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/async/combinators.h"
#include "base/json/json.h"
#include "tests/ulvi_common/data/sharedpref/memory_secure_backend.h"
#include "tests/ulvi_common/security/secure_storage_fixture.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/user_update_request.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/user.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/user_update_request.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/data/sharedpref/token_store.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/auth/interfaces/api_clients_interface.h"
#include "ulvi_common/domain/store/login/login_history_store.h"
#include "ulvi_common/domain/usecase/kiosk/application_terminator.h"
#include "ulvi_common/domain/usecase/kiosk/update_kiosk_default_organization_use_case.h"
#include "ulvi_common/services/debug_overlay/store/kiosk_reset_dialog_store.h"
#include "ulvi_common/services/debug_overlay/store/kiosk_reset_tab_store.h"
#include "ulvi_common/services/debug_overlay/store/security_tab_store.h"

namespace ulvi::debug_overlay {
namespace {

using base::async::Millis;
using base::async::TimePoint;
using base::json::Json;

// These addresses serve as lookup keys: tokens and kiosk users are stored under them and
// ResetClients compares against them. No request goes out to them.
const std::string kOpenapi = "https://openapi.reset.test";
const std::string kBroker = "https://broker.reset.test";
const std::string kLogistic = "https://logistic.reset.test";
// Stored values the output must never show.
const std::string kSentinel = "S3NTINEL-";

// A test may set one member and keep the other: with answer.status = 403 the reply still takes 100
// ms.
struct Answer {
  Millis latency{100};
  int status = 200;
};

// Sets the status alone and leaves the body as constructed, so a store under test can judge the
// reply only by its status.
template <class T>
rest::Response<T> answered(int status) {
  rest::Response<T> response;
  response.http.status = status;
  return response;
}

// Plays both the logistic server and the broker, which share this client type. The body is
// recorded before the delay and the time after it, so posts also shows a request still in flight,
// while answeredAt holds finished ones. The status is read after the delay, the latency before it.
struct ResetCore : ulvi_api::SwaggerUlvicore {
  ResetCore() : SwaggerUlvicore(nullptr) {}
  Answer answer;
  std::vector<Json> posts;
  std::vector<TimePoint> answeredAt;
  Call<ulvicore::ULVIResponseUser> userPost(ulvicore::UserUpdateRequest body) override {
    posts.push_back(body.toJson());
    co_await base::async::delay(answer.latency);
    answeredAt.push_back(base::async::Scheduler::current().now());
    co_return answered<ulvicore::ULVIResponseUser>(answer.status);
  }
};

// The same fake for the OpenAPI server, needed separately because its client has another base
// class and another return type. The order of recording, waiting and answering matches ResetCore.
struct ResetOpen : ulvi_api::Swagger {
  ResetOpen() : Swagger(nullptr) {}
  Answer answer;
  std::vector<Json> posts;
  std::vector<TimePoint> answeredAt;
  Op<Json> userPost(openapi::UserUpdateRequest body) override {
    posts.push_back(body.toJson());
    co_await base::async::delay(answer.latency);
    answeredAt.push_back(base::async::Scheduler::current().now());
    co_return answered<Json>(answer.status);
  }
};

// Hands out the same three fakes however a caller asks for them: logistic() and
// ulvicoreClient(kLogistic) give one object, so its requests land in one list. An address other
// than the broker's or the logistic server's yields a null client.
struct ResetClients : ApiClientsInterface {
  std::shared_ptr<ResetCore> logisticServer = std::make_shared<ResetCore>();
  std::shared_ptr<ResetCore> broker = std::make_shared<ResetCore>();
  std::shared_ptr<ResetOpen> open = std::make_shared<ResetOpen>();
  std::shared_ptr<ulvi_api::SwaggerUlvicore> logistic() const override { return logisticServer; }
  std::shared_ptr<ulvi_api::Swagger> openapi() const override { return open; }
  std::shared_ptr<ulvi_api::SwaggerUlvicore> ulvicoreClient(const std::string& url) const override {
    if (url == kBroker) return broker;
    if (url == kLogistic) return logisticServer;
    return nullptr;
  }
  // Counts since the fixture was built and is not reset by provision(), so a test that provisions
  // twice must expect the running total.
  std::size_t postCount() const { return logisticServer->posts.size() + broker->posts.size() + open->posts.size(); }
};

// Returns to the caller instead of ending the process, so the state left behind can still be
// checked. The recorded time lets tests measure the exit delay exactly.
struct RecordingTerminator : usecase::ApplicationTerminator {
  std::vector<TimePoint> calls;
  base::async::Task<void> terminate() override {
    calls.push_back(base::async::Scheduler::current().now());
    co_return;
  }
};

std::shared_ptr<User> account(const std::string& oid, const std::string& username, std::optional<int> role,
                              const std::string& organization) {
  Json json{{"oid", oid}, {"username", username}, {"organizationLabel", organization}};
  // An empty role leaves the key out of the JSON altogether instead of writing a null.
  if (role) json["role"] = *role;
  return std::make_shared<User>(User::fromJson(json));
}

UserLoginRecord record(std::string username, std::string organization) {
  UserLoginRecord r;
  r.username = std::move(username);
  r.organizationLabel = std::move(organization);
  return r;
}

// Base of the three groups of tests below. Members are destroyed in reverse order, so history_,
// which is built on a reference to *storage_, goes before storage_.
class KioskResetStoreTest : public tevra::test::SecureStorageTest {
 protected:
  void SetUp() override {
    SecureStorageTest::SetUp();
    logger_.setCategoryStatus("USER", true);
    SourceKeys keys;
    keys.openapi = kOpenapi;
    keys.broker = kBroker;
    keys.logistic = kLogistic;
    keys.usesBroker = true;
    // The override is static state that outlives the fixture, which is why TearDown() takes it
    // back. Otherwise later tests in the same process would see these addresses.
    SourceKeys::setOverride(keys);
    auto o = options();
    // The lambda holds its own reference to the vault and ignores path and key, so whatever
    // backend the storage opens works on the vault_ the tests inspect. Failures switched on in
    // vault_ later therefore reach a storage that is already open.
    o.openEncrypted = [vault = vault_](const std::filesystem::path&, const std::string&) {
      return std::make_unique<tevra::test::MemorySecureBackend>(vault);
    };
    storage_ = makeStorage(std::move(o));
    // The storage must be ready before the token store and the login history are built on it.
    run(storage_->init());
    TokenStore::Options t;
    // Fixes the platform answer, so the token store behaves as on a kiosk whatever machine runs
    // the tests.
    t.isLinuxKiosk = [] { return true; };
    tokens_ = std::make_shared<TokenStore>(storage_, std::move(t));
    history_ = std::make_unique<LoginHistoryStore>(*storage_);
    run(history_->initialize());
  }
  void TearDown() override {
    SourceKeys::setOverride(std::nullopt);
    SecureStorageTest::TearDown();
  }

  // A kiosk with its account on the three servers, the maker's administrator signed in, and secrets stored.
  void provision() {
    // The kiosk has a different oid on each server. A request carrying k-bro was therefore built
    // from the broker's account, and a mix-up between servers shows in the posted JSON.
    tokens_->setKioskUser(kLogistic, account("k-log", "kiosk7", 0, "acme"));
    tokens_->setKioskUser(kBroker, account("k-bro", "kiosk7", 0, "acme"));
    tokens_->setKioskUser(kOpenapi, account("k-open", "kiosk7", 0, "acme"));
    for (const auto& url : {kLogistic, kBroker, kOpenapi}) tokens_->setUserJWT(url, kSentinel + "jwt-" + url);
    user_ = account("a-1", "support", 5, "*");
    // Two logins under different usernames make the two history entries that later tests count.
    run(history_->recordLogin(*user_));
    run(history_->recordLogin(*account("n-1", "kiosk7", 0, "acme")));
    run(storage_->write("user_credentials_support", kSentinel + "cred"));
    run(storage_->write("kiosk_password", kSentinel + "kiosk"));
    // The token setters above are not awaited. Draining the scheduler lets work they may have left
    // finish before a test takes keys() as its baseline.
    scheduler_.runUntilIdle();
  }

  LocalAuthWipe wipe() {
    // The history store is passed as a function that fetches the pointer when it is called, while
    // the fixture remains its owner.
    return LocalAuthWipe{tokens_, storage_, [this] { return history_.get(); }, {}};
  }

  MaintenanceAccess access() {
    MaintenanceAccess a;
    // Reads user_ at each call, so signing someone else in changes the access of a store that is
    // already built.
    a.user = [this] { return user_; };
    // Files the tests write belong to the user running them, so a debug marker made here has the
    // expected owner.
    a.expectedOwner = getuid();
    return a;
  }

  std::unique_ptr<KioskResetTabStore> makeResetTab() {
    // Each call replaces useCase_, but the move callback below keeps its own shared pointer, so a
    // tab made earlier goes on using the use case it was built with.
    useCase_ = std::make_shared<usecase::UpdateKioskDefaultOrganizationUseCase>(
        usecase::UpdateKioskDefaultOrganizationUseCase::Services{clients_, tokens_, terminator_, nullptr, {}});
    KioskResetTabStore::Services s;
    s.isKioskDevice = [this] { return kioskDevice_; };
    s.user = [this] { return user_; };
    s.tokens = tokens_;
    s.move = [useCase = useCase_](usecase::UpdateKioskDefaultOrganizationParams p) {
      return useCase->moveAccount(std::move(p));
    };
    s.wipe = wipe();
    // This lambda is a coroutine and reads its capture from the closure, not from the coroutine
    // frame. The closure must therefore stay alive until the logout has finished, including the
    // 500 ms wait.
    s.logoutUser = [this]() -> base::async::Task<void> {
      ++logouts_;
      // As the application's logout does: the machine's kiosk login comes back and stores its credentials.
      if (reloginAfterLogout_) {
        co_await base::async::delay(Millis(500));
        co_await storage_->write("kiosk_jwt_relogin", kSentinel + "relogin");
      }
    };
    s.terminator = terminator_;
    s.access = access();
    return std::make_unique<KioskResetTabStore>(std::move(s));
  }
  std::vector<std::string> keys() { return run(storage_->listKeys()); }

  void expectNoSecretPrinted() {
    // Searches for the prefix that provision() puts before each secret value. Key names do not
    // contain it and may be printed.
    for (const auto& line : lines_) EXPECT_EQ(line.find(kSentinel), std::string::npos) << line;
  }

  std::shared_ptr<tevra::test::MemoryVault> vault_ = std::make_shared<tevra::test::MemoryVault>();
  std::shared_ptr<KarvoSecureStorage> storage_;
  std::shared_ptr<TokenStore> tokens_;
  std::unique_ptr<LoginHistoryStore> history_;
  std::shared_ptr<ResetClients> clients_ = std::make_shared<ResetClients>();
  std::shared_ptr<RecordingTerminator> terminator_ = std::make_shared<RecordingTerminator>();
  // Null means that nobody is signed in.
  std::shared_ptr<User> user_;
  bool kioskDevice_ = true;
  std::shared_ptr<usecase::UpdateKioskDefaultOrganizationUseCase> useCase_;
  int logouts_ = 0;
  bool reloginAfterLogout_ = false;
};

// ---- the Kiosk Reset tab ----

using KioskResetTabTest = KioskResetStoreTest;

TEST_F(KioskResetTabTest, AMachineWithoutKioskAccountOrTokenFailsWithItsTextAndSendsNothing) {
  struct Case {
    const char* name;
    bool kiosk, kioskUser, jwt;
    std::string text;
  };
  // Each case breaks exactly one precondition and meets the other two, so the text tells which
  // check stopped the reset.
  const std::vector<Case> cases{
      {"desktop", false, true, true, "This functionality is only available on Kiosk devices"},
      {"no kiosk user", true, false, true, "No kiosk user found"},
      {"no JWT", true, true, false, "No admin JWT found to perform stock reset"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the previous case stored. The desktop case sets a kiosk user, and without the
    // logout the "no kiosk user" case would still find it.
    run(tokens_->logout());
    // The reset is only attempted for a user with maintenance access; without it the status would
    // stay empty and no error text would appear.
    user_ = account("a-1", "support", 5, "*");
    kioskDevice_ = c.kiosk;
    if (c.kioskUser) tokens_->setKioskUser(kOpenapi, account("k-open", "kiosk7", 0, "acme"));
    if (c.jwt) tokens_->setUserJWT(kOpenapi, "jwt");
    auto tab = makeResetTab();
    run(tab->performKioskReset());
    EXPECT_EQ(tab->resetStatus(), "❌ Error during kiosk reset: Exception: " + c.text);
    EXPECT_TRUE(tab->statusIsError());
    EXPECT_FALSE(tab->isResetting());
    EXPECT_EQ(clients_->postCount(), 0u);
    EXPECT_TRUE(terminator_->calls.empty());
  }
}

TEST_F(KioskResetTabTest, OneAcceptanceWipesEverythingAndEndsTwoSecondsLater) {
  provision();
  // Only the broker accepts, and it answers last. This shows that one 200 out of three is enough
  // and that the refusals at 100 and 200 ms do not end the attempt early.
  clients_->logisticServer->answer = {Millis(100), 500};
  clients_->broker->answer = {Millis(300), 200};
  clients_->open->answer = {Millis(200), 500};
  reloginAfterLogout_ = true;
  auto tab = makeResetTab();
  const TimePoint start = scheduler_.now();
  // The checks before run() rely on the call running up to its first suspension, by which time the
  // requests have been sent.
  auto running = tab->performKioskReset();
  EXPECT_TRUE(tab->isResetting());
  EXPECT_EQ(clients_->open->posts, (std::vector<Json>{{{"oid", "k-open"}, {"organizationLabel", "karvo"}}}));
  run(std::move(running));

  ASSERT_EQ(terminator_->calls.size(), 1u) << tab->resetStatus();
  // The requests overlap, so they cost the slowest 300 ms and not the sum of 600 ms. The relogin
  // adds 500 ms, and the exit delay starts only after that.
  EXPECT_EQ(terminator_->calls[0] - start, Millis(300) + Millis(500) + KioskResetTabStore::kExitDelay);
  EXPECT_EQ(tab->resetStatus(),
            "✅ Kiosk successfully reset to stock!\nThe device has been reset and is ready for new configuration.");
  // The relogin writes kiosk_jwt_relogin during the logout, so the storage can end up empty only
  // if keys are removed after the logout has finished.
  EXPECT_TRUE(keys().empty());
  EXPECT_TRUE(history_->sortedLoginHistory().empty());
  EXPECT_TRUE(tokens_->kioskUsers().empty());
  EXPECT_EQ(logouts_, 1);
  expectNoSecretPrinted();
}

TEST_F(KioskResetTabTest, ThreeRefusalsKeepEverythingAndTheApplication) {
  provision();
  clients_->logisticServer->answer.status = 403;
  clients_->broker->answer.status = 500;
  clients_->open->answer.status = 404;
  const auto before = keys();
  auto tab = makeResetTab();
  run(tab->performKioskReset());
  // Waits longer than the exit delay, so an exit that was merely postponed would be recorded
  // before the check below.
  scheduler_.advance(Millis(10000));

  EXPECT_EQ(tab->resetStatus(),
            "❌ Error during kiosk reset: Stock reset failed: Logistic: FAILED with status 403; Broker: FAILED with "
            "status 500; OpenAPI: FAILED with status 404");
  EXPECT_EQ(keys(), before);
  EXPECT_EQ(history_->sortedLoginHistory().size(), 2u);
  EXPECT_TRUE(terminator_->calls.empty());
  EXPECT_FALSE(tab->isResetting());
  EXPECT_TRUE(tab->canReset());
}

TEST_F(KioskResetTabTest, ASecondPressWhileRunningAndAPressWithoutAccessDoNothing) {
  provision();
  auto tab = makeResetTab();
  auto first = tab->performKioskReset();
  run(tab->performKioskReset());
  // One request per server. A second press that got through would make it six.
  EXPECT_EQ(clients_->postCount(), 3u);
  EXPECT_FALSE(tab->canReset());
  run(std::move(first));
  EXPECT_EQ(terminator_->calls.size(), 1u);

  // A nurse has no maintenance access: the button is off and a press sends nothing.
  provision();
  user_ = account("n-2", "nurse", 2, "acme");
  auto other = makeResetTab();
  EXPECT_FALSE(other->canReset());
  run(other->performKioskReset());
  // Still the three requests of the first reset, so the nurse's press added none.
  EXPECT_EQ(clients_->postCount(), 3u);
  EXPECT_TRUE(other->resetStatus().empty());
}

TEST_F(KioskResetTabTest, AWipeThatLeavesAKeyIsShownAndPreventsTheExit) {
  provision();
  // Switched on after provision(), so the secrets are in place before the vault starts to fail.
  vault_->failClear = true;
  vault_->failingKeys.insert("kiosk_password");
  auto tab = makeResetTab();
  run(tab->performKioskReset());
  scheduler_.advance(Millis(10000));
  EXPECT_TRUE(tab->statusIsError());
  EXPECT_NE(tab->resetStatus().find("❌ Error during kiosk reset: "), std::string::npos);
  EXPECT_TRUE(terminator_->calls.empty());
  expectNoSecretPrinted();
}

// ---- the kiosk reset dialog ----

class KioskResetDialogTest : public KioskResetStoreTest {
 protected:
  std::unique_ptr<KioskResetDialogStore> makeDialog() {
    // The third service keeps its default value; the dialog works on the same clients, tokens and
    // terminator as the reset tab.
    return std::make_unique<KioskResetDialogStore>(KioskResetDialogStore::Services{clients_, tokens_, {}, terminator_});
  }
  using Rows = std::vector<ApiCallStatus>;
  // The order is logistic, broker, OpenAPI, which is also the order in which the dialog sends its
  // requests. Comparing whole vectors checks the three rows at once.
  static Rows rows(const KioskResetDialogStore& d) { return {d.logisticStatus(), d.brokerStatus(), d.openapiStatus()}; }
};

// Unlike the tab, the dialog waits for each answer before sending the next request. With the
// default latency, logistic ends at 100 ms, the broker at 200 ms and OpenAPI at 300 ms, and the
// exit delay counts from that last answer.
TEST_F(KioskResetDialogTest, RowsTurnGreenOneAfterTheOtherAndTheProgramEndsFiveSecondsAfterTheLast) {
  provision();
  auto dialog = makeDialog();
  using S = ApiCallStatus;
  auto running = dialog->performReset();
  EXPECT_EQ(rows(*dialog), (Rows{S::loading, S::pending, S::pending}));
  // An empty list proves that the broker has not been asked yet, not just that its row still says
  // pending.
  EXPECT_TRUE(clients_->broker->posts.empty());
  scheduler_.advance(Millis(100));
  EXPECT_EQ(rows(*dialog), (Rows{S::success, S::loading, S::pending}));
  scheduler_.advance(Millis(100));
  EXPECT_EQ(rows(*dialog), (Rows{S::success, S::success, S::loading}));
  EXPECT_EQ(clients_->broker->posts, (std::vector<Json>{{{"oid", "k-bro"}, {"organizationLabel", "karvo"}}}));
  run(std::move(running));
  EXPECT_EQ(rows(*dialog), (Rows{S::success, S::success, S::success}));
  ASSERT_EQ(terminator_->calls.size(), 1u);
  EXPECT_EQ(terminator_->calls[0] - clients_->open->answeredAt.at(0), KioskResetDialogStore::kExitDelay);
}

TEST_F(KioskResetDialogTest, OnlyStatus200IsASuccessAndWithoutOneTheDialogOffersClose) {
  using S = ApiCallStatus;
  struct Case {
    const char* name;
    int logistic, broker, open;
    Rows rows;
    bool ends;
  };
  // The codes 201 and 204 count as errors although HTTP classes them as successes. In the first
  // case the two 200 answers still end the program; in the second there is none, so the dialog
  // stays and can be closed.
  const std::vector<Case> cases{
      {"a 201", 200, 201, 200, {S::success, S::error, S::success}, true},
      {"all errors", 500, 204, 403, {S::error, S::error, S::error}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    provision();
    // The cases share one fixture, so the exit recorded by the first would otherwise be counted in
    // the second.
    terminator_->calls.clear();
    clients_->logisticServer->answer.status = c.logistic;
    clients_->broker->answer.status = c.broker;
    clients_->open->answer.status = c.open;
    auto dialog = makeDialog();
    run(dialog->performReset());
    scheduler_.advance(Millis(10000));
    EXPECT_EQ(rows(*dialog), c.rows);
    EXPECT_EQ(terminator_->calls.size(), c.ends ? 1u : 0u);
    EXPECT_EQ(dialog->canClose(), !c.ends);
  }
}

TEST_F(KioskResetDialogTest, WithoutTokenTheRowsStayPendingAndNothingIsSent) {
  // Skips provision() on purpose of the case: a kiosk user exists but no token does, so the error
  // appears in errorText() while the rows remain untouched.
  tokens_->setKioskUser(kOpenapi, account("k-open", "kiosk7", 0, "acme"));
  auto dialog = makeDialog();
  run(dialog->performReset());
  scheduler_.advance(Millis(10000));
  using S = ApiCallStatus;
  EXPECT_EQ(rows(*dialog), (Rows{S::pending, S::pending, S::pending}));
  EXPECT_EQ(dialog->errorText(), std::optional<std::string>("Exception: No admin JWT found"));
  EXPECT_TRUE(dialog->canClose());
  EXPECT_EQ(clients_->postCount(), 0u);
  EXPECT_TRUE(terminator_->calls.empty());
}

// ---- the Security tab ----

class SecurityTabTest : public KioskResetStoreTest {
 protected:
  std::unique_ptr<SecurityTabStore> makeTab() {
    SecurityTabStore::Services s;
    s.user = [this] { return user_; };
    s.isLoggedIn = [this] { return user_ != nullptr; };
    s.tokens = tokens_;
    s.sortedLoginHistory = [this] { return history_->sortedLoginHistory(); };
    s.clearUserData = [this](std::string username) { return history_->clearUserData(std::move(username)); };
    s.clearAllHistory = [this] { return history_->clearAllHistory(); };
    s.wipe = wipe();
    // Clearing user_ also turns isLoggedIn false and changes what the access check sees, since
    // those callbacks read the same member.
    s.resetUserStore = [this] { user_ = nullptr; };
    // Folds the success flag into the text, so one string comparison covers both the kind of
    // notice and its wording.
    s.notify = [this](SecurityTabStore::Notice n) { notices_.push_back((n.success ? "green: " : "red: ") + n.text); };
    // Answers for the confirmation dialog with the value confirm_ has when the question is asked.
    s.confirmDelete = [this](UserLoginRecord) -> base::async::Task<bool> { co_return confirm_; };
    s.terminator = terminator_;
    s.access = access();
    return std::make_unique<SecurityTabStore>(std::move(s));
  }
  std::vector<std::string> notices_;
  bool confirm_ = true;
};

TEST_F(SecurityTabTest, TheWipeLogsKeyNamesAndCountOnlyAndEndsTheApplication) {
  provision();
  // Taken before the wipe, because the first logged total must equal this count and the second
  // must be 0.
  const auto before = keys();
  auto tab = makeTab();
  run(tab->clearKioskAuthentication());
  EXPECT_TRUE(printed("🔍 SECURITY_TAB: Total entries in secure storage: " + std::to_string(before.size())));
  EXPECT_TRUE(printed("🔍 SECURITY_TAB: KEY=\"kiosk_password\""));
  EXPECT_TRUE(printed("🔍 SECURITY_TAB: Total entries in secure storage: 0"));
  expectNoSecretPrinted();
  EXPECT_TRUE(keys().empty());
  EXPECT_EQ(user_, nullptr);
  EXPECT_EQ(
      notices_,
      (std::vector<std::string>{"green: All authentication data cleared successfully. Restarting application..."}));
  EXPECT_EQ(terminator_->calls.size(), 1u);
}

TEST_F(SecurityTabTest, ARefusedDeleteIsAnErrorAndTheApplicationKeepsRunning) {
  provision();
  vault_->failClear = true;
  vault_->failingKeys.insert("kiosk_password");
  auto tab = makeTab();
  run(tab->clearKioskAuthentication());
  scheduler_.advance(Millis(10000));
  ASSERT_EQ(notices_.size(), 1u);
  // Searching backwards from position 0 gives 0 only if the text starts with this prefix. The rest
  // of the message is left open.
  EXPECT_EQ(notices_[0].rfind("red: Error clearing authentication: ", 0), 0u) << notices_[0];
  EXPECT_TRUE(printed("KEY=\"kiosk_password\""));
  EXPECT_TRUE(terminator_->calls.empty());
  expectNoSecretPrinted();
}

TEST_F(SecurityTabTest, TheLongPressWipesOnlyWhenHeldTwoSeconds) {
  provision();
  auto tab = makeTab();
  tab->pressStarted();
  // Released 100 ms short of two seconds. The 5000 ms that follow show that the release cancelled
  // the timer and did not just delay it.
  scheduler_.advance(Millis(1900));
  tab->pressReleased();
  scheduler_.advance(Millis(5000));
  EXPECT_FALSE(keys().empty());
  EXPECT_TRUE(notices_.empty());

  tab->pressStarted();
  // pressStarted() returns no task to run, so the clock drives the wipe: 2000 ms reach the
  // threshold, draining the scheduler lets the storage work finish, and 3000 ms more cover the
  // exit delay.
  scheduler_.advance(Millis(2000));
  scheduler_.runUntilIdle();
  scheduler_.advance(Millis(3000));
  EXPECT_TRUE(keys().empty());
  EXPECT_EQ(terminator_->calls.size(), 1u);
}

TEST_F(SecurityTabTest, DeletingAUserGoesByUsernameAndNeverDeletesTheCurrentOne) {
  provision();
  auto tab = makeTab();
  // The current user's username in another organization is the same person's data.
  run(tab->deleteIndividualUser(record("support", "acme")));
  // The signed-in user is support with organization "*", the record says support in acme. The
  // username alone decides, so the deletion is refused.
  EXPECT_EQ(notices_, (std::vector<std::string>{"red: Cannot delete yourself while logged in"}));
  EXPECT_TRUE(run(storage_->read("user_credentials_support")).has_value());

  notices_.clear();
  // A declined confirmation is not an error: no notice appears and both history entries stay.
  confirm_ = false;
  run(tab->deleteIndividualUser(record("kiosk7", "acme")));
  EXPECT_TRUE(notices_.empty());
  EXPECT_EQ(history_->sortedLoginHistory().size(), 2u);

  confirm_ = true;
  run(tab->deleteIndividualUser(record("kiosk7", "acme")));
  EXPECT_EQ(notices_, (std::vector<std::string>{"green: User kiosk7@acme deleted successfully"}));
  EXPECT_EQ(history_->sortedLoginHistory().size(), 1u);

  notices_.clear();
  vault_->failingKeys.insert("user_pin_support");
  // The new user has the same role and organization as support, so access remains, while support
  // is now just another entry in the history. One key of that entry that cannot be deleted must
  // turn the whole clearing into an error.
  user_ = account("a-2", "other-admin", 5, "*");
  run(tab->clearLoginHistory());
  EXPECT_EQ(notices_.size(), 1u);
  EXPECT_EQ(notices_.at(0).rfind("red: Error clearing login history: ", 0), 0u);
}

TEST_F(SecurityTabTest, ClearingControlsNeedMaintenanceAccess) {
  struct Case {
    const char* name;
    std::shared_ptr<User> user;
    bool marker;
    bool allowed;
  };
  // Access comes either from the user, here role 5 with organization "*", or from the marker file,
  // which works even with nobody signed in.
  const std::vector<Case> cases{
      {"nobody", nullptr, false, false},
      {"nurse", account("n-1", "nurse", 2, "acme"), false, false},
      {"maker administrator", account("a-1", "support", 5, "*"), false, true},
      {"debug marker", nullptr, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto marker = root() / "root" / ".karvo_debug";
    // Removing a file that does not exist is no error, so this is fine in the first case and keeps
    // the cases independent of their order.
    std::filesystem::remove(marker);
    if (c.marker) {
      std::filesystem::create_directories(marker.parent_path());
      writeRaw(marker, "");
      // Replaces the mode with read and write for the owner only, whatever the umask gave the new
      // file.
      std::filesystem::permissions(marker, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }
    user_ = c.user;
    EXPECT_EQ(makeTab()->canClear(), c.allowed);
    EXPECT_EQ(makeResetTab()->canReset(), c.allowed);
  }
}

TEST(SecurityTabText, TimesAndPreviews) {
  using std::chrono::seconds;
  // The largest unit that fits at least once is used and its count is rounded down: 45 days give 1
  // month, 25 hours give 1 day and 90 seconds give 1 minute. Below a minute the text is "Just
  // now".
  EXPECT_EQ(formatTimeAgo(seconds(400L * 86400)), "1 year ago");
  EXPECT_EQ(formatTimeAgo(seconds(45L * 86400)), "1 month ago");
  EXPECT_EQ(formatTimeAgo(seconds(25L * 3600)), "1 day ago");
  EXPECT_EQ(formatTimeAgo(seconds(2L * 3600)), "2 hours ago");
  EXPECT_EQ(formatTimeAgo(seconds(90)), "1 minute ago");
  EXPECT_EQ(formatTimeAgo(seconds(30)), "Just now");
  // The preview keeps at most the first 15 characters. The dots are added even when nothing was
  // cut, as with this token of 10 characters; the next one has 19 and loses its last four.
  EXPECT_EQ(tokenPreview("0123456789"), "0123456789...");
  EXPECT_EQ(tokenPreview("0123456789abcdefXYZ"), "0123456789abcde...");
}

}  // namespace
}  // namespace ulvi::debug_overlay
