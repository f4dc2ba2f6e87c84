#pragma once

#include <string>
#include <string_view>

namespace ulvi {

// The lowercase hexadecimal SHA-256 digest (64 characters) of the badge UID's UTF-8 bytes: how a badge is
// recognised without its UID ever being stored.
std::string hashBadgeUid(std::string_view badgeUid);

}  // namespace ulvi
