/*
 * Holds the customizations and their statuses in two observable lists and keeps them in step with
 * the answers of injected use cases. An operation awaits its use case, then applies the answer
 * inside one rx action, so that list, error and log line change together; a caught exception
 * becomes text in `error_` instead of reaching the caller. Loads and edits share `error_`: a load
 * resets it when it starts, an edit does not. A reaction to the current organization clears the
 * customizations or starts a detached background load. The statuses have their own flag and a
 * counter that tells a late answer from a current one.
 */
#include "ulvi_common/domain/store/customization/customization_store.h"

#include <exception>
#include <utility>

#include "base/rx/batch.h"
#include "base/rx/reaction.h"
#include "ulvi_common/core/models/interfaces/current_organization_interface.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/auth/user_store.h"
#include "ulvi_common/domain/usecase/customization/customization_status_use_cases.h"
#include "ulvi_common/domain/usecase/customization/customization_use_cases.h"
#include "ulvi_common/domain/usecase/error_handling_mixin.h"
#include "ulvi_common/utils/debug_dump.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi {
namespace {

using usecase::ErrorHandlingMixin;

std::string quotedName(const std::string& s) { return "\"" + s + "\""; }

void log(const std::string& line) { Logger::instance().useCase(line); }

// A load started by the store itself keeps the store alive until it ends.
base::async::Task<void> loadHoldingStore(std::shared_ptr<CustomizationStore> store) {
  // `store` is a by-value parameter, so it lives in this coroutine's frame across the await;
  // loadCustomizations itself only works through `this`. The `true` makes the load a background
  // one, which puts it under the mayRead check.
  co_await store->loadCustomizations(true);
}

}  // namespace

// Builds in two steps because the reaction's effect needs a weak_ptr to the store, and one exists
// only after a shared_ptr owns it. The plain `new` is needed too: the constructor is private, out
// of reach for std::make_shared.
std::shared_ptr<CustomizationStore> CustomizationStore::create(
    std::shared_ptr<const CurrentOrganizationInterface> fleet, UseCases useCases, std::function<bool()> mayRead) {
  std::shared_ptr<CustomizationStore> store(new CustomizationStore(std::move(fleet), std::move(useCases)));
  // Set before the reaction is installed, so that a load started by it finds the predicate in
  // place.
  store->mayRead_ = std::move(mayRead);
  std::weak_ptr<CustomizationStore> weak = store;
  // Neither lambda owns the store: a shared_ptr captured here would keep it alive for as long as
  // the reaction is installed. The first lambda is the tracked part, and the second runs when the
  // organization it returned has changed.
  store->organizationReaction_ =
      base::rx::reaction([raw = store.get()] { return raw->fleet_ ? raw->fleet_->currentOrganization() : nullptr; },
                         [weak](std::shared_ptr<ObservableOrganization> organization) {
                           auto self = weak.lock();
                           if (!self) return;
                           if (!organization) {
                             self->clearCustomizations();
                             return;
                           }
                           // Nobody awaits this load, so the locked pointer is moved into it;
                           // otherwise the store could be destroyed while the request is still
                           // out.
                           loadHoldingStore(std::move(self)).detach();
                         });
  return store;
}

CustomizationStore::CustomizationStore(std::shared_ptr<const CurrentOrganizationInterface> fleet, UseCases useCases)
    : fleet_(std::move(fleet)), useCases_(std::move(useCases)) {}

// Gives an empty string when there is no fleet or no current organization; both loads pass that on
// in their params instead of refusing.
std::string CustomizationStore::currentLabel() const {
  const auto organization = fleet_ ? fleet_->currentOrganization() : nullptr;
  return organization ? organization->organizationLabel() : std::string();
}

