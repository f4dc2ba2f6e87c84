// The kiosk as a carer meets it, in one process against the demonstration server on the real GLib loop:
// alert latency (event stream, and short polling alone), the idle cost, the longest main-loop stall while
// the server sends a burst of room changes, memory with 2,000 rooms, and the baselines (the bare decode of
// the same poll answer, an empty window's first frame on the same display). The real program's start to a
// live grid, and its own idle cost and memory, are measured by scripts/bench kiosk. A report: nothing is
// asserted; each figure is one line "figure: ...".
//   kiosk_e2e [--gtest_filter=KioskE2E.Latency*] [--alerts N] [--polling-alerts N] [--idle-seconds N]
// Needs a display (run under xvfb-run when there is none); it refuses to measure without one.
#include <glib.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtkmm/main.h>
#include <gtkmm/window.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "base/async/errors.h"
#include "base/async/glib_scheduler.h"
#include "base/json/json.h"
#include "base/net/soup_http_client.h"
#include "base/rx/reaction.h"
#include "tests/faults/support/demo_carer.h"
#include "tests/support/demo/demo_scale.h"
#include "tests/support/demo/demo_server.h"
#include "tests/support/demo/demo_wire.h"
#include "tests/support/drive.h"
#include "tests/support/source_dir.h"
#include "tests/tevra/support/ui_test.h"
#include "tests/ulvi_common/api/api_fixture.h"
#include "tests/ulvi_common/domain/store/fleet/fleet_fixture.h"
#include "tevra/presentation/features/kiosk/kiosk/components/kiosk_grid.h"
#include "tevra/presentation/features/kiosk/kiosk/view/kiosk_view.h"
#include "ulvi_common/api/api_client_factory.h"
#include "ulvi_common/api/karvo_api_service.h"
#include "ulvi_common/api/syncer/sp/fleet/sp_ulvicore_fleet.h"
#include "ulvi_common/api/syncer/sse/sse_ulvicore.h"
#include "ulvi_common/core/localization/karvo_localization_service.h"
#include "ulvi_common/core/localization/translation_folder.h"
#include "ulvi_common/core/models/interfaces/user_access_rights_service_interface.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/domain/usecase/alert/snooze_alert_use_case.h"
#include "ulvi_common/domain/usecase/alert/take_in_charge_alert_use_case.h"
#include "ulvi_common/domain/usecase/alert/unsnooze_alert_use_case.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/panel_controller.h"
#include "ulvi_common/services/kiosk/alert_monitor_service.h"
#include "ulvi_common/services/kiosk/alert_sound_service.h"
#include "ulvi_common/services/user_access_rights_service.h"

namespace ulvi::syncer::bench {
namespace {

using SteadyClock = std::chrono::steady_clock;
using Instant = SteadyClock::time_point;
using Millis = base::async::Millis;

constexpr std::int64_t kNow = 1'772'442'000'000'000;  // 2026-03-02T09:00:00Z

struct Settings {
  int alerts = 50;
  int pollingAlerts = 10;
  int idleSeconds = 60;
};
Settings settings;

double ms(SteadyClock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void figure(const std::string& line) {
  std::printf("figure: %s\n", line.c_str());
  std::fflush(stdout);
}

std::string fmt1(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.1f", v);
  return b;
}

std::string fmt2(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.2f", v);
  return b;
}

// Median and maximum of a sample, "median X ms, max Y ms over N".
std::string summary(std::vector<double> v) {
  if (v.empty()) return "no sample";
  std::sort(v.begin(), v.end());
  return "median " + fmt1(v[v.size() / 2]) + " ms, max " + fmt1(v.back()) + " ms over " + std::to_string(v.size());
}

// A line of /proc/self/status ("VmRSS", "voluntary_ctxt_switches"), as a number.
long procStatus(const std::string& key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key + ":", 0) == 0) return std::strtol(line.c_str() + key.size() + 1, nullptr, 10);
  return -1;
}

double cpuSeconds(int who = RUSAGE_SELF) {
  rusage u{};
  getrusage(who, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Times the main thread lost its core to another runnable thread.
long threadInvoluntarySwitches() {
  rusage u{};
  getrusage(RUSAGE_THREAD, &u);
  return u.ru_nivcsw;
}

// Runs the default loop until `done` or `bound` passes; the loop blocks between events, as in production.
bool runLoopUntil(const std::function<bool()>& done, SteadyClock::duration bound) {
  const Instant end = SteadyClock::now() + bound;
  while (!done()) {
    if (SteadyClock::now() >= end) return false;
    // A wake-up at most every 5 ms to look at the clock and the predicate.
    guint tick = g_timeout_add(
        5, [](gpointer) { return G_SOURCE_REMOVE; }, nullptr);
    g_main_context_iteration(nullptr, TRUE);
    if (GSource* s = g_main_context_find_source_by_id(nullptr, tick)) g_source_destroy(s);
  }
  return true;
}

// The loop runs for `d` with nothing of ours waking it.
void runLoopFor(SteadyClock::duration d) {
  bool over = false;
  const guint id = g_timeout_add(
      static_cast<guint>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count()),
      [](gpointer p) {
        *static_cast<bool*>(p) = true;
        return G_SOURCE_REMOVE;
      },
      &over);
  while (!over) g_main_context_iteration(nullptr, TRUE);
  (void)id;
}

// Counts the loop's blocking polls that returned: its wake-ups.
struct WakeupCounter {
  static inline long wakeups = 0;
  static inline GPollFunc original = nullptr;
  static gint poll(GPollFD* fds, guint n, gint timeout) {
    const gint r = original(fds, n, timeout);
    if (timeout != 0) ++wakeups;
    return r;
  }
  WakeupCounter() {
    original = g_main_context_get_poll_func(nullptr);
    g_main_context_set_poll_func(nullptr, &WakeupCounter::poll);
  }
  ~WakeupCounter() { g_main_context_set_poll_func(nullptr, original); }
};

// Paints of a window's frame clock, timed.
struct PaintClock {
  explicit PaintClock(Gtk::Widget& w) {
    clock = gtk_widget_get_frame_clock(w.gobj());
    if (clock)
      handler = g_signal_connect(clock, "after-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer self) {
                                   auto* p = static_cast<PaintClock*>(self);
                                   p->last = SteadyClock::now();
                                   ++p->paints;
                                 }),
                                 this);
  }
  ~PaintClock() {
    if (clock && handler) g_signal_handler_disconnect(clock, handler);
  }
  PaintClock(const PaintClock&) = delete;
  PaintClock& operator=(const PaintClock&) = delete;
  GdkFrameClock* clock = nullptr;
  gulong handler = 0;
  Instant last{};
  long paints = 0;
};

