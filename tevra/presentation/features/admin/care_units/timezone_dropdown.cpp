/*
 * Builds a searchable time zone picker from a text field, an arrow button and a list that folds
 * out below them. One row per offered zone is made at construction; typing then only re-sorts and
 * filters the rows, and a pick reports the zone, writes it into the field and closes the list. The
 * tick moves only when the owner calls setTimezoneDropdownSelected, so the owner holds the real
 * choice. Three flags steer the events: open_ for the list, writing_ for text set by code, and
 * returning_ for focus given back after a keyboard pick.
 */
#include "tevra/presentation/features/admin/care_units/timezone_dropdown.h"

#include <atkmm/object.h>
#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/listbox.h>
#include <gtkmm/listboxrow.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>
#include <gtkmm/window.h>

#include <map>
#include <stdexcept>
#include <utility>

#include "tevra/presentation/features/admin/care_units/model/timezone_order.h"
#include "ulvi_common/presentation/ui/cached_svg_icons.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/presentation/ui/ui_kit.h"
#include "ulvi_common/presentation/widgets/karvo_text_field.h"

namespace tevra::admin::care_units {
namespace {

constexpr std::uint32_t kTeal = 0xFF4CB3B3;
constexpr std::uint32_t kGrey = 0xFF8A8A8A;
constexpr std::uint32_t kNavy = 0xFF102444;
constexpr int kListHeight = 240;

Glib::RefPtr<Gdk::Pixbuf> picture(const char* asset, int size, std::uint32_t color) {
  return ui::CachedSvgIcons::instance().pixbuf(asset, size, color);
}

// One zone's line; its look follows the selection, its place the list's order.
class ZoneRow final : public Gtk::ListBoxRow {
 public:
  ZoneRow(const std::string& key, std::string zone, bool system) : zone_(std::move(zone)) {
    // Uses zone_, because the parameter has been moved from. With the key "tz" the row for
    // Europe/Paris is named "tzZone:Europe/Paris".
    set_name(key + "Zone:" + zone_);
    get_style_context()->add_class("timezone-row");
    auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* lead = Gtk::make_managed<Gtk::Image>(system ? picture("assets/icons/v2/location_pin.svg", 18, kTeal)
                                                      : picture("assets/icons/v2/schedule_clock.svg", 18, kGrey));
    line->pack_start(*lead, Gtk::PACK_SHRINK);
    auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
    name_.set_text(zone_);
    name_.set_xalign(0);
    texts->pack_start(name_, Gtk::PACK_SHRINK);
    if (system) {
      auto* mark = Gtk::make_managed<Gtk::Label>(ui::tr("tevra.system_timezone"));
      mark->set_xalign(0);
      mark->get_style_context()->add_class("timezone-system");
      texts->pack_start(*mark, Gtk::PACK_SHRINK);
    }
    line->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
    check_.set(picture("assets/icons/v2/check.svg", 18, kTeal));
    // Keeps the show_all below from showing the tick on every row; setSelected alone decides about
    // it.
    check_.set_no_show_all(true);
    line->pack_end(check_, Gtk::PACK_SHRINK);
    add(*line);
    // The row holds a box of images and labels, so its accessible name is given directly.
    get_accessible()->set_name(zone_);
    show_all();
  }

  const std::string& zone() const { return zone_; }

  void setSelected(bool selected) {
    check_.set_visible(selected);
    auto style = name_.get_style_context();
    if (selected)
      style->add_class("timezone-selected");
    else
      style->remove_class("timezone-selected");
  }

