// Any bytes as the body of an event stream: the client cuts it into lines and events, and each event's data is
// read as a message envelope (kind, command argument, relay and onboarding events) the way the stream syncers
// read it. The events must not depend on where the body was cut into chunks: the body is read once whole and
// once cut at places the first byte chooses, and both readings must deliver the same events and end the same way.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/async/combinators.h"
#include "base/async/manual_scheduler.h"
#include "base/async/scheduler.h"
#include "base/async/task.h"
#include "base/json/json.h"
#include "base/net/http_client.h"
#include "base/sys/environment.h"
#include "ulvi_common/api/syncer/karvo_data_syncer.h"
#include "ulvi_common/api/syncer/sse/onboarding_project_event_bus.h"
#include "ulvi_common/api/syncer/sse/relay_session_event_bus.h"
#include "ulvi_common/api/syncer/sse/sse.h"
#include "ulvi_common/api/syncer/sse/sse_ulvicore.h"
#include "ulvi_common/utils/logger.h"

namespace {

using base::json::Json;
using namespace ulvi;

void check(bool ok) {
  if (!ok) std::abort();
}

// The body in the given pieces, as the socket would hand them over.
class ChunkedStream final : public base::net::HttpStream {
 public:
  explicit ChunkedStream(std::vector<std::string> chunks) : chunks_(std::move(chunks)) {}
  int status() const override { return 200; }
  const std::string& reason() const override { return reason_; }
  const base::net::Headers& headers() const override { return headers_; }
  const std::string& finalUrl() const override { return url_; }
  base::async::Task<std::optional<std::string>> nextChunk() override {
    if (closed_ || next_ == chunks_.size()) co_return std::nullopt;
    co_return chunks_[next_++];
  }
  void close() override { closed_ = true; }

 private:
  std::vector<std::string> chunks_;
  std::size_t next_ = 0;
  bool closed_ = false;
  std::string reason_ = "OK";
  std::string url_ = "http://127.0.0.1:1/short-polling/spsse/token";
  base::net::Headers headers_;
};

class ChunkedClient final : public base::net::HttpClient {
 public:
  explicit ChunkedClient(std::vector<std::string> chunks) : chunks_(std::move(chunks)) {}
  base::async::Task<base::net::HttpResponse> send(base::net::HttpRequest) override {
    throw std::logic_error("not used");
  }
  base::async::Task<std::unique_ptr<base::net::HttpStream>> openStream(base::net::HttpRequest) override {
    // The head on a later turn of the loop, as from a socket, so the listener is in place; the pieces then come
    // at once.
    auto turn = base::async::yieldOnce();
    co_await turn;
    co_return std::make_unique<ChunkedStream>(chunks_);
  }

 private:
  std::vector<std::string> chunks_;
};

syncer::SyncerEnvironment environmentOn(base::async::Scheduler& scheduler) {
  syncer::SyncerEnvironment environment;
  environment.scheduler = &scheduler;
  return environment;
}

class Owner final : public syncer::KarvoDataSyncer {
 public:
  explicit Owner(base::async::Scheduler& scheduler)
      : KarvoDataSyncer(syncer::ULVIAPI{{}, "http://127.0.0.1:1", syncer::ULVIAPIType::UlviCore}, false, true, nullptr,
                        environmentOn(scheduler)) {}
  syncer::SyncerKind kind() const override { return syncer::SyncerKind::UlviCoreSSE; }
};

struct Reading {
  std::vector<std::string> events;
  bool failed = false;
  bool ended = false;
};

Reading readStream(std::vector<std::string> chunks) {
  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler scoped(scheduler);
  ulvi::Logger logger(scheduler);
  ulvi::ScopedLogger scopedLogger(logger);
  auto owner = std::make_shared<Owner>(scheduler);
  Reading reading;
  {
    sse::ScopedSseHttpClient client([chunks] { return std::make_shared<ChunkedClient>(chunks); });
    auto stream = sse::Sse::connect(owner, "http://127.0.0.1:1/short-polling/spsse/token");
    auto subscription =
        stream->stream().listen([&](const std::string& data) { reading.events.push_back(data); },
                                [&](std::exception_ptr) { reading.failed = true; }, [&] { reading.ended = true; });
    scheduler.runUntilIdle();
    // Every body ends, so every connection ends by itself.
    check(stream->isClosed());
    check(stream->summary().events == static_cast<std::int64_t>(reading.events.size()));
    stream->close();
    scheduler.runUntilIdle();
  }
  owner->dispose();
  scheduler.runUntilIdle();
  check(reading.ended);
  return reading;
}

// What the stream syncers read of one event's data before they dispatch it.
void readEnvelope(const std::string& raw) {
  Json envelope;
  try {
    envelope = base::json::parseJsonLenient(raw);
  } catch (const base::json::JsonError&) {
    return;
  }
  if (!envelope.is_object()) return;
  std::optional<std::string> kind;
  try {
    kind = sse::messageKind(envelope);
  } catch (const std::exception&) {
    return;  // a code that is not an integer: the syncer logs the message and drops it
  }
  (void)sse::commandArgument(envelope);
  const auto data = envelope.find("data");
  const bool hasData = data != envelope.end() && !data->is_null();
  if (kind) {
    const auto relay = sse::RelaySessionEvent::from(*kind, hasData ? *data : Json());
    check(relay.data.is_object());
    (void)relay.sessionId();
    (void)relay.conversationId();
    (void)relay.relayInstanceId();
  }
  (void)sse::OnboardingProjectEvent::fromJson(hasData && data->is_object() ? *data : Json::object());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static base::sys::FakeEnvironment environment;  // every log switch off
  static base::sys::ScopedEnvironment scopedEnvironment(environment);
  const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);

  // Pieces of 1 to 16 bytes, their lengths drawn from the first byte.
  std::vector<std::string> pieces;
  std::uint32_t state = data[0] | 0x100u;
  for (std::size_t at = 0; at < body.size();) {
    state = state * 1103515245u + 12345u;
    const std::size_t n = 1 + (state >> 16) % 16;
    pieces.push_back(body.substr(at, n));
    at += n;
  }

  const Reading whole = readStream({body});
  const Reading cut = readStream(pieces);
  check(whole.events == cut.events);
  check(whole.failed == cut.failed);
  for (const auto& event : whole.events) readEnvelope(event);
  return 0;
}
