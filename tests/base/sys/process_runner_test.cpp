#include "base/sys/process_runner.h"

#include <fcntl.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/async/errors.h"
#include "base/async/glib_scheduler.h"
#include "base/sys/random.h"
#include "tests/support/drive.h"

using namespace base::sys;
using namespace base::async;
using tevra::test::driveGlib;
namespace fs = std::filesystem;

namespace {
struct TempDir {
  fs::path path = fs::temp_directory_path() / ("tevra-proc-" + randomHex(6));
  TempDir() { fs::create_directories(path); }
  ~TempDir() { fs::remove_all(path); }
};

ProcessResult runIt(std::vector<std::string> argv, ProcessOptions o = {}, ProcessRunner&& runner = GioProcessRunner()) {
  return driveGlib(runner.run(std::move(argv), std::move(o)));
}
}  // namespace

TEST(GioProcessRunner, ExitCodeAndBothStreams) {
  const auto r = runIt({"sh", "-c", "echo out; echo err >&2; exit 3"});
  EXPECT_FALSE(r.startFailed);
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_EQ(r.termSignal, 0);
  EXPECT_EQ(r.out, "out\n");
  EXPECT_EQ(r.err, "err\n");
  EXPECT_EQ(runIt({"false"}).exitCode, 1);
  EXPECT_EQ(runIt({"true"}).exitCode, 0);
}

TEST(GioProcessRunner, StdinEnvAndWorkingDirectory) {
  ProcessOptions in;
  in.stdinText = "hello\nworld";
  EXPECT_EQ(runIt({"cat"}, in).out, "hello\nworld");
  ProcessOptions unread;  // the child exits without reading: a broken pipe, not a dead test
  unread.stdinText = std::string(1 << 20, 'x');
  EXPECT_EQ(runIt({"true"}, unread).exitCode, 0);

  ProcessOptions env;
  env.extraEnv["TEVRA_PROC_TEST"] = "value with spaces";
  const auto e = runIt({"printenv", "TEVRA_PROC_TEST"}, env);
  EXPECT_EQ(e.out, "value with spaces\n");
  EXPECT_FALSE(runIt({"printenv", "PATH"}, env).out.empty());  // inherited too

  TempDir tmp;
  ProcessOptions cwd;
  cwd.workingDirectory = tmp.path;
  EXPECT_EQ(runIt({"pwd"}, cwd).out, fs::canonical(tmp.path).string() + "\n");
}

TEST(GioProcessRunner, StdoutPiecesArriveWhileTheProcessStillRuns) {
  // The second line is printed only once the first one came back to us through the pipe.
  TempDir tmp;
  const auto gate = tmp.path / "gate";
  ProcessOptions o;
  std::string seen;
  o.onStdout = [&](std::string_view piece) {
    seen += piece;
    if (seen == "first\n") std::filesystem::create_directory(gate);
  };
  o.timeout = std::chrono::seconds(20);
  const auto r = runIt(
      {"sh", "-c", "echo first; while [ ! -d \"$1\" ]; do sleep 0.01; done; echo second", "sh", gate.string()}, o);
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(seen, "first\nsecond\n");
  EXPECT_EQ(r.out, seen);
}

TEST(GioProcessRunner, HostileArgumentsStayOneArgvElement) {
  TempDir tmp;
  const std::string pwned = (tmp.path / "pwned").string();
  const std::vector<std::string> hostile = {"; rm -rf /tmp/x",
                                            "$(touch " + pwned + ")",
                                            "`touch " + pwned + "`",
                                            "it's \"quoted\" $HOME * ~",
                                            "a b\tc\nd",
                                            "-n"};
  for (const auto& arg : hostile) {
    const auto r = runIt({"printf", "%s", arg});
    EXPECT_EQ(r.exitCode, 0) << arg;
    EXPECT_EQ(r.out, arg);
  }
  EXPECT_FALSE(fs::exists(pwned));
}

