/*
 * Holds the fetched messages in one observable list and derives the views from it: first the
 * active messages, then from those the current organization's, the order by severity and the
 * counts. fetchMessages brings records in through addOrUpdateMessageFromDto, which updates a held
 * message in place or adds a new one. Alerts watched here are remembered in a separate set, so
 * that a record the server sent with an outdated list does not bring them back. Changes to the
 * list run inside actions named after the method.
 */
#include "ulvi_common/domain/store/message/message_store.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <utility>

#include "base/async/errors.h"
#include "base/net/url.h"
#include "base/rx/batch.h"
#include "base/rx/reaction.h"
#include "ulvi_common/api/karvo_api_service.h"
#include "ulvi_common/core/models/interfaces/current_organization_interface.h"
#include "ulvi_common/core/models/observables/observable_message.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/data/network/rest/rest_client.h"
#include "ulvi_common/data/network/wire/record_list.h"
#include "ulvi_common/data/sharedpref/token_store.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/auth/interfaces/language_store_interface.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi {

namespace {

// decltype(auto) hands on whatever the action returns unchanged, references included.
template <class F>
decltype(auto) messageAction(const char* name, F&& fn) {
  return base::rx::action(std::string("_MessageStore.") + name, std::forward<F>(fn));
}

// The parameter is unsigned char because std::tolower is undefined for negative values, which a
// plain char can hold for non-ASCII bytes.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

bool isCounter(const ObservableMessage& message) {
  const auto& category = message.messageCategory();
  return category && lower(*category) == "counterinfo";
}

bool isLinkAction(const ObservableMessage& message) {
  const auto& type = message.actionType();
  if (!type) return false;
  const std::string kind = lower(*type);
  return kind == "external_link" || kind == "url";
}

}  // namespace

// The computed values and the reaction capture `this`, which stays valid because the store can be
// neither copied nor moved. sessionReaction_ is the last member declared and so the first
// destroyed, before the members its callback uses.
MessageStore::MessageStore(Options options)
    : options_(std::move(options)),
      activeMessages_(
          [this] {
            MessageList out;
            for (const auto& message : observableMessages_)
              if (message->isActive()) out.push_back(message);
            return out;
          },
          "_MessageStore.activeMessages"),
      currentOrganizationMessages_(
          [this] {
            MessageList out;
            auto org = options_.currentOrganization ? options_.currentOrganization() : nullptr;
            // Without an organization the result is empty, not the unfiltered list.
            if (!org) return out;
            for (const auto& message : activeMessages_.get())
              if (belongsToCurrentOrganization(*message, *org)) out.push_back(message);
            return out;
          },
          "_MessageStore.currentOrganizationMessages"),
      messagesBySeverity_(
          [this] {
            // A copy, since the sort must not reorder the cached active list; only the pointers
            // are copied.
            MessageList out = activeMessages_.get();
            // Stable, so messages of equal severity keep their list order: severities 1, 3, 2, 3
            // become 3, 3, 2, 1 with the earlier 3 still in front.
            std::stable_sort(out.begin(), out.end(),
                             [](const MessagePtr& a, const MessagePtr& b) { return a->severity() > b->severity(); });
            return out;
          },
          "_MessageStore.messagesBySeverity"),
      activeMessageCount_([this] { return activeMessages_.get().size(); }, "_MessageStore.activeMessageCount"),
      highSeverityMessageCount_(
          [this] {
            const auto active = activeMessages_.get();
            // The bound is exclusive: severity 3 counts, severity 2 does not.
            return static_cast<std::size_t>(
                std::count_if(active.begin(), active.end(), [](const MessagePtr& m) { return m->severity() > 2; }));
          },
          "_MessageStore.highSeverityMessageCount") {
  if (options_.sessionOpen) {
    sessionReaction_ = base::rx::reaction([this] { return options_.sessionOpen(); },
                                          [this](bool open) {
                                            if (!open) clear();
                                          },
                                          base::rx::ReactionOptions<bool>{.name = "_MessageStore.sessionOpen"});
  }
}

MessageStore::~MessageStore() = default;

// Throws instead of returning null. The operations call it inside their try blocks, so a missing
// client ends like a failed request: as errorMessage in fetchMessages, as a rethrow in
// dismissMessage, as a log line in track.
std::shared_ptr<ulvi_api::SwaggerUlvicore> MessageStore::chooseClient() const {
  auto client = options_.client ? options_.client() : nullptr;
  if (!client) throw std::runtime_error("ULVICore client not available");
  return client;
}

// A linear search that gives null for an unknown id. addOrUpdateMessageFromDto takes that as the
// cue to add a message, while dismissMessage and track just skip their local change.
MessageStore::MessagePtr MessageStore::findMessage(const std::string& messageId) const {
  for (const auto& message : observableMessages_.peek())
    if (message->messageId() == messageId) return message;
  return nullptr;
}

