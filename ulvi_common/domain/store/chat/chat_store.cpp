/*
 * Answers of the chat API and events of the live stream meet here in one set of observable state,
 * changed inside named actions. Opening the panel loads the list, picks an open conversation,
 * fetches its messages and only then connects the stream and the poll; both feed the same message
 * list, where the message id prevents double entries. Each request coroutine remembers the session
 * epoch before its first await and compares it afterwards, so a reset makes late answers harmless.
 * Failures of user operations are caught and end in the error field, while typing notices, read
 * marks and poll ticks fail silently.
 */
#include "ulvi_common/domain/store/chat/chat_store.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "base/async/errors.h"
#include "base/json/json.h"
#include "base/rx/batch.h"
#include "base/rx/reaction.h"
#include "ulvi_common/data/network/apis/chat/chat_api_service.h"
#include "ulvi_common/data/network/apis/chat/chat_sse_client.h"
#include "ulvi_common/data/network/wire/date_time.h"
#include "ulvi_common/data/sharedpref/token_store.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi {

using base::json::Json;

namespace {

// Runs fn before returning, which the callers rely on: their lambdas capture locals by reference.
// The body is a plain function and cannot await, so coroutines change state in short actions
// between their awaits.
template <class F>
void act(const char* name, F&& fn) {
  base::rx::action(std::string("_ChatStore.") + name, std::forward<F>(fn));
}

// Strips ASCII whitespace at both ends: for "  hi \n" first is 2 and last is 3, so substr(2, 2)
// gives "hi". Text of nothing but whitespace gives an empty string, which sendMessage treats as
// nothing to send.
std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n\f\v");
  return text.substr(first, last - first + 1);
}

// Length as the server's clients count it: UTF-16 code units.
std::size_t utf16Length(const std::string& text) {
  std::size_t units = 0;
  for (unsigned char c : text) {
    // Continuation bytes (10xxxxxx) belong to a character already counted. A lead byte from 0xF0
    // up starts a four-byte sequence, which needs a surrogate pair in UTF-16. So "aé😀" is 7 bytes
    // but 1 + 1 + 2 = 4 units.
    if ((c & 0xC0) == 0x80) continue;
    units += c >= 0xF0 ? 2 : 1;
  }
  return units;
}

// A missing key and a value that is not a string both give nullopt, so event handlers can test
// fields without catching exceptions.
std::optional<std::string> textAt(const Json& data, const char* key) {
  auto it = data.find(key);
  if (it == data.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// Every key with its first letter in lower case, in nested objects; lists are left as they are.
Json lowerFirstKeys(const Json& value) {
  if (!value.is_object()) return value;
  Json out = Json::object();
  for (auto it = value.begin(); it != value.end(); ++it) {
    std::string key = it.key();
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char can hold for non-ASCII bytes.
    if (!key.empty()) key[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(key[0])));
    // If two keys differ only in the case of their first letter, they land on the same key and the
    // one visited later wins.
    out[key] = lowerFirstKeys(it.value());
  }
  return out;
}

std::string systemNowIso() {
  const auto micros =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch());
  return wire::formatDateTime(wire::DateTime{micros.count(), true});
}

// Joins three fields of the first non-null user, with an absent field as an empty part, so a
// change in any one of them yields a different identity and thereby a session reset. Without a
// token store or a user the identity is nullopt, which is how a logout shows.
std::optional<std::string> firstTokenStoreUser() {
  auto tokens = di::ServiceLocator::current().tryGet<TokenStore>();
  if (!tokens) return std::nullopt;
  for (const auto& user : tokens->users().values()) {
    if (!user) continue;
    return user->oid().value_or("") + "|" + user->username().value_or("") + "|" + user->email().value_or("");
  }
  return std::nullopt;
}

// Why a call failed, for the log: the status of a refused request, else the kind of failure. Never the
// text: a refused answer's body may quote the conversation.
std::string failureKind(const std::exception_ptr& failure) {
  // Rethrowing is the way to sort an exception_ptr by type; the specific handlers must stay ahead
  // of the catch-all.
  try {
    std::rethrow_exception(failure);
  } catch (const chat::ChatApiError& e) {
    return "status " + std::to_string(e.status());
  } catch (const base::json::JsonError&) {
    return "answer not JSON";
  } catch (...) {
    return "request failed";
  }
}

}  // namespace

