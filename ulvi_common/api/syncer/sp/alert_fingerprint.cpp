#include "ulvi_common/api/syncer/sp/alert_fingerprint.h"

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "ulvi_common/core/models/observables/model_time.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::sp {
namespace {

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// Whole milliseconds (sub-millisecond digits dropped towards minus infinity), then seconds rounded to the
// nearest, halves away from zero.
std::int64_t roundedSeconds(const wire::DateTime& date) {
  std::int64_t micros = date.micros;
  if (!date.utc)
    micros = std::chrono::duration_cast<std::chrono::microseconds>(instantOf(date).time_since_epoch()).count();
  const std::int64_t ms = floorDiv(micros, 1000);
  std::int64_t seconds = ms / 1000;
  const std::int64_t rest = ms % 1000;
  if (rest >= 500) ++seconds;
  if (rest <= -500) --seconds;
  return seconds;
}

int typePosition(AlertType type) {
  const auto& all = AlertType::values();
  for (std::size_t i = 0; i < all.size(); ++i)
    if (all[i] == type) return static_cast<int>(i);
  return 0;
}

bool statusMissing(const std::optional<std::string>& status) {
  return !status || status->empty() || *status == "Unknown";
}

// `to` takes the video flags of `from`, and its verdict and status where `to` has none.
void lendFlags(ObservableAlert& to, const ObservableAlert& from) {
  to.setHasVideo(from.hasVideo());
  to.setVideoAvailable(from.videoAvailable());
  if (!to.moderationResult()) to.setModerationResult(from.moderationResult());
  if (statusMissing(to.status())) to.setStatus(from.status());
}

// Files `alert` at `i` (a held alert's position, or -1 for none) as mergeFetchedAlert says.
MergeOutcome settle(AlertList& list, int i, std::shared_ptr<ObservableAlert> alert, std::string_view ownSource,
                    std::string_view givenSource, std::string_view tag) {
  if (i < 0) {
    list.push_back(std::move(alert));
    return MergeOutcome::added;
  }
  ObservableAlert& existing = *list[static_cast<std::size_t>(i)];
  if (alert->apiType() == ApiType::ulvicore && existing.apiType() == ApiType::openAPI) {
    Logger::instance().alert("🔄 " + std::string(tag) +
                             " Replacing OpenAPI with ULVICore, preserving hasVideo from OpenAPI");
    lendFlags(*alert, existing);
    list[static_cast<std::size_t>(i)] = std::move(alert);
    return MergeOutcome::replaced;
  }
  if (alert->apiType() == ApiType::openAPI && existing.apiType() == ApiType::ulvicore) {
    Logger::instance().alert("⏭️  " + std::string(tag) + " Keeping ULVICore, updating hasVideo from OpenAPI");
    lendFlags(existing, *alert);
    return MergeOutcome::dropped;
  }
  if (givenSource == ownSource) {
    list[static_cast<std::size_t>(i)] = std::move(alert);
    return MergeOutcome::replaced;
  }
  return MergeOutcome::dropped;
}

std::string_view roomText(const ObservableAlert& alert) {
  const auto& room = alert.room();
  return room ? std::string_view(*room) : std::string_view("noroom");
}

}  // namespace

std::string generateAlertFingerprint(const ObservableAlert& alert) {
  const auto& room = alert.room();
  return std::to_string(typePosition(alert.type())) + "_" + (room ? *room : std::string("noroom")) + "_" +
         std::to_string(roundedSeconds(alert.date()));
}

int findExistingAlertByFingerprint(const AlertList& list, const ObservableAlert& alert) {
  const std::string& id = alert.id();
  if (!id.empty()) {
    for (std::size_t i = 0; i < list.size(); ++i)
      if (list[i]->id() == id) return static_cast<int>(i);
  }
  const std::string fingerprint = generateAlertFingerprint(alert);
  for (std::size_t i = 0; i < list.size(); ++i)
    if (generateAlertFingerprint(*list[i]) == fingerprint) return static_cast<int>(i);
  return -1;
}

MergeOutcome mergeFetchedAlert(AlertList& list, std::shared_ptr<ObservableAlert> alert, std::string_view ownSource,
                               std::string_view givenSource, std::string_view tag) {
  const int i = findExistingAlertByFingerprint(list, *alert);
  return settle(list, i, std::move(alert), ownSource, givenSource, tag);
}

