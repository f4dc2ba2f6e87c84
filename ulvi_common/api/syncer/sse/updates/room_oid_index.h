#pragma once

// The rooms of an organization by the oid of their record from one server, for the stream's room messages:
// a burst of them found each room by walking every room of the organization and looking up its record.
// The index is made from a walk of `allRooms()` and made again when the list holds other rooms (checked
// pointer by pointer at each look-up, which costs a small share of a walk) or when a room's record no longer
// names the oid it was filed under. A miss walks the list as before: a room may have gained its record from
// this server since. An oid names one room of a server within an organization; were two rooms to hold it,
// the index gives the one listed first when it was made. Loop thread only.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace ulvi {
class ObservableOrganization;
class ObservableRoom;
}  // namespace ulvi

namespace ulvi::sse {

class RoomOidIndex {
 public:
  explicit RoomOidIndex(std::string sourceKey) : sourceKey_(std::move(sourceKey)) {}

  // The first room of `organization.allRooms()` whose record from the source has `oid`, or null.
  std::shared_ptr<ObservableRoom> find(const std::shared_ptr<ObservableOrganization>& organization,
                                       const std::string& oid);

 private:
  struct Entry {
    std::weak_ptr<ObservableOrganization> organization;
    std::vector<const ObservableRoom*> listed;  // allRooms() when the index was made
    std::unordered_map<std::string, std::weak_ptr<ObservableRoom>> byOid;
  };
  const std::string* recordOid(const ObservableRoom& room) const;
  void make(Entry& entry, const std::shared_ptr<ObservableOrganization>& organization);

  std::string sourceKey_;
  std::unordered_map<const ObservableOrganization*, Entry> entries_;
};

}  // namespace ulvi::sse
