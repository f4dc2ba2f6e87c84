#pragma once

// One user account of an organization, whichever server generations report it. Every value is read from
// the best report: the one of the generation serving the fleet store's current organization, else a JSON
// object tagged with that generation, else the first report.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/json/json.h"
#include "base/rx/computed.h"
#include "base/rx/observable.h"
#include "ulvi_common/constants/api_type.h"
#include "ulvi_common/core/models/observables/source_map.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/user.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/user.h"

namespace ulvi {

// What a server reported: a user record of either generation, or its decoded JSON (which may carry
// "apiSource" with "ulvicore" or "openapi").
using UserSource = std::variant<ulvicore::User, openapi::User, base::json::Json>;

struct BestUser {
  std::optional<UserSource> user;
  std::optional<std::string> key;
};

// What a list merge tells users apart by: the values of computedOid, computedId and username.
struct UserIdentity {
  std::optional<std::string> oid;
  std::optional<std::string> id;
  std::optional<std::string> username;
};

// What a list of users shows, filters and orders by: computedOid, apiInstanceUrl, the texts of their cells and
// role().
struct UserSummary {
  std::optional<std::string> oid;
  std::optional<std::string> apiInstanceUrl;
  std::optional<std::string> organizationLabel;
  std::optional<std::string> email;
  std::optional<std::string> username;
  std::optional<std::string> firstName;
  std::optional<std::string> lastName;
  std::int64_t role = 3;
  bool operator==(const UserSummary&) const = default;
};

class ObservableUlviUser {
 public:
  // Role shown for a user whose report carries none (doctor).
  static constexpr std::int64_t kFallbackRole = 3;

  ObservableUlviUser();
  ~ObservableUlviUser();
  ObservableUlviUser(const ObservableUlviUser&) = delete;
  ObservableUlviUser& operator=(const ObservableUlviUser&) = delete;

  // ---- fields ----
  const std::optional<std::string>& oid() const { return oid_.get(); }
  void setOid(std::optional<std::string> v) { oid_.set(std::move(v)); }
  const std::optional<std::string>& id() const { return id_.get(); }
  void setId(std::optional<std::string> v) { id_.set(std::move(v)); }
  const std::optional<std::int64_t>& version() const { return version_.get(); }
  void setVersion(std::optional<std::int64_t> v) { version_.set(v); }
  SourceMap<UserSource>& SourceDTO_Users() { return sourceUsers_; }
  const SourceMap<UserSource>& SourceDTO_Users() const { return sourceUsers_; }
  UcodeMap& ucode() { return ucode_; }

  // Stores `value` under `sourceKey`, replacing what was there (action
  // "_ObservableUlviUser.updateSourceDTOUser").
  void updateSourceDTOUser(const std::string& sourceKey, UserSource value);

  // ---- plain functions ----
  // Errors while finding the current organization count as not migrated.
  BestUser getBest() const;
  // The role number to show: the reported one, else kFallbackRole.
  std::int64_t role() const;
  // The role the best report carries, absent when it carries none: an edit form starts from this so that
  // saving never writes the fallback back.
  std::optional<std::int64_t> reportedRole() const;
  // Translation key of the role's name ("common.user.role.medical", ...).
  std::string getRoleStr() const;
  // The role name in the current interface language.
  std::string getRoleDisplayStr() const;
  std::string toString() const;
  // The identifiers as computedOid, computedId and username give them, read from the best report in place (no
  // copy of it, no computed cell): a merge of 5,000 held users reads them once per user.
  UserIdentity identity() const;
  // The same with `migrated` (currentOrganizationIsMigrated()) read once by the caller for a whole list.
  UserIdentity identity(bool migrated) const;
  // The listing's values read at once from the best report in place, tracked as their cells are (the report,
  // and the current organization through `migrated`): a list of 5,000 users reads one per user, without the
  // cells' copies of the report. `migrated`: currentOrganizationIsMigrated(), read once for the whole list.
  UserSummary summary(bool migrated) const;
  // Whether `other` holds what this user holds: its identifiers, version, reports (in order) and codes. A merge that
  // keeps this user for `other` then changes nothing anyone reads. Untracked.
  bool holdsSameAs(const ObservableUlviUser& other) const;
  // Whether the user the core server's fetch makes of `record` (its oid as id and oid, the record alone under
  // `sourceKey`) would hold what this user holds: the fetch may then hand this user on instead. Untracked.
  bool isMadeOf(const std::string& sourceKey, const ulvicore::User& record) const;
  // Whether the current organization is served by the core server, as the best report's choice reads it.
  static bool currentOrganizationIsMigrated();
  // Translation key of a role number's name, as getRoleStr gives it.
  static std::string_view roleKey(std::int64_t role);

