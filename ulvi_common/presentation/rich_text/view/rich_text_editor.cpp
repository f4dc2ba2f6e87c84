/*
 * Joins a toolbar and a GTK text view into an editor whose document goes in and out as a JSON
 * delta, a list of text inserts with attributes. Inline formats and links live as tags in the text
 * buffer, while line formats live in a separate vector indexed by line number. Handlers on the
 * buffer's insert and erase signals adjust that vector and take undo snapshots before the text
 * changes. Toolbar buttons, keys and public methods lead to the same commands. Undo and redo keep
 * whole deltas and load them through the code that setDelta uses.
 */
#include "ulvi_common/presentation/rich_text/view/rich_text_editor.h"

#include <atkmm/object.h>
#include <gdk/gdkkeysyms.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/image.h>
#include <gtkmm/popover.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>
#include <gtkmm/textbuffer.h>
#include <gtkmm/texttag.h>
#include <gtkmm/texttagtable.h>
#include <gtkmm/textview.h>
#include <gtkmm/togglebutton.h>
#include <pangomm/layout.h>

#include <deque>

#include "base/json/json.h"
#include "ulvi_common/presentation/rich_text/rich_document.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace ulvi::rich_text {

using base::json::Json;

namespace {

constexpr InlineFormat kInlineFormats[] = {InlineFormat::bold, InlineFormat::italic, InlineFormat::underline,
                                           InlineFormat::strike};

// These names serve as the tag's name in the buffer, the attribute's key in the delta and the end
// of the tooltip's translation key. Changing one breaks the tag lookup, and deltas that hold the
// old name lose that format when read.
const char* inlineName(InlineFormat format) {
  switch (format) {
    case InlineFormat::bold:
      return "bold";
    case InlineFormat::italic:
      return "italic";
    case InlineFormat::underline:
      return "underline";
    case InlineFormat::strike:
      return "strike";
  }
  return "bold";
}

// The names must match the tags the Impl constructor creates, since lookups go by name. For none
// the result is nullptr, which refreshLines takes to mean that the line gets no tag.
const char* lineTagName(LineFormat format) {
  switch (format) {
    case LineFormat::bullet:
      return "line-bullet";
    case LineFormat::ordered:
      return "line-ordered";
    case LineFormat::check:
      return "line-check";
    case LineFormat::heading:
      return "line-heading";
    case LineFormat::quote:
      return "line-quote";
    case LineFormat::none:
      break;
  }
  return nullptr;
}

// refreshLines strips these formats from a line before it sets the current one; a format left out
// here would keep its tag after the line has changed to another.
constexpr LineFormat kLineFormats[] = {LineFormat::bullet, LineFormat::ordered, LineFormat::check, LineFormat::heading,
                                       LineFormat::quote};

// The attributes a line format writes on its newline.
Json lineAttributes(LineFormat format) {
  switch (format) {
    case LineFormat::bullet:
      return Json{{"list", "bullet"}};
    case LineFormat::ordered:
      return Json{{"list", "ordered"}};
    case LineFormat::check:
      return Json{{"list", "unchecked"}};
    case LineFormat::heading:
      return Json{{"header", 2}};
    case LineFormat::quote:
      return Json{{"blockquote", true}};
    case LineFormat::none:
      break;
  }
  return Json::object();
}

LineFormat lineFormatOf(const Json& attributes) {
  // The attributes are tried in the order list, header, blockquote, and the first that fits
  // decides: a line with both a bullet list and a blockquote becomes a bullet. An unknown list
  // value falls through to the later checks, and a value of the wrong type counts as absent.
  if (!attributes.is_object()) return LineFormat::none;
  if (auto list = attributes.find("list"); list != attributes.end() && list->is_string()) {
    const auto& value = list->get_ref<const std::string&>();
    if (value == "bullet") return LineFormat::bullet;
    if (value == "ordered") return LineFormat::ordered;
    if (value == "checked" || value == "unchecked") return LineFormat::check;
  }
  if (auto header = attributes.find("header"); header != attributes.end() && header->is_number()) {
    return LineFormat::heading;
  }
  if (auto quote = attributes.find("blockquote");
      quote != attributes.end() && quote->is_boolean() && quote->get<bool>())
    return LineFormat::quote;
  return LineFormat::none;
}

}  // namespace

