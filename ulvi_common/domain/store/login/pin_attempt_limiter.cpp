/*
 * Keeps one small JSON entry per user name in the secure storage and counts by reading that entry,
 * raising it and writing it back whole. recordFailure derives the lock's end from the new count
 * through delayAfter, remainingLock compares that end with the clock, and recordSuccess removes
 * the entry. The limiter holds no count in memory. Exceptions from the storage are logged and not
 * passed on, so a caller gets its result either way.
 */
#include "ulvi_common/domain/store/login/pin_attempt_limiter.h"

#include <exception>

#include "base/json/json.h"
#include "base/sys/clock.h"
#include "ulvi_common/domain/store/login/login_history_store.h"
#include "ulvi_common/security/karvo_secure_storage.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi {
namespace {

using base::async::Task;
using base::json::Json;
using Clock = std::chrono::system_clock;

std::string entryKey(const std::string& username) {
  return std::string(LoginHistoryStore::kPinAttemptsPrefix) + username;
}

std::int64_t millisOf(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

}  // namespace

std::optional<std::chrono::seconds> PinAttemptLimiter::delayAfter(int failures) {
  if (failures <= kFreeFailures) return std::nullopt;
  // The 5th failure gives 0 doublings and 30 s, the 6th gives 1 and 60 s, the 9th gives 4 and 480
  // s. The cap of 20 keeps the shift within range for any count passed in.
  const int doublings = std::min(failures - kFreeFailures - 1, 20);
  return kFirstDelay * (1LL << doublings);
}

Task<PinAttemptLimiter::Entry> PinAttemptLimiter::read(const std::string& username) {
  Entry entry;
  try {
    auto stored = co_await storage_.read(entryKey(username));
    if (stored) {
      const Json decoded = base::json::parseJsonLenient(*stored);
      if (decoded.is_object()) {
        // Each field is checked by itself, so one of the wrong type keeps its default while the
        // other still counts. A negative count reads as 0.
        if (auto f = decoded.find("failures"); f != decoded.end() && f->is_number_integer())
          entry.failures = std::max(0, f->get<int>());
        if (auto u = decoded.find("lockedUntil"); u != decoded.end() && u->is_number_integer())
          entry.lockedUntil = Clock::time_point(std::chrono::milliseconds(u->get<std::int64_t>()));
      }
    }
  } catch (const std::exception& e) {
    logger().userError("PinAttemptLimiter: unreadable attempt count", LogError(e));
  }
  co_return entry;
}

Task<std::optional<std::chrono::seconds>> PinAttemptLimiter::remainingLock(std::string username) {
  const Entry entry = co_await read(username);
  if (!entry.lockedUntil) co_return std::nullopt;
  const auto now = base::sys::Clock::current().now();
  // A lock that ends exactly now is over, so a returned time is at least 1 s.
  if (*entry.lockedUntil <= now) co_return std::nullopt;
  // Rounded up: "1 s" until the very end.
  co_return std::chrono::ceil<std::chrono::seconds>(*entry.lockedUntil - now);
}

Task<PinAttemptLimiter::Failure> PinAttemptLimiter::recordFailure(std::string username) {
  Entry entry = co_await read(username);
  Failure result;
  result.failures = entry.failures + 1;
  result.exhausted = result.failures >= kMaxFailures;
  // The 10th failure sets no delay, because its entry is deleted below and the next count starts
  // from 0. The credentials are not touched here: the caller learns from `exhausted` that they
  // have to go.
  result.delay = result.exhausted ? std::nullopt : delayAfter(result.failures);
  Json stored = Json::object();
  stored["failures"] = result.failures;
  if (result.delay) stored["lockedUntil"] = millisOf(base::sys::Clock::current().now() + *result.delay);
  try {
    if (result.exhausted) {
      co_await storage_.deleteKey(entryKey(username));
    } else {
      co_await storage_.write(entryKey(username), base::json::dumpJson(stored));
    }
  } catch (const std::exception& e) {
    logger().userError("PinAttemptLimiter: attempt count not stored", LogError(e));
  }
  logger().user("PinAttemptLimiter: failed PIN attempt " + std::to_string(result.failures) + " for " + username);
  co_return result;
}

Task<void> PinAttemptLimiter::recordSuccess(std::string username) {
  try {
    co_await storage_.deleteKey(entryKey(username));
  } catch (const std::exception& e) {
    logger().userError("PinAttemptLimiter: attempt count not cleared", LogError(e));
  }
}

}  // namespace ulvi
