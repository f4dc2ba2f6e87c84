// TimeDropdownField: a read-only time field with a list of the half-hour times under it.
#include <gtkmm/adjustment.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/popover.h>
#include <gtkmm/scrolledwindow.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "ulvi_common/presentation/ui/cached_svg_icons.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/widgets/time_schedule/time_options.h"
#include "ulvi_common/presentation/widgets/time_schedule/time_schedule_editor.h"

namespace ulvi::schedule {

namespace {

// Used both as the rows' minimum height and in the scroll offset: the two have to agree, or the
// current time is not centred.
constexpr int kRowHeight = 48;
constexpr int kListHeight = 200;
constexpr std::uint32_t kIconColor = 0xFF102444;

// A button showing the chosen time, with a popover holding the list. `open_` is the state the
// arrow and content() follow; toggle(), a selection and the popover's own closing all bring it up
// to date. The chosen time is held twice, as the label's text and as `options_.value`, and
// select() changes both together.
class TimeDropdownField final : public Gtk::Box {
 public:
  TimeDropdownField(std::string key, TimeDropdownFieldOptions options)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 4), key_(std::move(key)), options_(std::move(options)) {
    set_name(key_);
    get_style_context()->add_class("time-dropdown-field");
    auto* label = Gtk::make_managed<Gtk::Label>(options_.label);
    label->set_halign(Gtk::ALIGN_START);
    label->get_style_context()->add_class("field-label");
    button_ = ui::named<Gtk::Button>(key_ + "Button");
    button_->get_style_context()->add_class("time-field");
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    row->pack_start(*icon("assets/icons/v2/schedule_clock.svg"), Gtk::PACK_SHRINK);
    text_ = ui::named<Gtk::Label>(key_ + "Text", formatDayTime(options_.value));
    text_->set_halign(Gtk::ALIGN_START);
    row->pack_start(*text_, Gtk::PACK_EXPAND_WIDGET);
    arrow_ = Gtk::make_managed<Gtk::Image>();
    row->pack_end(*arrow_, Gtk::PACK_SHRINK);
    button_->add(*row);
    pack_start(*label, Gtk::PACK_SHRINK);
    pack_start(*button_, Gtk::PACK_SHRINK);
    label->set_mnemonic_widget(*button_);
    showArrow();

    popover_.set_relative_to(*button_);
    popover_.set_position(Gtk::POS_BOTTOM);
    popover_.get_style_context()->add_class("time-list");
    scrolled_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    scrolled_.set_max_content_height(kListHeight);
    scrolled_.set_propagate_natural_height(true);
    popover_.add(scrolled_);
    scope_.connect(button_->signal_clicked(), [this] { toggle(); });
    // The popover also closes by itself, on a press outside or Escape, without passing through
    // toggle(). After a toggle() or a selection this merely repeats what they have set.
    scope_.connect(popover_.signal_closed(), [this] {
      open_ = false;
      showArrow();
    });
    show_all();
  }
  // The connections go first, so that the popdown cannot call the closed handler on a field being
  // destroyed.
  ~TimeDropdownField() override {
    scope_.release();
    popover_.popdown();
  }

  bool isOpen() const { return open_; }
  // Null while closed, even though the list is kept after its first opening.
  Gtk::Widget* content() { return open_ ? list_ : nullptr; }

  void toggle() {
    if (open_) {
      // The popover may take a moment to disappear, so the state and the arrow are set at once
      // instead of waiting for its closed signal.
      popover_.popdown();
      open_ = false;
      showArrow();
    } else {
      openList();
    }
  }

 private:
  static Gtk::Image* icon(std::string_view asset) {
    return Gtk::make_managed<Gtk::Image>(ui::CachedSvgIcons::instance().pixbuf(asset, 20, kIconColor));
  }

  void showArrow() {
    arrow_->set(ui::CachedSvgIcons::instance().pixbuf(
        open_ ? "assets/icons/v2/arrow_top.svg" : "assets/icons/v2/arrow_bottom.svg", 20, kIconColor));
  }

