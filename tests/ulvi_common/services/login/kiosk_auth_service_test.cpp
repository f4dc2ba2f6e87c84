/*
 * Runs the kiosk authentication service end to end against a local HTTP server, with real
 * encryption and an in-memory secure storage. A check logs in with stored credentials when there
 * are some, and otherwise, or when they are refused, asks the discover route for encrypted ones
 * and logs in with those. The fixture owns the storage, tokens, syncer counters and server, so
 * services made in one test see what earlier ones left behind. Tests set the server's replies
 * first, pump the returned task to its end, then compare requests, stored values, status and log
 * lines.
 */
#include "ulvi_common/services/login/kiosk_auth_service.h"

#include <gtest/gtest.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/completer.h"
#include "base/crypto/encoding.h"
#include "base/json/json.h"
#include "base/net/soup_http_client.h"
#include "tests/support/net/fake_server.h"
#include "tests/ulvi_common/services/login/login_services_fixture.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/data/sharedpref/shared_preference_helper.h"
#include "ulvi_common/data/sharedpref/token_store.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/auth/interfaces/karvo_data_syncer_store_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/login_api_clients_interface.h"
#include "ulvi_common/domain/usecase/auth/login_kiosk_case_impl.h"
#include "ulvi_common/security/password_manager.h"

namespace ulvi::test {
namespace {

using base::json::Json;
using tevra::test::FakeServer;
using tevra::test::Reply;

// Made at run time, once per program: no private key lives in the tree.
EVP_PKEY* machineKey() {
  // One key serves the whole program, so the private half written to the test's home folder
  // matches the public half encryptedFor() uses. It also avoids generating a 2048-bit key for each
  // test.
  static std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_RSA_gen(2048), &EVP_PKEY_free);
  return key.get();
}

// Gives the key in the traditional PEM form, without a passphrase since the cipher argument is
// null.
std::string pkcs1Pem(EVP_PKEY* key) {
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
  PEM_write_bio_PrivateKey_traditional(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr);
  char* data = nullptr;
  const long n = BIO_get_mem_data(bio.get(), &data);
  // The data pointer refers to memory the BIO owns, so the text is copied out before the BIO is
  // freed on return.
  return std::string(data, static_cast<std::size_t>(n));
}

// What the core server sends back: the credentials under RSA-OAEP with SHA-256, in Base64.
std::string encryptedFor(EVP_PKEY* key, const std::string& plain) {
  std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr),
                                                                  &EVP_PKEY_CTX_free);
  EVP_PKEY_encrypt_init(ctx.get());
  // OpenSSL accepts the OAEP digest once the padding mode is OAEP, so this call has to come before
  // the next two.
  EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_OAEP_PADDING);
  EVP_PKEY_CTX_set_rsa_oaep_md(ctx.get(), EVP_sha256());
  EVP_PKEY_CTX_set_rsa_mgf1_md(ctx.get(), EVP_sha256());
  std::size_t len = 0;
  const auto* in = reinterpret_cast<const unsigned char*>(plain.data());
  // With a null output this call just reports the buffer size, 256 bytes for a 2048-bit key. OAEP
  // with SHA-256 leaves room for 256 - 2*32 - 2 = 190 bytes of plain text, so the credentials JSON
  // has to stay within that.
  EVP_PKEY_encrypt(ctx.get(), nullptr, &len, in, plain.size());
  std::vector<unsigned char> out(len);
  EVP_PKEY_encrypt(ctx.get(), out.data(), &len, in, plain.size());
  out.resize(len);
  return base::crypto::base64Encode(out);
}

std::shared_ptr<base::net::HttpClient> loopbackHttp() {
  base::net::SoupHttpClientOptions options;
  // Keeps requests to the local server from being sent through a proxy configured on the machine
  // running the tests.
  options.useSystemProxy = false;
  return std::make_shared<base::net::SoupHttpClient>(options);
}