// The computed values capture this and read members declared before them, so the declaration order
// in the class matters. The scheduler is the one current where the store is constructed, and it
// runs both the poll and the typing timer.
ChatStore::ChatStore(std::shared_ptr<chat::ChatApiService> api, Options options)
    : api_(std::move(api)),
      options_(std::move(options)),
      scheduler_(base::async::Scheduler::current()),
      hasActiveConversation_(
          [this] {
            const auto& active = activeConversation_.get();
            // Waiting for an agent or talking to one also counts as active here; only a closed
            // conversation, or none, gives false.
            return active && active->statusEnum() != ConversationStatus::closed;
          },
          "_ChatStore.hasActiveConversation"),
      isWaitingForAgent_(
          [this] {
            const auto& active = activeConversation_.get();
            return active && active->statusEnum() == ConversationStatus::waitingAgent;
          },
          "_ChatStore.isWaitingForAgent"),
      isAgentActive_(
          [this] {
            const auto& active = activeConversation_.get();
            return active && active->statusEnum() == ConversationStatus::agentActive;
          },
          "_ChatStore.isAgentActive"),
      unreadCount_(
          [this]() -> std::int64_t {
            // Once messages are held, the count comes from them: with one customer message and two
            // bot messages, one of those seen, the result is 1. The server's own figure is used
            // only while the list is empty, for example before the messages have loaded, and an
            // absent figure counts as 0.
            if (!messages_.empty()) {
              return std::count_if(messages_.begin(), messages_.end(), [this](const ChatMessage& m) {
                return m.senderTypeEnum() != MessageSenderType::customer && !seenMessageIds_.contains(m.id);
              });
            }
            const auto& active = activeConversation_.get();
            return active ? active->unreadForCustomer.value_or(0) : 0;
          },
          "_ChatStore.unreadCount") {
  if (!options_.makeStream) {
    options_.makeStream = [](std::string baseUrl, std::function<std::string()> token) {
      return chat::ChatSSEClient::create(std::move(baseUrl), std::move(token));
    };
  }
  // The defaults must be in place before the reaction below is created, because its expression
  // calls sessionIdentity and an empty std::function would throw.
  if (!options_.sessionIdentity) options_.sessionIdentity = firstTokenStoreUser;
  if (!options_.nowIso) options_.nowIso = systemNowIso;
  sessionReaction_ =
      base::rx::reaction([this] { return options_.sessionIdentity(); }, [this] { resetSession(); },
                         base::rx::ReactionOptions<std::optional<std::string>>{.name = "_ChatStore.sessionIdentity"});
}

// The reaction goes first so that no session change can reset the store during teardown. The
// stream listener and the timers hold a raw this, hence they are cancelled before the members are
// destroyed.
ChatStore::~ChatStore() {
  *alive_ = false;
  sessionReaction_.dispose();
  disconnectLive();
  typingTimer_.cancel();
}

// The described text goes to the observable error for display; log lines use failureKind instead,
// since the description may be more than a log should hold.
void ChatStore::setError(const std::exception_ptr& failure) {
  const std::string text = base::async::describeError(failure);
  act("setError", [&] { error_.set(text); });
}

// Recording is optional and may not disturb the chat: an exception from the recorder is swallowed
// with a debug line. Callers pass the conversation id and a length, never the message text.
void ChatStore::track(const std::string& action, const std::string& details) {
  if (!options_.trackUserAction) return;
  try {
    options_.trackUserAction(action, "chat", details);
  } catch (...) {
    logger().debug("ChatStore: usage event not recorded: " + action);
  }
}

void ChatStore::setCurrentRoute(std::optional<std::string> route) {
  // The landing pages' locations carry one-time tokens in their query: those never reach the chat.
  if (route && route->starts_with("/app/sessions/")) route = route->substr(0, route->find('?'));
  act("setCurrentRoute", [&] { currentRoute_.set(std::move(route)); });
}

