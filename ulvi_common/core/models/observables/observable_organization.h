#pragma once

// The in-memory form of one organization as every server reports it. Which server generation serves it
// (orgIsMigrated), the serving instance (apiInstanceUrl) and the roomsets and rooms shown are all derived
// from the per-source records; the fleet store's preview flag and source hints are read untracked, so they
// take effect at the next change of a tracked input.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/rx/observable.h"
#include "base/rx/observable_list.h"
#include "ulvi_common/constants/api_type.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"
#include "ulvi_common/core/models/observables/source_map.h"

// Only named here, like the room's records: files that read them include observable_organization_records.h.
namespace ulvicore {
struct Organization;
struct OnboardingProjectDto;
}  // namespace ulvicore

namespace ulvi {

// What a server reported the organization through: its organization record or the roomset just merged.
using OrganizationSource = std::variant<ulvicore::Organization, ulvicore::Roomset, ulvicore::PutRoomsetCreateRequest,
                                        openapi::PutRoomsetCreateRequest>;

using RoomsetList = base::rx::ObservableList<std::shared_ptr<ObservableRoomset>>;
using RoomsetListPtr = std::shared_ptr<RoomsetList>;

// The roomsets of roomSets() by the room ids their lists name on the serving instance; an id named by two
// roomsets belongs to the first.
struct RoomsetIndex {
  RefIndex ids;  // position in `roomsets`
  std::vector<std::shared_ptr<ObservableRoomset>> roomsets;
};

// Each room of allRooms(), in order, with whether it holds a record of the serving instance `url` and, if so,
// the ids a roomset's reference list may name it by. Every roomset's room list filters this one list, so the
// lists depend on each room once rather than once per roomset.
struct RoomRefIds {
  struct Entry {
    std::shared_ptr<ObservableRoom> room;
    bool held = false;
    std::vector<std::string> ids;
  };
  std::string url;
  std::vector<Entry> rooms;
};

class ObservableOrganization {
 public:
  ObservableOrganization();
  ~ObservableOrganization();
  ObservableOrganization(const ObservableOrganization&) = delete;
  ObservableOrganization& operator=(const ObservableOrganization&) = delete;

  // ---- fields ----
  const std::string& organizationLabel() const { return organizationLabel_.get(); }
  void setOrganizationLabel(std::string v) { organizationLabel_.set(std::move(v)); }
  const std::string& oid() const { return oid_.get(); }
  void setOid(std::string v) { oid_.set(std::move(v)); }
  SourceMap<OrganizationSource>& SourceDTO_Organization();
  const SourceMap<OrganizationSource>& SourceDTO_Organization() const;
  SourceMap<ulvicore::Organization>& SourceDTO_ErpData();
  const SourceMap<ulvicore::Organization>& SourceDTO_ErpData() const;
  // A project set locally (fleet store, onboarding store); wins over the ERP record's.
  const std::optional<ulvicore::OnboardingProjectDto>& onboardingProjectOverride() const;
  void setOnboardingProjectOverride(std::optional<ulvicore::OnboardingProjectDto> v);
  UcodeMap& ucode() { return ucode_; }
  const UcodeMap& ucode() const { return ucode_; }
  RoomsetList& dtoRoomsets() { return dtoRoomsets_; }
  const RoomsetList& dtoRoomsets() const { return dtoRoomsets_; }
  RefMap& SourceDTO_RoomsetRefs() { return roomsetRefs_; }
  const RefMap& SourceDTO_RoomsetRefs() const { return roomsetRefs_; }
  RoomList& allRooms() { return allRooms_; }
  const RoomList& allRooms() const { return allRooms_; }
  RefMap& SourceDTO_RoomRefs() { return roomRefs_; }
  const RefMap& SourceDTO_RoomRefs() const { return roomRefs_; }

  // ---- derived values ----
  bool orgIsMigrated() const;
  std::optional<ApiType> api() const;
  ApiType apiInstanceType() const;
  std::optional<std::string> apiInstanceUrl() const;
  std::optional<ulvicore::Organization> erpData() const;
  // The accessible, visible roomsets of the serving instance.
  RoomsetListPtr roomSets() const;
  // Every room of the serving instance.
  std::vector<std::shared_ptr<ObservableRoom>> rooms() const;
  // What a room's roomset is found in (none without a serving instance).
  std::shared_ptr<const RoomsetIndex> roomsetIndex() const;
  // The rooms with their reference ids on the serving instance (none without one).
  std::shared_ptr<const RoomRefIds> roomRefIds() const;
  // Every roomset of the serving instance, without the label or access filter.
  RoomsetListPtr adminRoomsets() const;
  bool isUlviCore() const;
  std::optional<std::string> erpCustomerName() const;
  std::optional<std::string> erpCustomerGroup() const;
  std::optional<ulvicore::Organization> OrganizationData() const;
  std::optional<OrganizationSource> bestSourceDTO() const;
  // roomSets by label, ignoring case.
  std::vector<std::shared_ptr<ObservableRoomset>> roomSetsSorted() const;
  // The rooms of every roomset of roomSets on the serving instance, roomset after roomset (a room listed by
  // two roomsets comes twice).
  std::vector<std::shared_ptr<ObservableRoom>> unfilteredRooms() const;
  std::optional<ulvicore::OnboardingProjectDto> onboardingProject() const;
  // The organization's own inactivity logout time on the core server (at least 60 s), else none.
  std::optional<std::chrono::seconds> inactivityLogoutOverride() const;

  // The override rule on a configured number of seconds: none for an absent, zero or negative value,
  // else at least 60 s.
  static std::optional<std::chrono::seconds> inactivityLogoutFor(std::optional<std::int64_t> seconds);

  // Debug text: one "name: value" line per field and derived value.
  std::string toString() const;

  // ---- plain functions ----
  std::optional<std::string> _getBestOpenApiUrl() const;
  std::optional<std::string> _getBestUlviCoreUrl() const;
  std::optional<std::string> _lazySource() const;
  std::optional<std::string> _lazyOpenApiUrl() const;
  std::optional<std::string> _lazyUlviCoreUrl() const;
  // The roomsets that `sourceKey` references and holds a record of its own generation for.
  RoomsetListPtr _getRoomsets(const std::string& sourceKey) const;

 private:
  bool computeOrgIsMigrated() const;
  RoomsetListPtr computeRoomSets() const;
  std::vector<std::shared_ptr<ObservableRoom>> computeRooms() const;
  std::optional<std::string> erpWalk(std::optional<std::string> ulvicore::Organization::*field) const;

  base::rx::Observable<std::string> organizationLabel_{std::string(), "_ObservableOrganization.organizationLabel"};
  base::rx::Observable<std::string> oid_{std::string(), "_ObservableOrganization.oid"};
  UcodeMap ucode_{"_ObservableOrganization.ucode"};
  RoomsetList dtoRoomsets_{"_ObservableOrganization.dtoRoomsets"};
  RefMap roomsetRefs_{"_ObservableOrganization.SourceDTO_RoomsetRefs"};
  RoomList allRooms_{"_ObservableOrganization.allRooms"};
  RefMap roomRefs_{"_ObservableOrganization.SourceDTO_RoomRefs"};

  // The per-server records, the local project and the values computed from them, defined with the records.
  struct Records;
  struct RecordsDeleter {
    void operator()(Records* records) const;
  };
  std::unique_ptr<Records, RecordsDeleter> records_;
};

}  // namespace ulvi
