#pragma once

// The badge login of the kiosk's login screens: the card's owner among the remembered users, their password
// decrypted with the card and a sign-in. Log lines start with `logPrefix`; no UID or password is logged.
#include <string>

#include "base/async/task.h"

namespace ulvi {

class LoginHistoryStore;
class SmartLoginSession;

enum class BadgeLoginResult { loggedIn, notRegistered, decryptFailed, loginFailed, error };

// The snack-bar key of a failure ("" for loggedIn).
const char* badgeLoginMessageKey(BadgeLoginResult result);

// Never throws. On loggedIn the login is recorded with the password and badge flags.
base::async::Task<BadgeLoginResult> loginWithBadge(LoginHistoryStore& history, SmartLoginSession& session,
                                                   std::string uid, std::string logPrefix);

}  // namespace ulvi
