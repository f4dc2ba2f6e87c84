// The radio tiles, the item editor and its day chips.
#include "ulvi_common/presentation/widgets/time_schedule/time_schedule_editor.h"

#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/flowbox.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "ulvi_common/core/theme/width_class.h"
#include "ulvi_common/presentation/ui/cached_svg_icons.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/presentation/ui/ui_kit.h"
#include "ulvi_common/presentation/widgets/time_schedule/time_options.h"

namespace ulvi::schedule {

namespace {

constexpr std::uint32_t kTeal = 0xFF4CB3B3;
constexpr std::uint32_t kDarkGrey = 0xFF616161;
constexpr std::uint32_t kDarkBlue = 0xFF102444;

// Below 1000 the editor stacks what stands side by side in wider windows.
bool compact(double width) {
  const auto c = theme::widthClassOf(width);
  return c == theme::WidthClass::sizeM || c == theme::WidthClass::sizeL;
}

Gtk::Image* icon(std::string_view asset, int size, std::uint32_t color) {
  return Gtk::make_managed<Gtk::Image>(ui::CachedSvgIcons::instance().pixbuf(asset, size, color));
}

Gtk::Image* radioIcon(bool selected) {
  return icon(selected ? "assets/icons/v2/radio_on.svg" : "assets/icons/v2/radio_off.svg", 22,
              selected ? kTeal : kDarkGrey);
}

void setClass(Gtk::Widget& w, const char* cls, bool on) {
  auto style = w.get_style_context();
  if (on) {
    style->add_class(cls);
  } else {
    style->remove_class(cls);
  }
}

// An event box that calls `onTap` on a left release; the handler is copied first, since the caller may
// build this widget again from inside it.
Gtk::EventBox* tappable(std::string_view key, std::function<void()> onTap) {
  auto* box = ui::named<Gtk::EventBox>(key);
  box->add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK);
  box->signal_button_release_event().connect([onTap = std::move(onTap)](GdkEventButton* e) {
    // Other buttons, and a box without a handler, let the event travel on to the parent widgets.
    if (e->button != 1 || !onTap) return false;
    auto tap = onTap;
    tap();
    return true;
  });
  return box;
}

// A tile chosen by a tap, as assistive tools meet it: a radio button named by its title.
void radioAccessible(Gtk::Widget& tile, const std::string& title) {
  auto accessible = tile.get_accessible();
  accessible->set_role(Atk::ROLE_RADIO_BUTTON);
  accessible->set_name(title);
}

Gtk::Label* label(const std::string& text, const char* cls = nullptr) {
  auto* l = Gtk::make_managed<Gtk::Label>(text);
  l->set_halign(Gtk::ALIGN_START);
  if (cls) l->get_style_context()->add_class(cls);
  return l;
}

// _DayChip: one selectable day.
Gtk::Widget* dayChip(const std::string& day, const std::string& labelKey, bool selected, std::function<void()> onTap) {
  // The chip is named by the bare day, "monday", and its label "mondayLabel"; with several items
  // in the editor these names repeat.
  auto* chip = ui::named<Gtk::Button>(day);
  chip->set_relief(Gtk::RELIEF_NONE);
  chip->get_style_context()->add_class("day-chip");
  setClass(*chip, "selected", selected);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  if (selected) row->pack_start(*icon("assets/icons/v2/check.svg", 16, kDarkBlue), Gtk::PACK_SHRINK);
  row->pack_start(*ui::named<Gtk::Label>(day + "Label", ui::tr(labelKey)), Gtk::PACK_SHRINK);
  chip->add(*row);
  if (!selected) chip->set_opacity(0.8);
  // The handler runs from a local copy, as in tappable(): the caller may replace the chip during
  // the call.
  chip->signal_clicked().connect([onTap = std::move(onTap)] {
    auto tap = onTap;
    if (tap) tap();
  });
  return chip;
}

}  // namespace