std::vector<Customization> CustomizationStore::customizationsByCurrentOrg() const {
  const auto organization = fleet_ ? fleet_->currentOrganization() : nullptr;
  if (!organization) return {};
  // The reference stays valid through the loop because the local `organization` holds its object.
  const std::string& label = organization->organizationLabel();
  std::vector<Customization> out;
  // An empty optional equals no string, so unlabelled entries are left out as well: with the
  // current label "A" and entries labelled "A", none and "B", only the first is returned.
  for (const auto& c : customizations_)
    if (c.organizationLabel == label) out.push_back(c);
  return out;
}

// Keys come out sorted, while entries under one key keep their list order. Labels "B", none, "A",
// "B" give "A" with one entry and "B" with two.
std::map<std::string, std::vector<Customization>> CustomizationStore::customizationsByOrganization() const {
  std::map<std::string, std::vector<Customization>> out;
  for (const auto& c : customizations_)
    if (c.organizationLabel) out[*c.organizationLabel].push_back(c);
  return out;
}

// The stored type is optional, so an entry without one matches no argument, not even 0.
std::vector<Customization> CustomizationStore::getCustomizationsByType(std::int64_t type) const {
  std::vector<Customization> out;
  for (const auto& c : customizations_)
    if (c.type == type) out.push_back(c);
  return out;
}

base::async::Task<void> CustomizationStore::loadCustomizations(bool background) {
  // There is no await between this test and raising the flag, so a call made on the same thread
  // while a load is suspended sees the flag and returns. It does not wait for the running load, so
  // the list may still be the old one when it returns.
  if (isLoading_.peek()) co_return;
  // A nurse's client has nothing to ask here: the server would refuse it.
  if (background && !base::rx::untracked([this] { return mayRead(); })) {
    log("Customizations not loaded: the session's role may not read them");
    co_return;
  }
  base::rx::action("_CustomizationStore.loadCustomizations", [&] {
    isLoading_.set(true);
    error_.set(std::nullopt);
  });
  // The handler only stores the exception. The last action then runs on both paths, and the error
  // text appears in the same step in which the loading flag falls.
  std::exception_ptr failure;
  try {
    // Named, not braced in the await: g++ 12 destroys a braced temporary argument of a coroutine twice.
    usecase::GetCustomizationsParams params{currentLabel(), background};
    auto result = co_await useCases_.list->execute(std::move(params));
    base::rx::action("_CustomizationStore.loadCustomizations", [&] {
      // A success without a list counts as a failure. The `return` leaves only the lambda: the
      // customizations held so far stay, and the closing action still lowers the flag.
      if (!result.success || !result.customizations) {
        const std::string error = result.error.value_or("Erreur lors du chargement des customizations");
        error_.set(error);
        log("Erreur lors du chargement des customizations: " + error);
        return;
      }
      // Customizations compare by oid alone: clear then add, so edited content replaces what was held.
      customizations_.clear();
      customizations_.addAll(*result.customizations);
      log(std::to_string(result.customizations->size()) + " customizations chargées");
    });
  } catch (...) {
    failure = std::current_exception();
  }
  base::rx::action("_CustomizationStore.loadCustomizations", [&] {
    if (failure) {
      const std::string what = ErrorHandlingMixin::exceptionText(failure);
      error_.set("Erreur: " + what);
      log("Exception lors du chargement des customizations: " + what);
    }
    isLoading_.set(false);
  });
}

