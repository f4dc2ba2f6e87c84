#pragma once

// The same fall or bed exit can come from the open API server and from the core server under different
// identifiers, or twice from one server. The fingerprint names an alert by what it is (type, room, second),
// and mergeFetchedAlert files a fetched alert into the list a fetch engine is filling, the core server's
// record winning over the open API's while keeping the open record's video flags. A fetch of many pages merges
// through a FetchedAlertIndex, which finds the held alert in constant time instead of scanning the list.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ulvi_common/core/models/observables/observable_alert.h"

namespace ulvi::sp {

// "<type position>_<room or noroom>_<seconds since the epoch, rounded half away from zero>".
std::string generateAlertFingerprint(const ObservableAlert& alert);

// The first element with the alert's id; else the first with its fingerprint; else -1. An empty id
// matches nothing by id: id-less alerts of one fetch are told apart by their fingerprints.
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
// merge.
class FetchedAlertIndex {
 public:
  explicit FetchedAlertIndex(AlertList& list);
  FetchedAlertIndex(const FetchedAlertIndex&) = delete;
  FetchedAlertIndex& operator=(const FetchedAlertIndex&) = delete;

  int find(const ObservableAlert& alert) const;
  // Room for `count` alerts in all, when the server said how many are coming: the index then never grows its
  // tables in the middle of a page (at 100,000 alerts one growth costs a frame). At most kMaxReserve.
  void reserve(std::size_t count);
  static constexpr std::size_t kMaxReserve = 250'000;
  MergeOutcome merge(std::shared_ptr<ObservableAlert> alert, std::string_view ownSource, std::string_view givenSource,
                     std::string_view tag);
  // Lets go of up to `count` entries of each table, so that a fetch's end frees a large index over several loop
  // turns; true while some are left. The index is spent after the first call: no find or merge.
  bool releaseSome(std::size_t count);

 private:
  // The positions holding a key, ascending: the first is the one a scan would meet. Almost every key has one,
  // held inline: at 100,000 alerts a vector a key was two blocks an alert to make and let go.
  struct Places {
    bool any = false;
    std::size_t first = 0;
    std::vector<std::size_t> more;  // ascending, after `first`
  };
  using Positions = std::unordered_map<std::string, Places>;
  int find(const ObservableAlert& alert, const std::string& fingerprint) const;
  void index(std::size_t i, std::string fingerprint);
  void unindex(std::size_t i, const std::string& id);

  AlertList& list_;
  Positions byId_;
  Positions byFingerprint_;
  std::vector<std::string> fingerprints_;  // each position's, as indexed
};

}  // namespace ulvi::sp
