#pragma once

// TypePhoneField: one phone number in international form. A country button (flag and dial code; a tap opens
// the country picker) in front of the national number; under it "tevra.phone_number_invalid" while the
// number is not valid. It reports the country picked, the complete number and its validity; the owner
// passes its stored values back through setTypePhoneFieldInputs. On a kiosk the on-screen keyboard opens
// with its numeric keys.

#include <functional>
#include <string>
#include <string_view>

namespace Gtk {
class Widget;
}

namespace tevra::admin::notifications {

struct TypePhoneFieldOptions {
  std::string label = "common.user.phone_number";  // a translation key
  std::function<void(const std::string&)> onCountryChanged{};
  std::function<void(const std::string&)> onPhoneChanged{};
  std::function<void(bool)> onValidationChanged{};
  std::string initialCountryCode = "BE";
  std::string initialPhoneNumber{};
};

// A managed field named `key`: "<key>Country" (the button), "<key>Entry", "<key>State" (the check or error
// mark), "<key>Invalid"; the picker is "countryPicker" with "countryPickerSearch" and rows
// "countryPickerRow:<code>".
Gtk::Widget* typePhoneField(std::string_view key, TypePhoneFieldOptions options);
Gtk::Widget* typePhoneField(std::string_view key, TypePhoneFieldOptions options, bool kiosk);
void setTypePhoneFieldInputs(Gtk::Widget& field, const std::string& countryCode, const std::string& phoneNumber);
// The country the button shows.
std::string typePhoneFieldButtonCountry(const Gtk::Widget& field);

}  // namespace tevra::admin::notifications
