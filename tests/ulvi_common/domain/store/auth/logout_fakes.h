#pragma once

// Fakes of the logout tests: a fleet cache with entries of several users, and a syncer registry that lets a
// test look at the session at the moment the syncers are stopped.

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/ulvi_common/domain/store/auth/session_fakes.h"

namespace tevra::test::session {

// Cache entries keyed as the fleet cache manager keys them (the user name inside the key).
struct UserFleetCache : FakeFleetCache {
  std::vector<std::string> keys;
  std::vector<std::string> clearedUsers;
  base::async::Task<void> clearCachesOfUser(std::string username) override {
    clearedUsers.push_back(username);
    std::erase_if(keys, [&](const std::string& key) { return key.find(username) != std::string::npos; });
    co_return;
  }
};

struct WatchedSyncers : FakeSyncers {
  std::function<void()> onLogout;  // runs before the syncers stop
  void logout() override {
    if (onLogout) onLogout();
    FakeSyncers::logout();
  }
};

}  // namespace tevra::test::session
