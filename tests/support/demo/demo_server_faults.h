#pragma once

// The fault modes (demo_faults.h) as the servers apply them: what refuses a request, what alters an answer on
// its way out, and their lifts. Defined in demo_server.cpp; the control endpoint applies and lists them.

#include "tests/support/demo/demo_server_shared.h"

namespace tevra::demo {

class FaultModes {
 public:
  explicit FaultModes(SharedState& shared) : shared(shared) {}

  void applyFault(DemoFault f);

  void liftFault(FaultKind kind);

  void liftFaults();

  Json faultList() const;

  // Answers in place of every route while a fault refuses them.
  std::optional<Reply> refuse(Kind kind, const RecordedRequest& req);

  // Changes an answer on its way out under the faults that act on answers.
  void alter(Kind kind, Reply& reply);

 private:
  const DemoFault* active(FaultKind fk, Kind k) const { return shared.active(fk, k); }
  void log(const std::string& line) { shared.log(line); }

  // The servers listen unless a stop fault covers them.
  void matchListening();

  SharedState& shared;
  std::map<std::uint64_t, HeldAnswer> held;
  std::uint64_t heldCount = 0;
  std::uint64_t serverErrorTurn = 0;
};

}  // namespace tevra::demo