TEST(GioProcessRunner, StartFailureIsAResult) {
  const auto r = runIt({"tevra-no-such-program-42"});
  EXPECT_TRUE(r.startFailed);
  EXPECT_NE(r.startError.find("tevra-no-such-program-42"), std::string::npos) << r.startError;
  EXPECT_EQ(r.exitCode, -1);

  ProcessOptions o;
  o.workingDirectory = "/nonexistent/tevra/dir";
  EXPECT_TRUE(runIt({"true"}, o).startFailed);
  EXPECT_TRUE(runIt({}).startFailed);
}

// What the child starts with: its own process group, the default SIGPIPE (this process ignores it), and none
// of our descriptors beyond its standard streams.
TEST(GioProcessRunner, TheChildStartsCleanInItsOwnGroup) {
  const int leaked = open("/dev/null", O_RDONLY);  // no close-on-exec on purpose
  ASSERT_GE(leaked, 0);
  const auto fd = runIt({"test", "-e", "/proc/self/fd/" + std::to_string(leaked)});
  close(leaked);
  EXPECT_EQ(fd.exitCode, 1) << "descriptor " << leaked << " reached the child";

  // /proc/self/stat: "pid (comm) state ppid pgrp ...".
  const auto stat = runIt({"cat", "/proc/self/stat"});
  std::istringstream fields(stat.out.substr(stat.out.rfind(')') + 2));
  std::string state, ppid, pgrp;
  fields >> state >> ppid >> pgrp;
  EXPECT_EQ(pgrp, stat.out.substr(0, stat.out.find(' '))) << stat.out;

  const auto status = runIt({"grep", "^SigIgn:", "/proc/self/status"});
  const auto ignored = std::stoull(status.out.substr(status.out.find(':') + 1), nullptr, 16);
  EXPECT_EQ(ignored & (1ull << (SIGPIPE - 1)), 0u) << status.out;
}

TEST(GioProcessRunner, LargeOutputOnBothStreamsDoesNotDeadlock) {
  // stderr first: a runner reading only stdout until its end would hang here.
  const auto r = runIt({"sh", "-c", "head -c 300000 /dev/zero >&2; head -c 300000 /dev/zero"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.err.size(), 300000u);
  EXPECT_EQ(r.out.size(), 300000u);
  EXPECT_FALSE(r.outTruncated);
}

TEST(GioProcessRunner, BoundedCaptureTruncates) {
  const auto r = runIt({"head", "-c", "3000000", "/dev/zero"});
  EXPECT_EQ(r.exitCode, 0);  // drained, so head never saw a broken pipe
  EXPECT_EQ(r.out.size(), std::size_t(1) << 20);
  EXPECT_TRUE(r.outTruncated);
  EXPECT_FALSE(r.errTruncated);

  ProcessOptions small;
  small.maxCapture = 5;
  const auto s = runIt({"printf", "0123456789"}, small);
  EXPECT_EQ(s.out, "01234");
  EXPECT_TRUE(s.outTruncated);
}

// The programs below would outlast the drive's bound (10 s), so finishing at all shows the kill or the drain
// grace worked; no wall-clock check that a loaded machine could miss.
TEST(GioProcessRunner, TimeoutKills) {
  ProcessOptions o;
  o.timeout = std::chrono::milliseconds(200);
  const auto r = runIt({"sleep", "30"}, o);
  EXPECT_TRUE(r.timedOut);
  EXPECT_EQ(r.termSignal, SIGTERM);
  EXPECT_EQ(r.exitCode, -1);
}

TEST(GioProcessRunner, TimeoutKillsAProgramIgnoringSigterm) {
  ProcessOptions o;
  o.timeout = std::chrono::milliseconds(200);
  const auto r =
      runIt({"sh", "-c", "trap '' TERM; sleep 30; echo survived"}, o, GioProcessRunner(std::chrono::milliseconds(300)));
  EXPECT_TRUE(r.timedOut);
  EXPECT_EQ(r.termSignal, SIGKILL);
  EXPECT_EQ(r.out, "");
}

TEST(GioProcessRunner, CancellationKills) {
  CancellationSource src;
  ProcessOptions o;
  o.cancel = src.token();
  GioProcessRunner runner;
  GlibScheduler loop;
  auto timer = loop.after(Millis(100), [&] { src.cancel(); });
  EXPECT_THROW(driveGlib(runner.run({"sleep", "30"}, o)), CancelledError);

  // Already cancelled: nothing starts.
  EXPECT_THROW(driveGlib(runner.run({"sleep", "30"}, o)), CancelledError);
}

TEST(GioProcessRunner, ARunWithoutStreamedOutputWakesTheLoopOnlyForItsResult) {
  // An idle kiosk runs tools every 30 s; each used to wake the loop for the spawn, every pipe read and end,
  // and the child watch. Now the whole run is supervised off the loop, which only dispatches its answer.
  GioProcessRunner runner;
  auto task = runner.run({"sh", "-c", "echo out; echo err >&2; exit 2"});
  int dispatches = 0;
  while (!task.isReady()) {
    if (g_main_context_iteration(nullptr, TRUE)) ++dispatches;
  }
  const auto r = task.get();
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.out, "out\n");
  EXPECT_EQ(r.err, "err\n");
  EXPECT_LE(dispatches, 1);
}