bool hasClassBelow(Gtk::Widget& w, const char* cls) {
  if (w.get_style_context()->has_class(cls)) return true;
  if (auto* c = dynamic_cast<Gtk::Container*>(&w))
    for (auto* child : c->get_children())
      if (hasClassBelow(*child, cls)) return true;
  return false;
}

// The audio player's part: when it was asked to play.
struct TimedSound final : AlertSoundService {
  explicit TimedSound(base::async::Scheduler* s) : AlertSoundService(s) {}
  std::optional<Instant> started;
  int starts = 0;

 protected:
  base::async::Task<void> onStartSound() override {
    started = SteadyClock::now();
    ++starts;
    co_return;
  }
  base::async::Task<void> onStopSound() override { co_return; }
};

// The loop's longest busy stretch, seen from a timer that asks to run every millisecond.
struct LoopProbe {
  explicit LoopProbe(base::async::Scheduler& s) {
    lastFire = SteadyClock::now();
    lastCpu = threadCpu();
    timer = s.every(Millis(1), [this] {
      const Instant now = SteadyClock::now();
      const auto cpu = threadCpu();
      longest = std::max(longest, now - lastFire - std::chrono::milliseconds(1));
      if (now - lastFire > std::chrono::milliseconds(17)) {
        ++over16;
        // What the loop itself ran in that gap: on a loaded machine the rest is the thread waiting for a core.
        if (cpu - lastCpu > std::chrono::milliseconds(16)) ++over16Cpu;
      }
      longestCpu = std::max(longestCpu, cpu - lastCpu);
      lastCpu = cpu;
      // The client's own share: a real kiosk has no server on its loop.
      const auto own = now - lastFire - std::exchange(excluded, SteadyClock::duration{});
      longestOwn = std::max(longestOwn, own - std::chrono::milliseconds(1));
      if (own > std::chrono::milliseconds(17)) ++over16Own;
      lastFire = now;
    });
  }
  static std::chrono::nanoseconds threadCpu() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
  }
  Instant lastFire;
  SteadyClock::duration longest{};
  int over16 = 0;
  // The main thread's CPU between two fires: the longest, and the stalls over 16 ms that used over 16 ms of it.
  std::chrono::nanoseconds lastCpu{};
  std::chrono::nanoseconds longestCpu{};
  int over16Cpu = 0;
  // Time the in-process server spent on the loop since the last fire, and the stalls without it.
  SteadyClock::duration excluded{};
  SteadyClock::duration longestOwn{};
  int over16Own = 0;
  base::async::TimerHandle timer;
};

