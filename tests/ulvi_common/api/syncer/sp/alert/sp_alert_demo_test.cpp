// The alert syncer against the demonstration server: one full sync of a core-served organization over its
// 90-day alert history fills the alert store with every alert of the fixture, once.
#include <gtest/gtest.h>

#include <set>

#include "base/net/soup_http_client.h"
#include "tests/support/demo/demo_event_video.h"
#include "tests/support/demo/demo_server.h"
#include "tests/support/drive.h"
#include "tests/ulvi_common/api/syncer/sp/alert/alert_syncer_fixture.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/organization.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/user.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/utils/source_keys.h"

namespace ulvi::syncer::test {
namespace {

// Signs in to a demonstration server through its broker URL, stores the token under that URL, and
// points the alert syncer there instead of at the base fixture's loopback server. The expected ids
// are read from the demonstration server's own state, so no count is fixed here. The token, the
// organization and the current choice must be in place before the syncer is made, because making
// it already starts the full sync that settle waits for.
class AlertSyncerDemoTest : public AlertSyncerTest {
 protected:
  void SetUp() override {
    AlertSyncerTest::SetUp();
    tevra::demo::DemoServerOptions o;
    // The server gets the instant the fixture's clock is fixed at, so both sides agree on what now
    // is.
    o.nowMicros = std::chrono::duration_cast<std::chrono::microseconds>(kNow.time_since_epoch()).count();
    o.log = [](const std::string&) {};
    demo = std::make_unique<tevra::demo::DemoServer>(o);
    SourceKeys::setOverride(SourceKeys{demo->openapiUrl(), demo->brokerUrl(), demo->logisticUrl(), true});
  }
  void TearDown() override {
    // The base goes down while the server still exists, so nothing the fixture holds outlives the
    // server it talks to.
    AlertSyncerTest::TearDown();
    demo.reset();
  }

  std::unique_ptr<tevra::demo::DemoServer> demo;
};

TEST_F(AlertSyncerDemoTest, OneFullSyncFillsTheStoreWithEveryAlertOfTheFixtureOnce) {
  base::net::SoupHttpClientOptions options;
  options.useSystemProxy = false;
  auto login =
      ulvi_api::SwaggerUlvicore::create(demo->brokerUrl(), std::make_shared<base::net::SoupHttpClient>(options), {});
  auto answer = tevra::test::driveGlib(login->userAuthenticatePost(
      {.username = "admin@tilleuls.demo.example", .password = "demo-pass-27", .organizationLabel = "*"}));
  ASSERT_EQ(answer.statusCode(), 200) << answer.bodyString;
  tokens->setUserJWT(demo->brokerUrl(), *answer.body->data->jwt);

  auto tilleuls = std::make_shared<ObservableOrganization>();
  tilleuls->setOrganizationLabel("tilleuls");
  // readyToMigrate, set under the same URL the syncer is made for, is what lets the core engine
  // fetch for this organization.
  tilleuls->SourceDTO_ErpData().set(demo->brokerUrl(), ulvicore::Organization{.readyToMigrate = true});
  fleet->list.push_back(tilleuls);
  makeCurrent(tilleuls);

  auto broker = make(demo->brokerUrl());
  settle(*broker);

  // Multisets keep repeats, so an alert held twice, or both as a row and as a child, makes the
  // comparison fail just as a missing one does.
  std::multiset<std::string> expected;
  for (const auto* alert : demo->state().alertsOf("tilleuls", 0, std::numeric_limits<std::int64_t>::max())) {
    expected.insert(alert->id);
    // A grouped fall's earlier alerts come as its children.
    for (const auto& child : tevra::demo::groupedAlertIds(*alert)) expected.insert(child);
  }
  ASSERT_GT(expected.size(), 300u);  // more than one page
  std::multiset<std::string> held;
  for (const auto& alert : alerts->alerts()) {
    held.insert(alert->id());
    if (const auto& children = alert->children())
      for (const auto& child : *children) held.insert(child->id());
  }
  EXPECT_EQ(held, expected);
  EXPECT_EQ(alerts->error(), std::nullopt);
}

}  // namespace
}  // namespace ulvi::syncer::test
