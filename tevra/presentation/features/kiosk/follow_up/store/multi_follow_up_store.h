#pragma once

// The rooms watched in floating windows, with the latest preview frame of each. Every 250 ms the store
// asks for the frame of each watched room whose last request started 500 ms or more ago and has ended,
// least recently asked first, never more than three requests at once. A room the server refuses (403) is
// not asked again until it is watched anew. The selection is saved and brought back by restore.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/async/scheduler.h"
#include "base/async/task.h"
#include "base/rx/observable.h"
#include "base/rx/observable_map.h"
#include "base/rx/observable_set.h"
#include "tevra/presentation/features/kiosk/follow_up/store/preview_frame.h"
#include "tevra/presentation/features/kiosk/follow_up/store/preview_source.h"
#include "ulvi_common/presentation/widgets/floating_window/multi_follow_up_store_interface.h"

namespace ulvi {
class SharedPreferenceHelper;
}

namespace tevra::kiosk::follow_up {

using WallTime = std::chrono::system_clock::time_point;

struct MultiFollowUpOptions {
  // Where the selection is saved; none: it is not saved.
  std::shared_ptr<ulvi::SharedPreferenceHelper> preferences{};
  // None: each room's own preview action.
  PreviewSource preview{};
  // None: the current scheduler.
  base::async::Scheduler* scheduler = nullptr;
  PreviewLimits limits{};
};

class MultiFollowUpStore final : public ulvi::MultiFollowUpStoreInterface {
 public:
  static constexpr base::async::Millis kTick{250};
  static constexpr base::async::Millis kMinGap{500};
  static constexpr std::size_t kMaxInFlight = 3;
  static constexpr int kDecodeWidth = 960;
  static constexpr std::string_view kWatchedRoomsKey = "multi_follow_up_watched_rooms";

  explicit MultiFollowUpStore(MultiFollowUpOptions options = {});
  ~MultiFollowUpStore() override;
  MultiFollowUpStore(const MultiFollowUpStore&) = delete;
  MultiFollowUpStore& operator=(const MultiFollowUpStore&) = delete;

  // Nothing for a room without oid. Watching a watched room replaces its record in its place; it clears
  // a refusal, so the room is asked again.
  void watch(RoomPtr room);
  void unwatch(const std::string& oid) override;
  // `forget`: the saved selection is emptied too; without it the next restore brings the rooms back.
  void unwatchAll(bool forget = false) override;
  // Watches the saved rooms found among `rooms`, in saved order; saves the list again without those not
  // found. Never fails (a failure is logged).
  base::async::Task<void> restore(std::vector<RoomPtr> rooms);

  // ---- tracked reads ----
  FramePtr frame(const std::string& oid) const;
  std::optional<WallTime> frameDate(const std::string& oid) const;
  bool accessDenied(const std::string& oid) const;
  std::vector<std::string> watchedOids() const;
  std::size_t watchedCount() const;
  bool isRunning() const { return running_.get(); }
  RoomPtr watchedRoom(const std::string& oid) const;
  std::vector<ulvi::WatchedRoom> watchedRooms() const override;

  // Requests running now (untracked).
  std::size_t inFlightCount() const { return inFlight_.size(); }

 private:
  void ensureScheduler();
  void stopScheduler();
  void pump();
  base::async::Task<void> request(std::string oid);
  void acceptFrame(const std::string& oid, std::string_view text);
  void denyAccess(const std::string& oid);
  void dropFrame(const std::string& oid);
  void forgetRoom(const std::string& oid);
  void persist();

  std::shared_ptr<ulvi::SharedPreferenceHelper> preferences_;
  PreviewSource preview_;
  base::async::Scheduler& scheduler_;
  PreviewLimits limits_;

  base::rx::ObservableMap<std::string, RoomPtr> watched_{"MultiFollowUpStore._watched"};
  base::rx::ObservableMap<std::string, FramePtr> frames_{"MultiFollowUpStore.frames"};
  base::rx::ObservableMap<std::string, WallTime> frameDates_{"MultiFollowUpStore.frameDates"};
  base::rx::ObservableSet<std::string> accessDenied_{"MultiFollowUpStore.accessDenied"};
  base::rx::Observable<bool> running_{false, "MultiFollowUpStore.isRunning"};

  std::unordered_map<std::string, base::async::TimePoint> lastRequestAt_;
  std::unordered_set<std::string> inFlight_;
  // Bumped whenever a room is watched or unwatched: an answer asked under an older one is dropped.
  std::unordered_map<std::string, std::uint64_t> generations_;
  std::uint64_t nextGeneration_ = 1;
  // Rooms whose bad frame was logged already (until a good frame comes).
  std::unordered_set<std::string> badFrameLogged_;
  base::async::TimerHandle timer_;
  std::shared_ptr<const int> alive_ = std::make_shared<const int>(0);
};

}  // namespace tevra::kiosk::follow_up
