#pragma once

// File names made from outside text (a room label, a date, a name typed by a user): one path component that
// cannot leave its folder, hide itself or be empty.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace ulvi::file_export {

inline constexpr std::size_t kMaxFileComponentBytes = 200;

// `name` as one path component: "/", "\", NUL and control characters become "_", a leading dot becomes "_",
// the result is cut to `maxBytes` (never inside a UTF-8 sequence, keeping the extension when there is one)
// and an empty one is "_". "." and ".." cannot come out.
std::string safeFileComponent(std::string_view name, std::size_t maxBytes = kMaxFileComponentBytes);

// folder/name when nothing is there, else folder/"stem (1).ext", "stem (2).ext", ... the first free one.
// Only a hint: the writer must still refuse to replace (XlsxSheet does).
std::filesystem::path uniqueNameIn(const std::filesystem::path& folder, std::string_view name);

// "stem (n).ext" of `name` (the extension is what follows the last dot, unless the dot is the first character).
std::string numberedName(std::string_view name, int n);

// Whether `path` ends with `extension` (".xlsx"), compared without regard to ASCII case.
bool hasExtension(const std::filesystem::path& path, std::string_view extension);

}  // namespace ulvi::file_export