base::async::Task<void> ChatStore::loadConversations() {
  // The epoch has to be read before the first await; read later, it would already be that of a new
  // session and the stale answer would pass the check.
  const std::uint64_t epoch = epoch_;
  act("loadConversations", [&] {
    isLoading_.set(true);
    error_.set(std::nullopt);
  });
  std::exception_ptr failure;
  try {
    auto list = co_await api_->getMyConversations();
    if (!current(epoch)) co_return;
    std::optional<ChatConversation> open;
    act("loadConversations", [&] {
      // The first conversation in the server's order that is not closed gets opened. It is copied
      // out because the list is moved into the store right after the loop. If all are closed, the
      // active conversation is left as it was.
      for (const auto& c : list) {
        if (c.statusEnum() != ConversationStatus::closed) {
          open = c;
          break;
        }
      }
      conversations_.replaceAll(std::move(list));
    });
    if (open) co_await selectConversation(*open);
  } catch (...) {
    failure = std::current_exception();
  }
  // A stale operation leaves without touching isLoading: resetSession has cleared it already, and
  // by now it may belong to a load of the new session.
  if (!current(epoch)) co_return;
  if (failure) {
    logger().debug("ChatStore: loading the conversations failed (" + failureKind(failure) + ")");
    setError(failure);
  }
  act("loadConversations", [&] { isLoading_.set(false); });
}

// The conversation becomes active first because loadMessages takes the id from there. The stream
// is connected after the load, even after a failed one, so that live updates can still fill the
// list.
base::async::Task<void> ChatStore::selectConversation(ChatConversation conversation) {
  const std::uint64_t epoch = epoch_;
  act("selectConversation", [&] { activeConversation_.set(std::move(conversation)); });
  co_await loadMessages();
  if (!current(epoch)) co_return;
  connectLive();
  if (isChatOpen_.peek()) markCurrentMessagesSeen();
}

base::async::Task<void> ChatStore::startNewConversation() {
  const std::uint64_t epoch = epoch_;
  act("startNewConversation", [&] {
    isLoading_.set(true);
    error_.set(std::nullopt);
  });
  std::exception_ptr failure;
  try {
    ChatConversation created = co_await api_->createConversation(std::nullopt);
    if (!current(epoch)) co_return;
    // One action switches the conversation and empties the list, so the former messages are not
    // shown under the new conversation. The new entry goes to the front of the list.
    act("startNewConversation", [&] {
      activeConversation_.set(created);
      messages_.clear();
      conversations_.insert(0, created);
    });
    co_await loadMessages();
    if (!current(epoch)) co_return;
    connectLive();
    if (isChatOpen_.peek()) markCurrentMessagesSeen();
  } catch (...) {
    failure = std::current_exception();
  }
  if (!current(epoch)) co_return;
  if (failure) {
    logger().debug("ChatStore: creating a conversation failed (" + failureKind(failure) + ")");
    setError(failure);
  }
  act("startNewConversation", [&] { isLoading_.set(false); });
}

base::async::Task<void> ChatStore::loadMessages() {
  const std::uint64_t epoch = epoch_;
  // A copy, not a reference: the active conversation can be replaced or cleared while the request
  // is under way.
  const auto active = activeConversation_.peek();
  if (!active) co_return;
  std::exception_ptr failure;
  try {
    auto list = co_await api_->getMessages(active->id);
    if (!current(epoch)) co_return;
    act("loadMessages", [&] { messages_.replaceAll(std::move(list)); });
  } catch (...) {
    failure = std::current_exception();
  }
  // An answer that does not decode leaves the messages held as they are.
  if (failure && current(epoch)) {
    logger().debug("ChatStore: loading the messages failed (" + failureKind(failure) + ")");
    setError(failure);
  }
}

// The same message can arrive both in the answer to a send and over the stream; whichever comes
// first is kept and the later one is ignored. The scan is linear in the number of held messages.
// Callers run it inside their own action.
void ChatStore::addIfNew(const ChatMessage& message) {
  const auto& held = messages_.peek();
  if (std::any_of(held.begin(), held.end(), [&](const ChatMessage& m) { return m.id == message.id; })) return;
  messages_.push_back(message);
}