bool MessageStore::belongsToCurrentOrganization(const ObservableMessage& message,
                                                const ObservableOrganization& org) const {
  const auto& type = message.scopeEntityType();
  if (!type) return false;
  const std::string kind = lower(*type);
  const std::string id = message.scopeEntityId().value_or(std::string());
  if (kind == "organization") {
    if (!message.scopeEntityId()) return false;
    // The scope id may hold either the oid or the label. An empty oid is left out of the
    // comparison, otherwise a message with an empty scope id would match an organization that has
    // no oid yet.
    return !org.oid().empty() ? id == org.oid() || id == org.organizationLabel() : id == org.organizationLabel();
  }
  if (kind == "room") {
    for (const auto& room : org.rooms())
      if (room && room->oid() == id) return true;
    return false;
  }
  if (kind == "roomset") {
    auto roomsets = org.roomSets();
    if (!roomsets) return false;
    for (const auto& roomset : *roomsets)
      if (roomset && roomset->oid() == id) return true;
    return false;
  }
  // A message with any other scope type is in no organization's list, though it still counts as
  // active. A new scope type needs its own branch above.
  return false;
}

base::async::Task<void> MessageStore::fetchMessages() {
  logger().debug("🔍 MessageStore - Starting fetchMessages()");
  messageAction("fetchMessages", [&] {
    isLoading_.set(true);
    errorMessage_.set(std::nullopt);
  });
  // The exception is kept and handled after the block, so success and failure both reach the end,
  // where isLoading_ is reset.
  std::exception_ptr failure;
  try {
    auto client = chooseClient();
    // Taken before the request is awaited and passed on with each record, so the messages are tied
    // to the instance that answered, even if chooseClient would pick another by then.
    const std::string baseUrl = client->client()->baseUrl();
    logger().debug("🔍 MessageStore - client: " + baseUrl);
    const std::optional<std::string> language = options_.language ? options_.language() : std::nullopt;
    // The organization is a tracked read. Untracked, it does not make an observer that starts a
    // fetch depend on the organization. Without an organization the request carries no label.
    const std::optional<std::string> label = base::rx::untracked([&]() -> std::optional<std::string> {
      auto org = options_.currentOrganization ? options_.currentOrganization() : nullptr;
      return org ? std::optional<std::string>(org->organizationLabel()) : std::nullopt;
    });
    auto response = co_await client->messageGetText(label, language);
    if (!response.isSuccessful() || !response.body) {
      throw std::runtime_error("Failed to fetch messages: " + response.error.value_or(response.bodyString));
    }
    // Record by record: a message that does not read keeps its held copy, the others are shown.
    auto list = ulvi::wire::readRecordList<ulvicore::MessageDto>(*response.body, {"data", "Messages"});
    for (const auto& line : list.skipped)
      logger().apiError("MessageStore: message left out, its held one kept: ", line);
    for (const auto& line : list.absentFlags) logger().apiError("MessageStore: flag read as absent: ", line);
    std::vector<ulvicore::MessageDto> records = std::move(list.records);
    // This adds and updates but does not remove: a held message that the answer lacks stays in the
    // list.
    messageAction("fetchMessages", [&] {
      for (const auto& record : records) addOrUpdateMessageFromDto(record, baseUrl);
    });
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // The messages held stay as they were.
    const std::string text = base::async::describeError(failure);
    messageAction("fetchMessages", [&] { errorMessage_.set(text); });
    logger().apiError("Error fetching messages", failure);
  }
  messageAction("fetchMessages", [&] { isLoading_.set(false); });
  logger().debug("🔍 MessageStore - Finished fetchMessages(), total messages: " +
                 std::to_string(observableMessages_.peek().size()));
}

