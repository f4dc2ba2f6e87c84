#include "ulvi_common/services/permission_service.h"

#include <gtest/gtest.h>

#include "base/async/manual_scheduler.h"
#include "tests/support/drive.h"
#include "ulvi_common/services/route_permissions.h"
#include "ulvi_common/utils/karvo_app.h"
#include "ulvi_common/utils/key_value_secret_store.h"

namespace ulvi {
namespace {

class ConsentEdition final : public KarvoApp {
 public:
  ConsentEdition(bool push, bool bluetooth) : push_(push), bluetooth_(bluetooth) {}
  std::string packageName() const override { return "consent"; }
  std::string appName() const override { return "Consent"; }
  bool requiresPushNotificationPermission() const override { return push_; }
  bool requiresBluetoothPermission() const override { return bluetooth_; }

 private:
  bool push_;
  bool bluetooth_;
};

struct Fixture {
  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler installed{scheduler};
  std::shared_ptr<InMemoryKeyValueSecretStore> storage = std::make_shared<InMemoryKeyValueSecretStore>();
  ConsentEdition edition;
  Fixture(bool push, bool bluetooth) : edition(push, bluetooth) {}
  PermissionService service() {
    return PermissionService(storage, [this]() -> const KarvoApp& { return edition; });
  }
  bool allAccepted() {
    auto s = service();
    return tevra::test::drive(scheduler, s.areAllRequiredPermissionsAccepted());
  }
};

TEST(PermissionService, EnumerationTextForms) {
  EXPECT_EQ(toString(PermissionType::pushNotifications), "PermissionType.pushNotifications");
  EXPECT_EQ(toString(PermissionType::bluetooth), "PermissionType.bluetooth");
  EXPECT_EQ(toString(PermissionLevel::public_), "PermissionLevel.public");
  EXPECT_EQ(toString(PermissionLevel::karvoAdmin), "PermissionLevel.karvoAdmin");
}

TEST(PermissionService, ListsAndChecksOnlyWhatTheEditionRequires) {
  Fixture none(false, false);
  EXPECT_TRUE(none.service().getRequiredPermissions().empty());
  EXPECT_TRUE(none.allAccepted());

  Fixture both(true, true);
  const auto list = both.service().getRequiredPermissions();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].type, PermissionType::pushNotifications);
  EXPECT_EQ(list[0].icon, "🔔");
  EXPECT_EQ(list[1].type, PermissionType::bluetooth);
  EXPECT_EQ(list[1].titleKey, "common.permission.disclaimer.bluetooth.title");
  EXPECT_FALSE(list[0].accepted || list[1].accepted);

  Fixture bluetoothOnly(false, true);
  ASSERT_EQ(bluetoothOnly.service().getRequiredPermissions().size(), 1u);
  EXPECT_EQ(bluetoothOnly.service().getRequiredPermissions()[0].type, PermissionType::bluetooth);
}

TEST(PermissionService, AcceptedOnlyWhenEveryRequiredFlagHoldsTrue) {
  Fixture f(true, true);
  EXPECT_FALSE(f.allAccepted());
  {
    auto s = f.service();
    tevra::test::drive(f.scheduler, s.markPushNotificationsAccepted());
  }
  EXPECT_EQ(f.storage->values().at("push_notifications_accepted"), "true");
  EXPECT_FALSE(f.allAccepted());
  for (const char* almost : {"TRUE", "1", "true "}) {
    SCOPED_TRACE(almost);
    tevra::test::drive(f.scheduler, f.storage->write("bluetooth_accepted", almost));
    EXPECT_FALSE(f.allAccepted());
  }
  {
    auto s = f.service();
    EXPECT_TRUE(tevra::test::drive(f.scheduler, s.requestBluetoothPermissions()));
    tevra::test::drive(f.scheduler, s.markPermissionAccepted("bluetooth_accepted"));
  }
  // A new service over the same storage: what a later start finds.
  EXPECT_TRUE(f.allAccepted());
}

}  // namespace
}  // namespace ulvi