// The loop's scheduler, with a count of what its timers ran while `counting`: which of ours wake an idle kiosk.
// It cancels every post and timer it handed out when it goes, detached ones too: each test has its own, and what
// a finished test left on the shared GLib loop must not run in the next one, over this scheduler and the test's
// objects, both gone.
struct CountingScheduler final : base::async::Scheduler {
  explicit CountingScheduler(base::async::Scheduler& inner) : inner(inner) {}
  base::async::TimerHandle post(base::async::Callback fn) override {
    return issue(true, "post", std::move(fn), [this](base::async::Callback f) { return inner.post(std::move(f)); });
  }
  base::async::TimerHandle after(Millis delay, base::async::Callback fn) override {
    return issue(true, "after " + std::to_string(delay.count()) + " ms", std::move(fn),
                 [this, delay](base::async::Callback f) { return inner.after(delay, std::move(f)); });
  }
  base::async::TimerHandle every(Millis period, base::async::Callback fn) override {
    return issue(false, "every " + std::to_string(period.count()) + " ms", std::move(fn),
                 [this, period](base::async::Callback f) { return inner.every(period, std::move(f)); });
  }
  base::async::TimePoint now() const override { return inner.now(); }
  void postFromAnyThread(base::async::Callback fn) override { inner.postFromAnyThread(std::move(fn)); }
  void runOnWorker(base::async::Callback job) override { inner.runOnWorker(std::move(job)); }
  void note(const std::string& what) {
    if (counting) ++fired[what];
  }
  // The kinds that ran, most first: "every 1000 ms ×60, post ×12".
  std::string top() const {
    std::vector<std::pair<long, std::string>> v;
    for (const auto& [what, n] : fired) v.emplace_back(n, what);
    std::sort(v.rbegin(), v.rend());
    std::string out;
    for (std::size_t i = 0; i < v.size() && i < 6; ++i)
      out += (i ? ", " : "") + v[i].second + " x" + std::to_string(v[i].first);
    return out.empty() ? "none" : out;
  }
  base::async::Scheduler& inner;
  bool counting = false;
  std::map<std::string, long> fired;

 private:
  // The inner handles of what may still run, by number; the map goes with the scheduler, cancelling them.
  struct Issued {
    std::map<std::uint64_t, base::async::TimerHandle> handles;
    std::uint64_t next = 0;
  };

  // The caller's handle cancels the inner one through `issued_`, and does nothing once the scheduler is gone.
  template <typename Make>
  base::async::TimerHandle issue(bool once, std::string what, base::async::Callback fn, Make make) {
    const std::uint64_t id = issued_->next++;
    auto state = std::make_shared<base::async::TimerHandle::State>();
    std::weak_ptr<Issued> weakIssued = issued_;
    std::weak_ptr<base::async::TimerHandle::State> weakState = state;
    auto inner = make([this, once, id, weakIssued, weakState, what = std::move(what), fn = std::move(fn)] {
      // Runs only while the scheduler lives: its end cancels the inner handle.
      note(what);
      if (once) {
        base::async::markFired(weakState);
        if (auto held = weakIssued.lock()) held->handles.erase(id);
      }
      fn();
    });
    issued_->handles.emplace(id, std::move(inner));
    state->cancel = [weakIssued, id] {
      if (auto held = weakIssued.lock()) held->handles.erase(id);
    };
    return base::async::TimerHandle(std::move(state));
  }

  std::shared_ptr<Issued> issued_ = std::make_shared<Issued>();
};

class KioskE2E : public api::test::ApiTest {
 protected:
  // The server with `scale` in "tilleuls" and the kiosk's services over it; nothing signed in or shown yet.
  void startServerAndServices(const tevra::demo::DemoScale& scale) {
    // The loggers keep quiet (their history would grow with every poll and every event), unless
    // KIOSK_E2E_LOG=1 asks for them on standard error at the end.
    verbose = std::getenv("KIOSK_E2E_LOG") != nullptr;
    for (auto c : {"API", "SYNCER", "SSE", "UI", "PERF"}) logger_.setCategoryStatus(c, verbose);
    env_.set("ENABLE_LOG_API", verbose ? "true" : "false");
    env_.set("ENABLE_LOG_SYNCER", verbose ? "true" : "false");
    env_.set("ENABLE_SMART_PRINT", verbose ? "true" : "false");
    tevra::demo::DemoServerOptions o;
    o.nowMicros = kNow;
    o.log = [](const std::string&) {};
    server = std::make_unique<tevra::demo::DemoServer>(o);
    auto s = scale;
    s.nowMicros = kNow;
    roomOids = tevra::demo::applyScale(server->state(), s);
    rssServerKb = procStatus("VmRSS");
    useServers(server->logisticUrl(), server->brokerUrl(), server->openapiUrl(), server->pellamUrl());
    onGlib.emplace(glib);
    // The program shows its texts translated: a card looks them up as there, not as keys it reports missing.
    const std::filesystem::path tree(TEVRA_SOURCE_DIR);
    KarvoLocalizationService::instance().setFolders(
        {{std::string(kSharedLangAssetPath), tree / "ulvi_common/assets/lang"},
         {std::string(kAppLangAssetPath), tree / "assets/lang"}});
    tevra::test::driveGlib(KarvoLocalizationService::instance().loadTranslations("en"));
    locator.registerSingleton<UserAccessRightsServiceInterface>(std::make_shared<UserAccessRightsServiceImpl>());
    fleet = ulvi::test::registerTestFleetStore(locator, session, glib);
    locator.registerSingleton<usecase::TakeInChargeAlertUseCase>(std::make_shared<usecase::TakeInChargeAlertUseCase>());
    locator.registerSingleton<usecase::SnoozeAlertUseCase>(std::make_shared<usecase::SnoozeAlertUseCase>());
    locator.registerSingleton<usecase::UnsnoozeAlertUseCase>(std::make_shared<usecase::UnsnoozeAlertUseCase>());
    sound = std::make_unique<TimedSound>(&glib);
    monitor = std::make_unique<AlertMonitorService>(
        AlertMonitorService::Options{.rooms = [this] { return fleet->allRooms(); }});
    host = std::make_unique<ui::OverlayHost>(panel, glib);
    window = std::make_unique<Gtk::Window>();
  }

