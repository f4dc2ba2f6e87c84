#pragma once

// The user and channel syncer against a loopback server: one FakeServer with an open API ("/open"), a
// logistic ("/logistic") and a broker ("/broker") base URL, a client of each, the two real stores, a session
// and a fleet whose organizations the test sets, virtual time for the timers and the retry pauses.
// Bodies in user_sync_fixture.cpp.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/json/json.h"
#include "base/rx/observable.h"
#include "base/rx/observable_list.h"
#include "base/rx/observable_map.h"
#include "tests/support/function_ref.h"
#include "tests/support/net/fake_server.h"
#include "tests/ulvi_common/api/api_fixture.h"
#include "ulvi_common/api/syncer/sp/user/sp_user.h"
#include "ulvi_common/core/models/interfaces/current_organization_interface.h"
#include "ulvi_common/core/models/interfaces/fleet_store_interface.h"
#include "ulvi_common/core/models/interfaces/user_store_interface.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/domain/store/fleet/interfaces/fleet_session_interface.h"
#include "ulvi_common/domain/store/notificationChannel/notification_channel_store.h"
#include "ulvi_common/domain/store/ulviuser/ulvi_user_store.h"

namespace ulvi::syncer::test {

struct UserSyncSession final : FleetSessionInterface, UserStoreInterface {
  base::rx::Observable<bool> loggedIn{true};
  base::rx::Observable<bool> kioskLoggedIn{false};
  // The signed-in users: an administrator unless a test says otherwise (signedInAs).
  base::rx::ObservableMap<std::string, std::shared_ptr<User>> users;
  UserSyncSession() { signedInAs(4); }
  void signedInAs(std::int64_t role);
  bool isLoggedIn() const override;
  bool isKioskLoggedIn() const override;
  std::shared_ptr<User> user() const override;
  std::shared_ptr<User> kioskUser() const override;
  std::optional<std::string> userOrgLabel() const override;
  bool isKioskable() const override;
  bool isKarvoAdmin() const override;
  const base::rx::ObservableMap<std::string, std::shared_ptr<User>>& loggedInUsers() const override;
};

struct UserSyncFleet final : CurrentOrganizationInterface, FleetStoreInterface {
  base::rx::ObservableList<std::shared_ptr<ObservableOrganization>> list;
  base::rx::Observable<std::shared_ptr<ObservableOrganization>> current{nullptr};
  std::shared_ptr<ObservableOrganization> currentOrganization() const override;
  const base::rx::ObservableList<std::shared_ptr<ObservableOrganization>>& organizationList() const override;
  bool ulvicorePreviewModeEnabled() const override;
  std::optional<std::string> getOrganizationSource(const std::string& label) const override;
};

class UserSyncTest : public api::test::ApiTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // An organization of the fleet's list; a migrated one carries the broker's ERP record ready to migrate.
  std::shared_ptr<ObservableOrganization> addOrganization(const std::string& label, bool migrated);
  void makeCurrent(const std::shared_ptr<ObservableOrganization>& organization);
  // The three syncers (open API, logistic, broker), in the registry's order.
  void makeSyncers();
  std::shared_ptr<SPUserAndNotificationChannel> make(const std::string& url);

  // Runs the sockets on the real loop and the scheduler's due work (no virtual time passes) until done.
  void pumpUntil(tevra::test::FunctionRef<bool()> done);
  // Until every full sync started so far has ended (each logs its start and its end or failure).
  void settle();
  void runSync(SPUserAndNotificationChannel& syncer);
  // Requests received under a base path ("/open", "/logistic", "/broker").
  std::size_t requestsUnder(const std::string& prefix) const;
  // SYNCER lines logged so far containing `text`.
  std::size_t loggedLines(const std::string& text) const;

  tevra::test::FakeServer server;
  const std::string openUrl = server.url("/open");
  const std::string logisticUrl = server.url("/logistic");
  const std::string brokerUrl = server.url("/broker");
  std::shared_ptr<UserSyncSession> session = std::make_shared<UserSyncSession>();
  std::shared_ptr<UserSyncFleet> fleet = std::make_shared<UserSyncFleet>();
  std::shared_ptr<ULVIUserStore> users;
  std::shared_ptr<NotificationChannelStore> channels;
  std::shared_ptr<SPUserAndNotificationChannel> open, logistic, broker;
};

base::json::Json envelope(base::json::Json data);

}  // namespace ulvi::syncer::test
