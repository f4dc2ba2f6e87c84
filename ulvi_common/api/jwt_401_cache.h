#pragma once

// The process-wide list of JWTs a server refused with 401, per URL, for 300 seconds: while a JWT is listed
// for a URL, the authentication interceptor answers requests to that URL itself instead of sending them
// again with the same refused token. Memory only; loop thread only.

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "base/async/scheduler.h"

namespace ulvi::api {

class Jwt401Cache {
 public:
  static constexpr std::chrono::seconds kWaitDuration{300};

  struct Entry {
    std::string baseUrl;
    // When the block ends, on the scheduler's clock (what the checks compare against).
    base::async::TimePoint expiryTime;
    // The same instant on the wall clock, for the text form.
    std::chrono::system_clock::time_point expiryWallTime;
    std::chrono::seconds waitDuration = kWaitDuration;

    // "_Jwt401Entry(baseUrl: ..., expiryTime: ..., waitDuration: ...)"; the URL only, never the JWT.
    std::string toString() const;
  };

  // The one instance, created on first use and never destroyed.
  static Jwt401Cache& instance();

  Jwt401Cache() = default;
  Jwt401Cache(const Jwt401Cache&) = delete;
  Jwt401Cache& operator=(const Jwt401Cache&) = delete;

  // Blocks `jwt` for `url` for 300 s, replacing an older block of the same pair (and its timer); a one-shot
  // timer on the current scheduler removes the entry when the time is up.
  void cacheJwt401(const std::string& url, const std::string& jwt);
  // True while a block of the pair exists and has not expired (the exact expiry instant still blocks). A
  // block found expired is removed.
  bool isJwtCached(const std::string& url, const std::string& jwt);
  // The time left until the block's expiry, zero once it has passed; none without a block.
  std::optional<std::chrono::milliseconds> getRemainingWaitTime(const std::string& url, const std::string& jwt) const;

  std::size_t size() const { return entries_.size(); }
  // Drops every block and its timer (tests, before their scheduler goes).
  void clear() { entries_.clear(); }

 private:
  struct Slot {
    Entry entry;
    base::async::TimerHandle timer;
  };
  // The URL, a colon and the JWT.
  static std::string key(std::string_view url, std::string_view jwt);

  std::map<std::string, Slot> entries_;
};

}  // namespace ulvi::api
