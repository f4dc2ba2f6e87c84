#include "ulvi_common/api/syncer/sp/alert_grouping.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include "ulvi_common/core/models/observables/model_time.h"

namespace ulvi::sp {
namespace {

bool nonEmpty(const std::optional<std::string>& s) { return s && !s->empty(); }

// Keyed per process: the keys are the servers' texts.
std::uint64_t textHash(std::string_view text) { return textKeyHash(text); }

// A type of its own rather than a function's address, so that the sorts inline it.
struct NewerFirst {
  bool operator()(const std::pair<std::chrono::system_clock::time_point, std::uint32_t>& a,
                  const std::pair<std::chrono::system_clock::time_point, std::uint32_t>& b) const {
    return a.first > b.first;
  }
};

}  // namespace

void adoptGroupChildren(ObservableAlert& parent, AlertList children) {
  const bool childVideo =
      std::any_of(children.begin(), children.end(), [](const auto& child) { return child->hasVideo(); });
  if (!parent.hasVideo() && childVideo) {
    parent.setHasVideo(true);
    parent.setVideoAvailable(true);
  }
  parent.setChildren(std::move(children));
}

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
  AlertGrouping grouping(alerts);
  while (grouping.step(SIZE_MAX)) {
  }
  return grouping.take();
}

AlertGrouping::AlertGrouping(AlertList alerts) : alerts_(std::move(alerts)) {
  if (alerts_.empty()) phase_ = Phase::done;
}

std::optional<AlertGrouping::Key> AlertGrouping::keyOf(const ObservableAlert& alert) const {
  auto text = [](std::string_view t) {
    constexpr std::string_view kBurst = "burst:";
    return t.starts_with(kBurst) ? Key{true, t.substr(kBurst.size())} : Key{false, t};
  };
  if (nonEmpty(alert.groupKey())) return text(*alert.groupKey());
  if (nonEmpty(alert.fallId())) return text(*alert.fallId());
  if (alert.isValidated()) return std::nullopt;
  if (nonEmpty(alert.coveringAlertId())) return Key{true, *alert.coveringAlertId()};
  if (!alert.id().empty() && covered(alert.id())) return Key{true, alert.id()};
  return std::nullopt;
}

std::uint64_t AlertGrouping::keyHash(const Key& key) {
  return textHash(key.rest) ^ (key.burst ? 0x9E3779B97F4A7C15ULL : 0);
}

bool AlertGrouping::covered(std::string_view id) const {
  bool found = false;
  covering_.forEach(textHash(id), [&](std::uint32_t i) { found = found || *alerts_[i]->coveringAlertId() == id; });
  return found;
}

bool AlertGrouping::step(std::size_t budget) {
  std::size_t spent = 0;
  while (phase_ != Phase::done && spent < budget) spent += work(budget - spent);
  return phase_ != Phase::done;
}

AlertList AlertGrouping::take() { return std::move(result_); }