FetchedAlertIndex::FetchedAlertIndex(AlertList& list, std::uint64_t (*hashed)(std::uint64_t))
    : list_(list), hashed_(hashed) {
  byId_.reserve(list_.size());
  byFingerprint_.reserve(list_.size());
  filed_.reserve(list_.size());
  for (std::size_t i = 0; i < list_.size(); ++i) {
    const Fingerprint fingerprint = fingerprintOf(*list_[i]);
    index(i, fingerprint, fingerprintHash(fingerprint));
  }
}

void FetchedAlertIndex::reserve(std::size_t count) {
  count = std::min(count, kMaxReserve);
  if (count <= list_.size()) return;
  list_.reserve(count);
  byId_.reserve(count);
  byFingerprint_.reserve(count);
  filed_.reserve(count);
}

FetchedAlertIndex::Fingerprint FetchedAlertIndex::fingerprintOf(const ObservableAlert& alert) {
  return Fingerprint{typePosition(alert.type()), roomText(alert), roundedSeconds(alert.date())};
}

std::uint64_t FetchedAlertIndex::idHash(std::string_view id) const {
  const std::uint64_t h = std::hash<std::string_view>{}(id);
  return hashed_ ? hashed_(h) : h;
}

std::uint64_t FetchedAlertIndex::fingerprintHash(const Fingerprint& fingerprint) const {
  const std::uint64_t room = std::hash<std::string_view>{}(fingerprint.room);
  const std::uint64_t h = mixedKeyHash(mixedKeyHash(room ^ static_cast<std::uint64_t>(fingerprint.seconds)) +
                                       static_cast<std::uint64_t>(fingerprint.typePosition));
  return hashed_ ? hashed_(h) : h;
}

void FetchedAlertIndex::index(std::size_t i, const Fingerprint& fingerprint, std::uint64_t fingerprintHash) {
  const ObservableAlert& alert = *list_[i];
  Filed filed{.fingerprintHash = fingerprintHash,
              .seconds = fingerprint.seconds,
              .typePosition = fingerprint.typePosition,
              .hasId = !alert.id().empty()};
  const auto position = static_cast<std::uint32_t>(i);
  if (filed.hasId) {
    filed.idHash = idHash(alert.id());
    byId_.insert(filed.idHash, position);
  }
  byFingerprint_.insert(fingerprintHash, position);
  if (filed_.size() <= i) filed_.resize(i + 1);
  filed_[i] = filed;
}

void FetchedAlertIndex::unindex(std::size_t i) {
  const Filed& filed = filed_[i];
  const auto position = static_cast<std::uint32_t>(i);
  if (filed.hasId) byId_.erase(filed.idHash, position);
  byFingerprint_.erase(filed.fingerprintHash, position);
}

int FetchedAlertIndex::find(const ObservableAlert& alert) const {
  const Fingerprint fingerprint = fingerprintOf(alert);
  return find(alert, fingerprint, fingerprintHash(fingerprint));
}

int FetchedAlertIndex::find(const ObservableAlert& alert, const Fingerprint& fingerprint,
                            std::uint64_t fingerprintHash) const {
  // Of the positions a key is filed under, the least is the one a scan would meet first.
  constexpr std::uint32_t kNone = UINT32_MAX;
  std::uint32_t best = kNone;
  const std::string& id = alert.id();
  if (!id.empty()) {
    byId_.forEach(idHash(id), [&](std::uint32_t p) {
      if (p < best && list_[p]->id() == id) best = p;
    });
    if (best != kNone) return static_cast<int>(best);
  }
  byFingerprint_.forEach(fingerprintHash, [&](std::uint32_t p) {
    if (p >= best) return;
    const Filed& filed = filed_[p];
    if (filed.seconds == fingerprint.seconds && filed.typePosition == fingerprint.typePosition &&
        roomText(*list_[p]) == fingerprint.room)
      best = p;
  });
  return best == kNone ? -1 : static_cast<int>(best);
}

MergeOutcome FetchedAlertIndex::merge(std::shared_ptr<ObservableAlert> alert, std::string_view ownSource,
                                      std::string_view givenSource, std::string_view tag) {
  const Fingerprint fingerprint = fingerprintOf(*alert);
  const std::uint64_t hash = fingerprintHash(fingerprint);
  const int i = find(*alert, fingerprint, hash);
  const MergeOutcome outcome = settle(list_, i, std::move(alert), ownSource, givenSource, tag);
  if (outcome == MergeOutcome::added) {
    index(list_.size() - 1, fingerprint, hash);
  } else if (outcome == MergeOutcome::replaced) {
    // The held alert leaves the index under the keys it was filed with.
    unindex(static_cast<std::size_t>(i));
    index(static_cast<std::size_t>(i), fingerprint, hash);
  }
  return outcome;
}

}  // namespace ulvi::sp
