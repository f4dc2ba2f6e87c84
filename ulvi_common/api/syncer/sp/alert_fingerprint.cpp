/*
 * Decides whether a fetched alert is already in a list, and adds it, puts it in the held one's
 * place or drops it. A match is sought by id first, then by type, room and rounded second. The
 * free functions scan the list, while FetchedAlertIndex answers the same question from hash tables
 * of list positions; both leave the change itself to settle(). The index refers to the caller's
 * list, so while it is in use rows must be added or replaced through merge(), or its positions and
 * keys no longer fit.
 */
#include "ulvi_common/api/syncer/sp/alert_fingerprint.h"

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "ulvi_common/core/models/observables/model_time.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::sp {
namespace {

// C++ division truncates towards zero, so a quotient with a remainder and unlike signs is lowered
// by one: -1500 / 1000 gives -1, then -2. `b` must not be zero.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// Whole milliseconds (sub-millisecond digits dropped towards minus infinity), then seconds rounded to the
// nearest, halves away from zero.
std::int64_t roundedSeconds(const wire::DateTime& date) {
  std::int64_t micros = date.micros;
  // A UTC date's microseconds are used as they are; a local one is first turned into an instant,
  // so that both kinds compare on one scale.
  if (!date.utc)
    micros = std::chrono::duration_cast<std::chrono::microseconds>(instantOf(date).time_since_epoch()).count();
  const std::int64_t ms = floorDiv(micros, 1000);
  std::int64_t seconds = ms / 1000;
  const std::int64_t rest = ms % 1000;
  // `rest` has the sign of `ms`, so one of the two tests at most applies: 1499 ms gives 1 s, 1500
  // gives 2, and -1500 gives -1 with rest -500, hence -2.
  if (rest >= 500) ++seconds;
  if (rest <= -500) --seconds;
  return seconds;
}

// A type that is not listed shares position 0 with the first one.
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
  // The video flags are copied even when this turns true into false; the verdict and status below
  // only fill gaps.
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
    // Must come before the slot is overwritten: `existing` refers to an alert that the list may be
    // the last to own.
    lendFlags(*alert, existing);
    list[static_cast<std::size_t>(i)] = std::move(alert);
    return MergeOutcome::replaced;
  }
  if (alert->apiType() == ApiType::openAPI && existing.apiType() == ApiType::ulvicore) {
    Logger::instance().alert("⏭️  " + std::string(tag) + " Keeping ULVICore, updating hasVideo from OpenAPI");
    // The held alert is changed in place, although the outcome is `dropped`. None of the lent
    // values is part of an id or fingerprint, so an index over the list stays valid.
    lendFlags(existing, *alert);
    return MergeOutcome::dropped;
  }
  // Reached when the pair is not one of each server generation: the newcomer wins only if it was
  // given by the caller's own source, otherwise the held alert stays untouched.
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
  // Type position 2, room "A12" and 1,500 ms after the epoch give "2_A12_2".
  const auto& room = alert.room();
  return std::to_string(typePosition(alert.type())) + "_" + (room ? *room : std::string("noroom")) + "_" +
         std::to_string(roundedSeconds(alert.date()));
}

namespace {

bool crossGeneration(ApiType a, ApiType b) {
  return (a == ApiType::openAPI && b == ApiType::ulvicore) || (a == ApiType::ulvicore && b == ApiType::openAPI);
}

// Whether a held alert with the incoming alert's fingerprint may be its record: one from the other server
// generation, or one that has no id either. Two ids of one server are two alerts, whatever they share.
bool mayMeetByFingerprint(const ObservableAlert& held, const ObservableAlert& incoming) {
  return crossGeneration(held.apiType(), incoming.apiType()) || (held.id().empty() && incoming.id().empty());
}

}  // namespace

