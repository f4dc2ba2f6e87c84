#pragma once

// Sse: the application's own client of server-sent events. One instance is one connection: a GET on a stream
// URL, the body split into lines, events assembled, and the data of each event handed to the listeners as one
// string. It keeps its owner's stream state and traffic cells up to date, closes itself after 55 s without a
// line, and never reconnects: the owning syncer decides when to open the next one.
//
// The stream URL carries the server's stream token in its path, so the request goes through a plain HTTP
// client (no interceptors, no Authorization header), and no log line shows more of the URL than its scheme,
// host and port.
//
// The connection ends once, whatever ends it (close, the watchdog, the end of the body, a refused status, a
// time-out, a socket or decoding error): the watchdog stops, the HTTP client is let go, the owner's
// `sse_status` becomes Error, the event stream gets the error (if any) and closes, and `done` completes (with
// the error, if any). An event still being assembled is dropped.
//
// So that the owner never reconnects in a hot loop to a server that accepts and drops at once, the instance
// tells how long it streamed and whether any event arrived (`summary`).
//
// Timers (head time-out, watchdog) and the delivery of events run on the scheduler current at connect.

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "base/async/broadcast.h"
#include "base/async/cancellation.h"
#include "base/async/completer.h"
#include "base/async/scheduler.h"
#include "base/async/task.h"

namespace base::net {
class HttpClient;
class HttpStream;
}  // namespace base::net

namespace ulvi::syncer {
class KarvoDataSyncer;
}

namespace ulvi::sse {

// A refused status: "Connection failed: " + the status.
class SseConnectionError : public std::runtime_error {
 public:
  SseConnectionError(int status, const std::string& what) : std::runtime_error(what), status_(status) {}
  int status() const { return status_; }

 private:
  int status_;
};

// The HTTP client a connection takes at its start; null gives a new one.
using SseHttpClientFactory = std::function<std::shared_ptr<base::net::HttpClient>()>;

// Installs an ambient HTTP client factory for the connections started inside its scope (tests, a proxy
// set-up). Scopes nest.
class ScopedSseHttpClient {
 public:
  explicit ScopedSseHttpClient(SseHttpClientFactory factory);
  ~ScopedSseHttpClient();
  ScopedSseHttpClient(const ScopedSseHttpClient&) = delete;
  ScopedSseHttpClient& operator=(const ScopedSseHttpClient&) = delete;

 private:
  SseHttpClientFactory previous_;
};

// How a connection went, for the owner's reconnect decision.
struct SseSummary {
  // The server answered 200.
  bool opened = false;
  // From the 200 to the end (or until now while it streams); zero when it never opened.
  std::chrono::milliseconds streamedFor{0};
  // Events delivered.
  std::int64_t events = 0;
  bool receivedEvent() const { return events > 0; }
};

class Sse : public std::enable_shared_from_this<Sse> {
 public:
  static constexpr std::chrono::seconds kHeadTimeout{30};
  static constexpr std::chrono::seconds kKeepAlivePeriod{45};
  static constexpr std::chrono::seconds kKeepAliveMargin{10};
  static constexpr std::chrono::seconds kWatchdog = kKeepAlivePeriod + kKeepAliveMargin;  // 55 s
  // The most of a refused answer's body read for the log.
  static constexpr std::size_t kMaxErrorBodyBytes = 64 * 1024;

  // Builds the instance and starts the connection at once; does not wait for it. The owner must outlive
  // nothing: the instance holds it weakly and stops writing its cells once it is gone.
  // `onOpen` runs once when the server answers 200.
  static std::shared_ptr<Sse> connect(const std::shared_ptr<syncer::KarvoDataSyncer>& owner, std::string url,
                                      std::function<void()> onOpen = {});

  ~Sse();
  Sse(const Sse&) = delete;
  Sse& operator=(const Sse&) = delete;

  // The data of each event; an error event and the end when the connection ends.
  base::async::Broadcast<std::string>& stream() { return events_; }
  // Completes once when the connection ends, with its error when it ended on one.
  base::async::Task<void> done() const { return done_.future(); }
  bool isClosed() const { return closed_; }

  // Ends the connection without error.
  void close();
  // 0 while the owner is Connecting, 1 while Syncing, else 2.
  int readyState() const;

  SseSummary summary() const;
  // The value of the last "id:" line, kept but sent nowhere.
  const std::optional<std::string>& lastEventId() const { return lastEventId_; }

 private:
  Sse(std::weak_ptr<syncer::KarvoDataSyncer> owner, std::string url, base::async::Scheduler& scheduler);

  static base::async::Task<void> run(std::shared_ptr<Sse> self);
  static base::async::Task<std::string> readErrorBody(std::shared_ptr<base::net::HttpStream> stream);
  void parseLine(const std::string& line);
  void armWatchdog();
  void end(std::exception_ptr error);
  void setOwnerStatus(int status);

  std::weak_ptr<syncer::KarvoDataSyncer> owner_;
  std::string url_;
  base::async::Scheduler& scheduler_;
  base::async::Broadcast<std::string> events_;
  base::async::Completer<void> done_;
  base::async::CancellationSource cancel_;
  std::shared_ptr<base::net::HttpClient> client_;
  std::shared_ptr<base::net::HttpStream> stream_;
  base::async::TimerHandle watchdog_;
  bool closed_ = false;
  std::string buffer_;
  std::optional<std::string> lastEventId_;
  std::optional<base::async::TimePoint> openedAt_;
  std::function<void()> onOpen_;
  std::optional<base::async::TimePoint> endedAt_;
  std::int64_t delivered_ = 0;
};

}  // namespace ulvi::sse