base::async::Task<void> CustomizationStore::loadCustomizationStatuses(bool silent) {
  if (isLoadingStatuses_.peek()) co_return;
  base::rx::action("_CustomizationStore.loadCustomizationStatuses", [&] {
    if (!silent) isLoadingStatuses_.set(true);
    error_.set(std::nullopt);
  });
  std::exception_ptr failure;
  // Remembers which session asks. If the counter is 3 here and a logout raises it to 4 during the
  // await, 3 != 4 and the answer is dropped.
  const std::uint64_t asked = statusesCleared_;
  try {
    usecase::GetCustomizationStatusParams params{currentLabel()};
    auto result = co_await useCases_.status->execute(std::move(params));
    base::rx::action("_CustomizationStore.loadCustomizationStatuses", [&] {
      if (asked != statusesCleared_) return;  // the session that asked has ended
      if (!result.success || !result.customizations) {
        const std::string error = result.error.value_or("Erreur lors du chargement des customizations avec statut");
        error_.set(error);
        log("Erreur lors du chargement des customizations avec statut: " + error);
        return;
      }
      statuses_.clear();
      statuses_.addAll(*result.customizations);
      log(std::to_string(result.customizations->size()) + " customizations avec statut chargées");
    });
  } catch (...) {
    failure = std::current_exception();
  }
  base::rx::action("_CustomizationStore.loadCustomizationStatuses", [&] {
    if (failure) {
      const std::string what = ErrorHandlingMixin::exceptionText(failure);
      error_.set("Erreur: " + what);
      log("Exception lors du chargement des customizations avec statut: " + what);
    }
    // A silent load never raised the flag, so it must not lower it either: a non-silent load
    // started in the meantime may still be running under it.
    if (!silent) isLoadingStatuses_.set(false);
  });
}

base::async::Task<bool> CustomizationStore::createCustomization(usecase::CreateCustomizationParams params) {
  std::exception_ptr failure;
  try {
    // `params` is passed without a move because the log line needs its name after the await.
    auto result = co_await useCases_.create->execute(params);
    co_return base::rx::action("_CustomizationStore.createCustomization", [&] {
      if (result.success && result.customization) {
        // The entry has no oid yet, so an update or delete by its oid finds it only after the next
        // load.
        customizations_.push_back(*result.customization);
        log("Customization " + quotedName(params.name) + " créée avec succès");
        return true;
      }
      const std::string error = result.error.value_or("Erreur lors de la création de la customization");
      error_.set(error);
      log("Erreur lors de la création de la customization: " + error);
      return false;
    });
  } catch (...) {
    failure = std::current_exception();
  }
  // Reached only after an exception, since both outcomes inside the try return. The list is
  // unchanged in that case.
  const std::string what = ErrorHandlingMixin::exceptionText(failure);
  base::rx::action("_CustomizationStore.createCustomization", [&] { error_.set("Erreur: " + what); });
  log("Exception lors de la création de la customization: " + what);
  co_return false;
}

base::async::Task<bool> CustomizationStore::updateCustomization(usecase::UpdateCustomizationParams params) {
  std::exception_ptr failure;
  try {
    auto result = co_await useCases_.update->execute(params);
    co_return base::rx::action("_CustomizationStore.updateCustomization", [&] {
      if (result.success && result.customization) {
        // `items` refers to the live list, not a copy. The loop stops right after changing it, so
        // no stale element is read.
        const auto& items = customizations_.peek();
        for (std::size_t i = 0; i < items.size(); ++i) {
          // The oid that was asked for selects the slot, not the one in the answer. With entries
          // a, b, c and params for b, index 1 is overwritten and the order stays.
          if (items[i].oid != params.oid) continue;
          // `set` would keep the old entry: entries with equal oids compare equal.
          customizations_.update(i, [&](Customization& slot) { slot = *result.customization; });
          break;
        }
        log("Customization " + quotedName(params.oid) + " mise à jour avec succès");
        return true;
      }
      const std::string error = result.error.value_or("Erreur lors de la mise à jour de la customization");
      error_.set(error);
      log("Erreur lors de la mise à jour de la customization: " + error);
      return false;
    });
  } catch (...) {
    failure = std::current_exception();
  }
  const std::string what = ErrorHandlingMixin::exceptionText(failure);
  base::rx::action("_CustomizationStore.updateCustomization", [&] { error_.set("Erreur: " + what); });
  log("Exception lors de la mise à jour de la customization: " + what);
  co_return false;
}

