#pragma once

// The in-memory form of one care unit (roomset), whichever server instances report it. Every value is read
// from the best record: the one under the parent organization's serving URL, else the first one. The parent
// is found by label in the fleet store's organization list, untracked, so adding an organization to the list
// does not by itself recompute anything here.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/json/json_fwd.h"
#include "base/rx/observable.h"
#include "base/rx/observable_list.h"
#include "ulvi_common/constants/api_type.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/core/models/observables/source_map.h"
#include "ulvi_common/data/network/wire/date_time.h"

// Only named here, like the room's records: files that read them include observable_roomset_records.h.
namespace ulvicore {
struct Roomset;
struct PutRoomsetCreateRequest;
}  // namespace ulvicore
namespace openapi {
struct PutRoomsetCreateRequest;
}  // namespace openapi

namespace ulvi {

class FleetStoreInterface;
class ObservableOrganization;

// A roomset record of either generation. A core PutRoomsetCreateRequest (kept from live updates) counts as
// a core roomset everywhere.
using RoomsetSource =
    std::variant<ulvicore::Roomset, ulvicore::PutRoomsetCreateRequest, openapi::PutRoomsetCreateRequest>;

bool isCoreRoomset(const RoomsetSource& r);
bool isOpenapiRoomset(const RoomsetSource& r);

using RoomList = base::rx::ObservableList<std::shared_ptr<ObservableRoom>>;
using RoomListPtr = std::shared_ptr<RoomList>;

class ObservableRoomset {
 public:
  // Without a fleet store, the one registered in the service locator (none: no parent is ever found). The
  // store is held weakly: it owns its roomsets, and a strong link back would keep both alive for good.
  explicit ObservableRoomset(std::shared_ptr<FleetStoreInterface> fleetStore = {});
  ObservableRoomset(const ObservableRoomset&) = delete;
  ObservableRoomset& operator=(const ObservableRoomset&) = delete;
  ~ObservableRoomset();

  // ---- fields ----
  // Null once the store is gone.
  std::shared_ptr<FleetStoreInterface> fleetStore() const { return fleetStore_.lock(); }
  const std::string& oid() const { return oid_.get(); }
  void setOid(std::string v) { oid_.set(std::move(v)); }
  const std::optional<std::string>& organizationLabel() const { return organizationLabel_.get(); }
  void setOrganizationLabel(std::optional<std::string> v) { organizationLabel_.set(std::move(v)); }
  RoomList& dtoRooms() { return dtoRooms_; }
  const RoomList& dtoRooms() const { return dtoRooms_; }
  RefMap& SourceDTO_RoomRefs() { return roomRefs_; }
  const RefMap& SourceDTO_RoomRefs() const { return roomRefs_; }
  UcodeMap& ucode() { return ucode_; }
  const UcodeMap& ucode() const { return ucode_; }
  SourceMap<RoomsetSource>& SourceDTO_Roomset();
  const SourceMap<RoomsetSource>& SourceDTO_Roomset() const;
  std::int64_t version() const { return version_; }
  void setVersion(std::int64_t v) { version_ = v; }

  // ---- derived values ----
  RoomListPtr rooms() const;
  std::optional<std::string> label() const;
  std::optional<std::string> roomsetOid() const;
  std::optional<ulvi::wire::DateTime> createdAt() const;
  std::vector<std::string> authorized_users() const;
  std::optional<ApiType> apiType() const;
  std::string oldOid() const;
  std::string timezone() const;
  bool featFollowUpEnabled() const;
  bool featFollowUpAlways() const;
  std::int64_t featFollowUpWindowMinutes() const;
  bool featBedExitEnabled() const;
  bool featLtmEnabled() const;
  bool featReportWeeklyEnabled() const;
  bool featReportMonthlyEnabled() const;
  std::vector<std::string> getAuthorizedUserId() const;

  // ---- plain functions ----
  // The best record and its key: under the parent's serving URL, else the first one.
  std::optional<std::pair<std::string, RoomsetSource>> getBestEntry() const;
  // The best record itself, not a copy (null without one): valid until the roomset's records next change.
  const RoomsetSource* getBest() const;
  // The parent organization, found untracked by label.
  std::shared_ptr<ObservableOrganization> parentOrg() const;
  // The parent's serving URL, or empty text.
  std::string getBestKey() const;
  RoomListPtr getRooms(const std::string& sourceKey) const;
  // The same for `parent`'s serving instance `url`, through the organization's one list of room ids: every
  // roomset's list then depends on each room once, through that list.
  RoomListPtr roomsIn(const ObservableOrganization& parent, const std::string& url) const;
  std::optional<std::vector<std::string>> getAuthorizedUserIdList() const;
  std::optional<std::string> getOpenAPIOid() const;
  std::optional<std::string> getUlvicoreOid() const;
  std::optional<std::string> getMigrationId() const;

  // ---- changes ----
  // Stores `record` under getBestKey() (action "_ObservableRoomset.updateSourceDTORoomset").
  void updateSourceDTORoomset(RoomsetSource record);
  // A JSON object is decoded as a core Roomset first; when that fails it is logged and nothing is stored.
  void updateSourceDTORoomset(const base::json::Json& object);
  // Replaces the best record's authorised users by storing a changed copy under its key, so readers follow.
  // Nothing happens without a best record or when it carries no such list.
  void updateAuthorizedUsers(std::vector<std::string> userOids);

  // Debug text: one "name: value" line per field and derived value.
  std::string toString() const;

 private:
  std::weak_ptr<FleetStoreInterface> fleetStore_;
  base::rx::Observable<std::string> oid_{std::string(), "_ObservableRoomset.oid"};
  base::rx::Observable<std::optional<std::string>> organizationLabel_{std::nullopt,
                                                                      "_ObservableRoomset.organizationLabel"};
  RoomList dtoRooms_{"_ObservableRoomset.dtoRooms"};
  RefMap roomRefs_{"_ObservableRoomset.SourceDTO_RoomRefs"};
  UcodeMap ucode_{"_ObservableRoomset.ucode"};
  std::int64_t version_ = 0;

  // The per-server records and the values computed from them, defined with the records.
  struct Records;
  struct RecordsDeleter {
    void operator()(Records* records) const;
  };
  std::unique_ptr<Records, RecordsDeleter> records_;
};

}  // namespace ulvi