// Offers a logistic client and null for the other two servers, so one successful check makes
// exactly one login request. The client is looked up on each call, which lets a test swap it under
// a running service.
struct LogisticOnly : LoginApiClientsInterface {
  std::shared_ptr<ulvi_api::SwaggerUlvicore> client;
  std::shared_ptr<ulvi_api::UlvicoreAccountOperations> logistic() const override { return client; }
  std::shared_ptr<ulvi_api::UlvicoreAccountOperations> broker() const override { return nullptr; }
  std::shared_ptr<ulvi_api::OpenApiOperations> openapi() const override { return nullptr; }
};

// Stands in for the data syncers and counts the calls, so tests can tell a first start from a
// restart and can hold the first load open.
struct CountingSyncers : KarvoDataSyncerStoreInterface {
  int initialized = 0;
  int restarted = 0;
  int waited = 0;
  base::async::Task<void> initialize() override {
    ++initialized;
    co_return;
  }
  void logout() override {}
  base::async::Task<void> restartSyncers() override {
    ++restarted;
    co_return;
  }
  // Set: the first load waits for the test.
  std::optional<base::async::Completer<void>> loadHold;
  base::async::Task<void> waitInitialLoad(StatusCallback) override {
    // Counted before the wait, so a test can see that the load has begun while it is still held.
    ++waited;
    if (loadHold) co_await loadHold->future();
  }
  std::size_t syncerCount() const override { return 0; }
  std::vector<std::string> syncerTypeNames() const override { return {}; }
};

constexpr std::string_view kDiscoverPath = "/logistic/kiosk/discover";
constexpr std::string_view kLoginPath = "/logistic/user/authenticate";
constexpr std::string_view kSecret = "Kiosk-Pw-7!q";

// Builds the service with its real token store, preferences and login case, and replaces the
// device information, credential sync and syncers with small local versions. The callbacks capture
// the fixture, so a service must not outlive its test.
class KioskAuthServiceTest : public LoginServicesTest {
 protected:
  KioskAuthServiceTest() {
    // Has to be in place before a check, because discovered credentials can be read only with this
    // private key.
    write("/home/test/.ssh/id_rsa_private.pem", pkcs1Pem(machineKey()), 0600);
    logisticUrl_ = server_.url("/logistic");
    SourceKeys keys;
    keys.logistic = logisticUrl_;
    keys_ = keys;
    TokenStore::Options tokenOptions;
    // Reads keys_ at the time of the call, so a server a test adds later is seen by the token
    // store too.
    tokenOptions.serverKeys = [this] { return keys_; };
    tokenOptions.isLinuxKiosk = [] { return true; };
    tokens_ = std::make_shared<TokenStore>(storage_, std::move(tokenOptions));
    preferences_ = std::make_shared<SharedPreferenceHelper>(
        pump(SharedPreferenceHelper::openPreferences(root_ / "prefs" / "shared_preferences.json")));
    useClientAt(logisticUrl_);
    // The default login answer, accepted whatever the password. It names the organization "home"
    // while the kiosk asks for "*", which lets tests tell the two labels apart.
    server_.route("POST", std::string(kLoginPath),
                  Reply::json(R"({"data":{"username":"kiosk-7","oid":"k7","role":0,"organizationLabel":"home",)"
                              R"("jwt":"jwt-kiosk-7"}})"));
  }

  // Points later requests at another address. Services already made follow along, because they
  // fetch the client through api_ instead of keeping their own.
  void useClientAt(const std::string& url) {
    api_->client = ulvi_api::SwaggerUlvicore::create(url, loopbackHttp(), {});
  }

  // Encrypts the given JSON for the machine key and serves it as the discover answer. Tests call
  // it again in mid-run to change what the next discovery gets.
  void answerDiscoverWith(const std::string& credentialsJson) {
    server_.route("PUT", std::string(kDiscoverPath),
                  Reply::json(Json{{"data", encryptedFor(machineKey(), credentialsJson)}, {"status", 200}}.dump()));
  }

