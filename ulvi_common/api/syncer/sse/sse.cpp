#include "ulvi_common/api/syncer/sse/sse.h"

#include <utility>
#include <vector>

#include "base/async/errors.h"
#include "base/json/json.h"
#include "base/net/errors.h"
#include "base/net/http_client.h"
#include "base/net/line_splitter.h"
#include "base/net/soup_http_client.h"
#include "base/net/url.h"
#include "ulvi_common/api/error_body_log.h"
#include "ulvi_common/api/syncer/karvo_data_syncer.h"
#include "ulvi_common/utils/logged_url.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::sse {
namespace {

using syncer::SSEStatus;

SseHttpClientFactory& ambientFactory() {
  static SseHttpClientFactory factory;
  return factory;
}

std::shared_ptr<base::net::HttpClient> takeHttpClient() {
  if (auto& factory = ambientFactory()) {
    if (auto client = factory()) return client;
  }
  return std::make_shared<base::net::SoupHttpClient>();
}

// "scheme://host:port" of the stream URL: the path carries the stream token.
std::string originOf(const std::string& url) {
  auto origin = base::net::parseOrigin(url);
  if (!origin) return "(invalid URL)";
  return origin->scheme + "://" + origin->host + ":" + std::to_string(origin->port);
}

// The URL's path without its query, the way error messages of the HTTP stack name it.
std::string pathOf(const std::string& url) {
  const auto scheme = url.find("://");
  const auto start = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
  if (start == std::string::npos) return {};
  const auto end = url.find_first_of("?#", start);
  return url.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
  if (from.empty()) return;
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// Error texts of the HTTP stack name the URL, path included: the token segment is masked before the text
// reaches a log, a listener or the owner.
std::string masked(std::string text, const std::string& url) {
  const std::string path = pathOf(url);
  const std::string hidden = maskTokenSegments(path);
  if (hidden != path) replaceAll(text, path, hidden);
  return text;
}

template <class E>
std::exception_ptr rebuild(const E& e, const std::string& url) {
  return std::make_exception_ptr(E(masked(e.what(), url)));
}

std::exception_ptr sanitized(std::exception_ptr error, const std::string& url) {
  try {
    std::rethrow_exception(error);
  } catch (const base::net::HttpLineTooLongError& e) {
    return rebuild(e, url);
  } catch (const base::net::HttpBodyTooLargeError& e) {
    return rebuild(e, url);
  } catch (const base::net::HttpTimeoutError& e) {
    return rebuild(e, url);
  } catch (const base::net::HttpConnectionError& e) {
    return rebuild(e, url);
  } catch (const base::net::HttpTlsError& e) {
    return rebuild(e, url);
  } catch (const base::net::HttpRedirectError& e) {
    return rebuild(e, url);
  } catch (const base::net::HttpError& e) {
    return rebuild(e, url);
  } catch (const base::net::HttpCancelledError& e) {
    return rebuild(e, url);
  } catch (...) {
    return error;
  }
}

// Length as the system counts characters: UTF-16 code units.
std::int64_t utf16Length(const std::string& text) {
  std::int64_t units = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) == 0x80) continue;  // continuation byte
    units += (c >= 0xF0) ? 2 : 1;      // a four-byte sequence is a surrogate pair
  }
  return units;
}

bool startsWith(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

std::string trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return std::string(text.substr(first, last - first + 1));
}

}  // namespace

ScopedSseHttpClient::ScopedSseHttpClient(SseHttpClientFactory factory)
    : previous_(std::exchange(ambientFactory(), std::move(factory))) {}

ScopedSseHttpClient::~ScopedSseHttpClient() { ambientFactory() = std::move(previous_); }

Sse::Sse(std::weak_ptr<syncer::KarvoDataSyncer> owner, std::string url, base::async::Scheduler& scheduler)
    : owner_(std::move(owner)), url_(std::move(url)), scheduler_(scheduler), events_(scheduler) {}

Sse::~Sse() = default;

std::shared_ptr<Sse> Sse::connect(const std::shared_ptr<syncer::KarvoDataSyncer>& owner, std::string url,
                                  std::function<void()> onOpen) {
  std::shared_ptr<Sse> self(new Sse(owner, std::move(url), base::async::Scheduler::current()));
  self->onOpen_ = std::move(onOpen);
  run(self).detach();
  return self;
}

void Sse::setOwnerStatus(int status) {
  if (auto owner = owner_.lock()) owner->setSse_status(static_cast<SSEStatus>(status));
}