base::async::Task<void> ChatStore::sendMessage(std::string text) {
  const std::uint64_t epoch = epoch_;
  const auto active = activeConversation_.peek();
  const std::string content = trimmed(text);
  // With no active conversation or only whitespace this ends before any flag is raised, so there
  // is nothing to lower again.
  if (!active || content.empty()) co_return;
  track("chatbot_send_message", "conversation=" + active->id + " len=" + std::to_string(utf16Length(content)));
  act("sendMessage", [&] {
    isSending_.set(true);
    error_.set(std::nullopt);
    // The bot typing flag goes up only in the plain active status; while waiting for an agent or
    // talking to one, no bot reply is announced.
    if (active->statusEnum() == ConversationStatus::active) isBotTyping_.set(true);
  });
  std::exception_ptr failure;
  try {
    // The page the user is on is the message's context.
    auto answer = co_await api_->sendMessage(active->id, content, currentRoute_.peek());
    if (!current(epoch)) co_return;
    act("sendMessage", [&] {
      // Either message may be absent from the answer. The customer's goes in first so that the
      // reply follows it in the list.
      if (answer.customerMessage) addIfNew(*answer.customerMessage);
      if (answer.botMessage) addIfNew(*answer.botMessage);
    });
  } catch (...) {
    failure = std::current_exception();
  }
  if (!current(epoch)) co_return;
  if (failure) {
    logger().debug("ChatStore: sending a message failed (" + failureKind(failure) + ")");
    setError(failure);
  }
  // Runs after success and failure alike, otherwise a failed send would leave the panel in its
  // sending state.
  act("sendMessage", [&] {
    isSending_.set(false);
    isBotTyping_.set(false);
  });
}

// The conversation in the answer replaces the active one, and its status drives isWaitingForAgent
// and isAgentActive. On failure the old one stays and only the error is set.
base::async::Task<void> ChatStore::requestAgent() {
  const std::uint64_t epoch = epoch_;
  const auto active = activeConversation_.peek();
  if (!active) co_return;
  track("chatbot_request_agent", "conversation=" + active->id);
  std::exception_ptr failure;
  try {
    ChatConversation updated = co_await api_->requestAgent(active->id);
    if (!current(epoch)) co_return;
    act("requestAgent", [&] { activeConversation_.set(std::move(updated)); });
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure && current(epoch)) setError(failure);
}

base::async::Task<void> ChatStore::closeConversation() {
  const std::uint64_t epoch = epoch_;
  const auto active = activeConversation_.peek();
  if (!active) co_return;
  std::exception_ptr failure;
  try {
    ChatConversation closed = co_await api_->closeConversation(active->id);
    if (!current(epoch)) co_return;
    act("closeConversation", [&] { activeConversation_.set(std::move(closed)); });
    // Live updates stop only once the server has confirmed the close; a failed request keeps the
    // stream and poll running. The closed conversation stays active with its messages held, but
    // hasActiveConversation turns false.
    disconnectLive();
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure && current(epoch)) setError(failure);
}

// Follows the pattern of requestAgent: the answer replaces the active conversation. The rating is
// passed on without a range check here.
base::async::Task<void> ChatStore::rateConversation(int rating, std::optional<std::string> comment) {
  const std::uint64_t epoch = epoch_;
  const auto active = activeConversation_.peek();
  if (!active) co_return;
  std::exception_ptr failure;
  try {
    ChatConversation rated = co_await api_->rateConversation(active->id, rating, std::move(comment));
    if (!current(epoch)) co_return;
    act("rateConversation", [&] { activeConversation_.set(std::move(rated)); });
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure && current(epoch)) setError(failure);
}

