// The chat store over the REST client against a loopback server; stream events are handed to the store as
// its stream listener would, and the poll runs on virtual time.
#include "ulvi_common/domain/store/chat/chat_store.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/manual_scheduler.h"
#include "base/json/json.h"
#include "base/net/soup_http_client.h"
#include "base/rx/batch.h"
#include "tests/support/drive.h"
#include "tests/support/function_ref.h"
#include "tests/support/net/fake_server.h"
#include "tests/ulvi_common/domain/store/chat/chat_fakes.h"
#include "ulvi_common/api/http_client_with_timeout.h"
#include "ulvi_common/api/syncer/sse/sse.h"
#include "ulvi_common/data/network/apis/chat/chat_api_service.h"
#include "ulvi_common/data/network/apis/chat/chat_sse_client.h"
#include "ulvi_common/di/locator/service_locator.h"

namespace ulvi::test {
namespace {

using namespace std::chrono_literals;
using base::json::Json;
using chat::ChatSSEEvent;
using tevra::test::FakeServer;
using tevra::test::Reply;

std::shared_ptr<base::net::SoupHttpClient> storeLoopbackSoup() {
  base::net::SoupHttpClientOptions options;
  options.useSystemProxy = false;
  return std::make_shared<base::net::SoupHttpClient>(options);
}

// Stands in for the stream client's decoding, so a test can hand over an event without any socket.
ChatSSEEvent event(const std::string& type, const std::string& data) {
  return ChatSSEEvent{type, base::json::parseJsonLenient(data)};
}

class ChatStoreTest : public ::testing::Test {
 protected:
  ChatStoreTest() {
    // Status 3 is a closed conversation, so c1 is the first open one although it comes second. Its
    // server-side unread figure of 4 differs on purpose from the 0 the store is expected to show
    // after loading.
    server.route("GET", "/api/chat/conversations",
                 Reply::json(R"([{"id":"c0","organizationLabel":"o","userId":"u","status":3},
                                 {"id":"c1","organizationLabel":"o","userId":"u","status":0,"unreadForCustomer":4}])"));
    server.route("GET", "/api/chat/conversations/c1/messages",
                 Reply::json(R"([{"id":"m1","conversationId":"c1","senderType":0,"content":"help"}])"));
    server.route("POST", "/api/chat/conversations/c1/read", Reply::text(""));
    // The stream is refused: its retries wait on virtual time and stay out of the way.
    server.route("GET", "/api/chat/sseurl", Reply::text("", 401));

    chat::ChatApiServiceConfig config;
    config.baseUrl = server.baseUrl();
    config.token = [] { return std::string("jwt"); };
    // REST calls and the stream's token requests are written to the same list, so one size covers
    // all traffic the store causes.
    config.http = std::make_shared<chat::test::CountingHttp>(
        std::make_shared<api::HttpClientWithTimeout>(storeLoopbackSoup()), sent);
    api = std::make_shared<chat::ChatApiService>(config);

    ChatStore::Options options;
    // Reads the observable inside the getter, which lets the store notice a change of user by
    // itself; no test tells it about a logout directly.
    options.sessionIdentity = [this] { return identity.get(); };
    options.trackUserAction = [this](std::string action, std::string category, std::string details) {
      tracked.push_back(action + " " + category + " " + details);
    };
    // A reference is kept here as well, so that a test can still inspect a stream client after the
    // store has let go of it.
    options.makeStream = [this](std::string baseUrl, std::function<std::string()> token) {
      chat::ChatSSEClient::Options o;
      o.http = std::make_shared<chat::test::CountingHttp>(
          std::make_shared<api::HttpClientWithTimeout>(storeLoopbackSoup()), sent);
      streams.push_back(chat::ChatSSEClient::create(std::move(baseUrl), std::move(token), o));
      return streams.back();
    };
    store = std::make_unique<ChatStore>(api, options);
  }
  ~ChatStoreTest() override {
    // The store goes first, since its callbacks reach into the fixture; what it leaves on the
    // scheduler is then drained while the other members are still alive.
    store.reset();
    manual.runUntilIdle();
  }

