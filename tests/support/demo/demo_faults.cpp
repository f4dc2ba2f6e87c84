/*
 * Maps fault kinds to and from their names and produces damaged or oversized JSON bodies. A body
 * too large to build at once is described by its total length and a function that returns the next
 * piece at each call, an empty string marking the end. The position moves on with each call, so
 * such a body can be read through once. cutAfter wraps another body of this form, so an enlarged
 * one can also be cut short.
 */
#include "tests/support/demo/demo_faults.h"

#include <algorithm>
#include <array>
#include <memory>

namespace tevra::demo {

namespace {

// faultKindFromName and allFaultKinds see only what is listed here, so a new kind needs an entry,
// a larger array size and a case in faultKindName.
constexpr std::array<FaultKind, 14> kKinds = {
    FaultKind::stopped,        FaultKind::holdHeads,     FaultKind::cutBodies,
    FaultKind::malformedJson,  FaultKind::hugeBodies,    FaultKind::unauthorized,
    FaultKind::serverErrors,   FaultKind::streamSilent,  FaultKind::streamDropMidEvent,
    FaultKind::streamRepeat,   FaultKind::streamReorder, FaultKind::clockAhead,
    FaultKind::mistypedValues, FaultKind::emptyAnswers};

constexpr std::size_t kPiece = 64 * 1024;

}  // namespace

std::string_view faultKindName(FaultKind kind) {
  switch (kind) {
    case FaultKind::stopped:
      return "stopped";
    case FaultKind::holdHeads:
      return "holdHeads";
    case FaultKind::cutBodies:
      return "cutBodies";
    case FaultKind::malformedJson:
      return "malformedJson";
    case FaultKind::hugeBodies:
      return "hugeBodies";
    case FaultKind::unauthorized:
      return "unauthorized";
    case FaultKind::serverErrors:
      return "serverErrors";
    case FaultKind::streamSilent:
      return "streamSilent";
    case FaultKind::streamDropMidEvent:
      return "streamDropMidEvent";
    case FaultKind::streamRepeat:
      return "streamRepeat";
    case FaultKind::streamReorder:
      return "streamReorder";
    case FaultKind::clockAhead:
      return "clockAhead";
    case FaultKind::mistypedValues:
      return "mistypedValues";
    case FaultKind::emptyAnswers:
      return "emptyAnswers";
  }
  return "?";
}

std::optional<FaultKind> faultKindFromName(std::string_view name) {
  for (FaultKind k : kKinds)
    if (faultKindName(k) == name) return k;
  return std::nullopt;
}

std::span<const FaultKind> allFaultKinds() { return kKinds; }

// Integer division keeps the first 3 of the 7 characters of {"a":1}, which leaves {"a without its
// end.
std::string malformedJson(const std::string& json) { return json.substr(0, json.size() / 2); }

std::optional<PiecedBody> hugeJson(const std::string& json) {
  const auto open = json.find_first_not_of(" \t\r\n");
  if (open == std::string::npos || json[open] != '{') return std::nullopt;
  const std::string rest = json.substr(open + 1);
  const auto first = rest.find_first_not_of(" \t\r\n");
  // An object without members must not get a comma after the padding: {} becomes {"padding":"x…"},
  // while {"a":1} becomes {"padding":"x…","a":1}.
  const bool empty = first != std::string::npos && rest[first] == '}';
  // {"padding":"xxxx…", then the object's own members (or its closing brace).
  const std::string head = "{\"padding\":\"";
  const std::string tail = (empty ? "\"" : "\",") + rest;
  const std::size_t length = head.size() + kHugeBodyPadding + tail.size();
  // Held by pointer so that the const closure can advance it and copies of the closure continue
  // the same body.
  auto offset = std::make_shared<std::size_t>(0);
  return PiecedBody{length, [head, tail, length, offset]() -> std::string {
                      std::string out;
                      while (*offset < length && out.size() < kPiece) {
                        const std::size_t at = *offset;
                        const std::size_t before = out.size();
                        if (at < head.size()) {
                          out += head.substr(at);
                        } else if (at < head.size() + kHugeBodyPadding) {
                          // Fills only the room left in the piece: after the 12 characters of the
                          // head, the first piece takes at most 65,524.
                          out.append(std::min(kPiece - out.size(), head.size() + kHugeBodyPadding - at), 'x');
                        } else {
                          // The tail is appended whole, so the last piece may be longer than
                          // kPiece.
                          out += tail.substr(at - head.size() - kHugeBodyPadding);
                        }
                        *offset += out.size() - before;
                      }
                      return out;
                    }};
}

PiecedBody cutAfter(PiecedBody body, std::size_t limit) {
  auto sent = std::make_shared<std::size_t>(0);
  // The full length is kept while fewer bytes follow. With a limit of 100 and pieces of 64, the
  // second is trimmed to 36 and the next call returns an empty string.
  return PiecedBody{body.length, [next = std::move(body.next), limit, sent]() -> std::string {
                      if (*sent >= limit) return {};
                      std::string piece = next();
                      if (piece.size() > limit - *sent) piece.resize(limit - *sent);
                      *sent += piece.size();
                      return piece;
                    }};
}

}  // namespace tevra::demo
