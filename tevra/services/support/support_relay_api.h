#pragma once

// SupportRelayApi: the client of the support relay endpoints on the core server's broker instance (heartbeat,
// active-session probe, session output, session close), with the two records it carries. Every request has
// 10 s from its start to the whole response; on expiry the request itself is cancelled. The client writes no
// log lines: the session output it carries is the shell's own bytes.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/async/scheduler.h"
#include "base/async/task.h"
#include "base/json/json.h"
#include "base/net/errors.h"

namespace base::net {
class HttpClient;
}

namespace tevra::services::support {

struct SupportRelaySeenSensor {
  std::string roomId;
  std::optional<std::int64_t> rssi;

  // "roomId", then "rssi" when present.
  base::json::Json toJson() const;
  bool operator==(const SupportRelaySeenSensor&) const = default;
};

struct SupportRelayActiveSession {
  std::string id;
  std::string conversationId;
  std::string roomId;
  std::string organizationLabel;

  // Each field the text form of its member; missing or null gives "".
  static SupportRelayActiveSession fromJson(const base::json::Json& object);
  bool operator==(const SupportRelayActiveSession&) const = default;
};

// A probe answered with a status that is not 2xx: "get active-for-relay <status>", at the broker's address.
class SupportRelayHttpError : public base::net::HttpError {
 public:
  SupportRelayHttpError(const std::string& message, std::string address)
      : base::net::HttpError(message), address_(std::move(address)) {}
  const std::string& address() const { return address_; }

 private:
  std::string address_;
};

class SupportRelayApi {
 public:
  static constexpr base::async::Millis kRequestTimeout{10000};

  SupportRelayApi(std::string baseUrl, std::function<std::string()> token, std::shared_ptr<base::net::HttpClient> http,
                  base::async::Millis timeout = kRequestTimeout);
  virtual ~SupportRelayApi();
  SupportRelayApi(const SupportRelayApi&) = delete;
  SupportRelayApi& operator=(const SupportRelayApi&) = delete;

  const std::string& baseUrl() const { return baseUrl_; }

  // True on a 2xx status; every failure is false.
  virtual base::async::Task<bool> postHeartbeat(std::string relayInstanceId,
                                                std::vector<SupportRelaySeenSensor> sensors);
  // None on 204, or on a 2xx body that is not a JSON object. Fails with an HttpError "get active-for-relay <status>"
  // on another status, and on a body that is not JSON, a transport failure or the time-out.
  virtual base::async::Task<std::optional<SupportRelayActiveSession>> getActiveForRelay(std::string relayInstanceId);
  // True when the server accepted the record. An id that is not one path segment is refused unsent.
  virtual base::async::Task<bool> appendIo(std::string sessionId, std::string contentBase64, std::string kind);
  virtual base::async::Task<bool> closeSession(std::string sessionId, std::string reason);

  // "Content-Type", then "Authorization" when the token getter gives a non-empty token.
  std::vector<std::pair<std::string, std::string>> _headers() const;

 private:
  struct Answer;
  base::async::Task<Answer> request(std::string method, std::string path, std::string body);
  base::async::Task<bool> post(std::string path, base::json::Json body);
  // "/api/support/session/<id><suffix>", or none for an id that is empty, "." or "..".
  static std::optional<std::string> sessionPath(const std::string& sessionId, const char* suffix);

  std::string baseUrl_;
  std::function<std::string()> token_;
  std::shared_ptr<base::net::HttpClient> http_;
  base::async::Millis timeout_;
};

}  // namespace tevra::services::support
