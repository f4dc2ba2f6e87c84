/*
 * Runs the health check service against a loopback HTTP server, a scripted process runner and a
 * fake window capture, then reads what reached the server, what was printed and how often a
 * capture was taken. The upload tests go through cycle(), which serves the real socket and the
 * virtual clock together. The scheduling tests use no key, so they need no HTTP exchange and move
 * the scheduler directly. The key lookup is tested on its own, with files under the temporary
 * root.
 */
#include "ulvi_common/services/kiosk/health_check_service.h"

#include <sys/stat.h>

#include <fstream>
#include <stdexcept>

#include "base/async/completer.h"
#include "base/json/json.h"
#include "base/net/soup_http_client.h"
#include "tests/support/net/fake_server.h"
#include "tests/ulvi_common/services/kiosk/kiosk_fixture.h"

namespace ulvi {
namespace {

using base::json::Json;
using base::sys::FakeProcessRunner;
using tevra::test::FakeServer;
using tevra::test::Reply;

// Each family has two interfaces, so the choice between them shows in the report: eth1 is expected
// because it is up with an address although eth0 is listed first, while both wlan entries are down
// and the first one is taken. There is no tun interface, which gives "Not Found or Error".
const char* kIpAddr = R"(1: lo: <LOOPBACK,UP,LOWER_UP> mtu 65536 qdisc noqueue state UNKNOWN group default qlen 1000
    link/loopback 00:00:00:00:00:00 brd 00:00:00:00:00:00
    inet 127.0.0.1/8 scope host lo
2: eth0: <BROADCAST,MULTICAST> mtu 1500 qdisc noop state DOWN group default qlen 1000
    link/ether aa:bb:cc:00:00:01 brd ff:ff:ff:ff:ff:ff
3: eth1: <BROADCAST,MULTICAST,UP,LOWER_UP> mtu 1500 qdisc fq_codel state UP group default qlen 1000
    link/ether aa:bb:cc:00:00:02 brd ff:ff:ff:ff:ff:ff
    inet 192.168.1.7/24 brd 192.168.1.255 scope global eth1
4: wlan0: <BROADCAST,MULTICAST> mtu 1500 qdisc noop state DOWN group default qlen 1000
    link/ether aa:bb:cc:00:00:03 brd ff:ff:ff:ff:ff:ff
5: wlan1: <BROADCAST,MULTICAST> mtu 1500 qdisc noop state DOWN group default qlen 1000
    link/ether aa:bb:cc:00:00:04 brd ff:ff:ff:ff:ff:ff
)";

// Stands in for the window capture and counts its calls. `fail` throws before anything is
// captured; `hold` parks the coroutine until the test completes `held`, which keeps a cycle
// running across several ticks.
class FakeScreenshot final : public WindowScreenshotInterface {
 public:
  base::async::Task<std::vector<std::uint8_t>> capturePng() override {
    ++captures;
    if (fail) throw std::runtime_error("no window");
    if (hold) {
      // A new completer for each held capture, since the one from an earlier cycle has already
      // been completed.
      held.emplace();
      auto wait = held->future();
      co_await std::move(wait);
    }
    co_return std::vector<std::uint8_t>{1, 2, 3};
  }
  int captures = 0;
  bool fail = false;
  bool hold = false;
  std::optional<base::async::Completer<void>> held;
};

class HealthCheckTest : public test::KioskTest {
 protected:
  HealthCheckTest() {
    runner_->respond({"ip", "addr", "show"}, FakeProcessRunner::ok(kIpAddr));
    // A failing tool must end up as text in the report ("FAILED: Exit Code 1"), not stop the
    // cycle.
    runner_->respond({"wmctrl", "-l"}, FakeProcessRunner::failed(1, "Cannot open display"));
    // A refusal, so that the same exchange also shows how a failed upload is logged.
    server.route("POST", "/kiosk/healthcheck-serial", Reply::json("{}", 401));
  }

  HealthCheckService::Options options(std::optional<std::string> key) {
    HealthCheckService::Options o;
    o.http = std::make_shared<base::net::SoupHttpClient>();
    o.runner = runner_;
    // Read through `this` at call time, so a test can switch `screenshot` to failing or holding
    // after the service is built.
    o.screenshot = [this] { return screenshot; };
    o.apiKey = [key] { return key; };
    o.openApiBaseUrl = [this] { return std::optional<std::string>(server.baseUrl()); };
    o.kioskAuthRegistered = [] { return true; };
    o.scheduler = &scheduler_;
    return o;
  }
  static HealthCheckService::Facts facts() { return {"kiosk-oid", "Org A", "3.1.0", "SER123"}; }

  // The loopback socket on the real loop, the request's timers on virtual time.
  void cycle(HealthCheckService& service) {
    auto task = service.captureAndUploadScreenshot();
    // Neither loop is enough alone: GLib moves the socket while the predicate drains the
    // scheduler, and the wait ends once the task is ready.
    ASSERT_TRUE(tevra::test::pumpGlib([&] {
      scheduler_.runUntilIdle();
      return task.isReady();
    }));
    // Rethrows whatever the cycle threw, which would otherwise go unnoticed.
    task.get();
  }

