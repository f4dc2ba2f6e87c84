#include "ulvi_common/domain/store/alert/alert_store.h"

#include <malloc.h>

#include <algorithm>
#include <array>
#include <functional>
#include <sstream>
#include <unordered_set>

#include "base/async/combinators.h"
#include "base/i18n/local_time.h"
#include "base/rx/batch.h"
#include "base/rx/reaction.h"
#include "base/sys/clock.h"
#include "ulvi_common/core/models/interfaces/current_organization_interface.h"
#include "ulvi_common/core/models/observables/model_time.h"
#include "ulvi_common/core/models/observables/observable_alert.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/alert/alert_filter_store.h"
#include "ulvi_common/domain/store/alert/verdicts_by_address.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/utils/flat_positions.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi {

namespace {

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Milliseconds since 1970 UTC; a local date is read on the process zone, so both generations' records of
// one event meet whichever way each server wrote its time.
std::int64_t epochMicros(const wire::DateTime& date) {
  if (date.utc) return date.micros;
  return std::chrono::duration_cast<std::chrono::microseconds>(instantOf(date).time_since_epoch()).count();
}
std::int64_t epochMillis(const wire::DateTime& date) { return floorDiv(epochMicros(date), 1000); }

// The event an alert reports: its type and its millisecond.
struct EventKey {
  int type;
  std::int64_t millis;
  bool operator==(const EventKey&) const = default;
};

EventKey eventKeyOf(const ObservableAlert& a) {
  return EventKey{static_cast<int>(a.type().value()), epochMillis(a.date())};
}

// The event key and the date in microseconds, from one read of the date. A local date costs a zone conversion:
// the last one is kept, as runs of one local date (rows without a readable date) are common.
struct LocalDates {
  std::optional<std::int64_t> local;
  std::int64_t micros = 0;

  std::int64_t microsOf(const wire::DateTime& date) {
    if (date.utc) return date.micros;
    if (local != date.micros) {
      micros = epochMicros(date);
      local = date.micros;
    }
    return micros;
  }
  std::pair<EventKey, std::int64_t> keysOf(const ObservableAlert& a) {
    const std::int64_t m = microsOf(a.date());
    return {EventKey{static_cast<int>(a.type().value()), floorDiv(m, 1000)}, m};
  }
};

bool crossGeneration(ApiType a, ApiType b) {
  return (a == ApiType::openAPI && b == ApiType::ulvicore) || (a == ApiType::ulvicore && b == ApiType::openAPI);
}

// Two alerts with one event key report the same event when nothing they both name differs, and they come
// from the two server generations (or are one generation's record of one id, an empty id included): two
// distinct alerts of one server may share a millisecond.
bool sameEvent(const ObservableAlert& held, const ObservableAlert& incoming) {
  const auto& ho = held.organizationLabel();
  const auto& io = incoming.organizationLabel();
  if (!ho.empty() && !io.empty() && ho != io) return false;
  const auto& hr = held.room();
  const auto& ir = incoming.room();
  if (hr && ir && !hr->empty() && !ir->empty() && *hr != *ir) return false;
  return crossGeneration(held.apiType(), incoming.apiType()) || held.id() == incoming.id();
}

// The open-API record S lends its video flags (and its verdict and status where T has none) to T.
void takeOverDetails(const ObservableAlert& source, ObservableAlert& target) {
  target.setHasVideo(source.hasVideo());
  target.setVideoAvailable(source.videoAvailable());
  if (!target.moderationResult()) target.setModerationResult(source.moderationResult());
  const auto& status = target.status();
  if (!status || status->empty() || *status == "Unknown") target.setStatus(source.status());
}

// The same alerts in the same order: one list, or two equal ones.
bool sameAlerts(const std::shared_ptr<const AlertStore::Alerts>& a,
                const std::shared_ptr<const AlertStore::Alerts>& b) {
  return a == b || (a && b && *a == *b);
}

bool endsWithLabel(const std::string& key, const std::string& label) {
  const std::string suffix = "|" + label;
  return key.size() >= suffix.size() && key.compare(key.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

AlertStore::AlertStore(AlertStoreServices services)
    : services_(std::move(services)),
      scheduler_(services_.scheduler ? *services_.scheduler : base::async::Scheduler::current()),
      filteredAlerts_([this] { return computeFilteredAlerts(); }, "_AlertStore.filteredAlerts", sameAlerts),
      totalAlertsExpected_([this] { return sumForCurrentOrganization(totalAlertsExpectedBySource_, -1); },
                           "_AlertStore.totalAlertsExpected"),
      totalAlertsReceived_([this] { return sumForCurrentOrganization(totalAlertsReceivedBySource_, 0); },
                           "_AlertStore.totalAlertsReceived"),
      globalLoadingProgress_(
          [this] {
            if (!isLoading_.get()) return 1.0;
            const auto expected = totalAlertsExpected_.get();
            if (expected < 1) return 0.0;
            const auto received = totalAlertsReceived_.get();
            if (received >= expected) return 1.0;
            const double r = static_cast<double>(received) / static_cast<double>(expected);
            if (r >= 0.99) return 1.0;
            return std::clamp(r, 0.0, 1.0);
          },
          "_AlertStore.globalLoadingProgress"),
      hasError_([this] { return error_.get().has_value(); }, "_AlertStore.hasError") {
  // Handed the view by its pointer: a copy of 100,000 alerts costs the write's turn 2 ms.
  bucketReaction_ = base::rx::reaction([this] { return filteredAlerts_.get(); },
                                       [this](const SharedAlerts& filtered) { _recomputeTimeBuckets(*filtered); },
                                       {.equals = sameAlerts, .name = "_AlertStore.timeBucketsReaction"});
  versionWatch_ = base::rx::autorun(
      [this] {
        alerts_.items();
        ++alertsVersion_;
      },
      {.name = "_AlertStore.alertsVersion"});
  armDayRollover();
}

AlertStore::~AlertStore() { *alive_ = false; }

std::string AlertStore::alertKey(const ObservableAlert& alert) {
  const auto k = eventKeyOf(alert);
  return std::to_string(k.type) + "_" + std::to_string(k.millis);
}

// ---- merge ----

void AlertStore::_preserveChildrenGrouping(ObservableAlert& held, ObservableAlert& incoming) {
  const auto& heldChildren = held.children();
  if (!heldChildren || heldChildren->empty()) return;
  const auto& own = incoming.children();
  if (own && !own->empty()) return;
  incoming.setChildren(heldChildren);
  const auto& fallId = incoming.fallId();
  if (fallId && !fallId->empty()) return;
  const auto& heldFallId = held.fallId();
  if (heldFallId && !heldFallId->empty()) incoming.setFallId(heldFallId);
}

struct AlertStore::FilterContext {
  // False: nothing passes (no filter store, or a selection that is empty).
  bool ready = false;
  bool orgRef = false;
  std::optional<std::string> orgLabel;
  std::unordered_set<std::string> ids, names;
  std::unordered_set<std::string> types, roomsets, rooms;  // rooms by id
  std::shared_ptr<const FilterRoomIds> roomIds;
  std::optional<DateRange> range;
  bool operator==(const FilterContext&) const = default;
};

namespace {

bool sameBounds(const AlertPeriodBounds& a, const AlertPeriodBounds& b) {
  return a.today == b.today && a.yesterday == b.yesterday && a.start7 == b.start7 && a.start30 == b.start30;
}

// Today, yesterday, last 7 days, last 30 days, older.
std::size_t periodOf(std::chrono::system_clock::time_point at, const AlertPeriodBounds& b) {
  if (at >= b.today) return 0;
  if (at >= b.yesterday) return 1;
  if (at >= b.start7) return 2;
  if (at >= b.start30) return 3;
  return 4;
}

}  // namespace

// The five period lists of a filtered view, split at `bounds` while no alert changed after `changes`.
struct AlertStore::PreparedBuckets {
  std::uint64_t changes = 0;
  AlertPeriodBounds bounds;
  std::shared_ptr<const AlertStore::Alerts> view;  // what was split
  std::array<Alerts, 5> lists;
};

// The distinct places of a held list's alerts in the order they first name them, for the filter synchronisation
// that follows the take, while the list (`version`) and every alert (`changes`) stay as they were.
struct AlertStore::PreparedPlaces {
  std::uint64_t version = 0;
  std::uint64_t changes = 0;
  std::vector<AlertFilterStore::AlertPlace> places;
  FlatPositions seen;  // a place's hash → its position in places

  void add(const ObservableAlert& a) {
    const auto place = AlertFilterStore::placeOf(a);
    const auto address = [](const void* p) { return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p)); };
    const std::uint64_t h = mixedKeyHash(
        mixedKeyHash(mixedKeyHash(address(place.roomsetOid)) ^ address(place.roomset)) ^ address(place.room));
    bool known = false;
    seen.forEach(h, [&](std::uint32_t p) { known = known || places[p] == place; });
    if (known) return;
    seen.insert(h, static_cast<std::uint32_t>(places.size()));
    places.push_back(place);
  }
};

struct AlertStore::PreparedView {
  FilterContext context;
  std::uint64_t changes = 0;
  std::vector<const ObservableAlert*> input;
  Alerts output;
  PreparedBuckets buckets;
  PreparedPlaces places;
};

// One merge of incoming alerts into a copy of the held list, with its id and event indices. It may be fed in
// several steps; a take then settles it against what the held list became meanwhile (settle). The indices are flat
// tables of key hashes (FlatPositions) beside flat vectors of what each position was filed under, each hit confirmed
// against the held alert or that record: no heap block per alert, so a merge of 100,000 alerts lets them go in a few
// frees. An event is filed on a shelf of its record's generation, and an id-less record's also on the id-less
// shelf (a table of its own): an incoming record looks only where sameEvent may hold, so records of one server
// sharing a millisecond are never walked.
class AlertStore::Merge {
 public:
  // `since`: held alerts made or changed after this revision count keep their places against the batch.
  // `keepUnchanged`: a held alert keeps its place against a record of its id that holds the same (not for a take,
  // whose settle tells held alerts from the batch's records by address).
  Merge(const Alerts& held, std::uint64_t (*hashed)(std::uint64_t), std::optional<std::uint64_t> since,
        bool keepUnchanged = false)
      : w_(held), hashed_(hashed), since_(since), keepUnchanged_(keepUnchanged), heldCount_(held.size()) {
    reserve(0);
    fromBatch_.assign(w_.size(), 0);
    for (std::size_t i = 0; i < w_.size(); ++i) {
      // An empty id is no identity: such alerts meet only through their event. A later duplicate takes the id.
      if (const auto& id = w_[i]->id(); !id.empty()) {
        const std::uint64_t h = idHash(id);
        if (const auto q = idPosition(id, h)) byId_.erase(h, static_cast<std::uint32_t>(*q));
        byId_.insert(h, static_cast<std::uint32_t>(i));
      }
      const auto [key, micros] = dates_.keysOf(*w_[i]);
      fileKey(i, key, w_[i].get());
      micros_.push_back(micros);
    }
    for (const auto& h : w_) indexChildren(*h);
  }