// Draws the state it is given and keeps none: a tap only calls `onTap`, and the tile looks
// selected once the caller builds it again with `isSelected` set.
Gtk::Widget* customRadioTile(std::string_view key, CustomRadioTileOptions options) {
  auto* tile = tappable(key, std::move(options.onTap));
  tile->get_style_context()->add_class("radio-tile");
  setClass(*tile, "selected", options.isSelected);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  row->property_margin() = 12;  // an event box draws no padding of its own
  row->pack_start(*radioIcon(options.isSelected), Gtk::PACK_SHRINK);
  auto* title = label(options.title);
  title->set_line_wrap(true);
  row->pack_start(*title, Gtk::PACK_EXPAND_WIDGET);
  tile->add(*row);
  radioAccessible(*tile, options.title);
  return tile;
}

// Editor of a single item: the day chips with the every-day switch, when `showDays` is set, and
// the two time fields. It works on the copy of the item in `o` and never changes it; day and
// switch changes are reported as such, a new time as a whole edited item. The chips' look is fixed
// at build time, so the caller shows a change of days by building the widget again.
Gtk::Widget* timeScheduleWidget(TimeScheduleWidgetOptions o) {
  const bool small = compact(o.width);
  auto* box = ui::named<Gtk::Box>("timeScheduleWidget", Gtk::ORIENTATION_VERTICAL, 8);
  box->get_style_context()->add_class("time-schedule-item");
  if (o.showDays) {
    auto* title = label(ui::tr("common.days"), "section-title");
    auto* everyRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    everyRow->pack_start(*label(ui::tr("tevra.enable_every_day_monitoring")), Gtk::PACK_SHRINK);
    auto* switcher = ui::customSwitcher("everydaySwitch", o.everyday, [changed = o.onEverydayChanged](bool v) {
      auto call = changed;
      if (call) call(v);
    });
    // The switch holds no text of its own, so it takes the words of the label beside it as its
    // accessible name.
    ui::asWidget(*switcher).get_accessible()->set_name(ui::tr("tevra.enable_every_day_monitoring"));
    everyRow->pack_start(ui::asWidget(*switcher), Gtk::PACK_SHRINK);
    if (small) {
      box->pack_start(*title, Gtk::PACK_SHRINK);
      box->pack_start(*everyRow, Gtk::PACK_SHRINK);
    } else {
      auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
      line->pack_start(*title, Gtk::PACK_SHRINK);
      line->pack_end(*everyRow, Gtk::PACK_SHRINK);
      box->pack_start(*line, Gtk::PACK_SHRINK);
    }
    auto* chips = ui::named<Gtk::FlowBox>("dayChips");
    chips->set_selection_mode(Gtk::SELECTION_NONE);
    // Seven keeps the week on one line where there is room; in less width the chips wrap.
    chips->set_max_children_per_line(7);
    chips->set_column_spacing(6);
    chips->set_row_spacing(6);
    for (std::string_view d : kWeekdays) {
      const std::string day(d);
      const auto& days = o.item.days;
      // With `everyday` on, all seven chips show as selected whatever the item's day list holds,
      // so a tap on one then reports a removal.
      const bool selected = o.item.everyday || std::find(days.begin(), days.end(), day) != days.end();
      // Which callback a chip gets is decided here, once. The second lambda is wrapped in
      // std::function because two closures have different types and the conditional needs a common
      // one.
      auto onTap = selected ? [removed = o.onDayRemoved, day] { if (removed) removed(day); }
                            : std::function<void()>([added = o.onDayAdded, day] { if (added) added(day); });
      chips->add(*dayChip(day, dayChipLabelKey(day, small), selected, std::move(onTap)));
    }
    box->pack_start(*chips, Gtk::PACK_SHRINK);
  }
  box->pack_start(*label(ui::tr("tevra.hours"), "section-title"), Gtk::PACK_SHRINK);
  auto* times = Gtk::make_managed<Gtk::Box>(small ? Gtk::ORIENTATION_VERTICAL : Gtk::ORIENTATION_HORIZONTAL, 12);
  times->set_name("timeFields");
  // Side by side the two fields get equal widths; stacked, each takes its own height.
  times->set_homogeneous(!small);
  // Makes the handler of one time field, `start` telling which end it sets. The options are
  // captured by value, since the handler lives on in the field after this function has returned.
  // Each edit starts from the item as it was at build time, so edits add up only when the caller
  // builds the widget again with the new item in between.
  auto timeChanged = [o](bool start) {
    return [o, start](DayTime t) {
      auto item = o.item;
      if (start) {
        item.updateStartTime(t);
      } else {
        item.updateEndTime(t);
      }
      // Both callbacks are copied out before the first one runs: it may rebuild the editor and
      // destroy this closure, captures included. After that only locals are used. The order is
      // fixed, `onTimeChanged` first and `onTimeEdited` second, both with the same item.
      auto changed = o.onTimeChanged;
      auto edited = o.onTimeEdited;
      if (changed) changed(item);
      if (edited) edited(item);
    };
  };
  times->pack_start(*timeDropdownField("timeFrom", {ui::tr("tevra.from"), o.item.start_time(), timeChanged(true)}),
                    Gtk::PACK_EXPAND_WIDGET);
  times->pack_start(*timeDropdownField("timeTo", {ui::tr("tevra.to"), o.item.end_time(), timeChanged(false)}),
                    Gtk::PACK_EXPAND_WIDGET);
  box->pack_start(*times, Gtk::PACK_SHRINK);
  return box;
}

