// The event-stream client against a loopback server: sockets on the real loop, the head time-out, the
// watchdog and event delivery on virtual time.
#include "ulvi_common/api/syncer/sse/sse.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/async/manual_scheduler.h"
#include "base/net/soup_http_client.h"
#include "base/sys/environment.h"
#include "tests/support/drive.h"
#include "tests/support/function_ref.h"
#include "tests/support/net/fake_server.h"
#include "tests/ulvi_common/api/syncer/syncer_fakes.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::syncer::test {
namespace {

using sse::Sse;
using tevra::test::FakeServer;
using tevra::test::pumpGlib;
using tevra::test::RecordedRequest;
using tevra::test::Reply;
using tevra::test::ServerStream;
using namespace std::chrono_literals;

// Two clocks are at work: sockets run on the real GLib loop, while timers and event delivery run
// on the manual scheduler and move only when a test says so.
class SseTest : public ::testing::Test {
 protected:
  SseTest() {
    server.stream("GET", "/short-polling/spsse/*",
                  [this](const RecordedRequest&, std::shared_ptr<ServerStream> s) { serverStream = s; });
    owner = std::make_shared<FakeSyncer>(SyncerKind::UlviCoreSSE, ULVIAPI{{}, server.baseUrl(), ULVIAPIType::UlviCore},
                                         nullptr);
  }
  ~SseTest() override {
    // The stream is closed before its owner is disposed, and the queued callbacks are run last,
    // while the members they write to through this still exist.
    if (sse) sse->close();
    owner->dispose();
    manual.runUntilIdle();
  }

  // Opens the stream and waits for the server to hold it.
  void open() {
    sse = Sse::connect(owner, server.url("/short-polling/spsse/secret-token"));
    subscription = sse->stream().listen(
        [this](const std::string& data) { events.push_back(data); },
        [this](std::exception_ptr e) { errors.push_back(base::async::describeError(e)); }, [this] { ended = true; });
    // Both conditions are needed: the server may hold the stream before the client has handled the
    // response head, and tests send on serverStream right after this returns.
    ASSERT_TRUE(pumpGlib([&] { return serverStream != nullptr && owner->sse_status() == SSEStatus::Syncing; }));
  }
  // Lets the client read what the server sent and delivers the events.
  void settle(tevra::test::FunctionRef<bool()> until) {
    // Each turn of the real loop may queue work on the manual scheduler, so that is drained before
    // the condition is tested again. Virtual time does not advance, which the watchdog test relies
    // on for its sums.
    EXPECT_TRUE(pumpGlib([&] {
      manual.runUntilIdle();
      return until();
    }));
  }

  std::size_t commentsLogged() const {
    std::size_t n = 0;
    for (const auto& e : logger.logHistory())
      if (e.message == "Keep-alive comment received: : keep-alive") ++n;
    return n;
  }

  // Members are built in this order and destroyed in reverse: the scheduler is installed and the
  // environment set before the logger, client and server exist, and the subscription goes before
  // the vectors its callbacks fill.
  base::async::ManualScheduler manual;
  base::async::ScopedScheduler installed{manual};
  base::sys::FakeEnvironment env{{{"ENABLE_LOG_SYNCER", "true"}}};
  base::sys::ScopedEnvironment scopedEnv{env};
  Logger logger{manual};
  ScopedLogger scopedLogger{logger};
  sse::ScopedSseHttpClient client{[] {
    base::net::SoupHttpClientOptions o;
    // A proxy configured on the machine must not come between the client and the loopback server.
    o.useSystemProxy = false;
    return std::make_shared<base::net::SoupHttpClient>(o);
  }};
  FakeServer server;
  // Null until the server's stream handler runs for a request.
  std::shared_ptr<ServerStream> serverStream;
  std::shared_ptr<FakeSyncer> owner;
  std::shared_ptr<Sse> sse;
  std::vector<std::string> events;
  std::vector<std::string> errors;
  bool ended = false;
  base::async::Subscription subscription;
};

TEST_F(SseTest, AssemblesOneEventFromItsDataLinesAndKeepsTheLastId) {
  open();
  const auto& request = server.requests().back();
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.headers.get("Accept").value_or(""), "text/event-stream");
  EXPECT_EQ(request.headers.get("Cache-Control").value_or(""), "no-cache");
  EXPECT_EQ(request.headers.get("Connection").value_or(""), "keep-alive");
  EXPECT_FALSE(request.headers.get("Authorization").has_value());
  EXPECT_EQ(sse->readyState(), 1);