int Sse::readyState() const {
  auto owner = owner_.lock();
  if (!owner) return 2;
  switch (owner->sse_status()) {
    case SSEStatus::Connecting:
      return 0;
    case SSEStatus::Syncing:
      return 1;
    default:
      return 2;
  }
}

SseSummary Sse::summary() const {
  SseSummary s;
  s.opened = openedAt_.has_value();
  if (openedAt_) {
    const auto until = endedAt_ ? *endedAt_ : scheduler_.now();
    s.streamedFor = std::chrono::duration_cast<std::chrono::milliseconds>(until - *openedAt_);
  }
  s.events = delivered_;
  return s;
}

base::async::Task<void> Sse::run(std::shared_ptr<Sse> self) {
  if (self->closed_) co_return;
  self->setOwnerStatus(static_cast<int>(SSEStatus::Connecting));
  logger().syncer("Attempting to connect to " + originOf(self->url_));

  self->client_ = takeHttpClient();
  base::net::HttpRequest request;
  request.method = "GET";
  request.url = self->url_;
  request.body = "";
  request.headers = {{"Accept", "text/event-stream"}, {"Cache-Control", "no-cache"}, {"Connection", "keep-alive"}};
  request.headTimeout = std::chrono::duration_cast<std::chrono::milliseconds>(kHeadTimeout);
  // The watchdog decides about silence; the client's own idle bound stays above it.
  request.bodyTimeout = std::chrono::duration_cast<std::chrono::milliseconds>(kWatchdog * 2);
  request.cancel = self->cancel_.token();

  std::shared_ptr<base::net::HttpStream> stream;
  std::exception_ptr failure;
  try {
    auto client = self->client_;
    auto opened = client->openStream(std::move(request));
    stream = std::shared_ptr<base::net::HttpStream>(co_await opened);
  } catch (const base::net::HttpTimeoutError& e) {
    logger().syncerError("Connection timeout", masked(e.what(), self->url_));
    failure = std::make_exception_ptr(base::async::TimeoutError("Connection timeout after 30 seconds"));
  } catch (const base::async::CancelledError&) {
    if (self->closed_) co_return;
    failure = sanitized(std::current_exception(), self->url_);
    logger().syncerError("Connection exception", failure);
  } catch (const base::net::HttpError&) {
    failure = sanitized(std::current_exception(), self->url_);
    logger().syncerError("Connection exception", failure);
  } catch (...) {
    failure = sanitized(std::current_exception(), self->url_);
    logger().syncerError("Connection exception", failure);
  }
  if (failure) {
    self->end(failure);
    co_return;
  }
  if (self->closed_) {
    stream->close();
    self->client_.reset();
    co_return;
  }
  self->stream_ = stream;

  const int status = stream->status();
  if (status != 200) {
    logger().syncerError("Connection failed: Status " + std::to_string(status) + ", Reason: " + stream->reason());
    std::string body = co_await readErrorBody(stream);
    if (self->closed_) co_return;
    logger().syncer("Response body on error: " + api::loggedErrorBody(status, body));
    self->end(std::make_exception_ptr(SseConnectionError(status, "Connection failed: " + std::to_string(status))));
    co_return;
  }

  logger().syncer("Connection successful (Status " + std::to_string(status) + ")");
  self->openedAt_ = self->scheduler_.now();
  self->setOwnerStatus(static_cast<int>(SSEStatus::Syncing));
  self->armWatchdog();
  if (auto onOpen = std::exchange(self->onOpen_, nullptr)) {
    try {
      onOpen();
    } catch (const std::exception& e) {
      logger().syncerError("Stream open handler failed", e.what());
    }
  }

  base::net::LineSplitter splitter;
  bool firstLine = true;
  auto handleLines = [&](const std::vector<std::string>& lines) {
    for (const auto& line : lines) {
      if (self->closed_) return;
      if (base::json::toValidUtf8(line) != line)
        throw base::net::HttpConnectionError("Malformed UTF-8 in the event stream");
      self->armWatchdog();
      // One byte-order mark may open the stream; it is not part of its first line.
      if (std::exchange(firstLine, false) && line.starts_with("\xEF\xBB\xBF")) {
        self->parseLine(line.substr(3));
        continue;
      }
      self->parseLine(line);
    }
  };
  while (!self->closed_) {
    std::exception_ptr streamError;
    bool ended = false;
    try {
      auto next = stream->nextChunk();
      std::optional<std::string> chunk = co_await next;
      if (self->closed_) co_return;
      if (chunk) {
        handleLines(splitter.push(*chunk));
      } else {
        std::vector<std::string> last;
        if (auto tail = splitter.finish()) last.push_back(std::move(*tail));
        handleLines(last);
        ended = true;
      }
    } catch (...) {
      streamError = sanitized(std::current_exception(), self->url_);
    }
    if (self->closed_) co_return;
    if (streamError) {
      logger().syncerError("Stream error", streamError);
      self->end(streamError);
      co_return;
    }
    if (ended) {
      logger().syncer("Stream closed (onDone)");
      self->end(nullptr);
      co_return;
    }
  }
}