  // Whether merging `batch` into `held` (as updateAlertsFromSP merges, keeping unchanged alerts) leaves it as it is:
  // every record names by its id the held alert the merge files under it (the last one held with it) and holds
  // what that alert holds, or that alert changed after `since` and keeps its place; and the held list is in the
  // merge's order. A recent sync's page of alerts already held then costs a look-up per held alert instead of the
  // merge's indices over them all (40 ms at 100,000). May give records their held alert's group, as the merge does.
  static bool changesNothing(const Alerts& held, const Alerts& batch, std::uint64_t (*hashed)(std::uint64_t),
                             std::optional<std::uint64_t> since) {
    auto hashOf = [hashed](std::string_view id) { return hashed ? hashed(textKeyHash(id)) : textKeyHash(id); };
    FlatPositions byId;
    byId.reserve(batch.size());
    for (std::size_t j = 0; j < batch.size(); ++j) {
      if (!batch[j]) continue;
      // An id-less record meets a held alert through its event only: the merge's work.
      if (batch[j]->id().empty()) return false;
      byId.insert(hashOf(batch[j]->id()), static_cast<std::uint32_t>(j));
    }
    std::vector<std::size_t> heldAt(batch.size(), kNowhere);
    LocalDates dates;
    std::int64_t last = INT64_MAX;
    for (std::size_t i = 0; i < held.size(); ++i) {
      const auto micros = dates.keysOf(*held[i]).second;
      if (micros > last) return false;  // the merge would order it again
      last = micros;
      const auto& id = held[i]->id();
      if (id.empty()) continue;
      byId.forEach(hashOf(id), [&](std::uint32_t j) {
        if (batch[j]->id() == id) heldAt[j] = i;
      });
    }
    for (std::size_t j = 0; j < batch.size(); ++j) {
      if (!batch[j]) continue;
      if (heldAt[j] == kNowhere) return false;
      auto& h = *held[heldAt[j]];
      if (since && h.revision() > *since) continue;
      if (h.apiType() == ApiType::openAPI && batch[j]->apiType() == ApiType::ulvicore) return false;
      _preserveChildrenGrouping(h, *batch[j]);
      if (!h.holdsSameAs(*batch[j])) return false;
    }
    return true;
  }

