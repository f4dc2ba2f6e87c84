#pragma once

// EditableSpokenTextField: the text spoken instead of a room's name, in one language, shown and edited in
// place. It only edits: the trimmed text goes to the save callback, which stores it and reports.

#include <functional>
#include <memory>
#include <string>

namespace Gtk {
class Widget;
}

namespace tevra::kiosk::details {

struct EditableSpokenTextFieldOptions {
  std::string languageCode;
  // Tracked reads: the room's current text (maybe empty) and whether the edit store is saving.
  std::function<std::string()> currentText{};
  std::function<bool()> isLoading{};
  std::function<void(std::string)> onSave{};
  std::string hint;  // shown, faded, while the current text is empty
};

// Keys (suffixed with ":" and the language code): "spokenTextField", "spokenTextLanguage", "spokenTextValue"
// (the clickable text), "spokenTextEntry", "spokenTextSave", "spokenTextCancel".
std::unique_ptr<Gtk::Widget> makeEditableSpokenTextField(EditableSpokenTextFieldOptions options);

// Drops line feeds, carriage returns and tabs.
std::string singleLine(const std::string& text);
// Without leading and trailing white space.
std::string trimmed(const std::string& text);

}  // namespace tevra::kiosk::details
