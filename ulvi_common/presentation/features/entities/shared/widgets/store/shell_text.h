#pragma once

// Texts of the remote shell screens: sizes, file names and command output made fit to show.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ulvi::shell_widgets {

// 512 B; 32.0 KiB below 1 MiB; 8.00 MiB from there on.
std::string formatSize(std::int64_t bytes);
// The text after the last "/"; the whole path when it has none or ends with "/".
std::string remoteBaseName(std::string_view path);
// Spaces, tabs and line breaks off both ends.
std::string trimmed(std::string_view text);

inline constexpr std::size_t kShownOutputBytes = 256 * 1024;

// `text` as one entry shows it: control characters other than tab and line feed as their visible symbols
// (U+2400 and on, DEL as U+2421), invalid UTF-8 as U+FFFD, and at most `limit` bytes of it followed by
// `more` with "{n}" replaced by the KiB left out (rounded up). `text` may be only the head of a text of
// `wholeSize` bytes (at least `limit` + 4 of it, so that the last character shown is whole): the same result,
// without the whole text.
std::string displayOutput(std::string_view text, std::string_view more, std::size_t limit = kShownOutputBytes,
                          std::size_t wholeSize = 0);

// The translation of `key` with each "{name}" replaced.
std::string trWith(std::string_view key, const std::vector<std::pair<std::string, std::string>>& values = {});

}  // namespace ulvi::shell_widgets