 private:
  std::string zone_;
  Gtk::Label name_;
  Gtk::Image check_;
};

// The open list is no row of Tab stops (some 400 zones before the form's next control): Tab leaves it, and the
// keyboard enters it from the search field with Down, then moves in it with the arrows.
class ZoneList final : public Gtk::ListBox {
 protected:
  bool on_focus(Gtk::DirectionType direction) override {
    // False tells GTK that the list does not take the focus, so Tab goes on to the next widget.
    // Other directions keep the list box's own handling.
    if (direction == Gtk::DIR_TAB_FORWARD || direction == Gtk::DIR_TAB_BACKWARD) return false;
    return Gtk::ListBox::on_focus(direction);
  }
};

class TimezoneDropdown final : public Gtk::Box {
 public:
  TimezoneDropdown(std::string_view key, TimezoneDropdownOptions options)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 4), key_(key), options_(std::move(options)) {
    set_name(key_);
    // Filled in before the rows are made and sorted, since both compare zones with it.
    if (options_.system.empty()) options_.system = systemTimeZone();
    orderSelected_ = options_.selected;
    // Remembers each zone's place in the caller's list for the sort. emplace keeps the first place
    // if a zone is offered twice.
    for (std::size_t i = 0; i < options_.offered.size(); ++i) rank_.emplace(options_.offered[i], i);

    auto* label = Gtk::make_managed<Gtk::Label>(options_.label);
    label->set_xalign(0);
    label->get_style_context()->add_class("field-label");
    pack_start(*label, Gtk::PACK_SHRINK);

    box_.get_style_context()->add_class("timezone-box");
    auto* top = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
    ulvi::KarvoTextFieldOptions field;
    field.onChanged = [this](const std::string& text) { onEdited(text); };
    search_ = ulvi::karvoTextField(key_ + "Search", std::move(field));
    search_->set_placeholder_text(ui::tr("tevra.search_timezone"));
    search_->get_accessible()->set_name(options_.label);
    search_->set_hexpand(true);
    // It opens the list when it gains the focus: not the panel's first field by itself.
    search_->get_style_context()->add_class(ui::kNoInitialFocus);
    label->set_mnemonic_widget(*search_);
    top->pack_start(*search_, Gtk::PACK_EXPAND_WIDGET);
    toggle_ = ui::named<Gtk::Button>(key_ + "Toggle");
    toggle_->set_relief(Gtk::RELIEF_NONE);
    toggle_->set_image(arrow_);
    toggle_->get_accessible()->set_name(options_.label);
    toggle_->set_can_focus(false);  // the field's focus opens the list: one Tab stop for the choice
    top->pack_end(*toggle_, Gtk::PACK_SHRINK);
    box_.pack_start(*top, Gtk::PACK_SHRINK);

    // Keeps show_all on the dropdown or on a parent from unfolding the list; only showOpen makes
    // the body visible.
    body_.set_no_show_all(true);
    body_.pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
    list_.set_name(key_ + "List");
    list_.set_selection_mode(Gtk::SELECTION_NONE);
    list_.set_activate_on_single_click(true);
    auto* empty = ui::named<Gtk::Label>(key_ + "Empty", ui::tr("tevra.no_timezones_found"));
    empty->get_style_context()->add_class("dropdown-empty");
    // Shown by hand, because show_all does not reach a list box's placeholder. The list box itself
    // displays it only while no row passes the filter.
    empty->show();
    list_.set_placeholder(*empty);
    // Rows are made once; the order and the search only sort and hide them.
    for (const auto& zone : options_.offered) {
      auto* row = Gtk::make_managed<ZoneRow>(key_, zone, zone == options_.system);
      rows_.push_back(row);
      list_.append(*row);
    }
    // Both functions read rank_, orderSelected_ and text_, so these must be ready before the
    // functions are set.
    list_.set_sort_func(sigc::mem_fun(*this, &TimezoneDropdown::compare));
    list_.set_filter_func(sigc::mem_fun(*this, &TimezoneDropdown::matches));
    scroller_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    scroller_.set_can_focus(false);  // no Tab stop of its own either: the arrows scroll the list from its rows
    scroller_.set_size_request(-1, kListHeight);
    scroller_.add(list_);
    body_.pack_start(scroller_, Gtk::PACK_EXPAND_WIDGET);
    box_.pack_start(body_, Gtk::PACK_SHRINK);
    pack_start(box_, Gtk::PACK_SHRINK);

    // The starting state is set before the signals below are connected, so none of those handlers
    // runs for it.
    setFieldText(options_.selected);
    markSelection();
    showOpen();
    show_all();
    // The show_all above stops at body_, which opts out of it, so the scroller with its rows is
    // shown separately and is ready when the body opens.
    scroller_.show_all();

    scope_.connect(toggle_->signal_clicked(), [this] { toggleList(); });
    // Reached by a click as well as by the keyboard; selectTimezone tells the two apart.
    scope_.connect(list_.signal_row_activated(), [this](Gtk::ListBoxRow* row) {
      if (auto* zone = dynamic_cast<ZoneRow*>(row)) selectTimezone(zone->zone());
    });
    // Connected to run before the entry's own key handling, so Down can go to the list. True
    // consumes the key; with the list closed the handler returns false and the entry gets it as
    // usual.
    scope_.keep(search_->signal_key_press_event().connect(
        [this](GdkEventKey* e) {
          if ((e->keyval != GDK_KEY_Down && e->keyval != GDK_KEY_KP_Down) || !open_) return false;
          list_.child_focus(Gtk::DIR_DOWN);
          return true;
        },
        false));
    // Gaining the focus opens the list; losing it does not close it.
    scope_.connect(search_->signal_focus_in_event(), [this](GdkEventFocus*) {
      if (!open_ && !returning_) {
        open_ = true;
        showOpen();
      }
      // False lets the entry do its own focus work, such as showing the cursor.
      return false;
    });
  }

