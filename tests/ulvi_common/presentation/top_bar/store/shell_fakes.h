/*
 * Backs each session answer with an observable, so code that reads it through the interface can
 * react when a test sets a new value. The two coroutines write their names into one shared list,
 * which shows the order in which a model called them.
 */
#pragma once

// A session the test sets, for the top bar's and the profile menu's models; a syncer of any kind.

#include <memory>
#include <string>
#include <vector>

#include "base/rx/observable.h"
#include "ulvi_common/api/syncer/karvo_data_syncer.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/presentation/top_bar/store/shell_session.h"

namespace ulvi::test {

struct FakeShellSession : ShellSessionInterface {
  base::rx::Observable<bool> loggedIn{true};
  base::rx::Observable<bool> kioskable{false};
  base::rx::Observable<bool> karvoAdmin{false};
  base::rx::Observable<bool> admin{false};
  base::rx::Observable<std::shared_ptr<User>> current{nullptr};
  // What switchToKiosk() returns: true ends a kiosk's logout there, false lets it go on to
  // logout().
  bool handBack = false;
  std::vector<std::string> calls;

  bool isLoggedIn() const override { return loggedIn.get(); }
  bool isKioskable() const override { return kioskable.get(); }
  bool isKarvoAdmin() const override { return karvoAdmin.get(); }
  bool isAdmin() const override { return admin.get(); }
  std::shared_ptr<User> user() const override { return current.get(); }
  base::async::Task<bool> switchToKiosk() override;
  base::async::Task<void> logout() override;

  // A user named `username` with `role`.
  void setUser(std::string username, std::int64_t role);
};

// The kind is fixed at construction, so one class can stand for a poll, alert or stream syncer.
class TestSyncer final : public syncer::KarvoDataSyncer {
 public:
  TestSyncer(syncer::SyncerKind kind, std::string url, base::async::Scheduler& scheduler);
  syncer::SyncerKind kind() const override { return kind_; }

 private:
  syncer::SyncerKind kind_;
};

}  // namespace ulvi::test