  void reserve(std::size_t more) {
    const std::size_t n = w_.size() + more;
    byId_.reserve(n);
    byKey_.reserve(n);
    micros_.reserve(n);
    keys_.reserve(n);
    pushed_.reserve(n);
    shelves_.reserve(n);
    fromBatch_.reserve(n);
  }

  void add(const AlertPtr& a) { place(a, true); }

  // Brings in what the held list became since the merge copied it (`start`, kept alive by the caller): the alerts it
  // gained are merged as the latest records, the positions of those it lost are dropped, and held alerts changed
  // in place win back their places from the batch's records of their ids. Whether the merged list changed.
  // Idempotent: a second settle brings in only what changed after the first.
  bool settle(const Alerts& start, const Alerts& now) {
    bool changed = false;
    if (startSet_.size() == 0 && !start.empty()) {
      startSet_.reserve(start.size());
      for (std::size_t j = 0; j < start.size(); ++j)
        startSet_.insert(addressHash(start[j].get()), static_cast<std::uint32_t>(j));
    }
    FlatPositions nowSet;
    nowSet.reserve(now.size());
    for (std::size_t j = 0; j < now.size(); ++j)
      nowSet.insert(addressHash(now[j].get()), static_cast<std::uint32_t>(j));
    auto held = [&](const ObservableAlert* a) {
      bool found = false;
      nowSet.forEach(addressHash(a), [&](std::uint32_t j) { found = found || now[j].get() == a; });
      return found;
    };
    // Held alerts changed in place since: their new children hide the batch's records of them, and they win
    // back their places.
    std::vector<std::size_t> gone;
    for (std::size_t j = 0; j < start.size() && j < heldCount_; ++j) {
      const auto& s = start[j];
      if (!held(s.get())) {
        gone.push_back(j);
        continue;
      }
      if (!changedSince(*s)) continue;
      indexChildren(*s);
      if (fromBatch_[j] && w_[j] && w_[j]->id() == s->id()) {
        refile(j, s);
        fromBatch_[j] = 0;
        changed = true;
      }
    }
    // Gained alerts, with their children first.
    std::vector<const AlertPtr*> gained;
    for (const auto& a : now) {
      if (inSet(startSet_, start, a.get()) || added(a.get())) continue;
      gained.push_back(&a);
      indexChildren(*a);
    }
    // Lost alerts: a held one's position goes; a batch record that took its place stays unless it is now shown in
    // a group. Alerts gained by an earlier settle and lost since go too.
    for (const std::size_t j : gone) {
      if (!w_[j]) continue;
      // An alert an earlier settle brought in stays (it is handled below with the others it brought).
      const bool stillHeld = w_[j] == start[j];
      if (!stillHeld && !fromBatch_[j]) continue;
      if (stillHeld || shownInGroup(*w_[j], keys_[j], w_[j]->id().empty() ? 0 : idHash(w_[j]->id()))) {
        drop(j);
        changed = true;
      }
    }
    for (auto& [address, position] : added_) {
      if (position == kNowhere || held(address)) continue;
      if (w_[position] && w_[position].get() == address) {
        drop(position);
        changed = true;
      }
      position = kNowhere;
    }
    for (const AlertPtr* a : gained) {
      const std::size_t at = place(*a, false);
      addedSet_.insert(addressHash(a->get()), static_cast<std::uint32_t>(added_.size()));
      added_.emplace_back(a->get(), at);
      changed = true;
    }
    return changed;
  }

  // Lets the indices go: no add() or settle() after this.
  void release() {
    byId_ = {};
    byKey_ = {};
    byIdlessKey_ = {};
    keys_ = {};
    shelves_ = {};
    pushed_ = {};
    fromBatch_ = {};
    childIdTable_ = {};
    childKeyTable_ = {};
    childIdlessKeyTable_ = {};
    children_ = {};
    childKeys_ = {};
    startSet_ = {};
    addedSet_ = {};
    added_ = {};
  }

  // The merged list, newest first, leaving the merge as it is.
  Alerts sorted() const {
    Alerts out;
    out.reserve(w_.size());
    bool inOrder = true;
    std::int64_t last = INT64_MAX;
    for (std::size_t i = 0; i < w_.size(); ++i) {
      if (!w_[i]) continue;
      inOrder = inOrder && micros_[i] <= last;
      last = micros_[i];
      out.push_back(w_[i]);
    }
    // A fetch comes newest first: most merges leave the list in order.
    if (inOrder) return out;
    std::vector<std::pair<std::int64_t, std::uint32_t>> dated;
    dated.reserve(out.size());
    for (std::size_t i = 0; i < w_.size(); ++i)
      if (w_[i]) dated.emplace_back(micros_[i], static_cast<std::uint32_t>(i));
    std::stable_sort(dated.begin(), dated.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
    out.clear();
    for (const auto& [t, i] : dated) out.push_back(w_[i]);
    return out;
  }

  // The merged list, newest first; the merge is spent.
  Alerts finish() {
    release();
    Alerts out;
    // Moved, not copied: no count of references changes per alert.
    const bool whole = std::none_of(w_.begin(), w_.end(), [](const AlertPtr& a) { return !a; });
    if (whole && std::is_sorted(micros_.begin(), micros_.end(), std::greater<>())) {
      out = std::move(w_);
    } else {
      std::vector<std::pair<std::int64_t, std::uint32_t>> dated;
      dated.reserve(w_.size());
      for (std::size_t i = 0; i < w_.size(); ++i)
        if (w_[i]) dated.emplace_back(micros_[i], static_cast<std::uint32_t>(i));
      std::stable_sort(dated.begin(), dated.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
      out.reserve(dated.size());
      for (const auto& [t, i] : dated) out.push_back(std::move(w_[i]));
    }
    w_ = {};
    micros_ = {};
    return out;
  }

 private:
  static constexpr std::size_t kNowhere = SIZE_MAX;
  // Which shelves an event is filed on: its record's generation's, and the id-less one.
  enum Shelf : std::uint64_t { kOpenApi = 1, kCore = 2, kOther = 3, kIdless = 4 };
  static Shelf shelfOf(ApiType t) { return t == ApiType::openAPI ? kOpenApi : t == ApiType::ulvicore ? kCore : kOther; }

  static std::uint64_t addressHash(const void* p) {
    return mixedKeyHash(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p)));
  }
  bool changedSince(const ObservableAlert& a) const { return since_ && a.revision() > *since_; }
  static bool inSet(const FlatPositions& set, const Alerts& list, const ObservableAlert* a) {
    bool found = false;
    set.forEach(addressHash(a), [&](std::uint32_t j) { found = found || list[j].get() == a; });
    return found;
  }
  bool added(const ObservableAlert* a) const {
    bool found = false;
    addedSet_.forEach(addressHash(a), [&](std::uint32_t k) { found = found || added_[k].first == a; });
    return found;
  }