  // Both loops have to turn, because answers arrive on the GLib loop while the store's own work is
  // queued on the virtual scheduler. The final get() rethrows a failure of the task.
  void run(base::async::Task<void> task) {
    ASSERT_TRUE(tevra::test::pumpGlib([&] {
      manual.runUntilIdle();
      return task.isReady();
    }));
    task.get();
  }
  void pumpUntil(tevra::test::FunctionRef<bool()> done) {
    ASSERT_TRUE(tevra::test::pumpGlib([&] {
      manual.runUntilIdle();
      return done();
    }));
  }

  base::async::ManualScheduler manual;
  base::async::ScopedScheduler installed{manual};
  sse::ScopedSseHttpClient sseHttp{[] { return storeLoopbackSoup(); }};
  FakeServer server;
  // Holds the signed-in user; nullopt means nobody is signed in.
  base::rx::Observable<std::optional<std::string>> identity{std::string("user-a")};
  std::vector<std::string> tracked;
  std::vector<std::string> sent;
  std::vector<std::shared_ptr<chat::ChatSSEClient>> streams;
  std::shared_ptr<chat::ChatApiService> api;
  std::unique_ptr<ChatStore> store;
};

// The registered store is built with the options it is registered with: its usage events reach the recorder.
TEST_F(ChatStoreTest, TheRegisteredStoreRecordsItsUsageEvents) {
  di::ServiceLocator locator;
  locator.registerSingleton<chat::ChatApiService>(api);
  ChatStore::Options options;
  options.sessionIdentity = [this] { return identity.get(); };
  options.trackUserAction = [this](std::string action, std::string category, std::string) {
    tracked.push_back(action + " " + category);
  };
  registerChatStore(locator, options);
  auto registered = locator.get<ChatStore>();
  // Opening the panel starts the load by itself, so the test does not call loadConversations.
  registered->toggleChat();
  // Waits for the load to end before the panel is closed, so the two events are recorded around a
  // finished load.
  pumpUntil([&] { return !registered->isLoading() && registered->activeConversation(); });
  registered->toggleChat();
  EXPECT_EQ(tracked, (std::vector<std::string>{"chatbot_open chat", "chatbot_close chat"}));
}

TEST_F(ChatStoreTest, LoadingOpensTheFirstOpenConversationWithItsMessagesAndLiveUpdates) {
  run(store->loadConversations());
  EXPECT_EQ(store->conversations().size(), 2u);
  ASSERT_TRUE(store->activeConversation());
  // c0 is listed first but closed, so it is passed over.
  EXPECT_EQ(store->activeConversation()->id, "c1");
  ASSERT_EQ(store->messages().size(), 1u);
  EXPECT_TRUE(store->hasActiveConversation());
  EXPECT_FALSE(store->isLoading());
  ASSERT_EQ(streams.size(), 1u);

  // The poll, every 30 s, takes the server's list when its count differs.
  server.route("GET", "/api/chat/conversations/c1/messages",
               Reply::json(R"([{"id":"m1","conversationId":"c1","senderType":0,"content":"help"},
                               {"id":"m2","conversationId":"c1","senderType":2,"content":"hi"}])"));
  // Moves virtual time to the poll only; its request still goes over a real socket, hence the
  // pumping that follows. The list grows from one message to two, so the counts differ and the
  // server's version is taken.
  manual.advance(30s);
  ASSERT_TRUE(tevra::test::pumpGlib([&] {
    manual.runUntilIdle();
    return store->messages().size() == 2;
  }));
}

// Follows one reply from its first fragment to the final message, then plain messages, then the
// same with the panel open.
TEST_F(ChatStoreTest, StreamedRepliesGrowOneBotMessageAndCountAsUnreadWhileThePanelIsClosed) {
  run(store->loadConversations());
  EXPECT_EQ(store->unreadCount(), 0) << "the customer's own message is never unread";

  // The fragments share the stream identifier s1, which serves as a provisional message id: "Hel"
  // and "lo" give one message "Hello". The fragment for another conversation must leave no trace.
  store->handleSSEEvent(event("chat:stream_delta", R"({"streamId":"s1","delta":"Hel","conversationId":"c1"})"));
  store->handleSSEEvent(event("chat:stream_delta", R"({"streamId":"s1","delta":"lo","conversationId":"c1"})"));
  store->handleSSEEvent(event("chat:stream_delta", R"({"streamId":"s9","delta":"x","conversationId":"other"})"));
  ASSERT_EQ(store->messages().size(), 2u);
  EXPECT_EQ(store->messages()[1].id, "s1");
  EXPECT_EQ(store->messages()[1].content, "Hello");
  EXPECT_EQ(store->messages()[1].senderTypeEnum(), MessageSenderType::bot);
  // Counted once for the whole reply, not once per fragment.
  EXPECT_EQ(store->unreadCount(), 1);

  // The finished message takes the place of the provisional one, so the list stays at two while
  // the id changes from s1 to b1. Its capitalised keys must be accepted too.
  store->handleSSEEvent(event("chat:stream_complete",
                              R"({"streamId":"s1","message":{"Id":"b1","ConversationId":"c1","SenderType":1,
                                  "Content":"Hello!"}})"));
  ASSERT_EQ(store->messages().size(), 2u);
  EXPECT_EQ(store->messages()[1].id, "b1");
  EXPECT_EQ(store->messages()[1].content, "Hello!");
  EXPECT_EQ(store->unreadCount(), 1) << "panel closed: the reply is unread";

