/*
 * Redirects the API layer to in-process servers through environment variables, so that tests
 * exercise real HTTP without leaving the machine. SetUp puts the addresses in place first, then
 * builds and initializes the API service, and last sets the running package. Tests then publish
 * builds with the two publishing helpers and run service tasks through `pump`, which turns both
 * the virtual scheduler and the GLib loop.
 */
#pragma once

// Loopback open API, logistic and broker servers answering GET /version, the API service over them, and a
// running package whose version and build the test chooses.
#include <memory>
#include <string>

#include "base/net/soup_http_client.h"
#include "tests/support/drive.h"
#include "tests/support/net/fake_server.h"
#include "tests/ulvi_common/api/api_fixture.h"
#include "ulvi_common/api/api_client_factory.h"
#include "ulvi_common/api/karvo_api_service.h"

namespace ulvi::test {

class VersionTest : public api::test::ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    // The server addresses go into the environment before the client factory and the API service
    // are built and initialized below.
    env_.set("TEVRA_TEST_SERVER", "1");
    env_.set("TEVRA_TEST_OPENAPI_URL", openapi_.baseUrl());
    env_.set("TEVRA_TEST_PELLAM_URL", pellam_.baseUrl());
    env_.set("API_ulvicoreBrokerEu_url", broker_.baseUrl());
    env_.set("API_ulvicoreLogistic_url", logistic_.baseUrl());
    runEdition("com.karvo.tevra");
    api::ApiClientFactory::Options o;
    o.newHttpClient = [] {
      base::net::SoupHttpClientOptions s;
      // Requests to the loopback servers must go straight to them, whatever proxy the machine has
      // configured.
      s.useSystemProxy = false;
      return std::make_shared<base::net::SoupHttpClient>(s);
    };
    apis_ = std::make_shared<api::KarvoApiService>(std::make_shared<api::ApiClientFactory>(tokens, o));
    pump(apis_->initialize());
    running("2.0.0-develop", "120");
  }
  void TearDown() override {
    // The clients are released while the servers and the base fixture's environment still exist.
    apis_->disposeClients();
    ApiTest::TearDown();
  }

  void running(const std::string& version, const std::string& build) {
    package_.set(PackageInfo{"tevra", "com.karvo.tevra", version, build});
    // The app state is reset after the new package is set, so that initialize takes up this
    // version and build. Tests may therefore call this several times.
    KarvoApp::resetForTesting();
    pump(KarvoApp::initialize());
  }
  // The open API's answer, its values under "data".
  void openapiPublishes(const std::string& build, const std::string& branch = "develop", const std::string& tag = "") {
    // The values are pasted into the JSON as they are, so they must not hold quotes or
    // backslashes. The build is sent as a string, which lets a test publish "abc".
    openapi_.route("GET", "/version",
                   tevra::test::Reply::json(R"({"data":{"version":"2.0.0-develop","buildNumber":")" + build +
                                            R"(","branch":")" + branch + R"(","tag":")" + tag + R"("}})"));
  }
  // The core server's envelope, with the record's own keys.
  static void corePublishes(tevra::test::FakeServer& server, const std::string& build,
                            const std::string& branch = "develop", const std::string& tag = "") {
    // The keys are capitalised here, unlike the open API's, and the body carries a status of its
    // own beside the HTTP one.
    server.route(
        "GET", "/version",
        tevra::test::Reply::json(R"({"data":{"Version":"2.0.0-develop","BuildNumber":")" + build + R"(","Branch":")" +
                                 branch + R"(","Tag":")" + tag + R"(","Platform":"linux-kiosk"},"status":200})"));
  }
  template <class T>
  T pump(base::async::Task<T> task) {
    // Network replies arrive through GLib while timers and continuations wait on the virtual
    // scheduler, so each look at the task first drains the scheduler. Turning only one of them
    // could leave the task waiting for the other.
    if (!tevra::test::pumpGlib([&] {
          scheduler_.runUntilIdle();
          return task.isReady();
        }))
      throw std::runtime_error("task did not finish");
    if constexpr (std::is_void_v<T>) {
      task.get();
    } else {
      // Builds a value of its own, independent of the task, which is destroyed when this function
      // returns.
      return T(task.get());
    }
  }

  // The servers are declared before `apis_`, so they are destroyed after it.
  tevra::test::FakeServer openapi_;
  tevra::test::FakeServer logistic_;
  tevra::test::FakeServer broker_;
  tevra::test::FakeServer pellam_;
  std::shared_ptr<api::KarvoApiService> apis_;
};

}  // namespace ulvi::test
