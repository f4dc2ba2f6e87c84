/*
 * Keeps the process-wide sink for errors nobody awaited and turns exceptions into text, falling
 * back to stderr when no sink is set.
 */
#include "base/async/errors.h"

#include <cstdio>

namespace base::async {
namespace {

UnhandledErrorSink& sinkSlot() {
  // Built on first use, so it is ready even for callers running during static initialisation.
  static UnhandledErrorSink sink;
  return sink;
}

}  // namespace

UnhandledErrorSink setUnhandledErrorSink(UnhandledErrorSink sink) {
  auto previous = std::move(sinkSlot());
  sinkSlot() = std::move(sink);
  return previous;
}

std::string describeError(const std::exception_ptr& error) {
  if (!error) return "no error";
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown exception";
  }
}

void reportUnhandledError(std::exception_ptr error) noexcept {
  try {
    if (auto& sink = sinkSlot()) {
      sink(error);
      return;
    }
    std::fprintf(stderr, "unhandled error in detached task: %s\n", describeError(error).c_str());
  } catch (...) {
    // A throwing sink ends here, since leaving a noexcept function would terminate the process.
    std::fprintf(stderr, "unhandled error in detached task (and its sink threw)\n");
  }
}

}  // namespace base::async
