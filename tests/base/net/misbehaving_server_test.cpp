// SoupHttpClient against loopback servers that misbehave: answers too large, bodies cut short,
// streams that go silent. Each ends in its own error and the client stays usable.
#include <gtest/gtest.h>

#include <string>

#include "base/async/manual_scheduler.h"
#include "base/net/soup_http_client.h"
#include "tests/support/drive.h"
#include "tests/support/net/fake_server.h"
#include "tests/support/net/stalled_listener.h"

using namespace base::net;
using base::async::Millis;
using tevra::test::driveGlib;
using tevra::test::FakeServer;
using tevra::test::pumpGlib;
using tevra::test::RecordedRequest;
using tevra::test::Reply;
using tevra::test::ServerStream;

namespace {

// Gives each test its own loopback server and client. The /stream route hands the open response to
// `stream`, so a test writes, closes or cuts the body by hand, while /ok is the healthy answer
// that expectClientWorks asks for after a fault.
class MisbehavingServerTest : public ::testing::Test {
 protected:
  MisbehavingServerTest() {
    SoupHttpClientOptions o;
    o.useSystemProxy = false;
    client = std::make_unique<SoupHttpClient>(o);
    // The handler runs when the request arrives, so `stream` stays null until then and tests pump
    // the loop before they use it. A test that opens a second stream resets the pointer first, or
    // that wait would end at once on the old one.
    server.stream("GET", "/stream", [this](const RecordedRequest&, std::shared_ptr<ServerStream> s) { stream = s; });
    server.route("GET", "/ok", Reply::text("fine"));
  }

  HttpRequest get(const std::string& path) {
    HttpRequest r;
    r.url = server.url(path);
    return r;
  }

  // The client still answers after the fault.
  void expectClientWorks() { EXPECT_EQ(driveGlib(client->send(get("/ok"))).body, "fine"); }

  // Members are destroyed in reverse order: the stream, then the client, then the server, so the
  // server outlives the client that talks to it.
  FakeServer server;
  std::unique_ptr<SoupHttpClient> client;
  std::shared_ptr<ServerStream> stream;
};

}  // namespace

TEST_F(MisbehavingServerTest, ABodyOverTheMaximumEndsTheRead) {
  server.route("GET", "/big", Reply::text(std::string(10000, 'x')));
  struct Case {
    std::size_t max;
    bool fits;
  };
  // The maximum is inclusive: 10000 bytes pass a limit of 10000 and fail one of 9999.
  for (const Case c : {Case{10000, true}, Case{9999, false}, Case{16, false}}) {
    HttpRequest r = get("/big");
    r.maxBodyBytes = c.max;
    if (c.fits) {
      EXPECT_EQ(driveGlib(client->send(r)).body.size(), 10000u);
      continue;
    }
    try {
      (void)driveGlib(client->send(r));
      ADD_FAILURE() << "a body over " << c.max << " bytes was accepted";
    } catch (const HttpBodyTooLargeError& e) {
      EXPECT_NE(std::string(e.what()).find("maximum of " + std::to_string(c.max) + " bytes"), std::string::npos)
          << e.what();
    }
  }

  // Without a Content-Length the count of what arrived decides.
  HttpRequest r = get("/stream");
  r.maxBodyBytes = 4096;
  // Two sends make 4000 bytes, still within 4096; the third makes 6000 and crosses it. The stream
  // is never closed, so the error has to come from the running count and not from the end of the
  // body.
  auto sending = client->send(r);
  ASSERT_TRUE(pumpGlib([&] { return stream != nullptr; }));
  for (int i = 0; i < 3; ++i) stream->send(std::string(2000, 'y'));
  EXPECT_THROW(driveGlib(sending), HttpBodyTooLargeError);
  expectClientWorks();
}

TEST_F(MisbehavingServerTest, TheClientDefaultMaximumHoldsForRequestsWithoutTheirOwn) {
  SoupHttpClientOptions o;
  o.useSystemProxy = false;
  o.maxBodyBytes = 100;
  SoupHttpClient small(o);
  // One byte over the client's 100. The request sets no maximum of its own, so the client option
  // applies.
  server.route("GET", "/big", Reply::text(std::string(101, 'x')));
  EXPECT_THROW(driveGlib(small.send(get("/big"))), HttpBodyTooLargeError);
  EXPECT_EQ(driveGlib(small.send(get("/ok"))).body, "fine");
  EXPECT_EQ(SoupHttpClientOptions{}.maxBodyBytes, kDefaultMaxBodyBytes);
}

