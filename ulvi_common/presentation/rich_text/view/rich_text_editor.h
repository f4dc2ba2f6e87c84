#pragma once

// RichTextEditor: a rich-text editor's controller with its two widgets, a toolbar and the editing area, which
// the owner places (they are managed; the owner's container owns them). Inline formats (bold, italic,
// underline, strike-through, links) are text tags; line formats (bulleted, numbered and check lists, a
// heading, a quote) belong to each line as in a delta, where they sit on the line's newline. `toDelta` gives
// the document as a delta's JSON ([{"insert": text, "attributes": {...}}, ...], ending with a newline); undo
// and redo restore bounded delta snapshots, so a format change is undone like typing. The link button takes
// only http, https and mailto addresses. Destroy the controller before or with its widgets' container.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/json/json_fwd.h"

namespace Gtk {
class Widget;
class TextView;
}  // namespace Gtk

namespace ulvi::rich_text {

enum class InlineFormat : std::uint8_t { bold = 1, italic = 2, underline = 4, strike = 8 };
enum class LineFormat { none, bullet, ordered, check, heading, quote };

struct RichTextEditorOptions {
  // The text view's name; the toolbar buttons are "<key>Undo", "<key>Redo", "<key>Bold", "<key>Italic",
  // "<key>Underline", "<key>Strike", "<key>Heading", "<key>OrderedList", "<key>BulletList", "<key>CheckList",
  // "<key>Quote" and "<key>Link"; the link popover's field and button "<key>LinkField", "<key>LinkApply".
  std::string key = "richTextEditor";
  bool headingButton = false;
  bool quoteButton = false;
  bool dividers = false;    // separators between the toolbar's groups
  std::string placeholder;  // shown while the document is empty
  int minHeight = 64;       // of the editing area, in pixels
  int maxHeight = 160;      // beyond it the area scrolls
  std::size_t undoLimit = 100;
};

class RichTextEditor {
 public:
  explicit RichTextEditor(RichTextEditorOptions options = {});
  ~RichTextEditor();
  RichTextEditor(const RichTextEditor&) = delete;
  RichTextEditor& operator=(const RichTextEditor&) = delete;

  Gtk::Widget& toolbar();
  Gtk::Widget& area();
  Gtk::TextView& textView();

  base::json::Json toDelta() const;
  // Replaces the document (an undoable change unless `undoable` is false).
  void setDelta(const base::json::Json& delta, bool undoable = true);
  // One empty line.
  bool isEmpty() const;
  void clear();
  // Plain text at the start of the document; the cursor goes right after it.
  void insertAtStart(const std::string& text);

  void toggleInline(InlineFormat format);
  void toggleLine(LineFormat format);
  // False (and nothing changes) for an address that is not http, https or mailto.
  bool applyLink(const std::string& address);
  void undo();
  void redo();
  bool canUndo() const;
  bool canRedo() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace ulvi::rich_text
