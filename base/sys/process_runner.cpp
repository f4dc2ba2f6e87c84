#include "base/sys/process_runner.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <gio/gunixinputstream.h>
#include <gio/gunixoutputstream.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "base/async/background.h"
#include "base/async/completer.h"
#include "base/async/errors.h"
#include "base/async/glib_scheduler.h"

namespace base::sys {
namespace {

using base::async::TimerHandle;

// Real time for a real process, whatever scheduler a test installed: the default GLib context. Never destroyed:
// a start still running on a worker when the program exits posts its answer here, and a scheduler already
// destroyed by the exit would take that post as a pure virtual call and abort the program.
base::async::GlibScheduler& loopTimers() {
  static auto* timers = new base::async::GlibScheduler();
  return *timers;
}

void ignoreSigpipeOnce() {
  static const bool done = [] {
    struct sigaction current {};
    if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) signal(SIGPIPE, SIG_IGN);
    return true;
  }();
  (void)done;
}

// A started process (its pid and our ends of its pipes, -1 when absent), or why it could not start.
void closeIfOpen(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// Owns what it holds until a run takes it: one dropped on the way (its run's task destroyed while the spawn
// was on its worker) closes its pipes and still has its child reaped, so no zombie is left.
struct Spawned {
  pid_t pid = 0;
  int stdinFd = -1;
  int stdoutFd = -1;
  int stderrFd = -1;
  std::string error;

  Spawned() = default;
  Spawned(Spawned&& o) noexcept
      : pid(std::exchange(o.pid, 0)),
        stdinFd(std::exchange(o.stdinFd, -1)),
        stdoutFd(std::exchange(o.stdoutFd, -1)),
        stderrFd(std::exchange(o.stderrFd, -1)),
        error(std::move(o.error)) {}
  Spawned& operator=(Spawned&& o) noexcept {
    if (this != &o) {
      drop();
      pid = std::exchange(o.pid, 0);
      stdinFd = std::exchange(o.stdinFd, -1);
      stdoutFd = std::exchange(o.stdoutFd, -1);
      stderrFd = std::exchange(o.stderrFd, -1);
      error = std::move(o.error);
    }
    return *this;
  }
  Spawned(const Spawned&) = delete;
  Spawned& operator=(const Spawned&) = delete;
  ~Spawned() { drop(); }

 private:
  void drop() {
    closeIfOpen(stdinFd);
    closeIfOpen(stdoutFd);
    closeIfOpen(stderrFd);
    if (pid > 0)
      g_child_watch_add(
          pid, [](GPid, gint, gpointer) {}, nullptr);
    pid = 0;
  }
};

// The inherited environment with `extraEnv` over it.
std::vector<std::string> childEnvironment(const std::map<std::string, std::string>& extraEnv) {
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) {
    const std::string_view entry(*e);
    if (!extraEnv.contains(std::string(entry.substr(0, entry.find('='))))) env.emplace_back(entry);
  }
  for (const auto& [name, value] : extraEnv) env.push_back(name + "=" + value);
  return env;
}

// Starts the program with posix_spawn, glibc's vfork path: the parent neither copies its page tables nor
// waits out a full fork (tens of milliseconds for a process of a few hundred megabytes, at every tool an idle
// kiosk runs). The child gets its own process group (a time-out signals the whole group), the default
// SIGPIPE and an empty signal mask, its standard streams on our pipes (stdin on /dev/null without text), and
// no other descriptor of ours. Still run on a worker: building the environment and the exec's wait are
// not the loop's business.
Spawned spawnProcess(const std::vector<std::string>& argv, const std::optional<std::string>& stdinText,
                     const std::map<std::string, std::string>& extraEnv,
                     const std::optional<std::filesystem::path>& workingDirectory) {
  Spawned out;
  // Both ends close-on-exec: the child gets its ends through the spawn's dup2, which clears the flag.
  std::array<int, 2> in{-1, -1};
  std::array<int, 2> outPipe{-1, -1};
  std::array<int, 2> errPipe{-1, -1};
  auto closeAll = [&] {
    for (auto* p : {&in, &outPipe, &errPipe})
      for (int& fd : *p) closeIfOpen(fd);
  };
  if ((stdinText && pipe2(in.data(), O_CLOEXEC) != 0) || pipe2(outPipe.data(), O_CLOEXEC) != 0 ||
      pipe2(errPipe.data(), O_CLOEXEC) != 0) {
    out.error = std::string("cannot create pipes: ") + g_strerror(errno);
    closeAll();
    return out;
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (stdinText)
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  else
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
  if (workingDirectory) posix_spawn_file_actions_addchdir_np(&actions, workingDirectory->c_str());
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::vector<char*> cargv;
  cargv.reserve(argv.size() + 1);
  for (const auto& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
  cargv.push_back(nullptr);
  auto env = childEnvironment(extraEnv);
  std::vector<char*> cenv;
  cenv.reserve(env.size() + 1);
  for (auto& e : env) cenv.push_back(e.data());
  cenv.push_back(nullptr);

  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, cargv[0], &actions, &attr, cargv.data(), cenv.data());
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    out.error = "Failed to execute child process \"" + argv[0] + "\" (" + g_strerror(rc) + ")";
    closeAll();
    return out;
  }
  closeIfOpen(in[0]);
  closeIfOpen(outPipe[1]);
  closeIfOpen(errPipe[1]);
  out.pid = pid;
  out.stdinFd = in[1];
  out.stdoutFd = outPipe[0];
  out.stderrFd = errPipe[0];
  return out;
}

// One running process. Every pending GIO operation holds a strong reference, so late callbacks
// (a cancelled read finishing after the run ended) always find it alive.
class Run : public std::enable_shared_from_this<Run> {
 public:
  Run(std::size_t maxCapture, std::chrono::milliseconds killGrace, std::chrono::milliseconds drainGrace)
      : maxCapture_(maxCapture), killGrace_(killGrace), drainGrace_(drainGrace), cancellable_(g_cancellable_new()) {}