TEST_F(MisbehavingServerTest, AChunkedBodyCutBeforeItsLastChunkIsAConnectionError) {
  // Whole: the terminating chunk came.
  auto whole = client->send(get("/stream"));
  ASSERT_TRUE(pumpGlib([&] { return stream != nullptr; }));
  stream->send("hello");
  // close() ends the body properly with the terminating chunk; cut() below drops the connection
  // without it.
  stream->close();
  EXPECT_EQ(driveGlib(whole).body, "hello");

  // Cut after a whole chunk: libsoup alone would call it complete.
  stream.reset();
  auto cut = client->send(get("/stream"));
  ASSERT_TRUE(pumpGlib([&] { return stream != nullptr; }));
  stream->send("hello");
  // All 5 bytes of "hello" must be written before the cut, so that it falls on a chunk boundary,
  // the case that looks most like a complete body.
  ASSERT_TRUE(pumpGlib([&] { return stream->written() == 5; }));
  stream->cut();
  try {
    (void)driveGlib(cut);
    FAIL() << "a cut body came back as complete";
  } catch (const HttpConnectionError& e) {
    EXPECT_NE(std::string(e.what()).find("last chunk"), std::string::npos) << e.what();
  }

  // The same on a stream, after the part that came was handed out.
  stream.reset();
  auto open = driveGlib(client->openStream(get("/stream")));
  ASSERT_TRUE(pumpGlib([&] { return stream != nullptr; }));
  stream->send("data: 1\n");
  // Reading the first part before the cut ties the error to the next read and shows that data
  // already received is not lost.
  EXPECT_EQ(driveGlib(open->nextChunk()), "data: 1\n");
  stream->cut();
  EXPECT_THROW(driveGlib(open->nextChunk()), HttpConnectionError);
  expectClientWorks();
}

TEST_F(MisbehavingServerTest, AStreamThatStallsAfterItsHeadEndsAfterTheDefaultIdleTimeOut) {
  // Time-outs run on virtual time; the sockets on the real loop.
  base::async::ManualScheduler manual;
  // Installed before the stream is opened, so that its time-outs are scheduled on the manual
  // clock.
  base::async::ScopedScheduler installed(manual);
  const Millis idle = *SoupHttpClientOptions{}.streamIdleTimeout;
  EXPECT_EQ(idle, Millis(120000));

  auto opened = driveGlib(client->openStream(get("/stream")));
  ASSERT_TRUE(pumpGlib([&] { return stream != nullptr; }));
  auto read = opened->nextChunk();
  // One millisecond short of the limit, at 119999. The 100 ms pump that follows is real time, in
  // which a read that ended too early would show itself.
  manual.advance(idle - Millis(1));
  EXPECT_TRUE(pumpGlib([&] { return read.isReady(); }, Millis(100)) == false) << "ended before the idle time-out";
  // A comment line counts as data: it completes the pending read and arrives as ": alive" with its
  // line end.
  stream->comment("alive");
  EXPECT_EQ(driveGlib(read), ": alive\n");

  auto stalled = opened->nextChunk();
  // Nothing is sent for this read, so a full idle period on the manual clock has to end it.
  manual.advance(idle);
  try {
    (void)driveGlib(stalled);
    FAIL() << "a silent stream did not end";
  } catch (const HttpTimeoutError& e) {
    EXPECT_NE(std::string(e.what()).find("idle time-out"), std::string::npos) << e.what();
  }
  // The time-out is reported once; a later read gives the normal end of stream and does not throw
  // again.
  EXPECT_EQ(driveGlib(opened->nextChunk()), std::nullopt) << "the stream is over";
  expectClientWorks();
}

TEST_F(MisbehavingServerTest, TheConnectTimeOutEndsOnlyAnUnfinishedConnectAndIsAConnectionError) {
  base::async::ManualScheduler manual;
  base::async::ScopedScheduler installed(manual);
  SoupHttpClientOptions o;
  o.useSystemProxy = false;
  // The connect limit is far below the head limit, so advancing 10000 ms can only set off the
  // connect time-out.
  o.connectTimeout = Millis(10000);
  o.headTimeout = Millis(60000);
  SoupHttpClient bounded(o);

  // A connect to this port does not finish, which holds the request in its connect phase.
  tevra::test::StalledListener stalled;
  HttpRequest r;
  r.url = "http://127.0.0.1:" + std::to_string(stalled.port()) + "/x";
  auto hung = bounded.send(r);
  EXPECT_FALSE(pumpGlib([&] { return hung.isReady(); }, Millis(50)));
  manual.advance(Millis(10000));
  try {
    (void)driveGlib(hung);
    FAIL() << "no error";
  } catch (const HttpConnectionError& e) {
    // The type is HttpConnectionError and not HttpTimeoutError, so the message is what tells a
    // connect time-out from other connection failures.
    EXPECT_NE(std::string(e.what()).find("connect time-out"), std::string::npos) << e.what();
  }

  // Connected, then silent: the connect bound is over, the head time-out decides (new and pooled connections).
  server.route("GET", "/slow", Reply::text("late").after(Millis(20000)));
  // The /ok request that closes the first round leaves a connection which the second round can
  // reuse.
  for (int round = 0; round < 2; ++round) {
    auto waiting = bounded.send(get("/slow"));
    const std::size_t seen = server.requests().size();
    // The request has to reach the server before the clock moves; only then is connecting known to
    // be over.
    ASSERT_TRUE(server.waitForRequests(seen + 1));
    // 30000 ms is well past the connect limit of 10000 but only half the head limit, so the
    // request must still be waiting. The second advance brings the total to 60000 and ends it.
    manual.advance(Millis(30000));
    EXPECT_FALSE(pumpGlib([&] { return waiting.isReady(); }, Millis(20))) << "round " << round;
    manual.advance(Millis(30000));
    EXPECT_THROW(driveGlib(waiting), HttpTimeoutError) << "round " << round;
    EXPECT_EQ(driveGlib(bounded.send(get("/ok"))).body, "fine");
  }
}
