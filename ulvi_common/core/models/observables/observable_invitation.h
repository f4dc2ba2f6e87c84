/*
 * Holds an invitation as a set of separately observable cells plus two computed flags, so a view
 * reading one field is not tied to changes of the others. Getters read through get and are
 * tracked, setters write single cells, and updateFromApi writes them together from a server map.
 * Identity rests on the id alone, for equality as well as for hashing.
 */
#pragma once

// One pending invitation of a future user, as either server generation reports it. Two invitations are
// the same invitation when their ids are equal.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/json/json_fwd.h"
#include "base/rx/computed.h"
#include "base/rx/observable.h"
#include "ulvi_common/data/network/wire/date_time.h"

namespace ulvi {

// A new invitation has empty texts, role 0, language "en" and no dates. With no expiry and isUsed
// false it reports itself active before any server data has arrived.
class ObservableInvitation {
 public:
  ObservableInvitation();
  ~ObservableInvitation();
  // The computed flags capture `this`, so a copied flag would go on reading the object it was
  // copied from. Deleting the copy operations also leaves the class without a move; share it by
  // pointer or reference.
  ObservableInvitation(const ObservableInvitation&) = delete;
  ObservableInvitation& operator=(const ObservableInvitation&) = delete;

  const std::string& id() const { return id_.get(); }
  void setId(std::string v) { id_.set(std::move(v)); }
  const std::string& creatorUserOid() const { return creatorUserOid_.get(); }
  void setCreatorUserOid(std::string v) { creatorUserOid_.set(std::move(v)); }
  const std::string& email() const { return email_.get(); }
  void setEmail(std::string v) { email_.set(std::move(v)); }
  const std::string& targetOrganizationLabel() const { return targetOrganizationLabel_.get(); }
  void setTargetOrganizationLabel(std::string v) { targetOrganizationLabel_.set(std::move(v)); }
  std::int64_t targetRole() const { return targetRole_.get(); }
  void setTargetRole(std::int64_t v) { targetRole_.set(v); }
  const std::vector<std::string>& targetRoomsets() const { return targetRoomsets_.get(); }
  void setTargetRoomsets(std::vector<std::string> v) { targetRoomsets_.set(std::move(v)); }
  const std::string& targetLanguage() const { return targetLanguage_.get(); }
  void setTargetLanguage(std::string v) { targetLanguage_.set(std::move(v)); }
  const std::optional<wire::DateTime>& createdAt() const { return createdAt_.get(); }
  void setCreatedAt(std::optional<wire::DateTime> v) { createdAt_.set(v); }
  const std::optional<wire::DateTime>& expiresAt() const { return expiresAt_.get(); }
  void setExpiresAt(std::optional<wire::DateTime> v) { expiresAt_.set(v); }
  bool isUsed() const { return isUsed_.get(); }
  void setIsUsed(bool v) { isUsed_.set(v); }
  const std::optional<wire::DateTime>& usedAt() const { return usedAt_.get(); }
  void setUsedAt(std::optional<wire::DateTime> v) { usedAt_.set(v); }
  const std::string& apiSource() const { return apiSource_.get(); }
  void setApiSource(std::string v) { apiSource_.set(std::move(v)); }

  // The current time is not observable: read these afresh where the present moment matters.
  bool isExpired() const { return isExpired_.get(); }
  bool isActive() const { return isActive_.get(); }

  // Fills the invitation from a server map of either generation (action
  // "_ObservableInvitation.updateFromApi"). A present value of the wrong type for a text, integer or flag
  // field raises JsonFieldTypeError; the fields written before it keep their values.
  void updateFromApi(const base::json::Json& map, const std::string& apiSource);

  std::string toString() const;

  // Peeks at both ids, so comparing invitations inside a derivation adds no dependency. Two
  // invitations with the same id are equal even if every other field differs, and two that have
  // not been given an id are equal as well.
  friend bool operator==(const ObservableInvitation& a, const ObservableInvitation& b) {
    return a.id_.peek() == b.id_.peek();
  }

 private:
  template <class T>
  using Cell = base::rx::Observable<T>;

  Cell<std::string> id_{std::string(), "_ObservableInvitation.id"};
  Cell<std::string> creatorUserOid_{std::string(), "_ObservableInvitation.creatorUserOid"};
  Cell<std::string> email_{std::string(), "_ObservableInvitation.email"};
  Cell<std::string> targetOrganizationLabel_{std::string(), "_ObservableInvitation.targetOrganizationLabel"};
  Cell<std::int64_t> targetRole_{0, "_ObservableInvitation.targetRole"};
  Cell<std::vector<std::string>> targetRoomsets_{{}, "_ObservableInvitation.targetRoomsets"};
  Cell<std::string> targetLanguage_{std::string("en"), "_ObservableInvitation.targetLanguage"};
  Cell<std::optional<wire::DateTime>> createdAt_{std::nullopt, "_ObservableInvitation.createdAt"};
  Cell<std::optional<wire::DateTime>> expiresAt_{std::nullopt, "_ObservableInvitation.expiresAt"};
  Cell<bool> isUsed_{false, "_ObservableInvitation.isUsed"};
  Cell<std::optional<wire::DateTime>> usedAt_{std::nullopt, "_ObservableInvitation.usedAt"};
  Cell<std::string> apiSource_{std::string(), "_ObservableInvitation.apiSource"};

  // Declared after the cells they read, and isActive_ after isExpired_: members are destroyed in
  // reverse order, so a flag goes before anything its formula uses.
  base::rx::Computed<bool> isExpired_;
  base::rx::Computed<bool> isActive_;
};

}  // namespace ulvi

// Lets invitations be keys of the unordered containers. It hashes just the id, in line with
// operator==. The id must not change while an invitation is a key, because its entry would then
// sit under the old hash.
template <>
struct std::hash<ulvi::ObservableInvitation> {
  // Uses the tracked getter, so hashing inside a derivation does register a dependency on the id,
  // unlike comparing.
  std::size_t operator()(const ulvi::ObservableInvitation& i) const { return std::hash<std::string>()(i.id()); }
};
