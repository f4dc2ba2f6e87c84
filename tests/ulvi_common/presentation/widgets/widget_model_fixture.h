/*
 * Lets widget tests control time, storage and processes by hand. A test advances `scheduler` to
 * make deferred work happen, looks at the stored values through file() and calls reopen() to read
 * them as a new start would. The fakes below stand in for the session and the follow-up store.
 */
#pragma once

// Seams of the keyboard and floating-window tests: virtual time, a preferences file of the test's own and
// a process runner that records `sync`.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "base/async/manual_scheduler.h"
#include "base/rx/observable.h"
#include "base/rx/observable_map.h"
#include "base/sys/process_runner.h"
#include "ulvi_common/core/models/interfaces/user_store_interface.h"
#include "ulvi_common/presentation/widgets/floating_window/multi_follow_up_store_interface.h"

namespace base::storage {
class PreferencesFile;
}

namespace ulvi {
class SharedPreferenceHelper;
}

namespace ulvi::test {

class WidgetModelTest : public ::testing::Test {
 protected:
  WidgetModelTest();
  ~WidgetModelTest() override;

  // A fresh helper over the same file, as after a restart.
  std::shared_ptr<SharedPreferenceHelper> reopen();
  base::storage::PreferencesFile& file() const;

  base::async::ManualScheduler scheduler;
  // Must stay below `scheduler`: members are built in order and destroyed in reverse, so the
  // scheduler exists for as long as it is installed.
  base::async::ScopedScheduler installed{scheduler};
  std::filesystem::path dir;
  std::shared_ptr<SharedPreferenceHelper> prefs;
  std::shared_ptr<base::sys::FakeProcessRunner> processes = std::make_shared<base::sys::FakeProcessRunner>();
};

// A test changes the observables directly, and the getters follow them; there is no kiosk user
// even when the kiosk is logged in.
struct FakeSession : UserStoreInterface {
  base::rx::Observable<bool> loggedIn{false};
  base::rx::Observable<bool> kioskLoggedIn{false};
  base::rx::ObservableMap<std::string, std::shared_ptr<User>> users;
  bool isLoggedIn() const override { return loggedIn.get(); }
  bool isKioskLoggedIn() const override { return kioskLoggedIn.get(); }
  const base::rx::ObservableMap<std::string, std::shared_ptr<User>>& loggedInUsers() const override { return users; }
  std::shared_ptr<User> kioskUser() const override { return nullptr; }
};

struct FakeFollowUp : MultiFollowUpStoreInterface {
  std::vector<WatchedRoom> rooms;
  // Keeps the order of the calls as text, so one comparison checks both which were made and with
  // what.
  std::vector<std::string> calls;
  std::vector<WatchedRoom> watchedRooms() const override { return rooms; }
  void unwatch(const std::string& id) override { calls.push_back("unwatch " + id); }
  void unwatchAll(bool forget) override { calls.push_back(forget ? "unwatchAll forget" : "unwatchAll"); }
};

}  // namespace ulvi::test
