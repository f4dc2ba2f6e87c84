#pragma once

// The live preview of the one room whose follow-up dialog is open. Once started for a room it asks for a
// frame, and again 500 ms after each answer, until it is stopped; a single chain runs at a time (a start
// or stop ends the chain before). It keeps the last frame and the one before, painted beneath so that no
// blank shows between frames. The preview is refused for the admin role and on a 403 answer. While the
// room's follow-up is switched off nothing is asked and no picture is kept; switching it on again starts
// afresh.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/async/scheduler.h"
#include "base/async/task.h"
#include "base/rx/disposer.h"
#include "base/rx/observable.h"
#include "tevra/presentation/features/kiosk/follow_up/store/preview_frame.h"
#include "tevra/presentation/features/kiosk/follow_up/store/preview_source.h"

namespace tevra::kiosk::follow_up {

struct SensorStoreOptions {
  // None: each room's own preview action.
  PreviewSource preview{};
  // Whether the current user has the admin role, read at each start; none: never.
  std::function<bool()> isAdmin{};
  // None: the current scheduler.
  base::async::Scheduler* scheduler = nullptr;
  PreviewLimits limits{};
};

class SensorStore {
 public:
  static constexpr base::async::Millis kFirstDelay{1};
  static constexpr base::async::Millis kNextDelay{500};
  static constexpr int kDecodeWidth = 1920;

  explicit SensorStore(SensorStoreOptions options = {});
  ~SensorStore();
  SensorStore(const SensorStore&) = delete;
  SensorStore& operator=(const SensorStore&) = delete;

  // Begins afresh for `room`, whatever the state.
  void startGettingImage(RoomPtr room);
  base::async::Task<void> StopGettingImage();
  void setPreviousFrame(FramePtr frame);

  // ---- tracked reads ----
  FramePtr previewImage() const { return previewImage_.get(); }
  FramePtr previousFrame() const { return previousFrame_.get(); }
  std::optional<std::chrono::system_clock::time_point> previewImageDate() const { return previewImageDate_.get(); }
  bool previewAccessDenied() const { return previewAccessDenied_.get(); }

  // ---- untracked ----
  bool isGettingImage() const { return gettingImage_; }
  const RoomPtr& room() const { return room_; }
  // Whether a fetch is scheduled or running.
  bool fetchPending() const { return timer_.active() || fetching_; }

 private:
  void schedule(base::async::Millis delay);
  base::async::Task<void> getPreviewImage(std::uint64_t generation);
  void acceptFrame(std::string_view text);
  void onFollowUpChanged(bool enabled);
  void endChain();

  PreviewSource preview_;
  std::function<bool()> isAdmin_;
  base::async::Scheduler& scheduler_;
  PreviewLimits limits_;

  base::rx::Observable<FramePtr> previewImage_{nullptr, "SensorStore.previewImage"};
  base::rx::Observable<FramePtr> previousFrame_{nullptr, "SensorStore.previousFrame"};
  base::rx::Observable<std::optional<std::chrono::system_clock::time_point>> previewImageDate_{
      std::nullopt, "SensorStore.previewImageDate"};
  base::rx::Observable<bool> previewAccessDenied_{false, "SensorStore.previewAccessDenied"};

  bool gettingImage_ = false;
  bool fetching_ = false;
  bool badFrameLogged_ = false;
  RoomPtr room_;
  // The chain that may go on; every start, stop and follow-up switch begins another.
  std::uint64_t generation_ = 0;
  base::async::TimerHandle timer_;
  base::rx::Disposer followUpReaction_;
  std::shared_ptr<const int> alive_ = std::make_shared<const int>(0);
};

}  // namespace tevra::kiosk::follow_up