void ChatStore::toggleChat() {
  act("toggleChat", [&] {
    isChatOpen_.set(!isChatOpen_.peek());
    const bool open = isChatOpen_.peek();
    // A closed conversation still counts as present here, so reopening the panel shows it again
    // without a reload. When a load is started, selectConversation marks the messages seen once
    // they have arrived.
    if (open && !activeConversation_.peek()) loadConversations().detach();
    if (open) markCurrentMessagesSeen();
    const auto& active = activeConversation_.peek();
    track(open ? "chatbot_open" : "chatbot_close", "conversation=" + (active ? active->id : std::string("none")));
  });
}

void ChatStore::notifyTyping() {
  const auto active = activeConversation_.peek();
  if (!active) return;
  // The lambda captures nothing and takes its values as parameters, so the coroutine frame owns
  // them. The detached call can therefore outlive both this function and the store; captures would
  // die with the temporary lambda.
  [](std::shared_ptr<chat::ChatApiService> api, std::string id) -> base::async::Task<void> {
    try {
      co_await api->sendTyping(std::move(id));
    } catch (...) {
      // The typing notice is a courtesy: its failure changes nothing.
    }
  }(api_, active->id)
                                                                       .detach();
}

// The local marks are set at once, so the unread count drops without waiting for the server.
// Customer messages are marked too, which has no effect because unreadCount skips them.
void ChatStore::markCurrentMessagesSeen() {
  act("_markCurrentMessagesSeen", [&] {
    for (const auto& m : messages_.peek()) seenMessageIds_.insert(m.id);
  });
  const auto active = activeConversation_.peek();
  if (!active) return;
  [](std::shared_ptr<chat::ChatApiService> api, std::string id) -> base::async::Task<void> {
    try {
      co_await api->markReadAsCustomer(std::move(id));
    } catch (...) {
      // The read mark is the server's unread count only; the next one corrects it.
    }
  }(api_, active->id)
                                                                       .detach();
}

void ChatStore::connectLive() {
  // Ends any earlier stream and poll first, so at most one of each runs for the store.
  disconnectLive();
  stream_ = options_.makeStream(api_->baseUrl(), api_->tokenProvider());
  // Listening starts before connect so that no early event is lost. If the stream gives up,
  // startPoll replaces the timer and the next tick comes a full period later.
  streamSubscription_ = stream_->events().listen([this](const chat::ChatSSEEvent& event) { handleSSEEvent(event); },
                                                 // Given up: the poll alone keeps the conversation current.
                                                 [this](std::exception_ptr) { startPoll(); });
  stream_->connect().detach();
  startPoll();
}

void ChatStore::disconnectLive() {
  // The subscription is cancelled before the stream is disposed, so nothing the disposal emits
  // reaches the handlers. The exchange empties stream_ first, which makes repeated calls harmless.
  // The typing timer is not touched here.
  streamSubscription_.cancel();
  if (auto stream = std::exchange(stream_, nullptr)) stream->dispose();
  pollTimer_.cancel();
}

void ChatStore::startPoll() {
  pollTimer_.cancel();
  std::weak_ptr<bool> alive = alive_;
  pollTimer_ = scheduler_.every(kPollPeriod, [this, alive] {
    if (alive.expired()) return;
    // The epoch is read at each tick, so a poll started later in a new session works with that
    // session's number.
    pollTick(epoch_).detach();
  });
}

base::async::Task<void> ChatStore::pollTick(std::uint64_t epoch) {
  // Held in the coroutine frame, so it can be tested after an await even when the store is gone.
  // That test must come before current(), which reads a member.
  std::weak_ptr<bool> alive = alive_;
  const auto active = activeConversation_.peek();
  if (!active) co_return;
  try {
    auto list = co_await api_->getMessages(active->id);
    if (alive.expired() || !current(epoch)) co_return;
    // Length is the only sign of change: 4 held and 5 received replaces the list, while 5 and 5
    // leaves it alone and spares the observers an update.
    if (list.size() != messages_.peek().size()) {
      act("poll", [&] { messages_.replaceAll(std::move(list)); });
      if (isChatOpen_.peek()) markCurrentMessagesSeen();
    }
    auto conversations = co_await api_->getMyConversations();
    if (alive.expired() || !current(epoch)) co_return;
    // Read again because the active conversation may have changed during the two requests. Only
    // the matching entry is taken from the answer; the conversation list itself is not replaced.
    const auto now = activeConversation_.peek();
    if (!now) co_return;
    for (const auto& c : conversations) {
      if (c.id == now->id) {
        act("poll", [&] { activeConversation_.set(c); });
        break;
      }
    }
  } catch (...) {
    // A failed tick is silent; the next one runs as usual.
  }
}

