#pragma once

// ChatStore: the one state holder of the support chat. It lists the user's conversations, holds the active
// conversation with its messages, the typing flags and the unread count, and keeps the active conversation
// live through the chat event stream with a 30 s poll beside it. Every asynchronous operation completes
// normally: failures end in `error`.
//
// A logout or a change of user (the session identity changes) disconnects the stream, cancels the poll and
// typing timers and clears conversations, messages, seen identifiers and the active conversation; answers of
// requests sent before that are dropped, so a shared kiosk never shows the previous user's conversation.
//
// Nothing the users write reaches a log line.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/async/broadcast.h"
#include "base/async/scheduler.h"
#include "base/async/task.h"
#include "base/rx/computed.h"
#include "base/rx/disposer.h"
#include "base/rx/observable.h"
#include "base/rx/observable_list.h"
#include "base/rx/observable_set.h"
#include "ulvi_common/domain/entity/chat/chat_conversation.h"
#include "ulvi_common/domain/entity/chat/chat_message.h"

namespace ulvi::di {
class ServiceLocator;
}

namespace ulvi::chat {
class ChatApiService;
class ChatSSEClient;
struct ChatSSEEvent;
}  // namespace ulvi::chat

namespace ulvi {

class ChatStore {
 public:
  static constexpr base::async::Millis kPollPeriod{30000};
  static constexpr base::async::Millis kTypingTimeout{5000};

  struct Options {
    // Builds the event-stream client of a conversation; default: ChatSSEClient::create.
    std::function<std::shared_ptr<chat::ChatSSEClient>(std::string baseUrl, std::function<std::string()> token)>
        makeStream;
    // Records a usage event (action, category, details), not awaited; default: none.
    std::function<void(std::string action, std::string category, std::string details)> trackUserAction;
    // Tracked: who is logged in (none when nobody is); a change resets the store. Default: the first user
    // of the locator's TokenStore.
    std::function<std::optional<std::string>()> sessionIdentity;
    // The current time as UTC ISO-8601 text, for streamed replies; default: the system clock.
    std::function<std::string()> nowIso;
  };

  explicit ChatStore(std::shared_ptr<chat::ChatApiService> api, Options options = {});
  ~ChatStore();
  ChatStore(const ChatStore&) = delete;
  ChatStore& operator=(const ChatStore&) = delete;

  // ---- observable reads ----
  const base::rx::ObservableList<ChatConversation>& conversations() const { return conversations_; }
  const std::optional<ChatConversation>& activeConversation() const { return activeConversation_.get(); }
  const base::rx::ObservableList<ChatMessage>& messages() const { return messages_; }
  bool isLoading() const { return isLoading_.get(); }
  bool isSending() const { return isSending_.get(); }
  bool isChatOpen() const { return isChatOpen_.get(); }
  const std::optional<std::string>& error() const { return error_.get(); }
  bool isAgentTyping() const { return isAgentTyping_.get(); }
  bool isBotTyping() const { return isBotTyping_.get(); }
  const base::rx::ObservableSet<std::string>& seenMessageIds() const { return seenMessageIds_; }
  const std::optional<std::string>& currentRoute() const { return currentRoute_.get(); }

  bool hasActiveConversation() const { return hasActiveConversation_.get(); }
  bool isWaitingForAgent() const { return isWaitingForAgent_.get(); }
  bool isAgentActive() const { return isAgentActive_.get(); }
  std::int64_t unreadCount() const { return unreadCount_.get(); }

  // ---- operations ----
  base::async::Task<void> loadConversations();
  base::async::Task<void> selectConversation(ChatConversation conversation);
  base::async::Task<void> startNewConversation();
  base::async::Task<void> loadMessages();
  base::async::Task<void> sendMessage(std::string text);
  base::async::Task<void> requestAgent();
  base::async::Task<void> closeConversation();
  base::async::Task<void> rateConversation(int rating, std::optional<std::string> comment);
  void toggleChat();
  void notifyTyping();
  // The page the chat overlay was last built on (kept for the panel; not sent).
  void setCurrentRoute(std::optional<std::string> route);

  // One event of the stream, as one action (the stream's listener; public for the relay bridge and tests).
  void handleSSEEvent(const chat::ChatSSEEvent& event);
  // The session ended or changed: see the header comment.
  void resetSession();

  std::string toString() const;

 private:
  bool current(std::uint64_t epoch) const { return epoch == epoch_; }
  void setError(const std::exception_ptr& failure);
  void addIfNew(const ChatMessage& message);
  void markCurrentMessagesSeen();
  void connectLive();
  void disconnectLive();
  void startPoll();
  base::async::Task<void> pollTick(std::uint64_t epoch);
  void handleStreamDelta(const base::json::Json& data);
  void handleStreamComplete(const base::json::Json& data);
  void track(const std::string& action, const std::string& details);

  std::shared_ptr<chat::ChatApiService> api_;
  Options options_;
  base::async::Scheduler& scheduler_;

  base::rx::ObservableList<ChatConversation> conversations_{"_ChatStore.conversations"};
  base::rx::Observable<std::optional<ChatConversation>> activeConversation_{std::nullopt,
                                                                            "_ChatStore.activeConversation"};
  base::rx::ObservableList<ChatMessage> messages_{"_ChatStore.messages"};
  base::rx::Observable<bool> isLoading_{false, "_ChatStore.isLoading"};
  base::rx::Observable<bool> isSending_{false, "_ChatStore.isSending"};
  base::rx::Observable<bool> isChatOpen_{false, "_ChatStore.isChatOpen"};
  base::rx::Observable<std::optional<std::string>> error_{std::nullopt, "_ChatStore.error"};
  base::rx::Observable<bool> isAgentTyping_{false, "_ChatStore.isAgentTyping"};
  base::rx::Observable<bool> isBotTyping_{false, "_ChatStore.isBotTyping"};
  base::rx::ObservableSet<std::string> seenMessageIds_{"_ChatStore.seenMessageIds"};
  base::rx::Observable<std::optional<std::string>> currentRoute_{std::nullopt, "_ChatStore.currentRoute"};

  base::rx::Computed<bool> hasActiveConversation_;
  base::rx::Computed<bool> isWaitingForAgent_;
  base::rx::Computed<bool> isAgentActive_;
  base::rx::Computed<std::int64_t> unreadCount_;

  // Never set in this system: a send carries no user context.
  std::shared_ptr<chat::ChatSSEClient> stream_;
  base::async::Subscription streamSubscription_;
  base::async::TimerHandle pollTimer_;
  base::async::TimerHandle typingTimer_;
  // Raised by resetSession: work started for an earlier session drops its answers.
  std::uint64_t epoch_ = 0;
  base::rx::Disposer sessionReaction_;
  // Set while the store lives, so detached work that resumes after its destruction stops.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Registers the store as a lazy singleton over the locator's ChatApiService (registered if absent), with
// `options` (the composition root gives it the usage-event recorder).
void registerChatStore(di::ServiceLocator& locator, ChatStore::Options options = {});

}  // namespace ulvi
