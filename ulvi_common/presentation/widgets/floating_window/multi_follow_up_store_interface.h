#pragma once

// What the floating windows read and change of the kiosk view's multi follow-up: the watched rooms, in
// watch order, and stopping to watch them. The kiosk view's store implements it.
#include <string>
#include <vector>

namespace ulvi {

struct WatchedRoom {
  std::string identifier;
  std::string label;  // empty when the room has none
  bool operator==(const WatchedRoom&) const = default;
};

class MultiFollowUpStoreInterface {
 public:
  virtual ~MultiFollowUpStoreInterface() = default;
  // Tracked.
  virtual std::vector<WatchedRoom> watchedRooms() const = 0;
  virtual void unwatch(const std::string& identifier) = 0;
  // `forget`: the saved list of watched rooms is emptied too.
  virtual void unwatchAll(bool forget) = 0;
};

}  // namespace ulvi
