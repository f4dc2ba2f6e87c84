// The kiosk reset against the demonstration server in-process, the maker's support signed in on the three servers
// and the kiosk account held for each. The Kiosk Reset tab's "Remettre en Stock" moves the account to "karvo",
// leaves the kiosk's secure storage empty and asks the application to end 2 s later; the dialog moves it on the
// logistic instance, the broker and the open API one after the other, every row turning green in that order, and
// asks the application to end 5 s after the last answer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/json/json.h"
#include "base/net/soup_http_client.h"
#include "tests/support/demo/demo_server.h"
#include "tests/support/drive.h"
#include "tests/ulvi_common/api/api_fixture.h"
#include "ulvi_common/api/api_client_factory.h"
#include "ulvi_common/api/karvo_api_service.h"
#include "ulvi_common/api/session_api_clients.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/user.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/user.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/data/network/rest/rest_client.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/usecase/kiosk/application_terminator.h"
#include "ulvi_common/domain/usecase/kiosk/update_kiosk_default_organization_use_case.h"
#include "ulvi_common/security/karvo_secure_storage.h"
#include "ulvi_common/services/debug_overlay/store/kiosk_reset_dialog_store.h"
#include "ulvi_common/services/debug_overlay/store/kiosk_reset_tab_store.h"
#include "ulvi_common/services/debug_overlay/store/local_auth_wipe.h"

namespace ulvi::debug_overlay {
namespace {

using base::async::Millis;

struct RecordingTerminator : usecase::ApplicationTerminator {
  std::vector<base::async::TimePoint> calls;
  base::async::Task<void> terminate() override {
    calls.push_back(base::async::Scheduler::current().now());
    co_return;
  }
};

class DemoKioskResetTest : public api::test::ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    tevra::demo::DemoServerOptions o;
    o.nowMicros = 1'772'442'000'000'000;
    o.log = [](const std::string&) {};
    server = std::make_unique<tevra::demo::DemoServer>(o);
    useServers(server->logisticUrl(), server->brokerUrl(), server->openapiUrl(), server->pellamUrl());
    api::ApiClientFactory::Options f;
    f.newHttpClient = [] {
      base::net::SoupHttpClientOptions s;
      s.useSystemProxy = false;
      return std::make_shared<base::net::SoupHttpClient>(s);
    };
    apis = std::make_shared<api::KarvoApiService>(std::make_shared<api::ApiClientFactory>(tokens, f));
    pump(apis->initialize());
  }
  void TearDown() override {
    apis->disposeClients();
    server.reset();
    ApiTest::TearDown();
  }
  template <class T>
  T pump(base::async::Task<T> task) {
    EXPECT_TRUE(tevra::test::pumpGlib([&] {
      scheduler_.runUntilIdle();
      return task.isReady();
    }));
    if constexpr (std::is_void_v<T>)
      task.get();
    else
      return T(task.get());
  }
  // The support account's tokens, and the kiosk account held for every server, as the kiosk holds them.
  void signIn() {
    const auto* kiosk = server->state().user("kiosk@tilleuls.demo.example");
    ASSERT_TRUE(kiosk);
    auto account = std::make_shared<User>(User::fromJson(
        {{"oid", kiosk->oid}, {"username", kiosk->username}, {"organizationLabel", "tilleuls"}, {"role", 0}}));
    for (const auto& core : {apis->logistic(), apis->broker()}) {
      auto r = pump(core->userAuthenticatePost(
          {.username = "support@karvo.demo.example", .password = "demo-pass-27", .organizationLabel = "*"}));
      ASSERT_TRUE(r.body && r.body->data && r.body->data->jwt) << r.bodyString;
      tokens->setUserJWT(core->client()->baseUrl(), *r.body->data->jwt);
      tokens->setKioskUser(core->client()->baseUrl(), account);
    }
    auto r = pump(apis->openapi()->userAuthenticatePost(
        {.username = "support@karvo.demo.example", .password = "demo-pass-27", .organizationLabel = "*"}));
    ASSERT_EQ(r.statusCode(), 200) << r.bodyString;
    tokens->setUserJWT(server->openapiUrl(), (*r.body)["data"]["jwt"].get<std::string>());
    tokens->setKioskUser(server->openapiUrl(), account);
  }

  std::unique_ptr<tevra::demo::DemoServer> server;
  std::shared_ptr<api::KarvoApiService> apis;
};

