/*
 * Runs the start-up hooks one after another in a single coroutine, with two small helpers that
 * skip an empty hook. Results travel as locals of run(): the language chosen in step 8 feeds the
 * translations in step 16, and one kiosk answer decides steps 17, 22 and 25. Exceptions from the
 * cache steps, the media player and the delayed version check are caught and logged here; one from
 * another awaited or plain step leaves through the task of run(). Two timers call back into the
 * object after run() has moved on.
 */
#include "tevra/presentation/my_app/state/startup_sequence.h"

#include <fmt/format.h>

#include <cmath>
#include <exception>
#include <memory>
#include <utility>

#include "base/async/combinators.h"
#include "base/async/completer.h"
#include "base/async/errors.h"
#include "ulvi_common/utils/smart_logging_extension.h"

namespace tevra::presentation::my_app {

namespace {

using base::async::Task;

void call(const std::function<void()>& step) {
  if (step) step();
}

// The hook is held by reference across the suspension, so it has to stay alive until the task
// ends. The callers here pass members of steps_, not temporaries.
Task<void> await(const std::function<Task<void>()>& step) {
  if (step) co_await step();
}

// The media player's start, forwarded to whoever waits first; a late end has nobody to tell.
Task<void> forwardMediaPlayer(std::function<Task<void>()> start, base::async::Completer<std::exception_ptr> done) {
  try {
    co_await start();
    // A null exception pointer means success. tryComplete is used because the timer of the bound
    // may have answered first.
    done.tryComplete(nullptr);
  } catch (...) {
    done.tryComplete(std::current_exception());
  }
}

}  // namespace

// The limit is inclusive: 1200 physical pixels at a ratio of 2 give 600 and count as a tablet,
// while 1080 at a ratio of 3 give 360 and do not.
bool isTabletView(double physicalShortestSide, double devicePixelRatio) {
  const double logical = physicalShortestSide / devicePixelRatio;
  return !std::isnan(logical) && logical >= 600;
}

std::vector<std::string> orientationLines(double physicalShortestSide, double devicePixelRatio) {
  const double logical = physicalShortestSide / devicePixelRatio;
  const bool tablet = isTabletView(physicalShortestSide, devicePixelRatio);
  // The text is rounded but the choice is not: 1199.2 at a ratio of 2 is 599.6, shown as 600dp
  // with isTablet=false.
  std::string shortest = std::isnan(logical) ? std::string("NaN") : fmt::format("{:.0f}", logical);
  std::vector<std::string> lines{"📱 Device info: shortestSide=" + shortest +
                                 "dp, isTablet=" + (tablet ? "true" : "false")};
  lines.emplace_back(tablet ? "📱 Tablet detected: allowing all orientations"
                            : "📱 Smartphone detected: forcing portrait orientation only");
  return lines;
}

StartupSequence::StartupSequence(StartupSteps steps, base::async::Scheduler& scheduler)
    : steps_(std::move(steps)), scheduler_(scheduler) {}

void StartupSequence::log(const std::string& line) const {
  if (steps_.log) {
    steps_.log(line);
  } else {
    ulvi::smartPrint(line);
  }
}

Task<void> StartupSequence::mediaPlayer() {
  log("🎵 Initialisation du lecteur multimédia...");
  base::async::Completer<std::exception_ptr> done;
  // The bound is armed before the start is posted, and whichever completes first decides. Null
  // stands both for a start that ended well and for a bound that passed, so both reach the same
  // closing line.
  auto bound = scheduler_.after(kMediaPlayerBound, [done]() mutable { done.tryComplete(nullptr); });
  if (steps_.initializeMediaPlayer) {
    // Started on a later turn of the loop, as its own task: the start-up never waits past the bound.
    auto start = steps_.initializeMediaPlayer;
    // The lambda holds copies of the hook and the completer instead of this, so a start that ends
    // after the bound touches nothing of this coroutine.
    auto posted = scheduler_.post([start, done] { forwardMediaPlayer(start, done).detach(); });
    posted.detach();
  } else {
    // Completes at once, so that an empty hook does not cost the whole bound.
    done.tryComplete(nullptr);
  }
  const std::exception_ptr failure = co_await done.future();
  if (failure) {
    log("⚠️ Erreur d'initialisation du lecteur multimédia (non fatale): " + base::async::describeError(failure));
    log("🎵 Lecteur multimédia initialisé avec des erreurs: la lecture audio peut être indisponible");
  } else {
    log("🎵 Lecteur multimédia initialisé");
  }
}

Task<void> StartupSequence::run() {
  // 1-3
  call(steps_.ensureToolkit);
  call(steps_.limitImageCache);
  call(steps_.silenceDebugPrinter);
  // 4-6 (5, the web configuration, has nothing to do on this platform)
  co_await await(steps_.initializeEdition);
  co_await await(steps_.loadLoggerConfiguration);

  // 7
  call(steps_.startOpeningSecureStorage);
  log("📦 Initialisation du cache local...");
  try {
    // A throwing probe skips the opening, and the flag turns true after both have returned.
    call(steps_.probeCacheFolder);
    call(steps_.openCacheStore);
    cacheAvailable_ = true;
    log("📦 Initialisation du cache local terminée");
  } catch (...) {
    cacheAvailable_ = false;
    log("⚠️ Initialisation du cache ignorée (système de fichiers en lecture seule): " +
        base::async::describeError(std::current_exception()));
    log("📦 L'application continue sans cache (mode live-CD)");
    // This hook is a plain call because co_await is not allowed inside a catch block.
    call(steps_.runWithoutCache);
  }

  // 8
  log("🌍 Initialisation du service de gestion de la langue...");
  // Stays "en" when there is no language hook; step 16 receives this same value.
  std::string language = "en";
  if (steps_.initializeLanguage) language = co_await steps_.initializeLanguage();
  log("🌍 Langue détectée/sélectionnée: " + language);

  // 9
  log("🚀 [DEBUG] Starting setPreferredOrientations...");
  co_await await(steps_.setPreferredOrientations);
  log("🚀 [DEBUG] setPreferredOrientations completed");

  // 10
  log("🚀 [DEBUG] Starting ServiceLocator.configureDependencies...");
  co_await await(steps_.configureDependencies);
  log("🚀 [DEBUG] ServiceLocator.configureDependencies completed");

  // 11
  log("📚 Initializing login history store...");
  co_await await(steps_.initializeLoginHistory);

  // 12-13
  log("📇 Starting SmartCardService monitoring...");
  bool hasReader = false;
  if (steps_.startSmartCardMonitoring) hasReader = co_await steps_.startSmartCardMonitoring();
  log(std::string("📇 SmartCardService monitoring started (hasReader: ") + (hasReader ? "true" : "false") + ")");
  log("📇 Starting BadgeLoginService...");
  call(steps_.startBadgeLogin);

  // 14
  log("🔔 OneSignal désactivé sur Linux Kiosk (non supporté)");

  // 15
  log("📊 Initialisation du service de traçage des événements...");
  co_await await(steps_.initializeEventTracking);
  log("📊 Service de traçage des événements initialisé");

  // 16
  if (steps_.initializeTranslations) co_await steps_.initializeTranslations(language);
  log("🌍 Service de localisation Karvo initialisé avec la langue: " + language);

  // 17
  const bool kiosk = steps_.isLinuxKiosk && steps_.isLinuxKiosk();
  if (kiosk) call(steps_.registerKioskServices);

  // 18-20
  call(steps_.registerRouter);
  co_await await(steps_.configurePresentationLayer);
  call(steps_.preloadIcons);

  // 21
  co_await mediaPlayer();

  // 22
  if (kiosk) log("🖥️ Mode kiosk Linux détecté - logs activés");

  // 23
  if (steps_.afterFirstFrame) {
    steps_.afterFirstFrame([this] {
      // The delay counts from the first frame, not from here: a frame at 1 s gives the report at 6
      // s. Without the afterFirstFrame hook no report is scheduled.
      translationReport_ = scheduler_.after(kTranslationReportDelay, [this] { call(steps_.printMissingTranslations); });
    });
  }

  // 24
  call(steps_.configureInactivity);

  // 25
  log("🚀 [DEBUG] Checking Linux kiosk mode...");
  if (kiosk) {
    log("🚀 [DEBUG] Linux kiosk mode detected: immersive full screen");
    co_await await(steps_.enterImmersiveMode);
    log("🚀 [DEBUG] Immersive full screen requested");
  } else {
    log("🚀 [DEBUG] Not in Linux kiosk mode");
  }

  // 26
  log("🚀 [DEBUG] Initializing AppRouter permissions...");
  call(steps_.initializePermissions);
  log("🚀 [DEBUG] AppRouter permissions initialized");

  // 27
  call(steps_.readPackageInfo);

  // 28
  log("🚀 [DEBUG] Initializing version dialog service...");
  call(steps_.initializeVersionDialogs);
  log("🚀 [DEBUG] Version dialog service initialized");

  // 29-31
  co_await await(steps_.showWindow);
  co_await await(steps_.initTray);
  call(steps_.startAutoUpdate);

  // 32
  log("🚀 [DEBUG] About to run MyApp...");
  call(steps_.runRootView);

  // 33
  versionCheck_ = scheduler_.after(kVersionCheckDelay, [this] {
    // The coroutine lambda captures nothing and takes the object as a parameter. Parameters are
    // copied into the coroutine's frame, while captures would live in the closure, which is gone
    // once this callback returns and the check is still suspended.
    auto check = [](StartupSequence* self) -> Task<void> {
      // settle turns a failure into a value to log; the task is detached, so nobody else would
      // receive the exception.
      auto outcome = co_await base::async::settle(await(self->steps_.initializeVersionCheck));
      if (outcome.hasValue()) {
        self->log("🚀 [DEBUG] Version check service initialized after app mount");
      } else {
        self->log("🚀 [DEBUG] Error initializing version check service: " + base::async::describeError(outcome.error()));
      }
    };
    check(this).detach();
  });

  // 34
  log("🚀 [DEBUG] MyApp started (this should not be reached)");
}

}  // namespace tevra::presentation::my_app
