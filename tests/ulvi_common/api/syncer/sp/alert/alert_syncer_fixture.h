#pragma once

// The alert syncer against a loopback server: one FakeServer with an open API ("/open") and a broker
// ("/broker") base URL, the real alert store, a session and a fleet the test sets, preferences in a temporary
// file, a fixed wall clock and virtual time for the timers, retries and pauses. The pump lets virtual time
// pass only while no request is under way, so waits are exact. Bodies in alert_syncer_fixture.cpp.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/json/json.h"
#include "base/rx/observable.h"
#include "base/rx/observable_list.h"
#include "base/rx/observable_map.h"
#include "base/sys/clock.h"
#include "tests/support/function_ref.h"
#include "tests/support/net/fake_server.h"
#include "tests/ulvi_common/api/api_fixture.h"
#include "ulvi_common/api/syncer/sp/alert/sp_alert.h"
#include "ulvi_common/api/syncer/sp/alert_call_log.h"
#include "ulvi_common/core/models/interfaces/current_organization_interface.h"
#include "ulvi_common/core/models/interfaces/fleet_store_interface.h"
#include "ulvi_common/core/models/interfaces/user_store_interface.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/domain/store/alert/alert_store.h"
#include "ulvi_common/domain/store/fleet/interfaces/fleet_session_interface.h"

namespace ulvi {
class SharedPreferenceHelper;
}

namespace ulvi::syncer::test {

struct AlertSession final : FleetSessionInterface, UserStoreInterface {
  base::rx::Observable<bool> loggedIn{true};
  base::rx::Observable<bool> kioskLoggedIn{false};
  base::rx::ObservableMap<std::string, std::shared_ptr<User>> none;
  bool isLoggedIn() const override;
  bool isKioskLoggedIn() const override;
  std::shared_ptr<User> user() const override;
  std::shared_ptr<User> kioskUser() const override;
  std::optional<std::string> userOrgLabel() const override;
  bool isKioskable() const override;
  bool isKarvoAdmin() const override;
  const base::rx::ObservableMap<std::string, std::shared_ptr<User>>& loggedInUsers() const override;
};

struct AlertFleet final : CurrentOrganizationInterface, FleetStoreInterface {
  base::rx::ObservableList<std::shared_ptr<ObservableOrganization>> list;
  base::rx::Observable<std::shared_ptr<ObservableOrganization>> current{nullptr};
  std::shared_ptr<ObservableOrganization> currentOrganization() const override;
  const base::rx::ObservableList<std::shared_ptr<ObservableOrganization>>& organizationList() const override;
  bool ulvicorePreviewModeEnabled() const override;
  std::optional<std::string> getOrganizationSource(const std::string& label) const override;
};

struct CountingHttp;

// 2026-03-02T09:00:00Z.
inline constexpr std::chrono::system_clock::time_point kNow =
    std::chrono::sys_days{std::chrono::year{2026} / std::chrono::March / 2} + std::chrono::hours(9);

// One core report row: a fall in room "r<i>" `minutesAgo` before kNow.
base::json::Json coreRow(int i, int minutesAgo);
// One open API report row.
base::json::Json openRow(int i, int minutesAgo);

class AlertSyncerTest : public api::test::ApiTest {
 protected:
  AlertSyncerTest();
  ~AlertSyncerTest() override;
  void SetUp() override;
  void TearDown() override;

  // An organization of the fleet's list, core-served when `migrated`.
  std::shared_ptr<ObservableOrganization> addOrganization(const std::string& label, bool migrated);
  void makeCurrent(const std::shared_ptr<ObservableOrganization>& organization);
  // The syncer of `url` (the open API one for openUrl, a core-server one otherwise).
  std::shared_ptr<REVozodi> make(const std::string& url);

  // Runs the loop while a request is under way, the scheduler's due work, then virtual time, until `done`.
  void runUntil(tevra::test::FunctionRef<bool()> done);
  // Until `completions` full syncs have completed in all, none runs, no start is pending and the lock is free.
  void settle(REVozodi& syncer, std::size_t completions = 1);

  // Answers the broker's "/report/ng_alerts" by pages of the body's perPage over `coreRows` (unless
  // `coreFault` answers for that body) and the open API's "/report/ng" by pages over `openRows`.
  void serve();
  // The open API report requests' raw queries, in order.
  std::vector<std::string> openQueries() const;
  // Lines printed so far containing `text`.
  std::size_t logged(const std::string& text) const;
  std::optional<std::string> storedLastAlertDate(const std::string& label) const;

  base::sys::FakeClock clock_{kNow};
  base::sys::ScopedClock scopedClock_{clock_};
  tevra::test::FakeServer server;
  const std::string openUrl = server.url("/open");
  const std::string brokerUrl = server.url("/broker");
  std::shared_ptr<CountingHttp> http;
  std::shared_ptr<AlertSession> session = std::make_shared<AlertSession>();
  std::shared_ptr<AlertFleet> fleet = std::make_shared<AlertFleet>();
  std::shared_ptr<AlertStore> alerts;
  std::shared_ptr<SharedPreferenceHelper> prefs;
  sp::AlertCallLog callLog;
  std::vector<base::json::Json> statistics;
  std::vector<std::shared_ptr<REVozodi>> made;

  std::vector<base::json::Json> coreRows;
  std::vector<base::json::Json> openRows;
  std::function<std::optional<tevra::test::Reply>(const base::json::Json& body)> coreFault;
  // Given the open API request's 1-based page.
  std::function<std::optional<tevra::test::Reply>(std::int64_t page)> openFault;
  // The full fetch's page requests (perPage 300) with the virtual time they arrived at.
  struct CoreCall {
    base::json::Json body;
    base::async::TimePoint at;
  };
  std::vector<CoreCall> coreCalls;
};

}  // namespace ulvi::syncer::test
