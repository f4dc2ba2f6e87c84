// The chat's event-stream client against a loopback server: sockets on the real loop, the reconnection
// delays and event delivery on virtual time.
#include "ulvi_common/data/network/apis/chat/chat_sse_client.h"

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
#include "tests/ulvi_common/domain/store/chat/chat_fakes.h"
#include "ulvi_common/api/http_client_with_timeout.h"
#include "ulvi_common/api/syncer/sse/sse.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::chat::test {
namespace {

using namespace std::chrono_literals;
using tevra::test::FakeServer;
using tevra::test::pumpGlib;
using tevra::test::RecordedRequest;
using tevra::test::Reply;
using tevra::test::ServerStream;

// Returned without the timeout wrapper because the stream uses it bare, while token requests get
// the wrapper in the fixture.
std::shared_ptr<base::net::SoupHttpClient> loopbackSoup() {
  base::net::SoupHttpClientOptions options;
  options.useSystemProxy = false;
  return std::make_shared<base::net::SoupHttpClient>(options);
}

// Serves as the url field of the token answer and as the last path segment of the stream request,
// and is searched for in the log.
const std::string kStreamToken = "s3cr3t-stream-token";

class ChatSSEClientTest : public ::testing::Test {
 protected:
  ChatSSEClientTest() {
    // The search through the log history proves little unless the client's lines are actually
    // recorded.
    logger.enableAll();
    server.route("GET", "/api/chat/sseurl", Reply::json(R"({"url":")" + kStreamToken + R"("})"));
    // Keeps the server's end of the latest stream, through which a test sends events or closes the
    // connection.
    server.stream("GET", "/api/chat/sse/*",
                  [this](const RecordedRequest&, std::shared_ptr<ServerStream> s) { serverStream = std::move(s); });
    ChatSSEClient::Options options;
    // Only token requests pass through the counter; streams are opened through the client supplied
    // by sseHttp, so sent.size() is the number of connection attempts.
    options.http = std::make_shared<CountingHttp>(std::make_shared<api::HttpClientWithTimeout>(loopbackSoup()), sent);
    client = ChatSSEClient::create(
        server.baseUrl(), [] { return std::string("user-jwt"); }, options);
    subscription = client->events().listen([this](const ChatSSEEvent& e) { events.push_back(e); },
                                           [this](std::exception_ptr e) { errors.push_back(describe(e)); });
  }
  ~ChatSSEClientTest() override {
    // Disposing first and then draining lets leftover work finish while the lists and the server
    // it may touch still exist.
    client->dispose();
    manual.runUntilIdle();
  }

  static std::string describe(std::exception_ptr e) {
    try {
      std::rethrow_exception(e);
    } catch (const std::exception& x) {
      return x.what();
    }
  }
  // Lets the sockets and the scheduler's due work run (no virtual time passes) until `until`.
  void settle(tevra::test::FunctionRef<bool()> until) {
    // A fatal assertion ends only this helper, so after a timeout the calling test is marked
    // failed but carries on with its next line.
    ASSERT_TRUE(pumpGlib([&] {
      manual.runUntilIdle();
      return until();
    }));
  }
  std::size_t tokenRequests() const { return server.requestsTo("/api/chat/sseurl").size(); }
  void openStream() {
    // The connect task can finish before the server has seen the stream request, hence the second
    // wait. It returns at once if serverStream is still set from an earlier connection.
    tevra::test::driveGlib(client->connect());
    settle([&] { return serverStream != nullptr; });
  }