  // ---- derived values ----
  std::string apiInstance() const { return apiInstance_.get(); }
  ApiType apiInstanceType() const { return apiInstanceType_.get(); }
  std::optional<std::string> apiInstanceUrl() const { return apiInstanceUrl_.get(); }
  std::optional<std::string> computedOid() const { return computedOid_.get(); }
  std::optional<std::string> computedId() const { return computedId_.get(); }
  std::optional<std::string> username() const { return username_.get(); }
  std::optional<std::string> email() const { return email_.get(); }
  std::optional<std::string> phone() const { return phone_.get(); }
  std::optional<std::string> firstName() const { return firstName_.get(); }
  std::optional<std::string> lastName() const { return lastName_.get(); }
  std::vector<std::string> rights() const { return rights_.get(); }
  std::optional<std::string> organizationLabel() const { return organizationLabel_.get(); }
  std::optional<wire::DateTime> createdAt() const { return createdAt_.get(); }
  std::optional<wire::DateTime> lastActionAt() const { return lastActionAt_.get(); }
  std::optional<bool> needNewPassword() const { return needNewPassword_.get(); }
  std::vector<std::string> extraOrganizations() const { return extraOrganizations_.get(); }
  std::optional<std::string> preferredLanguage() const { return preferredLanguage_.get(); }
  bool receiveWeeklyReport() const { return receiveWeeklyReport_.get(); }
  bool receiveMonthlyReport() const { return receiveMonthlyReport_.get(); }
  std::int64_t currentVersion() const { return currentVersion_.get(); }

 private:
  template <class T>
  using C = base::rx::Computed<T>;
  using Text = std::optional<std::string>;

  // The best report in place (getBest without the copy) and its key; null when there is none.
  const UserSource* bestRecord() const { return bestRecord(currentOrganizationIsMigrated()); }
  const UserSource* bestRecord(bool migrated, const std::string** key = nullptr) const;
  // A text field of both records, or `key` of a JSON object.
  Text textField(std::optional<std::string> ulvicore::User::*core, std::optional<std::string> openapi::User::*open,
                 const char* key) const;
  std::optional<wire::DateTime> dateField(std::optional<wire::DateTime> ulvicore::User::*core,
                                          std::optional<wire::DateTime> openapi::User::*open, const char* key) const;

  base::rx::Observable<std::optional<std::string>> oid_{std::nullopt, "_ObservableUlviUser.oid"};
  base::rx::Observable<std::optional<std::string>> id_{std::nullopt, "_ObservableUlviUser.id"};
  base::rx::Observable<std::optional<std::int64_t>> version_{std::nullopt, "_ObservableUlviUser.version"};
  SourceMap<UserSource> sourceUsers_{"_ObservableUlviUser.SourceDTO_Users"};
  UcodeMap ucode_{"_ObservableUlviUser.ucode"};

  C<std::string> apiInstance_;
  C<ApiType> apiInstanceType_;
  C<Text> apiInstanceUrl_;
  C<Text> computedOid_;
  C<Text> computedId_;
  C<Text> username_;
  C<Text> email_;
  C<Text> phone_;
  C<Text> firstName_;
  C<Text> lastName_;
  C<std::vector<std::string>> rights_;
  C<Text> organizationLabel_;
  C<std::optional<wire::DateTime>> createdAt_;
  C<std::optional<wire::DateTime>> lastActionAt_;
  C<std::optional<bool>> needNewPassword_;
  C<std::vector<std::string>> extraOrganizations_;
  C<Text> preferredLanguage_;
  C<bool> receiveWeeklyReport_;
  C<bool> receiveMonthlyReport_;
  C<std::int64_t> currentVersion_;
};

}  // namespace ulvi