  // Every service made here shares the fixture's storage, tokens and syncers, so a second one
  // behaves like a restart on the same machine.
  std::unique_ptr<KioskAuthService> makeService() {
    LoginKioskCaseOptions loginOptions;
    loginOptions.serverKeys = [this] { return keys_; };
    loginOptions.readUser = [this](const Json& data) { return User::fromJson(data, *storage_, passwords_); };
    KioskAuthServiceDeps deps;
    deps.storage = storage_;
    deps.tokenStore = tokens_;
    deps.loginKioskCase = std::make_shared<LoginKioskCaseImpl>(api_, tokens_, preferences_, std::move(loginOptions));
    deps.syncers = syncers_;
    deps.logistic = [this]() -> std::shared_ptr<ulvi_api::UlvicoreAccountOperations> { return api_->client; };
    deps.deviceInfo = []() -> base::async::Task<Json> {
      // The null address stands for a machine without a known IP, which must not stop discovery.
      co_return Json{{"hostname", "kiosk-1"}, {"duid", "duid-1"}, {"serialNumber", "SN-1"}, {"ip", nullptr}};
    };
    deps.syncCredentials = [this](std::string username, std::string, std::string userId,
                                  std::string label) -> base::async::Task<bool> {
      // Leaves the password out, so an entry reads like "kiosk-7|u-7|*".
      synced_.push_back(username + "|" + userId + "|" + label);
      co_return true;
    };
    deps.setKioskable = [this](bool value) { kioskable_ = value; };
    deps.serverKeys = [this] { return keys_; };
    return std::make_unique<KioskAuthService>(std::move(deps));
  }

  // Fills the map behind the secure storage directly, leaving the state of a kiosk that logged in
  // on an earlier run.
  void storeCredentials() {
    (*values_)["kiosk_auth_token"] = "stored-credentials";
    (*values_)["kiosk_username"] = "kiosk-7";
    (*values_)["kiosk_password"] = std::string(kSecret);
    (*values_)["kiosk_organizationLabel"] = "*";
  }
  // Counts requests since the server's record was last cleared, or since the test began.
  std::size_t discovers() const { return server_.requestsTo(std::string(kDiscoverPath)).size(); }
  std::size_t logins() const { return server_.requestsTo(std::string(kLoginPath)).size(); }

  FakeServer server_;
  std::string logisticUrl_;
  SourceKeys keys_;
  std::shared_ptr<TokenStore> tokens_;
  std::shared_ptr<SharedPreferenceHelper> preferences_;
  // Binds to the storage the base class constructor has already created, so that constructor must
  // not leave storage_ empty.
  PasswordManager passwords_{*storage_};
  std::shared_ptr<LogisticOnly> api_ = std::make_shared<LogisticOnly>();
  std::shared_ptr<CountingSyncers> syncers_ = std::make_shared<CountingSyncers>();
  std::vector<std::string> synced_;
  bool kioskable_ = false;
};

TEST_F(KioskAuthServiceTest, AFreshKioskDiscoversLogsInForAnyOrganizationAndLaterReusesTheStoredCredentials) {
  answerDiscoverWith(R"({"username":"kiosk-7","password":"Kiosk-Pw-7!q","userId":"u-7"})");
  auto service = makeService();

  EXPECT_TRUE(pump(service->checkAuthentication()));
  EXPECT_EQ(service->status(), AuthStatus::authenticated);
  EXPECT_FALSE(service->isLoading());
  const auto discover = server_.requestsTo(std::string(kDiscoverPath));
  ASSERT_EQ(discover.size(), 1u);
  EXPECT_EQ(discover[0].method, "PUT");
  const Json sent = Json::parse(discover[0].body);
  EXPECT_EQ(sent["duid"], "duid-1");
  EXPECT_EQ(sent["serialNumber"], "SN-1");
  ASSERT_EQ(logins(), 1u);
  // The wildcard is what goes out and what gets stored further down; the "home" in the login
  // answer does not replace it.
  EXPECT_EQ(Json::parse(server_.requestsTo(std::string(kLoginPath))[0].body)["organizationLabel"], "*");
  EXPECT_EQ(synced_, (std::vector<std::string>{"kiosk-7|u-7|*"}));
  EXPECT_EQ(stored("kiosk_username"), "kiosk-7");
  EXPECT_EQ(stored("kiosk_password"), std::string(kSecret));
  EXPECT_EQ(stored("kiosk_organizationLabel"), "*");
  EXPECT_EQ(stored("kiosk_auth_token"), "stored-credentials");
  EXPECT_EQ(tokens_->getKioskJWT(logisticUrl_), "jwt-kiosk-7");
  EXPECT_TRUE(kioskable_);
  EXPECT_EQ(syncers_->initialized, 1);
  EXPECT_EQ(syncers_->waited, 1);
  // This line is printed once the wait on the syncers' first load is over.
  EXPECT_TRUE(printed("AuthService: Initial load completed (fallback)"));

  // The next check logs in with what was kept, without announcing the machine again.
  EXPECT_TRUE(pump(service->checkAuthentication()));
  // Still one discovery but two logins: the second check signs in again with the stored name and
  // password, even though a JWT is already held.
  EXPECT_EQ(discovers(), 1u);
  EXPECT_EQ(logins(), 2u);
  EXPECT_TRUE(printed("AuthService: JWT found in storage."));
  // Searches the whole captured output, so a leak in any line counts, not just in the lines about
  // logging in.
  EXPECT_FALSE(printedText().find(std::string(kSecret)) != std::string::npos) << "the password reached the log";
  EXPECT_FALSE(printed("jwt-kiosk-7"));
}

