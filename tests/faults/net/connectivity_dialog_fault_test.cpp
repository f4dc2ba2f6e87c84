// The kiosk grid when its servers stop: the connectivity monitor, over the demonstration machine's network
// (its nmcli, ip and iwgetid answered in process, curl's /alive probes sent to the demonstration server),
// declares the connection lost at its third failed check and the dialog comes over the grid; its configure
// button opens the network page above it; once the fault is lifted the dialog closes by itself, the page the
// person opened stays, and the grid is still there under both.
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/window.h>
#include <stdlib.h>

#include <filesystem>

#include "base/net/http_client.h"
#include "base/sys/machine_paths.h"
#include "tests/faults/support/demo_carer.h"
#include "tests/faults/support/kiosk_demo_fixture.h"
#include "tests/support/demo/demo_faults.h"
#include "tests/support/demo/demo_machine.h"
#include "tests/support/demo/demo_server.h"
#include "tests/tevra/support/ui_test.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/presentation/dialogs/network_connectivity_dialog.h"
#include "ulvi_common/presentation/features/network_config/network_config_screen.h"
#include "ulvi_common/presentation/features/network_config/store/network_config_page_store.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/services/kiosk/connectivity_monitor_service.h"
#include "ulvi_common/services/kiosk/network_config_service.h"
#include "ulvi_common/services/network_info_service.h"

namespace tevra::faults {
namespace {

namespace fs = std::filesystem;
using base::async::Millis;
using namespace ulvi;

// curl as the network service runs it ("-w %{http_code}" and the URL last), over the loopback HTTP client.
class CurlStandIn final : public base::sys::ProcessRunner {
 public:
  base::async::Task<base::sys::ProcessResult> run(std::vector<std::string> argv, base::sys::ProcessOptions) override {
    base::sys::ProcessResult r;
    if (argv.empty() || argv[0] != "curl") {
      r.startFailed = true;
      co_return r;
    }
    base::net::HttpRequest request;
    request.url = argv.back();
    request.headTimeout = Millis(5'000);
    ++*inFlight_;
    try {
      auto answer = co_await http_->send(std::move(request));
      r.exitCode = 0;
      r.out = std::to_string(answer.status);
    } catch (const std::exception&) {
      r.exitCode = 7;  // could not connect
      r.out = "000";
    }
    --*inFlight_;
    co_return r;
  }

  // Shared, so the fixture can still read it after handing the runner to the services.
  std::shared_ptr<int> inFlight() const { return inFlight_; }

 private:
  std::shared_ptr<int> inFlight_ = std::make_shared<int>(0);
  std::shared_ptr<base::net::HttpClient> http_ = loopbackHttp();
};

fs::path freshFolder() {
  std::string tmpl = (fs::path(::testing::TempDir()) / "tevra-machine-XXXXXX").string();
  if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return tmpl;
}

class ConnectivityDialogFaultTest : public KioskDemoTest {
 protected:
  void SetUp() override {
    KioskDemoTest::SetUp();
    tevra::demo::seedDemoMachine(machine_);
    auto curl = std::make_shared<CurlStandIn>();
    curlInFlight_ = curl->inFlight();
    auto runner = tevra::demo::demoMachineRunner(machine_, curl);
    info_ = std::make_unique<NetworkInfoService>(NetworkInfoService::Options{
        .runner = runner,
        .listInterfaces =
            [] {
              return std::vector<OsNetworkInterface>{{"enp3s0", {"10.20.0.15"}}, {"wlp2s0", {"192.168.42.17"}}};
            },
        .paths = &paths_});
    network_ = std::make_unique<NetworkConfigService>(
        NetworkConfigService::Options{.runner = runner,
                                      .isLinuxKiosk = [] { return true; },
                                      .probeUrls = {server->brokerUrl() + "/alive", server->logisticUrl() + "/alive"},
                                      .newUuid = {},
                                      .paths = &paths_});
    connectivity_ = std::make_unique<ConnectivityMonitorService>(ConnectivityMonitorService::Options{
        .network = network_.get(), .isLinuxKiosk = [] { return true; }, .scheduler = &scheduler_});
  }