  // Chunk boundaries inside lines and between CR and LF change nothing.
  serverStream->send("id: 7\nevent: room\r");
  // The LF completes the CR that ended the chunk before. Taken as a line end of its own, it would
  // make an empty line and end the event before its data came.
  serverStream->send("\ndata: a\nda");
  serverStream->send("ta:b\n\n");
  settle([&] { return !events.empty(); });
  // One space after the colon is dropped if there is one, so "data: a" and "data:b" give "a" and
  // "b", joined by a line feed.
  EXPECT_EQ(events, (std::vector<std::string>{"a\nb"}));
  EXPECT_EQ(sse->lastEventId(), "7");
  EXPECT_EQ(owner->received_total(), 3);
  EXPECT_EQ(owner->received_count(), 1);

  // Data not followed by an empty line before the end is never delivered.
  serverStream->send("data: lost\n");
  serverStream->close();
  settle([&] { return ended; });
  EXPECT_EQ(events.size(), 1u);
  EXPECT_TRUE(errors.empty());
  // The owner's status becomes Error even when the server ends the stream normally. What tells
  // this from a failure is that no error was delivered and done() does not throw.
  EXPECT_EQ(owner->sse_status(), SSEStatus::Error);
  auto done = sse->done();
  EXPECT_TRUE(done.isReady());
  EXPECT_NO_THROW(done.get());
  EXPECT_TRUE(sse->summary().opened);
  EXPECT_EQ(sse->summary().events, 1);
}

TEST_F(SseTest, ALeadingByteOrderMarkIsDroppedAndAnIdHoldingANulIsIgnored) {
  open();
  serverStream->send(
      "\xEF\xBB\xBF"
      "data: first\nid: 1\n\n");
  settle([&] { return events.size() == 1; });
  EXPECT_EQ(events, (std::vector<std::string>{"first"}));
  EXPECT_EQ(sse->lastEventId(), "1");
  // Only the stream's first line may carry the mark.
  serverStream->send(
      std::string("id: 2\0x\ndata: second\n\n\xEF\xBB\xBF"
                  "data: third\n\n",
                  38));
  // The literal above is passed with its length because the NUL would otherwise cut it after 5
  // characters: 8 bytes of id line, 14 for "second", 3 for the mark and 13 for "third" make 38.
  serverStream->send("data: fourth\n\n");
  settle([&] { return events.size() == 3; });
  // "third" is missing because the mark became part of its field name, which is then unknown; the
  // block ends without data and delivers nothing.
  EXPECT_EQ(events, (std::vector<std::string>{"first", "second", "fourth"}));
  // The id with the NUL is dropped whole, not cut to "2".
  EXPECT_EQ(sse->lastEventId(), "1");
}

// Many lines of one event: each line is within bounds, the event is not; the connection ends instead of the
// event growing without end.
TEST_F(SseTest, AnEventLargerThanTheLineBoundEndsTheConnection) {
  open();
  const std::string line = "data: " + std::string(std::size_t{1} << 20, 'x') + "\n";
  // Nine lines carry 9 x 1,048,576 = 9,437,184 data bytes. No empty line is sent, so the event is
  // still being assembled when the connection ends.
  for (int i = 0; i < 9; ++i) serverStream->send(line);
  settle([&] { return ended; });
  EXPECT_TRUE(events.empty());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("larger than"), std::string::npos) << errors[0];
  EXPECT_EQ(owner->sse_status(), SSEStatus::Error);
}