  // Moves the tick only. The field's text stays, and the rows keep their order until the next
  // typed search takes over the new selection.
  void setSelected(const std::string& selected) {
    options_.selected = selected;
    markSelection();
  }

  bool isOpen() const { return open_; }

  // The zones a user could see, from top to bottom: none while the list is closed, otherwise the
  // rows the filter has left visible and whose zone matches the current search. The loop ends at
  // the first index without a row.
  std::vector<std::string> shown() const {
    std::vector<std::string> out;
    if (!open_) return out;
    // The list's own order, as drawn.
    for (int i = 0; auto* row = const_cast<ZoneList&>(list_).get_row_at_index(i); ++i) {
      auto* zone = dynamic_cast<ZoneRow*>(row);
      if (zone && zone->get_child_visible() && matchesText(zone->zone())) out.push_back(zone->zone());
    }
    return out;
  }

 private:
  void onEdited(const std::string& text) {
    // Text written by setFieldText is not a search, so the last typed search and the order stay as
    // they were.
    if (writing_) return;
    text_ = text;
    // Must be set before invalidate_sort, which makes the list compare its rows again through
    // rankOf; likewise text_ before invalidate_filter.
    orderSelected_ = options_.selected;
    list_.invalidate_sort();
    list_.invalidate_filter();
  }

  // The selection comes first, the system zone second, the rest in the offered order. With A, B, C
  // offered, C as the system zone and B selected, the ranks are B 0, C 1 and A 2. If the selection
  // is the system zone it gets 1 and rank 0 stays unused. A zone not offered would come after all
  // the others.
  std::size_t rankOf(const std::string& zone) const {
    if (zone == orderSelected_ && orderSelected_ != options_.system) return 0;
    // Uses orderSelected_ above and not options_.selected, so a new selection does not make rows
    // jump before the next search.
    if (zone == options_.system) return 1;
    const auto it = rank_.find(zone);
    return 2 + (it == rank_.end() ? rank_.size() : it->second);
  }

  int compare(Gtk::ListBoxRow* a, Gtk::ListBoxRow* b) {
    // The plain cast holds because the constructor puts only ZoneRow objects into the list.
    const auto ra = rankOf(static_cast<ZoneRow*>(a)->zone());
    const auto rb = rankOf(static_cast<ZoneRow*>(b)->zone());
    return ra < rb ? -1 : (ra > rb ? 1 : 0);
  }

  bool matchesText(const std::string& zone) const { return zoneMatches(zone, text_); }

  bool matches(Gtk::ListBoxRow* row) { return matchesText(static_cast<ZoneRow*>(row)->zone()); }

  void markSelection() {
    // Goes through every row, so the tick of the former selection is cleared in the same pass.
    for (auto* row : rows_) row->setSelected(row->zone() == options_.selected);
  }

