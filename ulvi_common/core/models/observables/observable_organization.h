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

#include "base/rx/computed.h"
#include "base/rx/observable.h"
#include "base/rx/observable_list.h"
#include "ulvi_common/constants/api_type.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"
#include "ulvi_common/core/models/observables/source_map.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/ulvicore/accounts/organization.h"

namespace ulvi {

// What a server reported the organization through: its organization record or the roomset just merged.
using OrganizationSource = std::variant<ulvicore::Organization, ulvicore::Roomset, ulvicore::PutRoomsetCreateRequest,
                                        openapi::PutRoomsetCreateRequest>;

using RoomsetList = base::rx::ObservableList<std::shared_ptr<ObservableRoomset>>;
using RoomsetListPtr = std::shared_ptr<RoomsetList>;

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
  SourceMap<OrganizationSource>& SourceDTO_Organization() { return sourceOrganization_; }
  const SourceMap<OrganizationSource>& SourceDTO_Organization() const { return sourceOrganization_; }
  SourceMap<ulvicore::Organization>& SourceDTO_ErpData() { return sourceErpData_; }
  const SourceMap<ulvicore::Organization>& SourceDTO_ErpData() const { return sourceErpData_; }
  // A project set locally (fleet store, onboarding store); wins over the ERP record's.
  const std::optional<ulvicore::OnboardingProjectDto>& onboardingProjectOverride() const {
    return onboardingProjectOverride_.get();
  }
  void setOnboardingProjectOverride(std::optional<ulvicore::OnboardingProjectDto> v) {
    onboardingProjectOverride_.set(std::move(v));
  }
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
  bool orgIsMigrated() const { return orgIsMigrated_.get(); }
  std::optional<ApiType> api() const { return api_.get(); }
  ApiType apiInstanceType() const { return apiInstanceType_.get(); }
  std::optional<std::string> apiInstanceUrl() const { return apiInstanceUrl_.get(); }
  std::optional<ulvicore::Organization> erpData() const { return erpData_.get(); }
  // The accessible, visible roomsets of the serving instance.
  RoomsetListPtr roomSets() const { return roomSets_.get(); }
  // Every room of the serving instance.
  std::vector<std::shared_ptr<ObservableRoom>> rooms() const { return rooms_.get(); }
  // Every roomset of the serving instance, without the label or access filter.
  RoomsetListPtr adminRoomsets() const { return adminRoomsets_.get(); }
  bool isUlviCore() const { return isUlviCore_.get(); }
  std::optional<std::string> erpCustomerName() const { return erpCustomerName_.get(); }
  std::optional<std::string> erpCustomerGroup() const { return erpCustomerGroup_.get(); }
  std::optional<ulvicore::Organization> OrganizationData() const { return organizationData_.get(); }
  std::optional<OrganizationSource> bestSourceDTO() const { return bestSourceDTO_.get(); }
  // roomSets by label, ignoring case.
  std::vector<std::shared_ptr<ObservableRoomset>> roomSetsSorted() const { return roomSetsSorted_.get(); }
  // The rooms of every roomset of roomSets on the serving instance, roomset after roomset (a room listed by
  // two roomsets comes twice).
  std::vector<std::shared_ptr<ObservableRoom>> unfilteredRooms() const { return unfilteredRooms_.get(); }
  std::optional<ulvicore::OnboardingProjectDto> onboardingProject() const { return onboardingProject_.get(); }
  // The organization's own inactivity logout time on the core server (at least 60 s), else none.
  std::optional<std::chrono::seconds> inactivityLogoutOverride() const { return inactivityLogoutOverride_.get(); }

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
  template <class T>
  using C = base::rx::Computed<T>;

  bool computeOrgIsMigrated() const;
  RoomsetListPtr computeRoomSets() const;
  std::vector<std::shared_ptr<ObservableRoom>> computeRooms() const;
  std::optional<std::string> erpWalk(std::optional<std::string> ulvicore::Organization::*field) const;

  base::rx::Observable<std::string> organizationLabel_{std::string(), "_ObservableOrganization.organizationLabel"};
  base::rx::Observable<std::string> oid_{std::string(), "_ObservableOrganization.oid"};
  SourceMap<OrganizationSource> sourceOrganization_{"_ObservableOrganization.SourceDTO_Organization"};
  SourceMap<ulvicore::Organization> sourceErpData_{"_ObservableOrganization.SourceDTO_ErpData"};
  base::rx::Observable<std::optional<ulvicore::OnboardingProjectDto>> onboardingProjectOverride_{
      std::nullopt, "_ObservableOrganization.onboardingProjectOverride"};
  UcodeMap ucode_{"_ObservableOrganization.ucode"};
  RoomsetList dtoRoomsets_{"_ObservableOrganization.dtoRoomsets"};
  RefMap roomsetRefs_{"_ObservableOrganization.SourceDTO_RoomsetRefs"};
  RoomList allRooms_{"_ObservableOrganization.allRooms"};
  RefMap roomRefs_{"_ObservableOrganization.SourceDTO_RoomRefs"};

  C<bool> orgIsMigrated_;
  C<std::optional<ApiType>> api_;
  C<ApiType> apiInstanceType_;
  C<std::optional<std::string>> apiInstanceUrl_;
  C<std::optional<ulvicore::Organization>> erpData_;
  C<RoomsetListPtr> roomSets_;
  C<std::vector<std::shared_ptr<ObservableRoom>>> rooms_;
  C<RoomsetListPtr> adminRoomsets_;
  C<bool> isUlviCore_;
  C<std::optional<std::string>> erpCustomerName_;
  C<std::optional<std::string>> erpCustomerGroup_;
  C<std::optional<ulvicore::Organization>> organizationData_;
  C<std::optional<OrganizationSource>> bestSourceDTO_;
  C<std::vector<std::shared_ptr<ObservableRoomset>>> roomSetsSorted_;
  C<std::vector<std::shared_ptr<ObservableRoom>>> unfilteredRooms_;
  C<std::optional<ulvicore::OnboardingProjectDto>> onboardingProject_;
  C<std::optional<std::chrono::seconds>> inactivityLogoutOverride_;
};

}  // namespace ulvi