  // Files `a` as updateAlertsFromSP's rules say; its position, or kNowhere when it took none. A batch record
  // never takes the place of a held alert changed since the fetch began.
  std::size_t place(const AlertPtr& a, bool fromBatch) {
    if (!a) return kNowhere;
    const auto keys = dates_.keysOf(*a);
    const EventKey key = keys.first;
    const std::int64_t micros = keys.second;
    const std::string& id = a->id();
    const std::uint64_t ih = id.empty() ? 0 : idHash(id);
    if (const auto found = id.empty() ? std::nullopt : idPosition(id, ih)) {
      const std::size_t i = *found;
      auto held = w_[i];
      if (fromBatch && !fromBatch_[i] && changedSince(*held)) return i;
      if (held->apiType() == ApiType::openAPI && a->apiType() == ApiType::ulvicore) takeOverDetails(*held, *a);
      _preserveChildrenGrouping(*held, *a);
      // A record of it that holds what it holds: the held alert stays (a reader sees no change; its rows stay).
      const AlertPtr& kept = keepUnchanged_ && held->holdsSameAs(*a) ? held : a;
      w_[i] = kept;
      micros_[i] = micros;
      fromBatch_[i] = fromBatch;
      // Filed again under its key, now the latest there.
      unfileKey(i);
      fileKey(i, key, kept.get());
      return i;
    }
    // The latest held record of the same event.
    std::optional<std::size_t> match;
    if (!a->isUndated()) {
      auto look = [&](std::uint64_t shelf) {
        (shelf == kIdless ? byIdlessKey_ : byKey_).forEach(keyHash(key, shelf), [&](std::uint32_t p) {
          if (w_[p] && keys_[p] == key && (!match || pushed_[p] > pushed_[*match]) && sameEvent(*w_[p], *a)) match = p;
        });
      };
      if (a->apiType() == ApiType::openAPI) look(kCore);
      if (a->apiType() == ApiType::ulvicore) look(kOpenApi);
      if (id.empty()) look(kIdless);
    }
    if (!match) {
      if (fromBatch && shownInGroup(*a, key, ih)) return kNowhere;
      const std::size_t i = w_.size();
      w_.push_back(a);
      micros_.push_back(micros);
      fromBatch_.push_back(fromBatch);
      if (!id.empty()) byId_.insert(ih, static_cast<std::uint32_t>(i));
      fileKey(i, key, a.get());
      return i;
    }
    const std::size_t k = *match;
    auto held = w_[k];
    if (a->apiType() == ApiType::openAPI && held->apiType() == ApiType::ulvicore) {
      takeOverDetails(*a, *held);
      return kNowhere;
    }
    if (a->apiType() == ApiType::ulvicore && held->apiType() == ApiType::openAPI) takeOverDetails(*held, *a);
    _preserveChildrenGrouping(*held, *a);
    // The held record's id goes with it, where it names this position.
    if (const auto& heldId = held->id(); !heldId.empty()) {
      const std::uint64_t h = idHash(heldId);
      if (idPosition(heldId, h) == k) byId_.erase(h, static_cast<std::uint32_t>(k));
    }
    w_[k] = a;
    micros_[k] = micros;
    fromBatch_[k] = fromBatch;
    if (!id.empty()) byId_.insert(ih, static_cast<std::uint32_t>(k));
    // Its shelves follow its own generation and id (the event is the same).
    unfileKey(k);
    fileKey(k, key, a.get());
    return k;
  }

  // Position `i` holds `a` (of its id) again.
  void refile(std::size_t i, const AlertPtr& a) {
    const auto [key, micros] = dates_.keysOf(*a);
    w_[i] = a;
    micros_[i] = micros;
    unfileKey(i);
    fileKey(i, key, a.get());
  }

  // Position `i` is let go.
  void drop(std::size_t i) {
    const auto& id = w_[i]->id();
    if (!id.empty()) {
      const std::uint64_t h = idHash(id);
      if (idPosition(id, h) == i) byId_.erase(h, static_cast<std::uint32_t>(i));
    }
    unfileKey(i);
    w_[i] = nullptr;
  }

  void indexChildren(const ObservableAlert& parent) {
    const auto& children = parent.children();
    if (!children) return;
    for (const auto& c : *children) {
      const auto p = static_cast<std::uint32_t>(children_.size());
      children_.push_back(c.get());
      childKeys_.push_back(dates_.keysOf(*c).first);
      if (!c->id().empty()) childIdTable_.insert(idHash(c->id()), p);
      if (!c->isUndated()) {
        childKeyTable_.insert(keyHash(childKeys_.back(), shelfOf(c->apiType())), p);
        if (c->id().empty()) childIdlessKeyTable_.insert(keyHash(childKeys_.back(), kIdless), p);
      }
    }
  }