  ~Run() {
    g_cancellable_cancel(cancellable_);
    g_object_unref(cancellable_);
    for (GObject* stream : {G_OBJECT(stdin_), G_OBJECT(out_.stream), G_OBJECT(err_.stream)})
      if (stream) g_object_unref(stream);
  }

  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  // False (and result().startFailed) when the process could not be started.
  bool start(Spawned spawned, const ProcessOptions& options) {
    if (spawned.pid <= 0) return failStart(std::move(spawned.error));
    pid_ = std::exchange(spawned.pid, 0);
    // The streams close our ends of the pipes with themselves.
    auto input = [](int& fd) { return g_unix_input_stream_new(std::exchange(fd, -1), TRUE); };

    onStdout_ = options.onStdout;
    g_child_watch_add_full(G_PRIORITY_DEFAULT, pid_, &Run::onExit, hold(), nullptr);
    startRead(out_, input(spawned.stdoutFd), &result_.out, &result_.outTruncated);
    startRead(err_, input(spawned.stderrFd), &result_.err, &result_.errTruncated);
    if (options.stdinText && spawned.stdinFd >= 0) {
      stdinText_ = *options.stdinText;
      stdin_ = g_unix_output_stream_new(std::exchange(spawned.stdinFd, -1), TRUE);
      g_output_stream_write_all_async(stdin_, stdinText_.data(), stdinText_.size(), G_PRIORITY_DEFAULT, cancellable_,
                                      &Run::onStdinWritten, hold());
    }
    if (options.timeout) {
      timeoutTimer_ = loopTimers().after(*options.timeout, [this] {
        result_.timedOut = true;
        terminate();
      });
    }
    // Registered last: an already-cancelled token calls back at once.
    cancelReg_ = options.cancel.onCancel([this] {
      cancelled_ = true;
      terminate();
    });
    return true;
  }

  base::async::Task<void> finished() const { return done_.future(); }
  ProcessResult& result() { return result_; }
  bool cancelled() const { return cancelled_; }

