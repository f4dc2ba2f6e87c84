#pragma once

// Outside text (a message's title, a room's label) as a label takes it: valid UTF-8, at most a screenful. A label
// lays out all of its text even when it shows one ellipsized line, so a megabyte-long title would cost seconds and
// push its neighbours off the row.
#include <cstddef>
#include <string>
#include <string_view>

namespace ulvi {

// Far more than any label shows on one to three lines.
inline constexpr std::size_t kLabelTextMax = 500;

// The text with ill-formed UTF-8 replaced, cut after `maxCharacters` characters (code points) with "…" added.
std::string labelText(std::string_view text, std::size_t maxCharacters = kLabelTextMax);

}  // namespace ulvi
