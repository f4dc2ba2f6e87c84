#pragma once

#include <array>
#include <string>
#include <string_view>

namespace ulvi {

// The kinds of alert, with the numeric codes the servers send in an alert's `type`.
class AlertType {
 public:
  enum class Value { unknown, orientationChange, bedExit, fall, longTermMissing, noBedReturn };

  static const AlertType unknown;
  static const AlertType orientationChange;
  static const AlertType bedExit;
  static const AlertType fall;
  static const AlertType longTermMissing;
  static const AlertType noBedReturn;

  constexpr AlertType() = default;
  constexpr explicit AlertType(Value v) : v_(v) {}

  // Every value, in table order.
  static const std::array<AlertType, 6>& values();
  // The first value whose code is `code`; unknown when none.
  static AlertType fromInt(int code);
  // The value whose translated name or short name is exactly `text`; unknown when none.
  static AlertType fromTranslatedString(std::string_view text);

  constexpr Value value() const { return v_; }
  int code() const;
  std::string_view name() const;
  std::string_view nameKey() const;
  std::string_view shortNameKey() const;
  // The translated name.
  std::string getName() const;
  // "AlertType." followed by the name.
  std::string toString() const;

  constexpr bool operator==(const AlertType&) const = default;

 private:
  Value v_ = Value::unknown;
};

inline constexpr AlertType AlertType::unknown{Value::unknown};
inline constexpr AlertType AlertType::orientationChange{Value::orientationChange};
inline constexpr AlertType AlertType::bedExit{Value::bedExit};
inline constexpr AlertType AlertType::fall{Value::fall};
inline constexpr AlertType AlertType::longTermMissing{Value::longTermMissing};
inline constexpr AlertType AlertType::noBedReturn{Value::noBedReturn};

}  // namespace ulvi