  // The server with `scale` in "tilleuls", a kiosk composed over it and shown with every room drawn.
  void compose(const tevra::demo::DemoScale& scale, bool eventStream) {
    startServerAndServices(scale);
    signInAndPoll(eventStream);
    showKioskPage(static_cast<std::size_t>(scale.careUnits * scale.roomsPerUnit));
  }

  // As `compose`, but the page is shown while the fleet is still empty, then the first poll is made; the
  // figure runs from the answer's arrival to the first frame painted with the grid.
  void composeBeforeFirstAnswer(const tevra::demo::DemoScale& scale) {
    startServerAndServices(scale);
    apiService = tevra::faults::signInDemoCarer(*server, tokens, *session);
    const auto broker = apiService->broker();
    ASSERT_TRUE(broker);
    ASSERT_FALSE(HasFailure());
    // The kiosk knows its organization before its rooms.
    auto org = std::make_shared<ObservableOrganization>();
    org->setOrganizationLabel("tilleuls");
    fleet->appendOrganization(org);
    fleet->setCurrentOrganization(org);
    window->set_default_size(1920, 1080);
    window->add(*host);
    host->setContent(tevra::kiosk::makeKioskView(pageOptions()));
    window->show_all();
    paints = std::make_unique<PaintClock>(*window);
    ASSERT_TRUE(runLoopUntil([&] { return paints->paints > 0; }, std::chrono::seconds(30)));
    const std::size_t rooms = static_cast<std::size_t>(scale.careUnits * scale.roomsPerUnit);
    // The first frame with the grid: a paint that finds the grid with its cards; the paint is timed, the
    // check comes after it on the same loop.
    std::optional<Instant> answer;
    std::optional<Instant> merged;  // the organization's pool holds the rooms
    std::optional<Instant> listed;  // the store lists them (the organization known to be core-served)
    double cpu0 = 0;
    startCorePoll(broker);
    // The request is out; its answer comes on a later turn of the loop.
    auto received = base::rx::reaction([&] { return core->received_count(); },
                                       [&](std::int64_t n) {
                                         if (n > 0 && !answer) {
                                           answer = SteadyClock::now();
                                           cpu0 = cpuSeconds(RUSAGE_THREAD);
                                         }
                                       });
    long paintsAtGrid = -1;
    ASSERT_TRUE(runLoopUntil(
        [&] {
          if (!answer) return false;
          if (!merged && !org->allRooms().peek().empty()) merged = SteadyClock::now();
          if (!listed && !base::rx::untracked([&] { return fleet->allRooms().empty(); })) listed = SteadyClock::now();
          if (paintsAtGrid < 0) {
            if (!listed || grids().empty()) return false;
            paintsAtGrid = paints->paints;
            return false;
          }
          return paints->paints > paintsAtGrid;
        },
        std::chrono::seconds(20)))
        << "answer " << answer.has_value() << " merged " << merged.has_value() << " grids " << grids().size()
        << " rooms " << base::rx::untracked([&] { return fleet->allRooms().size(); }) << " groups "
        << fleet->roomsGroupedByRoomset().size() << " received " << core->received_count();
    received.dispose();
    firstFrame = paints->last - *answer;
    firstFrameCpu = cpuSeconds(RUSAGE_THREAD) - cpu0;
    answerMerged = merged ? *merged - *answer : SteadyClock::duration{};
    answerListed = listed ? *listed - *answer : SteadyClock::duration{};
    std::size_t shown = 0;
    for (const auto& g : fleet->roomsGroupedByRoomset()) shown += g.rooms.size();
    EXPECT_EQ(shown, rooms);
  }