base::async::Task<std::string> Sse::readErrorBody(std::shared_ptr<base::net::HttpStream> stream) {
  std::string body;
  try {
    while (body.size() < kMaxErrorBodyBytes) {
      auto next = stream->nextChunk();
      std::optional<std::string> chunk = co_await next;
      if (!chunk) break;
      body += *chunk;
    }
  } catch (...) {
    // What arrived is enough for the log.
  }
  if (body.size() > kMaxErrorBodyBytes) body.resize(kMaxErrorBodyBytes);
  co_return body;
}

void Sse::parseLine(const std::string& line) {
  if (!line.empty() && line[0] == ':') {
    logger().syncer("Keep-alive comment received: " + line);
  } else if (startsWith(line, "id:")) {
    std::string id = trimmed(std::string_view(line).substr(3));
    // An id holding a NUL is no id (the event-stream rules): the last good one stays.
    if (id.find('\0') != std::string::npos) {
      logger().syncer("Ignoring an event id that holds a NUL");
      return;
    }
    lastEventId_ = std::move(id);
    logger().syncer("Received Event ID: " + *lastEventId_);
  } else if (startsWith(line, "event:")) {
    logger().syncer("Received Event Name: " + trimmed(std::string_view(line).substr(6)));
  } else if (startsWith(line, "data:")) {
    const std::string value = startsWith(line, "data: ") ? line.substr(6) : line.substr(5);
    // Lines are bounded by the splitter; an event of many lines is bounded here, at the same size.
    if (buffer_.size() + value.size() + 1 > base::net::LineSplitter::kDefaultMaxLineBytes)
      throw base::net::HttpBodyTooLargeError("Event stream event larger than " +
                                             std::to_string(base::net::LineSplitter::kDefaultMaxLineBytes) + " bytes");
    if (!buffer_.empty()) buffer_ += "\n";
    buffer_ += value;
  } else if (startsWith(line, "retry:")) {
    const std::string text = trimmed(std::string_view(line).substr(6));
    std::string value = "null";
    try {
      std::size_t used = 0;
      const long long ms = std::stoll(text, &used);
      if (used == text.size()) value = std::to_string(ms);
    } catch (const std::exception&) {
    }
    logger().syncer("Server suggested retry: " + value + " ms");
  } else if (!line.empty()) {
    logger().syncer("Ignoring unknown line format: " + line);
  } else if (!buffer_.empty()) {
    const std::int64_t length = utf16Length(buffer_);
    logger().syncer("Dispatching Event Data: " + std::to_string(length) + " chars");
    if (auto owner = owner_.lock()) owner->recordReceived(length);
    ++delivered_;
    events_.add(std::exchange(buffer_, std::string()));
  } else {
    logger().syncer("Empty line received (potential keep-alive or separator)");
  }
}

void Sse::armWatchdog() {
  std::weak_ptr<Sse> weak = weak_from_this();
  watchdog_ = scheduler_.after(std::chrono::duration_cast<std::chrono::milliseconds>(kWatchdog), [weak] {
    auto self = weak.lock();
    if (!self || self->closed_) return;
    logger().syncer("Keep-alive timeout exceeded (" + std::to_string(kWatchdog.count()) + "s). Closing connection.");
    self->end(nullptr);
  });
}

void Sse::close() {
  logger().syncer("Explicit close() called.");
  end(nullptr);
}

void Sse::end(std::exception_ptr error) {
  if (closed_) return;
  // Listeners of done may let go of the last reference.
  auto keep = shared_from_this();
  logger().syncer("Handling disconnect or error. Error: " + (error ? base::async::describeError(error) : "null"));
  closed_ = true;
  endedAt_ = scheduler_.now();
  watchdog_.cancel();
  buffer_.clear();
  cancel_.cancel();
  if (auto stream = stream_) stream->close();
  stream_.reset();
  client_.reset();
  setOwnerStatus(static_cast<int>(SSEStatus::Error));
  if (!events_.isClosed()) {
    if (error) events_.addError(error);
    events_.close();
  }
  if (error) {
    done_.tryCompleteError(error);
  } else {
    done_.tryComplete();
  }
}

}  // namespace ulvi::sse
