#pragma once

// Folds alerts that belong together (one server-assigned group, one fall, one burst of repeated alerts) under
// one parent whose children hold the others. The fetches group what they read; the events screen regroups the
// store's alerts after a curation. The alerts given are changed (date, children, video flags of parents).

#include <optional>
#include <string>
#include <unordered_set>

#include "ulvi_common/core/models/observables/observable_alert.h"

namespace ulvi::sp {

// Parent choice by the type's numeric code: 5 (fall) 6, 4 (bed exit) 5, 6 4, 7 3, 3 2, 0 1, others 0.
int alertTypePriority(int code);

// The alert's group key: its groupKey, else its fallId (empty counts as none), else, for an unvalidated alert,
// "burst:" + its coveringAlertId, or "burst:" + its own id when another alert of `coveringIds` names it.
std::optional<std::string> alertGroupKey(const ObservableAlert& alert,
                                         const std::unordered_set<std::string>& coveringIds);

// Parents and single alerts, newest first. A parent is the strongest member (the oldest among equals), dated at
// its group's oldest member, with the other members oldest first as children (a member sharing the parent's id is
// left out); a parent without video whose child has one shows hasVideo and videoAvailable.
AlertList groupAlertsByKey(const AlertList& alerts);

// Each alert followed by its former children (one level); every alert given loses its children.
AlertList flattenAlertGroups(const AlertList& alerts);

// groupAlertsByKey of flattenAlertGroups.
AlertList regroupAlerts(const AlertList& alerts);

}  // namespace ulvi::sp
