#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/async/task.h"
#include "ulvi_common/constants/build_config.h"
#include "ulvi_common/constants/package_info.h"
#include "ulvi_common/constants/test_server.h"

namespace ulvi {

// The running edition: which servers, synchronisation mechanisms, timings, languages and names this
// deployment uses. Six editions share the code; the installed package's name picks one, once.
//
// Every setting is a getter; an edition overrides the ones it answers differently. The base URLs are
// produced verbatim (scheme and host, no trailing slash) because other code keys clients by them.
class KarvoApp {
 public:
  virtual ~KarvoApp() = default;
  KarvoApp(const KarvoApp&) = delete;
  KarvoApp& operator=(const KarvoApp&) = delete;

  // ---- servers ----
  virtual bool enable_API_openapi() const { return enable_API_openapi_; }
  // The local test server's when its switch is on (test_server.h).
  virtual std::string API_openapi_url() const {
    return testServerUrl("TEVRA_TEST_OPENAPI_URL").value_or(API_openapi_url_);
  }
  virtual bool enable_API_ulvicoreLogistic() const { return enable_API_ulvicoreLogistic_; }
  // When false, the logistic instance is the primary core URL.
  virtual bool enable_API_ulvicoreBrokerEu() const { return enable_API_ulvicoreBrokerEu_; }
  virtual bool enable_API_pellam() const { return enable_API_pellam_; }
  virtual std::string API_pellam_url() const {
    return testServerUrl("TEVRA_TEST_PELLAM_URL").value_or(API_pellam_url_);
  }
  // Overridable by the environment variable of the same name (AppConfig::read).
  virtual std::string API_ulvicoreLogistic_url() const;
  // Overridable by the environment variable of the same name, in every edition.
  virtual std::string API_ulvicoreBrokerEu_url() const;

  // ---- identity ----
  virtual std::string packageName() const = 0;
  virtual std::string appName() const = 0;
  // The public web address used in shared links; empty where the edition has none.
  virtual std::string WebUrl() const { return {}; }
  // A fresh list on each call.
  virtual std::vector<std::string> enabledLanguages() const { return {"en", "fr", "nl"}; }
  // The tool name the event-stream handshake sends.
  virtual std::string sseTool() const { return "tevra"; }
  // Whether the start-up permission disclaimer asks for consent to push notifications and to Bluetooth.
  virtual bool requiresPushNotificationPermission() const { return false; }
  virtual bool requiresBluetoothPermission() const { return false; }

  // ---- synchronisation ----
  // Milliseconds between fleet short polls.
  virtual int delay_sync_fleet_sp() const { return 30000; }
  virtual bool enable_sync_fleet_sp() const { return true; }
  virtual bool enable_sync_fleet_sp_openapi() const { return enable_sync_fleet_sp(); }
  virtual bool enable_sync_fleet_sp_ulvicoreLogistic() const { return enable_sync_fleet_sp(); }
  virtual bool enable_sync_fleet_sp_ulvicoreBrokerEu() const { return enable_sync_fleet_sp(); }
  // Alert short polling; also allows statistics refreshes.
  virtual bool enable_sync_alert_sp() const { return true; }
  // User and notification-channel short polling.
  virtual bool enable_sync_user_sp() const { return true; }
  // Event-stream syncers at start and when the syncers are re-scoped.
  virtual bool enable_sync_sse() const { return true; }
  // Event-stream syncers at start.
  virtual bool enable_sync_sse_2() const { return false; }
  virtual bool enable_sync_sse_3() const { return false; }

  // ---- process-wide ----
  // The edition of the loaded package, or none. While nothing is loaded it starts initialize()
  // (without waiting) and answers none.
  static const KarvoApp* currentApp();
  // The main edition on a machine with a serial-number marker (/root/.karvo_serial or .karvo_serial
  // in $HOME). Cached once decided for the main edition.
  static bool isLinuxKiosk();
  // Loads the package information, writes the version file on a kiosk machine, resets the logger's
  // switches from the environment and runs the proxy fallback check. One run at a time: a call while
  // one runs waits for it.
  static base::async::Task<void> initialize();
  static bool isOpenapiUrl(std::string_view url);
  static bool isUlvicoreUrl(std::string_view url);
  // The loaded package information, or none.
  static std::optional<PackageInfo> packageInfo();
  // Writes .tevra_version in the run's home (HOME; /root without one) when a marker file exists and the package
  // information is loaded.
  static base::async::Task<void> writeVersionFile();

  // Forgets the loaded package information and the kiosk answer (tests).
  static void resetForTesting();

 protected:
  KarvoApp() = default;

 private:
  static base::async::Task<void> runInitialize();

  // The same initial values in every edition.
  const bool enable_API_openapi_ = true;
  const std::string API_openapi_url_{defaults::openapiUrl};
  const bool enable_API_ulvicoreLogistic_ = true;
  const bool enable_API_ulvicoreBrokerEu_ = false;
  const bool enable_API_pellam_ = true;
  const std::string API_pellam_url_{defaults::pellamUrl};
};

}  // namespace ulvi
