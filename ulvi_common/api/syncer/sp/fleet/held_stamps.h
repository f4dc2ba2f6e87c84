#pragma once

// The rule both fleet pollers share for a record another writer (an event stream, a use case) changed while a
// request was out: the answer may have been made before that change, and an older answer must not undo it (an
// alert taken in charge meanwhile coming back, with its sound, for a whole period). Such a record keeps what it
// holds until the next poll brings it in line.
//
// Taken as a request goes out: the change stamp (SourceMap::changeOrder) of every organization record,
// organization detail record, roomset record and room record the source holds. A merge writes a record through
// `write`, which skips it when its stamp is no longer the one taken or the one this merge wrote, so a record one
// answer writes twice (an organization once per roomset, a room that two care units list) is not taken for
// another writer's. Only for the fleet syncers' .cpp files; loop thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "ulvi_common/core/models/observables/source_map.h"

namespace ulvi {
class FleetStore;
}

namespace ulvi::syncer {

class HeldStamps {
 public:
  // The stamps of every record `key` holds in `fleet` now; none when the store cannot be read (logged).
  static HeldStamps take(FleetStore& fleet, const std::string& key);

  // Runs `writeRecord`, which writes `records`' entry of the key, unless another writer changed that entry since
  // the stamps were taken (then logs that the record waits); true when it ran. Without stamps it always runs.
  template <class V, class F>
  static bool write(HeldStamps* stamps, SourceMap<V>& records, std::string_view kind, const std::string& id,
                    F&& writeRecord) {
    if (stamps && stamps->changedSince(records)) {
      logWaiting(stamps->key_, kind, id);
      return false;
    }
    std::forward<F>(writeRecord)();
    if (stamps) stamps->stamps_[&records] = Stamp{records.changeOrder(stamps->key_), {}, true};
    return true;
  }

 private:
  struct Stamp {
    std::uint64_t order = 0;
    // The record's owner as the stamps were taken: once it is gone, the address may be another record's.
    std::weak_ptr<const void> owner;
    bool written = false;  // by this merge, which holds the record meanwhile
  };

  template <class V>
  bool changedSince(const SourceMap<V>& records) const {
    const auto now = records.changeOrder(key_);
    if (now == 0) return false;  // nothing held, nothing to keep
    const auto it = stamps_.find(&records);
    if (it == stamps_.end() || (!it->second.written && it->second.owner.expired())) return true;
    return it->second.order != now;
  }
  template <class V>
  void note(const SourceMap<V>& records, const std::shared_ptr<const void>& owner) {
    if (const auto order = records.changeOrder(key_)) stamps_.emplace(&records, Stamp{order, owner, false});
  }
  static void logWaiting(const std::string& key, std::string_view kind, const std::string& id);

  std::string key_;
  // Weak: a request out must not keep a record alive that the store let go (a room a use case awaits).
  std::unordered_map<const void*, Stamp> stamps_;
};

}  // namespace ulvi::syncer
