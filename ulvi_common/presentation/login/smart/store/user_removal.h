#pragma once

// Removing a remembered user from this machine (their stored password, pattern, PIN and badge). A kiosk is
// shared by a whole team, so nobody may wipe a colleague's quick login on a whim: the removal needs that
// user's own pattern or badge, or an administrator signed in. Wrong patterns count against the same per-user
// limit as the pattern login, so this check is no way around it.
#include <string>
#include <vector>

#include "base/async/task.h"

namespace ulvi {

class LoginHistoryStore;
class SmartLoginSession;
class SmartPatternLoginStore;

enum class RemovalCheck { proven, wrongPattern, lockedOut };

// An administrator needs no proof.
bool removalNeedsProof(const SmartLoginSession& session);

// The pattern drawn decrypts the user's stored password; a wrong one is counted. Locked out once the pattern
// login's attempts are used up (the badge or an administrator still can).
base::async::Task<RemovalCheck> checkRemovalPattern(LoginHistoryStore& history, SmartPatternLoginStore& store,
                                                    std::string username, std::vector<int> dots);

// The badge held to the reader is this user's (it decrypts their badge record).
base::async::Task<bool> checkRemovalBadge(LoginHistoryStore& history, std::string username, std::string uid);

// Deletes what the machine holds for the user, then reloads the dialog's list. True when all was deleted.
base::async::Task<bool> removeRememberedUser(LoginHistoryStore& history, SmartPatternLoginStore& store,
                                             std::string username);

}  // namespace ulvi
