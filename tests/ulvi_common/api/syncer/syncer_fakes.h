#pragma once

// Fakes for the sync engine's tests: a syncer of any kind, a session and a fleet store the test sets.
// Bodies in syncer_fakes.cpp.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/rx/observable.h"
#include "ulvi_common/api/syncer/interfaces/syncer_fleet_interface.h"
#include "ulvi_common/api/syncer/karvo_data_syncer.h"
#include "ulvi_common/domain/store/fleet/interfaces/fleet_session_interface.h"

namespace ulvi::syncer::test {

class FakeSyncer final : public KarvoDataSyncer {
 public:
  FakeSyncer(SyncerKind kind, ULVIAPI api, std::shared_ptr<TokenStore> tokens, SyncerEnvironment env = {});
  SyncerKind kind() const override { return kind_; }
  void dispose() override;
  // A poller whose first poll is out, as the fleet pollers are from their start to their first answer.
  void awaitFirstAnswer() { expectFirstAnswer(); }
  void answerFirst() { firstAnswerCame(); }
  int disposals = 0;

 private:
  SyncerKind kind_;
};

struct FakeSession final : FleetSessionInterface {
  base::rx::Observable<bool> loggedIn{true};
  base::rx::Observable<bool> kioskLoggedIn{false};
  base::rx::Observable<bool> karvoAdmin{false};
  bool isLoggedIn() const override;
  bool isKioskLoggedIn() const override;
  std::shared_ptr<User> user() const override;
  std::shared_ptr<User> kioskUser() const override;
  std::optional<std::string> userOrgLabel() const override;
  bool isKioskable() const override;
  bool isKarvoAdmin() const override;
};

struct FakeFleet final : SyncerFleetInterface {
  base::rx::Observable<std::shared_ptr<ObservableOrganization>> current{nullptr};
  std::optional<std::string> source;
  int waits = 0;
  std::shared_ptr<ObservableOrganization> currentOrganization() const override;
  std::optional<std::string> getOrganizationSource(const std::string& label) const override;
  base::async::Task<void> waitForOrganizations() override;
  void populateOrganizationsLight(std::vector<OrganizationSummary> summaries) override;
  void updateOrganizationSummaries(std::vector<OrganizationSummary> summaries) override;
};

}  // namespace ulvi::syncer::test
