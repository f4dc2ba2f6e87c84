#pragma once

// The same fall or bed exit can come from the open API server and from the core server under different
// identifiers. The fingerprint names an alert by what it is (type, room, second),
// and mergeFetchedAlert files a fetched alert into the list a fetch engine is filling, the core server's
// record winning over the open API's while keeping the open record's video flags. A fetch of many pages merges
// through a FetchedAlertIndex, which finds the held alert in constant time instead of scanning the list.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ulvi_common/core/models/observables/observable_alert.h"
#include "ulvi_common/utils/flat_positions.h"

namespace ulvi::sp {

// "<type position>_<room or noroom>_<seconds since the epoch, rounded half away from zero>".
std::string generateAlertFingerprint(const ObservableAlert& alert);

// The first element with the alert's id; else the first with its fingerprint that is of the other server
// generation, or has no id when the alert has none; else -1. An empty id matches nothing by id: id-less alerts of
// one fetch are told apart by their fingerprints. Two ids of one server never meet, and an undated alert (no
// readable date) has no fingerprint: it meets others by its id only.
int findExistingAlertByFingerprint(const AlertList& list, const ObservableAlert& alert);

enum class MergeOutcome { added, replaced, dropped };

// The engines' own source labels and log tags.
inline constexpr std::string_view kUlvicoreSource = "ulvicore";
inline constexpr std::string_view kOpenApiSource = "openapi";
inline constexpr std::string_view kTagUlvicoreFull = "[DEDUP FINGERPRINT ULVICORE]";
inline constexpr std::string_view kTagUlvicoreRecent = "[DEDUP FINGERPRINT RECENT ULVICORE]";
inline constexpr std::string_view kTagOpenApiFull = "[DEDUP FINGERPRINT]";
inline constexpr std::string_view kTagOpenApiRecent = "[DEDUP FINGERPRINT RECENT]";

// Merges `alert` (its apiType already set) into `list`. A core record meeting an open one takes its place
// and the open record's hasVideo and videoAvailable (its moderation verdict and status too, where the core
// record has none); an open record meeting a core one only lends those to it. Two of one kind: the newer
// replaces the older when `givenSource` is the engine's `ownSource`, else the older stays.
MergeOutcome mergeFetchedAlert(AlertList& list, std::shared_ptr<ObservableAlert> alert, std::string_view ownSource,
                               std::string_view givenSource, std::string_view tag);

// The list a fetch fills, with an index of its alerts by id and by fingerprint kept in step with it, so a page of
// N alerts merges in O(N) whatever the list holds. find and merge give what findExistingAlertByFingerprint and
// mergeFetchedAlert give on the list. The list is held by reference; the index sees no change made to it but through
// merge. The index holds no heap block per alert: flat tables of key hashes, each hit confirmed against the held
// alert, so a fetch's end lets it go in a few frees.
class FetchedAlertIndex {
 public:
  // `hashed`, when given, is applied to every key's hash: a test seam, to make keys collide.
  explicit FetchedAlertIndex(AlertList& list, std::uint64_t (*hashed)(std::uint64_t) = nullptr);
  FetchedAlertIndex(const FetchedAlertIndex&) = delete;
  FetchedAlertIndex& operator=(const FetchedAlertIndex&) = delete;

  int find(const ObservableAlert& alert) const;
  // Room for `count` alerts in all, when the server said how many are coming: the index then never grows its
  // tables in the middle of a page (at 100,000 alerts one growth costs a frame). At most kMaxReserve.
  void reserve(std::size_t count);
  static constexpr std::size_t kMaxReserve = 250'000;
  MergeOutcome merge(std::shared_ptr<ObservableAlert> alert, std::string_view ownSource, std::string_view givenSource,
                     std::string_view tag);

 private:
  // What a fingerprint is made of; `room` is the room as the fingerprint writes it ("noroom" for none).
  struct Fingerprint {
    int typePosition = 0;
    std::string_view room;
    std::int64_t seconds = 0;
    std::uint64_t roomHash = 0;
  };
  // Where a position is filed by fingerprint: with the records of its generation (looked at by the other one's),
  // and, without an id, with the id-less records (looked at by id-less ones).
  enum class Shelf : std::uint8_t { none, openApi, ulvicore, idless };
  // How a position is filed: its hashes, to unindex it, and the parts of its fingerprint a hit is confirmed
  // against (the room is read from the held alert).
  struct Filed {
    std::uint64_t idHash = 0;
    std::uint64_t shelfHash = 0;
    std::uint64_t idlessHash = 0;
    std::int64_t seconds = 0;
    int typePosition = 0;
    bool hasId = false;
    Shelf shelf = Shelf::none;
    bool idless = false;
  };
  Fingerprint fingerprintOf(const ObservableAlert& alert) const;
  static Shelf shelfOf(ApiType type);
  std::uint64_t seamed(std::uint64_t h) const;
  std::uint64_t idHash(std::string_view id) const;
  std::uint64_t fingerprintHash(const Fingerprint& fingerprint, Shelf shelf) const;
  int find(const ObservableAlert& alert, const Fingerprint& fingerprint, std::uint64_t idHash) const;
  void index(std::size_t i, const Fingerprint& fingerprint, std::uint64_t idHash);
  void unindex(std::size_t i);

  AlertList& list_;
  std::uint64_t (*hashed_)(std::uint64_t);
  FlatPositions byId_;
  FlatPositions byFingerprint_;        // on the generations' shelves
  FlatPositions byIdlessFingerprint_;  // on the id-less shelf
  std::vector<Filed> filed_;           // each position's
  // The last local date's rounded second.
  mutable std::optional<std::int64_t> lastLocal_;
  mutable std::int64_t lastLocalSeconds_ = 0;
};

}  // namespace ulvi::sp
