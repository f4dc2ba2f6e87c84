#pragma once

// The one identifier a person's login history record and stored credentials are filed under: the e-mail
// address, else the user name. Every credential save takes the user and files under it, so a login and a later
// PIN, pattern or badge save of the same person always meet in one record.

#include <optional>
#include <string>

namespace ulvi {

class User;

// None when the user has neither.
std::optional<std::string> loginIdentifier(const User& user);

}  // namespace ulvi
