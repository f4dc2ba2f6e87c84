#pragma once

// The current organization's sensor customizations, and the same customizations with their installation
// requests, per-room implementations and events ("statuses"), as the installation screens read them. Wraps
// the list, status, create, update and delete use cases and keeps its lists in step with their results;
// follows the current organization by itself (none: the list empties; another: it loads). Failures land in
// `error` (and the USE_CASE log), never reach the caller. Log lines name customizations, never their data.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "base/rx/disposer.h"
#include "base/rx/observable.h"
#include "base/rx/observable_list.h"
#include "ulvi_common/domain/store/auth/interfaces/customization_statuses_session_interface.h"
#include "ulvi_common/domain/usecase/base_use_case.h"
#include "ulvi_common/domain/usecase/customization/models/customization_params.h"

namespace ulvi {

class CurrentOrganizationInterface;

namespace di {
class ServiceLocator;
}  // namespace di

class CustomizationStore : public std::enable_shared_from_this<CustomizationStore>,
                           public CustomizationStatusesSessionInterface {
 public:
  struct UseCases {
    std::shared_ptr<usecase::BaseUseCase<usecase::GetCustomizationsResult, usecase::GetCustomizationsParams>> list;
    std::shared_ptr<usecase::BaseUseCase<usecase::GetCustomizationStatusResult, usecase::GetCustomizationStatusParams>>
        status;
    std::shared_ptr<usecase::BaseUseCase<usecase::CreateCustomizationResult, usecase::CreateCustomizationParams>>
        create;
    std::shared_ptr<usecase::BaseUseCase<usecase::UpdateCustomizationResult, usecase::UpdateCustomizationParams>>
        update;
    std::shared_ptr<usecase::BaseUseCase<usecase::DeleteCustomizationResult, usecase::DeleteCustomizationParams>>
        remove;
  };

  // Installs the reaction to the current organization (it does not run at installation). The loads it starts
  // are background ones (no popup) and are made only while `mayRead` says the session's role may read the
  // organization's customizations (none: always).
  static std::shared_ptr<CustomizationStore> create(std::shared_ptr<const CurrentOrganizationInterface> fleet,
                                                    UseCases useCases, std::function<bool()> mayRead = {});
  CustomizationStore(const CustomizationStore&) = delete;
  CustomizationStore& operator=(const CustomizationStore&) = delete;

  // ---- observable fields (tracked reads) ----
  const base::rx::ObservableList<Customization>& customizations() const { return customizations_; }
  const base::rx::ObservableList<CustomizationStatus>& customizationStatuses() const { return statuses_; }
  bool isLoading() const { return isLoading_.get(); }
  bool isLoadingStatuses() const { return isLoadingStatuses_.get(); }
  const std::optional<std::string>& error() const { return error_.get(); }

  // ---- computed values (tracked) ----
  bool hasError() const { return error().has_value(); }
  // Empty without a current organization.
  std::vector<Customization> customizationsByCurrentOrg() const;
  // Customizations without label are left out.
  std::map<std::string, std::vector<Customization>> customizationsByOrganization() const;

  // ---- actions ----
  // Returns at once while a load runs. A background load (asked by no person) shows no popup and is not made
  // while the session's role may not read customizations.
  base::async::Task<void> loadCustomizations(bool background = false);
  // Whether the session's role may read the organization's customizations.
  bool mayRead() const { return !mayRead_ || mayRead_(); }
  // Returns at once while a non-silent load runs; a silent one leaves the loading flag alone.
  base::async::Task<void> loadCustomizationStatuses(bool silent = false);
  // Appends the created customization (without oid until the next load).
  base::async::Task<bool> createCustomization(usecase::CreateCustomizationParams params);
  // Replaces the first entry with the params' oid (none: the list stays as it is).
  base::async::Task<bool> updateCustomization(usecase::UpdateCustomizationParams params);
  // Removes every entry with that oid.
  base::async::Task<bool> deleteCustomization(std::string oid);
  // Empties the list and clears the error; the statuses stay.
  void clearCustomizations();
  // The logout's: empties the statuses, which the organization's next screen loads again; a status load
  // running meanwhile writes nothing.
  void clearCustomizationStatuses() override;

  // The entries of that type, in list order (a tracked read).
  std::vector<Customization> getCustomizationsByType(std::int64_t type) const;

  // Each field and computed value by name with its value, one per line.
  std::string toString() const;

 private:
  CustomizationStore(std::shared_ptr<const CurrentOrganizationInterface> fleet, UseCases useCases);
  std::string currentLabel() const;

  std::shared_ptr<const CurrentOrganizationInterface> fleet_;
  UseCases useCases_;
  std::function<bool()> mayRead_;
  base::rx::ObservableList<Customization> customizations_{"_CustomizationStore.customizations"};
  base::rx::ObservableList<CustomizationStatus> statuses_{"_CustomizationStore.customizationStatuses"};
  base::rx::Observable<bool> isLoading_{false, "_CustomizationStore.isLoading"};
  base::rx::Observable<bool> isLoadingStatuses_{false, "_CustomizationStore.isLoadingStatuses"};
  base::rx::Observable<std::optional<std::string>> error_{std::nullopt, "_CustomizationStore.error"};
  // Counts clearCustomizationStatuses: a status answer asked before the last one is the previous session's.
  std::uint64_t statusesCleared_ = 0;
  base::rx::Disposer organizationReaction_;
};

// Registers the store as a lazy singleton over the locator's current organization and customization use
// cases (registerCustomizationUseCases), also as the session's CustomizationStatusesSessionInterface.
void registerCustomizationStore(di::ServiceLocator& locator);

}  // namespace ulvi
