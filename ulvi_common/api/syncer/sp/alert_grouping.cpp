#include "ulvi_common/api/syncer/sp/alert_grouping.h"

#include <algorithm>
#include <chrono>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ulvi_common/core/models/observables/model_time.h"

namespace ulvi::sp {
namespace {

bool nonEmpty(const std::optional<std::string>& s) { return s && !s->empty(); }

bool olderThan(const std::shared_ptr<ObservableAlert>& a, const std::shared_ptr<ObservableAlert>& b) {
  return instantOf(a->date()) < instantOf(b->date());
}

}  // namespace

int alertTypePriority(int code) {
  switch (code) {
    case 5:
      return 6;
    case 4:
      return 5;
    case 6:
      return 4;
    case 7:
      return 3;
    case 3:
      return 2;
    case 0:
      return 1;
    default:
      return 0;
  }
}

std::optional<std::string> alertGroupKey(const ObservableAlert& alert,
                                         const std::unordered_set<std::string>& coveringIds) {
  if (nonEmpty(alert.groupKey())) return alert.groupKey();
  if (nonEmpty(alert.fallId())) return alert.fallId();
  if (alert.isValidated()) return std::nullopt;
  if (nonEmpty(alert.coveringAlertId())) return "burst:" + *alert.coveringAlertId();
  if (!alert.id().empty() && coveringIds.contains(alert.id())) return "burst:" + alert.id();
  return std::nullopt;
}

AlertList groupAlertsByKey(const AlertList& alerts) {
  // Sets and hashed keys: a full fetch groups every alert of the organization at once.
  std::unordered_set<std::string> coveringIds;
  for (const auto& alert : alerts)
    if (nonEmpty(alert->coveringAlertId())) coveringIds.insert(*alert->coveringAlertId());

  std::vector<std::pair<std::string, AlertList>> groups;  // in the order their key first appears
  std::unordered_map<std::string, std::size_t> groupIndex;
  AlertList loners;
  for (const auto& alert : alerts) {
    auto key = alertGroupKey(*alert, coveringIds);
    if (!key) {
      loners.push_back(alert);
      continue;
    }
    auto [it, inserted] = groupIndex.try_emplace(*key, groups.size());
    if (inserted) groups.emplace_back(*key, AlertList{});
    groups[it->second].second.push_back(alert);
  }

  AlertList result;
  for (auto& [key, members] : groups) {
    if (members.size() == 1) {
      result.push_back(members.front());
      continue;
    }
    std::stable_sort(members.begin(), members.end(), olderThan);
    std::shared_ptr<ObservableAlert> parent = members.front();
    for (const auto& member : members)
      if (alertTypePriority(member->type().code()) > alertTypePriority(parent->type().code())) parent = member;
    parent->setDate(members.front()->date());
    AlertList children;
    for (const auto& member : members)
      // A member with the parent's id is the parent again; id-less members are alerts of their own.
      if (member != parent && (parent->id().empty() || member->id() != parent->id())) children.push_back(member);
    const bool childVideo =
        std::any_of(children.begin(), children.end(), [](const auto& child) { return child->hasVideo(); });
    if (!parent->hasVideo() && childVideo) {
      parent->setHasVideo(true);
      parent->setVideoAvailable(true);
    }
    parent->setChildren(std::move(children));
    result.push_back(parent);
  }
  result.insert(result.end(), loners.begin(), loners.end());
  // Dates read once each: a local date costs a zone conversion.
  std::vector<std::pair<std::chrono::system_clock::time_point, std::shared_ptr<ObservableAlert>>> dated;
  dated.reserve(result.size());
  for (auto& alert : result) dated.emplace_back(instantOf(alert->date()), std::move(alert));
  std::stable_sort(dated.begin(), dated.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (std::size_t i = 0; i < dated.size(); ++i) result[i] = std::move(dated[i].second);
  return result;
}

AlertList flattenAlertGroups(const AlertList& alerts) {
  AlertList result;
  for (const auto& alert : alerts) {
    std::optional<AlertList> children = alert->children();
    alert->setChildren(std::nullopt);
    result.push_back(alert);
    if (children) result.insert(result.end(), children->begin(), children->end());
  }
  return result;
}

AlertList regroupAlerts(const AlertList& alerts) { return groupAlertsByKey(flattenAlertGroups(alerts)); }

}  // namespace ulvi::sp
