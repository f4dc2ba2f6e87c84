#pragma once

// The control endpoint's routes (demo_server_control.cpp): what scenarios and people drive the demonstration
// with: faults, falls, messages, announced versions, the side stores' waits.

#include "tests/support/demo/demo_server_shared.h"

namespace tevra::demo {

class FaultModes;

class ControlRoutes {
 public:
  ControlRoutes(SharedState& shared, FaultModes& faultModes) : shared(shared), faultModes(faultModes) {}

  void registerRoutes();

 private:
  static double seconds(const Json& body, const char* key, double fallback, bool negativeOk = false);

  static std::chrono::milliseconds millis(double secs);

  Reply controlApply(const RecordedRequest& req);

  // The body names the organization (default "tilleuls") and either a "room" (label or oid) or a "careUnit"
  // (label or oid); "title" and "content" are optional. The organization's core streams hear of it.
  Reply controlMessage(const RecordedRequest& req);

  // The body's "room" (a label or an oid), or, without one, a calm room of "organization" (default
  // "tilleuls"), picked as the scenario picks.
  DemoRoom* controlRoom(const Json& body, bool calm);

  static Json controlBody(const RecordedRequest& req);

  Json roomAnswer(const DemoRoom& room);

  Reply controlFall(const RecordedRequest& req);

  Reply controlTakeInCharge(const RecordedRequest& req);

  // Registers a route through the shared wrapper (faults, the request log, the error answers).
  void on(Kind kind, const std::string& method, const std::string& pattern, SharedState::Handler handler,
          bool open = false) {
    shared.on(kind, method, pattern, std::move(handler), open);
  }

  SharedState& shared;
  FaultModes& faultModes;
};

}  // namespace tevra::demo
