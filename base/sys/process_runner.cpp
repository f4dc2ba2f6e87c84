#include "base/sys/process_runner.h"

#include <gio/gio.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <memory>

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

// Runs in the child between fork and exec: async-signal-safe calls only.
void childSetup(gpointer) {
  setpgid(0, 0);
  signal(SIGPIPE, SIG_DFL);
}

// A started process, or why it could not start.
struct Spawned {
  std::shared_ptr<GSubprocess> proc;  // dropped (unreferenced) with the result if nobody takes it
  std::string error;
};

// Forks and executes the program. A fork copies the page tables of this whole process and the parent waits
// for the child's exec, tens of milliseconds for a process of a few hundred megabytes: this runs on a
// worker, never on the loop. Touches nothing of the loop (GSubprocess watches its child on GLib's own
// worker context).
Spawned spawnProcess(const std::vector<std::string>& argv, const std::optional<std::string>& stdinText,
                     const std::map<std::string, std::string>& extraEnv,
                     const std::optional<std::filesystem::path>& workingDirectory) {
  auto flags = static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_PIPE);
  if (stdinText) flags = static_cast<GSubprocessFlags>(flags | G_SUBPROCESS_FLAGS_STDIN_PIPE);
  GSubprocessLauncher* launcher = g_subprocess_launcher_new(flags);
  for (const auto& [name, value] : extraEnv) g_subprocess_launcher_setenv(launcher, name.c_str(), value.c_str(), TRUE);
  if (workingDirectory) g_subprocess_launcher_set_cwd(launcher, workingDirectory->c_str());
  g_subprocess_launcher_set_child_setup(launcher, childSetup, nullptr, nullptr);

  std::vector<const gchar*> cargv;
  cargv.reserve(argv.size() + 1);
  for (const auto& a : argv) cargv.push_back(a.c_str());
  cargv.push_back(nullptr);

  GError* error = nullptr;
  GSubprocess* proc = g_subprocess_launcher_spawnv(launcher, cargv.data(), &error);
  g_object_unref(launcher);
  Spawned out;
  if (!proc) {
    out.error = error ? error->message : "unknown error";
    if (error) g_error_free(error);
    return out;
  }
  out.proc = std::shared_ptr<GSubprocess>(proc, [](GSubprocess* p) { g_object_unref(p); });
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
    if (proc_) g_object_unref(proc_);
  }

  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  // False (and result().startFailed) when the process could not be started.
  bool start(Spawned spawned, const ProcessOptions& options) {
    if (!spawned.proc) return failStart(std::move(spawned.error));
    proc_ = static_cast<GSubprocess*>(g_object_ref(spawned.proc.get()));
    if (const gchar* id = g_subprocess_get_identifier(proc_))
      pid_ = static_cast<pid_t>(g_ascii_strtoll(id, nullptr, 10));

    onStdout_ = options.onStdout;
    g_subprocess_wait_async(proc_, nullptr, &Run::onWait, hold());
    startRead(out_, g_subprocess_get_stdout_pipe(proc_), &result_.out, &result_.outTruncated);
    startRead(err_, g_subprocess_get_stderr_pipe(proc_), &result_.err, &result_.errTruncated);
    if (options.stdinText) {
      stdinText_ = *options.stdinText;
      g_output_stream_write_all_async(g_subprocess_get_stdin_pipe(proc_), stdinText_.data(), stdinText_.size(),
                                      G_PRIORITY_DEFAULT, cancellable_, &Run::onStdinWritten, hold());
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

  static void onWait(GObject* source, GAsyncResult* res, gpointer data) {
    auto run = release(data);
    Run& self = *run;
    GSubprocess* proc = G_SUBPROCESS(source);
    g_subprocess_wait_finish(proc, res, nullptr);
    self.exited_ = true;
    if (g_subprocess_get_if_exited(proc)) {
      self.result_.exitCode = g_subprocess_get_exit_status(proc);
    } else if (g_subprocess_get_if_signaled(proc)) {
      self.result_.termSignal = g_subprocess_get_term_sig(proc);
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
  GSubprocess* proc_ = nullptr;
  pid_t pid_ = 0;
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

}  // namespace

GioProcessRunner::GioProcessRunner(std::chrono::milliseconds killGrace, std::chrono::milliseconds drainGrace)
    : killGrace_(killGrace), drainGrace_(drainGrace) {}

base::async::Task<ProcessResult> GioProcessRunner::run(std::vector<std::string> argv, ProcessOptions options) {
  options.cancel.throwIfCancelled();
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

}  // namespace base::sys