  void openList() {
    const auto& options = timeOptions();
    if (!list_) {
      // Made on the first opening only: most fields are never opened.
      list_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
      list_->set_margin_top(8);
      list_->set_margin_bottom(8);
      for (std::size_t i = 0; i < options.size(); ++i) {
        auto* option = ui::named<Gtk::Button>(key_ + "Option:" + std::to_string(i), options[i]);
        option->set_relief(Gtk::RELIEF_NONE);
        option->set_size_request(-1, kRowHeight);
        if (auto* text = dynamic_cast<Gtk::Label*>(option->get_child())) text->set_halign(Gtk::ALIGN_START);
        option->get_style_context()->add_class("time-option");
        // The text is captured by value, so the slot does not depend on the loop.
        scope_.connect(option->signal_clicked(), [this, text = options[i]] { select(text); });
        list_->pack_start(*option, Gtk::PACK_SHRINK);
        rows_.push_back(option);
      }
      scrolled_.add(*list_);
    }
    // The highlight is set anew on each opening, since the rows are reused. It compares texts, so
    // at 00:00 both the first and the last row are marked; a time off the half hour, such as
    // 09:10, marks none.
    const std::string current = text_->get_text();
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      auto style = rows_[i]->get_style_context();
      if (options[i] == current) {
        style->add_class("time-option-current");
      } else {
        style->remove_class("time-option-current");
      }
    }
    // The list is as wide as the button, but at least 120, which also covers a button that has no
    // allocation yet.
    scrolled_.set_size_request(std::max(button_->get_allocated_width(), 120), -1);
    // For 12:00 the index is 24 of 49 and the offset 24 * 48 - 100 + 24 = 1076. It is asked for
    // before the popover shows, so on the first opening it usually has to wait in scrollTo().
    scrollTo(initialScrollOffset(currentTimeIndex(options_.value), options.size(), kRowHeight, kListHeight));
    popover_.show_all();
    popover_.popup();
    open_ = true;
    showArrow();
  }

  // The adjustment knows its range only once the list has its size: the offset is applied when it can be.
  void scrollTo(double offset) {
    // A wait left from an earlier opening would otherwise apply its old offset later.
    scrollOnce_.disconnect();
    auto adjustment = scrolled_.get_vadjustment();
    // An adjustment clamps its value to upper minus page size: setting 1076 while that range is
    // still 0 would leave the list at the top. An offset of 0 passes at once.
    if (adjustment->get_upper() - adjustment->get_page_size() >= offset) {
      adjustment->set_value(offset);
      return;
    }
    // Stays connected through the changes that are still too small, then disconnects itself, so
    // that later size changes do not undo the user's scrolling.
    scrollOnce_ = adjustment->signal_changed().connect([this, offset] {
      auto a = scrolled_.get_vadjustment();
      if (a->get_upper() - a->get_page_size() < offset) return;
      a->set_value(offset);
      scrollOnce_.disconnect();
    });
    scope_.keep(scrollOnce_);
  }

  void select(const std::string& text) {
    const auto time = parseDayTime(text);
    // A text that is no time changes nothing and leaves the list open.
    if (!time) return;
    text_->set_text(text);
    options_.value = *time;
    popover_.popdown();
    open_ = false;
    showArrow();
    // Last: the caller may build the editor again, this field included.
    auto changed = options_.onChanged;
    // Called through a local copy, because the callback may destroy this field and `options_` with
    // it. No member may be touched after this line.
    if (changed) changed(*time);
  }

  std::string key_;
  TimeDropdownFieldOptions options_;
  Gtk::Button* button_ = nullptr;
  Gtk::Label* text_ = nullptr;
  Gtk::Image* arrow_ = nullptr;
  Gtk::Popover popover_;
  Gtk::ScrolledWindow scrolled_;
  Gtk::Box* list_ = nullptr;  // managed, inside the scrolled window
  std::vector<Gtk::Button*> rows_;
  bool open_ = false;
  sigc::connection scrollOnce_;
  ui::Scope scope_;  // last
};

}  // namespace

Gtk::Widget* timeDropdownField(std::string_view key, TimeDropdownFieldOptions options) {
  return Gtk::make_managed<TimeDropdownField>(std::string(key), std::move(options));
}

bool isTimeListOpen(Gtk::Widget& field) {
  // A widget of another type counts as closed; the two functions below likewise do nothing or give
  // null for it.
  auto* f = dynamic_cast<TimeDropdownField*>(&field);
  return f && f->isOpen();
}

void toggleTimeList(Gtk::Widget& field) {
  if (auto* f = dynamic_cast<TimeDropdownField*>(&field)) f->toggle();
}

Gtk::Widget* timeListContent(Gtk::Widget& field) {
  auto* f = dynamic_cast<TimeDropdownField*>(&field);
  return f ? f->content() : nullptr;
}

}  // namespace ulvi::schedule