  // An event whose data is not a message is dropped and the next one handled.
  store->handleSSEEvent(event("chat:message", R"({"content":"no id"})"));
  store->handleSSEEvent(event("chat:message", R"({"id":"a1","conversationId":"c1","senderType":2,"content":"x"})"));
  // The same message delivered a second time is recognised by its id: m1, b1 and a1 make three
  // messages, and b1 and a1 make two unread.
  store->handleSSEEvent(event("chat:message", R"({"id":"a1","conversationId":"c1","senderType":2,"content":"x"})"));
  EXPECT_EQ(store->messages().size(), 3u);
  EXPECT_EQ(store->unreadCount(), 2);

  // Opening the panel marks what is there as seen.
  store->toggleChat();
  EXPECT_EQ(store->unreadCount(), 0);
  store->handleSSEEvent(event("chat:stream_delta", R"({"streamId":"s2","delta":"Hi","conversationId":"c1"})"));
  EXPECT_EQ(store->unreadCount(), 0) << "panel open: a streamed reply is seen at once";
  EXPECT_EQ(tracked.back(), "chatbot_open chat conversation=c1");
}

// Both flags share one quiet period. The bot's notice at 0 s would lapse at 5 s, but the agent's
// at 4 s moves the end to 9 s, so both still stand at 8 s and fall together at 9 s.
TEST_F(ChatStoreTest, TypingFlagsClearAfterFiveSecondsOfQuiet) {
  run(store->loadConversations());
  store->handleSSEEvent(event("chat:typing", R"({"senderType":"bot","conversationId":"c1"})"));
  EXPECT_TRUE(store->isBotTyping());
  manual.advance(4s);
  store->handleSSEEvent(event("chat:typing", R"({"senderType":"agent","conversationId":"c1"})"));
  manual.advance(4s);
  EXPECT_TRUE(store->isBotTyping() && store->isAgentTyping()) << "the second notice restarted the period";
  manual.advance(1s);
  EXPECT_FALSE(store->isBotTyping() || store->isAgentTyping());
}

TEST_F(ChatStoreTest, ALogoutClearsTheChatStopsItsTimersAndDropsLateAnswers) {
  run(store->loadConversations());
  // The stream's first attempt was refused: its retry waits.
  pumpUntil([&] { return streams.back()->retryCount() == 1; });
  // Leaves a typing timer running beside the poll and the waiting retry, so the logout has all
  // three to stop.
  store->handleSSEEvent(event("chat:typing", R"({"senderType":"agent","conversationId":"c1"})"));
  store->toggleChat();
  // Without this the later check that the set is empty could pass for a set that was never filled.
  ASSERT_FALSE(store->seenMessageIds().empty());

  // The checks follow with no pumping between, so the store must have cleared itself by the time
  // the action ends.
  base::rx::runInAction([&] { identity.set(std::nullopt); });
  EXPECT_TRUE(store->conversations().empty());
  EXPECT_TRUE(store->messages().empty());
  EXPECT_TRUE(store->seenMessageIds().empty());
  EXPECT_FALSE(store->activeConversation());
  EXPECT_FALSE(store->isAgentTyping());
  EXPECT_TRUE(streams.back()->isDisposed());
  // No poll or reconnection is left to run.
  const std::size_t sentBefore = sent.size();
  // Long enough for four polls of 30 s and for the stream's first retry after 3 s.
  manual.advance(120s);
  manual.runUntilIdle();
  EXPECT_EQ(sent.size(), sentBefore);

  // A load the previous user started lands after the change of user: its answer is dropped.
  auto late = store->loadConversations();
  // The loop has not turned since the load began, so its answer cannot have been handled before
  // the identity changes.
  base::rx::runInAction([&] { identity.set(std::string("user-b")); });
  run(std::move(late));
  EXPECT_TRUE(store->conversations().empty());
  EXPECT_FALSE(store->activeConversation());
}

TEST_F(ChatStoreTest, SendingIgnoresBlankTextAndNeverDuplicatesAMessage) {
  run(store->loadConversations());
  // Removes the requests made by the load, so an empty list means that the blank text sent
  // nothing.
  server.clearRequests();
  run(store->sendMessage("  \n "));
  EXPECT_TRUE(server.requests().empty());
  EXPECT_TRUE(tracked.empty());

  // The answer repeats m1, which the store already holds, next to a new bot message, so exactly
  // one message may be added.
  server.route("POST", "/api/chat/conversations/c1/messages",
               Reply::json(R"({"customerMessage":{"id":"m1","conversationId":"c1","senderType":0,"content":"help"},
                               "botMessage":{"id":"b7","conversationId":"c1","senderType":1,"content":"ok"}})"));
  run(store->sendMessage(" thanks "));
  // The text is trimmed before it is sent, and the recorded length of 6 below is that of "thanks"
  // without its spaces.
  EXPECT_EQ(server.requests().back().body, R"({"content":"thanks"})");
  ASSERT_EQ(store->messages().size(), 2u) << "m1 was already held";
  EXPECT_EQ(store->messages()[1].id, "b7");
  EXPECT_FALSE(store->isSending());
  EXPECT_FALSE(store->isBotTyping());
  EXPECT_EQ(tracked.back(), "chatbot_send_message chat conversation=c1 len=6");

  // The page shown is the context; a landing page's without its token-bearing query.
  store->setCurrentRoute(std::string("/insights/statistics?period=week"));
  run(store->sendMessage("stats"));
  // An ordinary page keeps its query, since the period is part of what the customer is looking at.
  EXPECT_EQ(server.requests().back().body, R"({"content":"stats","userContext":"/insights/statistics?period=week"})");
  store->setCurrentRoute(std::string("/app/sessions/invitation?token=secret-1"));
  // The query is already gone from the stored route, not just from the request, so the token is
  // not kept in the store's current route either.
  EXPECT_EQ(store->currentRoute(), "/app/sessions/invitation");
  run(store->sendMessage("invite"));
  EXPECT_EQ(server.requests().back().body, R"({"content":"invite","userContext":"/app/sessions/invitation"})");

  // A failed send does not throw to the caller: the task completes, the text lands in error() and
  // the message list is unchanged.
  server.route("POST", "/api/chat/conversations/c1/messages", Reply::text("down", 503));
  run(store->sendMessage("again"));
  EXPECT_EQ(store->error(), "Chat API error 503: down");
  EXPECT_EQ(store->messages().size(), 2u);
}

}  // namespace
}  // namespace ulvi::test