  FakeServer server;
  std::shared_ptr<FakeScreenshot> screenshot = std::make_shared<FakeScreenshot>();
};

TEST_F(HealthCheckTest, ACyclePostsTheReportWithTheKeyHeader) {
  HealthCheckService service(facts(), options(std::string("kp_0123abc")));
  cycle(service);
  ASSERT_EQ(server.requests().size(), 1u);
  const auto& sent = server.requests().front();
  EXPECT_EQ(sent.headers.get("X-API-Key"), "kp_0123abc");
  EXPECT_EQ(sent.headers.get("Content-Type"), "application/json");
  // Compared as raw text, so the order of the fields is fixed too. The capture's bytes 1, 2, 3
  // become "AQID" in Base64, and the wlan and eth entries are JSON objects encoded as strings,
  // hence the escaped quotes.
  EXPECT_EQ(
      sent.body,
      R"({"serial":"SER123","organizationLabel":"Org A","version":"3.1.0","isOnline":1,"screenshot":"AQID",)"
      R"("duid":"kiosk-oid","product":"TevraKiosk","healthCheck":{"wmctrlCheck":"FAILED: Exit Code 1",)"
      R"("tunCheck":"Not Found or Error","wlanCheck":"{\"name\":\"wlan0\",\"mac_address\":\"aa:bb:cc:00:00:03\"}",)"
      R"("ethCheck":"{\"name\":\"eth1\",\"mac_address\":\"aa:bb:cc:00:00:02\",\"ip_address\":\"192.168.1.7\",\"subnet_bits\":\"24\"}",)"
      R"("captureError":null}})");
  EXPECT_NE(printed().find("Failed to upload OpenAPI health check. Status: 401"), std::string::npos);
  // The status is logged but the key must not be.
  EXPECT_EQ(printed().find("kp_0123abc"), std::string::npos);

  // A failed screenshot leaves the image out and says why; the report still goes.
  screenshot->fail = true;
  cycle(service);
  ASSERT_EQ(server.requests().size(), 2u);
  auto report = Json::parse(server.requests()[1].body);
  EXPECT_FALSE(report.contains("screenshot"));
  EXPECT_EQ(report["healthCheck"]["captureError"], "no window");
}

TEST_F(HealthCheckTest, WithoutAKeyNothingIsSent) {
  HealthCheckService service(facts(), options(std::nullopt));
  cycle(service);
  EXPECT_TRUE(server.requests().empty());
  EXPECT_NE(printed().find("upload skipped: no health-check API key configured"), std::string::npos);
  EXPECT_TRUE(runner_->calls().empty()) << "no check runs for a report that is not sent";
}

TEST_F(HealthCheckTest, AMissingKeyIsSaidOnceAtTheStart) {
  const std::string said = "no health-check API key is deployed";
  {
    HealthCheckService service(facts(), options(std::nullopt));
    service.startMonitoring();
    service.stopMonitoring();
    service.startMonitoring();
    const std::string out = printed();
    ASSERT_NE(out.find(said), std::string::npos);
    // Searches again from one character past the first hit; finding nothing proves that the second
    // start stayed silent.
    EXPECT_EQ(out.find(said, out.find(said) + 1), std::string::npos) << "said once";
  }
  // printed() keeps growing during a test, so the search for the second service starts where the
  // first one's output ended.
  const auto before = printed().size();
  HealthCheckService withKey(facts(), options(std::string("kp_0123abc")));
  withKey.startMonitoring();
  EXPECT_EQ(printed().find(said, before), std::string::npos);
}

TEST_F(HealthCheckTest, TheKeyIsADeploymentSettingFromAPrivateFileOrTheEnvironment) {
  EXPECT_EQ(loadHealthCheckApiKey(), std::nullopt);
  env_.set("TEVRA_HEALTHCHECK_API_KEY", " kp_env \n");
  EXPECT_EQ(loadHealthCheckApiKey(), "kp_env");
  const auto file = resolve("/etc/tevra/healthcheck_api_key");
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << "kp_file\n";
  ::chmod(file.c_str(), 0644);
  // With mode 0644 the file is passed over and the environment answers; with 0600 the file wins
  // over the environment.
  EXPECT_EQ(loadHealthCheckApiKey(), "kp_env") << "a key others may read is not used";
  ::chmod(file.c_str(), 0600);
  EXPECT_EQ(loadHealthCheckApiKey(), "kp_file");
}

TEST_F(HealthCheckTest, ATickIsSkippedWhileThePreviousCycleRuns) {
  // Even without a key a scheduled cycle takes its screenshot before it gives up on the upload, so
  // `captures` counts the cycles that started.
  HealthCheckService service(facts(), options(std::nullopt));
  screenshot->hold = true;
  service.startMonitoring();
  scheduler_.advance(HealthCheckService::kPeriod - base::async::Millis(1));
  EXPECT_EQ(screenshot->captures, 0) << "the first report goes a full period after the start";
  scheduler_.advance(base::async::Millis(1));
  EXPECT_EQ(screenshot->captures, 1);
  // The first capture is still held, so this tick must not start a second cycle.
  scheduler_.advance(HealthCheckService::kPeriod);
  EXPECT_EQ(screenshot->captures, 1);
  EXPECT_NE(printed().find("tick skipped"), std::string::npos);
  screenshot->held->complete();
  scheduler_.runUntilIdle();
  EXPECT_FALSE(service.isCycleRunning());
  scheduler_.advance(HealthCheckService::kPeriod);
  EXPECT_EQ(screenshot->captures, 2);
  // Releasing the second capture leaves the stop as the only reason for the count to stay at 2; a
  // cycle still held would have its ticks skipped anyway.
  screenshot->held->complete();
  service.stopMonitoring();
  scheduler_.advance(HealthCheckService::kPeriod * 2);
  EXPECT_EQ(screenshot->captures, 2);
}

}  // namespace
}  // namespace ulvi