// The tile for custom times: a radio header and, while selected, an editor for each item, then the
// add button. The tile does not hold the list as state; the callbacks carry an item's index
// together with its edited copy, and the caller stores it and builds the tile again. An index is
// therefore good only for the list the tile was built from.
Gtk::Widget* timeSettingsRadioTile(TimeSettingsRadioTileOptions o) {
  const bool small = compact(o.width);
  auto* tile = ui::named<Gtk::Box>("timeSettingsRadioTile", Gtk::ORIENTATION_VERTICAL, 12);
  tile->get_style_context()->add_class("radio-tile");
  setClass(*tile, "selected", o.isSelected);

  // Only the header takes the tap, so that presses in the editors below do not select the tile
  // again.
  auto* header = tappable("timeSettingsHeader", o.onSelect);
  auto* headerRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  headerRow->pack_start(*radioIcon(o.isSelected), Gtk::PACK_SHRINK);
  auto* title = label(ui::tr("tevra.configure_time_settings"));
  title->set_line_wrap(true);
  // The line limit works only together with wrapping and ellipsizing: a longer title ends in an
  // ellipsis on its second line.
  title->set_lines(2);
  title->set_ellipsize(Pango::ELLIPSIZE_END);
  headerRow->pack_start(*title, Gtk::PACK_EXPAND_WIDGET);
  header->add(*headerRow);
  radioAccessible(*header, ui::tr("tevra.configure_time_settings"));
  tile->pack_start(*header, Gtk::PACK_SHRINK);
  // An unselected tile consists of its header alone.
  if (!o.isSelected) return tile;

  // Read by the delete and add buttons: while a save is running neither can be pressed.
  const bool canEdit = o.isSelected && !o.isSaving;
  for (std::size_t i = 0; i < o.items.size(); ++i) {
    const auto& item = o.items[i];
    const std::string index = std::to_string(i);
    // Turns a small edit of an item into a callback for the editor: it copies item `i`, applies
    // the edit with the callback's own arguments and reports the index with the copy. Adding
    // "monday" to the second item thus ends in onItemChanged(1, copy with monday), while `o.items`
    // stays as it was. The generic arguments let it serve the day callbacks and the switch's bool
    // alike.
    auto changedWith = [o, i](auto edit) {
      return [o, i, edit](auto&&... args) {
        auto next = o.items[i];
        edit(next, args...);
        auto changed = o.onItemChanged;
        if (changed) changed(i, next);
      };
    };
    TimeScheduleWidgetOptions editor{
        .item = item,
        .showDays = !o.singleRangeOnly,
        .everyday = item.everyday,
        .width = o.width,
        .onDayAdded = changedWith([](TimescheduleItem& it, const std::string& day) { it.addDay(day); }),
        .onDayRemoved = changedWith([](TimescheduleItem& it, const std::string& day) { it.removeDay(day); }),
        // Off keeps the days: all seven stay selected until deselected.
        .onEverydayChanged = changedWith([](TimescheduleItem& it, bool on) {
          it.everyday = on;
          if (on) it.updateDays(allWeekdays());
        }),
        .onTimeChanged =
            [o, i](const TimescheduleItem& next) {
              // The time callbacks already receive a whole edited item, so just the index is
              // added, without changedWith().
              auto changed = o.onItemChanged;
              if (changed) changed(i, next);
            },
        .onTimeEdited =
            [o, i](const TimescheduleItem& next) {
              auto edited = o.onTimeEdited;
              if (edited) edited(i, next);
            },
    };
    auto* editorWidget = timeScheduleWidget(std::move(editor));
    // Replaces the name timeScheduleWidget() gave, which would be the same for each item; the
    // number is the item's position, from 0.
    editorWidget->set_name("timeScheduleWidget:" + index);
    // A single range has neither days nor a delete button, so its editor goes straight into the
    // tile.
    if (o.singleRangeOnly) {
      tile->pack_start(*editorWidget, Gtk::PACK_SHRINK);
      continue;
    }
    auto* remove = ui::named<Gtk::Button>("timeScheduleDelete:" + index);
    remove->get_style_context()->add_class("schedule-delete");
    remove->get_accessible()->set_name(ui::tr("tevra.delete"));  // wide, the bin alone says nothing
    auto* removeRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    removeRow->pack_start(*icon("assets/icons/v2/schedule_delete.svg", 20, kDarkBlue), Gtk::PACK_SHRINK);
    if (small) removeRow->pack_start(*label(ui::tr("tevra.delete")), Gtk::PACK_SHRINK);
    remove->add(*removeRow);
    // Also insensitive when the caller gave no delete handler, rather than a button that does
    // nothing.
    remove->set_sensitive(canEdit && static_cast<bool>(o.onDeleteItem));
    if (!o.isSelected) remove->set_opacity(0.5);
    // Index and item are captured by value as they were at build time; the handler gets both, and
    // the row stays until the caller builds the tile again.
    remove->signal_clicked().connect([deleted = o.onDeleteItem, i, item] {
      auto call = deleted;
      if (call) call(i, item);
    });
    auto* line = Gtk::make_managed<Gtk::Box>(small ? Gtk::ORIENTATION_VERTICAL : Gtk::ORIENTATION_HORIZONTAL, 8);
    // The editor takes the spare room and the delete button keeps its natural size, centred under
    // the editor when compact and beside it otherwise.
    line->pack_start(*editorWidget, Gtk::PACK_EXPAND_WIDGET);
    if (small) remove->set_halign(Gtk::ALIGN_CENTER);
    if (!small) remove->set_valign(Gtk::ALIGN_CENTER);
    line->pack_start(*remove, Gtk::PACK_SHRINK);
    tile->pack_start(*line, Gtk::PACK_SHRINK);
  }
  // With several ranges allowed the button is always there; with a single one it shows only while
  // the list is empty, so an item already present hides it.
  if (!o.singleRangeOnly || o.items.empty()) {
    auto* add = ui::named<Gtk::Button>("timeScheduleAdd", "+ " + ui::tr("kiosk.time.add_range"));
    add->get_style_context()->add_class("schedule-add");
    add->set_sensitive(canEdit && static_cast<bool>(o.onAddItem));
    // Adding changes nothing here either: the new item comes from the caller, who may replace this
    // button during the call, hence the copy.
    add->signal_clicked().connect([added = o.onAddItem] {
      auto call = added;
      if (call) call();
    });
    add->set_halign(Gtk::ALIGN_START);
    tile->pack_start(*add, Gtk::PACK_SHRINK);
  }
  return tile;
}

}  // namespace ulvi::schedule
