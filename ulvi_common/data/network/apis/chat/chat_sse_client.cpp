#include "ulvi_common/data/network/apis/chat/chat_sse_client.h"

#include <utility>

#include "base/net/http_client.h"
#include "base/net/soup_http_client.h"
#include "ulvi_common/api/http_client_with_timeout.h"
#include "ulvi_common/api/syncer/sse/sse.h"
#include "ulvi_common/data/network/apis/chat/chat_api_service.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::chat {

using base::json::Json;

namespace {

std::shared_ptr<base::net::HttpClient> defaultStreamHttp() {
  return std::make_shared<api::HttpClientWithTimeout>(std::make_shared<base::net::SoupHttpClient>());
}

}  // namespace

std::shared_ptr<ChatSSEClient> ChatSSEClient::create(std::string baseUrl, std::function<std::string()> token,
                                                     Options options) {
  return std::shared_ptr<ChatSSEClient>(new ChatSSEClient(std::move(baseUrl), std::move(token), std::move(options)));
}

ChatSSEClient::ChatSSEClient(std::string baseUrl, std::function<std::string()> token, Options options)
    : baseUrl_(std::move(baseUrl)),
      token_(std::move(token)),
      options_(std::move(options)),
      scheduler_(base::async::Scheduler::current()),
      events_(scheduler_) {
  if (!options_.http) options_.http = defaultStreamHttp();
}

ChatSSEClient::~ChatSSEClient() {
  disposed_ = true;
  cleanUp();
}

std::optional<ChatSSEEvent> ChatSSEClient::decodePayload(const std::string& text) {
  // Skipped events are logged by their type alone: their data may hold what the users wrote.
  auto json = base::json::tryParseJsonLenient(text);
  if (!json || !json->is_object()) {
    logger().sse("Chat SSE: skipped an event whose data is not a JSON object");
    return std::nullopt;
  }
  auto type = json->find("type");
  if (type == json->end() || type->is_null()) {
    logger().sse("Chat SSE: skipped an event without type");
    return std::nullopt;
  }
  if (!type->is_string()) {
    logger().sse("Chat SSE: skipped an event whose type is not text");
    return std::nullopt;
  }
  ChatSSEEvent event;
  event.type = type->get<std::string>();
  if (event.type == "idle") return std::nullopt;
  auto data = json->find("data");
  if (data != json->end() && data->is_object()) event.data = *data;
  return event;
}

base::async::Task<void> ChatSSEClient::connect() {
  if (disposed_) co_return;
  retryCount_ = 0;
  cleanUp();
  co_await attempt(shared_from_this(), generation_);
}

void ChatSSEClient::dispose() {
  if (disposed_) return;
  disposed_ = true;
  cleanUp();
  events_.close();
}

void ChatSSEClient::cleanUp() {
  ++generation_;
  subscription_.cancel();
  reconnectTimer_.cancel();
  if (auto stream = std::exchange(stream_, nullptr)) stream->close();
}

void ChatSSEClient::scheduleReconnect() {
  if (disposed_) return;
  cleanUp();
  ++retryCount_;
  if (retryCount_ > kMaxReconnectAttempts) {
    logger().sse("Chat SSE: giving up after " + std::to_string(kMaxReconnectAttempts) + " reconnection attempts");
    events_.addError(std::make_exception_ptr(ChatSSEMaxReconnectError()));
    return;
  }
  const auto delay = kReconnectStep * retryCount_;
  logger().sse("Chat SSE: reconnecting in " + std::to_string(delay.count() / 1000) + " s (attempt " +
               std::to_string(retryCount_) + ")");
  std::weak_ptr<ChatSSEClient> weak = weak_from_this();
  const std::uint64_t generation = generation_;
  reconnectTimer_ = scheduler_.after(delay, [weak, generation] {
    auto self = weak.lock();
    if (!self || self->disposed_ || self->generation_ != generation) return;
    attempt(self, generation).detach();
  });
}

void ChatSSEClient::onStreamData(const std::string& text) {
  if (auto event = decodePayload(text)) events_.add(std::move(*event));
}

base::async::Task<void> ChatSSEClient::attempt(std::shared_ptr<ChatSSEClient> self, std::uint64_t generation) {
  auto stale = [&] { return self->disposed_ || self->generation_ != generation; };
  if (stale()) co_return;

  std::string streamUrl;
  std::string failure;
  try {
    base::net::HttpRequest request;
    request.method = "GET";
    request.url = self->baseUrl_ + kTokenPath;
    request.headers = {{"Content-Type", "application/json"},
                       {"Authorization", "Bearer " + (self->token_ ? self->token_() : std::string())}};
    auto http = self->options_.http;
    base::net::HttpResponse response = co_await http->send(std::move(request));
    if (stale()) co_return;
    if (response.status != 200) {
      failure = "SSE token request failed: " + std::to_string(response.status);
    } else {
      const auto json = base::json::tryParseJsonLenient(response.body);
      const Json url = json && json->is_object() ? json->value("url", Json(nullptr)) : Json(nullptr);
      if (url.is_null()) {
        failure = "No SSE token in response";
      } else if (!url.is_string()) {
        failure = "SSE token is not text";
      } else {
        // The token is one path segment, escaped so that it can only ever name the stream.
        streamUrl = self->baseUrl_ + kStreamPathPrefix + pathSegment(url.get<std::string>());
      }
    }
  } catch (const std::exception& e) {
    if (stale()) co_return;
    failure = std::string("SSE token request failed: ") + e.what();
  } catch (...) {
    if (stale()) co_return;
    failure = "SSE token request failed";
  }
  if (!failure.empty()) {
    logger().sse("Chat SSE: " + failure);
    self->scheduleReconnect();
    co_return;
  }

  auto stream = sse::Sse::connect(nullptr, streamUrl);
  self->stream_ = stream;
  if (stream->isClosed()) {
    self->scheduleReconnect();
    co_return;
  }
  std::weak_ptr<ChatSSEClient> weak = self;
  std::weak_ptr<sse::Sse> weakStream = stream;
  self->subscription_ = stream->stream().listen(
      [weak](const std::string& text) {
        if (auto client = weak.lock()) client->onStreamData(text);
      },
      {},
      [weak, weakStream, generation] {
        auto client = weak.lock();
        if (!client || client->disposed_ || client->generation_ != generation) return;
        // A stream that opened resets the count: its end is retried after 3 s again.
        if (auto ended = weakStream.lock(); ended && ended->summary().opened) client->retryCount_ = 0;
        client->scheduleReconnect();
      });
}

}  // namespace ulvi::chat