// Some of the current phase's work, about `budget` alerts of it and never none; the amount done. The phases are
// groupAlertsByKey's steps: the covering ids; each alert's key and group (in the order keys first appear); the
// groups' members, in the order given; each group's parent and children; the result sorted newest first (runs,
// then merges of runs, stable as one sort); the result written.
std::size_t AlertGrouping::work(std::size_t budget) {
  const std::size_t n = alerts_.size();
  budget = std::max<std::size_t>(budget, 1);
  const std::size_t from = cursor_;
  auto sliceEnd = [&](std::size_t size) { return cursor_ + std::min(size - cursor_, budget); };
  auto next = [&](Phase phase) {
    phase_ = phase;
    cursor_ = 0;
  };
  switch (phase_) {
    case Phase::covering: {
      for (const std::size_t to = sliceEnd(n); cursor_ < to; ++cursor_)
        if (const auto& id = alerts_[cursor_]->coveringAlertId(); nonEmpty(id))
          covering_.insert(textHash(*id), static_cast<std::uint32_t>(cursor_));
      const std::size_t done = cursor_ - from;
      if (cursor_ == n) {
        instants_.resize(n);
        groupOf_.resize(n);
        // Reserved, not touched: no copies while they grow.
        loners_.reserve(n);
        order_.reserve(n);
        next(Phase::keys);
      }
      return std::max<std::size_t>(done, 1);
    }
    case Phase::keys: {
      for (const std::size_t to = sliceEnd(n); cursor_ < to; ++cursor_) {
        const ObservableAlert& alert = *alerts_[cursor_];
        // Dates read once each: a local date costs a zone conversion.
        instants_[cursor_] = instantOf(alert.date());
        const auto key = keyOf(alert);
        if (!key) {
          groupOf_[cursor_] = kLoner;
          loners_.push_back(static_cast<std::uint32_t>(cursor_));
          continue;
        }
        const std::uint64_t hash = keyHash(*key);
        std::uint32_t group = kLoner;
        groups_.forEach(hash, [&](std::uint32_t g) {
          if (groupKeys_[g] == *key) group = g;
        });
        if (group == kLoner) {
          group = static_cast<std::uint32_t>(groupKeys_.size());
          groupKeys_.push_back(*key);
          groupFill_.push_back(0);
          groups_.insert(hash, group);
        }
        groupOf_[cursor_] = group;
        ++groupFill_[group];
      }
      const std::size_t done = cursor_ - from;
      if (cursor_ == n) {
        groupStart_.resize(groupFill_.size() + 1);
        std::uint32_t start = 0;
        for (std::size_t g = 0; g < groupFill_.size(); ++g) {
          groupStart_[g] = start;
          start += std::exchange(groupFill_[g], start);
        }
        groupStart_.back() = start;
        members_.resize(start);
        next(Phase::members);
      }
      return std::max<std::size_t>(done, 1);
    }
    case Phase::members: {
      for (const std::size_t to = sliceEnd(n); cursor_ < to; ++cursor_)
        if (const std::uint32_t g = groupOf_[cursor_]; g != kLoner)
          members_[groupFill_[g]++] = static_cast<std::uint32_t>(cursor_);
      const std::size_t done = cursor_ - from;
      if (cursor_ == n) next(Phase::parents);
      return std::max<std::size_t>(done, 1);
    }
    case Phase::parents: {
      const std::size_t groups = groupKeys_.size();
      std::size_t done = 0;
      for (; cursor_ < groups && done < budget; ++cursor_) {
        const auto first = members_.begin() + groupStart_[cursor_];
        const auto last = members_.begin() + groupStart_[cursor_ + 1];
        done += static_cast<std::size_t>(last - first);
        if (last - first == 1) {
          order_.emplace_back(instants_[*first], *first);
          continue;
        }
        std::stable_sort(first, last, [&](std::uint32_t a, std::uint32_t b) { return instants_[a] < instants_[b]; });
        std::shared_ptr<ObservableAlert> parent = alerts_[*first];
        for (auto m = first; m != last; ++m)
          if (alertTypePriority(alerts_[*m]->type().code()) > alertTypePriority(parent->type().code()))
            parent = alerts_[*m];
        parent->setDate(alerts_[*first]->date());
        AlertList children;
        for (auto m = first; m != last; ++m) {
          const auto& member = alerts_[*m];
          // A member with the parent's id is the parent again; id-less members are alerts of their own.
          if (member != parent && (parent->id().empty() || member->id() != parent->id())) children.push_back(member);
        }
        adoptGroupChildren(*parent, std::move(children));
        // Its date as it reads now: a kind with a date of its own keeps it.
        std::uint32_t at = *first;
        for (auto m = first; m != last; ++m)
          if (alerts_[*m] == parent) at = *m;
        order_.emplace_back(instantOf(parent->date()), at);
      }
      if (cursor_ == groups) {
        for (const std::uint32_t i : loners_) order_.emplace_back(instants_[i], i);
        next(Phase::sortRuns);
      }
      return std::max<std::size_t>(done, 1);
    }
    case Phase::sortRuns: {
      const std::size_t size = order_.size();
      const std::size_t to = sliceEnd(size);
      // Runs of a fixed width whatever the budget, so that the merges below give one sort's order.
      for (; cursor_ < to; cursor_ += kRun)
        std::stable_sort(order_.begin() + static_cast<std::ptrdiff_t>(cursor_),
                         order_.begin() + static_cast<std::ptrdiff_t>(std::min(size, cursor_ + kRun)), NewerFirst{});
      const std::size_t done = std::min(cursor_, size) - from;
      if (cursor_ >= size) {
        runWidth_ = kRun;
        next(Phase::mergeRuns);
      }
      return std::max<std::size_t>(done, 1);
    }
    case Phase::mergeRuns: {
      // One level of merges a call: each run with the next one, into the other buffer.
      const std::size_t size = order_.size();
      if (runWidth_ >= size) {
        std::vector<std::pair<Instant, std::uint32_t>>().swap(merging_);
        result_.reserve(size);
        next(Phase::output);
        return 1;
      }
      merging_.resize(size);
      for (std::size_t lo = 0; lo < size; lo += 2 * runWidth_) {
        const auto a = order_.begin() + static_cast<std::ptrdiff_t>(lo);
        const auto b = order_.begin() + static_cast<std::ptrdiff_t>(std::min(size, lo + runWidth_));
        const auto c = order_.begin() + static_cast<std::ptrdiff_t>(std::min(size, lo + 2 * runWidth_));
        // Ties from the earlier run first: stable.
        std::merge(a, b, b, c, merging_.begin() + static_cast<std::ptrdiff_t>(lo), NewerFirst{});
      }
      order_.swap(merging_);
      runWidth_ *= 2;
      return size;
    }
    case Phase::output: {
      const std::size_t size = order_.size();
      // Moved: each alert is in the result once, and the children hold their own references.
      for (const std::size_t to = sliceEnd(size); cursor_ < to; ++cursor_)
        result_.push_back(std::move(alerts_[order_[cursor_].second]));
      const std::size_t done = cursor_ - from;
      if (cursor_ == size) {
        phase_ = Phase::done;
        AlertList().swap(alerts_);
      }
      return std::max<std::size_t>(done, 1);
    }
    case Phase::done:
      break;
  }
  return 1;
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