  tevra::kiosk::KioskViewOptions pageOptions() {
    tevra::kiosk::KioskViewOptions options;
    options.scheduler = &glib;
    options.facts = tevra::kiosk::kioskViewFactsFrom(locator);
    options.actions = tevra::kiosk::kioskViewActionsFrom(locator);
    options.actions.startAlertMonitor = [this] {
      monitor->setSoundService(sound.get());
      monitor->setLater(tevra::kiosk::afterNextFrame);  // as the kiosk's own
      monitor->startMonitoring();
    };
    options.actions.stopAlertMonitor = [this] { monitor->stopMonitoring(); };
    options.actions.fetchMessages = {};
    options.grid.groups = [this] { return fleet->roomsGroupedByRoomset(); };
    options.grid.actions = tevra::kiosk::SensorCardActions::fromLocator();
    options.grid.context = [](const ObservableRoom&) {
      return tevra::kiosk::SensorCardContext{.organizationSet = true};
    };
    options.grid.bodyHeight = [] { return 1080.0; };
    return options;
  }

  void TearDown() override {
    if (verbose)
      for (const auto& e : logger_.logHistory())
        std::fprintf(stderr, "  [%s] %s\n", e.category.c_str(), e.message.c_str());
    if (window) window->remove();
    host.reset();
    if (sse) sse->dispose();
    if (core) core->dispose();
    if (monitor) monitor->stopMonitoring();
    if (fleet) fleet->clearStore();
    if (apiService) apiService->disposeClients();
    server.reset();
    onGlib.reset();
    ApiTest::TearDown();
  }

  // The broker's fleet poll over the kiosk's store (its first request goes out at once); the environment it
  // was made with, for the other syncers.
  template <typename Client>
  SyncerEnvironment startCorePoll(const Client& broker) {
    SyncerEnvironment env;
    env.scheduler = &glib;
    env.session = session;
    env.fleetStore = [this] { return fleet; };
    core = UlvicoreSPFleet::create(ULVIAPI{broker, server->brokerUrl(), ULVIAPIType::Broker}, tokens, env,
                                   tevra::faults::loopbackPollServices());
    return env;
  }

  void signInAndPoll(bool eventStream) {
    apiService = tevra::faults::signInDemoCarer(*server, tokens, *session);
    const auto broker = apiService->broker();
    ASSERT_TRUE(broker);
    ASSERT_FALSE(HasFailure());
    const SyncerEnvironment env = startCorePoll(broker);
    ASSERT_TRUE(runLoopUntil([&] { return !core->sp_loading() && core->isInitialized(); }, std::chrono::seconds(60)));
    for (const auto& org : fleet->organizationList().peek())
      if (org->organizationLabel() == "tilleuls") fleet->setCurrentOrganization(org);
    ASSERT_TRUE(runLoopUntil([&] { return !fleet->roomsGroupedByRoomset().empty(); }, std::chrono::seconds(60)));
    if (eventStream) {
      sse::EventStreamServices s;
      tevra::faults::useLoopbackStream(s);
      sse = sse::UlviCoreSSE::create(ULVIAPI{broker, server->brokerUrl(), ULVIAPIType::UlviCore}, tokens, env,
                                     std::move(s));
      ASSERT_TRUE(runLoopUntil([&] { return server->openStreams() > 0; }, std::chrono::seconds(30)))
          << "the event stream did not open";
    }
  }

  void showKioskPage(std::size_t rooms) {
    auto options = pageOptions();
    const Instant start = SteadyClock::now();
    const double cpu0 = cpuSeconds(RUSAGE_THREAD);
    host->setContent(tevra::kiosk::makeKioskView(std::move(options)));
    window->set_default_size(1920, 1080);
    window->add(*host);
    window->show_all();
    pageShown = SteadyClock::now() - start;
    paints = std::make_unique<PaintClock>(*window);
    ASSERT_TRUE(runLoopUntil(
        [&] {
          if (host->get_allocated_width() != 1920 || paints->paints == 0) return false;
          std::size_t shown = 0;
          for (const auto& g : fleet->roomsGroupedByRoomset()) shown += g.rooms.size();
          return shown == rooms && !grids().empty();
        },
        std::chrono::seconds(120)));
    firstFrame = paints->last - start;
    firstFrameCpu = cpuSeconds(RUSAGE_THREAD) - cpu0;
  }

  std::vector<Gtk::Widget*> grids() { return ui::test::findAll(*host->content(), "kioskGrid"); }

  // The rooms' cards in alert: how many show the alert look.
  Gtk::Widget* cardOf(const ObservableRoom& room) {
    for (auto* g : grids())
      if (auto* card = tevra::kiosk::kioskGridCard(*g, room)) return card;
    return nullptr;
  }

  std::shared_ptr<ObservableRoom> clientRoom(const std::string& oid) {
    for (const auto& room : fleet->allRooms())
      if (room->oid() == oid) return room;
    return nullptr;
  }

  struct Latency {
    double draw = 0;
    double sound = 0;
  };