  std::uint64_t seamed(std::uint64_t h) const { return hashed_ ? hashed_(h) : h; }
  std::uint64_t idHash(std::string_view id) const { return seamed(textKeyHash(id)); }
  std::uint64_t keyHash(const EventKey& key, std::uint64_t shelf) const {
    // The type (under 64) and the shelf (under 8) beside the millisecond's mix, all through the keyed finaliser.
    return seamed(numberKeyHash(mixedKeyHash(static_cast<std::uint64_t>(key.millis)) +
                                (static_cast<std::uint64_t>(key.type) << 3 | shelf)));
  }
  // The one position filed under `id` (a map: each id names one position at most).
  std::optional<std::size_t> idPosition(std::string_view id, std::uint64_t hash) const {
    std::optional<std::size_t> found;
    byId_.forEach(hash, [&](std::uint32_t p) {
      if (w_[p] && w_[p]->id() == id) found = p;
    });
    return found;
  }
  // Files position `i` (holding `a`) under `key` as the latest pushed there; an undated record under none.
  void fileKey(std::size_t i, const EventKey& key, const ObservableAlert* a) {
    if (keys_.size() == i) {
      keys_.emplace_back();
      pushed_.emplace_back();
      shelves_.emplace_back();
    } else if (keys_.size() < i) {
      keys_.resize(i + 1);
      pushed_.resize(i + 1);
      shelves_.resize(i + 1);
    }
    keys_[i] = key;
    pushed_[i] = pushes_++;
    shelves_[i] = 0;
    if (a->isUndated()) return;
    shelves_[i] = shelfOf(a->apiType());
    byKey_.insert(keyHash(key, shelves_[i]), static_cast<std::uint32_t>(i));
    if (a->id().empty()) {
      shelves_[i] |= 8;
      byIdlessKey_.insert(keyHash(key, kIdless), static_cast<std::uint32_t>(i));
    }
  }
  void unfileKey(std::size_t i) {
    const std::uint8_t s = shelves_[i];
    if ((s & 7) != 0) byKey_.erase(keyHash(keys_[i], s & 7), static_cast<std::uint32_t>(i));
    if ((s & 8) != 0) byIdlessKey_.erase(keyHash(keys_[i], kIdless), static_cast<std::uint32_t>(i));
    shelves_[i] = 0;
  }
  // Whether `a` is already shown as a child of a held group: by its id, or as a record of a child's event.
  bool shownInGroup(const ObservableAlert& a, const EventKey& key, std::uint64_t idHashOfA) const {
    bool shown = false;
    if (children_.empty()) return false;
    if (const auto& id = a.id(); !id.empty())
      childIdTable_.forEach(idHashOfA, [&](std::uint32_t p) { shown = shown || children_[p]->id() == id; });
    if (shown || a.isUndated()) return shown;
    auto look = [&](std::uint64_t shelf) {
      (shelf == kIdless ? childIdlessKeyTable_ : childKeyTable_).forEach(keyHash(key, shelf), [&](std::uint32_t p) {
        shown = shown || (childKeys_[p] == key && sameEvent(*children_[p], a));
      });
    };
    if (a.apiType() == ApiType::openAPI) look(kCore);
    if (a.apiType() == ApiType::ulvicore) look(kOpenApi);
    if (a.id().empty()) look(kIdless);
    return shown;
  }

