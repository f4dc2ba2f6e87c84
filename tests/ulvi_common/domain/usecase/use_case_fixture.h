#pragma once

// Use cases against a loopback server: one FakeServer with a core base URL ("/core") and an open API base URL
// ("/open"), a client of each registered in the service locator under its URL, the error display on a popup
// store of its own, and virtual time for the optimistic marks.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/async/manual_scheduler.h"
#include "base/async/task.h"
#include "tests/support/drive.h"
#include "tests/support/function_ref.h"
#include "tests/support/net/fake_server.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/di/locator/service_locator.h"

namespace ulvi::usecase::test {

class UseCaseTest : public ::testing::Test {
 protected:
  UseCaseTest();
  ~UseCaseTest() override;

  // The key the error display posted last ("" when none).
  std::string shownPopup() const;

  // A room reported by the core (open API) server under its base URL, with a sensor and settings.
  std::shared_ptr<ObservableRoom> coreRoom(const std::string& oid);
  std::shared_ptr<ObservableRoom> openRoom(const std::string& oid);

  // Runs the sockets on the real loop and the scheduler's due work (no virtual time passes) until done.
  template <class T>
  T run(base::async::Task<T> task) {
    pumpUntil(tevra::test::taskReady(task));
    return task.get();
  }
  void pumpUntil(tevra::test::FunctionRef<bool()> done);

  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler scopedScheduler{scheduler};
  di::ServiceLocator locator;
  di::ScopedServiceLocator scopedLocator{locator};
  tevra::test::FakeServer server;
  const std::string coreUrl = server.url("/core");
  const std::string openUrl = server.url("/open");
};

}  // namespace ulvi::usecase::test
