// The orientation assistant's state over a scripted chat on virtual time: the sensor's earlier open
// conversation closed and a fresh one created, the messages sorted into the newest frame, the live hints and the
// texts, a tick skipped while a read runs, replies, and the close that does not wait.
#include "tevra/presentation/features/calibration/store/orientation_assistant_store.h"

#include <gtest/gtest.h>

#include <deque>

#include "base/async/completer.h"
#include "base/async/manual_scheduler.h"

namespace tevra::calibration {
namespace {

using base::async::Completer;
using base::async::Millis;
using ulvi::ChatConversation;
using ulvi::ChatMessage;
using ulvi::OrientationDirection;

// A picture that does decode; the frame test expects a width of 1 from it.
const char* const kPng =
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==";
// The clock the store judges expiry by. It stands still: advancing the scheduler fires timers but
// does not age a hint.
const ulvi::wire::DateTime kNow{*ulvi::wire::parseDateTime("2026-05-01T10:00:00Z")};

// Gives a call that is already answered, so the store runs on past it without the test stepping
// in.
template <class T>
base::async::Task<T> ready(T value) {
  co_return value;
}

ChatMessage message(std::string id, std::string content, std::string at) {
  ChatMessage m;
  m.id = std::move(id);
  // The identifier the fixture's createConversation hands out, so these messages belong to the
  // store's own conversation.
  m.conversationId = "C2";
  m.senderType = 1;
  m.content = std::move(content);
  m.createdAt = std::move(at);
  return m;
}

// Plain joining gives valid JSON here because the base64 alphabet has no quote or backslash to
// escape.
std::string frame(const std::string& base64) {
  return std::string("__orient::frame::{\"pngBase64\":\"") + base64 + "\"}";
}

// Listing, creating, closing and sending are answered at once and recorded; only message reads
// wait in a queue, so a test decides when a read ends and what it brings.
class OrientationAssistantStoreTest : public ::testing::Test {
 protected:
  OrientationAssistantStoreTest() {
    OrientationChat chat;
    chat.listConversations = [this] { return ready(listed); };
    chat.closeConversation = [this](std::string id) {
      closed.push_back(id);
      ChatConversation c;
      c.id = id;
      // The closed status, the same value the already closed C3 carries in the opening test.
      c.status = 3;
      return ready(c);
    };
    chat.createConversation = [this](std::string subject) {
      subjects.push_back(subject);
      ChatConversation c;
      c.id = "C2";
      c.subject = subject;
      return ready(c);
    };
    chat.getMessages = [this](std::string, int limit) {
      EXPECT_EQ(limit, 30);
      reads.emplace_back();
      return reads.back().future();
    };
    chat.sendMessage = [this](std::string, std::string text) -> base::async::Task<void> {
      sent.push_back(text);
      co_return;
    };
    chat.now = [] { return kNow; };
    chat.scheduler = &scheduler;
    store = OrientationAssistantStore::create(std::move(chat), {"R1", "Room 1", "Org"});
  }
  // Closing comes first so that polling has stopped and the reads answered below are the last
  // ones.
  ~OrientationAssistantStoreTest() override {
    store->close();
    // Reads a test left waiting end, so their runs (which hold the store) finish.
    while (!reads.empty()) answer({});
  }
  void answer(std::vector<ChatMessage> messages) {
    ASSERT_FALSE(reads.empty());
    auto c = reads.front();
    // Taken off the queue before it completes, so a read started by the completion is not mistaken
    // for the one just answered.
    reads.pop_front();
    c.complete(std::move(messages));
    scheduler.runUntilIdle();
  }
  // Bootstrapping ends with a first read of its own. Answering it with nothing leaves a
  // conversation, no frame and no read waiting; the next read comes 1500 ms later.
  void start() {
    store->bootstrap().detach();
    answer({});
  }

