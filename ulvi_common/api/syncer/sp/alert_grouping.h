#pragma once

// Folds alerts that belong together (one server-assigned group, one fall, one burst of repeated alerts) under
// one parent whose children hold the others. The fetches group what they read; the events screen regroups the
// store's alerts after a curation. The alerts given are changed (date, children, video flags of parents).

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "ulvi_common/core/models/observables/observable_alert.h"
#include "ulvi_common/utils/flat_positions.h"

namespace ulvi::sp {

// Parent choice by the type's numeric code: 5 (fall) 6, 4 (bed exit) 5, 6 4, 7 3, 3 2, 0 1, others 0.
int alertTypePriority(int code);

// Makes `children` the parent's; a parent without video whose child has one shows hasVideo and videoAvailable.
void adoptGroupChildren(ObservableAlert& parent, AlertList children);

// The alert's group key: its groupKey, else its fallId (empty counts as none), else, for an unvalidated alert,
// "burst:" + its coveringAlertId, or "burst:" + its own id when another alert of `coveringIds` names it.
std::optional<std::string> alertGroupKey(const ObservableAlert& alert,
                                         const std::unordered_set<std::string>& coveringIds);

// Parents and single alerts, newest first. A parent is the strongest member (the oldest among equals), dated at
// its group's oldest member, with the other members oldest first as children (a member sharing the parent's id is
// left out); a parent without video whose child has one shows hasVideo and videoAvailable.
AlertList groupAlertsByKey(const AlertList& alerts);

// groupAlertsByKey worked a slice at a time, so that a fetch's end groups 100,000 alerts over several loop turns
// with no turn over a frame; the result is groupAlertsByKey's. Nothing but the grouping may change the alerts'
// ids, group keys, fall ids or covering ids until take.
class AlertGrouping {
 public:
  explicit AlertGrouping(AlertList alerts);
  AlertGrouping(const AlertGrouping&) = delete;
  AlertGrouping& operator=(const AlertGrouping&) = delete;

  // Works through about `budget` alerts' worth of steps; true while work is left.
  bool step(std::size_t budget);
  // The grouped list, once step has returned false.
  AlertList take();
  // A loop turn's budget: 1.5–3 ms of work at 100,000 alerts (Release, a shared machine).
  static constexpr std::size_t kSlice = 25'000;

 private:
  // A group key: "burst:" + rest when burst, else rest. A key written with that prefix is read as a burst, so
  // keys compare as their texts do.
  struct Key {
    bool burst = false;
    std::string_view rest;
    bool operator==(const Key&) const = default;
  };
  enum class Phase { covering, keys, members, parents, sortRuns, mergeRuns, output, done };
  using Instant = std::chrono::system_clock::time_point;
  static constexpr std::uint32_t kLoner = UINT32_MAX;
  static constexpr std::size_t kRun = 4'096;  // the sort's runs
  static std::uint64_t keyHash(const Key& key);
  std::optional<Key> keyOf(const ObservableAlert& alert) const;
  bool covered(std::string_view id) const;
  std::size_t work(std::size_t budget);

  AlertList alerts_;
  Phase phase_ = Phase::covering;
  std::size_t cursor_ = 0;
  FlatPositions covering_;                 // covering id → an alert naming it
  std::vector<Instant> instants_;          // each alert's, as given
  std::vector<std::uint32_t> groupOf_;     // each alert's group, or kLoner
  std::vector<Key> groupKeys_;             // in the order each first appears
  FlatPositions groups_;                   // key → group
  std::vector<std::uint32_t> groupStart_;  // each group's first member in members_; then one past the last
  std::vector<std::uint32_t> groupFill_;   // the members' count, then where the next member goes
  std::vector<std::uint32_t> members_;     // the groups' members, group after group, in the order given
  std::vector<std::uint32_t> loners_;
  std::vector<std::pair<Instant, std::uint32_t>> order_, merging_;  // the result's alerts, then sorted newest first
  std::size_t runWidth_ = 0;
  AlertList result_;
};

// Each alert followed by its former children (one level); every alert given loses its children.
AlertList flattenAlertGroups(const AlertList& alerts);

// groupAlertsByKey of flattenAlertGroups.
AlertList regroupAlerts(const AlertList& alerts);

}  // namespace ulvi::sp
