#include "ulvi_common/domain/usecase/kiosk/application_terminator.h"

#include <gio/gio.h>

#include <cstdio>
#include <exception>
#include <stdexcept>
#include <utility>

#include "base/async/combinators.h"
#include "ulvi_common/security/karvo_secure_storage.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::usecase {

OrderlyApplicationTerminator::OrderlyApplicationTerminator()
    : OrderlyApplicationTerminator(
          {[]() -> base::async::Task<void> { return KarvoSecureStorage::instance().init(); }}) {}

OrderlyApplicationTerminator::OrderlyApplicationTerminator(std::vector<Flush> flushes) : flushes_(std::move(flushes)) {}

base::async::Task<void> OrderlyApplicationTerminator::terminate() {
  GApplication* application = g_application_get_default();
  if (!application) throw std::runtime_error("no running application to quit");
  // Completions already posted (storage writes started by the caller) run before the loop is told to stop.
  co_await base::async::yieldOnce();
  for (const auto& flush : flushes_) {
    try {
      co_await flush();
    } catch (const std::exception& e) {
      // The process ends anyway; what did not reach the disk is named in the log.
      Logger::instance().userError("ApplicationTerminator: flush before quitting failed", e);
    }
  }
  std::fflush(nullptr);
  g_application_quit(application);
}

}  // namespace ulvi::usecase
