#pragma once

// The fleet pollers against a loopback server: one FakeServer with a logistic ("/logistic"), a broker
// ("/broker") and an open API ("/open") base URL whose short-poll answers the test sets, a real fleet store
// over the fleet fixture's fakes (a person logged in), virtual time for the timers. Bodies in
// fleet_sync_fixture.cpp.

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/json/json.h"
#include "tests/support/function_ref.h"
#include "tests/support/net/fake_server.h"
#include "tests/ulvi_common/api/api_fixture.h"
#include "tests/ulvi_common/domain/store/fleet/fleet_fixture.h"
#include "ulvi_common/api/syncer/sp/fleet/sp_oldapi_fleet.h"
#include "ulvi_common/api/syncer/sp/fleet/sp_ulvicore_fleet.h"

namespace ulvi::syncer::test {

// A core roomset record as the server sends it: `rooms` rooms "<oid>-r1".. with one stay each.
base::json::Json coreRoomset(const std::string& oid, const std::string& organization, int rooms);
// The same for the open API.
base::json::Json openRoomset(const std::string& oid, const std::string& organization, int rooms);
// {"status": 200, "data": {"roomsetList": roomsets}}.
std::string pollAnswer(const std::vector<base::json::Json>& roomsets);

class FleetSyncTest : public api::test::ApiTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // What each base path answers to POST /short-polling (status 200 unless set).
  void answer(const std::string& path, std::string body, int status = 200);
  // The next request to `route` (a base path and its route: "/broker/short-polling", "/broker/organization") is
  // answered as it arrives, and the answer waits until releaseHeld().
  void holdNext(const std::string& route);
  void releaseHeld();
  std::size_t heldAnswers() const { return held_.size(); }
  // `adjust` changes the poller's services before it is made (its gate lets everything through).
  std::shared_ptr<UlvicoreSPFleet> makeCore(const std::string& url,
                                            const std::function<void(FleetPollServices&)>& adjust = {});
  std::shared_ptr<OldApiSPFleet> makeOpen(const std::function<void(FleetPollServices&)>& adjust = {});
  // Runs the sockets and the scheduler's due work (no virtual time passes) until `done`.
  void pumpUntil(tevra::test::FunctionRef<bool()> done);
  // Until the syncer's poll in flight has ended and the next one is armed.
  void settle(KarvoDataSyncer& syncer);
  // Lets virtual time pass to the next poll and runs it to its end.
  void nextPoll(KarvoDataSyncer& syncer);
  // The short-poll bodies received under a base path, in order, as JSON.
  std::vector<base::json::Json> pollBodies(const std::string& path) const;
  std::shared_ptr<ObservableOrganization> organization(const std::string& label) const;
  // "acme", current, before the first poll.
  void makeAcmeCurrent();
  bool loggedContaining(const std::string& text) const;

  tevra::test::FakeServer server;
  const std::string logisticUrl = server.url("/logistic");
  const std::string brokerUrl = server.url("/broker");
  const std::string openUrl = server.url("/open");
  std::map<std::string, std::pair<std::string, int>> answers;
  // What the core base paths answer to GET /organization.
  std::string organizationAnswer = R"({"status":200,"data":[]})";
  std::shared_ptr<ulvi::test::FakeSession> session = std::make_shared<ulvi::test::FakeSession>();
  std::shared_ptr<FleetStore> fleet;
  // Failing requests of the open API client (a transport error, not an answer).
  bool openTransportFails = false;
  int messageLoads = 0;
  std::vector<std::shared_ptr<KarvoDataSyncer>> made;

 private:
  tevra::test::Reply held(const std::string& route, tevra::test::Reply reply);
  std::set<std::string> holdNext_;
  std::vector<std::function<void()>> held_;
};

}  // namespace ulvi::syncer::test
