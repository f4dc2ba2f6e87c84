#include "tevra/presentation/features/kiosk/follow_up/store/multi_follow_up_store.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "base/rx/batch.h"
#include "base/storage/preferences_file.h"
#include "base/sys/clock.h"
#include "ulvi_common/core/models/interfaces/get_preview_use_case_interface.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/data/sharedpref/shared_preference_helper.h"
#include "ulvi_common/utils/logger.h"

namespace tevra::kiosk::follow_up {

MultiFollowUpStore::MultiFollowUpStore(MultiFollowUpOptions options)
    : preferences_(std::move(options.preferences)),
      preview_(options.preview ? std::move(options.preview) : roomPreviewSource()),
      scheduler_(options.scheduler ? *options.scheduler : base::async::Scheduler::current()),
      limits_(options.limits) {}

MultiFollowUpStore::~MultiFollowUpStore() = default;

// ---- actions ----

void MultiFollowUpStore::watch(RoomPtr room) {
  if (!room) return;
  const auto oid = room->oid();
  if (!oid || oid->empty()) return;
  base::rx::action("MultiFollowUpStore.watch", [&] {
    watched_.set(*oid, room);
    generations_[*oid] = nextGeneration_++;
    accessDenied_.erase(*oid);
  });
  ensureScheduler();
  persist();
}

void MultiFollowUpStore::forgetRoom(const std::string& oid) {
  lastRequestAt_.erase(oid);
  generations_.erase(oid);
  badFrameLogged_.erase(oid);
  frames_.erase(oid);
  frameDates_.erase(oid);
  accessDenied_.erase(oid);
}

void MultiFollowUpStore::unwatch(const std::string& oid) {
  base::rx::action("MultiFollowUpStore.unwatch", [&] {
    watched_.erase(oid);
    forgetRoom(oid);
    if (watched_.peek().empty()) stopScheduler();
  });
  persist();
}

void MultiFollowUpStore::unwatchAll(bool forget) {
  base::rx::action("MultiFollowUpStore.unwatchAll", [&] {
    watched_.clear();
    frames_.clear();
    frameDates_.clear();
    accessDenied_.clear();
    lastRequestAt_.clear();
    generations_.clear();
    badFrameLogged_.clear();
    stopScheduler();
  });
  if (forget) persist();
}

base::async::Task<void> MultiFollowUpStore::restore(std::vector<RoomPtr> rooms) {
  try {
    std::vector<std::string> saved;
    if (preferences_ && preferences_->preferences()) {
      saved = preferences_->preferences()->getStringList(kWatchedRoomsKey).value_or(std::vector<std::string>{});
    }
    if (saved.empty()) co_return;
    std::unordered_map<std::string, RoomPtr> index;
    for (auto& room : rooms) {
      if (!room) continue;
      const auto oid = room->oid();
      if (oid && !oid->empty()) index.emplace(*oid, room);
    }
    int dropped = 0;
    base::rx::action("MultiFollowUpStore.restore", [&] {
      for (const auto& oid : saved) {
        auto found = index.find(oid);
        if (found == index.end()) {
          ++dropped;
          continue;
        }
        // A room watched already keeps its place and its running request.
        const bool already = generations_.count(oid) != 0;
        watched_.set(oid, found->second);
        if (!already) generations_[oid] = nextGeneration_++;
      }
    });
    if (!watched_.peek().empty()) ensureScheduler();
    if (dropped > 0) {
      persist();
      ulvi::Logger::instance().ui("MultiFollowUp: " + std::to_string(dropped) +
                                  " chambre(s) restaurée(s) puis écartée(s), plus accessibles");
    }
  } catch (...) {
    ulvi::Logger::instance().uiError("MultiFollowUp: restauration impossible",
                                     ulvi::LogError(std::current_exception()));
  }
}

// ---- reads ----

FramePtr MultiFollowUpStore::frame(const std::string& oid) const { return frames_.getOr(oid, nullptr); }

std::optional<WallTime> MultiFollowUpStore::frameDate(const std::string& oid) const { return frameDates_.lookup(oid); }

bool MultiFollowUpStore::accessDenied(const std::string& oid) const { return accessDenied_.contains(oid); }

std::vector<std::string> MultiFollowUpStore::watchedOids() const { return watched_.keys(); }

std::size_t MultiFollowUpStore::watchedCount() const { return watched_.size(); }

RoomPtr MultiFollowUpStore::watchedRoom(const std::string& oid) const { return watched_.getOr(oid, nullptr); }

std::vector<ulvi::WatchedRoom> MultiFollowUpStore::watchedRooms() const {
  std::vector<ulvi::WatchedRoom> out;
  for (const auto& [oid, room] : watched_) out.push_back({oid, room->label().value_or("")});
  return out;
}

// ---- fetching ----

void MultiFollowUpStore::ensureScheduler() {
  if (timer_.active()) return;
  timer_ = scheduler_.every(kTick, [this] { pump(); });
  running_.set(true);
}

void MultiFollowUpStore::stopScheduler() {
  timer_.cancel();
  running_.set(false);
}

void MultiFollowUpStore::pump() {
  if (watched_.peek().empty()) {
    stopScheduler();
    return;
  }
  const auto now = scheduler_.now();
  struct Candidate {
    std::string oid;
    std::optional<base::async::TimePoint> last;
  };
  std::vector<Candidate> candidates;
  std::vector<std::string> followUpOff;
  for (const auto& [oid, room] : watched_.peek()) {
    if (inFlight_.count(oid) || accessDenied_.contains(oid)) continue;
    // A room whose follow-up was switched off is not looked into, and its last picture goes.
    if (!room->followup_enabled()) {
      followUpOff.push_back(oid);
      continue;
    }
    auto last = lastRequestAt_.find(oid);
    if (last != lastRequestAt_.end() && now - last->second < kMinGap) continue;
    candidates.push_back({oid, last == lastRequestAt_.end() ? std::nullopt : std::optional(last->second)});
  }
  if (!followUpOff.empty()) {
    base::rx::action("MultiFollowUpStore.followUpOff", [&] {
      for (const auto& oid : followUpOff) dropFrame(oid);
    });
  }
  // Never asked first, then the least recently asked; ties keep watch order.
  std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
    if (!a.last || !b.last) return !a.last && b.last;
    return *a.last < *b.last;
  });
  for (const auto& c : candidates) {
    if (inFlight_.size() >= kMaxInFlight) break;
    request(c.oid).detach();
  }
}