 private:
  struct Reader {
    GInputStream* stream = nullptr;
    std::string* sink = nullptr;
    bool* truncated = nullptr;
    bool open = false;
    std::array<char, 64 * 1024> buf{};
  };
  struct ReadOp {
    std::shared_ptr<Run> run;
    Reader* reader;
  };

  bool failStart(std::string message) {
    result_.startFailed = true;
    result_.startError = std::move(message);
    return false;
  }

  // A strong reference for a GIO callback's user data.
  gpointer hold() { return new std::shared_ptr<Run>(shared_from_this()); }
  static std::shared_ptr<Run> release(gpointer data) {
    auto* p = static_cast<std::shared_ptr<Run>*>(data);
    auto run = std::move(*p);
    delete p;
    return run;
  }

  void startRead(Reader& r, GInputStream* stream, std::string* sink, bool* truncated) {
    r.stream = stream;
    r.sink = sink;
    r.truncated = truncated;
    r.open = true;
    readMore(r);
  }

  void readMore(Reader& r) {
    g_input_stream_read_async(r.stream, r.buf.data(), r.buf.size(), G_PRIORITY_DEFAULT, cancellable_, &Run::onRead,
                              new ReadOp{shared_from_this(), &r});
  }

  static void onRead(GObject* source, GAsyncResult* res, gpointer data) {
    std::unique_ptr<ReadOp> op(static_cast<ReadOp*>(data));
    Run& self = *op->run;
    Reader& r = *op->reader;
    GError* error = nullptr;
    const gssize n = g_input_stream_read_finish(G_INPUT_STREAM(source), res, &error);
    if (error) g_error_free(error);
    if (n > 0 && !self.finished_) {
      const std::size_t got = static_cast<std::size_t>(n);
      if (&r == &self.out_ && self.onStdout_) self.onStdout_(std::string_view(r.buf.data(), got));
      const std::size_t room = self.maxCapture_ > r.sink->size() ? self.maxCapture_ - r.sink->size() : 0;
      if (got > room) *r.truncated = true;
      r.sink->append(r.buf.data(), std::min(got, room));
      self.readMore(r);
      return;
    }
    // End of stream, an error, or the run was cut short.
    r.open = false;
    self.maybeFinish();
  }

  // GLib reaps the child (and closes the pid's handle) before this runs: the pid may be reused after it, so
  // only the group is signalled from here on.
  static void onExit(GPid, gint waitStatus, gpointer data) {
    auto run = release(data);
    Run& self = *run;
    self.exited_ = true;
    if (WIFEXITED(waitStatus)) {
      self.result_.exitCode = WEXITSTATUS(waitStatus);
    } else if (WIFSIGNALED(waitStatus)) {
      self.result_.termSignal = WTERMSIG(waitStatus);
    }
    self.timeoutTimer_.cancel();
    if (!self.out_.open && !self.err_.open) {
      self.maybeFinish();
      return;
    }
    // Something the child left behind may hold the pipes open: stop reading after a grace.
    self.drainTimer_ = loopTimers().after(self.drainGrace_, [&self] { g_cancellable_cancel(self.cancellable_); });
  }

  static void onStdinWritten(GObject* source, GAsyncResult* res, gpointer data) {
    auto run = release(data);
    // A child that exits without reading gives a broken pipe; that is its business.
    g_output_stream_write_all_finish(G_OUTPUT_STREAM(source), res, nullptr, nullptr);
    g_output_stream_close(G_OUTPUT_STREAM(source), nullptr, nullptr);
  }

  void signalGroup(int sig) {
    if (finished_ || pid_ <= 0) return;
    // The whole group (childSetup made the child its leader); the leader itself if that fails.
    if (kill(-pid_, sig) != 0 && !exited_) kill(pid_, sig);
  }

  void terminate() {
    if (finished_ || terminating_) return;
    terminating_ = true;
    signalGroup(SIGTERM);
    killTimer_ = loopTimers().after(killGrace_, [this] { signalGroup(SIGKILL); });
  }

