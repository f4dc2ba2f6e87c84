#pragma once

// Outside text (a message's title and content, a room's label, a ticket's subject, any cell of a list) as a label
// takes it: valid UTF-8 and of a bounded length. A label lays out all of its text even when it shows one
// ellipsized line, and a wrapping one lays it out again at its narrowest to learn its least width; for a run
// without a break Pango's line breaking grows with the square of its length, so one 40,000-character message held
// the main loop for good. Every outside text goes through one of these two before a label or text view.
#include <cstddef>
#include <string>
#include <string_view>

namespace ulvi {

// Titles, names, room labels, list cells: far more than any label shows on one to three lines.
inline constexpr std::size_t kLabelTextMax = 300;
// A message body shown whole (a chat or ticket message, a room's notification).
inline constexpr std::size_t kBodyTextMax = 3000;
// In a body, the longest run without a break opportunity: longer than words, names and most addresses (a
// breaking character in them would reach copies and screen readers), short enough that a line's break is found
// within that many characters.
inline constexpr std::size_t kUnbrokenRunMax = 64;

// The text with ill-formed UTF-8 replaced, cut after `maxCharacters` characters (code points) with "…" added.
std::string labelText(std::string_view text, std::size_t maxCharacters = kLabelTextMax);

// A body for a label or view that wraps it: cut as labelText cuts, and a zero-width space (a break opportunity,
// drawn as nothing) after every kUnbrokenRunMax characters of a run without a space, so that Pango finds each
// line's break within that many characters instead of searching the rest of the run for it.
std::string bodyText(std::string_view text, std::size_t maxCharacters = kBodyTextMax);

}  // namespace ulvi
