/*
 * Builds a read-only text view from a document in one pass and reports the size its text needs.
 * bounded() first cuts the document; fill() then writes it into the text buffer under tags, and on
 * the way records a Measured for each block and the address behind each link tag. The size
 * requests lay those records out again with Pango, so the looks set on the tags and the ones
 * repeated in measure() have to agree. A click goes to onRelease(), which finds the address
 * through the tags under the pointer.
 */
#include "ulvi_common/presentation/rich_text/view/rich_text_view.h"

#include <atkmm/object.h>
#include <glibmm/markup.h>
#include <gtkmm/textbuffer.h>
#include <gtkmm/texttag.h>
#include <gtkmm/texttagtable.h>
#include <gtkmm/textview.h>

#include <algorithm>
#include <map>
#include <vector>

#include "ulvi_common/presentation/rich_text/rich_document.h"
#include "ulvi_common/utils/label_text.h"

namespace ulvi::rich_text {

namespace {

// Counts UTF-8 characters by skipping continuation bytes, those of the form 10xxxxxx. "é" is the
// bytes C3 A9: the first counts, the second does not, so the result is 1.
std::size_t characters(std::string_view text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The document as the view shows it: its texts, all told, cut to a message body's length and with a break
// opportunity in every long run (a message is outside text, and its layout is the main loop's).
RichDocument bounded(const RichDocument& document) {
  RichDocument out;
  std::size_t left = ulvi::kBodyTextMax;
  for (const RichBlock& block : document.blocks) {
    // A block without runs takes nothing from the budget, so empty blocks are kept as long as some
    // of it is left.
    if (left == 0) break;
    RichBlock kept = block;
    kept.runs.clear();
    for (const TextRun& run : block.runs) {
      if (left == 0) break;
      TextRun cut = run;
      cut.text = ulvi::bodyText(run.text, left);
      // The length taken off is that of the run as it came, since the cut text may hold added
      // break opportunities. With 10 left and a run of 25, min() takes 10 and leaves 0, which ends
      // both loops; without it the unsigned count would wrap round to a huge budget.
      left -= std::min(left, characters(run.text));
      kept.runs.push_back(std::move(cut));
    }
    out.blocks.push_back(std::move(kept));
  }
  return out;
}

class RichTextViewWidget final : public Gtk::TextView {
 public:
  // The order matters: the named tags must be in the table before fill() looks them up, and the
  // accessible name can be read only once fill() has put the text in the buffer.
  RichTextViewWidget(const RichDocument& document, RichTextViewOptions options) : options_(std::move(options)) {
    set_editable(false);
    set_cursor_visible(false);
    set_wrap_mode(Gtk::WRAP_WORD_CHAR);
    set_can_focus(true);
    get_style_context()->add_class("rich-text-view");
    auto buffer = get_buffer();
    auto table = buffer->get_tag_table();
    // GTK gives a tag added later the higher priority, so the order of these calls decides where
    // two tags set the same property. List and link tags rank above them all, as fill() adds them
    // on demand.
    const auto add = [&](const char* name) {
      auto tag = Gtk::TextTag::create(name);
      table->add(tag);
      return tag;
    };
    add("bold")->property_weight() = Pango::WEIGHT_BOLD;
    add("italic")->property_style() = Pango::STYLE_ITALIC;
    add("underline")->property_underline() = Pango::UNDERLINE_SINGLE;
    add("strike")->property_strikethrough() = true;
    add("code")->property_family() = "monospace";
    add("pre")->property_family() = "monospace";
    auto quote = add("quote");
    quote->property_left_margin() = 16;
    quote->property_style() = Pango::STYLE_ITALIC;
    for (int level = 1; level <= 6; ++level) {
      auto heading = add(("h" + std::to_string(level)).c_str());
      heading->property_weight() = Pango::WEIGHT_BOLD;
      // Levels 4 to 6 keep the normal size and stand out by weight alone. measure() repeats these
      // factors; changed in one place only, headings would be given the wrong height.
      heading->property_scale() = level <= 1 ? 1.4 : level == 2 ? 1.25 : level == 3 ? 1.1 : 1.0;
    }
    auto spacing = add("block");
    spacing->property_pixels_below_lines() = options_.paragraphSpacing;
    fill(bounded(document));
    // The message itself is what a screen reader (and a test) reads of the view.
    get_accessible()->set_name(get_buffer()->get_text());
    // False connects the handler ahead of the text view's own, so that a click on a link can be
    // taken first.
    signal_button_release_event().connect(sigc::mem_fun(*this, &RichTextViewWidget::onRelease), false);
  }

 private:
  // What a block measures: its text with the looks that change its size, its left margin, its space below.
  struct Measured {
    std::string markup;
    double scale = 1.0;
    int indent = 0;
    int below = 0;
  };
  // Size requests are const while making a layout is not, hence the const_cast; the view itself is
  // not changed.
  Glib::RefPtr<Pango::Layout> layoutOf(const Measured& block) const {
    auto layout = const_cast<RichTextViewWidget*>(this)->create_pango_layout("");
    layout->set_markup(block.markup);
    if (block.scale != 1.0) {
      auto attributes = layout->get_attributes();
      // Joins the attributes that came from the markup and, with its default range, covers the
      // whole text.
      auto scale = Pango::Attribute::create_attr_scale(block.scale);
      attributes.insert(scale);
      layout->set_attributes(attributes);
    }
    return layout;
  }
  static constexpr int kSlack = 4;  // the cursor's column and rounding
  static constexpr int kMinimumWidth = 80;

  // One tag serves all items of a depth and is made at its first use. Depth 0 gives a margin of 12
  // and depth 2 one of 48; measure() uses the same formula for its indent.
  Glib::RefPtr<Gtk::TextTag> listTag(int depth) {
    auto table = get_buffer()->get_tag_table();
    const std::string name = "list" + std::to_string(depth);
    if (auto tag = table->lookup(name)) return tag;
    auto tag = Gtk::TextTag::create(name);
    tag->property_left_margin() = 12 + 18 * depth;
    table->add(tag);
    return tag;
  }

  Glib::RefPtr<Gtk::TextTag> linkTag(const std::string& address) {
    auto tag = Gtk::TextTag::create();
    // The theme's link colour, as the labels' links use it.
    Gdk::RGBA colour = get_style_context()->get_color(Gtk::STATE_FLAG_LINK);
    tag->property_foreground_rgba() = colour;
    tag->property_underline() = Pango::UNDERLINE_SINGLE;
    get_buffer()->get_tag_table()->add(tag);
    // Each linked run has its own nameless tag, even when two share an address. The raw pointer
    // can serve as key because the tag table holds a reference to the tag.
    links_[tag.operator->()] = address;
    return tag;
  }

  void fill(const RichDocument& document) {
    auto buffer = get_buffer();
    auto table = buffer->get_tag_table();
    for (std::size_t i = 0; i < document.blocks.size(); ++i) {
      const RichBlock& block = document.blocks[i];
      std::vector<Glib::RefPtr<Gtk::TextTag>> blockTags{table->lookup("block")};
      switch (block.kind) {
        case BlockKind::heading:
          blockTags.push_back(table->lookup("h" + std::to_string(std::clamp(block.headingLevel, 1, 6))));
          break;
        case BlockKind::quote:
          blockTags.push_back(table->lookup("quote"));
          break;
        case BlockKind::preformatted:
          blockTags.push_back(table->lookup("pre"));
          break;
        case BlockKind::listItem:
          blockTags.push_back(listTag(block.depth));
          break;
        case BlockKind::paragraph:
          break;
      }
      // Kept as an offset because inserting text invalidates iterators; a fresh one is made from
      // it when the block is complete.
      const int start = buffer->end().get_offset();
      measured_.push_back(measure(block));
      if (block.kind == BlockKind::listItem)
        buffer->insert(buffer->end(), block.ordered ? std::to_string(block.number) + ". " : "• ");
      for (const TextRun& run : block.runs) {
        std::vector<Glib::RefPtr<Gtk::TextTag>> tags;
        if (run.bold) tags.push_back(table->lookup("bold"));
        if (run.italic) tags.push_back(table->lookup("italic"));
        if (run.underline) tags.push_back(table->lookup("underline"));
        if (run.strike) tags.push_back(table->lookup("strike"));
        if (run.code) tags.push_back(table->lookup("code"));
        if (run.link) tags.push_back(linkTag(*run.link));
        if (tags.empty())
          buffer->insert(buffer->end(), run.text);
        else
          buffer->insert_with_tags(buffer->end(), run.text, tags);
      }
      // Goes between blocks only, so "a" and "b" become two lines with no empty one after them. It
      // is inserted before the block's tags are applied, so it carries them too.
      if (i + 1 < document.blocks.size()) buffer->insert(buffer->end(), "\n");
      const auto from = buffer->get_iter_at_offset(start);
      for (const auto& tag : blockTags)
        if (tag) buffer->apply_tag(tag, from, buffer->end());
    }
  }

  // The block as Pango markup with the sizes and weights its tags give it (for measuring only; the view draws
  // the buffer).
  Measured measure(const RichBlock& block) const {
    // Underline, strike-through and links are left out as they do not change the size. The text is
    // escaped before it is wrapped: a bold code run "a<b" becomes "<b><tt>a&lt;b</tt></b>".
    Measured out;
    out.below = options_.paragraphSpacing;
    std::string text;
    if (block.kind == BlockKind::listItem) text = block.ordered ? std::to_string(block.number) + ". " : "• ";
    for (const TextRun& run : block.runs) {
      std::string piece = Glib::Markup::escape_text(run.text);
      if (run.code || block.kind == BlockKind::preformatted) piece = "<tt>" + piece + "</tt>";
      if (run.italic || block.kind == BlockKind::quote) piece = "<i>" + piece + "</i>";
      if (run.bold || block.kind == BlockKind::heading) piece = "<b>" + piece + "</b>";
      text += piece;
    }
    if (block.kind == BlockKind::heading) {
      const int level = std::clamp(block.headingLevel, 1, 6);
      out.scale = level <= 1 ? 1.4 : level == 2 ? 1.25 : level == 3 ? 1.1 : 1.0;
    }
    if (block.kind == BlockKind::quote) out.indent = 16;
    if (block.kind == BlockKind::listItem) out.indent = 12 + 18 * block.depth;
    // A block without runs is measured as one space, which gives it the height of a line.
    out.markup = text.empty() ? std::string(" ") : text;
    return out;
  }

  bool onRelease(GdkEventButton* event) {
    // False leaves the event to the text view's own handling, which selection relies on.
    if (event->button != 1 || !options_.onLink) return false;
    auto buffer = get_buffer();
    Gtk::TextIter from, to;
    if (buffer->get_selection_bounds(from, to)) return false;  // a drag that selected text
    int x = 0, y = 0;
    // The event's position is relative to the widget, while the text is looked up in buffer
    // coordinates, which differ once the view is scrolled.
    window_to_buffer_coords(Gtk::TEXT_WINDOW_WIDGET, static_cast<int>(event->x), static_cast<int>(event->y), x, y);
    Gtk::TextIter at;
    get_iter_at_location(at, x, y);
    for (const auto& tag : at.get_tags()) {
      auto found = links_.find(tag.operator->());
      if (found != links_.end()) {
        options_.onLink(found->second);
        return true;
      }
    }
    return false;
  }

  // A text view asks for the size of its last layout: laid out first at one width and then given another, a
  // bubble kept its first width and the height of its first lines, and cut off the rest. It asks here for what
  // its blocks need at the width it is offered, measured as it draws them.
  Gtk::SizeRequestMode get_request_mode_vfunc() const override { return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH; }

  // The natural width is that of the widest block on unwrapped lines. Blocks of 200 and of 150
  // with an indent of 30 give max(200, 180) + 4 = 204, and a minimum of 80; a text narrower than
  // 80 asks for its own width as minimum.
  void get_preferred_width_vfunc(int& minimum, int& natural) const override {
    natural = 0;
    for (const auto& block : measured_) {
      auto layout = layoutOf(block);
      int w = 0, h = 0;
      layout->get_pixel_size(w, h);
      natural = std::max(natural, w + block.indent);
    }
    natural += kSlack;
    minimum = std::min(natural, kMinimumWidth);
  }

  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override {
    natural = 0;
    for (const auto& block : measured_) {
      auto layout = layoutOf(block);
      layout->set_wrap(Pango::WRAP_WORD_CHAR);
      // At a width of 200 an item of depth 1 wraps at 200 - 30 - 4 = 166 pixels, given in Pango
      // units. max() keeps the width positive, as Pango does not wrap to a negative one.
      layout->set_width(std::max(1, width - block.indent - kSlack) * PANGO_SCALE);
      int w = 0, h = 0;
      layout->get_pixel_size(w, h);
      natural += h + block.below;
    }
    natural += kSlack;
    // Equal to the natural height, so that a container cannot squeeze lines away.
    minimum = natural;
  }

  // Without a width to go by, the height is the one at the natural width.
  void get_preferred_height_vfunc(int& minimum, int& natural) const override {
    int least = 0, wide = 0;
    get_preferred_width_vfunc(least, wide);
    get_preferred_height_for_width_vfunc(wide, minimum, natural);
  }

  void get_preferred_width_for_height_vfunc(int, int& minimum, int& natural) const override {
    get_preferred_width_vfunc(minimum, natural);
  }

  RichTextViewOptions options_;
  std::map<const Gtk::TextTag*, std::string> links_;
  // One entry per block in document order, filled once by fill(); the size requests read this and
  // not the buffer.
  std::vector<Measured> measured_;
};

}  // namespace

// The document is read only while the view is built, so the caller need not keep it afterwards.
Gtk::Widget* makeRichTextView(const std::string& key, const RichDocument& document, RichTextViewOptions options) {
  auto* view = Gtk::make_managed<RichTextViewWidget>(document, std::move(options));
  view->set_name(key);
  return view;
}

}  // namespace ulvi::rich_text