  // One fall raised on the server (and pushed to the streams when `push`); the time until its card is drawn
  // in the alert look and the sound is asked for. Then taken in charge on the server, until the kiosk is calm.
  std::optional<Latency> oneAlert(const std::string& oid, bool push) {
    const auto bound = std::chrono::milliseconds(std::max(30'000, 2 * (core ? core->sp_delay() : 0) + 5'000));
    auto room = clientRoom(oid);
    if (!room) return std::nullopt;
    sound->started.reset();
    const Instant sent = SteadyClock::now();
    server->state().raiseAlert(oid, tevra::demo::Condition::fall, kNow);
    if (push) server->publishRoom(oid);
    std::optional<Instant> looked;
    const bool seen = runLoopUntil(
        [&] {
          if (!looked) {
            Gtk::Widget* card = cardOf(*room);
            if (card && hasClassBelow(*card, "status-alert")) looked = SteadyClock::now();
          }
          return looked && paints->last > *looked && sound->started;
        },
        bound);
    std::optional<Latency> out;
    if (seen)
      out = Latency{ms(paints->last - sent), ms(*sound->started - sent)};
    else
      std::fprintf(stderr, "kiosk_e2e: room %s: alert look %s, sound asked %s, wants sound %d, status %d\n",
                   oid.c_str(), looked ? "seen" : "not seen", sound->started ? "yes" : "no", sound->wantsSound(),
                   static_cast<int>(room->getAlertStatus()));
    server->state().takeInCharge(oid, "night@tilleuls.demo.example", kNow);
    if (push) server->publishRoom(oid);
    // Without the stream the take in charge arrives with a poll: two periods at most.
    const auto calm = std::chrono::milliseconds(std::max(30'000, 2 * (core ? core->sp_delay() : 0) + 5'000));
    if (!runLoopUntil([&] { return monitor->activeAlertRooms().empty() && !sound->wantsSound(); }, calm))
      std::fprintf(stderr, "kiosk_e2e: room %s: still sounding after the take in charge (%zu rooms in alert)\n",
                   oid.c_str(), monitor->activeAlertRooms().size());
    return out;
  }

  void latency(bool push, int count, const std::string& name) {
    std::vector<double> draw;
    std::vector<double> heard;
    std::vector<double> both;
    std::mt19937 rng(27);
    const int period = core ? static_cast<int>(core->sp_delay()) : 4000;
    for (int i = 0; i < count && i < static_cast<int>(roomOids.size()); ++i) {
      // Without the stream the alert falls at any moment of the poll period.
      if (!push)
        runLoopFor(std::chrono::milliseconds(rng() % static_cast<unsigned>(period)));
      else
        runLoopFor(std::chrono::milliseconds(20 + rng() % 80));
      const auto l = oneAlert(roomOids[static_cast<std::size_t>(i) * 3 % roomOids.size()], push);
      if (!l) {
        std::fprintf(stderr, "kiosk_e2e: alert %d was not shown in time\n", i);
        continue;
      }
      draw.push_back(l->draw);
      heard.push_back(l->sound);
      both.push_back(std::max(l->draw, l->sound));
    }
    figure("alert latency (" + name + "), card drawn and sound asked: " + summary(both) + " of " +
           std::to_string(count) + " raised");
    figure("alert latency (" + name + "), card drawn: " + summary(draw));
    figure("alert latency (" + name + "), sound asked: " + summary(heard));
  }

  std::unique_ptr<tevra::demo::DemoServer> server;
  std::vector<std::string> roomOids;
  long rssServerKb = 0;
  base::async::GlibScheduler loop;
  CountingScheduler glib{loop};
  std::optional<base::async::ScopedScheduler> onGlib;
  std::shared_ptr<api::KarvoApiService> apiService;
  std::shared_ptr<ulvi::test::FakeSession> session = std::make_shared<ulvi::test::FakeSession>();
  std::shared_ptr<FleetStore> fleet;
  std::shared_ptr<UlvicoreSPFleet> core;
  std::shared_ptr<sse::UlviCoreSSE> sse;
  std::unique_ptr<TimedSound> sound;
  std::unique_ptr<AlertMonitorService> monitor;
  ui::PanelController panel;
  std::unique_ptr<ui::OverlayHost> host;
  std::unique_ptr<Gtk::Window> window;
  std::unique_ptr<PaintClock> paints;
  SteadyClock::duration firstFrame{};
  SteadyClock::duration pageShown{};     // the page made and shown, before the loop lays it out and paints it
  SteadyClock::duration answerMerged{};  // the first answer's arrival to the end of the loop's turn that merged it
  SteadyClock::duration answerListed{};  // … and to the end of the turn after which the store lists its rooms
  double firstFrameCpu = 0;              // the main thread's CPU seconds until the first frame was seen
  bool verbose = false;
};

tevra::demo::DemoScale rooms200() { return {.careUnits = 10, .roomsPerUnit = 20, .alerts = 0}; }

TEST_F(KioskE2E, LatencyEventStream) {
  compose(rooms200(), true);
  if (HasFatalFailure()) return;
  figure("kiosk page first frame in process, 200 rooms: " + fmt1(ms(firstFrame)) + " ms");
  latency(true, settings.alerts, "event stream");
}

