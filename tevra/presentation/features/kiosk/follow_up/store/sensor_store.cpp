#include "tevra/presentation/features/kiosk/follow_up/store/sensor_store.h"

#include <exception>
#include <utility>

#include "base/rx/batch.h"
#include "base/rx/reaction.h"
#include "base/sys/clock.h"
#include "ulvi_common/core/models/interfaces/get_preview_use_case_interface.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/utils/logger.h"

namespace tevra::kiosk::follow_up {

SensorStore::SensorStore(SensorStoreOptions options)
    : preview_(options.preview ? std::move(options.preview) : roomPreviewSource()),
      isAdmin_(std::move(options.isAdmin)),
      scheduler_(options.scheduler ? *options.scheduler : base::async::Scheduler::current()),
      limits_(options.limits) {}

SensorStore::~SensorStore() = default;

void SensorStore::endChain() {
  ++generation_;
  timer_.cancel();
  fetching_ = false;
}

void SensorStore::startGettingImage(RoomPtr room) {
  endChain();
  followUpReaction_.dispose();
  badFrameLogged_ = false;
  base::rx::action("SensorStore.startGettingImage", [&] {
    previewImage_.set(nullptr);
    previousFrame_.set(nullptr);
    previewImageDate_.set(std::nullopt);
    previewAccessDenied_.set(false);
  });
  room_ = std::move(room);
  if (isAdmin_ && isAdmin_()) {
    ulvi::Logger::instance().ui("Preview access denied for admin role");
    previewAccessDenied_.set(true);
    gettingImage_ = false;
    return;
  }
  gettingImage_ = true;
  if (!room_) return;
  followUpReaction_ =
      base::rx::reaction([room = room_] { return room->followup_enabled(); },
                         [this](bool enabled) { onFollowUpChanged(enabled); }, {.name = "SensorStore.followUp"});
  if (room_->followup_enabled()) schedule(kFirstDelay);
}

void SensorStore::onFollowUpChanged(bool enabled) {
  if (!gettingImage_) return;
  if (!enabled) {
    // Switched off: nothing more is asked, and the last pictures of the room go at once.
    endChain();
    base::rx::action("SensorStore.followUpOff", [&] {
      previewImage_.set(nullptr);
      previousFrame_.set(nullptr);
    });
    return;
  }
  endChain();
  schedule(kFirstDelay);
}

base::async::Task<void> SensorStore::StopGettingImage() {
  endChain();
  followUpReaction_.dispose();
  gettingImage_ = false;
  room_.reset();
  base::rx::action("SensorStore.StopGettingImage", [&] {
    previewImage_.set(nullptr);
    previousFrame_.set(nullptr);
  });
  co_return;
}

void SensorStore::setPreviousFrame(FramePtr frame) { previousFrame_.set(std::move(frame)); }

void SensorStore::schedule(base::async::Millis delay) {
  const auto generation = generation_;
  timer_ = scheduler_.after(delay, [this, generation] { getPreviewImage(generation).detach(); });
}

base::async::Task<void> SensorStore::getPreviewImage(std::uint64_t generation) {
  RoomPtr room = room_;
  if (!room || generation != generation_) co_return;
  fetching_ = true;
  std::weak_ptr<const int> alive = alive_;

  auto asking = askPreview(preview_, room);
  const auto [text, denied, failure] = co_await asking;
  if (alive.expired()) co_return;
  // Stopped, started again (for this room or another) or switched off meanwhile: this chain is over.
  if (generation != generation_ || room_ != room) co_return;
  fetching_ = false;

  if (denied) {
    ulvi::Logger::instance().ui("Preview access denied: " + *denied);
    previewAccessDenied_.set(true);
    gettingImage_ = false;
    co_return;
  }
  if (failure) {
    ulvi::Logger::instance().uiError("Error getting preview", ulvi::LogError(failure));
  } else if (text) {
    acceptFrame(*text);
  }
  if (gettingImage_) schedule(kNextDelay);
}

void SensorStore::acceptFrame(std::string_view text) {
  FramePtr decoded;
  try {
    decoded = decodePreviewFrame(text, kDecodeWidth, limits_);
  } catch (const std::exception& e) {
    // The last picture stays; logged once until a good frame comes, not at every fetch.
    if (!badFrameLogged_) ulvi::Logger::instance().uiError("Error getting preview", ulvi::LogError(e));
    badFrameLogged_ = true;
    return;
  }
  badFrameLogged_ = false;
  base::rx::action("SensorStore._getPreviewImage", [&] {
    if (!previousFrame_.peek()) {
      setPreviousFrame(decoded);
    } else {
      setPreviousFrame(previewImage_.peek());
    }
    previewImage_.set(decoded);
    previewImageDate_.set(base::sys::Clock::current().now());
  });
}

}  // namespace tevra::kiosk::follow_up
