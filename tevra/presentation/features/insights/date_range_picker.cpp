// The custom date-range picker: GTK 3 has no range picker, so two calendars, the first and the last day.
#include <atkmm/object.h>
#include <glib.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/calendar.h>
#include <gtkmm/label.h>

#include <memory>
#include <string>

#include "base/i18n/date_format.h"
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

int daysIn(int year, int month) {
  return g_date_get_days_in_month(static_cast<GDateMonth>(month), static_cast<GDateYear>(year));
}

// A calendar's date moves in two steps (month, then day), and each step emits a signal: a handler run while
// `settingDate` is set would see the new month with the old day, so it returns at once.
struct Bounded {
  Gtk::Calendar* calendar;
  Day today;
  std::string locale;
  bool settingDate = false;
};

// The shown day, told to assistive technologies: GtkCalendar tells them nothing of its date.
void describe(const Bounded& b) {
  const Day d = shown(*b.calendar);
  const auto noon = base::i18n::fromLocal(d.year, d.month, d.day, 12, 0, 0, "UTC");
  b.calendar->get_accessible()->set_description(base::i18n::formatDateSkeleton(noon, "yMMMMd", b.locale, "UTC"));
}

void show(Bounded& b, Day d) {
  b.settingDate = true;
  // Day 1 exists in every month, so no step holds a day the new month lacks.
  b.calendar->select_day(1);
  b.calendar->select_month(static_cast<guint>(d.month - 1), static_cast<guint>(d.year));
  b.calendar->select_day(static_cast<guint>(d.day));
  b.settingDate = false;
}

// Keeps a calendar's day between the first offered day and today, and within its month.
void bound(Bounded& b) {
  if (b.settingDate) return;
  const Day d = shown(*b.calendar);
  if (d < kFirstDay)
    show(b, kFirstDay);
  else if (d > b.today)
    show(b, b.today);
  else if (d.day > daysIn(d.year, d.month))
    show(b, {d.year, d.month, daysIn(d.year, d.month)});
  describe(b);
}

Gtk::Calendar* calendar(std::string_view key, std::string_view nameKey, Day initial, Day today,
                        const std::string& locale) {
  auto* c = ui::named<Gtk::Calendar>(key);
  c->get_accessible()->set_name(ui::tr(nameKey));
  c->set_display_options(Gtk::CALENDAR_SHOW_HEADING | Gtk::CALENDAR_SHOW_DAY_NAMES);
  auto b = std::make_shared<Bounded>(Bounded{c, today, locale});
  show(*b, initial);
  describe(*b);
  c->signal_day_selected().connect([b] { bound(*b); });
  c->signal_month_changed().connect([b] { bound(*b); });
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
  // the interface language is the process's on this machine, so `locale` only has to agree with it (it names
  // the shown day to assistive technologies).
  const Day today = dayOf(now, timeZone);
  Day first = initial ? dayOf(initial->start, timeZone) : today;
  Day last = initial ? dayOf(initial->end, timeZone) : today;
  first = std::clamp(first, kFirstDay, today);
  last = std::clamp(last, kFirstDay, today);

  struct Picked {
    Day first, last;
  };
  auto build = [first, last, today, locale](ui::DialogHandle handle) -> std::unique_ptr<Gtk::Widget> {
    auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    box->set_name("dateRangePicker");
    box->get_style_context()->add_class("date-range-picker");
    box->set_size_request(360, -1);
    auto* title = Gtk::make_managed<Gtk::Label>(ui::tr("tevra.custom_range"));
    title->get_style_context()->add_class("dialog-title");
    box->pack_start(*title, Gtk::PACK_SHRINK);
    auto* start = calendar("dateRangeStart", "tevra.custom_range.first_day", first, today, locale);
    auto* end = calendar("dateRangeEnd", "tevra.custom_range.last_day", last, today, locale);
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
