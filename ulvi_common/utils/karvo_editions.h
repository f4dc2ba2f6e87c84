/*
 * Describes each edition as a set of constant answers that override the virtual methods of
 * KarvoApp. Code gets an edition through its instance() and can then ask it through the base
 * class, where whatever an edition leaves out is answered. The objects hold no members of their
 * own, and the private constructors leave instance() as the way to obtain one. Answers that need
 * build constants are defined in the source file, which keeps that header out of this one.
 */
#pragma once

// The six editions. Each answers only what differs from the base class.
#include "ulvi_common/utils/karvo_app.h"

namespace ulvi {

// The main edition: desktop and kiosk.
class Tevra final : public KarvoApp {
 public:
  static const Tevra& instance();
  // Comes from a build constant, while the other editions return a literal here.
  std::string packageName() const override;
  std::string appName() const override { return "Tevra"; }
  // The development web address when the loaded version contains "develop" (any case).
  std::string WebUrl() const override;
  bool enable_API_ulvicoreBrokerEu() const override { return true; }

 private:
  // Private, so that instance() stays the one place that creates the object.
  Tevra() = default;
};

// Overrides no web or API address, so all of those come from the base class. Its fleet delay of
// 4000 is four seconds.
class Sotra final : public KarvoApp {
 public:
  static const Sotra& instance();
  std::string packageName() const override { return "sotra"; }
  std::string appName() const override { return "Sotra"; }
  int delay_sync_fleet_sp() const override { return 4000; }
  bool enable_API_ulvicoreBrokerEu() const override { return true; }
  bool enable_sync_alert_sp() const override { return false; }
  bool enable_sync_sse_3() const override { return true; }

 private:
  Sotra() = default;
};

class Halden final : public KarvoApp {
 public:
  static const Halden& instance();
  // Differs from the lowered app name, so neither can be derived from the other.
  std::string packageName() const override { return "tevra_halden"; }
  std::string appName() const override { return "Halden"; }
  // In milliseconds: 600000 / 1000 / 60 is ten minutes.
  int delay_sync_fleet_sp() const override { return 600000; }
  std::string sseTool() const override { return "halden"; }
  std::string API_openapi_url() const override;
  std::string API_ulvicoreLogistic_url() const override;
  bool enable_API_ulvicoreBrokerEu() const override { return true; }
  bool enable_sync_sse_2() const override { return true; }
  bool enable_sync_sse_3() const override { return true; }

 private:
  Halden() = default;
};

// Leaves enable_API_ulvicoreBrokerEu to the base class, unlike the other editions, which turn it
// on here.
class Drenik final : public KarvoApp {
 public:
  static const Drenik& instance();
  std::string packageName() const override { return "drenik"; }
  std::string appName() const override { return "Drenik"; }
  int delay_sync_fleet_sp() const override { return 600000; }
  bool enable_sync_alert_sp() const override { return false; }
  bool enable_sync_sse_3() const override { return true; }

 private:
  Drenik() = default;
};

// Mostly switches things off: logistic fleet, alert and user syncing as well as enable_sync_sse.
// Its fleet delay of 5000 is five seconds.
class Quillet final : public KarvoApp {
 public:
  static const Quillet& instance();
  std::string packageName() const override { return "quillet"; }
  std::string appName() const override { return "Quillet"; }
  int delay_sync_fleet_sp() const override { return 5000; }
  std::string API_openapi_url() const override;
  std::string API_ulvicoreLogistic_url() const override;
  bool enable_API_ulvicoreBrokerEu() const override { return true; }
  bool enable_sync_fleet_sp_ulvicoreLogistic() const override { return false; }
  bool enable_sync_alert_sp() const override { return false; }
  bool enable_sync_user_sp() const override { return false; }
  bool enable_sync_sse() const override { return false; }

 private:
  Quillet() = default;
};

// Turns on all three fleet sources named here, and turns off alert syncing and enable_sync_sse.
class Brannow final : public KarvoApp {
 public:
  static const Brannow& instance();
  std::string packageName() const override { return "brannow"; }
  std::string appName() const override { return "Brannow"; }
  // Thirty milliseconds, not seconds.
  int delay_sync_fleet_sp() const override { return 30; }
  std::string API_ulvicoreLogistic_url() const override;
  bool enable_API_ulvicoreBrokerEu() const override { return true; }
  bool enable_sync_fleet_sp_openapi() const override { return true; }
  bool enable_sync_fleet_sp_ulvicoreLogistic() const override { return true; }
  bool enable_sync_fleet_sp_ulvicoreBrokerEu() const override { return true; }
  bool enable_sync_alert_sp() const override { return false; }
  bool enable_sync_sse() const override { return false; }

 private:
  Brannow() = default;
};

}  // namespace ulvi