// A kiosk restarted while its servers are down or refuse everything (a 401 storm, a 403 or 429 blip) keeps what
// it logs in with: discovery fails the same way, and the next check once the server answers again gets in.
TEST_F(KioskAuthServiceTest, StoredCredentialsSurviveAFailedStartAndLogInOnceTheServerAnswersAgain) {
  struct Case {
    const char* name;
    int status;  // 0: nobody listens
  };
  const std::string kioskLogin =
      R"({"data":{"username":"kiosk-7","oid":"k7","role":0,"organizationLabel":"home","jwt":"jwt-kiosk-7"}})";
  for (const Case c : {Case{"unreachable", 0}, Case{"401 storm", 401}, Case{"forbidden", 403}, Case{"429", 429}}) {
    SCOPED_TRACE(c.name);
    // Gives each case the same starting point, whatever the previous one left in storage.
    storeCredentials();
    // The counts below are per case, so requests from the previous one have to go.
    server_.clearRequests();
    if (c.status) {
      useClientAt(logisticUrl_);
      server_.route("POST", std::string(kLoginPath), Reply::json(R"({"message":"refused"})", c.status));
      server_.route("PUT", std::string(kDiscoverPath), Reply::json(R"({"message":"refused"})", c.status));
    } else {
      // Lives only to the end of this block. Its address was real a moment ago, but nothing
      // listens there once the object is destroyed, so connecting fails.
      FakeServer gone;
      const std::string deadUrl = gone.url("/logistic");
      useClientAt(deadUrl);
    }
    auto service = makeService();
    // The stored login is tried first and refused, then discovery is tried and refused as well,
    // and the check ends with false.
    EXPECT_FALSE(pump(service->checkAuthentication()));
    // Discovery was the fallback and gave nothing usable.
    EXPECT_EQ(service->status(), AuthStatus::failed_discover);
    // In the unreachable case the requests go to the dead address, so server_ has nothing to
    // count.
    if (c.status) {
      EXPECT_EQ(logins(), 1u);
      EXPECT_EQ(discovers(), 1u);
    }
    // Deleting these on a refusal would leave the kiosk dependent on discovery after a short
    // outage.
    EXPECT_EQ(stored("kiosk_auth_token"), "stored-credentials");
    EXPECT_EQ(stored("kiosk_username"), "kiosk-7");
    EXPECT_EQ(stored("kiosk_password"), std::string(kSecret));
    EXPECT_EQ(stored("kiosk_organizationLabel"), "*");

    // The server is back: the same service's next check logs in with them, without discovering.
    useClientAt(logisticUrl_);
    // Only the login route recovers. In the refusing cases the discover route still refuses, so
    // success here must come from the stored credentials.
    server_.route("POST", std::string(kLoginPath), Reply::json(kioskLogin));
    server_.clearRequests();
    EXPECT_TRUE(pump(service->checkAuthentication()));
    EXPECT_EQ(service->status(), AuthStatus::authenticated);
    EXPECT_EQ(discovers(), 0u);
    ASSERT_EQ(logins(), 1u);
    EXPECT_EQ(Json::parse(server_.requestsTo(std::string(kLoginPath))[0].body)["password"], std::string(kSecret));
    EXPECT_EQ(tokens_->getKioskJWT(logisticUrl_), "jwt-kiosk-7");
  }
  // Looked for after all four cases, so it covers each failed start as well as each recovery.
  EXPECT_FALSE(printed("Stored JWT is invalid/expired. Deleting."));
}