TEST_F(KioskE2E, LatencyShortPolling) {
  compose(rooms200(), false);
  if (HasFatalFailure()) return;
  latency(false, settings.pollingAlerts, "short polling every " + std::to_string(core->sp_delay()) + " ms");
}

TEST_F(KioskE2E, IdleCost) {
  compose(rooms200(), true);
  if (HasFatalFailure()) return;
  runLoopFor(std::chrono::seconds(5));  // what the start left to do
  WakeupCounter counter;
  glib.counting = true;
  const double cpu0 = cpuSeconds();
  const long switches0 = procStatus("voluntary_ctxt_switches");
  const Instant t0 = SteadyClock::now();
  runLoopFor(std::chrono::seconds(settings.idleSeconds));
  const double wall = std::chrono::duration<double>(SteadyClock::now() - t0).count();
  const double cpu = cpuSeconds() - cpu0;
  const long switches = procStatus("voluntary_ctxt_switches") - switches0;
  figure("idle, 200 rooms, event stream open, " + std::to_string(settings.idleSeconds) + " s: CPU " +
         fmt1(100.0 * cpu / wall) + "% of a core (" + fmt1(cpu * 1000) + " ms), " +
         fmt1(60.0 * static_cast<double>(WakeupCounter::wakeups) / wall) + " loop wake-ups/min, " +
         fmt1(60.0 * static_cast<double>(switches) / wall) +
         " voluntary context switches/min (main thread); our timers: " + glib.top());
}

TEST_F(KioskE2E, UpdateBurstStall) {
  compose(rooms200(), true);
  if (HasFatalFailure()) return;
  runLoopFor(std::chrono::seconds(2));
  LoopProbe probe(glib);
  std::size_t cursor = 0;
  SteadyClock::duration serverLongest{}, serverTotal{};
  long sent = 0;
  // 1,000 changes a second in steps of 10 every 10 ms; the server's own share of each step is timed apart.
  auto burst = glib.every(Millis(10), [&] {
    const Instant t = SteadyClock::now();
    tevra::demo::pushPostureChanges(*server, roomOids, 10, &cursor, kNow);
    sent += 10;
    const auto step = SteadyClock::now() - t;
    serverLongest = std::max(serverLongest, step);
    serverTotal += step;
    probe.excluded += step;
  });
  const std::int64_t received0 = sse->received_count();
  const Instant t0 = SteadyClock::now();
  const double cpu0 = cpuSeconds(RUSAGE_THREAD);
  const long involuntary0 = threadInvoluntarySwitches();
  runLoopFor(std::chrono::seconds(10));
  burst.cancel();
  const long involuntary = threadInvoluntarySwitches() - involuntary0;
  const double wall = std::chrono::duration<double>(SteadyClock::now() - t0).count();
  runLoopFor(std::chrono::seconds(1));
  const std::int64_t received = sse->received_count() - received0;
  // What the loop spent on everything but the server's steps, per message received: the client's own cost,
  // and the rate it could keep up with were the sender elsewhere.
  const double clientCpu = cpuSeconds(RUSAGE_THREAD) - cpu0 - std::chrono::duration<double>(serverTotal).count();
  const double perMessage = received > 0 ? clientCpu * 1000.0 / static_cast<double>(received) : 0;
  probe.timer.cancel();
  figure("update burst, 1,000 room changes/s for 10 s, 200 rooms: longest loop stall " + fmt1(ms(probe.longest)) +
         " ms, " + std::to_string(probe.over16) + " stalls > 16 ms (without the in-process server's steps " +
         fmt1(ms(probe.longestOwn)) + " ms, " + std::to_string(probe.over16Own) +
         " > 16 ms; the loop's own CPU in a gap at most " + fmt1(ms(probe.longestCpu)) + " ms, " +
         std::to_string(probe.over16Cpu) + " gaps with > 16 ms of it, " + std::to_string(involuntary) +
         " involuntary switches); " + std::to_string(sent) + " sent (" + fmt1(static_cast<double>(sent) / wall) +
         "/s), " + std::to_string(received) + " received, " + std::to_string(sse->pendingMessages()) +
         " of them still to apply; the in-process server's longest step " + fmt1(ms(serverLongest)) +
         " ms, its steps " + fmt1(ms(serverTotal)) + " ms in all; the loop's CPU besides " + fmt1(clientCpu * 1000.0) +
         " ms, " + fmt2(perMessage) + " ms a message received (" + fmt1(perMessage > 0 ? 1000.0 / perMessage : 0) +
         "/s)");
}

TEST_F(KioskE2E, ScaleMemory) {
  compose({.careUnits = 10, .roomsPerUnit = 200, .alerts = 20000}, false);
  if (HasFatalFailure()) return;
  runLoopFor(std::chrono::seconds(3));
  const long rss = procStatus("VmRSS");
  figure("2,000 rooms / 20,000 alerts in process: RSS " + fmt1(static_cast<double>(rss) / 1024.0) +
         " MB (the server's state alone " + fmt1(static_cast<double>(rssServerKb) / 1024.0) +
         " MB of it), first frame " + fmt1(ms(firstFrame)) + " ms (page made and shown in " + fmt1(ms(pageShown)) +
         " ms; main thread CPU " + fmt1(firstFrameCpu * 1000) + " ms)");
}

