/*
 * Implements the fake session's recorded calls and user change, and builds the test syncer on the
 * real syncer base class.
 */
#include "shell_fakes.h"

#include "base/json/json.h"

namespace ulvi::test {

base::async::Task<bool> FakeShellSession::switchToKiosk() {
  calls.push_back("switchToKiosk");
  co_return handBack;
}

base::async::Task<void> FakeShellSession::logout() {
  calls.push_back("logout");
  co_return;
}

void FakeShellSession::setUser(std::string username, std::int64_t role) {
  current.set(std::make_shared<User>(User::createUserFromData({{"username", username}, {"role", role}})));
}

// No session is given and the client is empty; the scheduler is held by pointer, so it must
// outlive the syncer.
TestSyncer::TestSyncer(syncer::SyncerKind kind, std::string url, base::async::Scheduler& scheduler)
    : KarvoDataSyncer(
          syncer::ULVIAPI{.client = {}, .url = std::move(url), .type = syncer::ULVIAPIType::UlviCore}, true, true,
          nullptr,
          syncer::SyncerEnvironment{.scheduler = &scheduler, .session = nullptr, .fleetStore = {}, .userStore = {}}),
      kind_(kind) {}

}  // namespace ulvi::test
