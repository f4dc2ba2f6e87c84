#pragma once

// RichTextView: a read-only, selectable text view of a RichDocument. It uses semantic tags only (bold,
// italic, underline, strike-through, monospace, heading sizes, indented quotes and list items) on the theme's
// colours; a link is drawn in the theme's link colour and a click on it (not a drag that selects) hands its
// address to `onLink`. It never loads anything.

#include <functional>
#include <memory>
#include <string>

namespace Gtk {
class Widget;
}

namespace ulvi::rich_text {

struct RichDocument;

struct RichTextViewOptions {
  std::function<void(const std::string&)> onLink;  // none: links are not followed
  int paragraphSpacing = 4;                        // below each block, in pixels
};

// A managed widget named `key`.
Gtk::Widget* makeRichTextView(const std::string& key, const RichDocument& document, RichTextViewOptions options = {});

}  // namespace ulvi::rich_text