  void maybeFinish() {
    if (finished_ || !exited_ || out_.open || err_.open) return;
    finished_ = true;
    timeoutTimer_.cancel();
    killTimer_.cancel();
    drainTimer_.cancel();
    cancelReg_.reset();
    g_cancellable_cancel(cancellable_);  // a stdin write the child never took
    auto keep = shared_from_this();      // the awaiting coroutine may drop its reference
    done_.complete();
  }

  std::size_t maxCapture_;
  std::chrono::milliseconds killGrace_;
  std::chrono::milliseconds drainGrace_;
  GCancellable* cancellable_;
  pid_t pid_ = 0;
  GOutputStream* stdin_ = nullptr;
  std::string stdinText_;
  std::function<void(std::string_view)> onStdout_;
  Reader out_;
  Reader err_;
  ProcessResult result_;
  bool exited_ = false;
  bool finished_ = false;
  bool terminating_ = false;
  bool cancelled_ = false;
  TimerHandle timeoutTimer_;
  TimerHandle killTimer_;
  TimerHandle drainTimer_;
  base::async::CancellationRegistration cancelReg_;
  base::async::Completer<> done_;
};

// A cancel crossing from the loop to a supervising thread: an eventfd the thread polls.
class CancelSignal {
 public:
  CancelSignal() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
  ~CancelSignal() {
    if (fd_ >= 0) close(fd_);
  }
  CancelSignal(const CancelSignal&) = delete;
  CancelSignal& operator=(const CancelSignal&) = delete;
  bool usable() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  void raise() const {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto n = write(fd_, &one, sizeof one);
  }

