#pragma once

// The checks of the administration forms' text fields, by field type. Each check first reports the validity
// it found, then gives its error (a translation key); the first error ends the run.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tevra::admin::user {

enum class FieldValidationType { email, emailWithLength, passwordWithBackendValidation, required, none };

inline constexpr std::size_t kEmailMinLength = 3;
inline constexpr std::size_t kEmailMaxLength = 50;
inline constexpr std::size_t kPasswordMinLength = 5;
inline constexpr std::size_t kPasswordMaxLength = 250;

// The error key of `text` for the type, or none. `onValidity` (when given) hears every check's verdict in
// turn; for `none` nothing runs and it hears nothing. An absent text is a missing one.
std::optional<std::string> validateField(FieldValidationType type, const std::optional<std::string>& text,
                                         const std::function<void(bool)>& onValidity = {});

// Whether the type checks its text at all (`none` does not).
constexpr bool validates(FieldValidationType type) { return type != FieldValidationType::none; }

// Lengths as the forms count them: UTF-16 code units of the UTF-8 text (a character outside the basic plane
// counts twice).
std::size_t utf16Length(std::string_view utf8);

}  // namespace tevra::admin::user
