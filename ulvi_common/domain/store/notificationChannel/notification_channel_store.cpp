/*
 * Holds the notification channels delivered by syncers and derives from them a sorted list, a
 * filtered list and room totals for the current organization. Incoming channels are merged into
 * channels_ by computed identifier, and the derived values are computed from that list. A refresh
 * only triggers the syncers; the channels arrive later through the update method. Deleting goes to
 * the server first and touches the local list only once the server confirms, except for channels
 * without an identifier, which are dropped locally. Organization, syncers and delete use case are
 * reached through replaceable functions in services_.
 */
#include "ulvi_common/domain/store/notificationChannel/notification_channel_store.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "base/rx/batch.h"
#include "base/rx/reaction.h"
#include "ulvi_common/api/syncer/interfaces/user_sync_interface.h"
#include "ulvi_common/api/syncer/karvo_data_syncer.h"
#include "ulvi_common/api/syncer/karvo_data_syncer_store.h"
#include "ulvi_common/api/syncer/sync_manager.h"
#include "ulvi_common/core/models/interfaces/current_organization_interface.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/usecase/notificationChannel/delete_notification_channel_use_case_interface.h"
#include "ulvi_common/utils/karvo_app.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi {
namespace {

// Works byte by byte. The unsigned char parameter matters: std::tolower is undefined for negative
// values, which a plain char can hold.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// The needle must already be in lower case, as only the haystack is converted here. An absent
// haystack never matches.
bool contains(const std::optional<std::string>& haystack, const std::string& needle) {
  return haystack && lower(*haystack).find(needle) != std::string::npos;
}

// Starting values shared by the call and the SMS subform, so a change here affects both.
TwilioCall defaultSubform() {
  TwilioCall c;
  c.text = "";
  c.phoneNumber = "";
  c.iso2 = "BE";
  c.countryCode = "BE";
  c.language = "en";
  c.templateLanguage = "en";
  c.templateName = "default_template";
  c.repeat = 1;
  c.activateAnsweringMachineDetection = false;
  return c;
}

}  // namespace

// The computed values call services_.fleet when they are evaluated, so the defaults filled in by
// the body must be in place before the first read. The initializers use services_ rather than the
// parameter, which has been moved from.
NotificationChannelStore::NotificationChannelStore(NotificationChannelStoreServices services)
    : services_(std::move(services)),
      scheduler_(services_.scheduler ? *services_.scheduler : base::async::Scheduler::current()),
      subformTwilioCall_(defaultSubform()),
      subformTwilioSms_(defaultSubform()),
      sortedNotifications_(
          [this] {
            std::vector<ChannelPtr> out = channels_.toVector();
            std::vector<std::pair<std::string, ChannelPtr>> keyed;
            // The label is read once per channel and kept as the sort key, not fetched again in
            // each comparison.
            for (auto& c : out) keyed.emplace_back(c->label(), c);
            // Descending and case-sensitive: "Bob", "amy", "Zoe" come out as amy, Zoe, Bob,
            // because lower-case letters have higher codes. Equal labels keep their order from
            // channels_.
            std::stable_sort(keyed.begin(), keyed.end(),
                             [](const auto& a, const auto& b) { return a.first > b.first; });
            out.clear();
            for (auto& [label, c] : keyed) out.push_back(c);
            return out;
          },
          "_NotificationChannelStore.sortedNotifications"),
      filteredNotifications_([this] { return computeFiltered(); }, "_NotificationChannelStore.filteredNotifications"),
      totalRoomsSelected_(
          [this] {
            // Counts only channels of the current organization: with 3 and 2 rooms there and 4 in
            // another, the total is 5. Without an organization the label is empty, so channels
            // that carry a label add nothing.
            const auto organization = services_.fleet()->currentOrganization();
            const std::optional<std::string> label =
                organization ? std::optional<std::string>(organization->organizationLabel()) : std::nullopt;
            std::int64_t total = 0;
            for (const auto& c : channels_)
              if (c->organizationLabel() == label) total += c->totalRoomsSelected();
            return total;
          },
          "_NotificationChannelStore.totalRoomsSelected"),
      totalRoomsetIDSelected_(
          [this] {
            // Same selection by organization label as the total above, applied to the room set
            // counter.
            const auto organization = services_.fleet()->currentOrganization();
            const std::optional<std::string> label =
                organization ? std::optional<std::string>(organization->organizationLabel()) : std::nullopt;
            std::int64_t total = 0;
            for (const auto& c : channels_)
              if (c->organizationLabel() == label) total += c->totalRoomsetIDSelected();
            return total;
          },
          "_NotificationChannelStore.totalRoomsetIDSelected") {
  // Each default looks its service up when called, not now, so the store can be built before those
  // services are registered.
  if (!services_.fleet)
    services_.fleet = [] { return di::ServiceLocator::current().get<CurrentOrganizationInterface>(); };
  if (!services_.syncers)
    services_.syncers = [] {
      auto& locator = di::ServiceLocator::current();
      // An unregistered syncer store yields an empty list, which refresh reports as having no
      // syncers.
      if (!locator.isRegistered<syncer::KarvoDataSyncerStore>())
        return std::vector<std::shared_ptr<syncer::KarvoDataSyncer>>{};
      return locator.get<syncer::KarvoDataSyncerStore>()->syncers().toVector();
    };
  if (!services_.deleteUseCase)
    services_.deleteUseCase = [] {
      return di::ServiceLocator::current().get<DeleteNotificationChannelUseCaseInterface>();
    };
}