int findExistingAlertByFingerprint(const AlertList& list, const ObservableAlert& alert) {
  const std::string& id = alert.id();
  // An equal id settles it whatever the server, date or room. The whole list is searched for it
  // before any fingerprint counts, so a later row with the id beats an earlier one with the
  // fingerprint.
  if (!id.empty()) {
    for (std::size_t i = 0; i < list.size(); ++i)
      if (list[i]->id() == id) return static_cast<int>(i);
  }
  // Without a real date the second in the fingerprint means nothing, so such an alert can be
  // matched by id only.
  if (alert.isUndated()) return -1;
  const std::string fingerprint = generateAlertFingerprint(alert);
  for (std::size_t i = 0; i < list.size(); ++i)
    if (!list[i]->isUndated() && mayMeetByFingerprint(*list[i], alert) &&
        generateAlertFingerprint(*list[i]) == fingerprint)
      return static_cast<int>(i);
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
    const auto& id = list_[i]->id();
    // The 0 for an alert without an id is a filler: index() reads the hash only when there is an
    // id.
    index(i, fingerprintOf(*list_[i]), id.empty() ? 0 : idHash(id));
  }
}

void FetchedAlertIndex::reserve(std::size_t count) {
  // `count` is the expected total, not an addition. The cap bounds the memory that a large
  // announced count can claim; beyond it the containers grow as rows arrive.
  count = std::min(count, kMaxReserve);
  if (count <= list_.size()) return;
  list_.reserve(count);
  byId_.reserve(count);
  byFingerprint_.reserve(count);
  filed_.reserve(count);
}

FetchedAlertIndex::Fingerprint FetchedAlertIndex::fingerprintOf(const ObservableAlert& alert) const {
  const wire::DateTime date = alert.date();
  std::int64_t seconds;
  if (date.utc) {
    seconds = roundedSeconds(date);
  } else {
    // A local date costs a zone conversion: the last one is kept, as runs of one local date (rows without a
    // readable date) are common.
    if (lastLocal_ != date.micros) {
      lastLocalSeconds_ = roundedSeconds(date);
      lastLocal_ = date.micros;
    }
    seconds = lastLocalSeconds_;
  }
  const std::string_view room = roomText(alert);
  // The room is a view into the alert's own text, so a Fingerprint must not be compared after its
  // alert is gone.
  return Fingerprint{typePosition(alert.type()), room, seconds, textKeyHash(room)};
}

// An injected function may make hashes collide; find() checks the real values of each hit, so a
// collision does not count as a match.
std::uint64_t FetchedAlertIndex::seamed(std::uint64_t h) const { return hashed_ ? hashed_(h) : h; }

std::uint64_t FetchedAlertIndex::idHash(std::string_view id) const { return seamed(textKeyHash(id)); }

// The shelf is part of the key, so one fingerprint hashes differently per shelf. The shift leaves
// two low bits for it: position 3 with a shelf valued 1 gives 13.
std::uint64_t FetchedAlertIndex::fingerprintHash(const Fingerprint& fingerprint, Shelf shelf) const {
  // The room's keyed hash, the second's mix, the type position and the shelf, through the keyed finaliser.
  const std::uint64_t parts =
      mixedKeyHash(static_cast<std::uint64_t>(fingerprint.seconds)) +
      (static_cast<std::uint64_t>(fingerprint.typePosition) << 2 | static_cast<std::uint64_t>(shelf));
  return seamed(numberKeyHash(fingerprint.roomHash ^ parts));
}

FetchedAlertIndex::Shelf FetchedAlertIndex::shelfOf(ApiType type) {
  switch (type) {
    case ApiType::openAPI:
      return Shelf::openApi;
    case ApiType::ulvicore:
      return Shelf::ulvicore;
    case ApiType::unknown:
      break;
  }
  return Shelf::none;
}

// Keeps the computed hashes in `filed_`, which runs parallel to the list, so unindex() can remove
// the entries later. A dated alert without an id from a known server is filed twice, on its
// server's shelf and on the id-less one.
void FetchedAlertIndex::index(std::size_t i, const Fingerprint& fingerprint, std::uint64_t idHash) {
  const ObservableAlert& alert = *list_[i];
  Filed filed{.seconds = fingerprint.seconds,
              .typePosition = fingerprint.typePosition,
              .hasId = !alert.id().empty(),
              .shelf = alert.isUndated() ? Shelf::none : shelfOf(alert.apiType()),
              .idless = !alert.isUndated() && alert.id().empty()};
  const auto position = static_cast<std::uint32_t>(i);
  if (filed.hasId) {
    filed.idHash = idHash;
    byId_.insert(filed.idHash, position);
  }
  // Filed by fingerprint where a record of the other generation may look for it, and, without an id, where
  // another id-less record may.
  if (filed.shelf != Shelf::none) {
    filed.shelfHash = fingerprintHash(fingerprint, filed.shelf);
    byFingerprint_.insert(filed.shelfHash, position);
  }
  if (filed.idless) {
    filed.idlessHash = fingerprintHash(fingerprint, Shelf::idless);
    byIdlessFingerprint_.insert(filed.idlessHash, position);
  }
  if (filed_.size() <= i) filed_.resize(i + 1);
  filed_[i] = filed;
}

