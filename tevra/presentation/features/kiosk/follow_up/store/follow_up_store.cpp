#include "tevra/presentation/features/kiosk/follow_up/store/follow_up_store.h"

#include <exception>
#include <utility>

#include "ulvi_common/core/models/observables/observable_room.h"

namespace tevra::kiosk::follow_up {

namespace {
base::async::Task<bool> roomToggle(RoomPtr room) { co_return co_await room->toggleFollowUp(); }
}  // namespace

FollowUpStore::FollowUpStore(Toggle toggle) : toggle_(toggle ? std::move(toggle) : Toggle(roomToggle)) {}

void FollowUpStore::toggleFollowUpSwitching(bool value) { switching_.set(value); }

base::async::Task<bool> FollowUpStore::switchFollowUp(RoomPtr room, std::function<void()> onSuccess) {
  if (!room || switching_.peek()) co_return false;
  toggleFollowUpSwitching(true);
  bool ok = false;
  std::exception_ptr failure;
  try {
    auto task = toggle_(room);
    ok = co_await task;
  } catch (...) {
    failure = std::current_exception();
  }
  // The store is a process-wide singleton: it outlives every dialog that waits here.
  toggleFollowUpSwitching(false);
  if (failure) std::rethrow_exception(failure);
  if (ok && onSuccess) onSuccess();
  co_return ok;
}

}  // namespace tevra::kiosk::follow_up
