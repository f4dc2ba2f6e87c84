/*
 * Checks the wiring between two registrations: a user store obtained from the service locator must
 * run its credential check through the use case registered there before it. The test fills the
 * locator with storage, token store and preferences, points the use cases at two loopback servers,
 * then checks a name and password through the store. The user that comes back and the recorded
 * request show that the call reached the logistic server.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "base/net/soup_http_client.h"
#include "tests/support/drive.h"
#include "tests/support/net/fake_server.h"
#include "tests/ulvi_common/data/sharedpref/memory_secure_backend.h"
#include "tests/ulvi_common/security/secure_storage_fixture.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/data/sharedpref/shared_preference_helper.h"
#include "ulvi_common/data/sharedpref/token_store.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/auth/user_store.h"
#include "ulvi_common/domain/store/auth/user_store_registration.h"
#include "ulvi_common/domain/usecase/user/user_use_case_registration.h"

namespace ulvi::usecase::test {
namespace {

using tevra::test::Reply;

std::shared_ptr<base::net::HttpClient> loopbackHttp() {
  base::net::SoupHttpClientOptions options;
  options.useSystemProxy = false;
  return std::make_shared<base::net::SoupHttpClient>(options);
}

// The session store built from the locator after the account use cases were registered.
class CredentialCheckRegistrationTest : public tevra::test::SecureStorageTest {
 protected:
  // Each turn of the GLib loop also drains the scheduler, since the task may wait on either. A
  // task still pending when pumping gives up becomes an exception, so the test ends instead of
  // asking for a result that is not there.
  template <class T>
  T pump(base::async::Task<T> task) {
    if (!tevra::test::pumpGlib([&] {
          scheduler_.runUntilIdle();
          return task.isReady();
        }))
      throw std::runtime_error("task did not finish in time");
    return task.get();
  }

  di::ServiceLocator locator_;
  di::ScopedServiceLocator scopedLocator_{locator_};
  tevra::test::FakeServer server_;
};

TEST_F(CredentialCheckRegistrationTest, TheUserStoreChecksCredentialsWithTheRegisteredUseCase) {
  auto vault = std::make_shared<tevra::test::MemoryVault>();
  auto o = options();
  // Each call makes a new backend, but all of them are given the one vault, which the lambda keeps
  // alive.
  o.openEncrypted = [vault](const std::filesystem::path&, const std::string&) {
    return std::make_unique<tevra::test::MemorySecureBackend>(vault);
  };
  auto storage = makeStorage(std::move(o));
  run(storage->init());
  TokenStore::Options tokenOptions;
  tokenOptions.isLinuxKiosk = [] { return false; };
  locator_.registerSingleton<TokenStore>(std::make_shared<TokenStore>(storage, std::move(tokenOptions)));
  locator_.registerSingleton<KarvoSecureStorage>(storage);
  locator_.registerSingleton<SharedPreferenceHelper>(std::make_shared<SharedPreferenceHelper>(
      run(SharedPreferenceHelper::openPreferences(dir() / "prefs" / "shared_preferences.json"))));

  server_.route("POST", "/logistic/user/authenticate",
                Reply::json(R"({"data":{"username":"ann","oid":"c1","role":2,"organizationLabel":"home"}})"));
  server_.route("POST", "/open/user/authenticate", Reply::json("{}", 401));
  // No broker client is set, so the logistic and open API servers are the two that can answer, and
  // the 401 above leaves the logistic answer as the one to build a user from.
  AccountServers servers;
  servers.editionActive = true;
  servers.logistic = ulvi_api::SwaggerUlvicore::create(server_.url("/logistic"), loopbackHttp(), {});
  servers.openapi = ulvi_api::Swagger::create(server_.url("/open"), loopbackHttp(), {});

  // Before the first lookup of the store, which takes the use cases registered by then.
  registerUserUseCases(locator_, [servers] { return servers; });
  registerUserStore(locator_);
  auto store = locator_.get<UserStore>();
  scheduler_.runUntilIdle();

  auto user = pump(store->checkCredentials("ann", "Pw-Held-Back"));
  ASSERT_TRUE(user);
  EXPECT_EQ(user->oid(), "c1");
  EXPECT_EQ(user->organizationLabel(), "home");
  const auto sent = server_.requestsTo("/logistic/user/authenticate");
  ASSERT_EQ(sent.size(), 1u);
  // The caller gave a name and a password only; the "*" label is added on the way to the server
  // and differs from the "home" that comes back.
  EXPECT_NE(sent[0].body.find("\"organizationLabel\":\"*\""), std::string::npos);
  EXPECT_FALSE(printed("Pw-Held-Back"));
}

}  // namespace
}  // namespace ulvi::usecase::test
