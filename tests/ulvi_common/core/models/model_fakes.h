/*
 * Lets tests run the observable records against in-memory stores instead of real ones. ModelWorld
 * overrides the process-wide source keys, registers the fakes in its own locator and keeps that
 * locator installed through a scope member. A test then writes to the public fields of the fakes,
 * and the records read the same objects through the store interfaces. The key override is shared
 * by the whole process, so worlds should follow one another rather than overlap.
 */
#pragma once

// Fakes of the stores and the access-rights rule that the observable records read, installed in a scoped
// service locator, and the source keys of a test edition.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "base/rx/observable.h"
#include "base/rx/observable_list.h"
#include "base/rx/observable_map.h"
#include "ulvi_common/core/models/interfaces/fleet_store_interface.h"
#include "ulvi_common/core/models/interfaces/user_access_rights_service_interface.h"
#include "ulvi_common/core/models/interfaces/user_store_interface.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/security/password_manager.h"
#include "ulvi_common/utils/key_value_secret_store.h"
#include "ulvi_common/utils/source_keys.h"

namespace ulvi::test {

inline const std::string kOpen = "https://open.test";
inline const std::string kBroker = "https://broker.test";
inline const std::string kLogistic = "https://logistic.test";

struct FakeFleetStore : FleetStoreInterface {
  base::rx::ObservableList<std::shared_ptr<ObservableOrganization>> orgs;
  base::rx::Observable<bool> preview{false};
  // A plain map, so editing it notifies no observer; a new hint is seen only when something else
  // causes a fresh evaluation.
  std::map<std::string, std::string> sources;
  const base::rx::ObservableList<std::shared_ptr<ObservableOrganization>>& organizationList() const override {
    return orgs;
  }
  bool ulvicorePreviewModeEnabled() const override { return preview.get(); }
  std::optional<std::string> getOrganizationSource(const std::string& label) const override {
    auto it = sources.find(label);
    return it == sources.end() ? std::nullopt : std::optional<std::string>(it->second);
  }
};

struct FakeUserStore : UserStoreInterface {
  base::rx::ObservableMap<std::string, std::shared_ptr<User>> users;
  base::rx::Observable<std::shared_ptr<User>> kiosk{nullptr};
  // Looks at the ordinary logins only, so a kiosk session on its own does not count as logged in.
  bool isLoggedIn() const override { return !users.empty(); }
  bool isKioskLoggedIn() const override { return kiosk.get() != nullptr; }
  const base::rx::ObservableMap<std::string, std::shared_ptr<User>>& loggedInUsers() const override { return users; }
  std::shared_ptr<User> kioskUser() const override { return kiosk.get(); }
};

// A user sees the roomsets whose oid is in its rights; role 5 sees everything.
struct FakeRights : UserAccessRightsServiceInterface {
  bool userCanAccessRoomset(const ObservableRoomset& roomset, const std::optional<std::string>&,
                            const std::optional<std::string>&, const std::optional<std::vector<std::string>>& rights,
                            std::optional<std::int64_t> role) const override {
    // The role is tested before the rights, so role 5 passes even when the rights are absent.
    if (role == 5) return true;
    if (!rights) return false;
    for (const auto& r : *rights)
      if (r == roomset.oid()) return true;
    return false;
  }
};

// The test edition's keys and the fakes, installed for the fixture's life.
struct ModelWorld {
  // `rightsService` replaces the simplified rule (FakeRights) when given.
  explicit ModelWorld(bool usesBroker = false, std::shared_ptr<UserAccessRightsServiceInterface> rightsService = {}) {
    // Members are built before this body runs, so the scope already wraps the locator while the
    // services are registered.
    SourceKeys::setOverride(
        SourceKeys{.openapi = kOpen, .broker = kBroker, .logistic = kLogistic, .usesBroker = usesBroker});
    locator.registerSingleton<FleetStoreInterface>(fleet);
    locator.registerSingleton<UserStoreInterface>(userStore);
    if (rightsService)
      locator.registerSingleton<UserAccessRightsServiceInterface>(std::move(rightsService));
    else
      locator.registerSingleton<UserAccessRightsServiceInterface>(rights);
  }
  // Clears the override so that the next test does not inherit these keys.
  ~ModelWorld() { SourceKeys::setOverride(std::nullopt); }

  // The oid is derived from the role: role 2 gives "u-2" and an absent role gives "u--1". Two
  // users of the same role therefore share an oid.
  std::shared_ptr<User> user(std::optional<std::int64_t> role, std::vector<std::string> rights) {
    auto u = std::make_shared<User>(storage, passwords);
    u->withOid("u-" + std::to_string(role.value_or(-1))).withRole(role).withRights(std::move(rights));
    return u;
  }

  // Ownership is shared with the locator, so a test can change a fake after construction and the
  // records see the change.
  std::shared_ptr<FakeFleetStore> fleet = std::make_shared<FakeFleetStore>();
  std::shared_ptr<FakeUserStore> userStore = std::make_shared<FakeUserStore>();
  std::shared_ptr<FakeRights> rights = std::make_shared<FakeRights>();
  di::ServiceLocator locator;
  // Declared after the locator so that it is destroyed first, while the locator still exists.
  di::ScopedServiceLocator scope{locator};
  InMemoryKeyValueSecretStore storage;
  // Built from storage, so it has to stay declared after it.
  PasswordManager passwords{storage};
};

}  // namespace ulvi::test
