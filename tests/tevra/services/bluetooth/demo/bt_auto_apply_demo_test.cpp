// The Bluetooth auto-apply against the demonstration server, signed in as tilleuls' administrator on the Sotra
// sensors route: a demonstration sensor in range whose room waits for the Wi-Fi configuration gets the prompt;
// when the countdown ends its state holds the keyfile and the server the implementation done, which the next
// status load shows; leaving the route during a prompt sends nothing.
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include "base/rx/batch.h"
#include "base/rx/observable_list.h"
#include "engine/messenger.h"
#include "karvo_bluetooth/method_channel_karvo_bluetooth.h"
#include "karvo_bluetooth/print.h"
#include "tests/support/bluetooth/fake_karvo_bluetooth_plugin.h"
#include "tests/support/bluetooth/fake_sensor.h"
#include "tests/support/demo/demo_sensor.h"
#include "tests/support/demo/demo_server.h"
#include "tests/support/net/fake_server.h"
#include "tests/tevra/presentation/features/admin/support/admin_demo_fixture.h"
#include "tests/tevra/support/ui_test.h"
#include "tevra/presentation/my_app/bt_auto_apply_route_observer.h"
#include "tevra/services/bluetooth/auto_apply/bt_auto_apply_service.h"
#include "tevra/services/bluetooth/bt_client_store.h"
#include "ulvi_common/api/karvo_api_service.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/data/sharedpref/token_store.h"
#include "ulvi_common/domain/store/customization/customization_store.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/domain/usecase/customization/customization_servers.h"
#include "ulvi_common/domain/usecase/customization/customization_status_use_cases.h"
#include "ulvi_common/domain/usecase/customization/customization_use_case_registration.h"
#include "ulvi_common/presentation/ui/navigator.h"
#include "ulvi_common/presentation/ui/overlay_host.h"

namespace tevra::admin::test {
namespace {

using base::async::Millis;
using services::bluetooth::BtAutoApplyService;
using services::bluetooth::BtClientStore;
using services::bluetooth::UlviBtClientConfig;
using services::bluetooth::UlviBtCommandClient;
using tevra::test::FakeSensor;

const std::string kDemoBtSecret = "de70de70de70de70de70de70de70de70de70de70de70de70de70de70de70de70";

class BtAutoApplyDemoTest : public AdminDemoTest {
 protected:
  void SetUp() override {
    AdminDemoTest::SetUp();
    previousSink_ = karvo_bluetooth::setPrintSink([](std::string_view) {});
    platform_ = karvo_bluetooth::MethodChannelKarvoBluetooth::create(messenger_.app());
    previousPlatform_ = karvo_bluetooth::KarvoBluetoothPlatform::setInstance(platform_);
    signInAdmin("tilleuls");
    locator.registerSingleton<ulvi::api::KarvoApiService>(apiService);
    locator.registerSingleton<ulvi::TokenStore>(tokens);
    ulvi::usecase::registerCustomizationUseCases(locator);
    ulvi::registerCustomizationStore(locator);
    statuses_ = locator.get<ulvi::CustomizationStore>();
    load();

    BtAutoApplyService::Services s;
    s.bluetoothSensors = [this] { return sightings_.items(); };
    s.statuses = [this] { return statuses_->customizationStatuses().items(); };
    s.organization = [this] { return fleet->currentOrganization(); };
    s.reloadStatuses = [this]() -> base::async::Task<void> {
      auto store = statuses_;
      co_await store->loadCustomizationStatuses();
    };
    auto servers = locator.get<ulvi::usecase::CustomizationServers>();
    s.markApplied = [servers](std::string id, bool ok, std::optional<std::string> d) -> base::async::Task<bool> {
      ulvi::usecase::MarkImplementationAppliedUseCase useCase(servers);
      co_return co_await useCase.execute(std::move(id), ok, std::move(d));
    };
    s.pool = pool_;
    service_ = std::make_shared<BtAutoApplyService>(std::move(s));
    navigator_ = std::make_unique<ui::Navigator>(*host);
    navigator_->addRoute("/admin", [] { return std::make_unique<Gtk::Label>("admin"); });
    observer_ =
        std::make_unique<presentation::my_app::BtAutoApplyRouteObserver>(*navigator_, [this] { return service_; });
  }
  void TearDown() override {
    observer_.reset();
    host->closeAllDialogs();
    pumpUntil([this] { return !statuses_->isLoadingStatuses(); });
    service_.reset();
    navigator_.reset();
    sensors_.clear();
    shells_.clear();
    karvo_bluetooth::KarvoBluetoothPlatform::setInstance(previousPlatform_);
    platform_.reset();
    scheduler_.runUntilIdle();
    karvo_bluetooth::setPrintSink(std::move(previousSink_));
    AdminDemoTest::TearDown();
  }

