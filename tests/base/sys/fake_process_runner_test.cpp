#include <gtest/gtest.h>

#include "base/async/errors.h"
#include "base/async/manual_scheduler.h"
#include "base/sys/process_runner.h"
#include "tests/support/drive.h"

using namespace base::sys;
using namespace base::async;
using tevra::test::drive;

TEST(FakeProcessRunner, ScriptsAndRecords) {
  ManualScheduler s;
  ScopedScheduler scoped(s);
  FakeProcessRunner runner;
  runner.respond({"nmcli", "-t", "device"}, FakeProcessRunner::ok("eth0:connected\n"));
  runner.respondToProgram("systemctl", FakeProcessRunner::failed(3, "inactive"));
  runner.respondWith([](const std::vector<std::string>& argv, const ProcessOptions& o) {
    return FakeProcessRunner::ok(argv[0] + ":" + o.stdinText.value_or(""));
  });

  EXPECT_EQ(drive(s, runner.run({"nmcli", "-t", "device"})).out, "eth0:connected\n");
  // An answer registered for a program name also matches when the program is given with its
  // folder.
  const auto sc = drive(s, runner.run({"/usr/bin/systemctl", "is-active", "x"}));
  EXPECT_EQ(sc.exitCode, 3);
  EXPECT_EQ(sc.err, "inactive");
  ProcessOptions o;
  o.stdinText = "in";
  // No scripted entry fits cat, so the respondWith function answers, building "cat:in" from the
  // program and its input text.
  EXPECT_EQ(drive(s, runner.run({"cat"}, o)).out, "cat:in");

  ASSERT_EQ(runner.calls().size(), 3u);
  EXPECT_EQ(runner.calls()[1].argv, (std::vector<std::string>{"/usr/bin/systemctl", "is-active", "x"}));
  EXPECT_EQ(runner.calls()[2].options.stdinText, "in");

  FakeProcessRunner bare;
  // Without any script a run ends as a start failure that names the program, not as an exception.
  const auto r = drive(s, bare.run({"whatever", "--flag"}));
  EXPECT_TRUE(r.startFailed);
  EXPECT_NE(r.startError.find("whatever"), std::string::npos);
}

TEST(FakeProcessRunner, DelayOnTheSchedulerAndCancel) {
  ManualScheduler s;
  ScopedScheduler scoped(s);
  FakeProcessRunner runner;
  runner.respondToProgram("slow", FakeProcessRunner::ok("done"));
  runner.setDelay(Millis(500));

  auto t = runner.run({"slow"});
  s.advance(Millis(499));
  EXPECT_FALSE(t.isReady());
  s.advance(Millis(1));
  ASSERT_TRUE(t.isReady());
  EXPECT_EQ(t.get().out, "done");

  CancellationSource src;
  ProcessOptions o;
  o.cancel = src.token();
  auto c = runner.run({"slow"}, o);
  s.advance(Millis(100));
  // With 400 ms of the delay left, cancelling completes the task at once, without another advance.
  src.cancel();
  ASSERT_TRUE(c.isReady());
  EXPECT_THROW(c.get(), CancelledError);
}
