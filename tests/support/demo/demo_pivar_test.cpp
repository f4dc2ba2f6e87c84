// The demonstration's Pivar relay and bash templates through the real clients: the hub status the service
// reads, a command and a file round trip through the relay's transport, and a template created, listed,
// updated and deleted; the organization's own administrator is refused.
#include <gtest/gtest.h>

#include "base/async/glib_scheduler.h"
#include "base/json/json.h"
#include "base/net/soup_http_client.h"
#include "tests/support/demo/demo_sensor.h"
#include "tests/support/demo/demo_server.h"
#include "tests/support/drive.h"
#include "tests/ulvi_common/api/api_fixture.h"
#include "ulvi_common/services/bash_template_service.h"
#include "ulvi_common/services/pivar_service.h"
#include "ulvi_common/services/shell_file_transfer.h"
#include "ulvi_common/services/transports/pivar_http_transport.h"

namespace tevra::demo {
namespace {

using base::json::Json;
using tevra::test::driveGlib;

// A new client on each call, with the system proxy off so that requests to the demonstration
// server go to it directly, whatever proxy the machine has set.
std::shared_ptr<base::net::HttpClient> pivarLoopback() {
  base::net::SoupHttpClientOptions o;
  o.useSystemProxy = false;
  return std::make_shared<base::net::SoupHttpClient>(o);
}

// Each test gets its own DemoServer, so templates and uploaded files left by one test are not
// there for the next. The services built here share the fixture's token store: call login first,
// then use them.
class DemoPivarTest : public ulvi::api::test::ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    DemoServerOptions o;
    // A fixed clock in microseconds, so the state seeded from it does not depend on when the test
    // runs.
    o.nowMicros = 1'772'442'000'000'000;
    o.log = [this](const std::string& line) { lines.push_back(line); };
    server = std::make_unique<DemoServer>(o);
    // The addresses are asked of the running server, so it has to be constructed before this.
    useServers(server->logisticUrl(), server->brokerUrl(), server->openapiUrl(), server->pellamUrl());
    onGlib.emplace(glib);
  }
  void TearDown() override {
    // Undone in the reverse order of SetUp: the scheduler override goes first, and the server goes
    // while the lines its log callback writes to still exist.
    onGlib.reset();
    server.reset();
    ApiTest::TearDown();
  }
  // Returns void because ASSERT_EQ requires it; a refused login therefore ends this helper only,
  // not the calling test. The token is stored under the broker's address, and a later call signs
  // in another user.
  void login(const std::string& username) {
    base::net::HttpRequest req;
    req.method = "POST";
    req.url = server->brokerUrl() + "/user/authenticate";
    req.headers = {{"Content-Type", "application/json"}, {"Accept", "application/json"}};
    req.body = Json{{"username", username}, {"password", "demo-pass-27"}, {"organizationLabel", "*"}}.dump();
    const auto r = driveGlib(http->send(req));
    ASSERT_EQ(r.status, 200) << r.body;
    tokens->setUserJWT(server->brokerUrl(), Json::parse(r.body)["data"]["jwt"].get<std::string>());
  }
  std::shared_ptr<ulvi::PivarService> pivar() {
    ulvi::PivarService::Options o;
    o.endpoints = {server->pellamUrl(), server->openapiUrl(), server->brokerUrl()};
    o.tokens = tokens;
    o.pellamClient = pivarLoopback();
    o.commandClient = pivarLoopback();
    return ulvi::PivarService::create(std::move(o));
  }
  std::shared_ptr<ulvi::BashTemplateService> templates() {
    ulvi::BashTemplateService::Options o;
    o.pellamUrl = server->pellamUrl();
    o.tokens = tokens;
    o.client = pivarLoopback();
    return ulvi::BashTemplateService::create(std::move(o));
  }
  // The first room of the organization with a serial that is offline or not, as asked: for an
  // offline room the inner comparison is false, which matches online = false. The reference points
  // into the server's state and must not be used after the server is reset. A seed with no such
  // room throws instead of letting the test run on nothing.
  const DemoRoom& room(bool online) {
    for (const auto& [oid, r] : server->state().rooms)
      if (r.organizationLabel == "tilleuls" && !r.serialNumber.empty() && (r.condition != Condition::offline) == online)
        return r;
    throw std::runtime_error("no such room");
  }

  base::async::GlibScheduler glib;
  // Declared after glib so that it is destroyed before the scheduler it refers to.
  std::optional<base::async::ScopedScheduler> onGlib;
  std::unique_ptr<DemoServer> server;
  std::shared_ptr<base::net::HttpClient> http = pivarLoopback();
  std::vector<std::string> lines;
};