  Alerts w_;
  std::uint64_t (*hashed_)(std::uint64_t);
  std::optional<std::uint64_t> since_;
  bool keepUnchanged_ = false;
  LocalDates dates_;
  std::size_t heldCount_;
  // Each alert's date in microseconds since 1970 UTC, read once: a local date costs a zone conversion.
  std::vector<std::int64_t> micros_;
  FlatPositions byId_;         // id → its position
  FlatPositions byKey_;        // event and generation → the positions filed under it
  FlatPositions byIdlessKey_;  // event → the id-less positions filed under it
  // Each position's event as filed, on which shelves (a generation's, 8: the id-less one), and when it was filed
  // there: of one event's records the latest filed wins.
  std::vector<EventKey> keys_;
  std::vector<std::uint8_t> shelves_;
  std::vector<std::uint64_t> pushed_;
  std::uint64_t pushes_ = 0;
  // Whether each position holds a batch record (not a held alert).
  std::vector<std::uint8_t> fromBatch_;
  // The held groups' children, by id and by event.
  FlatPositions childIdTable_;
  FlatPositions childKeyTable_;
  FlatPositions childIdlessKeyTable_;
  std::vector<const ObservableAlert*> children_;
  std::vector<EventKey> childKeys_;
  // For settle: the held list as copied, by address; the alerts settles brought in and where.
  FlatPositions startSet_;
  FlatPositions addedSet_;
  std::vector<std::pair<const ObservableAlert*, std::size_t>> added_;
};

void AlertStore::updateAlertsFromSP(const Alerts& batch, std::optional<std::uint64_t> fetchedSince) {
  if (batch.empty()) return;
  // Nothing new or changed (a recent sync of alerts already held): no merge, no change to hear of.
  if (Merge::changesNothing(alerts_.peek(), batch, services_.mergeKeyHash, fetchedSince)) return;
  base::rx::action("_AlertStore.updateAlertsFromSP", [&] {
    Merge merge(alerts_.peek(), services_.mergeKeyHash, fetchedSince, true);
    merge.reserve(batch.size());
    for (const auto& a : batch) merge.add(a);
    alerts_.replaceAll(merge.finish());
  });
  _debouncedSyncFilters();
  if (!roomAlerts_.peek().empty()) getRoomAlerts();
}

base::async::Task<bool> AlertStore::takeFetchedAlerts(Alerts batch, std::function<bool()> stillWanted,
                                                      std::optional<std::uint64_t> fetchedSince) {
  std::weak_ptr<bool> alive = alive_;
  auto wanted = [&] { return !alive.expired() && *alive.lock() && (!stillWanted || stillWanted()); };
  const std::uint64_t since = fetchedSince.value_or(ObservableAlert::revisionNow());
  if (batch.size() <= kTakeSlice) {
    if (!wanted()) co_return false;
    updateAlertsFromSP(batch, since);
    co_return true;
  }
  // Merged a slice a turn on a copy of the held list; a reader sees the held list until the merged one
  // replaces it in one action. What the held list gained, lost or changed meanwhile (a recent sync, a stream's
  // status, a curation) is settled into the merge before the view is worked out, and again at the write if it
  // changed since: never a start over, so the take lands within its turns. The filtered view of the merged list is
  // worked out a slice a turn too, and taken by the write's run when nothing it depends on changed since.
  auto turn = [&]() -> base::async::Task<bool> {
    co_await base::async::yieldOnce(scheduler_);
    co_return wanted();
  };
  // Not in the caller's turn: a fetch's end has work of its own there.
  if (!co_await turn()) co_return false;
  const Alerts start = alerts_.peek();
  auto merge = std::make_unique<Merge>(start, services_.mergeKeyHash, since);
  merge->reserve(batch.size());
  for (std::size_t from = 0; from < batch.size(); from += kTakeSlice) {
    if (!co_await turn()) co_return false;
    const auto to = std::min(batch.size(), from + kTakeSlice);
    for (std::size_t i = from; i < to; ++i) merge->add(batch[i]);
  }
  if (!co_await turn()) co_return false;
  merge->settle(start, alerts_.peek());
  std::uint64_t settledVersion = alertsVersion_;
  std::uint64_t settledChanges = ObservableAlert::changeCount();
  Alerts merged = merge->sorted();
  auto prepared = std::make_unique<PreparedView>();
  prepared->context = base::rx::untracked([&] { return filterContext(); });
  prepared->changes = ObservableAlert::changeCount();
  prepared->buckets.changes = prepared->changes;
  prepared->buckets.bounds = alertPeriodBounds(base::sys::Clock::current().now(), services_.timeZone);
  for (std::size_t from = 0; from < merged.size() && prepared->context.ready; from += kTakeSlice) {
    if (!co_await turn()) co_return false;
    base::rx::untracked([&] {
      auto& out = prepared->output;
      const std::size_t before = out.size();
      const std::size_t to = std::min(merged.size(), from + kTakeSlice);
      filterInto(out, merged, from, to, prepared->context);
      for (std::size_t i = from; i < to; ++i) prepared->places.add(*merged[i]);
      // The day buckets of what passed, split as the write's bucket reaction would.
      for (std::size_t i = before; i < out.size(); ++i)
        prepared->buckets.lists[periodOf(instantOf(out[i]->date()), prepared->buckets.bounds)].push_back(out[i]);
    });
  }
  if (!co_await turn()) co_return false;
  bool placesComplete = prepared->context.ready;
  prepared->input.reserve(merged.size());
  for (const auto& a : merged) prepared->input.push_back(a.get());
  if ((alertsVersion_ != settledVersion || ObservableAlert::changeCount() != settledChanges) &&
      merge->settle(start, alerts_.peek())) {
    // Changed again while the view was worked out: written as merged now, its view worked out by the write (the
    // prepared one no longer matches its input).
    merged = merge->sorted();
    placesComplete = false;
  }
  merge.reset();
  auto places = std::make_unique<PreparedPlaces>(std::move(prepared->places));
  places->changes = prepared->changes;
  prepared_ = std::move(prepared);
  base::rx::action("_AlertStore.takeFetchedAlerts", [&] { alerts_.replaceAll(std::move(merged)); });
  // Unread when nobody observes the view.
  prepared_.reset();
  preparedBuckets_.reset();
  places->version = alertsVersion_;
  places->seen = {};
  if (placesComplete) preparedPlaces_ = std::move(places);
  _debouncedSyncFilters();
  if (!roomAlerts_.peek().empty()) getRoomAlerts();
  // The caller's end of its fetch (its loading state, its cache dates over the whole list) in a turn of its own:
  // the write's turn, with the screens' reactions to it, is already the take's longest.
  co_await base::async::yieldOnce(scheduler_);
  co_return true;
}

// ---- views ----

std::optional<std::string> AlertStore::currentOrganizationLabel() const {
  auto org = services_.fleet ? services_.fleet->currentOrganization() : nullptr;
  if (!org) return std::nullopt;
  return org->organizationLabel();
}

AlertStore::FilterContext AlertStore::filterContext() const {
  FilterContext c;
  auto org = services_.fleet ? services_.fleet->currentOrganization() : nullptr;
  c.orgRef = org != nullptr;
  if (org) {
    c.orgLabel = org->organizationLabel();
    if (auto roomsets = org->roomSets())
      for (const auto& rs : *roomsets) {
        c.ids.insert(rs->oid());
        if (auto r = rs->roomsetOid()) c.ids.insert(*r);
        if (auto l = rs->label()) c.names.insert(*l);
      }
  }
  if (!services_.filters) return c;
  const auto& filters = *services_.filters;
  const auto& types = filters.selectedAlertTypes();
  const auto& roomsets = filters.selectedRoomsets();
  const auto& rooms = filters.selectedRooms();
  if (types.empty() || roomsets.empty() || rooms.empty()) return c;
  c.types.insert(types.begin(), types.end());
  c.roomsets.insert(roomsets.begin(), roomsets.end());
  c.rooms.insert(rooms.begin(), rooms.end());
  c.roomIds = filters.roomIds();
  c.range = filters.dateRange();
  c.ready = true;
  return c;
}

void AlertStore::filterInto(Alerts& out, const Alerts& all, std::size_t from, std::size_t to, const FilterContext& c) {
  // Rooms, units, organizations and statuses are texts shared by many alerts (one copy each, see
  // ObservableAlert): each distinct one is looked up in the filters once, then known by its address.
  VerdictsByAddress orgPass, rsOidKnown, rsNameKnown, rsNameSelected;
  // A room is known by its id: from the alert's room oid, else from its unit and room label (labels repeat
  // across units), the verdict kept per place.
  std::unordered_map<AlertFilterStore::AlertPlace, bool, AlertFilterStore::PlaceHash> placePass;
  const auto roomSelected = [&](const std::string* id) { return id && c.rooms.count(*id) > 0; };
  auto memo = [](VerdictsByAddress& m, const void* key, auto&& test) { return m.of(key, test); };
  std::array<std::optional<bool>, 64> typePass{};
  auto typeSelected = [&](const AlertType& type) { return c.types.count(std::string(type.name())) > 0; };
  for (std::size_t i = from; i < to; ++i) {
    const auto& a = all[i];
    const auto& label = a->organizationLabel();
    if (c.orgLabel && !memo(orgPass, &label, [&] { return label == *c.orgLabel; })) continue;
    const auto& rsName = a->roomset();
    if (c.orgRef) {
      // A unit of the organization, by its id or else by its name.
      const auto& rsOid = a->roomsetOid();
      const auto nameKnown = [&] { return memo(rsNameKnown, &rsName, [&] { return c.names.count(rsName) > 0; }); };
      const bool known = !rsOid.empty() ? memo(rsOidKnown, &rsOid, [&] { return c.ids.count(rsOid) > 0; }) ||
                                              (!rsName.empty() && nameKnown())
                                        : rsName.empty() || nameKnown();
      if (!known) continue;
    }
    if (!memo(rsNameSelected, &rsName, [&] { return c.roomsets.count(rsName) > 0; })) continue;
    if (c.range) {
      const auto t = instantOf(a->date());
      if (t < c.range->start || t > c.range->end) continue;
    }
    const auto type = a->type();
    const auto code = static_cast<std::size_t>(type.value());
    if (code < typePass.size()) {
      auto& known = typePass[code];
      if (!known) known = typeSelected(type);
      if (!*known) continue;
    } else if (!typeSelected(type)) {
      continue;
    }
    const auto& roomOid = a->roomOid();
    const std::string* byOid = roomOid && !roomOid->empty() ? c.roomIds->idOfRoomOid(*roomOid) : nullptr;
    if (byOid) {
      if (!roomSelected(byOid)) continue;
    } else {
      auto [verdict, fresh] = placePass.try_emplace(AlertFilterStore::placeOf(*a), false);
      if (fresh) {
        const auto& room = a->room();
        verdict->second = room && !room->empty() && roomSelected(c.roomIds->idOfPlace(a->roomsetOid(), rsName, *room));
      }
      if (!verdict->second) continue;
    }
    if (!a->isListableType() || !a->isVisibleInEventList()) continue;
    out.push_back(a);
  }
}

// Whether a view filtered under `then` is the view under `now`: the same filters, or the same but for the date range's
// end, which a range that follows the clock moves on with it (its end is now: between a take's turns and its write,
// by a fraction of a second), with no alert of `all` dated in between.
bool AlertStore::sameView(const FilterContext& then, const FilterContext& now, const Alerts& all) {
  if (then == now) return true;
  if (!then.range || !now.range || then.range->start != now.range->start || then.range->end > now.range->end)
    return false;
  FilterContext moved = then;
  moved.range->end = now.range->end;
  if (!(moved == now)) return false;
  for (const auto& a : all) {
    const auto t = instantOf(a->date());
    if (t > then.range->end && t <= now.range->end) return false;
  }
  return true;
}

AlertStore::SharedAlerts AlertStore::computeFilteredAlerts() const {
  const auto& all = alerts_.items();
  auto prepared = std::move(prepared_);
  if (all.empty()) return std::make_shared<const Alerts>();
  const auto context = filterContext();
  if (!context.ready) return std::make_shared<const Alerts>();
  if (prepared && prepared->changes == ObservableAlert::changeCount() &&
      std::equal(all.begin(), all.end(), prepared->input.begin(), prepared->input.end(),
                 [](const AlertPtr& a, const ObservableAlert* b) { return a.get() == b; }) &&
      sameView(prepared->context, context, all)) {
    // Worked out over the take's turns from these very alerts, unchanged since, and the same filters: this run
    // only depends on each alert, as a full run does. Its day buckets wait for the bucket reaction.
    for (const auto& a : all) (void)a->organizationLabel();
    auto view = std::make_shared<const Alerts>(std::move(prepared->output));
    prepared->buckets.view = view;
    preparedBuckets_ = std::make_unique<PreparedBuckets>(std::move(prepared->buckets));
    return view;
  }
  Alerts out;
  filterInto(out, all, 0, all.size(), context);
  return std::make_shared<const Alerts>(std::move(out));
}

AlertPeriodBounds alertPeriodBounds(std::chrono::system_clock::time_point now, std::string_view timeZone) {
  const auto today = base::i18n::localMidnight(now, timeZone);
  auto daysBefore = [&](int n) {
    return base::i18n::localMidnight(base::i18n::addLocalDays(today, -n, timeZone), timeZone);
  };
  return {today, daysBefore(1), daysBefore(7), daysBefore(30)};
}

void AlertStore::_recomputeTimeBuckets(const Alerts& filtered) {
  auto prepared = std::move(preparedBuckets_);
  base::rx::action("_AlertStore._recomputeTimeBuckets", [&] {
    const auto bounds = alertPeriodBounds(base::sys::Clock::current().now(), services_.timeZone);
    bucketsDay_ = bounds.today;
    std::array<Alerts, 5> lists;
    if (prepared && prepared->view.get() == &filtered && sameBounds(prepared->bounds, bounds) &&
        prepared->changes == ObservableAlert::changeCount()) {
      // Split over the take's turns from this very view, at the same bounds, no alert changed since.
      lists = std::move(prepared->lists);
    } else {
      for (const auto& a : filtered) lists[periodOf(instantOf(a->date()), bounds)].push_back(a);
    }
    todayEvents_.set(std::move(lists[0]));
    yesterdayEvents_.set(std::move(lists[1]));
    last7DaysEvents_.set(std::move(lists[2]));
    last30DaysEvents_.set(std::move(lists[3]));
    olderEvents_.set(std::move(lists[4]));
  });
}

void AlertStore::armDayRollover() {
  const auto& tz = services_.timeZone;
  const auto now = base::sys::Clock::current().now();
  const auto tomorrow =
      base::i18n::localMidnight(base::i18n::addLocalDays(base::i18n::localMidnight(now, tz), 1, tz), tz);
  const auto wait = std::clamp(std::chrono::ceil<std::chrono::milliseconds>(tomorrow - now),
                               std::chrono::milliseconds(1), kBucketRecheck);
  std::weak_ptr<bool> alive = alive_;
  dayRollover_ = scheduler_.after(wait, [this, alive] {
    if (alive.expired() || !*alive.lock()) return;
    const auto today = base::i18n::localMidnight(base::sys::Clock::current().now(), services_.timeZone);
    if (today != bucketsDay_) _recomputeTimeBuckets(*base::rx::untracked([&] { return filteredAlerts_.get(); }));
    armDayRollover();
  });
}

void AlertStore::toggleRoomAlertsLoading(bool loading) {
  base::rx::action("_AlertStore.toggleRoomAlertsLoading", [&] { isLoadingRoomAlerts_.set(loading); });
}

void AlertStore::getRoomAlerts() {
  base::rx::action("_AlertStore.getRoomAlerts", [&] {
    logger().syncer("xxxxx getRoomAlerts() xxxxx");
    toggleRoomAlertsLoading(true);
    try {
      roomAlerts_.clear();
      roomAlerts_.replaceAll(*filteredAlerts_.get());
      logger().syncer("xxxxx roomAlerts length: " + std::to_string(roomAlerts_.peek().size()));
    } catch (const std::exception& e) {
      logger().syncerError("xxxxx getRoomAlerts error", LogError(e));
      error_.set(std::string(e.what()));
    }
    toggleRoomAlertsLoading(false);
  });
}

// ---- clearing ----

void AlertStore::clearAlerts() {
  releaseLater(alerts_.peek());
  base::rx::action("_AlertStore.clearAlerts", [&] {
    // Replaced by empty lists, not cleared: a cleared list keeps room for the 100,000 alerts it held.
    alerts_.replaceAll({});
    roomAlerts_.replaceAll({});
    logger().syncer("debugMC All alerts cleared");
  });
  _debouncedSyncFilters();
}

void AlertStore::releaseLater(const Alerts& alerts) {
  if (alerts.size() <= kTakeSlice) return;
  // Held here past the views that drop them, then let go a slice a turn: 100,000 alerts destroyed in one turn
  // held the loop some 25 ms.
  released_.insert(released_.end(), alerts.begin(), alerts.end());
  if (releaseTimer_.active()) return;
  std::weak_ptr<bool> alive = alive_;
  releaseTimer_ = scheduler_.post([this, alive] { releaseSlice(alive); });
}

void AlertStore::releaseSlice(const std::weak_ptr<bool>& alive) {
  if (alive.expired() || !*alive.lock()) return;
  const auto n = std::min(released_.size(), kTakeSlice);
  released_.erase(released_.end() - static_cast<std::ptrdiff_t>(n), released_.end());
  if (released_.empty()) {
    Alerts().swap(released_);
    // glibc keeps the freed small blocks for the process: a list's hundreds of megabytes would stay its own until
    // the next login needs them. Handed back once the last slice is let go, not with the clear, when most of the
    // list is still held.
    malloc_trim(0);
    return;
  }
  releaseTimer_ = scheduler_.post([this, alive] { releaseSlice(alive); });
}

void AlertStore::clearAlertsForOrganization(const std::string& organizationLabel) {
  base::rx::action("_AlertStore.clearAlertsForOrganization", [&] {
    auto ofOrg = [&](const AlertPtr& a) { return a->organizationLabel() == organizationLabel; };
    alerts_.removeWhere(ofOrg);
    roomAlerts_.removeWhere(ofOrg);
    logger().syncer("debugMC Alerts cleared for organization: " + organizationLabel);
  });
  _debouncedSyncFilters();
}

void AlertStore::deleteAll() {
  releaseLater(alerts_.peek());
  base::rx::action("_AlertStore.deleteAll", [&] {
    alerts_.replaceAll({});
    roomAlerts_.replaceAll({});
  });
}

void AlertStore::loadMore() {
  base::rx::action("_AlertStore.loadMore",
                   [&] { logger().syncer("xxxxx loadMore() - all data already loaded by syncer xxxxx"); });
}

void AlertStore::_debouncedSyncFilters() {
  filterSyncTimer_.cancel();
  std::weak_ptr<bool> alive = alive_;
  filterSyncTimer_ = scheduler_.after(kFilterSyncDelay, [this, alive] {
    if (alive.expired() || !*alive.lock()) return;
    if (!services_.filters) return;
    // The places worked out over a take's turns, while its list and every alert are as they were then.
    if (auto places = std::move(preparedPlaces_);
        places && places->version == alertsVersion_ && places->changes == ObservableAlert::changeCount()) {
      services_.filters->syncWithAlertPlacesAndFleet(places->places);
      return;
    }
    services_.filters->syncWithAlertsAndFleet(alerts_);
  });
}

// ---- text form ----

std::string AlertStore::toString() const {
  return base::rx::untracked([&] {
    std::ostringstream out;
    auto b = [](bool v) { return v ? "true" : "false"; };
    auto text = [](const std::optional<std::string>& v) { return v.value_or("null"); };
    auto map = [](const base::rx::ObservableMap<std::string, std::int64_t>& m) {
      std::string s = "{";
      bool first = true;
      for (const auto& [k, v] : m.peek()) {
        if (!first) s += ", ";
        s += k + ": " + std::to_string(v);
        first = false;
      }
      return s + "}";
    };
    out << "alerts: " << alerts_.peek().size() << "\n"
        << "roomAlerts: " << roomAlerts_.peek().size() << "\n"
        << "isLoading: " << b(isLoading_.peek()) << "\n"
        << "isLoadingRoomAlerts: " << b(isLoadingRoomAlerts_.peek()) << "\n"
        << "isStarting: " << b(isStarting_.peek()) << "\n"
        << "isLoadingMore: " << b(isLoadingMore_.peek()) << "\n"
        << "loadingProgress: " << loadingProgress_.peek() << "\n"
        << "ignoredBedExitCount: " << ignoredBedExitCount_.peek() << "\n"
        << "forceLoadAllEvents: " << b(forceLoadAllEvents_.peek()) << "\n"
        << "totalAlertsExpectedBySource: " << map(totalAlertsExpectedBySource_) << "\n"
        << "totalAlertsReceivedBySource: " << map(totalAlertsReceivedBySource_) << "\n"
        << "compactModeEnabled: " << b(compactModeEnabled_.peek()) << "\n"
        << "compactSkippedCount: " << compactSkippedCount_.peek() << "\n"
        << "compactReason: " << text(compactReason_.peek()) << "\n"
        << "forceFullSync: " << b(forceFullSync_.peek()) << "\n"
        << "currentPage: " << currentPage_.peek() << "\n"
        << "hasMoreData: " << b(hasMoreData_.peek()) << "\n"
        << "error: " << text(error_.peek()) << "\n"
        << "selectedRoom: null\n"
        << "todayEvents: " << todayEvents_.peek().size() << "\n"
        << "yesterdayEvents: " << yesterdayEvents_.peek().size() << "\n"
        << "last7DaysEvents: " << last7DaysEvents_.peek().size() << "\n"
        << "last30DaysEvents: " << last30DaysEvents_.peek().size() << "\n"
        << "olderEvents: " << olderEvents_.peek().size() << "\n"
        << "filteredAlerts: " << filteredAlerts_.get()->size() << "\n"
        << "totalAlertsExpected: " << totalAlertsExpected_.get() << "\n"
        << "totalAlertsReceived: " << totalAlertsReceived_.get() << "\n"
        << "globalLoadingProgress: " << globalLoadingProgress_.get() << "\n"
        << "hasError: " << b(hasError_.get());
    return out.str();
  });
}

std::int64_t AlertStore::sumForCurrentOrganization(const base::rx::ObservableMap<std::string, std::int64_t>& totals,
                                                   std::int64_t whenEmpty) const {
  const auto label = currentOrganizationLabel();
  if (!label || totals.empty()) return whenEmpty;
  std::int64_t sum = 0;
  for (const auto& [key, value] : totals)
    if (endsWithLabel(key, *label)) sum += value;
  return sum;
}

void registerAlertStore(di::ServiceLocator& locator) {
  di::ServiceLocator* l = &locator;
  locator.registerLazySingleton<AlertStore>([l] {
    AlertStoreServices s;
    s.filters = l->get<AlertFilterStore>();
    s.fleet = l->get<FleetStore>();
    s.locator = l;
    return std::make_shared<AlertStore>(std::move(s));
  });
  locator.registerLazySingleton<AlertStoreSwitchInterface>([l] { return l->get<AlertStore>(); });
  locator.registerLazySingleton<AlertStoreSessionInterface>([l] { return l->get<AlertStore>(); });
}

}  // namespace ulvi
