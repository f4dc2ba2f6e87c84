#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/async/cancellation.h"
#include "base/async/task.h"

namespace base::sys {

struct ProcessOptions {
  std::optional<std::string> stdinText;         // written to the child's stdin, then closed (else /dev/null)
  std::map<std::string, std::string> extraEnv;  // added to (or overriding) the inherited environment
  std::optional<std::filesystem::path> workingDirectory;
  std::optional<std::chrono::milliseconds> timeout;  // then SIGTERM, SIGKILL after a grace; timedOut is set
  std::size_t maxCapture = 1 << 20;                  // bytes kept per stream; the rest is drained and dropped
  base::async::CancellationToken cancel;             // kills the process; the task ends with CancelledError
  // Each piece of standard output as it arrives, on the loop thread, before the run ends (a long-running tool
  // read line by line); the pieces are captured as well, up to maxCapture.
  std::function<void(std::string_view)> onStdout{};
};

struct ProcessResult {
  int exitCode = -1;  // -1 unless the process exited normally
  bool timedOut = false;
  bool startFailed = false;  // the program could not be started (not found, bad working directory, ...)
  std::string startError;
  std::string out;
  std::string err;
  bool outTruncated = false;
  bool errTruncated = false;
  int termSignal = 0;  // the signal that ended the process, 0 when it exited
};

// Runs a program from an argv: never through a shell, unless the caller explicitly runs
// {"bash", "-c", script} because running a script is the job.
class ProcessRunner {
 public:
  virtual ~ProcessRunner() = default;
  // Never throws for a failure of the process itself (see ProcessResult); ends with
  // base::async::CancelledError when options.cancel is cancelled (the process is killed first).
  virtual base::async::Task<ProcessResult> run(std::vector<std::string> argv, ProcessOptions options = {}) = 0;

  // A sequence of runs decided one after another (a check of several tools): `sequence` runs its tools
  // through the runner it is given, and the task ends, on the loop, when the sequence's task has. Its error,
  // if any, is the task's. Default: the sequence runs on the loop with this runner.
  using Sequence = std::function<base::async::Task<void>(ProcessRunner&)>;
  virtual base::async::Task<void> runSequence(Sequence sequence);
};

// posix_spawn (no full fork); a run without onStdout is supervised on a thread of its own (pipes, stdin, reaping,
// time-out, cancel) and wakes the loop once, with its result. One with onStdout has its pipes read
// asynchronously on the default GLib main context (both at once) and the child reaped by a GLib child watch
// there. Either way the loop never blocks. The child gets its own
// process group, so a time-out or a cancel signals the whole group (a shell's children included). When the
// child has exited but something it left behind still holds its output pipes, reading stops after
// `drainGrace`.
// Note: the first run ignores SIGPIPE in this process (as GIO's sockets do), so that a child closing its
// stdin early gives a write error instead of killing us; children get the default SIGPIPE back.
class GioProcessRunner final : public ProcessRunner {
 public:
  explicit GioProcessRunner(std::chrono::milliseconds killGrace = std::chrono::milliseconds(1000),
                            std::chrono::milliseconds drainGrace = std::chrono::milliseconds(1000));
  base::async::Task<ProcessResult> run(std::vector<std::string> argv, ProcessOptions options = {}) override;
  // On a thread of its own: the sequence and its tools' results resume there, and the loop is woken once, at
  // the end, instead of once per tool. So the sequence must touch nothing of the loop (no logger, no state of
  // the caller's, no scheduler, no cancellation token of the loop's) but what it was given. Its runs may not
  // read output piece by piece (onStdout): such a run fails to start.
  base::async::Task<void> runSequence(Sequence sequence) override;

 private:
  std::chrono::milliseconds killGrace_;
  std::chrono::milliseconds drainGrace_;
};

// Test double: records every call and answers from a script.
// Lookup order: exact argv, then program (argv[0], or its file name), then the respondWith function;
// an unscripted call gives a startFailed result naming the argv. Later scripts replace earlier ones.
class FakeProcessRunner final : public ProcessRunner {
 public:
  struct Call {
    std::vector<std::string> argv;
    ProcessOptions options;
  };

  void respond(std::vector<std::string> argv, ProcessResult result);
  void respondToProgram(std::string program, ProcessResult result);
  void respondWith(std::function<ProcessResult(const std::vector<std::string>&, const ProcessOptions&)> fn);
  // Answers only after `d` on base::async::Scheduler::current() (0, the default: at once). A cancel during
  // the wait ends the call with CancelledError.
  void setDelay(std::chrono::milliseconds d) { delay_ = d; }

  const std::vector<Call>& calls() const { return calls_; }
  void clearCalls() { calls_.clear(); }

  base::async::Task<ProcessResult> run(std::vector<std::string> argv, ProcessOptions options = {}) override;

  // A result with exit code 0 and `out` on stdout (scripting shorthand).
  static ProcessResult ok(std::string out = {});
  // A result with `exitCode` and `err` on stderr.
  static ProcessResult failed(int exitCode, std::string err = {});

 private:
  ProcessResult answer(const std::vector<std::string>& argv, const ProcessOptions& options) const;

  std::map<std::vector<std::string>, ProcessResult> byArgv_;
  std::map<std::string, ProcessResult> byProgram_;
  std::function<ProcessResult(const std::vector<std::string>&, const ProcessOptions&)> fn_;
  std::chrono::milliseconds delay_{0};
  std::vector<Call> calls_;
};

}  // namespace base::sys