 private:
  int fd_;
};

struct SupervisedOutcome {
  ProcessResult result;
  bool cancelled = false;
};

// What a supervising thread needs; all plain values, nothing of the loop.
struct SupervisedRun {
  std::vector<std::string> argv;
  std::optional<std::string> stdinText;
  std::map<std::string, std::string> extraEnv;
  std::optional<std::filesystem::path> workingDirectory;
  std::optional<std::chrono::milliseconds> timeout;
  std::size_t maxCapture = 0;
  std::chrono::milliseconds killGrace{0};
  std::chrono::milliseconds drainGrace{0};
  std::shared_ptr<const CancelSignal> cancel;
};

// What a supervised run needs of the caller's run: its options moved in, the runner's graces beside them.
SupervisedRun supervisedRun(const std::vector<std::string>& argv, ProcessOptions& options,
                            std::chrono::milliseconds killGrace, std::chrono::milliseconds drainGrace,
                            std::shared_ptr<const CancelSignal> cancel) {
  return SupervisedRun{argv,
                       std::move(options.stdinText),
                       std::move(options.extraEnv),
                       std::move(options.workingDirectory),
                       options.timeout,
                       options.maxCapture,
                       killGrace,
                       drainGrace,
                       std::move(cancel)};
}

// The whole life of one process on the calling (non-loop) thread: spawn, feed stdin, read both pipes, reap,
// time out, cancel, drain. Same rules as Run: the group is signalled, SIGKILL follows SIGTERM after the kill
// grace, reading stops a drain grace after the exit.
SupervisedOutcome superviseProcess(SupervisedRun job) {
  using Clock = std::chrono::steady_clock;
  SupervisedOutcome outcome;
  ProcessResult& result = outcome.result;
  Spawned spawned = spawnProcess(job.argv, job.stdinText, job.extraEnv, job.workingDirectory);
  if (spawned.pid <= 0) {
    result.startFailed = true;
    result.startError = std::move(spawned.error);
    return outcome;
  }
  const pid_t pid = std::exchange(spawned.pid, 0);
  // Through syscall(): glibc 2.36 declares pidfd_open without C linkage for C++.
  int pidFd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  int outFd = std::exchange(spawned.stdoutFd, -1);
  int errFd = std::exchange(spawned.stderrFd, -1);
  int inFd = std::exchange(spawned.stdinFd, -1);
  for (int fd : {outFd, errFd, inFd})
    if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  std::size_t written = 0;
  const std::string input = job.stdinText.value_or(std::string());
  if (inFd >= 0 && input.empty()) closeIfOpen(inFd);

  bool exited = false;
  bool terminating = false;
  const auto started = Clock::now();
  std::optional<Clock::time_point> timeoutAt;
  if (job.timeout) timeoutAt = started + *job.timeout;
  std::optional<Clock::time_point> killAt;
  std::optional<Clock::time_point> drainUntil;
  auto signalGroup = [&](int sig) {
    if (kill(-pid, sig) != 0 && !exited) kill(pid, sig);
  };
  auto terminate = [&] {
    if (terminating) return;
    terminating = true;
    signalGroup(SIGTERM);
    killAt = Clock::now() + job.killGrace;
  };
  // No status when someone else reaped the child first: the run ends without an exit code.
  auto reaped = [&](std::optional<int> status) {
    exited = true;
    if (status && WIFEXITED(*status)) {
      result.exitCode = WEXITSTATUS(*status);
    } else if (status && WIFSIGNALED(*status)) {
      result.termSignal = WTERMSIG(*status);
    }
    timeoutAt.reset();
    closeIfOpen(inFd);
    if (outFd >= 0 || errFd >= 0) drainUntil = Clock::now() + job.drainGrace;
  };
  auto readFrom = [&](int& fd, std::string& sink, bool& truncated) {
    std::array<char, 64 * 1024> buf{};
    for (;;) {
      const ssize_t n = read(fd, buf.data(), buf.size());
      if (n > 0) {
        const auto got = static_cast<std::size_t>(n);
        const std::size_t room = job.maxCapture > sink.size() ? job.maxCapture - sink.size() : 0;
        if (got > room) truncated = true;
        sink.append(buf.data(), std::min(got, room));
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno == EAGAIN) return;
      closeIfOpen(fd);  // end of stream or an error
      return;
    }
  };

  while (!exited || outFd >= 0 || errFd >= 0) {
    const auto now = Clock::now();
    if (timeoutAt && now >= *timeoutAt) {
      timeoutAt.reset();
      result.timedOut = true;
      terminate();
    }
    if (killAt && now >= *killAt) {
      killAt.reset();
      signalGroup(SIGKILL);
    }
    if (drainUntil && now >= *drainUntil) break;
    std::optional<Clock::time_point> next;
    for (const auto& at : {timeoutAt, killAt, drainUntil})
      if (at && (!next || *at < *next)) next = at;
    int waitMs = -1;
    if (next) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*next - now).count();
      waitMs = static_cast<int>(std::clamp<long long>(left, 0, 60'000));
    }
    // Without a pidfd (an old kernel) the exit is looked for every 50 ms.
    if (!exited && pidFd < 0 && (waitMs < 0 || waitMs > 50)) waitMs = 50;

    std::array<pollfd, 5> fds{};
    nfds_t count = 0;
    auto add = [&](int fd, short events) -> int {
      if (fd < 0) return -1;
      fds[count] = pollfd{fd, events, 0};
      return static_cast<int>(count++);
    };
    const int outAt = add(outFd, POLLIN);
    const int errAt = add(errFd, POLLIN);
    const int inAt = add(inFd, POLLOUT);
    const int pidAt = exited ? -1 : add(pidFd, POLLIN);
    const int cancelAt = outcome.cancelled ? -1 : add(job.cancel ? job.cancel->fd() : -1, POLLIN);
    const int ready = poll(fds.data(), count, waitMs);
    if (ready < 0 && errno != EINTR) break;
    auto hit = [&](int at) { return at >= 0 && fds[static_cast<std::size_t>(at)].revents != 0; };
    if (hit(outAt)) readFrom(outFd, result.out, result.outTruncated);
    if (hit(errAt)) readFrom(errFd, result.err, result.errTruncated);
    if (hit(inAt)) {
      const ssize_t n = write(inFd, input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<std::size_t>(n);
      // A child that exits without reading gives a broken pipe; that is its business.
      if ((n < 0 && errno != EAGAIN && errno != EINTR) || written >= input.size()) closeIfOpen(inFd);
    }
    if (hit(cancelAt)) {
      outcome.cancelled = true;
      terminate();
    }
    if (!exited && (hit(pidAt) || pidFd < 0)) {
      int status = 0;
      const pid_t got = waitpid(pid, &status, pidFd < 0 ? WNOHANG : 0);
      if (got == pid) {
        reaped(status);
      } else if (got < 0 && errno == ECHILD) {
        reaped(std::nullopt);  // a readable pidfd would otherwise wake this loop forever
      }
    }
  }
  if (!exited) {
    // Left only when poll itself failed: the child must not stay a zombie.
    signalGroup(SIGKILL);
    int status = 0;
    reaped(waitpid(pid, &status, 0) == pid ? std::optional<int>(status) : std::nullopt);
  }
  closeIfOpen(outFd);
  closeIfOpen(errFd);
  closeIfOpen(inFd);
  closeIfOpen(pidFd);
  return outcome;
}

// A run nobody reads piece by piece is supervised on a thread of its own and comes back to the loop once with
// its result: an idle kiosk's periodic tools otherwise woke the loop about ten times each (the spawn's answer,
// every pipe's reads and end, the child watch). A thread, not the shared worker pool: a tool may run for
// seconds, and the pool decodes the servers' answers. False when no thread could be started.
// `postBack` takes the outcome's completion to the thread that waits for it: the loop, or a sequence's thread.
using PostBack = std::function<void(std::function<void()>)>;

bool superviseOnThread(SupervisedRun& job, base::async::Completer<SupervisedOutcome> done, PostBack postBack) {
  auto boxed = std::make_shared<SupervisedRun>(std::move(job));
  try {
    std::thread([boxed, done, postBack = std::move(postBack)] {
      auto outcome = std::make_shared<SupervisedOutcome>(superviseProcess(std::move(*boxed)));
      postBack([done, outcome]() mutable { done.tryComplete(std::move(*outcome)); });
    }).detach();
    return true;
  } catch (const std::system_error&) {
    job = std::move(*boxed);
    return false;
  }
}

// A sequence's thread's own turns: its tools' completions, run there one after another.
class SequenceTurns {
 public:
  void push(std::function<void()> fn) {
    {
      std::lock_guard lock(mutex_);
      items_.push_back(std::move(fn));
    }
    ready_.notify_one();
  }
  void runOne() {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [this] { return !items_.empty(); });
    auto fn = std::move(items_.front());
    items_.pop_front();
    lock.unlock();
    fn();
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> items_;
};

// The runner a sequence is given on its thread: each tool supervised on a thread of its own, as the loop's
// runs are, its result coming back to the sequence's thread rather than to the loop.
class SequenceRunner final : public ProcessRunner {
 public:
  SequenceRunner(std::shared_ptr<SequenceTurns> turns, std::chrono::milliseconds killGrace,
                 std::chrono::milliseconds drainGrace)
      : turns_(std::move(turns)), killGrace_(killGrace), drainGrace_(drainGrace) {}

  base::async::Task<ProcessResult> run(std::vector<std::string> argv, ProcessOptions options) override {
    options.cancel.throwIfCancelled();
    if (argv.empty() || options.onStdout) {
      ProcessResult refused;
      refused.startFailed = true;
      refused.startError = argv.empty() ? "empty argv" : "a sequence's run cannot read its output piece by piece";
      co_return refused;
    }
    auto cancel = std::make_shared<CancelSignal>();
    if (!cancel->usable()) cancel.reset();
    auto cancelReg = options.cancel.onCancel([cancel] {
      if (cancel) cancel->raise();
    });
    SupervisedRun job = supervisedRun(argv, options, killGrace_, drainGrace_, cancel);
    base::async::Completer<SupervisedOutcome> done;
    auto turns = turns_;
    // No thread to be had: this thread supervises it, so the sequence's other tools wait for it.
    if (!superviseOnThread(job, done, [turns](std::function<void()> fn) { turns->push(std::move(fn)); }))
      done.tryComplete(superviseProcess(std::move(job)));
    SupervisedOutcome outcome = co_await done.future();
    cancelReg.reset();
    if (outcome.cancelled) throw base::async::CancelledError("process cancelled: " + argv[0]);
    co_return std::move(outcome.result);
  }

 private:
  std::shared_ptr<SequenceTurns> turns_;
  std::chrono::milliseconds killGrace_;
  std::chrono::milliseconds drainGrace_;
};

struct SequenceEnd {
  std::exception_ptr error;
};

base::async::Task<void> runToEnd(ProcessRunner::Sequence sequence, ProcessRunner& runner,
                                 std::shared_ptr<SequenceEnd> end) {
  try {
    co_await sequence(runner);
  } catch (...) {
    end->error = std::current_exception();
  }
}

}  // namespace

base::async::Task<void> ProcessRunner::runSequence(Sequence sequence) { co_await sequence(*this); }

GioProcessRunner::GioProcessRunner(std::chrono::milliseconds killGrace, std::chrono::milliseconds drainGrace)
    : killGrace_(killGrace), drainGrace_(drainGrace) {}

base::async::Task<ProcessResult> GioProcessRunner::run(std::vector<std::string> argv, ProcessOptions options) {
  options.cancel.throwIfCancelled();
  if (!argv.empty() && !options.onStdout) {
    ignoreSigpipeOnce();
    auto cancel = std::make_shared<CancelSignal>();
    if (cancel->usable()) {
      // Registered before the start: an already-cancelled token is seen by the thread's first poll.
      auto cancelReg = options.cancel.onCancel([cancel] { cancel->raise(); });
      SupervisedRun job = supervisedRun(argv, options, killGrace_, drainGrace_, cancel);
      base::async::Completer<SupervisedOutcome> done;
      auto toLoop = [](std::function<void()> fn) { loopTimers().postFromAnyThread(std::move(fn)); };
      if (superviseOnThread(job, done, toLoop)) {
        SupervisedOutcome outcome = co_await done.future();
        cancelReg.reset();
        if (outcome.cancelled) throw base::async::CancelledError("process cancelled: " + argv[0]);
        co_return std::move(outcome.result);
      }
      // No thread to be had: the loop supervises it, as a run that streams its output.
      options.stdinText = std::move(job.stdinText);
      options.extraEnv = std::move(job.extraEnv);
      options.workingDirectory = std::move(job.workingDirectory);
    }
  }
  auto run = std::make_shared<Run>(options.maxCapture, killGrace_, drainGrace_);
  Spawned spawned;
  if (argv.empty()) {
    spawned.error = "empty argv";
  } else {
    ignoreSigpipeOnce();
    auto spawning = base::async::runInBackground(
        [argv, stdinText = options.stdinText, env = options.extraEnv, cwd = options.workingDirectory] {
          return spawnProcess(argv, stdinText, env, cwd);
        },
        loopTimers());
    spawned = co_await spawning;
  }
  // A cancel while it started is seen at once by start(): the process is killed.
  if (!run->start(std::move(spawned), options)) co_return std::move(run->result());
  co_await run->finished();
  if (run->cancelled()) throw base::async::CancelledError("process cancelled: " + argv[0]);
  co_return std::move(run->result());
}

base::async::Task<void> GioProcessRunner::runSequence(Sequence sequence) {
  ignoreSigpipeOnce();
  auto boxed = std::make_shared<Sequence>(std::move(sequence));
  auto end = std::make_shared<SequenceEnd>();
  base::async::Completer<void> done;
  bool started = false;
  try {
    std::thread([boxed, end, done, killGrace = killGrace_, drainGrace = drainGrace_] {
      auto turns = std::make_shared<SequenceTurns>();
      {
        SequenceRunner runner(turns, killGrace, drainGrace);
        auto task = runToEnd(std::move(*boxed), runner, end);
        while (!task.isReady()) turns->runOne();
      }
      loopTimers().postFromAnyThread([done]() mutable { done.tryComplete(); });
    }).detach();
    started = true;
  } catch (const std::system_error&) {
  }
  if (!started) {
    // No thread to be had: the sequence runs on the loop, each tool coming back to it.
    co_await (*boxed)(*this);
    co_return;
  }
  co_await done.future();
  if (end->error) std::rethrow_exception(end->error);
}

}  // namespace base::sys
