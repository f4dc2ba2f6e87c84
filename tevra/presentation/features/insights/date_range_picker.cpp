// The custom date-range picker: GTK 3 has no range picker, so two calendars, the first and the last day.
#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/calendar.h>
#include <gtkmm/label.h>

#include "base/i18n/local_time.h"
#include "tevra/presentation/features/insights/event_filters_view.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/tevra_dialog_manager.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace tevra::insights {

namespace {

struct Day {
  int year, month, day;
  auto operator<=>(const Day&) const = default;
};

constexpr Day kFirstDay{2020, 1, 1};

Day dayOf(TimePoint t, const std::string& tz) {
  const auto l = base::i18n::toLocal(t, tz);
  return {l.year, l.month, l.day};
}

Day shown(const Gtk::Calendar& c) {
  guint y = 0, m = 0, d = 0;
  c.get_date(y, m, d);
  return {static_cast<int>(y), static_cast<int>(m) + 1, static_cast<int>(d)};
}

void show(Gtk::Calendar& c, Day d) {
  c.select_month(static_cast<guint>(d.month - 1), static_cast<guint>(d.year));
  c.select_day(static_cast<guint>(d.day));
}

// Keeps a calendar's day between the first offered day and today.
void bound(Gtk::Calendar& c, Day today) {
  const Day d = shown(c);
  if (d < kFirstDay) show(c, kFirstDay);
  if (d > today) show(c, today);
}

Gtk::Calendar* calendar(std::string_view key, Day initial, Day today) {
  auto* c = ui::named<Gtk::Calendar>(key);
  c->set_display_options(Gtk::CALENDAR_SHOW_HEADING | Gtk::CALENDAR_SHOW_DAY_NAMES);
  show(*c, initial);
  c->signal_day_selected().connect([c, today] { bound(*c, today); });
  c->signal_month_changed().connect([c, today] { bound(*c, today); });
  return c;
}

}  // namespace

base::async::Task<std::optional<ulvi::DateRange>> pickDateRange(Gtk::Widget& context,
                                                                std::optional<ulvi::DateRange> initial,
                                                                std::string locale, TimePoint now,
                                                                std::string timeZone) {
  auto* host = ui::OverlayHost::of(context);
  if (host == nullptr) co_return std::nullopt;
  // GtkCalendar names its days and months in the process's locale and cannot take another one per widget;
  // the interface language is the process's on this machine, so `locale` only has to agree with it.
  static_cast<void>(locale);
  const Day today = dayOf(now, timeZone);
  Day first = initial ? dayOf(initial->start, timeZone) : today;
  Day last = initial ? dayOf(initial->end, timeZone) : today;
  first = std::clamp(first, kFirstDay, today);
  last = std::clamp(last, kFirstDay, today);

  struct Picked {
    Day first, last;
  };
  auto build = [first, last, today](ui::DialogHandle handle) -> std::unique_ptr<Gtk::Widget> {
    auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    box->set_name("dateRangePicker");
    box->get_style_context()->add_class("date-range-picker");
    box->set_size_request(360, -1);
    auto* title = Gtk::make_managed<Gtk::Label>(ui::tr("tevra.custom_range"));
    title->get_style_context()->add_class("dialog-title");
    box->pack_start(*title, Gtk::PACK_SHRINK);
    auto* start = calendar("dateRangeStart", first, today);
    auto* end = calendar("dateRangeEnd", last, today);
    start->get_accessible()->set_name(ui::tr("tevra.from"));  // a screen reader tells the two calendars apart
    end->get_accessible()->set_name(ui::tr("tevra.to"));
    box->pack_start(*start, Gtk::PACK_SHRINK);
    box->pack_start(*end, Gtk::PACK_SHRINK);
    auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    buttons->set_homogeneous(true);
    auto* cancel = ui::named<Gtk::Button>("dateRangeCancel", ui::tr("common.cancel"));
    auto* apply = ui::named<Gtk::Button>("dateRangeApply", ui::tr("common.apply"));
    apply->get_style_context()->add_class("primary");
    cancel->signal_clicked().connect([handle] { handle.close(); });
    apply->signal_clicked().connect([handle, start, end] { handle.close(Picked{shown(*start), shown(*end)}); });
    buttons->pack_start(*cancel);
    buttons->pack_start(*apply);
    box->pack_start(*buttons, Gtk::PACK_SHRINK);
    box->show_all();
    return box;
  };
  ui::DialogOptions options;
  options.placement = ulvi::DialogPlacement::centred;
  options.width = 400;
  options.borderRadius = 8;
  options.fitContent = true;
  options.barrierLabel = "DateRangePicker";
  const auto result = co_await ui::TevraDialogManager::showDialog(*host, build, options);
  const auto* picked = std::any_cast<Picked>(&result);
  if (picked == nullptr) co_return std::nullopt;
  const auto a = base::i18n::fromLocal(picked->first.year, picked->first.month, picked->first.day, 0, 0, 0, timeZone);
  const auto b = base::i18n::fromLocal(picked->last.year, picked->last.month, picked->last.day, 0, 0, 0, timeZone);
  co_return wholeDays(ulvi::DateRange::between(a, b), timeZone);
}

}  // namespace tevra::insights