base::async::Task<void> MultiFollowUpStore::request(std::string oid) {
  RoomPtr room = watched_.getOr(oid, nullptr);
  if (!room) co_return;
  const auto generation = generations_[oid];
  inFlight_.insert(oid);
  lastRequestAt_[oid] = scheduler_.now();
  std::weak_ptr<const int> alive = alive_;

  auto asking = askPreview(preview_, room);
  const auto [text, denied, failure] = co_await asking;
  if (alive.expired()) co_return;  // the store went while the request ran
  inFlight_.erase(oid);

  // Unwatched, watched anew, or follow-up switched off meanwhile: the answer belongs to nobody.
  auto current = generations_.find(oid);
  if (current == generations_.end() || current->second != generation) co_return;
  if (!room->followup_enabled()) co_return;

  if (denied) {
    ulvi::Logger::instance().ui("MultiFollowUp: accès refusé sur " + oid + " (" + *denied + ")");
    denyAccess(oid);
  } else if (failure) {
    ulvi::Logger::instance().uiError("MultiFollowUp: échec de trame sur " + oid, ulvi::LogError(failure));
  } else if (text) {
    acceptFrame(oid, *text);
  }
}

void MultiFollowUpStore::acceptFrame(const std::string& oid, std::string_view text) {
  FramePtr decoded;
  try {
    decoded = decodePreviewFrame(text, kDecodeWidth, limits_);
  } catch (const std::exception& e) {
    // The previous picture stays; one line per room until a good frame comes, not one per tick.
    if (badFrameLogged_.insert(oid).second) {
      ulvi::Logger::instance().uiError("MultiFollowUp: échec de trame sur " + oid, ulvi::LogError(e));
    }
    return;
  }
  badFrameLogged_.erase(oid);
  base::rx::action("MultiFollowUpStore._acceptFrame", [&] {
    frames_.set(oid, std::move(decoded));
    frameDates_.set(oid, base::sys::Clock::current().now());
  });
}

void MultiFollowUpStore::denyAccess(const std::string& oid) {
  base::rx::action("MultiFollowUpStore._denyAccess", [&] {
    accessDenied_.insert(oid);
    dropFrame(oid);
  });
}

void MultiFollowUpStore::dropFrame(const std::string& oid) {
  frames_.erase(oid);
  frameDates_.erase(oid);
}

void MultiFollowUpStore::persist() {
  if (!preferences_ || !preferences_->preferences()) return;
  try {
    preferences_->preferences()->set(kWatchedRoomsKey, watched_.keys());
  } catch (...) {
    ulvi::Logger::instance().uiError("MultiFollowUp: sauvegarde de la sélection impossible",
                                     ulvi::LogError(std::current_exception()));
  }
}

}  // namespace tevra::kiosk::follow_up