TEST_F(DemoPivarTest, OnlineSensorsAreOnTheBrokerHubAndCommandsAndFilesGoThroughTheRelay) {
  login("support@karvo.demo.example");
  auto service = pivar();
  // The hubs are read synchronously below, so the status has to be fetched first.
  driveGlib(service->ensureFresh());
  const auto& on = room(true);
  const auto& off = room(false);
  const auto hubs = service->onlineHubs(on.serialNumber);
  // Looks for the broker hub among the answers instead of comparing the whole list, since some
  // online sensors are on both hubs.
  EXPECT_NE(std::find(hubs.begin(), hubs.end(), ulvi::PivarHub::broker), hubs.end());
  EXPECT_TRUE(service->onlineHubs(off.serialNumber).empty());

  auto transport = std::make_shared<ulvi::PivarHttpTransport>(on.serialNumber, service);
  const auto uname = driveGlib(transport->sendCommand("uname -a", 10000));
  EXPECT_EQ(uname.exitCode, 0);
  EXPECT_EQ(uname.stdOut.rfind("Linux ", 0), 0u) << uname.stdOut;
  const auto unknown = driveGlib(transport->sendCommand("rm -rf /", 10000));
  // 127 is the exit status bash gives for a command it cannot find.
  EXPECT_EQ(unknown.exitCode, 127);
  EXPECT_EQ(unknown.stdErr, "bash: rm: command not found\n");

  // Two chunks up, read back whole, and there for `cat` too.
  std::vector<std::uint8_t> bytes(40000);
  // Letters only, repeating every 26 bytes, so the content also survives being returned as the
  // text output of cat further down.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>('a' + i % 26);
  ulvi::ShellFileTransfer xfer(transport);
  std::vector<std::pair<std::int64_t, std::int64_t>> steps;
  // The path has a space and an apostrophe, so the round trip also covers the quoting of the shell
  // commands.
  const auto up = driveGlib(xfer.upload(
      bytes, [&](std::int64_t d, std::int64_t t) { steps.emplace_back(d, t); }, "/tmp/it's here.txt"));
  EXPECT_EQ(up.size, 40000);
  // The last report is 3 of 3 for two chunks, so the progress counts one step beyond the chunks.
  EXPECT_EQ(steps.back(), (std::pair<std::int64_t, std::int64_t>{3, 3}));
  const auto down = driveGlib(xfer.download("/tmp/it's here.txt"));
  EXPECT_EQ(down.bytes, bytes);
  EXPECT_THROW(driveGlib(xfer.download("/tmp/none")), ulvi::ShellFileNotFoundException);
  const auto cat = driveGlib(transport->sendCommand("cat /etc/hostname", 10000));
  // A room without an external id answers with a name made from its serial: S1 would give ext-S1
  // and a newline.
  EXPECT_EQ(cat.stdOut, on.externalId.empty() ? "ext-" + on.serialNumber + "\n" : on.externalId + "\n");

  // The same sensor over Bluetooth holds the file too (its shell answers the bash verb from the same table).
  DemoSensorShell::Facts facts;
  facts.hostname = "ORBPER-00AA11";
  const std::string oid = on.oid;
  // Runs on the same server state as the relay, which is why the upload is visible here. The
  // callback holds the fixture's pointer, so the shell must not outlive the test.
  facts.commands = [this, oid](const std::string& c) { return server->runOnSensor(oid, c); };
  DemoSensorShell bt(facts, [] { return std::int64_t{0}; });
  // The sequence '\'' closes the quoted text, adds an apostrophe and opens it again, so the inner
  // command is cat /tmp/it's here.txt.
  const auto reply = bt.answer("bash", "timeout 10s bash -c 'cat /tmp/it'\\''s here.txt' 2>&1");
  EXPECT_FALSE(reply.error);
  EXPECT_EQ(reply.payload, std::string(bytes.begin(), bytes.end()));
  // Compared whole, so a partial file left in the directory by the upload would fail here.
  EXPECT_EQ(bt.answer("bash", "timeout 10s bash -c 'ls /tmp' 2>&1").payload, "it's here.txt\n");
}

TEST_F(DemoPivarTest, ATemplateRoundTripsAndOnlyTheMakersStaffMayTouchThem) {
  login("support@karvo.demo.example");
  auto service = templates();
  // No active filter returns both kinds, which the inactive template below needs.
  const auto seeded = driveGlib(service->getTemplates(ulvi::HardwareType::orbbecPersee, std::nullopt, false));
  ASSERT_FALSE(seeded.empty());
  EXPECT_TRUE(std::any_of(seeded.begin(), seeded.end(), [](const auto& t) { return t.timeoutMs == 120000; }));
  EXPECT_TRUE(std::any_of(seeded.begin(), seeded.end(), [](const auto& t) { return !t.isActive; }));
  const auto active = driveGlib(service->getTemplates(ulvi::HardwareType::orbbecPersee, true, false));
  // Exactly one seeded template for this hardware is inactive, so the active filter drops one
  // entry.
  EXPECT_EQ(active.size() + 1, seeded.size());

  const auto created = driveGlib(
      service->createTemplate("Hostname", "cat /etc/hostname", ulvi::HardwareType::kiosk, std::nullopt, 30000, true));
  ASSERT_TRUE(created);
  // The call passes no author; the name comes from the signed-in user.
  EXPECT_EQ(created->createdBy, "support@karvo.demo.example");
  auto kiosk = driveGlib(service->getTemplates(ulvi::HardwareType::kiosk, std::nullopt, false));
  EXPECT_TRUE(std::any_of(kiosk.begin(), kiosk.end(), [&](const auto& t) { return t.id == created->id; }));
  const auto updated = driveGlib(service->updateTemplate(created->id, "Host", "hostname", ulvi::HardwareType::kiosk,
                                                         std::string("the name"), 60000, false));
  ASSERT_TRUE(updated);
  EXPECT_EQ(updated->description, "the name");
  EXPECT_FALSE(updated->isActive);
  EXPECT_TRUE(driveGlib(service->deleteTemplate(created->id)));
  // Deleting an id that is already gone answers false and does not throw.
  EXPECT_FALSE(driveGlib(service->deleteTemplate(created->id)));
  EXPECT_THROW(driveGlib(service->createTemplate("", "x", ulvi::HardwareType::kiosk, std::nullopt, 30000, true)),
               std::runtime_error);

  login("admin@tilleuls.demo.example");
  // A new service is built after the second login, so nothing fetched for the first user can
  // answer in its place.
  EXPECT_THROW(driveGlib(templates()->getTemplates(ulvi::HardwareType::kiosk, std::nullopt, false)),
               std::runtime_error);
}

}  // namespace
}  // namespace tevra::demo
