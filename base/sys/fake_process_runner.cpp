/*
 * Plays back scripted results instead of starting processes, and records each call. A run logs the
 * call, honours cancellation, waits out any configured delay, and only then picks its answer.
 * Scripting the same argv or program again replaces the earlier result.
 */
#include <filesystem>

#include "base/async/combinators.h"
#include "base/sys/process_runner.h"

namespace base::sys {

void FakeProcessRunner::respond(std::vector<std::string> argv, ProcessResult result) {
  byArgv_[std::move(argv)] = std::move(result);
}

void FakeProcessRunner::respondToProgram(std::string program, ProcessResult result) {
  byProgram_[std::move(program)] = std::move(result);
}

void FakeProcessRunner::respondWith(
    std::function<ProcessResult(const std::vector<std::string>&, const ProcessOptions&)> fn) {
  fn_ = std::move(fn);
}

ProcessResult FakeProcessRunner::ok(std::string out) {
  ProcessResult r;
  r.exitCode = 0;
  r.out = std::move(out);
  return r;
}

ProcessResult FakeProcessRunner::failed(int exitCode, std::string err) {
  ProcessResult r;
  r.exitCode = exitCode;
  r.err = std::move(err);
  return r;
}

// The most specific script wins: the exact argv, then argv[0] as given, then its file name, then
// the callback. So "/usr/bin/tool" can be answered by a response for "tool". With no match the
// result is a failed start whose error lists every argument in brackets.
ProcessResult FakeProcessRunner::answer(const std::vector<std::string>& argv, const ProcessOptions& options) const {
  if (auto it = byArgv_.find(argv); it != byArgv_.end()) return it->second;
  if (!argv.empty()) {
    if (auto it = byProgram_.find(argv[0]); it != byProgram_.end()) return it->second;
    const std::string name = std::filesystem::path(argv[0]).filename().string();
    if (auto it = byProgram_.find(name); it != byProgram_.end()) return it->second;
  }
  if (fn_) return fn_(argv, options);
  ProcessResult r;
  r.startFailed = true;
  r.startError = "FakeProcessRunner: no response scripted for:";
  for (const auto& a : argv) r.startError += " [" + a + "]";
  return r;
}

base::async::Task<ProcessResult> FakeProcessRunner::run(std::vector<std::string> argv, ProcessOptions options) {
  // Recorded before the cancellation check, so a call that throws as cancelled still shows up.
  calls_.push_back(Call{argv, options});
  options.cancel.throwIfCancelled();
  if (delay_.count() > 0) co_await base::async::delay(delay_, options.cancel);
  // Looked up after the delay, so a response scripted during the wait counts.
  ProcessResult result = answer(argv, options);
  // The whole output arrives as one piece, and it also stays in the result.
  if (options.onStdout && !result.out.empty()) options.onStdout(result.out);
  co_return result;
}

}  // namespace base::sys
