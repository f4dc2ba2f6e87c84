/*
 * Drives a TokenStore over an in-memory vault and checks its maps, its stored entries and its USER
 * log lines. The fixture owns the vault, the fake cache boxes, the edition's server keys and a
 * fake clock. Stores made by its helper without an explicit storage each open a new one over that
 * one vault, so a second store plays a restart. JWT setters change memory at once and leave the
 * storage write unawaited, while loading, credentials and the full wipe are tasks driven with
 * run(). Failure paths are reached by making the vault refuse chosen keys or its clear.
 */
#include "ulvi_common/data/sharedpref/token_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/json/json.h"
#include "base/rx/reaction.h"
#include "base/sys/clock.h"
#include "tests/ulvi_common/data/sharedpref/memory_secure_backend.h"
#include "tests/ulvi_common/security/secure_storage_fixture.h"
#include "ulvi_common/domain/entity/user/user.h"

namespace ulvi {
namespace {

using tevra::test::MemorySecureBackend;
using tevra::test::MemoryVault;
using Strings = std::vector<std::string>;

const std::string kOpenapi = "https://openapi.example.com";
const std::string kBroker = "https://broker.example.com:8443";
const std::string kLogistic = "http://logistic.example.com:8080";

// The edition's server order is open API, broker, logistic, and the loading tests depend on it.
// They insert JWTs in a different order so that server order and insertion order can be told
// apart.
SourceKeys editionKeys() {
  SourceKeys keys;
  keys.openapi = kOpenapi;
  keys.broker = kBroker;
  keys.logistic = kLogistic;
  keys.usesBroker = true;
  return keys;
}

std::shared_ptr<User> person(const std::string& username, const std::string& oid, int role) {
  return std::make_shared<User>(User::fromJson(base::json::Json{{"username", username}, {"oid", oid}, {"role", role}}));
}

// Answers which boxes are open and records what was emptied; one box may refuse.
class FakeCacheBoxes final : public LocalCacheBoxes {
 public:
  std::set<std::string> open;
  std::string refusing;
  Strings cleared;
  // The set holds std::string and has no transparent comparator, so the view is copied into a
  // string for the lookup.
  bool isBoxOpen(std::string_view name) const override { return open.count(std::string(name)) > 0; }
  void clearBox(std::string_view name) override {
    // Throws before the name is recorded, so a refused box is absent from `cleared` and a test can
    // tell a failed attempt from a successful one.
    if (name == refusing) throw std::runtime_error("box locked");
    cleared.emplace_back(name);
  }
};

class TokenStoreTest : public tevra::test::SecureStorageTest {
 protected:
  // The base set-up goes first because env_ is inherited from it. The variable is set here, before
  // a test body makes its first store.
  void SetUp() override {
    SecureStorageTest::SetUp();
    env_.set("ENABLE_LOG_USER", "true");
  }

  // A storage over the shared vault; a second call is the same machine after a restart.
  std::shared_ptr<KarvoSecureStorage> storage(bool opened = true) {
    auto o = options();
    // The init-capture copies the shared pointer, so each backend keeps the vault alive and writes
    // to the same map whichever storage opened it. The path and the second argument are ignored.
    o.openEncrypted = [vault = vault_](const std::filesystem::path&, const std::string&) {
      return std::make_unique<MemorySecureBackend>(vault);
    };
    auto s = makeStorage(std::move(o));
    // With `opened` false the storage is handed out unopened, and its first operations have to
    // wait for the opening. The call-order test relies on this.
    if (opened) run(s->init());
    return s;
  }
  // Both arguments are consumed: the storage and the options are moved into the new store. The
  // kiosk flag is fixed per store, which lets one test play a desktop first and a kiosk afterwards
  // on the same vault.
  std::unique_ptr<TokenStore> store(std::shared_ptr<KarvoSecureStorage> s, bool kiosk = false) {
    TokenStore::Options o;
    o.identify = [](const User& user) { return ulvi::HeldUserIdentity{user.username(), user.oid()}; };
    // Captures the fixture and not a copy of the keys, so a test that assigns keys_ changes what a
    // later load sees.
    o.serverKeys = [this] { return keys_; };
    o.isLinuxKiosk = [kiosk] { return kiosk; };
    o.cacheBoxes = boxes_;
    return std::make_unique<TokenStore>(std::move(s), std::move(o));
  }
  std::unique_ptr<TokenStore> store(bool kiosk = false) { return store(storage(), kiosk); }

