#pragma once

// Fault modes of the demonstration server, switched at run time (DemoServer::applyFault, its control endpoint,
// demo_server --fault). Each kind acts where the server answers or writes a stream:
//   stopped            the servers stop listening (connections refused) and open streams end; lifted, they
//                      listen again on the same ports. The state and the live scenario go on meanwhile.
//   holdHeads          every answer (status line and head) waits `hold` on the Scheduler current when the
//                      request came; lifting lets the held ones go at once. Event-stream heads are not held.
//   cutBodies          answers declare their whole Content-Length, and the connection ends after half the body.
//   malformedJson      JSON answers keep their status and carry the first half of their body, which never parses.
//   hugeBodies         JSON object answers carry a 50 MB string member "padding" before their own members (valid
//                      JSON, still decodable), made piece by piece as it is written.
//   unauthorized       every call answers 401, logins and stream opens included (a "401 storm").
//   serverErrors       every call answers 500, 502 and 503 in turn.
//   streamSilent       event streams stay open and send nothing, keep-alives included; what happens meanwhile is
//                      not sent on them later either (a client catches up by polling).
//   streamDropMidEvent each stream's next message (a keep-alive or an event; a new stream's first) is cut mid-frame
//                      and the stream ends.
//   streamRepeat       each event (keep-alives aside) is sent twice.
//   streamReorder      events (keep-alives aside) are held in pairs and sent second-first; lifting sends a held one.
//   clockAhead         every time the server writes (answer dates, alert dates it raises, Date headers, the
//                      tokens' iat/exp) is `clockOffset` ahead. Outside a request (the live scenario) only a
//                      fault on every server moves the clock.
//   mistypedValues     core answers carry wrongly typed values. The short poll: two flags sent as 1, the first
//                      room of the first care unit (its sensor's "enableBedExitDetection") and the second care
//                      unit's own "featureFallEnabled"; the third room of the first unit's "label" sent as a
//                      number; the third care unit's "location" sent as a text. The organization details: the
//                      first record's "Deleted" sent as 1. The message list: the first message's "isResolved"
//                      sent as 1. Everything else is as usual.
//   emptyAnswers       every call answers 200 with an empty body, "/alive", logins and stream opens included (a
//                      stream open before goes on).
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tevra::demo {

enum class FaultKind {
  stopped,
  holdHeads,
  cutBodies,
  malformedJson,
  hugeBodies,
  unauthorized,
  serverErrors,
  streamSilent,
  streamDropMidEvent,
  streamRepeat,
  streamReorder,
  clockAhead,
  mistypedValues,
  emptyAnswers
};

struct DemoFault {
  FaultKind kind = FaultKind::stopped;
  // 0: until lifted; else it lifts itself after this long on the Scheduler current at applyFault.
  std::chrono::milliseconds duration{0};
  // holdHeads: how long each answer's head waits.
  std::chrono::milliseconds hold{std::chrono::seconds(10)};
  // clockAhead: the server's clock this far ahead.
  std::chrono::milliseconds clockOffset{std::chrono::hours(2)};
  // "": every server; else "openapi", "logistic", "broker" or "pellam".
  std::string server{};
};

// Names as in the enum: "stopped", "holdHeads", ...
std::optional<FaultKind> faultKindFromName(std::string_view name);
std::string_view faultKindName(FaultKind kind);
// Every kind, in the enum's order.
std::span<const FaultKind> allFaultKinds();

// ---- answer bodies under a fault (the server's own helpers) ----

// The size of the padding member of a hugeBodies answer.
inline constexpr std::size_t kHugeBodyPadding = 50'000'000;

// A body made piece by piece: `length` bytes in all, an empty piece at the end.
struct PiecedBody {
  std::size_t length = 0;
  std::function<std::string()> next{};
};
// The first half of `json`: an object or array cut short never parses.
std::string malformedJson(const std::string& json);
// `json` (an object) with the padding member first; nullopt when it is no object.
std::optional<PiecedBody> hugeJson(const std::string& json);
// `body` that stops after `limit` bytes, its length still the whole one.
PiecedBody cutAfter(PiecedBody body, std::size_t limit);

}  // namespace tevra::demo