// The kiosk's own order: the page is up (its spinner) before the fleet's first answer; the figure is from
// that answer's arrival on the loop (before its decode on a worker and its merge) to the first frame painted
// with the grid, as the real program's "rooms line to first frame".
TEST_F(KioskE2E, ScaleFirstAnswer) {
  composeBeforeFirstAnswer({.careUnits = 10, .roomsPerUnit = 200, .alerts = 20000});
  if (HasFatalFailure()) return;
  figure("2,000 rooms / 20,000 alerts in process: the fleet's first answer to the grid's first frame " +
         fmt1(ms(firstFrame)) + " ms (merged after " + fmt1(ms(answerMerged)) + " ms, listed after " +
         fmt1(ms(answerListed)) + " ms; main thread CPU " + fmt1(firstFrameCpu * 1000) + " ms)");
}

TEST_F(KioskE2E, Baselines) {
  // The bare decode of the poll answer of 200 rooms and of 2,000 rooms, as the poller does it off the loop.
  for (int perUnit : {20, 200}) {
    tevra::demo::DemoState state(27, kNow);
    tevra::demo::applyScale(state, {.careUnits = 10, .roomsPerUnit = perUnit, .alerts = 0, .nowMicros = kNow});
    base::json::Json list = base::json::Json::array();
    for (const auto* rs : state.roomsetsOf("tilleuls")) list.push_back(tevra::demo::coreRoomset(state, *rs).toJson());
    const std::string text = base::json::Json{{"status", 200}, {"data", {{"roomsetList", list}}}}.dump();
    std::vector<double> runs;
    for (int i = 0; i < 20; ++i) {
      const Instant t = SteadyClock::now();
      auto answer = decodeUlvicoreShortPollAnswer(text);
      runs.push_back(ms(SteadyClock::now() - t));
      if (answer.roomsets.empty()) std::abort();
    }
    figure("baseline: bare decode of the poll answer, " + std::to_string(perUnit * 10) + " rooms (" +
           fmt1(static_cast<double>(text.size()) / 1024.0) + " KB): " + summary(runs));
  }
  // An empty window's first frame on the same display.
  std::vector<double> frames;
  for (int i = 0; i < 5; ++i) {
    Gtk::Window w;
    w.set_default_size(1920, 1080);
    const Instant t = SteadyClock::now();
    w.show_all();
    PaintClock p(w);
    runLoopUntil([&] { return p.paints > 0; }, std::chrono::seconds(10));
    frames.push_back(ms(p.last - t));
  }
  figure("baseline: an empty window's first frame: " + summary(frames));
}

// The one start-up check: a display and a demonstration server, else a clear refusal.
int refuse(const std::string& why) {
  std::fprintf(stderr, "kiosk_e2e: %s; nothing measured\n", why.c_str());
  return 2;
}

}  // namespace
}  // namespace ulvi::syncer::bench

int main(int argc, char** argv) {
  using ulvi::syncer::bench::refuse;
  using ulvi::syncer::bench::settings;
  testing::InitGoogleTest(&argc, argv);
  for (int i = 1; i + 1 < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--alerts") settings.alerts = std::atoi(argv[i + 1]);
    if (a == "--polling-alerts") settings.pollingAlerts = std::atoi(argv[i + 1]);
    if (a == "--idle-seconds") settings.idleSeconds = std::atoi(argv[i + 1]);
  }
  if (testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return refuse("no display (DISPLAY is unset; run under xvfb-run -a)");
  g_setenv("GDK_BACKEND", "x11", TRUE);
  g_setenv("GTK_THEME", "Adwaita", TRUE);
  g_setenv("NO_AT_BRIDGE", "1", TRUE);
  g_setenv("GSETTINGS_BACKEND", "memory", TRUE);
  if (!gtk_init_check(&argc, &argv)) return refuse(std::string("cannot open the display ") + display);
  Gtk::Main::init_gtkmm_internals();
  try {
    tevra::demo::DemoServerOptions o;
    o.log = [](const std::string&) {};
    tevra::demo::DemoServer probe(o);
    if (probe.brokerUrl().empty() || probe.logisticUrl().empty())
      return refuse("the demonstration server gave no URLs");
  } catch (const std::exception& e) {
    return refuse(std::string("the demonstration server did not start: ") + e.what());
  }
  base::async::setUnhandledErrorSink([](std::exception_ptr e) {
    std::fprintf(stderr, "kiosk_e2e: a detached task threw: %s\n", base::async::describeError(e).c_str());
  });
  return RUN_ALL_TESTS();
}