// Refused stored credentials give way only to discovered ones the servers accept.
TEST_F(KioskAuthServiceTest, RefusedStoredCredentialsAreReplacedByWorkingDiscoveredOnes) {
  storeCredentials();
  // The account was re-provisioned: the old password is refused, the new one works.
  server_.route("POST", std::string(kLoginPath), [](const tevra::test::RecordedRequest& request) {
    // Decides by password alone: the stored "Kiosk-Pw-7!q" and the discovered "Still-Wrong" both
    // get 401, and "New-Pw-8" gets in.
    if (Json::parse(request.body)["password"] != "New-Pw-8") return Reply::json(R"({"message":"refused"})", 401);
    return Reply::json(R"({"data":{"username":"kiosk-8","oid":"k8","role":0,"organizationLabel":"home",)"
                       R"("jwt":"jwt-kiosk-8"}})");
  });
  // Discovered credentials the servers refuse too leave the stored ones in place.
  answerDiscoverWith(R"({"username":"kiosk-8","password":"Still-Wrong"})");
  auto service = makeService();
  EXPECT_FALSE(pump(service->checkAuthentication()));
  // failed rather than failed_discover, because discovery did give a complete name and password
  // and it was the login with them that was refused.
  EXPECT_EQ(service->status(), AuthStatus::failed);
  EXPECT_EQ(stored("kiosk_username"), "kiosk-7");
  EXPECT_EQ(stored("kiosk_password"), std::string(kSecret));
  EXPECT_EQ(stored("kiosk_auth_token"), "stored-credentials");

  answerDiscoverWith(R"({"username":"kiosk-8","password":"New-Pw-8"})");
  // The stored login is refused once more, then discovery yields the new password and the login
  // succeeds. Only now are the stored name and password replaced.
  EXPECT_TRUE(pump(service->checkAuthentication()));
  EXPECT_EQ(service->status(), AuthStatus::authenticated);
  EXPECT_EQ(stored("kiosk_username"), "kiosk-8");
  EXPECT_EQ(stored("kiosk_password"), "New-Pw-8");
  EXPECT_EQ(stored("kiosk_organizationLabel"), "*");
  EXPECT_EQ(stored("kiosk_auth_token"), "stored-credentials");
  EXPECT_EQ(tokens_->getKioskJWT(logisticUrl_), "jwt-kiosk-8");
}

TEST_F(KioskAuthServiceTest, UnusableDiscoveryAnswersFailTheCheck) {
  struct Case {
    const char* name;
    Reply reply;
    AuthStatus expected;
  };
  // 256 bytes is the length of a real ciphertext for a 2048-bit key, so the first case fails at
  // decryption and not for its size. An answer that cannot be decrypted ends as failed, while one
  // without data or without a password ends as failed_discover.
  const Case cases[] = {
      {"not for this machine", Reply::json(Json{{"data", base::crypto::base64Encode(std::string(256, 'x'))}}.dump()),
       AuthStatus::failed},
      {"no password", Reply::json(Json{{"data", encryptedFor(machineKey(), R"({"username":"kiosk-7"})")}}.dump()),
       AuthStatus::failed_discover},
      {"no data", Reply::json(R"({"status":200})"), AuthStatus::failed_discover},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server_.route("PUT", std::string(kDiscoverPath), c.reply);
    auto service = makeService();
    EXPECT_FALSE(pump(service->checkAuthentication()));
    EXPECT_EQ(service->status(), c.expected);
    // A half-complete answer must leave nothing behind, or the next check would take it for a
    // stored login.
    EXPECT_EQ(stored("kiosk_username"), std::nullopt);
  }
  // Covers all three cases together, since the request record is not cleared between them.
  EXPECT_EQ(logins(), 0u);
}

