// The push-notification store, service and local channel on a platform without push notifications.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "base/async/manual_scheduler.h"
#include "base/rx/batch.h"
#include "base/rx/observable.h"
#include "tests/support/drive.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/onesignal/one_signal_channel_local_storage.h"
#include "ulvi_common/domain/store/onesignal/one_signal_service.h"
#include "ulvi_common/domain/store/onesignal/one_signal_store.h"
#include "ulvi_common/utils/key_value_secret_store.h"

namespace ulvi::test {
namespace {

using tevra::test::drive;

// The two cells stand for the session's organization and user; changing one makes the store react.
class OneSignalTest : public ::testing::Test {
 protected:
  // The callbacks read the observable cells, which lets the store notice later changes instead of
  // keeping the values from construction.
  std::unique_ptr<OneSignalStore> makeStore() {
    OneSignalStore::Options options;
    options.organizationLabel = [this] { return label.get(); };
    options.userId = [this] { return user.get(); };
    return std::make_unique<OneSignalStore>(options);
  }
  // Writes inside an action, so reactions run once it ends and the new state can be checked on the
  // next line.
  void set(base::rx::Observable<std::optional<std::string>>& cell, std::optional<std::string> value) {
    base::rx::runInAction([&] { cell.set(std::move(value)); });
  }

  // Has to precede the scoped installation below, which refers to it.
  base::async::ManualScheduler manual;
  base::async::ScopedScheduler installed{manual};
  base::rx::Observable<std::optional<std::string>> label{std::nullopt};
  base::rx::Observable<std::optional<std::string>> user{std::nullopt};
};

TEST_F(OneSignalTest, TheStatusAlwaysLoadsAsDisabled) {
  auto store = makeStore();
  EXPECT_FALSE(store->isEnabled());
  EXPECT_FALSE(store->currentOrganization());

  // Set to true by hand so that a load becomes visible: a load puts it back to false. It survives
  // the user change and falls only when an organization arrives.
  store->setEnabled(true);
  set(user, "u1");
  EXPECT_EQ(store->currentUserId(), "u1");
  EXPECT_TRUE(store->isEnabled()) << "a user change without an organization loads nothing";
  set(label, "care-home");
  EXPECT_EQ(store->currentOrganization(), "care-home");
  EXPECT_FALSE(store->isEnabled());

  store->setEnabled(true);
  // An explicit refresh ends the same way, with neither an error nor a loading flag left behind.
  drive(manual, store->refreshOneSignalStatus());
  EXPECT_FALSE(store->isEnabled());
  EXPECT_FALSE(store->isLoading());
  EXPECT_FALSE(store->error());
}

TEST_F(OneSignalTest, TheServiceRegistersNothingAndAnswersDefaults) {
  auto service = OneSignalService::instance();
  // One shared instance, which is also what the registration below has to hand out.
  EXPECT_EQ(service, OneSignalService::instance());
  EXPECT_NO_THROW(drive(manual, service->setExternalUserId("nurse@example.org")));
  EXPECT_FALSE(drive(manual, service->requestNotificationPermission()));
  EXPECT_FALSE(drive(manual, service->getOrganizationEnabledStatus("care-home")));
  const auto settings = drive(manual, service->loadNotificationSettings());
  // Compares the exact text, so key order counts as well as the empty defaults.
  EXPECT_EQ(base::json::dumpJson(settings),
            R"({"event_settings_by_org_and_roomset":{},"notification_organizations":[],"enabled":false})");

  // The login flow finds the service under its interface.
  di::ServiceLocator locator;
  registerOneSignal(locator);
  EXPECT_EQ(locator.get<OneSignalServiceInterface>(), std::static_pointer_cast<OneSignalServiceInterface>(service));
}

TEST_F(OneSignalTest, TheLocalChannelIsStoredAndRecognised) {
  auto storage = std::make_shared<InMemoryKeyValueSecretStore>();
  OneSignalChannelLocalStorage local(storage);
  // The flag is stored as text, "false" here, next to a fixed label.
  drive(manual, local.saveLocalChannel(false));
  EXPECT_EQ(drive(manual, storage->read("onesignal_channel_enabled")), "false");
  EXPECT_EQ(drive(manual, storage->read("onesignal_channel_label")), "Push Notification");

  // Building it without a storage is allowed; the error appears only when saving, and drive passes
  // it on.
  OneSignalChannelLocalStorage broken(nullptr);
  EXPECT_THROW(drive(manual, broken.saveLocalChannel(true)), std::runtime_error);
}

}  // namespace
}  // namespace ulvi::test
