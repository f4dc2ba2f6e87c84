#pragma once

#include <cstdint>

namespace ulvi {

// Where a call was written, as a default argument: `void f(SourceLocation loc = SourceLocation::current())`.
// libstdc++ 12's std::source_location needs a builtin that clang 14 lacks; the older builtins below exist in
// both compilers, so the whole tree builds with either. The function name is the plain one in both.
class SourceLocation {
 public:
  static constexpr SourceLocation current(const char* file = __builtin_FILE(), int line = __builtin_LINE(),
                                          const char* function = __builtin_FUNCTION()) noexcept {
    SourceLocation loc;
    loc.file_ = file;
    loc.line_ = static_cast<std::uint_least32_t>(line);
    loc.function_ = function;
    return loc;
  }

  constexpr SourceLocation() noexcept = default;

  constexpr const char* file_name() const noexcept { return file_; }
  constexpr const char* function_name() const noexcept { return function_; }
  constexpr std::uint_least32_t line() const noexcept { return line_; }

 private:
  const char* file_ = "";
  const char* function_ = "";
  std::uint_least32_t line_ = 0;
};

}  // namespace ulvi