// Holds the widgets, the buffer and the editing state. What the user types or deletes arrives
// through the buffer's signals; setDelta and applyLink change the text themselves with restoring
// set, so the handlers don't record or adjust the same change again.
struct RichTextEditor::Impl {
  RichTextEditorOptions options;
  Glib::RefPtr<Gtk::TextBuffer> buffer = Gtk::TextBuffer::create();
  Gtk::Box* toolbar = nullptr;
  Gtk::ScrolledWindow* area = nullptr;
  Gtk::TextView* view = nullptr;
  Gtk::Popover* linkPopover = nullptr;
  Gtk::Entry* linkField = nullptr;
  std::map<InlineFormat, Gtk::ToggleButton*> inlineButtons;
  // The format of each line, indexed by the buffer's line number. It starts with one entry because
  // an empty text buffer still has one line. Code that adds or removes newlines has to change this
  // vector too.
  std::vector<LineFormat> lines{LineFormat::none};
  // The address behind each link tag. The key is a raw pointer, kept valid by the references in
  // linkTags, so the two containers are filled and cleared together.
  std::map<const Gtk::TextTag*, std::string> links;
  std::vector<Glib::RefPtr<Gtk::TextTag>> linkTags;
  std::uint8_t active = 0;  // the inline formats typed text takes
  // While this is set, the insert and erase handlers return at once, snapshot does nothing and
  // cursor moves don't change the active formats.
  bool restoring = false;
  bool syncing = false;
  bool typing = false;  // the last change was one typed character: the next one joins its snapshot
  // Whole documents as deltas, the oldest in front, so that snapshot can drop from the front once
  // options.undoLimit is passed.
  std::deque<Json> undoStack;
  std::vector<Json> redoStack;
  ui::Scope scope;

  explicit Impl(RichTextEditorOptions o) : options(std::move(o)) {
    auto table = buffer->get_tag_table();
    // A tag must be in the buffer's table before it can be applied, and the rest of the code finds
    // it there by name.
    const auto add = [&](const char* name) {
      auto tag = Gtk::TextTag::create(name);
      table->add(tag);
      return tag;
    };
    add("bold")->property_weight() = Pango::WEIGHT_BOLD;
    add("italic")->property_style() = Pango::STYLE_ITALIC;
    add("underline")->property_underline() = Pango::UNDERLINE_SINGLE;
    add("strike")->property_strikethrough() = true;
    for (const char* name : {"line-bullet", "line-ordered", "line-check"}) add(name)->property_left_margin() = 28;
    auto heading = add("line-heading");
    heading->property_weight() = Pango::WEIGHT_BOLD;
    heading->property_scale() = 1.25;
    auto quote = add("line-quote");
    quote->property_left_margin() = 20;
    quote->property_style() = Pango::STYLE_ITALIC;

    view = ui::named<Gtk::TextView>(options.key, buffer);
    view->set_wrap_mode(Gtk::WRAP_WORD_CHAR);
    view->set_left_margin(8);
    view->set_right_margin(8);
    view->set_top_margin(6);
    view->set_bottom_margin(6);
    view->get_accessible()->set_role(Atk::ROLE_TEXT);
    if (!options.placeholder.empty()) view->get_accessible()->set_description(options.placeholder);
    area = Gtk::make_managed<Gtk::ScrolledWindow>();
    area->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    area->set_min_content_height(options.minHeight);
    area->set_max_content_height(options.maxHeight);
    // The area grows with its text between minHeight and maxHeight and scrolls after that; without
    // this it would not follow the text's natural height.
    area->set_propagate_natural_height(true);
    area->get_style_context()->add_class("rich-text-area");
    area->add(*view);
    buildToolbar();

    // Before the buffer's own handler: the line formats follow the lines as they were.
    scope.keep(buffer->signal_insert().connect(
        [this](const Gtk::TextIter& at, const Glib::ustring& text, int) { beforeInsert(at, text); }, false));
    // Connected after the buffer's own handler, so the text is already in place and the iterator
    // stands just behind it; afterInsert counts back from there.
    scope.keep(buffer->signal_insert().connect(
        [this](const Gtk::TextIter& end, const Glib::ustring& text, int) { afterInsert(end, text); }, true));
    // Runs before the text is gone: the snapshot still has to see it, and the iterators still tell
    // which lines are being joined.
    scope.keep(buffer->signal_erase().connect(
        [this](const Gtk::TextIter& from, const Gtk::TextIter& to) { beforeErase(from, to); }, false));
    scope.connect(buffer->signal_mark_set(), [this](const Gtk::TextIter&, const Glib::RefPtr<Gtk::TextMark>& mark) {
      if (mark == buffer->get_insert() && !restoring) followCursor();
    });
    // Connected after the view's own drawing, so the marks and the placeholder are not painted
    // over by it.
    scope.keep(
        view->signal_draw().connect([this](const Cairo::RefPtr<Cairo::Context>& cr) { return drawMarks(cr); }, true));
    // The keys a person expects of a text editor, as the toolbar's buttons (before the view's own bindings).
    scope.keep(view->signal_key_press_event().connect([this](GdkEventKey* key) { return onKey(key); }, false));
  }

