// Streamed responses (event streams) from a FakeServer, chunk boundaries chosen by the test.
#include <gtest/gtest.h>

#include "base/net/line_splitter.h"
#include "base/net/soup_http_client.h"
#include "tests/support/drive.h"
#include "tests/support/net/fake_server.h"

using namespace base::net;
using base::async::CancellationSource;
using base::async::Millis;
using base::async::Task;
using tevra::test::driveGlib;
using tevra::test::FakeServer;
using tevra::test::pumpGlib;
using tevra::test::RecordedRequest;
using tevra::test::ServerStream;

namespace {

class HttpStreamTest : public ::testing::Test {
 protected:
  HttpStreamTest() {
    SoupHttpClientOptions o;
    o.useSystemProxy = false;
    client = std::make_unique<SoupHttpClient>(o);
    server.stream("GET", "/events", [this](const RecordedRequest&, std::shared_ptr<ServerStream> s) { sse = s; });
  }

  HttpRequest events() {
    HttpRequest r;
    r.url = server.url("/events");
    r.headers = {{"Accept", "text/event-stream"}};
    return r;
  }

  struct Received {
    std::vector<std::string> chunks;
    std::vector<std::string> lines;
  };

  // Sends `parts` one by one, each once the previous one came out of the client.
  Received roundTrip(std::vector<std::string> parts) {
    auto body = [this](std::vector<std::string> parts) -> Task<Received> {
      Received got;
      auto open = client->openStream(events());
      std::unique_ptr<HttpStream> stream = co_await open;
      EXPECT_EQ(stream->status(), 200);
      EXPECT_EQ(stream->headers().get("Content-Type"), "text/event-stream");
      LineSplitter splitter;
      auto take = [&](const std::string& chunk) {
        got.chunks.push_back(chunk);
        for (auto& l : splitter.push(chunk)) got.lines.push_back(l);
      };
      for (const auto& part : parts) {
        sse->send(part);
        auto next = stream->nextChunk();
        std::optional<std::string> chunk = co_await next;
        if (!chunk) break;
        take(*chunk);
      }
      sse->close();
      for (;;) {
        auto next = stream->nextChunk();
        std::optional<std::string> chunk = co_await next;
        if (!chunk) break;
        take(*chunk);
      }
      if (auto last = splitter.finish()) got.lines.push_back(*last);
      co_return got;
    };
    auto task = body(std::move(parts));
    return driveGlib(task);
  }

  FakeServer server;
  std::unique_ptr<SoupHttpClient> client;
  std::shared_ptr<ServerStream> sse;
};

}  // namespace

TEST_F(HttpStreamTest, LinesSplitAcrossChunksInEveryWay) {
  const std::string payload = "data: a\r\ndata: b\n\rdata: c\r";
  const std::vector<std::string> expected = {"data: a", "data: b", "", "data: c"};
  for (std::size_t i = 0; i <= payload.size(); ++i) {
    std::vector<std::string> parts;
    if (i > 0) parts.push_back(payload.substr(0, i));
    if (i < payload.size()) parts.push_back(payload.substr(i));
    Received got = roundTrip(parts);
    EXPECT_EQ(got.chunks, parts) << "split at " << i;
    EXPECT_EQ(got.lines, expected) << "split at " << i;
  }
  std::vector<std::string> bytes;
  for (char c : payload) bytes.emplace_back(1, c);
  Received got = roundTrip(bytes);
  EXPECT_EQ(got.chunks, bytes);
  EXPECT_EQ(got.lines, expected);
}

TEST_F(HttpStreamTest, SilenceTimesOutAndCommentsKeepItAlive) {
  HttpRequest r = events();
  // Wide margins: a loaded machine may stall the loop for a while between two comments. The stream's own limit
  // is far under the drive's bound (10 s) and the client's default, so only it can end the last read.
  r.bodyTimeout = Millis(1500);
  auto stream = driveGlib(client->openStream(r));
  // A comment every 50 ms keeps the stream under its idle limit.
  for (int i = 0; i < 4; ++i) {
    auto timer = base::async::Scheduler::current().after(Millis(50), [this] { sse->comment("ping"); });
    EXPECT_EQ(driveGlib(stream->nextChunk()), ": ping\n");
  }
  EXPECT_THROW(driveGlib(stream->nextChunk()), HttpTimeoutError);
}

TEST_F(HttpStreamTest, CloseDropsTheConnectionAndCancelEndsARead) {
  auto stream = driveGlib(client->openStream(events()));
  auto pending = stream->nextChunk();
  stream->close();
  EXPECT_EQ(driveGlib(pending), std::nullopt);
  EXPECT_EQ(driveGlib(stream->nextChunk()), std::nullopt);
  // The server finds the client gone on its next write.
  EXPECT_TRUE(pumpGlib(
      [&] {
        sse->send("data: x\n\n");
        return !sse->open();
      },
      Millis(3000)));

  CancellationSource source;
  HttpRequest r = events();
  r.cancel = source.token();
  auto cancellable = driveGlib(client->openStream(r));
  auto read = cancellable->nextChunk();
  source.cancel();
  EXPECT_THROW(driveGlib(read), HttpCancelledError);
}

TEST_F(HttpStreamTest, NonSuccessStreamsCanBeRead) {
  server.route("GET", "/missing", tevra::test::Reply::text("gone", 410));
  HttpRequest r;
  r.url = server.url("/missing");
  auto stream = driveGlib(client->openStream(r));
  EXPECT_EQ(stream->status(), 410);
  std::string body;
  while (auto chunk = driveGlib(stream->nextChunk())) body += *chunk;
  EXPECT_EQ(body, "gone");
}

TEST_F(HttpStreamTest, SendTimesOutOnAStalledBody) {
  HttpRequest r = events();
  // Under the drive's bound and the client's default: only this limit ends the request with a time-out.
  r.bodyTimeout = Millis(200);
  EXPECT_THROW(driveGlib(client->send(r)), HttpTimeoutError);
}
