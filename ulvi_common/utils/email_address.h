#pragma once

#include <string_view>

namespace ulvi {

// The usual e-mail syntax: an unquoted RFC 5322 local part (dot-atoms, at most 64 characters), "@", and a domain
// of at least two labels (letters, digits, inner hyphens) whose last label is at least two characters and not all
// digits. No white space anywhere: an address typed with a trailing space is not one.
bool isValidEmailAddress(std::string_view text);

}  // namespace ulvi