TEST_F(SseTest, CommentsKeepTheStreamAndSilenceEndsItAfter55Seconds) {
  open();
  for (std::size_t i = 1; i <= 4; ++i) {
    // Time moves by hand but the comment travels over a real socket. Without waiting for it to be
    // read, the next step could come first, and 30 + 30 = 60 s of silence would pass the 55 s
    // limit.
    manual.advance(30s);
    ASSERT_FALSE(sse->isClosed()) << "closed after " << i * 30 << " s with comments every 30 s";
    serverStream->comment("keep-alive");
    // The client has read the comment once it logged it.
    settle([&] { return commentsLogged() == i; });
  }
  manual.advance(54s);
  EXPECT_FALSE(sse->isClosed());
  manual.advance(1s);
  EXPECT_TRUE(sse->isClosed());
  EXPECT_EQ(owner->sse_status(), SSEStatus::Error);
  auto done = sse->done();
  ASSERT_TRUE(done.isReady());
  // Silence is an ordinary end: done() completes without an exception, unlike after a refused
  // status.
  EXPECT_NO_THROW(done.get());
  EXPECT_TRUE(events.empty());
  // The owner learns that nothing came in all that time.
  EXPECT_EQ(sse->summary().streamedFor, 175s);
  EXPECT_FALSE(sse->summary().receivedEvent());
}

TEST_F(SseTest, ARefusedStatusEndsTheConnectionWithItsCode) {
  server.route("GET", "/kiosk/sse/*", Reply::json(R"({"message":"expired","token":"t"})", 401));
  // open() can't be used here: it waits for the Syncing status, which a refused connection does
  // not reach.
  sse = Sse::connect(owner, server.url("/kiosk/sse/secret-token"));
  subscription = sse->stream().listen([](const std::string&) {},
                                      [this](std::exception_ptr e) { errors.push_back(base::async::describeError(e)); },
                                      [this] { ended = true; });
  settle([&] { return ended; });
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Connection failed: 401"), std::string::npos) << errors[0];
  EXPECT_EQ(owner->sse_status(), SSEStatus::Error);
  auto done = sse->done();
  ASSERT_TRUE(done.isReady());
  try {
    done.get();
    FAIL() << "a 401 completed normally";
  } catch (const sse::SseConnectionError& e) {
    // The text is exactly the code, so nothing of the response body, which holds a token field,
    // gets into the exception.
    EXPECT_STREQ(e.what(), "Connection failed: 401");
  }
  EXPECT_FALSE(sse->summary().opened);
  // The stream token in the path never reaches the log.
  EXPECT_FALSE(logger.logHistory().empty());
  for (const auto& e : logger.logHistory()) {
    EXPECT_EQ(e.message.find("secret-token"), std::string::npos) << e.message;
    EXPECT_EQ(e.fullMessage.find("secret-token"), std::string::npos) << e.fullMessage;
  }
}

TEST_F(SseTest, CloseEndsTheConnectionOnceWithoutError) {
  open();
  sse->close();
  // The second call must change nothing: there is still no error, and readyState stays 2, closed.
  sse->close();
  settle([&] { return ended; });
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(owner->sse_status(), SSEStatus::Error);
  EXPECT_EQ(sse->readyState(), 2);
}

}  // namespace
}  // namespace ulvi::syncer::test

namespace ulvi::syncer::test {
namespace {

// A transport error names the URL; the stream token in it is masked everywhere the error goes.
TEST_F(SseTest, ATransportErrorKeepsTheTokenOutOfLogsAndErrors) {
  // Port 1 on loopback stands for an address where nothing accepts the connection, so the failure
  // comes from the transport and not from an HTTP status.
  sse = sse::Sse::connect(owner, "http://127.0.0.1:1/short-polling/spsse/secret-token");
  subscription = sse->stream().listen([](const std::string&) {},
                                      [this](std::exception_ptr e) { errors.push_back(base::async::describeError(e)); },
                                      [this] { ended = true; });
  settle([&] { return ended; });
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].find("secret-token"), std::string::npos) << errors[0];
  EXPECT_EQ(owner->sse_status(), SSEStatus::Error);
  for (const auto& e : logger.logHistory())
    EXPECT_EQ(e.fullMessage.find("secret-token"), std::string::npos) << e.fullMessage;
}

}  // namespace
}  // namespace ulvi::syncer::test
