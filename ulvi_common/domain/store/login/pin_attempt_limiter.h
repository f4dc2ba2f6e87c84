#pragma once

// Limits PIN guesses per user. The count and the lock's end are kept in the secure storage (under
// "user_pin_attempts_" + user name), so a restart does not reset them. The first 5 failures cost nothing; each
// failure from the 5th on locks the PIN for 30 s, doubling with each further one; the 10th deletes the user's
// PIN credentials (the password is needed again). A success clears the count. Wall-clock time (base::sys::Clock),
// since a lock must outlast the process. Loop thread only.
#include <chrono>
#include <optional>
#include <string>

#include "base/async/task.h"

namespace ulvi {

class KarvoSecureStorage;

class PinAttemptLimiter {
 public:
  static constexpr int kFreeFailures = 4;  // the 5th failure is the first that locks
  static constexpr int kMaxFailures = 10;
  static constexpr std::chrono::seconds kFirstDelay{30};

  // After a failure: how many there are now, how long the PIN is locked, and whether the limit was reached.
  struct Failure {
    int failures = 0;
    std::optional<std::chrono::seconds> delay;
    bool exhausted = false;
  };

  // `storage` must outlive the limiter.
  explicit PinAttemptLimiter(KarvoSecureStorage& storage) : storage_(storage) {}

  // The lock that `failures` failures set: none up to kFreeFailures, then 30 s doubling.
  static std::optional<std::chrono::seconds> delayAfter(int failures);

  // The time left before the next try is accepted, or none. An unreadable entry counts as no failures.
  base::async::Task<std::optional<std::chrono::seconds>> remainingLock(std::string username);
  base::async::Task<Failure> recordFailure(std::string username);
  base::async::Task<void> recordSuccess(std::string username);

 private:
  struct Entry {
    int failures = 0;
    std::optional<std::chrono::system_clock::time_point> lockedUntil;
  };
  base::async::Task<Entry> read(const std::string& username);

  KarvoSecureStorage& storage_;
};

}  // namespace ulvi