  void selectTimezone(const std::string& zone) {
    // A pick from the keyboard keeps the focus in the form: back on the field, the list left closed.
    GdkEvent* event = gtk_get_current_event();
    // Worked out before the list is closed, because hiding it takes the focus away from its rows.
    // The event is null when the call does not come from an input event; otherwise it is a copy
    // that must be freed, after its type has been read.
    const bool fromKeyboard = event && event->type == GDK_KEY_PRESS && list_.get_focus_child() != nullptr;
    if (event) gdk_event_free(event);
    // Only reports the choice. Neither options_.selected nor the tick changes here; that waits for
    // the owner's setSelected.
    if (options_.onChanged) options_.onChanged(zone);
    setFieldText(zone);
    open_ = false;
    showOpen();
    if (fromKeyboard) {
      // Taking the focus can run the focus-in handler at once, and since open_ is already false,
      // that handler would open the list again without this flag.
      returning_ = true;
      search_->grab_focus();
      returning_ = false;
      return;
    }
    // After a pick by mouse the field gives up the focus. If it kept it, a later click into the
    // field would bring no focus-in event and the list would not open.
    if (auto* top = dynamic_cast<Gtk::Window*>(get_toplevel()); top && search_->has_focus()) top->unset_focus();
  }

  void toggleList() {
    // Changed before grab_focus, so the focus-in handler finds the list already open and does
    // nothing.
    open_ = !open_;
    showOpen();
    if (open_) {
      search_->grab_focus();
    } else if (auto* top = dynamic_cast<Gtk::Window*>(get_toplevel()); top && search_->has_focus()) {
      // Closing drops the focus for the same reason as a pick by mouse: the next click into the
      // field can then open the list again.
      top->unset_focus();
    }
  }

  // The field's text changes only by a selection, which is no search.
  void setFieldText(const std::string& text) {
    // set_text fires the field's change callback, and the flag makes onEdited ignore it.
    writing_ = true;
    search_->set_text(text);
    writing_ = false;
  }

  // Brings the body, the arrow and the style class into line with open_. Callers change open_
  // first and then call this, so the three cannot drift apart.
  void showOpen() {
    body_.set_visible(open_);
    if (open_) ui::revealChildren(body_);
    arrow_.set(picture(open_ ? "assets/icons/v2/arrow_top.svg" : "assets/icons/v2/arrow_bottom.svg", 20, kNavy));
    auto style = box_.get_style_context();
    if (open_)
      style->add_class("open");
    else
      style->remove_class("open");
  }

  std::string key_;
  TimezoneDropdownOptions options_;
  std::map<std::string, std::size_t> rank_;
  std::string text_;           // the search as last edited
  std::string orderSelected_;  // the selection the order was last computed from
  bool open_ = false;
  bool writing_ = false;
  bool returning_ = false;  // the focus given back to the field after a pick: the list stays closed
  Gtk::Image arrow_;
  Gtk::Box box_{Gtk::ORIENTATION_VERTICAL, 0};
  Gtk::Box body_{Gtk::ORIENTATION_VERTICAL, 0};
  Gtk::ScrolledWindow scroller_;
  ZoneList list_;
  std::vector<ZoneRow*> rows_;  // managed, in list_
  Gtk::Entry* search_ = nullptr;
  Gtk::Button* toggle_ = nullptr;
  // Declared last and therefore destroyed first, which ends the connections it holds while the
  // widgets they refer to still exist.
  ui::Scope scope_;
};

// Lets the free functions below work on a plain widget: any widget not made by timezoneDropdown
// throws. The const_cast lets one helper serve both kinds of caller; those that pass a const
// widget call only const methods on the result.
TimezoneDropdown& dropdownOf(const Gtk::Widget& widget) {
  auto* dropdown = dynamic_cast<const TimezoneDropdown*>(&widget);
  if (!dropdown) throw std::invalid_argument("not a TimezoneDropdown");
  return const_cast<TimezoneDropdown&>(*dropdown);
}

}  // namespace

// The widget is managed: the container it is added to owns and deletes it, so the caller must not.
Gtk::Widget* timezoneDropdown(std::string_view key, TimezoneDropdownOptions options) {
  return Gtk::make_managed<TimezoneDropdown>(key, std::move(options));
}

void setTimezoneDropdownSelected(Gtk::Widget& dropdown, const std::string& selected) {
  dropdownOf(dropdown).setSelected(selected);
}

bool isTimezoneListOpen(const Gtk::Widget& dropdown) { return dropdownOf(dropdown).isOpen(); }

std::vector<std::string> shownTimezones(const Gtk::Widget& dropdown) { return dropdownOf(dropdown).shown(); }

}  // namespace tevra::admin::care_units