void NotificationChannelStore::setIsLoading(bool value) {
  base::rx::action("_NotificationChannelStore.setIsLoading", [&] { isLoading_.set(value); });
}
void NotificationChannelStore::setError(std::optional<std::string> value) {
  base::rx::action("_NotificationChannelStore.setError", [&] { error_.set(std::move(value)); });
}
void NotificationChannelStore::setLoadingProgress(double value) {
  base::rx::action("_NotificationChannelStore.setLoadingProgress", [&] { loadingProgress_.set(value); });
}

// A channel has to pass the identifier, organization label, search and server checks, in that
// order, to be shown. It is only left out of the result; channels_ is not changed. The search text
// is read with get, so a new query makes the computed list run again.
std::vector<ChannelPtr> NotificationChannelStore::computeFiltered() const {
  const auto organization = services_.fleet()->currentOrganization();
  const std::optional<std::string> orgLabel =
      organization ? std::optional<std::string>(organization->organizationLabel()) : std::nullopt;
  const std::optional<std::string> orgUrl = organization ? organization->apiInstanceUrl() : std::nullopt;
  const std::string query = lower(searchQuery_.get());
  std::vector<std::pair<std::string, ChannelPtr>> shown;
  for (const auto& channel : channels_) {
    const auto id = channel->id();
    if (!id || id->empty()) {
      logger().debug("POPUP: Filtering out ghost notification without ID: label=\"" + channel->label() +
                     "\", apiSource=\"" + channel->apiInstance() + "\"");
      continue;
    }
    if (channel->organizationLabel() != orgLabel) continue;
    // One hit is enough: the label, the SMS number or the call number. The query "47" finds a
    // channel labelled "Night" whose SMS number contains 47.
    if (!query.empty()) {
      const bool match = lower(channel->label()).find(query) != std::string::npos ||
                         (channel->twilioSms() && contains(channel->twilioSms()->phoneNumber, query)) ||
                         (channel->twilioCall() && contains(channel->twilioCall()->phoneNumber, query));
      if (!match) continue;
    }
    const auto url = channel->apiInstanceUrl();
    // With both URLs known they must be equal. If either is missing while an organization is set,
    // the channel needs a URL of the kind that fits: isUlvicoreUrl for a migrated organization,
    // isOpenapiUrl otherwise. Without an organization no server check applies.
    if (orgUrl && url) {
      if (*orgUrl != *url) continue;
    } else if (organization) {
      if (!url) continue;
      if (organization->orgIsMigrated() ? !KarvoApp::isUlvicoreUrl(*url) : !KarvoApp::isOpenapiUrl(*url)) continue;
    }
    shown.emplace_back(lower(channel->label()), channel);
  }
  // Ascending on the lower-case label, so "amy", "Bob", "Zoe" stay in that order, unlike in
  // sortedNotifications.
  std::stable_sort(shown.begin(), shown.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<ChannelPtr> out;
  for (auto& [key, channel] : shown) out.push_back(channel);
  return out;
}

// Merges and never removes: with A and B held, an incoming new B and C give A, new B, C. A
// replaced channel keeps its position. When two incoming channels share an identifier, the later
// one wins. Each channel is merged in an action of its own.
void NotificationChannelStore::updateRecentNotificationChannelsFromSP(std::vector<ChannelPtr> incoming) {
  for (auto& channel : incoming) {
    base::rx::action("_NotificationChannelStore.updateRecentNotificationChannelsFromSP", [&] {
      const auto id = channel->computedId();
      // Only a present identifier is an identity: channels without one are never taken for each other.
      if (id) {
        const auto& held = channels_.peek();
        for (std::size_t i = 0; i < held.size(); ++i)
          if (held[i]->computedId() == id) {
            channels_.set(i, channel);
            // Leaves only the lambda, so the loop goes on with the next incoming channel; without
            // it the replaced channel would also be appended.
            return;
          }
      }
      channels_.push_back(channel);
    });
  }
}

// Does nothing while a sync holds the lock for the current organization, so that a running sync
// does not have its list emptied. A lock held for another organization does not stop the clearing.
void NotificationChannelStore::clearNotifications() {
  auto& lock = services_.syncLock ? *services_.syncLock : syncer::SyncManager::instance();
  // Stays "unknown" when there is no organization or the lookup throws, and is then compared with
  // the locked label like any other.
  std::string label = "unknown";
  try {
    // Untracked, so a reaction that clears the list does not start to depend on the current
    // organization.
    if (auto organization = base::rx::untracked([&] { return services_.fleet()->currentOrganization(); }))
      label = organization->organizationLabel();
  } catch (const std::exception&) {
    // No fleet store yet: nothing of an organization can be syncing.
  }
  if (lock.isLocked() && lock.lockedOrganization() == label) {
    logger().user("NotificationChannelStore: 🔒 Sync en cours pour " + label + ", ne pas clear");
    return;
  }
  logger().user("NotificationChannelStore: Clearing all notifications");
  // The loading flag goes too: a flag left raised would show the next user a load that is not running.
  base::rx::action("_NotificationChannelStore.clearNotifications", [&] {
    channels_.clear();
    isLoading_.set(false);
    error_.set(std::nullopt);
    loadingProgress_.set(0.0);
  });
}

// Goes further than clearNotifications: it does not consult the sync lock, and it also resets the
// initialized flag and the search text, so neither carries over into the next context.
void NotificationChannelStore::switchContext() {
  channels_.clear();
  isLoading_.set(false);
  error_.set(std::nullopt);
  loadingProgress_.set(0.0);
  isInitialized_.set(false);
  searchQuery_.set(std::string());
}

// Looks the syncers up afresh on each call and drops null entries and other kinds.
std::vector<std::shared_ptr<syncer::KarvoDataSyncer>> NotificationChannelStore::userSyncers() {
  std::vector<std::shared_ptr<syncer::KarvoDataSyncer>> out;
  for (auto& s : services_.syncers())
    if (s && s->kind() == syncer::SyncerKind::SPUserAndNotificationChannel) out.push_back(s);
  return out;
}

// A syncer that does not implement the user and notification interface is passed over silently; a
// disabled one is logged but not triggered.
void NotificationChannelStore::triggerEnabled(const std::vector<std::shared_ptr<syncer::KarvoDataSyncer>>& syncers) {
  for (const auto& s : syncers) {
    auto* target = dynamic_cast<syncer::UserAndNotificationSyncInterface*>(s.get());
    if (!target) continue;
    if (s->sp_enabled()) {
      logger().user("NotificationChannelStore: Triggering sync for syncer " + s->api().url);
      target->triggerSync();
    } else {
      logger().user("NotificationChannelStore: Syncer " + s->api().url + " is disabled");
    }
  }
}

// Returns once the syncs are triggered, without waiting for data. Exceptions derived from
// std::exception are logged and go no further, both here and in the delayed check.
void NotificationChannelStore::refresh() {
  try {
    const auto syncers = userSyncers();
    logger().user("NotificationChannelStore: Found " + std::to_string(syncers.size()) +
                  " SPUserAndNotificationChannel syncers");
    if (syncers.empty()) {
      logger().user("NotificationChannelStore: No SPUserAndNotificationChannel syncers found!");
      return;
    }
    // Untracked, so a reaction calling refresh does not subscribe to what is read from the
    // syncers, such as their enabled state.
    base::rx::untracked([&] { triggerEnabled(syncers); });
    logger().user("NotificationChannelStore: Refresh triggered for " + std::to_string(syncers.size()) + " syncers");
    // A single second attempt: if the list is still empty after kRefreshRecheck, the syncers are
    // looked up and triggered again, and no further check is scheduled.
    recheck_ = scheduler_.after(kRefreshRecheck, [this] {
      try {
        if (!channels_.peek().empty()) return;
        logger().user("NotificationChannelStore: Still no data after refresh, trying triggerSync again...");
        triggerEnabled(userSyncers());
      } catch (const std::exception& e) {
        logger().userError("NotificationChannelStore: Error during refresh: ", e);
      }
    });
  } catch (const std::exception& e) {
    logger().userError("NotificationChannelStore: Error during refresh: ", e);
  }
}

void NotificationChannelStore::setSearchQuery(std::string text) {
  base::rx::action("_NotificationChannelStore.setSearchQuery", [&] { searchQuery_.set(std::move(text)); });
}

base::async::Task<bool> NotificationChannelStore::deleteNotificationChannel(ChannelPtr channel) {
  return deleteBody(std::move(channel));
}

// True means the channel was removed locally, false that it was kept because the server refused or
// the call threw. The channel is taken by value, so the coroutine frame owns it across the await.
base::async::Task<bool> NotificationChannelStore::deleteBody(ChannelPtr channel) {
  const auto id = channel->id();
  if (!id || id->empty()) {
    logger().user("POPUP: Deleting ghost notification without ID - removing from local store");
    // This record only: other channels without identifier are not this one.
    base::rx::action("_NotificationChannelStore.deleteNotification",
                     [&] { channels_.removeWhere([&](const ChannelPtr& held) { return held == channel; }); });
    co_return true;
  }
  bool deleted = false;
  try {
    DeleteNotificationChannelParams params;
    // Read before the await, so the request uses the server kind of the organization current at
    // the start. Without an organization it falls back to openAPI.
    const auto organization = base::rx::untracked([&] { return services_.fleet()->currentOrganization(); });
    params.apiType = organization ? organization->apiInstanceType() : ApiType::openAPI;
    params.notificationId = *id;
    auto useCase = services_.deleteUseCase();
    deleted = co_await useCase->execute(params);
  } catch (const std::exception& e) {
    logger().userError("POPUP: Error deleting notification - keeping it in the local store", e);
    co_return false;
  }
  if (!deleted) {
    // The server still holds it: removing it here would hide a channel that still calls people.
    logger().user("POPUP: API deletion failed, keeping the notification in the local store");
    co_return false;
  }
  // Removal goes by computedId, the same identity the merge uses, so the entry is found even if a
  // sync replaced the object during the await.
  deleteNotification(channel->computedId());
  co_return true;
}

// Without an identifier this removes all channels that have none. deleteBody therefore removes
// such a channel by pointer comparison instead of coming here.
void NotificationChannelStore::deleteNotification(std::optional<std::string> id) {
  base::rx::action("_NotificationChannelStore.deleteNotification", [&] {
    if (!id)
      channels_.removeWhere([](const ChannelPtr& c) { return !c->id(); });
    else
      channels_.removeWhere([&](const ChannelPtr& c) { return c->computedId() == id; });
  });
}

// Reads the fields with peek and the computed values untracked, so printing the store subscribes
// no observer.
std::string NotificationChannelStore::toString() const {
  auto list = [](const std::vector<ChannelPtr>& channels) {
    std::string out = "[";
    for (std::size_t i = 0; i < channels.size(); ++i) out += (i ? ", " : "") + channels[i]->label();
    return out + "]";
  };
  auto text = [](const std::optional<std::string>& v) { return v ? *v : std::string("null"); };
  std::string out = "observableNotificationChannels: " + list(channels_.peek());
  auto add = [&](const char* name, const std::string& value) { out += std::string(",\n") + name + ": " + value; };
  add("isLoading", isLoading_.peek() ? "true" : "false");
  add("error", text(error_.peek()));
  add("loadingProgress", std::to_string(loadingProgress_.peek()));
  add("isInitialized", isInitialized_.peek() ? "true" : "false");
  add("formChannelType", formChannelType_.peek() ? std::to_string(static_cast<int>(*formChannelType_.peek())) : "null");
  add("subformTwilioCall", subformTwilioCall_.toJson().dump());
  add("subformTwilioSms", subformTwilioSms_.toJson().dump());
  add("searchQuery", searchQuery_.peek());
  // The computed values come last because they need the current organization and may throw. Those
  // added before the exception stay in the text.
  try {
    base::rx::untracked([&] {
      add("sortedNotifications", list(sortedNotifications()));
      add("filteredNotifications", list(filteredNotifications()));
      add("totalRoomsSelected", std::to_string(totalRoomsSelected()));
      add("totalRoomsetIDSelected", std::to_string(totalRoomsetIDSelected()));
    });
  } catch (const std::exception& e) {
    // Without a fleet store the computed values cannot be read; the fields above still help.
    add("computed", std::string("unavailable: ") + e.what());
  }
  return out + "\n    ";
}

// The three interfaces resolve to the same NotificationChannelStore instance, so they share one
// channel list. The factories keep a pointer to the locator, which must still exist when they run.
void registerNotificationChannelStore(di::ServiceLocator& locator) {
  di::ServiceLocator* l = &locator;
  locator.registerLazySingleton<NotificationChannelStore>([] { return std::make_shared<NotificationChannelStore>(); });
  locator.registerLazySingleton<NotificationChannelStoreSwitchInterface>(
      [l] { return l->get<NotificationChannelStore>(); });
  locator.registerLazySingleton<NotificationChannelStoreSessionInterface>(
      [l] { return l->get<NotificationChannelStore>(); });
  locator.registerLazySingleton<syncer::StreamChannelListInterface>([l] { return l->get<NotificationChannelStore>(); });
}

}  // namespace ulvi
