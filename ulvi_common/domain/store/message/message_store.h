#pragma once

// MessageStore: the organization messages of the core server (banners and notices scoped to an
// organization, a care unit or a room, and counters of alerts nobody has watched yet). It fetches them from
// the broker instance (else the logistic one), decides which are active and where they belong, reports
// impressions, clicks and dismissals, and keeps counter messages in step when an alert is watched here.
//
// Messages stay across organization changes (scoping decides what is shown) and are cleared, with the
// locally watched alerts, when the session ends. A message whose link action is not an http(s) URL is kept
// but offers no action.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "base/rx/computed.h"
#include "base/rx/disposer.h"
#include "base/rx/observable.h"
#include "base/rx/observable_list.h"

namespace ulvicore {
struct MessageDto;
}
namespace ulvi::ulvi_api {
class SwaggerUlvicore;
}
namespace ulvi::di {
class ServiceLocator;
}

namespace ulvi {

class ObservableMessage;
class ObservableOrganization;

class MessageStore {
 public:
  using MessagePtr = std::shared_ptr<ObservableMessage>;
  using MessageList = std::vector<MessagePtr>;

  struct Options {
    // The core-server client of the broker instance, else the logistic one; null: none available.
    std::function<std::shared_ptr<ulvi_api::SwaggerUlvicore>()> client;
    // Tracked: the current organization, or null.
    std::function<std::shared_ptr<ObservableOrganization>()> currentOrganization;
    // The interface language code, or none.
    std::function<std::optional<std::string>()> language;
    // Tracked: whether a session is open; its end clears the store. Default: always open.
    std::function<bool()> sessionOpen;
  };

  explicit MessageStore(Options options);
  ~MessageStore();
  MessageStore(const MessageStore&) = delete;
  MessageStore& operator=(const MessageStore&) = delete;

  // ---- observable reads ----
  const base::rx::ObservableList<MessagePtr>& observableMessages() const { return observableMessages_; }
  bool isLoading() const { return isLoading_.get(); }
  const std::optional<std::string>& errorMessage() const { return errorMessage_.get(); }
  MessageList activeMessages() const { return activeMessages_.get(); }
  MessageList currentOrganizationMessages() const { return currentOrganizationMessages_.get(); }
  MessageList messagesBySeverity() const { return messagesBySeverity_.get(); }
  std::size_t activeMessageCount() const { return activeMessageCount_.get(); }
  std::size_t highSeverityMessageCount() const { return highSeverityMessageCount_.get(); }

  // ---- operations ----
  // Never fails: a failure ends in errorMessage and the messages held stay.
  base::async::Task<void> fetchMessages();
  void addOrUpdateMessageFromDto(const ulvicore::MessageDto& record, const std::string& sourceUrl);
  // Fails to the caller when the dismissal fails; the message then stays active.
  base::async::Task<void> dismissMessage(std::string messageId);
  base::async::Task<void> trackImpression(std::string messageId);
  base::async::Task<void> trackClick(std::string messageId);
  MessageList getMessagesForEntity(const std::string& roomId) const;
  std::set<std::string> getAllUnwatchedAlertIds() const;
  void markAlertAsWatched(const std::string& alertId);
  // Empties the messages and the locally watched alerts (the session ended).
  void clear();

  // The link a message's "external_link" or "url" action opens: its data when that is an absolute http or
  // https URL, else none.
  static std::optional<std::string> safeActionLink(const ObservableMessage& message);
  // The message has an action type, and, for a link action, a link safeActionLink accepts.
  static bool offersAction(const ObservableMessage& message);

  const std::set<std::string>& locallyWatchedAlerts() const { return locallyWatched_; }
  std::string toString() const;

 private:
  MessagePtr findMessage(const std::string& messageId) const;
  bool belongsToCurrentOrganization(const ObservableMessage& message, const ObservableOrganization& org) const;
  std::shared_ptr<ulvi_api::SwaggerUlvicore> chooseClient() const;
  template <class Send>
  base::async::Task<void> track(std::string messageId, bool click, Send send);

  Options options_;
  std::set<std::string> locallyWatched_;
  base::rx::ObservableList<MessagePtr> observableMessages_{"_MessageStore.observableMessages"};
  base::rx::Observable<bool> isLoading_{false, "_MessageStore.isLoading"};
  base::rx::Observable<std::optional<std::string>> errorMessage_{std::nullopt, "_MessageStore.errorMessage"};
  base::rx::Computed<MessageList> activeMessages_;
  base::rx::Computed<MessageList> currentOrganizationMessages_;
  base::rx::Computed<MessageList> messagesBySeverity_;
  base::rx::Computed<std::size_t> activeMessageCount_;
  base::rx::Computed<std::size_t> highSeverityMessageCount_;
  base::rx::Disposer sessionReaction_;
};

// Registers the store as a lazy singleton over the locator's KarvoApiService and CurrentOrganizationInterface;
// it clears itself when the token store holds no user any more.
void registerMessageStore(di::ServiceLocator& locator);

}  // namespace ulvi
