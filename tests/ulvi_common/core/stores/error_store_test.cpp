#include "ulvi_common/core/stores/error_store.h"

#include <gtest/gtest.h>

#include "base/async/manual_scheduler.h"

namespace ulvi {
namespace {

using namespace std::chrono_literals;

TEST(ErrorStoreTest, MessageGoesBackToEmptyAfter200Ms) {
  base::async::ManualScheduler manual;
  ErrorStore store(manual);
  store.setErrorMessage("Logout failed: timeout");
  manual.advance(199ms);
  EXPECT_EQ(store.errorMessage(), "Logout failed: timeout");
  manual.advance(1ms);
  EXPECT_EQ(store.errorMessage(), "");

  // Each later message is cleared again.
  store.setErrorMessage("Erreur lors du changement de langue: x");
  manual.advance(200ms);
  EXPECT_EQ(store.errorMessage(), "");
}

}  // namespace
}  // namespace ulvi