TEST(GioProcessRunner, ASequenceOfRunsWakesTheLoopOnceAtItsEnd) {
  // A check of several tools, each decided by the one before and some at once, comes back to the loop once.
  GioProcessRunner runner;
  std::vector<std::string> seen;
  bool offLoop = false;
  const auto loopThread = std::this_thread::get_id();
  // Named argument lists: GCC mis-compiles a braced list passed across a suspension in a coroutine.
  const std::vector<std::string> first = {"sh", "-c", "echo b"};
  const std::vector<std::string> slow = {"sh", "-c", "sleep 0.2; echo a"};
  const std::vector<std::string> failing = {"sh", "-c", "echo c >&2; exit 3"};
  auto task = runner.runSequence([&](ProcessRunner& r) -> Task<void> {
    offLoop = std::this_thread::get_id() != loopThread;
    auto one = co_await r.run(first);
    seen.push_back(one.out);
    auto a = r.run(slow);
    auto b = r.run(failing);
    auto two = co_await std::move(b);
    seen.push_back(two.err + std::to_string(two.exitCode));
    seen.push_back((co_await std::move(a)).out);
  });
  int dispatches = 0;
  while (!task.isReady()) {
    if (g_main_context_iteration(nullptr, TRUE)) ++dispatches;
  }
  task.get();
  EXPECT_TRUE(offLoop);
  EXPECT_EQ(seen, (std::vector<std::string>{"b\n", "c\n3", "a\n"}));
  EXPECT_LE(dispatches, 1);
}

TEST(GioProcessRunner, ASequencesErrorIsItsTasksAndItsRunsCannotStream) {
  GioProcessRunner runner;
  ProcessResult streamed;
  const std::vector<std::string> echo = {"echo", "x"};
  EXPECT_THROW(driveGlib(runner.runSequence([&](ProcessRunner& r) -> Task<void> {
                 ProcessOptions o;
                 o.onStdout = [](std::string_view) {};
                 streamed = co_await r.run(echo, o);
                 throw std::runtime_error("sequence failed");
               })),
               std::runtime_error);
  EXPECT_TRUE(streamed.startFailed);
}

TEST(GioProcessRunner, TheLoopGoesOnWhileAProgramNeverAnswers) {
  // Start-up included: the fork happens off the loop, so posted work keeps running from the call on.
  CancellationSource src;
  ProcessOptions o;
  o.cancel = src.token();
  GioProcessRunner runner;
  GlibScheduler loop;
  auto task = runner.run({"sleep", "30"}, o);
  int turns = 0;
  std::function<void()> again;
  TimerHandle next;
  again = [&] {
    if (++turns < 20) next = loop.post(again);
  };
  next = loop.post(again);
  ASSERT_TRUE(tevra::test::pumpGlib([&] { return turns == 20; }));
  EXPECT_FALSE(task.isReady());
  src.cancel();
  EXPECT_THROW(driveGlib(task), CancelledError);
}

TEST(GioProcessRunner, OutputPipesHeldByAGrandchildDoNotHangTheRun) {
  const auto r = runIt({"sh", "-c", "sleep 15 & echo hi"}, {},
                       GioProcessRunner(std::chrono::milliseconds(1000), std::chrono::milliseconds(200)));
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "hi\n");
}
