#pragma once

// Why a request that was to change something on a server did not, told the same way on every screen: the
// screens that save (the administration panels, the kiosk's alert actions) show one message made from it, and
// the error display's popup says the same for callers that show none of their own.

#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace ulvi {

enum class FailureCause {
  unreachable,  // no server answered: the connection failed, nothing was received
  timedOut,     // sent, then no answer in time: the server may have made the change
  signedOut,    // 401: the session ended
  refused,      // another status outside 2xx: the server said no, `reason` says why
  unreadable,   // a 2xx answer that did not read or lacked the record it should hold: the change may be made
  notSent,      // refused before sending (no server for the organization, nothing to name the target by)
};

struct RequestFailure {
  FailureCause cause = FailureCause::notSent;
  int status = 0;
  // refused: the translation key of the server's error code when it is a known one, else empty.
  std::string reasonKey{};
  // refused: the server's own words (the body's "message" or "error"), else empty.
  std::string reasonText{};

  // A caught failure of the request: transport errors are unreachable or timedOut, a body that did not read
  // unreadable, anything else (a use case's own refusal) notSent.
  static RequestFailure of(const std::exception_ptr& failure);
  // An answer outside 2xx: 401 is signedOut, any other refused with the body's code and words.
  static RequestFailure ofAnswer(int status, std::string_view bodyText);
  // A 2xx answer without what the call returns: the server may hold the change, nothing says it does.
  static RequestFailure missingRecord(int status = 200);

  // Whether the server may hold the change despite the failure (so the screen says reload, never "not saved").
  bool mayHaveChanged() const { return cause == FailureCause::timedOut || cause == FailureCause::unreadable; }

  // The translation key of the cause's sentence.
  std::string_view causeKey() const;
  // What the person reads, in the interface language: `outcomeKey`'s text (what was not done, "Not saved.")
  // then the cause's; only the cause's when the change may have been made.
  std::string message(std::string_view outcomeKey) const;
  // The same after "Not saved." (common.failure.not_saved).
  std::string saveMessage() const;

  friend bool operator==(const RequestFailure&, const RequestFailure&) = default;
};

// A change's outcome: done, or not done and why. From a bool: done, or not done for no cause told (notSent).
struct ChangeOutcome {
  std::optional<RequestFailure> failure{};

  ChangeOutcome() = default;
  ChangeOutcome(bool done) : failure(done ? std::nullopt : std::optional<RequestFailure>(RequestFailure{})) {}
  ChangeOutcome(RequestFailure why) : failure(std::move(why)) {}

  bool done() const { return !failure; }
  explicit operator bool() const { return done(); }
  friend bool operator==(const ChangeOutcome&, const ChangeOutcome&) = default;
};

// "unreachable", "timedOut", ...
std::string_view toString(FailureCause cause);

}  // namespace ulvi
