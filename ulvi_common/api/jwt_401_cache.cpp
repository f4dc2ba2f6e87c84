/*
 * Keeps refused pairs of URL and JWT in a map for a fixed time. cacheJwt401 stores an entry
 * together with its timer; the timer, a late isJwtCached or clear removes it. Expiry is judged on
 * the scheduler's clock, and the wall clock time serves only the text form.
 */
#include "ulvi_common/api/jwt_401_cache.h"

#include <ctime>

#include "base/sys/clock.h"

namespace ulvi::api {

using base::async::Scheduler;

namespace {

std::string wallText(std::chrono::system_clock::time_point t) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(t);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

}  // namespace

std::string Jwt401Cache::Entry::toString() const {
  return "_Jwt401Entry(baseUrl: " + baseUrl + ", expiryTime: " + wallText(expiryWallTime) +
         ", waitDuration: " + std::to_string(waitDuration.count()) + "s)";
}

Jwt401Cache& Jwt401Cache::instance() {
  // Held by a plain pointer, so no destructor runs at process exit and the timers are not touched
  // then.
  static Jwt401Cache* cache = new Jwt401Cache();
  return *cache;
}

std::string Jwt401Cache::key(std::string_view url, std::string_view jwt) {
  std::string k(url);
  k += ':';
  k += jwt;
  return k;
}

void Jwt401Cache::cacheJwt401(const std::string& url, const std::string& jwt) {
  Scheduler& scheduler = Scheduler::current();
  const std::string k = key(url, jwt);
  // Finds the existing slot or creates one, so a repeated refusal renews the block: refusals at 0
  // s and 100 s block until 400 s.
  Slot& slot = entries_[k];
  slot.entry.baseUrl = url;
  slot.entry.expiryTime = scheduler.now() + kWaitDuration;
  slot.entry.expiryWallTime = base::sys::Clock::current().now() + kWaitDuration;
  slot.entry.waitDuration = kWaitDuration;
  // Assigning cancels the timer of an older block, so it cannot end this one early.
  slot.timer = scheduler.after(kWaitDuration, [this, k] { entries_.erase(k); });
}

bool Jwt401Cache::isJwtCached(const std::string& url, const std::string& jwt) {
  auto it = entries_.find(key(url, jwt));
  if (it == entries_.end()) return false;
  // The timer may not have run yet although the time is up, so the entry's mere presence does not
  // prove a block.
  if (Scheduler::current().now() > it->second.entry.expiryTime) {
    entries_.erase(it);
    return false;
  }
  return true;
}

std::optional<std::chrono::milliseconds> Jwt401Cache::getRemainingWaitTime(const std::string& url,
                                                                           const std::string& jwt) const {
  auto it = entries_.find(key(url, jwt));
  if (it == entries_.end()) return std::nullopt;
  // Unlike isJwtCached, this leaves an expired entry in the map. The cast cuts fractions, so less
  // than 1 ms left reads as zero.
  auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(it->second.entry.expiryTime - Scheduler::current().now());
  return left.count() < 0 ? std::chrono::milliseconds(0) : left;
}

}  // namespace ulvi::api