TEST_F(DemoKioskResetTest, TheDialogMovesTheKioskToStockServerByServerThenEndsFiveSecondsLater) {
  signIn();
  auto terminator = std::make_shared<RecordingTerminator>();
  KioskResetDialogStore::Services s;
  s.clients = std::make_shared<api::SessionApiClients>(apis);
  s.tokens = tokens;
  s.terminator = terminator;
  KioskResetDialogStore dialog(std::move(s));
  auto reset = dialog.performReset();
  std::vector<std::string> greened;
  base::async::TimePoint lastAnswer{};
  const auto note = [&] {
    const std::pair<const char*, ApiCallStatus> rows[] = {
        {"logistic", dialog.logisticStatus()}, {"broker", dialog.brokerStatus()}, {"openapi", dialog.openapiStatus()}};
    for (const auto& [name, status] : rows)
      if (status == ApiCallStatus::success && std::find(greened.begin(), greened.end(), name) == greened.end()) {
        greened.push_back(name);
        lastAnswer = scheduler_.now();
      }
  };
  ASSERT_TRUE(tevra::test::pumpGlib([&] {
    scheduler_.runUntilIdle();
    note();
    // Time moves only once the three answers are in: the pause is the dialog's own.
    if (greened.size() == 3) scheduler_.advance(Millis(500));
    return reset.isReady();
  }));
  reset.get();
  EXPECT_EQ(greened, (std::vector<std::string>{"logistic", "broker", "openapi"}));
  ASSERT_EQ(terminator->calls.size(), 1u) << dialog.errorText().value_or("");
  EXPECT_GE(terminator->calls[0] - lastAnswer, KioskResetDialogStore::kExitDelay);
  EXPECT_LT(terminator->calls[0] - lastAnswer, KioskResetDialogStore::kExitDelay + Millis(1000));
  EXPECT_EQ(server->state().user("kiosk@tilleuls.demo.example")->organizationLabel, "karvo");
}

TEST_F(DemoKioskResetTest, TheTabMovesTheKioskToStockWipesItsStorageAndEndsTwoSecondsLater) {
  signIn();
  // The kiosk's own storage, holding its credentials as a provisioned kiosk does.
  auto storage = memoryStorage();
  TokenStore::Options t;
  t.isLinuxKiosk = [] { return true; };
  auto kioskTokens = std::make_shared<TokenStore>(storage, std::move(t));
  for (const auto& url : base::rx::untracked([&] { return tokens->userJwts().keys(); })) {
    kioskTokens->setUserJWT(url, *tokens->userJwts().get(url));
    kioskTokens->setKioskUser(url, *tokens->kioskUsers().get(url));
    kioskTokens->setKioskJWT(url, "kiosk-jwt");
  }
  pump(storage->write("kiosk_password", "S3NTINEL"));
  ASSERT_FALSE(pump(storage->listKeys()).empty());

  auto terminator = std::make_shared<RecordingTerminator>();
  auto move = std::make_shared<usecase::UpdateKioskDefaultOrganizationUseCase>(
      usecase::UpdateKioskDefaultOrganizationUseCase::Services{
          std::make_shared<api::SessionApiClients>(apis), kioskTokens, terminator, nullptr, {}});
  auto support = std::make_shared<User>(User::fromJson(
      {{"oid", "u-support"}, {"username", "support@karvo.demo.example"}, {"organizationLabel", "karvo"}, {"role", 5}}));
  KioskResetTabStore::Services s;
  s.isKioskDevice = [] { return true; };
  s.user = [support] { return support; };
  s.tokens = kioskTokens;
  s.move = [move](usecase::UpdateKioskDefaultOrganizationParams p) { return move->moveAccount(std::move(p)); };
  s.wipe = LocalAuthWipe{kioskTokens, storage, {}, {}};
  s.logoutUser = []() -> base::async::Task<void> { co_return; };
  s.terminator = terminator;
  s.access.user = [support] { return support; };
  KioskResetTabStore tab(std::move(s));
  auto reset = tab.performKioskReset();
  base::async::TimePoint wiped{};
  ASSERT_TRUE(tevra::test::pumpGlib([&] {
    scheduler_.runUntilIdle();
    if (wiped == base::async::TimePoint{} && tab.resetStatus().starts_with("✅")) wiped = scheduler_.now();
    if (wiped != base::async::TimePoint{}) scheduler_.advance(Millis(250));
    return reset.isReady();
  }));
  reset.get();
  ASSERT_EQ(terminator->calls.size(), 1u) << tab.resetStatus();
  EXPECT_GE(terminator->calls[0] - wiped, KioskResetTabStore::kExitDelay);
  EXPECT_LT(terminator->calls[0] - wiped, KioskResetTabStore::kExitDelay + Millis(500));
  EXPECT_TRUE(pump(storage->listKeys()).empty());
  EXPECT_EQ(server->state().user("kiosk@tilleuls.demo.example")->organizationLabel, "karvo");
}

}  // namespace
}  // namespace ulvi::debug_overlay
