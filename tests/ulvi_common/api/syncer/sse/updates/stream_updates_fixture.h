#pragma once

// The stream handlers over a real fleet store (a maker administrator logged in on the logistic instance;
// organization "care", current, with roomset "rs1" "Wing" and room "r1" holding a full core record), the user
// and channel lists as fakes, an alert list, and a logger of the test's own with SSE, SYNCER and DEBUG on.
// Declarations only: the bodies are in stream_updates_fixture.cpp.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/json/json.h"
#include "tests/ulvi_common/domain/store/fleet/fleet_fixture.h"
#include "ulvi_common/api/syncer/interfaces/stream_update_targets.h"
#include "ulvi_common/api/syncer/sse/updates/stream_updates.h"
#include "ulvi_common/core/models/observables/observable_alert.h"

namespace ulvi::test {

using sse::AlertListPtr;
using sse::StreamSide;
using sse::StreamUpdates;
using sse::StreamUpdateTargets;

struct FakeUserList : syncer::StreamUserListInterface {
  base::rx::ObservableList<std::shared_ptr<ObservableUlviUser>> list;
  base::rx::ObservableList<std::shared_ptr<ObservableUlviUser>>& users() override { return list; }
};

struct FakeChannelList : syncer::StreamChannelListInterface {
  base::rx::ObservableList<std::shared_ptr<ObservableNotificationChannel>> list;
  base::rx::ObservableList<std::shared_ptr<ObservableNotificationChannel>>& observableNotificationChannels() override {
    return list;
  }
};

// The held record of room "r1": label "Room 1", fall and bed-exit detection on, online, installed by "Ann",
// one admission (id 10) whose alert "a1" (capture "c1") is handled and snoozed, stable state 3.
ulvicore::Room heldRoomRecord();

struct StreamWorld : FleetWorld {
  StreamWorld();
  ~StreamWorld();

  StreamUpdates& core() { return core_; }
  StreamUpdates& kiosk() { return kiosk_; }
  // Room "r1"'s core record under the logistic key (fails the test when there is none).
  ulvicore::Room record() const;
  // The SSE, SYNCER and DEBUG lines and error lines so far, in order ("message" or "message | error").
  std::vector<std::string> lines() const;
  bool logged(const std::string& message) const;
  bool loggedPrefix(const std::string& prefix) const;
  // How many inactivity-change signals the fleet store sent so far (after the loop settles).
  int inactivitySignals();
  std::shared_ptr<ObservableUlviUser> user(const std::string& oid, base::json::Json record);
  std::shared_ptr<ObservableNotificationChannel> channel(base::json::Json record);

  Logger logger{scheduler};
  Logger* previousLogger = nullptr;
  std::shared_ptr<ObservableOrganization> care;
  std::shared_ptr<ObservableRoomset> wing;
  std::shared_ptr<ObservableRoom> r1;
  std::shared_ptr<FakeUserList> users = std::make_shared<FakeUserList>();
  std::shared_ptr<FakeChannelList> channels = std::make_shared<FakeChannelList>();
  AlertListPtr alerts = std::make_shared<base::rx::ObservableList<std::shared_ptr<ObservableAlert>>>();
  int signals = 0;
  base::async::Subscription inactivity;

 private:
  StreamUpdateTargets streamTargets();
  StreamUpdates core_;
  StreamUpdates kiosk_;
};

}  // namespace ulvi::test