  // The USER lines logged since the last call.
  Strings takeUserLines() {
    // Clears the whole log history and not just the USER lines, so call it right before the step
    // under test to drop the lines of the preparation.
    Strings out;
    for (const auto& e : logger_.logHistory()) {
      if (e.category == "USER") out.push_back(e.message);
    }
    logger_.clearLogHistory();
    return out;
  }
  const std::map<std::string, std::string>& stored() const { return vault_->values; }

  std::shared_ptr<MemoryVault> vault_ = std::make_shared<MemoryVault>();
  std::shared_ptr<FakeCacheBoxes> boxes_ = std::make_shared<FakeCacheBoxes>();
  SourceKeys keys_ = editionKeys();
  // The clock must be declared before the guard that refers to it: members are built in this order
  // and destroyed in reverse, so the guard is gone before the clock is. Time moves only when a
  // test calls advance().
  base::sys::FakeClock clock_;
  base::sys::ScopedClock scopedClock_{clock_};
};

TEST(TokenStoreKeys, SuffixReplacesEveryCharacterButAsciiLettersAndDigits) {
  // Each character is replaced on its own and runs are not merged: "://" gives three underscores
  // and ":8443" gives "_8443". Letter case is kept. The two UTF-8 bytes of the non-ASCII letter
  // give one underscore, so the replacement counts characters and not bytes.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"https://core.example.com:8443", "https___core_example_com_8443"},
      {"https://core.example.com:8443/", "https___core_example_com_8443_"},  // a trailing slash is another key
      {"HTTP://Api-9.Example.NET", "HTTP___Api_9_Example_NET"},
      {"http://b\xC3\xBCro.example", "http___b_ro_example"},  // one underscore for one non-ASCII character
      {"", ""},
  };
  for (const auto& [url, suffix] : cases) EXPECT_EQ(TokenStore::keySuffix(url), suffix) << url;
  EXPECT_EQ(TokenStore::userJwtKey("https://a.b:1"), "user_jwt_https___a_b_1");
  EXPECT_EQ(TokenStore::kioskJwtKey("https://a.b:1"), "kiosk_jwt_https___a_b_1");
}

TEST_F(TokenStoreTest, JwtSettersPersistUnderTheSuffixKeyMarkTheConnectionAndNeverLogTheToken) {
  auto tokens = store();
  const std::string jwt = "eyJhbGciOiJIUzI1NiJ9.payload.signature";
  tokens->setUserJWT(kBroker, jwt);
  tokens->setKioskJWT(kLogistic, "kiosk-token");

  EXPECT_EQ(tokens->getUserJWT(kBroker), jwt);
  // The lookup takes the base URL exactly as given. A trailing slash makes another key in memory,
  // just as it does in the stored suffix.
  EXPECT_EQ(tokens->getUserJWT(kBroker + "/"), std::nullopt);
  EXPECT_EQ(tokens->getKioskJWT(kLogistic), "kiosk-token");
  EXPECT_EQ(tokens->getKioskJWT(kBroker), std::nullopt);
  // No run() is needed here: on a storage that is already open, the unawaited writes have landed
  // when the setters return. Comparing the whole map also catches an extra entry.
  EXPECT_EQ(stored(),
            (std::map<std::string, std::string>{{"user_jwt_https___broker_example_com_8443", jwt},
                                                {"kiosk_jwt_http___logistic_example_com_8080", "kiosk-token"}}));
  // User and kiosk connections live in separate maps, so the kiosk JWT set above adds nothing to
  // this one.
  EXPECT_EQ(tokens->userConnections().peek().size(), 1u);
  // The exact time can be compared because the fake clock has not moved since the setter ran.
  EXPECT_EQ(*tokens->userConnections().get(kBroker), (ConnectionMetadata{clock_.now(), true, 200}));
  EXPECT_EQ(*tokens->kioskConnections().get(kLogistic), (ConnectionMetadata{clock_.now(), true, 200}));

  const auto lines = takeUserLines();
  // The log gives the length in place of the token: "kiosk-token" is 11 characters. The loop below
  // looks for the middle part of the JWT to catch a partial leak too.
  EXPECT_EQ(lines,
            (Strings{"[TOKEN STORE] Setting user JWT for " + kBroker + " (" + std::to_string(jwt.size()) + " chars)",
                     "[TOKEN STORE] Setting kiosk JWT for " + kLogistic + " (11 chars)"}));
  for (const auto& l : lines) EXPECT_EQ(l.find("payload"), std::string::npos);
}

TEST_F(TokenStoreTest, UnawaitedStorageWorkRunsInCallOrderEvenBeforeTheStorageIsOpen) {
  auto s = storage(/*opened=*/false);
  auto tokens = store(s);
  // Set and clear of one key, then two sets of another. If the queued work ran out of order, the
  // first key could survive or the second could end as "second".
  tokens->setUserJWT(kOpenapi, "first");
  tokens->clearUserJWT(kOpenapi);
  tokens->setUserJWT(kBroker, "second");
  tokens->setUserJWT(kBroker, "third");
  // Memory changed at once. The storage's opening (its self-test writes the vault) is background work, which
  // the manual scheduler runs only when the test drives it.
  EXPECT_EQ(tokens->getUserJWT(kOpenapi), std::nullopt);
  EXPECT_EQ(tokens->getUserJWT(kBroker), "third");
  EXPECT_FALSE(s->isInitialized());
  EXPECT_TRUE(stored().empty());

  // The read is queued behind the four earlier operations, so driving it to its end also completes
  // them.
  EXPECT_EQ(run(s->read(TokenStore::userJwtKey(kBroker))), "third");
  // The two writes of the same broker key both reach the vault. Queued writes are not merged into
  // the last one.
  EXPECT_EQ(vault_->operations,
            (Strings{"set user_jwt_https___openapi_example_com", "remove user_jwt_https___openapi_example_com",
                     "set user_jwt_https___broker_example_com_8443", "set user_jwt_https___broker_example_com_8443"}));
}

TEST_F(TokenStoreTest, AFailedUnawaitedWriteIsLoggedAndTheMemoryChangeStands) {
  // The refusal applies to this one key, so the storage still opens normally and only the write
  // below fails.
  vault_->failingKeys.insert(TokenStore::kioskJwtKey(kOpenapi));
  auto tokens = store();
  tokens->setKioskJWT(kOpenapi, "kiosk-token");
  EXPECT_EQ(tokens->getKioskJWT(kOpenapi), "kiosk-token");
  const auto lines = takeUserLines();
  // The failure line names the storage key, not the token. It is searched for because the line of
  // the setter itself is in the log as well.
  EXPECT_NE(
      std::find(lines.begin(), lines.end(), "[TOKEN STORE] Could not store kiosk_jwt_https___openapi_example_com"),
      lines.end());
}

TEST_F(TokenStoreTest, PrimaryUserJwtFollowsInsertionOrderNotServerOrder) {
  auto tokens = store();
  EXPECT_EQ(tokens->getPrimaryUserJWT(), std::nullopt);
  tokens->setKioskJWT(kOpenapi, "kiosk");  // kiosk JWTs never count
  EXPECT_EQ(tokens->getPrimaryUserJWT(), std::nullopt);
  // The broker goes in before the open API although it comes second in the server order, so
  // "broker" as the answer can only come from insertion order.
  tokens->setUserJWT(kBroker, "broker");
  tokens->setUserJWT(kOpenapi, "openapi");
  EXPECT_EQ(tokens->getPrimaryUserJWT(), "broker");
  tokens->setUserJWT(kBroker, "broker-2");  // a replacement keeps its place
  EXPECT_EQ(tokens->getPrimaryUserJWT(), "broker-2");
  // Removing the first entry moves the primary role to the next one inserted, here the open API.
  tokens->clearUserJWT(kBroker);
  EXPECT_EQ(tokens->getPrimaryUserJWT(), "openapi");
}

TEST_F(TokenStoreTest, ClearingAJwtKeepsTheConnectionEntryMarkedDisconnected) {
  auto tokens = store();
  tokens->setUserJWT(kBroker, "u");
  tokens->setKioskJWT(kBroker, "k");
  const auto setAt = clock_.now();
  // Moving the clock makes a rewritten timestamp visible: if clearing stamped the entry again, it
  // would differ from setAt by five minutes.
  clock_.advance(std::chrono::minutes(5));
  tokens->clearUserJWT(kBroker);
  tokens->clearKioskJWT(kBroker);
  EXPECT_EQ(tokens->getUserJWT(kBroker), std::nullopt);
  EXPECT_EQ(tokens->getKioskJWT(kBroker), std::nullopt);
  // Clearing flips only the connected flag; the time of the set and the status 200 stay as they
  // were.
  EXPECT_EQ(*tokens->userConnections().get(kBroker), (ConnectionMetadata{setAt, false, 200}));
  EXPECT_EQ(*tokens->kioskConnections().get(kBroker), (ConnectionMetadata{setAt, false, 200}));
  EXPECT_TRUE(stored().empty());

  // An unknown base URL: only the harmless delete, no connection entry appears.
  vault_->operations.clear();
  tokens->clearUserJWT(kOpenapi);
  EXPECT_EQ(tokens->userConnections().peek().size(), 1u);
  // The delete is issued without first checking whether a JWT was held or stored for this server.
  EXPECT_EQ(vault_->operations, Strings{"remove user_jwt_https___openapi_example_com"});
  EXPECT_EQ(takeUserLines().back(), "[TOKEN STORE] Clearing user JWT for " + kOpenapi);
}

TEST_F(TokenStoreTest, UserRecordsAreKeptPerServerInMemoryOnly) {
  auto tokens = store();
  tokens->setUser(kOpenapi, person("ann@example.com", "u-1", 2));
  tokens->setKioskUser(kLogistic, person("kiosk-7", "k-7", 0));
  tokens->setKioskUser(kOpenapi, person("kiosk-7", "k-8", 0));
  EXPECT_EQ(tokens->getUser(kOpenapi)->username(), "ann@example.com");
  // The logistic server has a kiosk user at this point, but user and kiosk records are separate
  // maps, so the user lookup finds nothing.
  EXPECT_EQ(tokens->getUser(kLogistic), nullptr);
  EXPECT_EQ(tokens->getKioskUser(kLogistic)->oid(), "k-7");
  EXPECT_TRUE(stored().empty());
  EXPECT_TRUE(tokens->userConnections().get(kOpenapi)->isConnected);
  EXPECT_TRUE(tokens->kioskConnections().get(kLogistic)->isConnected);

  const auto lines = takeUserLines();
  // One line for the user and two for each of the two kiosk users, the second naming the caller: 1
  // + 2 + 2 = 5.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "[TOKEN STORE] Setting user for " + kOpenapi + " (ann@example.com)");
  EXPECT_EQ(lines[1], "[TOKEN STORE] Setting kiosk user for " + kLogistic + " (kiosk-7 with oid k-7)");
  // Only the start is compared, since a source position follows the file name and would change
  // with every edit above.
  EXPECT_EQ(lines[2].rfind("[TOKEN STORE] Called from: tests/ulvi_common/data/sharedpref/token_store_test.cpp:", 0), 0u)
      << lines[2];

  tokens->clearUser(kOpenapi);
  tokens->clearKioskUser(kLogistic);
  EXPECT_EQ(tokens->getUser(kOpenapi), nullptr);
  EXPECT_TRUE(tokens->userConnections().get(kOpenapi)->isConnected);  // the connection entry stays
  // The open API still has its kiosk user here, yet the list is empty: it is built from kiosk
  // JWTs, not from kiosk users. With JWTs set, it follows insertion order, logistic before open
  // API.
  EXPECT_EQ(tokens->getAvailableKioskAPIInstances(), Strings{});
  tokens->setKioskJWT(kLogistic, "b");
  tokens->setKioskJWT(kOpenapi, "a");
  EXPECT_EQ(tokens->getAvailableKioskAPIInstances(), (Strings{kLogistic, kOpenapi}));
}

TEST_F(TokenStoreTest, ReadersAreTrackedPerKeyAndForTheWholeMap) {
  auto tokens = store();
  Strings seen;
  // The body runs once at creation, which gives "-/0". It reads one key of the JWT map but the
  // size of the whole users map, so a JWT for another server leaves it alone while a new user
  // re-runs it.
  auto dispose = base::rx::autorun([&] {
    seen.push_back(tokens->getUserJWT(kBroker).value_or("-") + "/" + std::to_string(tokens->users().size()));
  });
  tokens->setUserJWT(kOpenapi, "x");  // another key: no re-run
  tokens->setUserJWT(kBroker, "b");
  tokens->setUser(kBroker, person("ann", "u-1", 2));
  tokens->clearUserJWT(kBroker);
  EXPECT_EQ(seen, (Strings{"-/0", "b/0", "b/1", "-/1"}));
}

TEST_F(TokenStoreTest, StartUpLoadsTheEditionsNonEmptyJwtsInServerOrder) {
  {
    // The inner scope destroys this store before the next one is made, so what the second store
    // knows can only have come from the vault.
    auto before = store();
    before->setUserJWT(kLogistic, "user-logistic");
    before->setUserJWT(kOpenapi, "user-openapi");
    before->setUserJWT(kBroker, "");  // an empty stored JWT is not loaded
    before->setKioskJWT(kBroker, "kiosk-broker");
    // This entry stays in the vault under its own key, but loading asks only for the edition's
    // servers and so does not pick it up.
    before->setUserJWT("https://elsewhere.example.com", "not an edition server");
  }
  auto tokens = store();
  takeUserLines();
  run(tokens->loadStoredJWT());
  // The logistic JWT was written first but is loaded last, because loading walks the server order.
  // That order becomes the insertion order, which makes the open API JWT the primary one.
  EXPECT_EQ(tokens->userJwts().keys(), (Strings{kOpenapi, kLogistic}));
  EXPECT_EQ(tokens->getPrimaryUserJWT(), "user-openapi");
  EXPECT_EQ(tokens->kioskJwts().keys(), Strings{kBroker});
  EXPECT_TRUE(tokens->userConnections().peek().empty());  // loading makes no connection entry
  EXPECT_EQ(takeUserLines(),
            (Strings{"[TOKEN STORE] Loading stored JWT...", "[TOKEN STORE] Loaded user JWT for " + kOpenapi,
                     "[TOKEN STORE] Loaded kiosk JWT for " + kBroker, "[TOKEN STORE] Loaded user JWT for " + kLogistic,
                     "[TOKEN STORE] JWT loading completed - loaded 2 user JWT and 1 kiosk JWT"}));
}

TEST_F(TokenStoreTest, AKioskStartsWithItsKioskJwtsOnlyAndKeepsTheUserJwtsStored) {
  {
    auto before = store();
    before->setUserJWT(kOpenapi, "user-openapi");
    before->setUserJWT(kBroker, "user-broker");
    before->setKioskJWT(kBroker, "kiosk-broker");
  }
  auto tokens = store(/*kiosk=*/true);
  takeUserLines();
  run(tokens->loadStoredJWT());
  // The user JWTs are dropped from memory only; the vault checks below show that a kiosk start
  // deletes none of them.
  EXPECT_TRUE(tokens->userJwts().empty());
  EXPECT_EQ(tokens->getKioskJWT(kBroker), "kiosk-broker");
  EXPECT_EQ(stored().count(TokenStore::userJwtKey(kOpenapi)), 1u);
  EXPECT_EQ(stored().count(TokenStore::userJwtKey(kBroker)), 1u);
  // The count of 2 shows that the user JWTs were read first and then cleared, after the load
  // itself was done.
  EXPECT_EQ(takeUserLines().back(),
            "[TOKEN STORE] Linux Kiosk boot: clearing 2 user JWTs from memory (storage preserved)");
}

TEST_F(TokenStoreTest, LoadingNeverFailsAndKeepsWhatItReadBeforeAFailure) {
  vault_->values[TokenStore::userJwtKey(kOpenapi)] = "user-openapi";
  vault_->values[TokenStore::userJwtKey(kLogistic)] = "user-logistic";
  // Loading goes server by server, the user JWT before the kiosk JWT. It fails at the broker's
  // kiosk key, so the open API JWT is kept and the logistic one is not reached.
  vault_->failingKeys.insert(TokenStore::kioskJwtKey(kBroker));
  auto tokens = store();
  run(tokens->loadStoredJWT());
  EXPECT_EQ(tokens->userJwts().keys(), Strings{kOpenapi});
  const auto lines = takeUserLines();
  EXPECT_EQ(lines.back(), "[TOKEN STORE] Error loading stored JWT");

  // No edition: nothing to load.
  keys_ = SourceKeys{};
  // The vault still holds both user JWTs, so the zero counts come from the empty server list
  // alone.
  auto empty = store();
  run(empty->loadStoredJWT());
  EXPECT_TRUE(empty->userJwts().empty());
  EXPECT_EQ(takeUserLines().back(), "[TOKEN STORE] JWT loading completed - loaded 0 user JWT and 0 kiosk JWT");
}

TEST_F(TokenStoreTest, CredentialsComeFromTheCacheElseFromStorage) {
  auto tokens = store();
  run(tokens->setUserCredentials("ann@example.com", "s3cret!", "care-home"));
  EXPECT_EQ(vault_->operations, (Strings{"set user_username", "set user_password", "set user_organizationLabel"}));
  const TokenStore::Credentials expected{
      {"username", "ann@example.com"}, {"password", "s3cret!"}, {"organizationLabel", "care-home"}};
  // The cache answers: storage is not read (it would refuse).
  vault_->failingKeys = {"user_username", "user_password", "user_organizationLabel"};
  EXPECT_EQ(run(tokens->getUserCredentials()), expected);
  vault_->failingKeys.clear();

  // After a restart the stored values answer, and the cache stays empty.
  auto restarted = store();
  // Reading from storage does not fill the cache, which is why username() is still absent after
  // the values were returned.
  EXPECT_EQ(run(restarted->getUserCredentials()), expected);
  EXPECT_EQ(restarted->username(), std::nullopt);

  run(restarted->setKioskCredentials("kiosk-7", "kiosk-pass"));
  EXPECT_EQ(restarted->kioskUsername(), "kiosk-7");
  EXPECT_EQ(stored().at("kiosk_username"), "kiosk-7");
  EXPECT_EQ(stored().at("kiosk_password"), "kiosk-pass");
  // The two-argument call stores "*" as the organization label, so the kiosk set has three keys
  // like the user set.
  EXPECT_EQ(stored().at("kiosk_organizationLabel"), "*");

  vault_->operations.clear();
  run(restarted->clearUserCredentials());
  run(restarted->clearKioskCredentials());
  EXPECT_EQ(restarted->kioskUsername(), std::nullopt);
  EXPECT_TRUE(stored().empty());
  // Each clear removes its three keys without consulting the cache: the user values were not
  // cached in this store and are removed all the same.
  EXPECT_EQ(vault_->operations,
            (Strings{"remove user_username", "remove user_password", "remove user_organizationLabel",
                     "remove kiosk_username", "remove kiosk_password", "remove kiosk_organizationLabel"}));
  // Nothing stored, nothing cached: every value absent.
  EXPECT_EQ(run(restarted->getUserCredentials()),
            (TokenStore::Credentials{
                {"username", std::nullopt}, {"password", std::nullopt}, {"organizationLabel", std::nullopt}}));
  const auto lines = takeUserLines();
  for (const auto& l : lines) EXPECT_EQ(l.find("s3cret"), std::string::npos) << l;
  EXPECT_NE(std::find(lines.begin(), lines.end(), "[TOKEN STORE] Kiosk credentials cleared"), lines.end());
}

TEST_F(TokenStoreTest, AFailedCredentialWriteFailsTheOperationAndKeepsTheCache) {
  // The refused key is the middle one of the three. A key-by-key write would leave the username
  // behind, which the empty vault below rules out.
  vault_->failingKeys.insert("user_password");
  auto tokens = store();
  EXPECT_THROW(run(tokens->setUserCredentials("ann", "pw", "org")), std::runtime_error);
  // The cache is filled before the write and is not rolled back when the write fails.
  EXPECT_EQ(tokens->username(), "ann");
  EXPECT_EQ(tokens->organizationLabel(), "org");
  EXPECT_TRUE(stored().empty()) << "the three keys are written together";
  EXPECT_THROW(run(tokens->clearUserCredentials()), std::runtime_error);
}

TEST_F(TokenStoreTest, FullWipeEmptiesMemoryStorageOpenBoxesAndKioskData) {
  auto tokens = store();
  tokens->setUserJWT(kOpenapi, "u");
  tokens->setKioskJWT(kBroker, "k");
  tokens->setUser(kOpenapi, person("ann", "u-1", 2));
  tokens->setKioskUser(kBroker, person("kiosk", "k-1", 0));
  run(tokens->setUserCredentials("ann", "pw", "org"));
  run(tokens->setKioskCredentials("kiosk", "kpw"));
  vault_->values["login_history"] = "[...]";  // other stores' keys go too
  // The fake keeps these names sorted, but the wipe follows its own list: alert, fleet, cache. The
  // box that is not on that list stays untouched although it is open.
  boxes_->open = {"alert_cache_box", "fleet_cache_box", "cache_box", "some_other_box"};
  boxes_->refusing = "fleet_cache_box";
  vault_->operations.clear();
  takeUserLines();

  run(tokens->logout());

  EXPECT_TRUE(tokens->userJwts().empty());
  EXPECT_TRUE(tokens->kioskJwts().empty());
  EXPECT_TRUE(tokens->users().empty());
  EXPECT_TRUE(tokens->kioskUsers().empty());
  // One entry each: the user JWT and the user record share a server, and so do the two kiosk ones.
  EXPECT_EQ(tokens->userConnections().peek().size(), 1u);  // the connection maps stay
  EXPECT_EQ(tokens->kioskConnections().peek().size(), 1u);
  EXPECT_EQ(tokens->username(), std::nullopt);
  EXPECT_EQ(tokens->kioskUsername(), std::nullopt);
  EXPECT_TRUE(stored().empty());
  EXPECT_EQ(boxes_->cleared, (Strings{"alert_cache_box", "cache_box"}));

  // Order matters here: both credential sets are removed by key, then the whole storage is
  // cleared, and the kiosk authentication keys are removed one by one after that.
  Strings expectedOps{"remove user_username",
                      "remove user_password",
                      "remove user_organizationLabel",
                      "remove kiosk_username",
                      "remove kiosk_password",
                      "remove kiosk_organizationLabel",
                      "clear"};
  for (auto key : TokenStore::kKioskAuthKeys) expectedOps.push_back("remove " + std::string(key));
  EXPECT_EQ(vault_->operations, expectedOps);

  const auto lines = takeUserLines();
  EXPECT_EQ(lines.front(), "[TOKEN STORE] Full logout - clearing all data");
  const auto start = std::find(lines.begin(), lines.end(), "[TOKEN STORE] Clearing local cache boxes...");
  Strings expectedLines{
      "[TOKEN STORE] Clearing local cache boxes...",      "[TOKEN STORE] Cleared box: alert_cache_box",
      "[TOKEN STORE] Error clearing box fleet_cache_box", "[TOKEN STORE] Cleared box: cache_box",
      "[TOKEN STORE] All local cache boxes cleared",      "[TOKEN STORE] Clearing KioskAuthService data..."};
  for (auto key : TokenStore::kKioskAuthKeys) {
    expectedLines.push_back("[TOKEN STORE] Cleared KioskAuthService key: " + std::string(key));
  }
  expectedLines.push_back("[TOKEN STORE] KioskAuthService data cleared");
  // Comparing everything from the box line to the end also proves that the refused box stopped
  // neither the next box nor the kiosk keys.
  EXPECT_EQ(Strings(start, lines.end()), expectedLines);
}

TEST_F(TokenStoreTest, FullWipeWithNoBoxOpenLogsOnlyTheSurroundingLines) {
  auto tokens = store();
  run(tokens->logout());
  const auto lines = takeUserLines();
  const auto start = std::find(lines.begin(), lines.end(), "[TOKEN STORE] Clearing local cache boxes...");
  // Stops the test if the line is absent, because the next check dereferences positions from
  // `start`.
  ASSERT_NE(start, lines.end());
  EXPECT_EQ(*(start + 1), "[TOKEN STORE] All local cache boxes cleared");
  EXPECT_EQ(lines.back(), "[TOKEN STORE] KioskAuthService data cleared");
}

TEST_F(TokenStoreTest, FullWipeStopsWhenStorageCannotBeEmptiedButNotForAKioskKey) {
  boxes_->open = {"cache_box"};
  vault_->failClear = true;
  auto tokens = store();
  tokens->setUserJWT(kOpenapi, "u");
  EXPECT_THROW(run(tokens->logout()), std::runtime_error);
  EXPECT_TRUE(tokens->userJwts().empty());  // memory went first
  // Boxes come after the storage clear, so a failing clear leaves them as they were.
  EXPECT_TRUE(boxes_->cleared.empty());
  EXPECT_EQ(stored().count(TokenStore::userJwtKey(kOpenapi)), 1u);

  vault_->failClear = false;
  vault_->failingKeys.insert("kiosk_device_serial");
  takeUserLines();
  // The same store can be wiped again after the failed attempt. A kiosk key that cannot be removed
  // is logged and skipped, unlike the failed clear above.
  run(tokens->logout());
  const auto lines = takeUserLines();
  EXPECT_NE(
      std::find(lines.begin(), lines.end(), "[TOKEN STORE] Error clearing KioskAuthService key kiosk_device_serial"),
      lines.end());
  EXPECT_EQ(lines.back(), "[TOKEN STORE] KioskAuthService data cleared");
  EXPECT_EQ(boxes_->cleared, Strings{"cache_box"});
}

TEST_F(TokenStoreTest, BrokerTokenProviderPrefersTheBrokersUserJwtAndNeverAKioskJwt) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> userJwts;
    std::string expected;
  };
  const std::vector<Case> cases{
      {"broker present", {{kOpenapi, "o"}, {kBroker, "b"}}, "b"},
      {"only open API", {{kOpenapi, "o"}}, "o"},
      {"empty broker JWT", {{kLogistic, "l"}, {kBroker, ""}}, "l"},
      {"no user JWT", {}, ""},
  };
  for (const auto& c : cases) {
    std::shared_ptr<TokenStore> tokens = store();
    // Set in every case, so the last one, which expects an empty string, proves that a kiosk JWT
    // is not used as a fallback.
    tokens->setKioskJWT(kBroker, "kiosk");
    for (const auto& [url, jwt] : c.userJwts) tokens->setUserJWT(url, jwt);
    const auto provider = TokenStore::brokerTokenProvider(tokens, kBroker);
    EXPECT_EQ(provider(), c.expected) << c.name;
  }
  // The broker URL of the configuration, read when the provider is built.
  env_.set("API_ulvicoreBrokerEu_url", "https://broker.test:9443");
  std::shared_ptr<TokenStore> tokens = store();
  const auto provider = TokenStore::brokerTokenProvider(tokens);
  env_.set("API_ulvicoreBrokerEu_url", "https://other.test");
  // Inserted first and for the changed URL, so "other" would come back both if the provider read
  // the configuration again and if it merely took the primary JWT. The tokens themselves are read
  // at the call, as they are set after the provider was built.
  tokens->setUserJWT("https://other.test", "other");
  tokens->setUserJWT("https://broker.test:9443", "configured");
  EXPECT_EQ(provider(), "configured");
}

}  // namespace
}  // namespace ulvi