void MessageStore::addOrUpdateMessageFromDto(const ulvicore::MessageDto& record, const std::string& sourceUrl) {
  // Without an id the record could not be matched with its held copy on the next fetch, so it is
  // dropped.
  if (!record.id) return;
  messageAction("addOrUpdateMessageFromDto", [&] {
    MessagePtr message = findMessage(*record.id);
    if (!message) {
      message = std::make_shared<ObservableMessage>();
      observableMessages_.push_back(message);
    }
    message->updateFromMessageDto(record, sourceUrl);
    // This only logs. The message stays in the list, and offersAction applies the same link check
    // when asked whether the action can be offered.
    if (message->actionType() && isLinkAction(*message) && !safeActionLink(*message)) {
      logger().debug("MessageStore: message " + *record.id + " keeps no action: its link is not an http(s) URL");
    }
    // With no local watches there is nothing to correct, and a counter keeps the value it has
    // after the update.
    if (locallyWatched_.empty()) return;
    auto& unwatched = message->unwatchedAlertIds();
    // The server may still list an alert that was watched here a moment ago. With a, b and c
    // listed and b watched here, b is taken out, `removed` is 1, and a counter message is then set
    // to 2.
    const std::size_t removed =
        unwatched.removeWhere([&](const std::string& id) { return locallyWatched_.count(id) != 0; });
    if (removed > 0) {
      logger().debug("[BOLD] re-applied " + std::to_string(removed) + " locally watched IDs after fetch");
    }
    // The counter follows the length of the list even if nothing was removed, so the two agree
    // whenever local watches exist.
    if (isCounter(*message)) {
      message->setCounterValue(static_cast<std::int64_t>(unwatched.peek().size()));
      logger().debug("[BOLD] counter synced to unwatchedAlertIds.length: " + std::to_string(unwatched.peek().size()));
    }
    // The server has caught up with the watches it no longer lists in this message.
    const auto& listed = record.unwatchedAlertIds;
    for (auto it = locallyWatched_.begin(); it != locallyWatched_.end();) {
      // erase returns the next position, so the iterator is advanced by hand only when the id is
      // kept.
      if (std::find(listed.begin(), listed.end(), *it) == listed.end()) {
        it = locallyWatched_.erase(it);
      } else {
        ++it;
      }
    }
  });
}

base::async::Task<void> MessageStore::dismissMessage(std::string messageId) {
  try {
    auto client = chooseClient();
    auto response = co_await client->messageMessageIdDismissPost(messageId);
    if (!response.isSuccessful()) {
      throw std::runtime_error("Failed to dismiss message: " + response.error.value_or(response.bodyString));
    }
    // Marked only after the server has accepted, so a failed request leaves the message active. It
    // is looked up after the await because the list may have been cleared meanwhile; an unknown id
    // is then no error.
    if (auto message = findMessage(messageId)) message->markDismissed();
    logger().debug("✅ Message dismissed: " + messageId);
  } catch (...) {
    logger().apiError("Error dismissing message " + messageId, std::current_exception());
    throw;
  }
}

// The shared path of trackImpression and trackClick: it raises the local count, then reports
// through `send`. The count stays raised if the report fails, and no exception reaches the caller.
// The parameters are taken by value because the coroutine still uses them after it has been
// suspended.
template <class Send>
base::async::Task<void> MessageStore::track(std::string messageId, bool click, Send send) {
  const char* what = click ? "click" : "impression";
  try {
    // Chosen before the counting, so without a client the local count does not move either.
    auto client = chooseClient();
    if (auto message = findMessage(messageId)) {
      if (click) {
        message->incrementClickCount();
      } else {
        message->incrementImpressionCount();
      }
    }
    const bool ok = co_await send(client, messageId);
    if (!ok) logger().debug(std::string("Failed to track ") + what + " for message " + messageId);
  } catch (...) {
    logger().apiError(std::string("Error tracking ") + what + " for message " + messageId, std::current_exception());
  }
}

base::async::Task<void> MessageStore::trackImpression(std::string messageId) {
  // The lambda captures nothing and takes its arguments by value, so its coroutine keeps the
  // client and the id alive by itself while the request runs.
  return track(std::move(messageId), false,
               [](std::shared_ptr<ulvi_api::SwaggerUlvicore> client, std::string id) -> base::async::Task<bool> {
                 auto response = co_await client->messageMessageIdTrackImpressionPost(std::move(id));
                 co_return response.isSuccessful();
               });
}

base::async::Task<void> MessageStore::trackClick(std::string messageId) {
  return track(std::move(messageId), true,
               [](std::shared_ptr<ulvi_api::SwaggerUlvicore> client, std::string id) -> base::async::Task<bool> {
                 auto response = co_await client->messageMessageIdClickPost(std::move(id));
                 co_return response.isSuccessful();
               });
}

// Finds messages scoped directly to the room; those of its organization or of a roomset containing
// it are not included. A message without a scope id never matches, since an empty optional equals
// no string, not even an empty one.
MessageStore::MessageList MessageStore::getMessagesForEntity(const std::string& roomId) const {
  MessageList out;
  for (const auto& message : activeMessages_.get()) {
    const auto& type = message->scopeEntityType();
    if (type && lower(*type) == "room" && message->scopeEntityId() == roomId) out.push_back(message);
  }
  return out;
}

// An alert listed by several active messages appears once. Inactive messages do not contribute.
std::set<std::string> MessageStore::getAllUnwatchedAlertIds() const {
  std::set<std::string> out;
  for (const auto& message : activeMessages_.get())
    for (const auto& id : message->unwatchedAlertIds()) out.insert(id);
  return out;
}

