#pragma once

// A machine of the test's own for the API tests: virtual time, a logger with the API category on, a token
// store over an in-memory secure storage, an empty service locator and the running main edition.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/ulvi_common/data/sharedpref/memory_secure_backend.h"
#include "tests/ulvi_common/security/secure_storage_fixture.h"
#include "ulvi_common/api/jwt_401_cache.h"
#include "ulvi_common/constants/package_info.h"
#include "ulvi_common/data/sharedpref/token_store.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/utils/karvo_app.h"

namespace ulvi::api::test {

class ApiTest : public tevra::test::SecureStorageTest {
 protected:
  void SetUp() override {
    SecureStorageTest::SetUp();
    env_.set("ENABLE_LOG_API", "true");
    env_.set("ENABLE_LOG_SYNCER", "true");
    KarvoApp::resetForTesting();
    Jwt401Cache::instance().clear();
    auto storage = memoryStorage();
    TokenStore::Options t;
    t.isLinuxKiosk = [] { return false; };
    tokens = std::make_shared<TokenStore>(std::move(storage), std::move(t));
  }
  void TearDown() override {
    Jwt401Cache::instance().clear();
    KarvoApp::resetForTesting();
    SecureStorageTest::TearDown();
  }

  // A secure storage over the test's vault in memory, initialised.
  std::shared_ptr<KarvoSecureStorage> memoryStorage() {
    auto o = options();
    o.openEncrypted = [vault = vault_](const std::filesystem::path&, const std::string&) {
      return std::make_unique<tevra::test::MemorySecureBackend>(vault);
    };
    auto storage = makeStorage(std::move(o));
    run(storage->init());
    return storage;
  }

  // The edition's servers are these loopback ones (the demonstration server's or fakes), then it is loaded.
  void useServers(const std::string& logistic, const std::string& broker, const std::string& openapi,
                  const std::string& pellam) {
    env_.set("API_ulvicoreLogistic_url", logistic);
    env_.set("API_ulvicoreBrokerEu_url", broker);
    env_.set("TEVRA_TEST_SERVER", "1");
    env_.set("TEVRA_TEST_OPENAPI_URL", openapi);
    env_.set("TEVRA_TEST_PELLAM_URL", pellam);
    runEdition("tevra");
  }

  // Loads an edition as start-up does.
  void runEdition(const std::string& packageName) {
    KarvoApp::resetForTesting();
    package_.set(PackageInfo{"tevra", packageName, "1.2.3", "42"});
    run(KarvoApp::initialize());
  }

  // The API lines logged since the last call.
  std::vector<std::string> takeApiLines() {
    std::vector<std::string> out;
    for (const auto& e : logger_.logHistory())
      if (e.category == "API") out.push_back(e.message);
    logger_.clearLogHistory();
    return out;
  }
  bool logged(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

  std::shared_ptr<tevra::test::MemoryVault> vault_ = std::make_shared<tevra::test::MemoryVault>();
  std::shared_ptr<TokenStore> tokens;
  di::ServiceLocator locator;
  di::ScopedServiceLocator scopedLocator{locator};
  FakePackageInfoSource package_{PackageInfo{"tevra", "com.karvo.tevra", "1.2.3", "42"}};
  ScopedPackageInfoSource scopedPackage_{package_};
};

}  // namespace ulvi::api::test