  void TearDown() override {
    if (host) host->closeAllDialogs();
    passVirtual(Millis(1'000));
    connectivity_->stopMonitoring();
    connectivity_->onConnectivityLost = nullptr;
    // The network page goes with the host, and its dialog then asks the monitor for one more check. It must
    // end here, while its servers and services are still up, or its probes resume into them during the next
    // test of this process.
    if (window) window->remove();
    host.reset();
    pumpUntil([&] { return *curlInFlight_ == 0; });
    KioskDemoTest::TearDown();
    std::error_code ec;
    fs::remove_all(machine_, ec);
  }

  // As the top bar does: one dialog at a time, shown when the monitor reports the connection lost.
  void watchConnectivity() {
    connectivity_->onConnectivityLost = [this] {
      failuresAtLoss_ = connectivity_->consecutiveFailures();
      dialog_ =
          showNetworkConnectivityDialog(*host, {.monitor = connectivity_.get(),
                                                .info = info_.get(),
                                                .scheduler = &scheduler_,
                                                .openConfigPage = [this](ui::OverlayHost& h) {
                                                  return openNetworkConfigPage(h, {.network = network_.get(),
                                                                                   .info = info_.get(),
                                                                                   .isLinuxKiosk = [] { return true; },
                                                                                   .scheduler = &scheduler_,
                                                                                   .close = {},
                                                                                   .confirmDelete = {}});
                                                }});
    };
    auto started = connectivity_->initialize();
    pumpUntil([&] { return started.isReady(); });
  }

  fs::path machine_ = freshFolder();
  base::sys::MachinePaths paths_{machine_ / "root", fs::path("/home/test")};
  std::unique_ptr<NetworkInfoService> info_;
  std::unique_ptr<NetworkConfigService> network_;
  std::unique_ptr<ConnectivityMonitorService> connectivity_;
  std::optional<base::async::Task<void>> dialog_;
  std::shared_ptr<int> curlInFlight_;
  int failuresAtLoss_ = 0;
};

TEST_F(ConnectivityDialogFaultTest, TheDialogComesWithTheOutageAndGoesWithItThePageAndTheGridStay) {
  signInAndPoll();
  showKioskPage();
  watchConnectivity();
  const auto room = quietShownRoom();
  ASSERT_TRUE(room);
  ASSERT_TRUE(connectivity_->isConnected());

  server->applyFault({.kind = tevra::demo::FaultKind::stopped});
  ASSERT_TRUE(waitVirtual([&] { return host->dialogCount() == 1; }, Millis(150'000)));
  EXPECT_EQ(failuresAtLoss_, ConnectivityMonitorService::kFailuresBeforeLoss);
  auto& dialog = *host->dialogFrame(0);
  ASSERT_TRUE(waitVirtual([&] { return ui::test::findAll(dialog, "connectivityInterface_wlp2s0").size() == 1; },
                          Millis(10'000)));

  ui::test::find<Gtk::Button>(dialog, "configureNetworkButton").clicked();
  ASSERT_TRUE(waitVirtual([&] { return host->layerCount() == 1; }, Millis(5'000)));
  EXPECT_EQ(host->dialogCount(), 1);  // the page stands above the dialog

  server->liftFaults();
  ASSERT_TRUE(waitVirtual([&] { return host->dialogCount() == 0; }, Millis(60'000)));
  EXPECT_TRUE(connectivity_->isConnected());
  ASSERT_TRUE(dialog_ && dialog_->isReady());
  EXPECT_EQ(host->layerCount(), 1);   // the person's page is still open
  EXPECT_NE(cardOf(*room), nullptr);  // and the grid under it
}

}  // namespace
}  // namespace tevra::faults
