#pragma once

// EditableNameField: a name shown as text under its label, edited in place. A click on the name (unless
// busy) turns it into a one-line input of at most 50 characters that drops typed or pasted line breaks and
// tabs; Enter or the check button saves (the text trimmed, handed on without further checks) and shows the saved
// name while the save runs; Escape or the close button cancels and shows the current name it is given again.

#include <functional>
#include <string>
#include <string_view>

namespace Gtk {
class Widget;
}

namespace tevra::admin::care_units {

struct EditableNameFieldOptions {
  // Tracked reads: the field follows them.
  std::function<std::string()> currentName;
  std::function<bool()> busy;
  std::function<void(std::string)> onSave;
  std::string label;  // translated
};

inline constexpr int kCareUnitNameMaxLength = 50;

// A managed widget named `key`; its parts "<key>Display" (the name, a button), "<key>Input", "<key>Save" and
// "<key>Cancel".
Gtk::Widget* editableNameField(std::string_view key, EditableNameFieldOptions options);
bool isEditableNameFieldEditing(const Gtk::Widget& field);
// The field editing again with `text` in its input (a save of it that failed): nothing typed is lost.
void reopenEditableNameField(Gtk::Widget& field, const std::string& text);

}  // namespace tevra::admin::care_units