// The discovery's log lines name the machine only by the ends of its identifiers, and a refused discovery's
// answer is logged as an error body (cut, secrets masked), not whole.
TEST_F(KioskAuthServiceTest, TheDiscoveryLogsNoFullIdentityNorTheWholeErrorBody) {
  server_.route("PUT", std::string(kDiscoverPath),
                Reply::json(R"({"error":"boom","token":"leaked-secret-token"})", 500));
  auto service = makeService();
  EXPECT_FALSE(pump(service->checkAuthentication()));
  const std::string text = printedText();
  EXPECT_EQ(text.find("kiosk-1"), std::string::npos) << text;
  // The last four characters remain, so "kiosk-1" is logged as "...sk-1" and support can still
  // match a machine.
  EXPECT_NE(text.find("\"...sk-1\""), std::string::npos) << text;
  // "SN-1" is itself four characters long, so keeping a four-character end would show all of it; a
  // value this short must be hidden too.
  EXPECT_EQ(text.find("SN-1"), std::string::npos) << text;
  EXPECT_EQ(text.find("leaked-secret-token"), std::string::npos) << text;
  EXPECT_NE(text.find("CredentialService ERROR: Discover failed"), std::string::npos);
}

TEST_F(KioskAuthServiceTest, AKioskJwtTheServerRefusedLeadsToOneNewAuthentication) {
  answerDiscoverWith(R"({"username":"kiosk-7","password":"Kiosk-Pw-7!q"})");
  auto service = makeService();
  ASSERT_TRUE(pump(service->checkAuthentication()));
  ASSERT_EQ(logins(), 1u);

  // What the authentication interceptor does with a kiosk JWT refused with 401.
  tokens_->clearKioskJWT(logisticUrl_);
  // Nobody asks for a check here: clearing the JWT is enough to make the service log in again, and
  // the wait ends when a new JWT appears.
  ASSERT_TRUE(pumpUntil([&] { return tokens_->getKioskJWT(logisticUrl_).has_value(); }));
  EXPECT_EQ(logins(), 2u);
  // The renewal used the stored credentials, so the machine was not announced a second time.
  EXPECT_EQ(discovers(), 1u);
  EXPECT_EQ(service->status(), AuthStatus::authenticated);
  EXPECT_TRUE(printed("AuthService: Kiosk JWT refused by the server, authenticating again..."));
  // The running syncers are rebuilt, not started twice.
  EXPECT_EQ(syncers_->initialized, 1);
  // Waited for separately, since the new JWT can be there before the restart of the syncers has
  // run.
  EXPECT_TRUE(pumpUntil([&] { return syncers_->restarted == 1; }));

  // The JWTs a logout deletes are not renewed.
  pump(service->logout());
  // Runs whatever the logout may have queued, so a mistaken renewal would have its chance to start
  // before the login count is compared.
  scheduler_.runUntilIdle();
  EXPECT_EQ(logins(), 2u);
  EXPECT_EQ(service->status(), AuthStatus::unknown);
}

TEST_F(KioskAuthServiceTest, LogoutForgetsTheStoredKioskLoginAndItsJwtsOnEveryServer) {
  answerDiscoverWith(R"({"username":"kiosk-7","password":"Kiosk-Pw-7!q"})");
  const std::string openapi = server_.url("/openapi");
  // Set before logout, which takes the servers to clear from these keys. No login goes to this
  // server because its client is null, so its JWT is put in by hand below.
  keys_.openapi = openapi;
  auto service = makeService();
  ASSERT_TRUE(pump(service->checkAuthentication()));
  tokens_->setKioskJWT(openapi, "jwt-openapi");

  pump(service->logout());
  for (const char* key : {"kiosk_auth_token", "kiosk_username", "kiosk_password", "kiosk_organizationLabel"}) {
    EXPECT_EQ(stored(key), std::nullopt) << key;
  }
  EXPECT_EQ(tokens_->getKioskJWT(logisticUrl_), std::nullopt);
  EXPECT_EQ(tokens_->getKioskJWT(openapi), std::nullopt);
  EXPECT_EQ(toString(service->status()), "AuthStatus.unknown");
  EXPECT_TRUE(printed("AuthService: Logging out."));
}

