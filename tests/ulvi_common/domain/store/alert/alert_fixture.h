#pragma once

// A real fleet store over fakes (a maker administrator logged in on the logistic instance, storage in
// memory), the alert filter store and the alert store on it, a manual scheduler and a fixed wall clock;
// organizations with core roomsets and rooms, and alerts made in one line. Declarations only: the bodies are
// in alert_fixture.cpp.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/manual_scheduler.h"
#include "base/sys/clock.h"
#include "ulvi_common/core/models/observables/observable_alert.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/alert/alert_filter_store.h"
#include "ulvi_common/domain/store/alert/alert_store.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::test {

struct FakeAlertSession;

// What an alert is made of in a test; the rest takes AlertInit's defaults.
struct A {
  ApiType api = ApiType::ulvicore;
  std::string id;
  AlertType type = AlertType::fall;
  std::chrono::system_clock::time_point at;
  std::string roomset = "Wing";
  std::optional<std::string> room = std::string("r1");
  std::string org = "care";
  std::string roomsetOid = "";
};

struct AlertWorld {
  // The wall clock starts at 2026-03-10 12:00 UTC.
  explicit AlertWorld(std::string timeZone = "UTC");
  ~AlertWorld();

  // An organization served by the logistic instance (core-served when `migrated`).
  std::shared_ptr<ObservableOrganization> org(const std::string& label, bool migrated = true);
  std::shared_ptr<ObservableRoomset> roomset(ObservableOrganization& o, const std::string& oid,
                                             std::optional<std::string> label);
  // The roomset's record and the organization's reference to it, for a roomset made before.
  void serveRoomset(ObservableOrganization& o, const std::shared_ptr<ObservableRoomset>& rs, const std::string& oid,
                    std::optional<std::string> label);
  // Labelled with its oid unless `label` says otherwise.
  std::shared_ptr<ObservableRoom> room(ObservableOrganization& o, ObservableRoomset* rs, const std::string& oid,
                                       std::optional<std::int64_t> position = std::nullopt,
                                       std::optional<std::string> label = std::nullopt);
  // "care" with roomset "Wing" (rooms r1, r2), current, and the filters re-derived from it.
  std::shared_ptr<ObservableOrganization> careWithWing();

  static std::shared_ptr<ObservableAlert> alert(const A& a);
  std::vector<std::string> ids(const std::vector<std::shared_ptr<ObservableAlert>>& alerts) const;
  std::vector<std::string> alertIds() const { return ids(alerts->alerts().peek()); }
  void settle() { scheduler.runUntilIdle(); }

  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler scopedScheduler{scheduler};
  base::sys::FakeClock clock;
  base::sys::ScopedClock scopedClock{clock};
  Logger logger{scheduler};
  Logger* previousLogger = nullptr;
  di::ServiceLocator locator;
  di::ScopedServiceLocator scopedLocator{locator};
  std::shared_ptr<FakeAlertSession> session;
  std::shared_ptr<FleetStore> fleet;
  std::vector<std::shared_ptr<ObservableOrganization>> organizations;
  std::shared_ptr<AlertFilterStore> filters;
  std::shared_ptr<AlertStore> alerts;
};

}  // namespace ulvi::test