  // Declared first so that the virtual scheduler is in place before the members below are built
  // and goes away after them.
  base::async::ManualScheduler manual;
  base::async::ScopedScheduler installed{manual};
  Logger logger{manual};
  ScopedLogger scopedLogger{logger};
  sse::ScopedSseHttpClient sseHttp{[] { return loopbackSoup(); }};
  FakeServer server;
  // Token requests as the client sends them.
  std::vector<std::string> sent;
  std::shared_ptr<ServerStream> serverStream;
  std::shared_ptr<ChatSSEClient> client;
  std::vector<ChatSSEEvent> events;
  std::vector<std::string> errors;
  base::async::Subscription subscription;
};

TEST_F(ChatSSEClientTest, DeliversTypedEventsAndSkipsWhatIsNotOne) {
  openStream();
  const auto tokenRequest = server.requestsTo("/api/chat/sseurl").at(0);
  EXPECT_EQ(tokenRequest.headers.get("Authorization").value_or(""), "Bearer user-jwt");
  const auto streamRequest = server.requests().back();
  EXPECT_EQ(streamRequest.path, "/api/chat/sse/" + kStreamToken);
  // The stream is identified by the token in its path, so the user's own token is not sent along.
  EXPECT_FALSE(streamRequest.headers.get("Authorization"));

  // One event spread over two writes and two data lines, which are joined before parsing. The type
  // comes from the JSON, not from the "event:" field, and the space after "data:" is optional.
  serverStream->send("event: ignored\ndata: {\"type\":\"chat:typing\",\n");
  serverStream->send("data:\"data\":{\"senderType\":\"bot\"}}\n\n");
  serverStream->send("data: not json at all\n\n");       // skipped, the stream goes on
  serverStream->send("data: {\"data\":{\"x\":1}}\n\n");  // no type: skipped
  serverStream->send("data: {\"type\":\"idle\"}\n\n");   // keeps alive only
  serverStream->send(": comment\n\n");                   // nothing buffered: nothing sent
  serverStream->send("data: {\"type\":\"chat:message\",\"data\":[1]}\n\n");
  // The second event is the last thing written, so once it has arrived the four writes between
  // have been dealt with and produced nothing.
  settle([&] { return events.size() == 2; });
  EXPECT_EQ(events[0].type, "chat:typing");
  EXPECT_EQ(events[0].data.value("senderType", ""), "bot");
  EXPECT_EQ(events[1].type, "chat:message");
  EXPECT_TRUE(events[1].data.is_object() && events[1].data.empty()) << "a list as data reads as empty";
  EXPECT_TRUE(errors.empty());

  // Neither the stream token nor an event's data reaches a log line.
  for (const auto& entry : logger.logHistory()) {
    EXPECT_EQ(entry.message.find(kStreamToken), std::string::npos) << entry.message;
    EXPECT_EQ(entry.message.find("not json at all"), std::string::npos) << entry.message;
  }
}

// Retry n waits 3 s times n, that is 3, 6, 9 and so on up to 30 s for the tenth. The first attempt
// plus ten retries makes eleven token requests before the error is reported.
TEST_F(ChatSSEClientTest, RetriesAfterThreeSecondsTimesTheAttemptThenGivesUp) {
  server.route("GET", "/api/chat/sseurl", Reply::text("unauthorized", 401));
  tevra::test::driveGlib(client->connect());
  // The server sees the request before the client has handled the 401. Without waiting for the
  // timer as well, virtual time could be advanced before the retry was scheduled.
  settle([&] { return tokenRequests() == 1 && manual.pendingCount() > 0; });
  for (int attempt = 1; attempt <= ChatSSEClient::kMaxReconnectAttempts; ++attempt) {
    // Stops one millisecond short of the delay: 2999 ms for the first retry, 5999 ms for the
    // second.
    manual.advance(base::async::Millis(3000 * attempt - 1));
    manual.runUntilIdle();
    // Checked against what the client handed over, because a request sent too early might not have
    // reached the server's list yet.
    ASSERT_EQ(sent.size(), static_cast<std::size_t>(attempt)) << "too early before retry " << attempt;
    manual.advance(1ms);
    // The retry must also have failed and been counted, taking the count from n to n + 1, before
    // the next delay can be measured.
    settle([&] { return tokenRequests() == static_cast<std::size_t>(attempt + 1) && client->retryCount() > attempt; });
    if (attempt < ChatSSEClient::kMaxReconnectAttempts) {
      EXPECT_TRUE(errors.empty()) << "no error before the eleventh failure";
    }
  }
  settle([&] { return !errors.empty(); });
  EXPECT_EQ(errors, (std::vector<std::string>{"SSE max reconnect attempts reached"}));
  // Far longer than the longest delay of 30 s, so a retry still scheduled would show up.
  manual.advance(120s);
  manual.runUntilIdle();
  EXPECT_EQ(tokenRequests(), 11u) << "idle once given up";

  // connect starts over with the count at zero.
  server.route("GET", "/api/chat/sseurl", Reply::json(R"({"url":")" + kStreamToken + R"("})"));
  openStream();
  EXPECT_EQ(client->retryCount(), 0);
}

TEST_F(ChatSSEClientTest, AStreamThatOpenedIsRetriedAfterThreeSecondsAndDisposeStopsEverything) {
  openStream();
  serverStream->close();
  // Dropped so that the wait further down can only be satisfied by a new stream.
  serverStream.reset();
  settle([&] { return client->retryCount() == 1; });
  manual.advance(2999ms);
  manual.runUntilIdle();
  EXPECT_EQ(tokenRequests(), 1u);
  manual.advance(1ms);
  settle([&] { return serverStream != nullptr; });
  EXPECT_EQ(tokenRequests(), 2u);

  // Silence for 55 s closes the stream; the retry then waits 3 s again.
  manual.advance(55s);
  // The count is 1 again and not 2, because the second stream opened successfully and reset it.
  settle([&] { return client->retryCount() == 1; });
  client->dispose();
  // Well past the 3 s after which the pending retry would have run.
  manual.advance(60s);
  manual.runUntilIdle();
  EXPECT_EQ(tokenRequests(), 2u) << "a pending retry dies with the client";
  tevra::test::driveGlib(client->connect());
  EXPECT_EQ(tokenRequests(), 2u) << "connect after dispose does nothing";
}

}  // namespace
}  // namespace ulvi::chat::test