  // Declared before the store, which keeps a pointer to it and callbacks into the lists below, so
  // all of them outlive it.
  base::async::ManualScheduler scheduler;
  std::vector<ChatConversation> listed;
  std::vector<std::string> closed, subjects, sent;
  std::deque<Completer<std::vector<ChatMessage>>> reads;
  std::shared_ptr<OrientationAssistantStore> store;
};

TEST_F(OrientationAssistantStoreTest, OpeningClosesTheSensorsOpenConversationAndStartsAFreshOne) {
  auto conversation = [](std::string id, std::string subject, std::int64_t status) {
    ChatConversation c;
    c.id = std::move(id);
    c.subject = std::move(subject);
    c.status = status;
    return c;
  };
  // Only C0 qualifies. C1 belongs to R12, which a match on "[orientation:R1" without the bracket
  // would also take; C3 has the right marker but is closed already; C4 has no marker.
  listed = {conversation("C0", "[orientation:R1] Room 1 @ Org", 0), conversation("C1", "[orientation:R12] x @ Org", 0),
            conversation("C3", "[orientation:R1] old @ Org", 3), conversation("C4", "Aide", 0)};
  EXPECT_EQ(store->status(), OrientationStatus::connecting);
  start();
  EXPECT_EQ(closed, std::vector<std::string>{"C0"});
  EXPECT_EQ(subjects, std::vector<std::string>{"[orientation:R1] Room 1 @ Org"});
  EXPECT_EQ(store->status(), OrientationStatus::waiting);
  store->close();
  EXPECT_EQ(closed, (std::vector<std::string>{"C0", "C2"}));
  // Long enough for three polling intervals of 1500 ms, so a timer left running would show up as a
  // read.
  scheduler.advance(Millis(5000));
  EXPECT_TRUE(reads.empty());  // no polling after the close
}

TEST_F(OrientationAssistantStoreTest, ARoomWithoutIdentifierClosesNothing) {
  OrientationChat chat;
  chat.listConversations = [this] { return ready(listed); };
  chat.closeConversation = [this](std::string id) {
    closed.push_back(id);
    return ready(ChatConversation{});
  };
  chat.createConversation = [](std::string) { return ready(ChatConversation{.id = "C9"}); };
  chat.getMessages = [](std::string, int) { return ready(std::vector<ChatMessage>{}); };
  chat.scheduler = &scheduler;
  // An empty identifier would make the marker "[orientation:]", which this conversation of another
  // room without identifier also carries; matching on it would close a stranger's conversation.
  listed = {ChatConversation{.id = "C5", .subject = "[orientation:] Other @ Org"}};
  auto bare = OrientationAssistantStore::create(std::move(chat), {"", "—", "Org"});
  bare->bootstrap().detach();
  scheduler.runUntilIdle();
  EXPECT_TRUE(closed.empty());
  bare->close();
}

TEST_F(OrientationAssistantStoreTest, TheNewestFrameLiveHintsAndPlainTextsAreShown) {
  start();
  scheduler.advance(Millis(1500));
  // The list is out of time order on purpose: m2 is the oldest, then m1, then the three of
  // 09:59:59. m4 expired an hour before kNow, while m1 names no expiry and is two seconds old, so
  // "left" alone remains.
  answer({message("m1", R"(__orient::guidance::{"direction":"left","intensity":0.8})", "2026-05-01T09:59:58Z"),
          message("m2", frame(kPng), "2026-05-01T09:59:57Z"),
          message("m3", "Un peu plus à gauche", "2026-05-01T09:59:59Z"),
          message("m4", R"(__orient::guidance::{"direction":"up","expiresAt":"2026-05-01T09:00:00Z"})",
                  "2026-05-01T09:59:59Z"),
          message("m5", "__orient::hint::{}", "2026-05-01T09:59:59Z")});
  ASSERT_TRUE(store->frame());
  EXPECT_EQ(store->frame()->width, 1);
  EXPECT_EQ(store->status(), OrientationStatus::connected);
  const auto hints = store->guidance();
  ASSERT_EQ(hints.size(), 1u);  // the expired "up" is gone
  EXPECT_EQ(hints.begin()->first, OrientationDirection::left);
  ASSERT_EQ(store->texts().size(), 2u);
  EXPECT_EQ(store->texts()[0].id, "m3");
  EXPECT_EQ(store->texts()[1].id, "m5");  // another kind: a plain text

  // An inactive "left" after the active one clears it; a newest frame that does not decode keeps the old one.
  const auto shown = store->frame();
  scheduler.advance(Millis(1500));
  // A read brings a whole list, not just the news, so the active "left" of 09:59:58 is there again
  // and m6, one second later, has to override it. m7 is the newest frame by time but holds no
  // picture.
  answer({message("m1", R"(__orient::guidance::{"direction":"left","intensity":0.8})", "2026-05-01T09:59:58Z"),
          message("m2", frame(kPng), "2026-05-01T09:59:57Z"),
          message("m6", R"(__orient::guidance::{"direction":"left","active":false})", "2026-05-01T09:59:59Z"),
          message("m7", frame("bm90IGEgcGljdHVyZQ=="), "2026-05-01T10:00:00Z")});
  EXPECT_TRUE(store->guidance().empty());
  EXPECT_EQ(store->frame(), shown);
  // The same list again changes nothing.
  scheduler.advance(Millis(1500));
  // Called directly to see its result, false when nothing shown has changed: m7 still fails to
  // decode, and without m1 and m6 the hints are as empty as before. The read started by the
  // advance above stays open until the destructor.
  EXPECT_FALSE(store->ingest({message("m2", frame(kPng), "2026-05-01T09:59:57Z"),
                              message("m7", frame("bm90IGEgcGljdHVyZQ=="), "2026-05-01T10:00:00Z")}));
}

TEST_F(OrientationAssistantStoreTest, ATickIsSkippedWhileAReadRuns) {
  start();
  scheduler.advance(Millis(1500));
  ASSERT_EQ(reads.size(), 1u);
  // Two more ticks pass here, and neither may queue a second read.
  scheduler.advance(Millis(3000));
  EXPECT_EQ(reads.size(), 1u);  // still the one read
  answer({});
  scheduler.advance(Millis(1500));
  // The queue was empty after the answer, so this one is a new read: skipped ticks do not stop the
  // polling.
  EXPECT_EQ(reads.size(), 1u);
}

TEST_F(OrientationAssistantStoreTest, BlanksSendNothingAndAReplyIsSentTrimmed) {
  auto blank = store->sendReply("hello");  // no conversation yet
  ASSERT_TRUE(blank.isReady());
  EXPECT_FALSE(blank.get());
  start();
  auto spaces = store->sendReply("   ");
  ASSERT_TRUE(spaces.isReady());
  EXPECT_FALSE(spaces.get());
  auto reply = store->sendReply("  c'est bon  ");
  ASSERT_TRUE(reply.isReady());
  EXPECT_TRUE(reply.get());
  // A single entry also proves that neither the early reply nor the blank one reached the chat.
  EXPECT_EQ(sent, std::vector<std::string>{"c'est bon"});
  EXPECT_FALSE(store->sending());
}

}  // namespace
}  // namespace tevra::calibration