void ChatStore::handleSSEEvent(const chat::ChatSSEEvent& event) {
  // A return inside this lambda drops the event but still ends the action normally. Event types
  // not named below are ignored.
  act("_handleSSEEvent", [&] {
    const auto& active = activeConversation_.peek();
    if (event.type == "chat:stream_delta") {
      handleStreamDelta(event.data);
    } else if (event.type == "chat:stream_complete") {
      handleStreamComplete(event.data);
    } else if (event.type == "chat:message") {
      ChatMessage message;
      try {
        message = ChatMessage::fromJson(event.data);
      } catch (const std::exception&) {
        logger().sse("ChatStore: dropped a chat:message event whose data is not a message");
        return;
      }
      if (!active || message.conversationId != active->id) return;
      addIfNew(message);
      // An arrived message ends the typing display for both sides. A pending typing timer may
      // still fire later and merely sets the same flags to false.
      isAgentTyping_.set(false);
      isBotTyping_.set(false);
      if (isChatOpen_.peek()) seenMessageIds_.insert(message.id);
    } else if (event.type == "chat:conversation_update") {
      ChatConversation conversation;
      try {
        conversation = ChatConversation::fromJson(event.data);
      } catch (const std::exception&) {
        logger().sse("ChatStore: dropped a chat:conversation_update event whose data is not a conversation");
        return;
      }
      if (active && conversation.id == active->id) activeConversation_.set(conversation);
      const auto& list = conversations_.peek();
      // Updates the entry in place so that the list keeps its order; a conversation not in the
      // list is not added.
      for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].id == conversation.id) {
          conversations_.set(i, conversation);
          break;
        }
      }
    } else if (event.type == "chat:typing") {
      const auto sender = textAt(event.data, "senderType");
      const auto conversationId = textAt(event.data, "conversationId");
      // A missing conversationId is nullopt, which never equals a string, so such an event is
      // dropped like one for another conversation.
      if (!active || conversationId != active->id) return;
      if (sender == "agent") isAgentTyping_.set(true);
      if (sender == "bot") isBotTyping_.set(true);
      std::weak_ptr<bool> alive = alive_;
      // One timer serves both flags: no event says that typing has stopped, so after five seconds
      // both are lowered.
      typingTimer_ = scheduler_.after(kTypingTimeout, [this, alive] {
        if (alive.expired()) return;
        act("typingTimeout", [&] {
          isAgentTyping_.set(false);
          isBotTyping_.set(false);
        });
      });
    }
  });
}

// Builds a reply piece by piece under the stream id, which serves as the message id until
// handleStreamComplete brings the real one. Deltas "Hel" and "lo" first add a message "Hel", then
// replace it with "Hello".
void ChatStore::handleStreamDelta(const Json& data) {
  const auto streamId = textAt(data, "streamId");
  const auto delta = textAt(data, "delta");
  const auto conversationId = textAt(data, "conversationId");
  const auto& active = activeConversation_.peek();
  if (!streamId || !delta || !active || conversationId != active->id) return;
  const auto& held = messages_.peek();
  auto it = std::find_if(held.begin(), held.end(), [&](const ChatMessage& m) { return m.id == *streamId; });
  if (it == held.end()) {
    ChatMessage message;
    message.id = *streamId;
    message.conversationId = active->id;
    message.senderType = 1;
    message.content = *delta;
    message.createdAt = options_.nowIso();
    messages_.push_back(std::move(message));
  } else {
    // A new message is built because the held list is read-only and observers are notified through
    // set. The creation time stays that of the first piece.
    ChatMessage grown;
    grown.id = it->id;
    grown.conversationId = it->conversationId;
    grown.senderType = it->senderType;
    grown.createdAt = it->createdAt;
    grown.content = it->content + *delta;
    messages_.set(static_cast<std::size_t>(it - held.begin()), std::move(grown));
  }
  isBotTyping_.set(false);
  if (isChatOpen_.peek()) seenMessageIds_.insert(*streamId);
}

