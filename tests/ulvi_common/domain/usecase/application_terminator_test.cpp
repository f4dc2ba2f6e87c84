#include "ulvi_common/domain/usecase/kiosk/application_terminator.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/async/combinators.h"
#include "base/async/glib_scheduler.h"

namespace ulvi::usecase {
namespace {

struct AppRun {
  std::vector<std::string> events;
  std::unique_ptr<OrderlyApplicationTerminator> terminator;
  std::optional<base::async::Task<void>> quitting;
};

// Each flush awaits a loop turn, as a storage write's completion would.
OrderlyApplicationTerminator::Flush flush(AppRun* run, std::string name, bool fails) {
  return [run, name, fails]() -> base::async::Task<void> {
    co_await base::async::yieldOnce();
    run->events.push_back(name);
    if (fails) throw std::runtime_error("disk gone");
  };
}

TEST(OrderlyApplicationTerminatorTest, QuitsTheRunningApplicationOnlyAfterItsFlushes) {
  base::async::GlibScheduler glib;
  base::async::ScopedScheduler scoped(glib);

  // No application in this process: nothing to quit, which the caller hears.
  ASSERT_EQ(g_application_get_default(), nullptr);
  OrderlyApplicationTerminator none{std::vector<OrderlyApplicationTerminator::Flush>{}};
  auto refused = none.terminate();
  ASSERT_TRUE(refused.isReady());
  EXPECT_THROW(refused.get(), std::runtime_error);

  AppRun run;
  // A failing flush is logged; the quit still follows.
  run.terminator = std::make_unique<OrderlyApplicationTerminator>(
      std::vector<OrderlyApplicationTerminator::Flush>{flush(&run, "tokens", true), flush(&run, "preferences", false)});
  GApplication* app = g_application_new(nullptr, G_APPLICATION_NON_UNIQUE);
  g_signal_connect(app, "activate", G_CALLBACK(+[](GApplication* application, gpointer data) {
                     auto* run = static_cast<AppRun*>(data);
                     // Without a window the application would end at once; only the quit may end it.
                     g_application_hold(application);
                     run->quitting.emplace(run->terminator->terminate());
                     run->events.push_back("asked");
                   }),
                   &run);
  g_signal_connect(app, "shutdown", G_CALLBACK(+[](GApplication*, gpointer data) {
                     static_cast<AppRun*>(data)->events.push_back("shutdown");
                   }),
                   &run);
  const int status = g_application_run(app, 0, nullptr);
  g_object_unref(app);

  EXPECT_EQ(status, 0);
  EXPECT_EQ(run.events, (std::vector<std::string>{"asked", "tokens", "preferences", "shutdown"}));
  ASSERT_TRUE(run.quitting && run.quitting->isReady());
  EXPECT_NO_THROW(run.quitting->get());
}

}  // namespace
}  // namespace ulvi::usecase
