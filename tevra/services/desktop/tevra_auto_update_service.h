#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/async/scheduler.h"
#include "base/async/task.h"

namespace base::net {
class HttpClient;
}

namespace tevra::services::desktop {

// The update manifest on the maker's update mirror.
struct UpdateManifest {
  std::int64_t buildNumber = 0;  // absent: 0
  std::string version = "?";     // absent: "?"
  std::optional<std::string> channel;
  std::map<std::string, std::string> artifacts;
};

// Checks the update manifest at start and every hour. The check keeps what it found for whoever asks
// (nothing acts on it yet) and tells its listeners only that it is busy or not. Failures are silent: the
// next check runs an hour later.
class TevraAutoUpdateService {
 public:
  static constexpr std::string_view kManifestPath = "/secure-repo/tevra/stable/manifest.json";
  static constexpr std::chrono::milliseconds kPeriod{3'600'000};
  static constexpr std::chrono::milliseconds kTimeout{10'000};
  // The settings (environment values) of the mirror: its base URL and the Basic authentication.
  static constexpr std::string_view kUrlSetting = "UPDATE_MIRROR_url";
  static constexpr std::string_view kUserSetting = "UPDATE_MIRROR_user";
  static constexpr std::string_view kPasswordSetting = "UPDATE_MIRROR_password";

  struct Options {
    // Null: a client of its own.
    std::shared_ptr<base::net::HttpClient> http;
    // Null: Scheduler::current() at construction.
    base::async::Scheduler* scheduler = nullptr;
  };

  enum class Outcome { none, upToDate, updateAvailable, failed };

  TevraAutoUpdateService();
  explicit TevraAutoUpdateService(Options options);
  ~TevraAutoUpdateService();
  TevraAutoUpdateService(const TevraAutoUpdateService&) = delete;
  TevraAutoUpdateService& operator=(const TevraAutoUpdateService&) = delete;

  // The process-wide service the start-up sequence holds; created by the first call.
  static TevraAutoUpdateService& instance();
  static bool exists();

  // Cancels a running timer, checks at once, then every hour.
  void startPeriodicCheck();
  // One check; does nothing while one runs.
  base::async::Task<void> check();

  bool busy() const { return busy_; }
  // Listeners hear every change of the busy flag. Returns an id for removeListener.
  int addListener(std::function<void()> listener);
  void removeListener(int id);

  // What the last finished check found; the manifest when it offered a newer build.
  Outcome lastOutcome() const { return outcome_; }
  const std::optional<UpdateManifest>& availableUpdate() const { return update_; }

  // Reads a manifest; throws on text that is not a JSON object or a value of the wrong type.
  static UpdateManifest parseManifest(std::string_view text);
  // The application's build number; one that is not an integer counts as 0.
  static std::int64_t buildNumberOf(std::string_view text);

 private:
  void setBusy(bool busy);
  base::async::Task<void> runCheck();

  Options options_;
  base::async::Scheduler& scheduler_;
  bool busy_ = false;
  base::async::TimerHandle timer_;
  std::map<int, std::function<void()>> listeners_;
  int nextListener_ = 1;
  Outcome outcome_ = Outcome::none;
  std::optional<UpdateManifest> update_;
};

}  // namespace tevra::services::desktop