base::async::Task<bool> CustomizationStore::deleteCustomization(std::string oid) {
  std::exception_ptr failure;
  try {
    // The oid is copied into the params, since the function still needs its own after the await to
    // remove the entries and to write the log line.
    usecase::DeleteCustomizationParams params{oid};
    auto result = co_await useCases_.remove->execute(std::move(params));
    co_return base::rx::action("_CustomizationStore.deleteCustomization", [&] {
      if (result.success) {
        customizations_.removeWhere([&](const Customization& c) { return c.oid == oid; });
        log("Customization " + quotedName(oid) + " supprimée avec succès");
        return true;
      }
      const std::string error = result.error.value_or("Erreur lors de la suppression de la customization");
      error_.set(error);
      log("Erreur lors de la suppression de la customization: " + error);
      return false;
    });
  } catch (...) {
    failure = std::current_exception();
  }
  const std::string what = ErrorHandlingMixin::exceptionText(failure);
  base::rx::action("_CustomizationStore.deleteCustomization", [&] { error_.set("Erreur: " + what); });
  log("Exception lors de la suppression de la customization: " + what);
  co_return false;
}

void CustomizationStore::clearCustomizations() {
  base::rx::action("_CustomizationStore.clearCustomizations", [&] {
    customizations_.clear();
    error_.set(std::nullopt);
  });
}

void CustomizationStore::clearCustomizationStatuses() {
  // Raised even when no statuses are held: the first load may still be under way with the list
  // empty, and its answer must be dropped too.
  ++statusesCleared_;
  base::rx::action("_CustomizationStore.clearCustomizationStatuses", [&] { statuses_.clear(); });
}

// Fields are read with peek, which subscribes nobody; the two computed values at the end do
// tracked reads of the list, and the first also of the organization.
std::string CustomizationStore::toString() const {
  return DebugDump::lines()
      .line("customizations", debugRecords(customizations_.peek()))
      .line("customizationStatuses", debugRecords(statuses_.peek()))
      .add("isLoading", isLoading_.peek())
      .add("isLoadingStatuses", isLoadingStatuses_.peek())
      .add("error", error_.peek())
      .add("hasError", error_.peek().has_value())
      .line("customizationsByCurrentOrg", debugRecords(customizationsByCurrentOrg()))
      .line("customizationsByOrganization", debugRecordsByKey(customizationsByOrganization()))
      .text();
}

void registerCustomizationStore(di::ServiceLocator& locator) {
  locator.registerLazySingletonIfAbsent<CustomizationStore>([&locator] {
    // Aggregate initialization: the order must follow the fields of UseCases, which are list,
    // status, create, update and remove.
    CustomizationStore::UseCases useCases{
        locator.get<usecase::GetCustomizationsUseCase>(), locator.get<usecase::GetCustomizationStatusUseCase>(),
        locator.get<usecase::CreateCustomizationUseCase>(), locator.get<usecase::UpdateCustomizationUseCase>(),
        locator.get<usecase::DeleteCustomizationUseCase>()};
    // Administrators of the organization (and the maker's staff) read its customizations; others are refused.
    auto mayRead = [&locator] {
      // Looked up at each call, so the answer follows the session's present role and not the one
      // at creation. Without a UserStore reading is allowed. The predicate keeps a reference to
      // the locator, which must therefore outlive the store.
      auto users = locator.tryGet<UserStore>();
      return !users || users->isAdmin() || users->isMedAdmin() || users->isKarvoAdmin();
    };
    return CustomizationStore::create(locator.get<CurrentOrganizationInterface>(), std::move(useCases),
                                      std::move(mayRead));
  });
  // Resolves to the same singleton, so a logout that clears through the interface empties the very
  // statuses the screens observe.
  locator.registerLazySingletonIfAbsent<CustomizationStatusesSessionInterface>(
      [&locator] { return locator.get<CustomizationStore>(); });
}

}  // namespace ulvi
