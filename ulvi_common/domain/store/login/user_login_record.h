#pragma once

// One remembered person of the login history: who logged in on this machine, when, and which ways of logging in
// again (password, biometrics, pattern, PIN, badge) are set up for them.
#include <string>

#include "base/json/json_fwd.h"
#include "ulvi_common/data/network/wire/date_time.h"

namespace ulvi {

// Immutable in use: a change replaces the record in the history list.
struct UserLoginRecord {
  // The e-mail address (else the user name) for records made by a login; the caller's identifier for records made
  // by a credential operation.
  std::string username;
  std::string organizationLabel;
  // Both dates are local wall-clock times (`utc` false), as they were written.
  ulvi::wire::DateTime lastLogin;
  ulvi::wire::DateTime createdAt;
  bool hasPassword = false;
  bool hasBiometrics = false;
  bool hasPattern = false;
  bool hasPin = false;
  bool hasBadge = false;

  friend bool operator==(const UserLoginRecord&, const UserLoginRecord&) = default;

  // Keys in field order; dates as local ISO-8601 without a zone, with milliseconds (microseconds when not zero).
  base::json::Json toJson() const;
  // "username", "organizationLabel" and "lastLogin" must be texts and the dates must parse; a missing (or null)
  // "createdAt" takes "lastLogin", a missing (or null) flag reads false. Anything else throws std::runtime_error.
  static UserLoginRecord fromJson(const base::json::Json& json);

  // One line per field ("name: value"), joined by ",\n".
  std::string toString() const;
};

}  // namespace ulvi
