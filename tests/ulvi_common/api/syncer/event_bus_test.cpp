/*
 * Checks the two event buses on a ManualScheduler, where emitting only queues the delivery and
 * runUntilIdle() carries it out. What the listeners heard is collected as strings, so one
 * comparison covers content, order and number of calls.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/async/manual_scheduler.h"
#include "base/json/json.h"
#include "ulvi_common/api/syncer/sse/onboarding_project_event_bus.h"
#include "ulvi_common/api/syncer/sse/relay_session_event_bus.h"

namespace ulvi::sse::test {
namespace {

using base::json::Json;

TEST(EventBusTest, ListenersRunAfterEmitReturnedAndViewsFilterByType) {
  base::async::ManualScheduler loop;
  RelaySessionEventBus bus(loop);
  std::vector<std::string> heard;
  auto all = bus.events().listen([&](const RelaySessionEvent& e) { heard.push_back("all " + e.type); });
  auto open = bus.sessionOpen().listen([&](const RelaySessionEvent& e) { heard.push_back("open " + e.sessionId()); });
  auto close =
      bus.sessionClose().listen([&](const RelaySessionEvent& e) { heard.push_back("close " + e.sessionId()); });

  // The id goes in as the number 42 and is heard as the text "42".
  bus.emit(RelaySessionEvent::from(RelaySessionEvent::kSessionClose, Json{{"sessionId", 42}}));
  EXPECT_TRUE(heard.empty()) << "a listener ran inside emit";
  loop.runUntilIdle();
  EXPECT_EQ(heard, (std::vector<std::string>{"all relay:session_close", "close 42"}));

  // Cancelling one view leaves the others.
  heard.clear();
  close.cancel();
  // A payload that is no object is still delivered, with an empty session id, so the text ends
  // after "open ".
  bus.emit(RelaySessionEvent::from(RelaySessionEvent::kSessionOpen, Json("not an object")));
  loop.runUntilIdle();
  EXPECT_EQ(heard, (std::vector<std::string>{"all relay:session_open", "open "}));
}

TEST(EventBusTest, AnEventEmittedBeforeAListenerIsLostToIt) {
  base::async::ManualScheduler loop;
  OnboardingProjectEventBus bus(loop);
  bus.emit(OnboardingProjectEvent::fromJson(Json{{"organizationLabel", "early"}}));
  std::vector<std::string> heard;
  auto sub = bus.stream().listen([&](const OnboardingProjectEvent& e) { heard.push_back(e.organizationLabel); });
  // Draining the loop with the listener in place shows that "early" is not held back for
  // latecomers.
  loop.runUntilIdle();
  bus.emit(OnboardingProjectEvent::fromJson(Json{{"organizationLabel", "late"}}));
  // A missing label reads as empty text, and the event is delivered all the same.
  bus.emit(OnboardingProjectEvent::fromJson(Json::object()));
  loop.runUntilIdle();
  EXPECT_EQ(heard, (std::vector<std::string>{"late", ""}));
}

}  // namespace
}  // namespace ulvi::sse::test