// Works from `filed_` alone, because settle() has already put the new alert in the list. Must run
// before index() for the same position, which overwrites these keys.
void FetchedAlertIndex::unindex(std::size_t i) {
  const Filed& filed = filed_[i];
  const auto position = static_cast<std::uint32_t>(i);
  if (filed.hasId) byId_.erase(filed.idHash, position);
  if (filed.shelf != Shelf::none) byFingerprint_.erase(filed.shelfHash, position);
  if (filed.idless) byIdlessFingerprint_.erase(filed.idlessHash, position);
}

int FetchedAlertIndex::find(const ObservableAlert& alert) const {
  return find(alert, fingerprintOf(alert), alert.id().empty() ? 0 : idHash(alert.id()));
}

int FetchedAlertIndex::find(const ObservableAlert& alert, const Fingerprint& fingerprint, std::uint64_t idHash) const {
  // Of the positions a key is filed under, the least is the one a scan would meet first.
  constexpr std::uint32_t kNone = UINT32_MAX;
  std::uint32_t best = kNone;
  const std::string& id = alert.id();
  if (!id.empty()) {
    byId_.forEach(idHash, [&](std::uint32_t p) {
      if (p < best && list_[p]->id() == id) best = p;
    });
    if (best != kNone) return static_cast<int>(best);
  }
  if (alert.isUndated()) return -1;
  // `best` is shared by all looks, so the lowest position wins across shelves, as in a scan.
  auto look = [&](Shelf shelf) {
    const FlatPositions& table = shelf == Shelf::idless ? byIdlessFingerprint_ : byFingerprint_;
    table.forEach(fingerprintHash(fingerprint, shelf), [&](std::uint32_t p) {
      if (p >= best) return;
      const Filed& filed = filed_[p];
      const bool onShelf = shelf == Shelf::idless ? filed.idless : filed.shelf == shelf;
      // Equal hashes are not proof: the numbers are compared first, being cheap, and the room's
      // text last.
      if (onShelf && filed.seconds == fingerprint.seconds && filed.typePosition == fingerprint.typePosition &&
          roomText(*list_[p]) == fingerprint.room)
        best = p;
    });
  };
  // Each server's alert looks on the other's shelf. An openAPI alert without an id also tries the
  // id-less shelf: with matches at 7 and 4, it gets 4.
  if (alert.apiType() == ApiType::openAPI) look(Shelf::ulvicore);
  if (alert.apiType() == ApiType::ulvicore) look(Shelf::openApi);
  if (id.empty()) look(Shelf::idless);
  return best == kNone ? -1 : static_cast<int>(best);
}

MergeOutcome FetchedAlertIndex::merge(std::shared_ptr<ObservableAlert> alert, std::string_view ownSource,
                                      std::string_view givenSource, std::string_view tag) {
  // Worked out before the alert is moved into settle(), then used for both the search and the
  // filing, so nothing is hashed twice.
  const Fingerprint fingerprint = fingerprintOf(*alert);
  const std::uint64_t ih = alert->id().empty() ? 0 : idHash(alert->id());
  const int i = find(*alert, fingerprint, ih);
  const MergeOutcome outcome = settle(list_, i, std::move(alert), ownSource, givenSource, tag);
  if (outcome == MergeOutcome::added) {
    index(list_.size() - 1, fingerprint, ih);
  } else if (outcome == MergeOutcome::replaced) {
    // The held alert leaves the index under the keys it was filed with.
    unindex(static_cast<std::size_t>(i));
    // Filed under the newcomer's keys at the same position: if a ulvicore alert replaced an
    // openAPI one with another id, only the new id is found from now on.
    index(static_cast<std::size_t>(i), fingerprint, ih);
  }
  return outcome;
}

}  // namespace ulvi::sp
