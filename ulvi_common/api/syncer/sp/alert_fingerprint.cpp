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

void insertSorted(std::vector<std::size_t>& positions, std::size_t i) {
  // Positions come mostly in order: a new alert goes last.
  if (positions.empty() || positions.back() < i) {
    positions.push_back(i);
    return;
  }
  positions.insert(std::lower_bound(positions.begin(), positions.end(), i), i);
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

FetchedAlertIndex::FetchedAlertIndex(AlertList& list) : list_(list) {
  byId_.reserve(list_.size());
  byFingerprint_.reserve(list_.size());
  fingerprints_.reserve(list_.size());
  for (std::size_t i = 0; i < list_.size(); ++i) index(i, generateAlertFingerprint(*list_[i]));
}

void FetchedAlertIndex::reserve(std::size_t count) {
  count = std::min(count, kMaxReserve);
  if (count <= list_.size()) return;
  list_.reserve(count);
  byId_.reserve(count);
  byFingerprint_.reserve(count);
  fingerprints_.reserve(count);
}

void FetchedAlertIndex::index(std::size_t i, std::string fingerprint) {
  const ObservableAlert& alert = *list_[i];
  auto add = [i](Places& p) {
    if (!p.any) {
      p.any = true;
      p.first = i;
    } else if (i < p.first) {
      p.more.insert(p.more.begin(), p.first);
      p.first = i;
    } else {
      insertSorted(p.more, i);
    }
  };
  if (!alert.id().empty()) add(byId_[alert.id()]);
  add(byFingerprint_[fingerprint]);
  if (fingerprints_.size() <= i) fingerprints_.resize(i + 1);
  fingerprints_[i] = std::move(fingerprint);
}

void FetchedAlertIndex::unindex(std::size_t i, const std::string& id) {
  auto drop = [i](Positions& positions, const std::string& key) {
    const auto it = positions.find(key);
    if (it == positions.end()) return;
    auto& p = it->second;
    std::erase(p.more, i);
    if (p.any && p.first == i) {
      if (p.more.empty()) {
        positions.erase(it);
        return;
      }
      p.first = p.more.front();
      p.more.erase(p.more.begin());
    }
  };
  if (!id.empty()) drop(byId_, id);
  drop(byFingerprint_, fingerprints_[i]);
}

int FetchedAlertIndex::find(const ObservableAlert& alert) const { return find(alert, generateAlertFingerprint(alert)); }

int FetchedAlertIndex::find(const ObservableAlert& alert, const std::string& fingerprint) const {
  if (!alert.id().empty())
    if (const auto it = byId_.find(alert.id()); it != byId_.end()) return static_cast<int>(it->second.first);
  if (const auto it = byFingerprint_.find(fingerprint); it != byFingerprint_.end())
    return static_cast<int>(it->second.first);
  return -1;
}

MergeOutcome FetchedAlertIndex::merge(std::shared_ptr<ObservableAlert> alert, std::string_view ownSource,
                                      std::string_view givenSource, std::string_view tag) {
  std::string fingerprint = generateAlertFingerprint(*alert);
  const int i = find(*alert, fingerprint);
  // The held alert's id as indexed: a replaced alert leaves the index under its own keys.
  const std::string heldId = i < 0 ? std::string() : list_[static_cast<std::size_t>(i)]->id();
  const MergeOutcome outcome = settle(list_, i, std::move(alert), ownSource, givenSource, tag);
  if (outcome == MergeOutcome::added) {
    index(list_.size() - 1, std::move(fingerprint));
  } else if (outcome == MergeOutcome::replaced) {
    unindex(static_cast<std::size_t>(i), heldId);
    index(static_cast<std::size_t>(i), std::move(fingerprint));
  }
  return outcome;
}

bool FetchedAlertIndex::releaseSome(std::size_t count) {
  auto drop = [count](Positions& positions) {
    for (std::size_t k = 0; k < count && !positions.empty(); ++k) positions.erase(positions.begin());
  };
  drop(byId_);
  drop(byFingerprint_);
  fingerprints_.resize(fingerprints_.size() > count ? fingerprints_.size() - count : 0);
  if (!byId_.empty() || !byFingerprint_.empty() || !fingerprints_.empty()) return true;
  Positions().swap(byId_);
  Positions().swap(byFingerprint_);
  std::vector<std::string>().swap(fingerprints_);
  return false;
}

}  // namespace ulvi::sp