TEST_F(KioskAuthServiceTest, ASecondCheckDuringTheCredentialPhaseCompletesAtOnceWithFalse) {
  answerDiscoverWith(R"({"username":"kiosk-7","password":"Kiosk-Pw-7!q"})");
  auto service = makeService();
  auto first = service->checkAuthentication();
  // Asked before anything is pumped, so the first check is still busy with its credentials. The
  // second gives up at once instead of waiting, unlike checkOrAwaitAuthentication().
  auto second = service->checkAuthentication();
  ASSERT_TRUE(second.isReady());
  EXPECT_FALSE(second.get());
  EXPECT_TRUE(pump(std::move(first)));
  EXPECT_EQ(discovers(), 1u);
}

// The kiosk start-up view asks while the root view's check runs: it gets that check's own result, at the end of
// its credentials or of its first load, and the servers see one discovery and one login.
TEST_F(KioskAuthServiceTest, AnAwaitingCheckAskedWhileOneRunsGetsItsResultWithoutASecondLogin) {
  struct Case {
    const char* name;
    const char* credentials;
    bool expected;
  };
  const Case cases[] = {
      // First: the failed discovery leaves nothing stored that the next case would log in with.
      {"no password", R"({"username":"kiosk-7"})", false},
      {"logged in", R"({"username":"kiosk-7","password":"Kiosk-Pw-7!q"})", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    answerDiscoverWith(c.credentials);
    const auto discoversBefore = discovers();
    const auto loginsBefore = logins();
    // The syncers are shared by both cases, and the wait below needs the count to start from zero.
    syncers_->waited = 0;
    // A new completer for each case, because one that has been completed would no longer hold the
    // load back.
    syncers_->loadHold.emplace();
    auto service = makeService();
    auto first = service->checkAuthentication();
    auto duringCredentials = service->checkOrAwaitAuthentication();
    EXPECT_FALSE(duringCredentials.isReady());
    // A check without usable credentials ends before the first load, so there is nothing to hold
    // or release in that case.
    if (c.expected) {
      ASSERT_TRUE(pumpUntil([&] { return syncers_->waited == 1; }));
      // The status already says authenticated while the check itself is unfinished; callers who
      // need the loaded data have to wait for the task.
      EXPECT_EQ(service->status(), AuthStatus::authenticated);
      auto duringFirstLoad = service->checkOrAwaitAuthentication();
      EXPECT_FALSE(duringFirstLoad.isReady());
      syncers_->loadHold->complete();
      EXPECT_TRUE(pump(std::move(duringFirstLoad)));
    }
    EXPECT_EQ(pump(std::move(duringCredentials)), c.expected);
    EXPECT_EQ(pump(std::move(first)), c.expected);
    // Three callers at most, one discovery: the waiting checks share the result of the running
    // one. The server keeps its record across cases, hence the differences.
    EXPECT_EQ(discovers() - discoversBefore, 1u);
    EXPECT_EQ(logins() - loginsBefore, c.expected ? 1u : 0u);
    // With no check running it is a check of its own.
    syncers_->loadHold.reset();
    EXPECT_EQ(pump(service->checkOrAwaitAuthentication()), c.expected);
    // The extra check makes a second login with the credentials stored by the first. In the
    // failing case nothing was stored, so it discovers again and still does not reach the login.
    EXPECT_EQ(logins() - loginsBefore, c.expected ? 2u : 0u);
  }
}

}  // namespace
}  // namespace ulvi::test
