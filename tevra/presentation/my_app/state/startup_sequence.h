#pragma once

// The application's start-up, from nothing to the root view, in a fixed order: each step is awaited before
// the next unless it says otherwise. The steps are hooks, so that the order, the cache fallback, the bounded
// media player start and the delayed version check run headless on a manual scheduler; main.cpp gives the
// real ones (production_startup.h). An empty hook is a step with nothing to do on this machine.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/async/scheduler.h"
#include "base/async/task.h"

namespace tevra::presentation::my_app {

struct StartupSteps {
  // 1-3: the toolkit, its image cache limit, the silenced debug printer.
  std::function<void()> ensureToolkit{};
  std::function<void()> limitImageCache{};
  std::function<void()> silenceDebugPrinter{};
  // 4-6: edition settings, (web configuration: nothing here), logger configuration.
  std::function<base::async::Task<void>()> initializeEdition{};
  std::function<base::async::Task<void>()> loadLoggerConfiguration{};
  // 7: a write probe of the temporary folder, then the cache store; either may throw (read-only system).
  // Starts opening the secure storage (its key derivation and self-test run on a worker, begun by the library's
  // entry already) while the cache opens on the loop; the language step, its first user, then waits only for
  // what is left. Not awaited.
  std::function<void()> startOpeningSecureStorage{};
  std::function<void()> probeCacheFolder{};
  std::function<void()> openCacheStore{};
  // After a failed probe or opening: the application runs without cache boxes.
  std::function<void()> runWithoutCache{};
  // 8: the interface language (saved, else the system's supported one, else "en").
  std::function<base::async::Task<std::string>()> initializeLanguage{};
  // 9-13.
  std::function<base::async::Task<void>()> setPreferredOrientations{};
  std::function<base::async::Task<void>()> configureDependencies{};
  std::function<base::async::Task<void>()> initializeLoginHistory{};
  // Gives whether a card reader was found.
  std::function<base::async::Task<bool>()> startSmartCardMonitoring{};
  std::function<void()> startBadgeLogin{};
  // 15-16.
  std::function<base::async::Task<void>()> initializeEventTracking{};
  std::function<base::async::Task<void>(std::string language)> initializeTranslations{};
  // 17: kiosk machines only.
  std::function<bool()> isLinuxKiosk{};
  std::function<void()> registerKioskServices{};
  // 18-20.
  std::function<void()> registerRouter{};
  std::function<base::async::Task<void>()> configurePresentationLayer{};
  std::function<void()> preloadIcons{};
  // 21: bounded by kMediaPlayerBound; its failure within the bound is reported, not fatal.
  std::function<base::async::Task<void>()> initializeMediaPlayer{};
  // 23: runs `fn` after the first frame; the missing-translation report 5 s after that.
  std::function<void(std::function<void()> fn)> afterFirstFrame{};
  std::function<void()> printMissingTranslations{};
  // 24-28.
  std::function<void()> configureInactivity{};
  std::function<base::async::Task<void>()> enterImmersiveMode{};
  std::function<void()> initializePermissions{};
  // Started and not awaited; logs what it read.
  std::function<void()> readPackageInfo{};
  std::function<void()> initializeVersionDialogs{};
  // 29-31.
  std::function<base::async::Task<void>()> showWindow{};
  std::function<base::async::Task<void>()> initTray{};
  std::function<void()> startAutoUpdate{};
  // 32.
  std::function<void()> runRootView{};
  // 33: kVersionCheckDelay after the root view.
  std::function<base::async::Task<void>()> initializeVersionCheck{};

  // Progress lines; default the smart print.
  std::function<void(const std::string&)> log{};
};

// Whether a view counts as a tablet: its physical shorter side over the device pixel ratio is at least 600
// logical pixels (a value that is not a number: not a tablet). Tablets allow all four orientations.
bool isTabletView(double physicalShortestSide, double devicePixelRatio);
// The progress lines of the orientation choice.
std::vector<std::string> orientationLines(double physicalShortestSide, double devicePixelRatio);

class StartupSequence {
 public:
  static constexpr base::async::Millis kMediaPlayerBound{3000};
  static constexpr base::async::Millis kTranslationReportDelay{5000};
  static constexpr base::async::Millis kVersionCheckDelay{2000};

  explicit StartupSequence(StartupSteps steps, base::async::Scheduler& scheduler = base::async::Scheduler::current());
  StartupSequence(const StartupSequence&) = delete;
  StartupSequence& operator=(const StartupSequence&) = delete;

  // The steps in order. Ends once the root view runs and the version check is scheduled. A failure of a step
  // without handling of its own ends it before the root view. The sequence must outlive the delayed steps.
  base::async::Task<void> run();

  // Whether the cache store opened (false after the read-only fallback); none before step 7.
  std::optional<bool> cacheAvailable() const { return cacheAvailable_; }

 private:
  void log(const std::string& line) const;
  base::async::Task<void> mediaPlayer();

  StartupSteps steps_;
  base::async::Scheduler& scheduler_;
  std::optional<bool> cacheAvailable_;
  base::async::TimerHandle translationReport_;
  base::async::TimerHandle versionCheck_;
};

}  // namespace tevra::presentation::my_app