void MessageStore::markAlertAsWatched(const std::string& alertId) {
  logger().debug("[BOLD] markAlertAsWatched(" + alertId + ")");
  messageAction("markAlertAsWatched", [&] {
    // A copy, so the loop runs over a fixed list while the messages in it change.
    const MessageList active = activeMessages_.get();
    // Remembered even when no message lists the alert now, so that a later fetch which brings it
    // in has it taken out again.
    locallyWatched_.insert(alertId);
    for (const auto& message : active) {
      // The counter is lowered only where the id was really removed, so marking the same alert
      // twice does not count it down twice.
      if (!message->unwatchedAlertIds().peek().empty() && message->unwatchedAlertIds().remove(alertId)) {
        const auto& counter = message->counterValue();
        // Counts down one step and stops at zero: 3 becomes 2, while 0 or a missing value is left
        // alone.
        if (isCounter(*message) && counter && *counter >= 1) {
          const std::int64_t next = *counter - 1;
          message->setCounterValue(next);
          logger().debug("[BOLD] marked watched, counter: " + std::to_string(next));
        }
      }
    }
  });
}

void MessageStore::clear() {
  messageAction("clear", [&] {
    observableMessages_.clear();
    errorMessage_.set(std::nullopt);
  });
  // A plain set that is not observable, so it is cleared outside the action. Left filled, it would
  // strip alerts watched in the ended session from the messages of the next one.
  locallyWatched_.clear();
}

std::optional<std::string> MessageStore::safeActionLink(const ObservableMessage& message) {
  if (!isLinkAction(message)) return std::nullopt;
  const auto& data = message.actionData();
  if (!data || data->empty()) return std::nullopt;
  const auto origin = base::net::parseOrigin(*data);
  // A host is required and the scheme must be http or https, so a relative path or a file or
  // script link yields none.
  if (!origin || origin->host.empty() || (origin->scheme != "http" && origin->scheme != "https")) return std::nullopt;
  // Control characters and blanks have no place in a link a browser is asked to open.
  if (std::any_of(data->begin(), data->end(), [](unsigned char c) { return c <= 0x20 || c == 0x7F; })) {
    // Bytes from 0x80 up, as in UTF-8 text, are let through. That relies on `c` being unsigned: as
    // negative signed values they would be refused too.
    return std::nullopt;
  }
  return *data;
}

bool MessageStore::offersAction(const ObservableMessage& message) {
  const auto& type = message.actionType();
  if (!type || type->empty()) return false;
  // Action types other than links pass without a look at their data; only a link can be refused
  // for what it holds.
  return !isLinkAction(message) || safeActionLink(message).has_value();
}

// Lists appear as their sizes and an absent error as "null", so message contents do not get into
// the text, except through the error message itself.
std::string MessageStore::toString() const {
  return "observableMessages: " + std::to_string(observableMessages_.peek().size()) +
         ",\nisLoading: " + (isLoading_.peek() ? "true" : "false") +
         ",\nerrorMessage: " + errorMessage_.peek().value_or("null") +
         ",\nactiveMessages: " + std::to_string(activeMessageCount()) +
         ",\ncurrentOrganizationMessages: " + std::to_string(currentOrganizationMessages().size()) +
         ",\nmessagesBySeverity: " + std::to_string(messagesBySeverity().size()) +
         ",\nactiveMessageCount: " + std::to_string(activeMessageCount()) +
         ",\nhighSeverityMessageCount: " + std::to_string(highSeverityMessageCount()) + "\n    ";
}

void registerMessageStore(di::ServiceLocator& locator) {
  // The factory runs when the store is first asked for and holds the locator by reference, so the
  // locator must still exist then.
  locator.registerLazySingletonIfAbsent<MessageStore>([&locator] {
    MessageStore::Options options;
    auto api = locator.tryGet<api::KarvoApiService>();
    // The instance is chosen anew at each call, so a broker that appears or goes away is noticed
    // by the next request. Null makes chooseClient throw.
    options.client = [api]() -> std::shared_ptr<ulvi_api::SwaggerUlvicore> {
      if (!api) return nullptr;
      if (auto broker = api->broker()) return broker;
      return api->logistic();
    };
    auto fleet = locator.tryGet<CurrentOrganizationInterface>();
    options.currentOrganization = [fleet]() { return fleet ? fleet->currentOrganization() : nullptr; };
    // Looked up at each call through the current locator, unlike the services captured around it,
    // so a language store registered later is still found.
    options.language = []() -> std::optional<std::string> {
      auto store = di::ServiceLocator::current().tryGet<LanguageStoreInterface>();
      if (!store) return std::nullopt;
      return store->locale();
    };
    auto tokens = locator.tryGet<TokenStore>();
    // Without a token store sessionOpen stays unset, the constructor creates no reaction, and the
    // store is emptied only by a direct call of clear.
    if (tokens) options.sessionOpen = [tokens] { return !tokens->users().empty(); };
    return std::make_shared<MessageStore>(std::move(options));
  });
}

}  // namespace ulvi