void ChatStore::handleStreamComplete(const Json& data) {
  const auto streamId = textAt(data, "streamId");
  auto messageIt = data.find("message");
  if (!streamId || messageIt == data.end() || !messageIt->is_object()) return;
  ChatMessage final;
  try {
    // This event's message may carry keys such as "SenderType"; they are turned into "senderType"
    // before fromJson reads them.
    final = ChatMessage::fromJson(lowerFirstKeys(*messageIt));
  } catch (const std::exception&) {
    logger().sse("ChatStore: dropped a chat:stream_complete event whose message is not readable");
    return;
  }
  const auto& held = messages_.peek();
  auto it = std::find_if(held.begin(), held.end(), [&](const ChatMessage& m) { return m.id == *streamId; });
  // The final message takes the streamed one's place, so its position in the list holds. The
  // stream id no longer names a message and leaves the seen set; the real id is marked seen below
  // only if the panel is open.
  if (it != held.end()) {
    messages_.set(static_cast<std::size_t>(it - held.begin()), final);
    seenMessageIds_.erase(*streamId);
  } else {
    // No delta was held for this stream, so the message is appended unless its id is already
    // there.
    addIfNew(final);
  }
  if (isChatOpen_.peek()) seenMessageIds_.insert(final.id);
}

void ChatStore::resetSession() {
  // From here on, current() is false for every operation begun earlier. Those operations no longer
  // reach their own cleanup, which is why the loading and sending flags are lowered below. The
  // open panel and the current route survive the reset.
  ++epoch_;
  disconnectLive();
  typingTimer_.cancel();
  act("resetSession", [&] {
    conversations_.clear();
    messages_.clear();
    seenMessageIds_.clear();
    activeConversation_.set(std::nullopt);
    isAgentTyping_.set(false);
    isBotTyping_.set(false);
    isLoading_.set(false);
    isSending_.set(false);
    error_.set(std::nullopt);
  });
  logger().debug("ChatStore: session changed, support chat cleared");
}

// Gives counts, identifiers and flags only; the error appears as "set" or "null" because its text
// could quote a server answer.
std::string ChatStore::toString() const {
  const auto& active = activeConversation_.peek();
  auto flag = [](bool v) { return std::string(v ? "true" : "false"); };
  return "conversations: " + std::to_string(conversations_.peek().size()) +
         ",\nactiveConversation: " + (active ? active->id : std::string("null")) +
         ",\nmessages: " + std::to_string(messages_.peek().size()) + ",\nisLoading: " + flag(isLoading_.peek()) +
         ",\nisSending: " + flag(isSending_.peek()) + ",\nisChatOpen: " + flag(isChatOpen_.peek()) +
         ",\nerror: " + (error_.peek() ? std::string("set") : std::string("null")) +
         ",\nisAgentTyping: " + flag(isAgentTyping_.peek()) + ",\nisBotTyping: " + flag(isBotTyping_.peek()) +
         ",\nseenMessageIds: " + std::to_string(seenMessageIds_.peek().size()) +
         ",\nhasActiveConversation: " + flag(hasActiveConversation()) +
         ",\nisWaitingForAgent: " + flag(isWaitingForAgent()) + ",\nisAgentActive: " + flag(isAgentActive()) +
         ",\nunreadCount: " + std::to_string(unreadCount()) + "\n    ";
}

// The factory runs at first use and holds the locator by reference, so the locator must outlive
// the registration. If a ChatStore is already registered, that registration stays and these
// options have no effect.
void registerChatStore(di::ServiceLocator& locator, ChatStore::Options options) {
  chat::registerChatApiService(locator);
  locator.registerLazySingletonIfAbsent<ChatStore>([&locator, options = std::move(options)] {
    return std::make_shared<ChatStore>(locator.get<chat::ChatApiService>(), options);
  });
}

}  // namespace ulvi