  void load() {
    auto task = statuses_->loadCustomizationStatuses();
    pumpUntil([&] { return task.isReady(); });
  }
  const ulvi::CustomizationStatus* demoStatus() {
    for (const auto& s : statuses_->customizationStatuses().peek())
      if (s.name == "Demo-tilleuls") return &s;
    return nullptr;
  }
  // The host names of the rooms the configuration waits for, as the fleet knows them.
  std::vector<std::string> pendingHostnames() {
    std::vector<std::string> out;
    const auto* status = demoStatus();
    if (!status) return out;
    for (const auto& impl : status->implementationsForLatestRequest()) {
      if (!impl.isPending() || !impl.roomId) continue;
      for (const auto& room : fleet->currentOrganization()->rooms())
        if (room->oid() == impl.roomId && room->hostname()) out.push_back(*room->hostname());
    }
    return out;
  }
  // A demonstration sensor of that host name comes into Bluetooth range.
  tevra::demo::DemoSensorShell& bringInRange(const std::string& hostname, const std::string& address) {
    auto& shell = *shells_.emplace_back(std::make_unique<tevra::demo::DemoSensorShell>(
        tevra::demo::DemoSensorShell::Facts{.hostname = hostname}, [] { return std::int64_t{1767225600}; }));
    auto& sensor = *sensors_.emplace_back(std::make_unique<FakeSensor>(plugin_, address, kDemoBtSecret));
    for (const auto& verb : tevra::demo::DemoSensorShell::verbs())
      sensor.on(verb, [&shell, verb](const std::string& args) {
        const auto r = shell.answer(verb, args);
        return FakeSensor::Reply{r.payload, r.error};
      });
    services::discovery::DiscoveredSensor d;
    d.id = address;
    d.hostname = hostname;
    d.macAddress = address;
    d.serviceType = "bluetooth";
    auto entry = std::make_shared<const services::discovery::NearbySensor>(
        services::discovery::NearbySensor{.bluetoothResult = d});
    base::rx::runInAction([&] { sightings_.push_back(entry); });
    return shell;
  }
  bool promptShown() {
    return host->dialogFrame(0) && !ui::test::findAll(*host->dialogFrame(0), "btAutoApplyApplyButton").empty();
  }
  std::vector<std::string> appliedPosts() const {
    std::vector<std::string> out;
    for (const auto& r : server->brokerServer().requests())
      if (r.path.find("/applied") != std::string::npos) out.push_back(r.path + " " + r.body);
    return out;
  }

  engine::Messenger messenger_{scheduler_};
  tevra::test::FakeKarvoBluetoothPlugin plugin_{messenger_.platform()};
  std::shared_ptr<karvo_bluetooth::MethodChannelKarvoBluetooth> platform_;
  std::shared_ptr<karvo_bluetooth::KarvoBluetoothPlatform> previousPlatform_;
  karvo_bluetooth::PrintSink previousSink_;
  std::shared_ptr<ulvi::CustomizationStore> statuses_;
  std::shared_ptr<BtClientStore> pool_ = std::make_shared<BtClientStore>([](const std::string& address) {
    UlviBtClientConfig c;
    c.secret = kDemoBtSecret;
    return std::make_shared<UlviBtCommandClient>(address, c);
  });
  base::rx::ObservableList<services::discovery::NearbySensorPtr> sightings_;
  std::vector<std::unique_ptr<tevra::demo::DemoSensorShell>> shells_;
  std::vector<std::unique_ptr<FakeSensor>> sensors_;
  std::shared_ptr<BtAutoApplyService> service_;
  std::unique_ptr<ui::Navigator> navigator_;
  std::unique_ptr<presentation::my_app::BtAutoApplyRouteObserver> observer_;
};

TEST_F(BtAutoApplyDemoTest, TheCountdownDeliversTheKeyfileAndTheServerRecordsIt) {
  const auto hostnames = pendingHostnames();
  ASSERT_EQ(hostnames.size(), 2u) << "the configuration waits for two rooms";
  const int pendingBefore = demoStatus()->implementationsPending();
  navigator_->show("/admin/sotra/sensors", [] { return std::make_unique<Gtk::Label>("sensors"); });
  ASSERT_TRUE(service_->isStarted());

  auto& shell = bringInRange(hostnames[0], "DE:00:00:00:00:01");
  pumpUntil([this] { return promptShown(); });
  EXPECT_TRUE(shell.keyfiles().empty()) << "nothing before the countdown ends";
  scheduler_.advance(Millis(5100));
  pumpUntil([&] { return !shell.keyfiles().empty() && !appliedPosts().empty() && !service_->isBusy(); });
  ASSERT_EQ(shell.keyfiles().size(), 1u);
  EXPECT_NE(shell.keyfiles().begin()->second.find("ssid="), std::string::npos);
  ASSERT_EQ(appliedPosts().size(), 1u);
  EXPECT_NE(appliedPosts()[0].find(R"("success":true)"), std::string::npos) << appliedPosts()[0];
  pumpUntil([this] { return !statuses_->isLoadingStatuses(); });
  load();
  EXPECT_EQ(demoStatus()->implementationsPending(), pendingBefore - 1);
  EXPECT_EQ(pool_->refCount("DE:00:00:00:00:01"), 0);
}

TEST_F(BtAutoApplyDemoTest, LeavingTheRouteDuringAPromptSendsNothing) {
  const auto hostnames = pendingHostnames();
  ASSERT_EQ(hostnames.size(), 2u);
  navigator_->show("/admin/sotra/sensors", [] { return std::make_unique<Gtk::Label>("sensors"); });
  auto& shell = bringInRange(hostnames[1], "DE:00:00:00:00:02");
  pumpUntil([this] { return promptShown(); });
  navigator_->go("/admin");
  EXPECT_FALSE(service_->isStarted());
  scheduler_.advance(Millis(6000));
  pumpUntil([this] { return !service_->isBusy(); });
  EXPECT_TRUE(shell.keyfiles().empty());
  EXPECT_TRUE(appliedPosts().empty());
  EXPECT_TRUE(sensors_.back()->requests().empty());
}

}  // namespace
}  // namespace tevra::admin::test
