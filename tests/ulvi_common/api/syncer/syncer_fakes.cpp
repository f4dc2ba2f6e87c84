/*
 * Backs the sync engine's tests with a syncer that counts its disposals, and with a session and
 * fleet store that answer from fields the test sets or with fixed empty values.
 */
#include "tests/ulvi_common/api/syncer/syncer_fakes.h"

namespace ulvi::syncer::test {

// The kind alone decides both family values given to the base class, so a test can't combine them
// at odds with it.
FakeSyncer::FakeSyncer(SyncerKind kind, ULVIAPI api, std::shared_ptr<TokenStore> tokens, SyncerEnvironment env)
    : KarvoDataSyncer(std::move(api), familyOf(kind).shortPolling, familyOf(kind).eventStream, std::move(tokens),
                      std::move(env)),
      kind_(kind) {}

// Counted before the base class runs, so a repeated call shows as well.
void FakeSyncer::dispose() {
  ++disposals;
  KarvoDataSyncer::dispose();
}

bool FakeSession::isLoggedIn() const { return loggedIn.get(); }
bool FakeSession::isKioskLoggedIn() const { return kioskLoggedIn.get(); }
std::shared_ptr<User> FakeSession::user() const { return nullptr; }
std::shared_ptr<User> FakeSession::kioskUser() const { return nullptr; }
std::optional<std::string> FakeSession::userOrgLabel() const { return std::nullopt; }
bool FakeSession::isKioskable() const { return false; }
bool FakeSession::isKarvoAdmin() const { return karvoAdmin.get(); }

std::shared_ptr<ObservableOrganization> FakeFleet::currentOrganization() const { return current.get(); }
std::optional<std::string> FakeFleet::getOrganizationSource(const std::string&) const { return source; }
// Never suspends by itself; waits shows how often it ran.
base::async::Task<void> FakeFleet::waitForOrganizations() {
  ++waits;
  co_return;
}
void FakeFleet::populateOrganizationsLight(std::vector<OrganizationSummary>) {}
void FakeFleet::updateOrganizationSummaries(std::vector<OrganizationSummary>) {}

}  // namespace ulvi::syncer::test