  bool onKey(const GdkEventKey* key) {
    // Only these four modifiers are compared, so Caps Lock or Num Lock doesn't block a shortcut,
    // while Ctrl+Shift+B is left to the view. Returning true stops the key from reaching the
    // view's own bindings.
    const auto mods = key->state & (GDK_CONTROL_MASK | GDK_SHIFT_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK);
    if (mods != GDK_CONTROL_MASK) return false;
    // With Caps Lock on, the key arrives as a capital letter; lowering it lets one case label
    // serve both.
    switch (gdk_keyval_to_lower(key->keyval)) {
      case GDK_KEY_b:
        toggleInline(InlineFormat::bold);
        return true;
      case GDK_KEY_i:
        toggleInline(InlineFormat::italic);
        return true;
      case GDK_KEY_u:
        toggleInline(InlineFormat::underline);
        return true;
      default:
        return false;
    }
  }

  // The buffer and the widgets may outlive this controller in their container: the scope leaves them no
  // handler of ours.
  ~Impl() { scope.release(); }

  // ---- the toolbar ----

  Gtk::Button* toolButton(const std::string& suffix, const char* icon, const std::string& tooltipKey, bool toggle) {
    // The widget's name is the editor's key followed by the suffix: key "note" and suffix "Bold"
    // give "noteBold".
    Gtk::Button* button =
        toggle ? ui::named<Gtk::ToggleButton>(options.key + suffix) : ui::named<Gtk::Button>(options.key + suffix);
    button->set_relief(Gtk::RELIEF_NONE);
    // A click leaves the keyboard focus in the text, so the user can go on typing after pressing a
    // button.
    button->set_focus_on_click(false);
    button->set_image_from_icon_name(icon, Gtk::ICON_SIZE_BUTTON);
    const std::string name = ui::tr(tooltipKey);
    button->set_tooltip_text(name);
    button->get_accessible()->set_name(name);
    toolbar->pack_start(*button, Gtk::PACK_SHRINK);
    return button;
  }

