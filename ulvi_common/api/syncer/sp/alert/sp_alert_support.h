#pragma once

// Small helpers shared by the alert syncer's source files.

#include <chrono>
#include <exception>
#include <string>

#include "base/sys/clock.h"
#include "ulvi_common/core/models/observables/model_time.h"
#include "ulvi_common/data/network/wire/date_time.h"

namespace ulvi::syncer::alert_detail {

inline std::string errorText(std::exception_ptr e) {
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& x) {
    return x.what();
  } catch (...) {
    return "unknown error";
  }
}

inline wire::DateTime utcOf(std::chrono::system_clock::time_point t) {
  return {std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count(), true};
}

// The wall clock's now as a UTC value: what request windows are made of, so that the server reads the same
// instant whatever its zone.
inline wire::DateTime utcNow() { return utcOf(base::sys::Clock::current().now()); }

inline wire::DateTime toUtc(const wire::DateTime& value) { return value.utc ? value : utcOf(instantOf(value)); }

inline wire::DateTime utcMinus(std::chrono::seconds window) {
  return utcOf(base::sys::Clock::current().now() - window);
}

}  // namespace ulvi::syncer::alert_detail
