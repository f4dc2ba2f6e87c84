#pragma once

// The live events of the support chat: a one-time stream token fetched over REST, then the server-sent
// event stream (the application's event-stream client, ulvi::sse::Sse) at "/api/chat/sse/" + token. Each
// event's data is one JSON object with "type" and "data"; "idle" events only keep the stream alive.
// Failures never reach the caller: each one schedules a reconnection after 3 s times the number of failures
// in a row; the eleventh failure in a row puts the error "SSE max reconnect attempts reached" on `events`
// and the client stays idle until `connect` is called again. A stream that opened resets that count.
//
// The stream token is part of the stream's path: it is never logged (the event-stream client shows the
// origin only), and nor is any event's data.

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "base/async/broadcast.h"
#include "base/async/scheduler.h"
#include "base/async/task.h"
#include "base/json/json.h"

namespace base::net {
class HttpClient;
}
namespace ulvi::sse {
class Sse;
}

namespace ulvi::chat {

struct ChatSSEEvent {
  std::string type;
  base::json::Json data = base::json::Json::object();
};

class ChatSSEMaxReconnectError : public std::runtime_error {
 public:
  ChatSSEMaxReconnectError() : std::runtime_error("SSE max reconnect attempts reached") {}
};

class ChatSSEClient : public std::enable_shared_from_this<ChatSSEClient> {
 public:
  static constexpr base::async::Millis kReconnectStep{3000};
  static constexpr int kMaxReconnectAttempts = 10;
  static constexpr const char* kTokenPath = "/api/chat/sseurl";
  static constexpr const char* kStreamPathPrefix = "/api/chat/sse/";

  struct Options {
    // The client of the token request; default: an HttpClientWithTimeout over a new SoupHttpClient. The
    // stream takes its own client (see ulvi::sse::ScopedSseHttpClient).
    std::shared_ptr<base::net::HttpClient> http;
  };

  // Opens nothing. Timers run on the scheduler current now.
  static std::shared_ptr<ChatSSEClient> create(std::string baseUrl, std::function<std::string()> token,
                                               Options options = {});
  ~ChatSSEClient();
  ChatSSEClient(const ChatSSEClient&) = delete;
  ChatSSEClient& operator=(const ChatSSEClient&) = delete;

  base::async::Broadcast<ChatSSEEvent>& events() { return events_; }
  // Resets the failure count and runs one attempt (closing an open stream first); completes once the stream
  // request is under way or a retry is scheduled. Never fails; does nothing once disposed.
  base::async::Task<void> connect();
  // For good: cancels the timers, closes the stream and the event channel.
  void dispose();

  bool isDisposed() const { return disposed_; }
  int retryCount() const { return retryCount_; }

  // One event's data text as the stream gave it: the event, or none when it is dropped (not a JSON object,
  // no text "type", or "idle"). A "data" that is not an object is delivered as an empty object.
  static std::optional<ChatSSEEvent> decodePayload(const std::string& text);

 private:
  ChatSSEClient(std::string baseUrl, std::function<std::string()> token, Options options);

  static base::async::Task<void> attempt(std::shared_ptr<ChatSSEClient> self, std::uint64_t generation);
  void cleanUp();
  void scheduleReconnect();
  void onStreamData(const std::string& text);

  std::string baseUrl_;
  std::function<std::string()> token_;
  Options options_;
  base::async::Scheduler& scheduler_;
  base::async::Broadcast<ChatSSEEvent> events_;
  std::shared_ptr<sse::Sse> stream_;
  base::async::Subscription subscription_;
  base::async::TimerHandle reconnectTimer_;
  bool disposed_ = false;
  int retryCount_ = 0;
  // Each clean-up starts a new generation: an attempt still waiting for an answer from an older one gives up
  // when it resumes.
  std::uint64_t generation_ = 0;
};

}  // namespace ulvi::chat