  void divider() {
    if (!options.dividers) return;
    auto* separator = Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_VERTICAL);
    separator->set_margin_start(4);
    separator->set_margin_end(4);
    toolbar->pack_start(*separator, Gtk::PACK_SHRINK);
  }

  void buildToolbar() {
    toolbar = ui::named<Gtk::Box>(options.key + "Toolbar", Gtk::ORIENTATION_HORIZONTAL, 2);
    toolbar->get_style_context()->add_class("rich-text-toolbar");
    toolButton("Undo", "edit-undo-symbolic", "rich_text.undo", false)->signal_clicked().connect([this] { undo(); });
    toolButton("Redo", "edit-redo-symbolic", "rich_text.redo", false)->signal_clicked().connect([this] { redo(); });
    divider();
    const std::pair<InlineFormat, std::pair<const char*, const char*>> inlines[] = {
        {InlineFormat::bold, {"Bold", "format-text-bold-symbolic"}},
        {InlineFormat::italic, {"Italic", "format-text-italic-symbolic"}},
        {InlineFormat::underline, {"Underline", "format-text-underline-symbolic"}},
        {InlineFormat::strike, {"Strike", "format-text-strikethrough-symbolic"}}};
    for (const auto& [format, names] : inlines) {
      // The cast holds because the last argument is true, for which toolButton creates a
      // Gtk::ToggleButton.
      auto* button = static_cast<Gtk::ToggleButton*>(
          toolButton(names.first, names.second, std::string("rich_text.") + inlineName(format), true));
      inlineButtons[format] = button;
      button->signal_toggled().connect([this, format = format] {
        if (!syncing) toggleInline(format);
      });
    }
    divider();
    if (options.headingButton) {
      toolButton("Heading", "format-text-rich-symbolic", "rich_text.heading", false)->signal_clicked().connect([this] {
        toggleLine(LineFormat::heading);
      });
      divider();
    }
    toolButton("OrderedList", "view-list-ordered-symbolic", "rich_text.ordered_list", false)
        ->signal_clicked()
        .connect([this] { toggleLine(LineFormat::ordered); });
    toolButton("BulletList", "view-list-bullet-symbolic", "rich_text.bullet_list", false)
        ->signal_clicked()
        .connect([this] { toggleLine(LineFormat::bullet); });
    toolButton("CheckList", "checkbox-checked-symbolic", "rich_text.check_list", false)
        ->signal_clicked()
        .connect([this] { toggleLine(LineFormat::check); });
    divider();
    if (options.quoteButton) {
      toolButton("Quote", "format-indent-more-symbolic", "rich_text.quote", false)->signal_clicked().connect([this] {
        toggleLine(LineFormat::quote);
      });
      divider();
    }
    auto* link = toolButton("Link", "insert-link-symbolic", "rich_text.link", false);
    linkPopover = Gtk::make_managed<Gtk::Popover>(*link);
    auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    box->set_margin_start(8);
    box->set_margin_end(8);
    box->set_margin_top(8);
    box->set_margin_bottom(8);
    linkField = ui::named<Gtk::Entry>(options.key + "LinkField");
    linkField->set_placeholder_text("https://");
    linkField->set_width_chars(28);
    linkField->get_accessible()->set_name(ui::tr("rich_text.link.address"));
    auto* apply = ui::named<Gtk::Button>(options.key + "LinkApply", ui::tr("rich_text.link.apply"));
    box->pack_start(*linkField, Gtk::PACK_EXPAND_WIDGET);
    box->pack_start(*apply, Gtk::PACK_SHRINK);
    box->show_all();
    linkPopover->add(*box);
    // Shared by the button and the Enter key. A refused address leaves the popover open with the
    // field marked, so that it can be corrected; an accepted one closes it and returns the focus
    // to the text.
    const auto submit = [this] {
      if (applyLink(linkField->get_text())) {
        linkPopover->popdown();
        view->grab_focus();
      } else {
        linkField->get_style_context()->add_class("error");
        linkField->set_tooltip_text(ui::tr("rich_text.link.invalid"));
      }
    };
    apply->signal_clicked().connect(submit);
    linkField->signal_activate().connect(submit);
    // The field is cleared on each opening, or the address and the error mark of an earlier
    // attempt would still show.
    link->signal_clicked().connect([this] {
      linkField->set_text("");
      linkField->get_style_context()->remove_class("error");
      linkField->set_tooltip_text("");
      linkPopover->popup();
      linkField->grab_focus();
    });
  }

  // ---- the document as a delta ----

  std::uint8_t inlineAt(const Gtk::TextIter& at) const {
    // Each InlineFormat value is used as one bit of the mask, the same form that active has, so
    // followCursor can store the result directly.
    std::uint8_t out = 0;
    auto table = buffer->get_tag_table();
    for (InlineFormat format : kInlineFormats)
      if (at.has_tag(table->lookup(inlineName(format)))) out |= static_cast<std::uint8_t>(format);
    return out;
  }

  const std::string* linkAt(const Gtk::TextIter& at) const {
    // The first tag known to links gives the address; format tags are not in that map and are
    // passed over. The pointer leads into the map and is good only until setDelta clears it.
    for (const auto& tag : at.get_tags())
      if (auto found = links.find(tag.operator->()); found != links.end()) return &found->second;
    return nullptr;
  }

  Json attributesAt(const Gtk::TextIter& at) const {
    Json attributes = Json::object();
    const std::uint8_t formats = inlineAt(at);
    for (InlineFormat format : kInlineFormats)
      if (formats & static_cast<std::uint8_t>(format)) attributes[inlineName(format)] = true;
    if (const std::string* link = linkAt(at)) attributes["link"] = *link;
    return attributes;
  }

  static void push(Json& ops, std::string text, Json attributes) {
    if (text.empty()) return;
    // Neighbouring runs with equal attributes become one insert: bold "ab" followed by bold "cd"
    // is stored as bold "abcd". This is needed because toDelta cuts at any tag boundary, even one
    // that makes no difference to the attributes. A newline stays an insert of its own, since its
    // attributes describe the line and not the text.
    if (!ops.empty() && text != "\n") {
      Json& last = ops.back();
      const auto& lastText = last["insert"].get_ref<const std::string&>();
      const Json lastAttributes = last.contains("attributes") ? last["attributes"] : Json::object();
      if (lastText.find('\n') == std::string::npos && lastAttributes == attributes) {
        last["insert"] = lastText + text;
        return;
      }
    }
    Json op{{"insert", std::move(text)}};
    if (!attributes.empty()) op["attributes"] = std::move(attributes);
    ops.push_back(std::move(op));
  }

  Json toDelta() const {
    // Each line gives its runs and then a newline that carries the line format. A bullet line with
    // a bold "Hi" becomes an insert of "Hi" with bold, then an insert of "\n" with list set to
    // bullet. The last line gets its newline too, though the buffer holds none there, so an empty
    // buffer gives a single "\n".
    Json ops = Json::array();
    const int count = buffer->get_line_count();
    for (int line = 0; line < count; ++line) {
      Gtk::TextIter at = buffer->get_iter_at_line(line);
      Gtk::TextIter end = at;
      // On an iterator already at a line's end, forward_to_line_end moves on to the end of the
      // next line. Without this check an empty line would take in the text of the line below.
      if (!end.ends_line()) end.forward_to_line_end();
      while (at.compare(end) < 0) {
        Gtk::TextIter next = at;
        // The empty tag reference stands for any tag, so the step ends where some tag starts or
        // stops and the attributes are the same all through the run. The next boundary may lie
        // past the line's end, hence the cut back to end below.
        next.forward_to_tag_toggle(Glib::RefPtr<Gtk::TextTag>());
        if (next.compare(end) > 0) next = end;
        push(ops, buffer->get_text(at, next, true), attributesAt(at));
        at = next;
      }
      const LineFormat format = line < static_cast<int>(lines.size()) ? lines[line] : LineFormat::none;
      push(ops, "\n", lineAttributes(format));
    }
    return ops;
  }

  void setDelta(const Json& delta) {
    // From here until the flag is cleared the buffer's handlers stay quiet, so loading makes no
    // undo step by itself; callers that want one take the snapshot first.
    restoring = true;
    buffer->set_text("");
    links.clear();
    // Link tags have no name and are made anew for each link. Left in the table, those of the old
    // document would pile up with each load and each undo.
    for (const auto& tag : linkTags) buffer->get_tag_table()->remove(tag);
    linkTags.clear();
    lines.assign(1, LineFormat::none);
    // The segments between newlines, and each newline with its line's format; the final newline ends the
    // last line and adds none after it.
    struct Piece {
      std::string text;
      Json attributes;
    };
    std::vector<Piece> pieces;
    // Input that is no array loads as an empty document, and an entry that is no object or whose
    // insert is not a string is skipped without stopping the rest.
    if (delta.is_array()) {
      for (const Json& op : delta) {
        if (!op.is_object()) continue;
        auto insert = op.find("insert");
        if (insert == op.end() || !insert->is_string()) continue;
        const Json attributes =
            op.contains("attributes") && op["attributes"].is_object() ? op["attributes"] : Json::object();
        const auto& text = insert->get_ref<const std::string&>();
        std::size_t start = 0;
        // Cuts the insert at its newlines: "a\n\nb" gives the pieces "a", "\n", "\n" and "b". Each
        // piece takes the attributes of the whole insert, and no empty piece is made between two
        // newlines.
        while (start < text.size()) {
          const auto newline = text.find('\n', start);
          if (newline == std::string::npos) {
            pieces.push_back({text.substr(start), attributes});
            break;
          }
          if (newline > start) pieces.push_back({text.substr(start, newline - start), attributes});
          pieces.push_back({"\n", attributes});
          start = newline + 1;
        }
      }
    }
    if (!pieces.empty() && pieces.back().text == "\n") {
      lines.back() = lineFormatOf(pieces.back().attributes);
      pieces.pop_back();
    }
    auto table = buffer->get_tag_table();
    for (const Piece& piece : pieces) {
      if (piece.text == "\n") {
        lines.back() = lineFormatOf(piece.attributes);
        buffer->insert(buffer->end(), "\n");
        lines.push_back(LineFormat::none);
        continue;
      }
      std::vector<Glib::RefPtr<Gtk::TextTag>> tags;
      for (InlineFormat format : kInlineFormats) {
        auto value = piece.attributes.find(inlineName(format));
        // Only a true boolean sets the format; false, null or a string leaves the text without it.
        if (value != piece.attributes.end() && value->is_boolean() && value->get<bool>())
          tags.push_back(table->lookup(inlineName(format)));
      }
      // The address is checked again on loading, as a delta may come from elsewhere than
      // applyLink. A refused one keeps its text without the link, and that includes an address
      // without a scheme such as "/help".
      if (auto link = piece.attributes.find("link");
          link != piece.attributes.end() && link->is_string() && isSafeLinkAddress(link->get_ref<const std::string&>()))
        tags.push_back(linkTag(link->get_ref<const std::string&>()));
      if (tags.empty())
        buffer->insert(buffer->end(), piece.text);
      else
        buffer->insert_with_tags(buffer->end(), piece.text, tags);
    }
    refreshLines(0, buffer->get_line_count() - 1);
    buffer->place_cursor(buffer->end());
    restoring = false;
    active = 0;  // a new document starts plain; the text before the cursor decides from there
    // Called by hand because the cursor was placed while restoring was set, when the mark handler
    // ignores it.
    followCursor();
  }

  Glib::RefPtr<Gtk::TextTag> linkTag(const std::string& address) {
    // One tag is made per link, even for an address already in use. It must be in the table before
    // it is applied, in links for linkAt to find the address, and in linkTags to be removed later.
    auto tag = Gtk::TextTag::create();
    // The colour is read from the theme when the link is made, so existing links keep theirs if
    // the theme changes.
    tag->property_foreground_rgba() = view->get_style_context()->get_color(Gtk::STATE_FLAG_LINK);
    tag->property_underline() = Pango::UNDERLINE_SINGLE;
    buffer->get_tag_table()->add(tag);
    links[tag.operator->()] = address;
    linkTags.push_back(tag);
    return tag;
  }

  // ---- keeping the line formats and the typed formats ----

  void snapshot(bool typed) {
    if (restoring) return;
    if (typed && typing) return;  // joins the running word
    // Typing "cat dog" stores a state before "c", before the space and before "d", while the other
    // letters join the word they belong to. Three undo steps then take away "dog", the space and
    // "cat".
    typing = typed;
    // Callers must come here before they change anything, because what is stored is the document
    // as it stands now.
    undoStack.push_back(toDelta());
    while (undoStack.size() > options.undoLimit) undoStack.pop_front();
    // After a new change the undone states no longer follow from the current document, so they
    // can't be redone.
    redoStack.clear();
  }

  void beforeInsert(const Gtk::TextIter& at, const Glib::ustring& text) {
    if (restoring) return;
    // One character that is not white space counts as typing. White space, a newline or a longer
    // paste gets an undo step of its own.
    const bool typed = text.size() == 1 && !Glib::Unicode::isspace(text[0]);
    snapshot(typed);
    const int line = at.get_line();
    int newlines = 0;
    for (auto c : text)
      if (c == '\n') ++newlines;
    if (newlines && line < static_cast<int>(lines.size()))
      lines.insert(lines.begin() + line + 1, static_cast<std::size_t>(newlines), lines[line]);
    else if (newlines)
      lines.resize(lines.size() + static_cast<std::size_t>(newlines), LineFormat::none);
  }

  void afterInsert(const Gtk::TextIter& end, const Glib::ustring& text) {
    if (restoring) return;
    Gtk::TextIter start = end;
    // Both the iterator and Glib::ustring count characters and not bytes, so accented letters
    // don't shift the range.
    start.backward_chars(static_cast<int>(text.size()));
    auto table = buffer->get_tag_table();
    // Text inserted inside a tagged range takes on its tags, so a format that is off has to be
    // removed and not just left out. Link tags are not touched: what is typed inside a link
    // becomes part of it.
    for (InlineFormat format : kInlineFormats) {
      auto tag = table->lookup(inlineName(format));
      if (active & static_cast<std::uint8_t>(format))
        buffer->apply_tag(tag, start, end);
      else
        buffer->remove_tag(tag, start, end);
    }
    refreshLines(start.get_line(), end.get_line());
  }

  void beforeErase(const Gtk::TextIter& from, const Gtk::TextIter& to) {
    if (restoring) return;
    snapshot(false);
    typing = false;
    const int first = from.get_line();
    const int last = to.get_line();
    if (last > first && last < static_cast<int>(lines.size()))
      lines.erase(lines.begin() + first + 1, lines.begin() + last + 1);
  }

  void refreshLines(int first, int last) {
    auto table = buffer->get_tag_table();
    for (int line = std::max(first, 0); line <= last && line < buffer->get_line_count(); ++line) {
      Gtk::TextIter start = buffer->get_iter_at_line(line);
      Gtk::TextIter end = start;
      // This reaches the start of the next line, so the line's newline is tagged as well; on the
      // last line it stops at the end of the buffer.
      end.forward_line();
      for (LineFormat format : kLineFormats) buffer->remove_tag(table->lookup(lineTagName(format)), start, end);
      const LineFormat format = line < static_cast<int>(lines.size()) ? lines[line] : LineFormat::none;
      if (const char* name = lineTagName(format)) buffer->apply_tag(table->lookup(name), start, end);
    }
    // The list marks are painted by drawMarks and are no part of the text. A change on one line
    // can also renumber the lines below it, so the whole view is drawn again.
    view->queue_draw();
  }

  // The typed formats follow the text before the cursor, and the buttons show them.
  void followCursor() {
    Gtk::TextIter at = buffer->get_iter_at_mark(buffer->get_insert());
    // Typing after a bold word goes on in bold. At the start of a line the character after the
    // cursor decides instead, as the one before it belongs to another line.
    if (!at.starts_line()) at.backward_char();
    // In an empty document the toggled formats wait for the first character.
    if (buffer->size() > 0) active = inlineAt(at);
    syncButtons();
  }

  void syncButtons() {
    // set_active makes a button emit toggled, as a click does. Without the flag, moving the cursor
    // into bold text would call toggleInline and change the formatting.
    syncing = true;
    for (auto& [format, button] : inlineButtons) button->set_active(active & static_cast<std::uint8_t>(format));
    syncing = false;
  }

  // ---- the commands ----

  void toggleInline(InlineFormat format) {
    const auto bit = static_cast<std::uint8_t>(format);
    Gtk::TextIter from, to;
    if (buffer->get_selection_bounds(from, to)) {
      auto tag = buffer->get_tag_table()->lookup(inlineName(format));
      // Removed when the whole selection has it, applied otherwise.
      Gtk::TextIter toggle = from;
      // From the start of the selection the iterator runs to where the tag ends. If "ab" of a
      // selected "abcd" is bold, it stops at 2, before the end at 4, so the tag is applied to all
      // four characters; a second call finds it on the whole and removes it.
      const bool whole = from.has_tag(tag) && (toggle.forward_to_tag_toggle(tag), toggle.compare(to) >= 0);
      // Has to come before restoring is set, since snapshot does nothing while it is.
      snapshot(false);
      restoring = true;
      if (whole)
        buffer->remove_tag(tag, from, to);
      else
        buffer->apply_tag(tag, from, to);
      restoring = false;
      active = whole ? static_cast<std::uint8_t>(active & ~bit) : static_cast<std::uint8_t>(active | bit);
    } else {
      // With no selection only the formats of the next typed text change. Ending the typing run
      // gives that text an undo step of its own.
      active ^= bit;
      typing = false;
    }
    syncButtons();
    view->grab_focus();
  }

  void toggleLine(LineFormat format) {
    Gtk::TextIter from, to;
    // Without a selection both iterators are set to the cursor, so the command then works on the
    // cursor's line and the return value isn't needed.
    buffer->get_selection_bounds(from, to);
    const int first = from.get_line();
    const int last = to.get_line();
    // The format is removed only when all the selected lines have it. For lines bullet and none,
    // the first bullet command makes both bullets and the second clears both.
    bool all = true;
    for (int line = first; line <= last && line < static_cast<int>(lines.size()); ++line)
      all = all && lines[line] == format;
    snapshot(false);
    for (int line = first; line <= last && line < static_cast<int>(lines.size()); ++line)
      lines[line] = all ? LineFormat::none : format;
    refreshLines(first, last);
    view->grab_focus();
  }

  bool applyLink(const std::string& address) {
    // Refused before the snapshot, so a bad address changes neither the document nor the undo
    // history.
    if (!isSafeLinkAddress(address)) return false;
    Gtk::TextIter from, to;
    snapshot(false);
    restoring = true;
    if (buffer->get_selection_bounds(from, to)) {
      // Earlier links are taken off the range first, otherwise a character could carry two link
      // tags and linkAt would report just one of them.
      for (const auto& tag : linkTags) buffer->remove_tag(tag, from, to);
      buffer->apply_tag(linkTag(address), from, to);
    } else {
      // With nothing selected the address itself is inserted as the link's text. The insert
      // handlers are off at this point, so the snapshot above remains the only undo step.
      buffer->insert_with_tag(buffer->get_iter_at_mark(buffer->get_insert()), address, linkTag(address));
    }
    restoring = false;
    return true;
  }

  void restore(const Json& delta) {
    setDelta(delta);
    // The next typed character must start a new snapshot, or it would join a word typed before the
    // undo and could not be undone by itself.
    typing = false;
  }

  void undo() {
    if (undoStack.empty()) return;
    // The current document is saved before it is replaced. It is pushed directly because snapshot
    // would clear the redo stack.
    redoStack.push_back(toDelta());
    Json previous = std::move(undoStack.back());
    undoStack.pop_back();
    restore(previous);
  }

  void redo() {
    if (redoStack.empty()) return;
    // The mirror of undo; here too snapshot is avoided, as it would drop the remaining redo
    // states.
    undoStack.push_back(toDelta());
    Json next = std::move(redoStack.back());
    redoStack.pop_back();
    restore(next);
  }

  // List marks in the left margin, and the placeholder while empty.
  bool drawMarks(const Cairo::RefPtr<Cairo::Context>& cr) {
    auto context = view->get_style_context();
    const Gdk::RGBA colour = context->get_color(view->get_state_flags());
    // The placeholder is only painted, at half opacity, and never enters the buffer, so isEmpty
    // and toDelta don't see it.
    if (buffer->size() == 0 && !options.placeholder.empty()) {
      auto layout = view->create_pango_layout(options.placeholder);
      int x = 0, y = 0;
      view->buffer_to_window_coords(Gtk::TEXT_WINDOW_WIDGET, view->get_left_margin(), view->get_top_margin(), x, y);
      cr->set_source_rgba(colour.get_red(), colour.get_green(), colour.get_blue(), 0.5);
      cr->move_to(x, y);
      layout->show_in_cairo_context(cr);
      return false;
    }
    int number = 0;
    for (int line = 0; line < static_cast<int>(lines.size()) && line < buffer->get_line_count(); ++line) {
      const LineFormat format = lines[line];
      // The number counts ordered lines in a row and starts again after any other line: ordered,
      // ordered, none, ordered is drawn as 1, 2, no mark, 1.
      number = format == LineFormat::ordered ? number + 1 : 0;
      if (format != LineFormat::bullet && format != LineFormat::ordered && format != LineFormat::check) continue;
      Gtk::TextIter at = buffer->get_iter_at_line(line);
      int top = 0, height = 0;
      view->get_line_yrange(at, top, height);
      int x = 0, y = 0;
      // With the view's margin of 8 the mark starts at 16, inside the left margin of 28 that the
      // list tags give the text. The conversion makes it scroll along with its line.
      view->buffer_to_window_coords(Gtk::TEXT_WINDOW_WIDGET, view->get_left_margin() + 8, top, x, y);
      const std::string mark = format == LineFormat::bullet  ? "•"
                               : format == LineFormat::check ? "☐"
                                                             : std::to_string(number) + ".";
      auto layout = view->create_pango_layout(mark);
      cr->set_source_rgba(colour.get_red(), colour.get_green(), colour.get_blue(), colour.get_alpha());
      cr->move_to(x, y);
      layout->show_in_cairo_context(cr);
    }
    return false;
  }
};

