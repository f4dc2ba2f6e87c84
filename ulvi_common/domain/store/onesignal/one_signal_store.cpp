/*
 * Keeps one enabled flag in step with the current organization and user, which it reads through
 * two functions given in its options. The constructor installs a reaction on each function; a new
 * value is recorded and then starts a status load, and every load here ends by writing false. A
 * value from setEnabled therefore lasts until the next load. registerOneSignal builds the store
 * and ties the two functions to the locator's organization and user stores.
 */
#include "ulvi_common/domain/store/onesignal/one_signal_store.h"

#include <utility>

#include "base/rx/batch.h"
#include "base/rx/reaction.h"
#include "ulvi_common/core/models/interfaces/current_organization_interface.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/auth/user_store.h"
#include "ulvi_common/domain/store/onesignal/one_signal_channel_local_storage.h"
#include "ulvi_common/domain/store/onesignal/one_signal_service.h"
#include "ulvi_common/security/karvo_secure_storage.h"
#include "ulvi_common/utils/smart_logging_extension.h"

namespace ulvi {

namespace {

std::string quoted(const std::optional<std::string>& text) { return text ? "\"" + *text + "\"" : "null"; }

}  // namespace

// Missing option functions are replaced by ones answering none, so the reactions and the initial
// load can call them without a check. This has to come before the reactions are installed.
OneSignalStore::OneSignalStore(Options options) : options_(std::move(options)), service_(OneSignalService::instance()) {
  if (!options_.organizationLabel) options_.organizationLabel = [] { return std::optional<std::string>(); };
  if (!options_.userId) options_.userId = [] { return std::optional<std::string>(); };
  smartPrint("OneSignalStore: Constructor called");

  organizationReaction_ = base::rx::reaction(
      [this] { return options_.organizationLabel(); },
      [this](const std::optional<std::string>& label) {
        smartPrint("OneSignalStore: Organization changed to: " + quoted(label));
        // Losing the organization does not clear the recorded label. Going from "A" to none and
        // back to "A" thus starts no load, while going from "A" to "B" does.
        if (!label || label == currentOrganization_.peek()) return;
        base::rx::action("_OneSignalStore._updateCurrentOrganization", [&] { currentOrganization_.set(label); });
        loadStatusFor(*label).detach();
      },
      base::rx::ReactionOptions<std::optional<std::string>>{.name = "_OneSignalStore.organization"});
  userReaction_ =
      base::rx::reaction([this] { return options_.userId(); },
                         [this](const std::optional<std::string>& id) {
                           smartPrint("OneSignalStore: User changed to: " + quoted(id));
                           // As for the label, an absent id leaves the last one recorded, and the
                           // return of the same user starts no load.
                           if (!id || id == currentUserId_.peek()) return;
                           base::rx::action("_OneSignalStore._updateCurrentUserId", [&] { currentUserId_.set(id); });
                           // The status belongs to an organization, so a new user without a
                           // current organization only gets its id recorded.
                           if (auto label = options_.organizationLabel()) loadStatusFor(*label).detach();
                         },
                         base::rx::ReactionOptions<std::optional<std::string>>{.name = "_OneSignalStore.user"});

  smartPrint("OneSignalStore: Performing initial load...");
  // The reactions answer later changes; a label that is already there is loaded here. Reading it
  // untracked keeps whatever computation is constructing the store from depending on the
  // organization. The recorded label stays none, since only the reaction sets it.
  const auto label = base::rx::untracked([this] { return options_.organizationLabel(); });
  if (label && !label->empty()) {
    smartPrint("OneSignalStore: Organization already available, loading OneSignal status");
    loadStatusFor(*label).detach();
  } else {
    smartPrint("OneSignalStore: No organization available yet, will load when organization changes");
  }
}

// The two disposers are the last members and so are destroyed first, before the options and cells
// that their reactions reach through this. Keep that declaration order.
OneSignalStore::~OneSignalStore() = default;

void OneSignalStore::setEnabled(bool enabled) {
  smartPrint(std::string("OneSignalStore: Setting enabled to ") + (enabled ? "true" : "false"));
  base::rx::action("_OneSignalStore.setEnabled", [&] { isEnabled_.set(enabled); });
}

base::async::Task<void> OneSignalStore::loadStatusFor(std::string) {
  // No push service on this platform: the organization's status is always disabled.
  base::rx::action("_OneSignalStore._loadOneSignalStatus", [&] { isEnabled_.set(false); });
  co_return;
}

base::async::Task<void> OneSignalStore::loadOneSignalStatus() {
  smartPrint("OneSignalStore: loadOneSignalStatus() called");
  smartPrint("OneSignalStore: Not mobile platform, setting enabled=false");
  base::rx::action("_OneSignalStore.loadOneSignalStatus", [&] { isEnabled_.set(false); });
  co_return;
}

// Also overrides a manual setEnabled(true), because the load it awaits writes false.
base::async::Task<void> OneSignalStore::refreshOneSignalStatus() {
  smartPrint("OneSignalStore: Refreshing OneSignal status...");
  co_await loadOneSignalStatus();
}

// Reads with peek, so printing the store inside a reaction does not subscribe that reaction to the
// cells.
std::string OneSignalStore::toString() const {
  return std::string("isEnabled: ") + (isEnabled_.peek() ? "true" : "false") +
         ",\nisLoading: " + (isLoading_.peek() ? "true" : "false") + ",\nerror: " + error_.peek().value_or("null") +
         ",\ncurrentOrganization: " + currentOrganization_.peek().value_or("null") +
         ",\ncurrentUserId: " + currentUserId_.peek().value_or("null") + "\n    ";
}

void registerOneSignal(di::ServiceLocator& locator) {
  locator.registerLazySingletonIfAbsent<OneSignalService>([] { return OneSignalService::instance(); });
  // Both types hand out the same process-wide instance.
  locator.registerLazySingletonIfAbsent<OneSignalServiceInterface>([] { return OneSignalService::instance(); });
  locator.registerLazySingletonIfAbsent<OneSignalChannelLocalStorage>(
      [] { return std::make_shared<OneSignalChannelLocalStorage>(KarvoSecureStorage::shared()); });
  // The locator is captured by reference and used at first resolution, so it must still exist
  // then.
  locator.registerLazySingletonIfAbsent<OneSignalStore>([&locator] {
    OneSignalStore::Options options;
    // Looked up once, when the store is created, and then held by the function. If nothing is
    // registered at that moment, the label stays none for the life of the store.
    auto fleet = locator.tryGet<CurrentOrganizationInterface>();
    options.organizationLabel = [fleet]() -> std::optional<std::string> {
      // Organization and label are read again on each call, which lets the reaction follow both a
      // switch and a renamed label.
      auto org = fleet ? fleet->currentOrganization() : nullptr;
      if (!org) return std::nullopt;
      return org->organizationLabel();
    };
    auto users = locator.tryGet<UserStore>();
    options.userId = [users]() -> std::optional<std::string> {
      auto user = users ? users->userForCurrentOrganization() : nullptr;
      return user ? user->oid() : std::nullopt;
    };
    return std::make_shared<OneSignalStore>(std::move(options));
  });
}

}  // namespace ulvi