RichTextEditor::RichTextEditor(RichTextEditorOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}
RichTextEditor::~RichTextEditor() = default;

Gtk::Widget& RichTextEditor::toolbar() { return *impl_->toolbar; }
Gtk::Widget& RichTextEditor::area() { return *impl_->area; }
Gtk::TextView& RichTextEditor::textView() { return *impl_->view; }
Json RichTextEditor::toDelta() const { return impl_->toDelta(); }
void RichTextEditor::setDelta(const Json& delta, bool undoable) {
  // The snapshot must be taken while the old document is still there. Without it the load adds no
  // undo step and leaves both stacks as they are.
  if (undoable) impl_->snapshot(false);
  impl_->setDelta(delta);
}
// Counts characters, so a single blank line counts as empty even with a list format, while two
// blank lines do not because of the newline between them.
bool RichTextEditor::isEmpty() const { return impl_->buffer->size() == 0; }
// The lone newline stands for one blank line without a format. The call is undoable, so the
// cleared text can be brought back.
void RichTextEditor::clear() { setDelta(Json::array({Json{{"insert", "\n"}}}), true); }
void RichTextEditor::insertAtStart(const std::string& text) {
  auto& buffer = impl_->buffer;
  auto at = buffer->begin();
  // The ordinary insert handlers run here, so the text gets the active inline formats and goes
  // through the undo snapshot as typed text does.
  buffer->insert(at, text);
  // The offset counts characters, so the length is taken from a Glib::ustring: "é" is one
  // character but two bytes, and a byte count would put the cursor too far.
  buffer->place_cursor(buffer->get_iter_at_offset(static_cast<int>(Glib::ustring(text).size())));
}
void RichTextEditor::toggleInline(InlineFormat format) { impl_->toggleInline(format); }
void RichTextEditor::toggleLine(LineFormat format) { impl_->toggleLine(format); }
bool RichTextEditor::applyLink(const std::string& address) { return impl_->applyLink(address); }
void RichTextEditor::undo() { impl_->undo(); }
void RichTextEditor::redo() { impl_->redo(); }
bool RichTextEditor::canUndo() const { return !impl_->undoStack.empty(); }
bool RichTextEditor::canRedo() const { return !impl_->redoStack.empty(); }

}  // namespace ulvi::rich_text
