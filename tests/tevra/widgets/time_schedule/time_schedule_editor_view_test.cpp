// The schedule editor on the display: the layout by window width, the time list, and what each gesture
// reports to the caller.
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/tevra/support/ui_test.h"
#include "ulvi_common/presentation/widgets/time_schedule/time_options.h"
#include "ulvi_common/presentation/widgets/time_schedule/time_schedule_editor.h"

namespace ulvi::schedule {
namespace {

// A window of the given width showing `child`.
struct Shown {
  // The flush at the end has the window mapped and laid out before a test looks anything up in it.
  Shown(int width, Gtk::Widget* child) {
    window.set_default_size(width, 700);
    window.add(*child);
    window.show_all();
    ui::test::flush();
  }
  Gtk::Window window;
};

bool hasClass(Gtk::Widget& w, const char* cls) { return w.get_style_context()->has_class(cls); }

TEST(TimeScheduleWidget, ChipLabelsAndTimeFieldsFollowTheWindowWidth) {
  // The two widths lie on either side of the layout changes: 599 gives short chip labels and
  // stacked time fields, 1000 gives full labels and fields side by side. 1000 is itself the first
  // width with full labels, as the `< 1000` below shows.
  struct Case {
    int width;
    const char* mondayLabel;
    Gtk::Orientation fields;
  };
  for (const Case c : {Case{599, "Mo", Gtk::ORIENTATION_VERTICAL}, Case{1000, "monday", Gtk::ORIENTATION_HORIZONTAL}}) {
    SCOPED_TRACE(c.width);
    // The width is given twice: the window takes it as its size, and the widget is told it as an
    // option.
    Shown shown(c.width, timeScheduleWidget({.item = {}, .width = static_cast<double>(c.width)}));
    EXPECT_EQ(ui::test::find<Gtk::Label>(shown.window, "mondayLabel").get_text(), c.mondayLabel);
    // Monday is checked against literal text and Sunday against the label function, so the
    // literals pin down what that function returns.
    EXPECT_EQ(ui::test::find<Gtk::Label>(shown.window, "sundayLabel").get_text(),
              dayChipLabelKey("sunday", c.width < 1000));
    EXPECT_EQ(ui::test::find<Gtk::Box>(shown.window, "timeFields").get_orientation(), c.fields);
  }
}

TEST(TimeDropdownField, FortyNineHalfHoursAndTheCurrentOneMarked) {
  const auto& options = timeOptions();
  // A day has 48 half hours, and midnight is listed again at the end as the closing time. Index 47
  // is 47 * 30 = 1410 minutes, or 23:30.
  ASSERT_EQ(options.size(), 49u);
  EXPECT_EQ(options.front(), "00:00");
  EXPECT_EQ(options[47], "23:30");
  EXPECT_EQ(options.back(), "00:00");

  std::vector<DayTime> chosen;
  auto* field = timeDropdownField(
      "from", {.label = "From", .value = {8, 15}, .onChanged = [&](DayTime t) { chosen.push_back(t); }});
  Shown shown(1000, field);
  EXPECT_EQ(ui::test::find<Gtk::Label>(*field, "fromText").get_text(), "08:15");  // off the half hour
  ui::test::find<Gtk::Button>(*field, "fromButton").clicked();
  ASSERT_TRUE(isTimeListOpen(*field));
  // The open list is looked up on its own and searched for its rows, separately from the field.
  auto* list = timeListContent(*field);
  ASSERT_NE(list, nullptr);
  int rows = 0, marked = 0;
  // The scan runs past the 49 expected rows so that surplus ones would be counted too; an index
  // without a row adds nothing.
  for (std::size_t i = 0; i < 60; ++i) {
    auto found = ui::test::findAll(*list, "fromOption:" + std::to_string(i));
    rows += static_cast<int>(found.size());
    for (auto* w : found) marked += hasClass(*w, "time-option-current");
  }
  EXPECT_EQ(rows, 49);
  // 08:15 lies between two options, so none is marked as current.
  EXPECT_EQ(marked, 0);

  // One choice does three things: it closes the list, reports the time once and updates the
  // field's text.
  ui::test::find<Gtk::Button>(*list, "fromOption:47").clicked();
  EXPECT_FALSE(isTimeListOpen(*field));
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(chosen[0], (DayTime{23, 30}));
  EXPECT_EQ(ui::test::find<Gtk::Label>(*field, "fromText").get_text(), "23:30");

  // Midnight marks the first and the last option.
  auto* midnight = timeDropdownField("to", {.label = "To", .value = {0, 0}});
  Shown other(1000, midnight);
  // Toggling opens the list without a press on the button, and the second toggle below closes it.
  toggleTimeList(*midnight);
  auto* midnightList = timeListContent(*midnight);
  ASSERT_NE(midnightList, nullptr);
  EXPECT_TRUE(hasClass(ui::test::find<Gtk::Widget>(*midnightList, "toOption:0"), "time-option-current"));
  EXPECT_TRUE(hasClass(ui::test::find<Gtk::Widget>(*midnightList, "toOption:48"), "time-option-current"));
  EXPECT_FALSE(hasClass(ui::test::find<Gtk::Widget>(*midnightList, "toOption:1"), "time-option-current"));
  toggleTimeList(*midnight);
  EXPECT_FALSE(isTimeListOpen(*midnight));
}

TEST(TimeOptions, TheListOpensWithTheCurrentTimeInTheMiddle) {
  struct Case {
    DayTime t;
    double offset;
  };
  // 49 rows of 48 in 200: at most 2152.
  for (const Case c : {Case{{8, 15}, 0}, Case{{0, 30}, 0}, Case{{8, 0}, 16 * 48 - 76}, Case{{23, 30}, 49 * 48 - 200}}) {
    // The offset centres the current row: index * 48 - 76, where 76 is half of 200 - 48, held
    // between 0 and 2152. 08:00 is index 16 and gives 768 - 76 = 692. 00:30 is index 1 and would
    // give -28, so 0. 23:30 is index 47 and would give 2180, so 2152. 08:15 matches no option and
    // starts at the top.
    EXPECT_EQ(initialScrollOffset(currentTimeIndex(c.t), 49), c.offset) << formatDayTime(c.t);
  }
}

// What the tile reports, as a caller that stores each change.
struct Recorder {
  std::vector<std::string> calls;
  std::vector<TimescheduleItem> items;
  // Builds a selected tile's options whose callbacks write into this recorder. They capture
  // `this`, so the recorder must stay in place and outlive the tile.
  TimeSettingsRadioTileOptions options(std::vector<TimescheduleItem> list, bool saving = false) {
    // The list is stored first, because the options below are filled from the member and not from
    // the parameter.
    items = std::move(list);
    return {.isSelected = true,
            .isSaving = saving,
            .width = 1000,
            .onSelect = [this] { calls.push_back("select"); },
            .items = items,
            .onAddItem = [this] { calls.push_back("add"); },
            .onDeleteItem = [this](std::size_t i,
                                   const TimescheduleItem&) { calls.push_back("delete " + std::to_string(i)); },
            .onItemChanged =
                [this](std::size_t i, const TimescheduleItem& item) {
                  calls.push_back("changed " + std::to_string(i));
                  // Only the stored item changes here; the tile on display is not rebuilt from it.
                  items[i] = item;
                },
            .onTimeEdited = [this](std::size_t i,
                                   const TimescheduleItem&) { calls.push_back("time " + std::to_string(i)); }};
  }
};

TEST(TimeSettingsRadioTile, DayChipsAndTheEveryDaySwitch) {
  Recorder r;
  Shown shown(1000, timeSettingsRadioTile(r.options({TimescheduleItem{}})));  // every day, no days stored
  auto& editor = ui::test::find<Gtk::Widget>(shown.window, "timeScheduleWidget:0");
  // The default item stores no days, yet as an every-day item it shows all seven chips selected.
  for (std::string_view day : kWeekdays)
    EXPECT_TRUE(hasClass(ui::test::find<Gtk::Widget>(editor, day), "selected")) << day;

  // Deselecting one day of an every-day item leaves the six others and the switch off.
  ui::test::find<Gtk::Button>(editor, "wednesday").clicked();
  // The click turns the implied full week into an explicit list without Wednesday, and reports
  // that as a single change.
  ASSERT_EQ(r.calls, std::vector<std::string>{"changed 0"});
  EXPECT_FALSE(r.items[0].everyday);
  EXPECT_EQ(r.items[0].days,
            (std::vector<std::string>{"monday", "tuesday", "thursday", "friday", "saturday", "sunday"}));

  // Switched on, all seven; switched off, they stay.
  Recorder r2;
  TimescheduleItem someDays(false, {"friday"}, 19, 0, 8, 0);
  Shown second(1000, timeSettingsRadioTile(r2.options({someDays})));
  ui::test::find<Gtk::Button>(second.window, "everydaySwitch").clicked();
  EXPECT_TRUE(r2.items[0].everyday);
  EXPECT_EQ(r2.items[0].days.size(), 7u);
  // A fresh tile is built from the stored result, as a caller redrawing after a change would do,
  // so this click starts from the switched-on state. The list is passed by value, so handing over
  // the recorder's own items makes a copy first.
  Shown third(1000, timeSettingsRadioTile(r2.options(r2.items)));
  ui::test::find<Gtk::Button>(third.window, "everydaySwitch").clicked();
  EXPECT_FALSE(r2.items[0].everyday);
  EXPECT_EQ(r2.items[0].days.size(), 7u);
}

TEST(TimeSettingsRadioTile, ATimeReportsTheChangeThenTheTimeEdit) {
  Recorder r;
  Shown shown(1000, timeSettingsRadioTile(r.options({TimescheduleItem{}, TimescheduleItem{}})));
  // Both items have a field named "timeTo", so the second item's widget is found first and the
  // field inside it.
  auto& field =
      ui::test::find<Gtk::Widget>(ui::test::find<Gtk::Widget>(shown.window, "timeScheduleWidget:1"), "timeTo");
  toggleTimeList(field);
  // Option 13 is 13 * 30 = 390 minutes, or 06:30.
  ui::test::find<Gtk::Button>(*timeListContent(field), "timeToOption:13").clicked();
  // The order matters to a caller: the changed item has been stored by the time the edit is
  // reported. The start time and the first item must stay untouched.
  EXPECT_EQ(r.calls, (std::vector<std::string>{"changed 1", "time 1"}));
  EXPECT_EQ(r.items[1].end_time(), (DayTime{6, 30}));
  EXPECT_EQ(r.items[1].start_time(), (DayTime{19, 0}));
  EXPECT_EQ(r.items[0], TimescheduleItem{});
}

TEST(TimeSettingsRadioTile, SingleRangeSavingAndUnselected) {
  Recorder r;
  TimeSettingsRadioTileOptions single = r.options({TimescheduleItem{}});
  single.singleRangeOnly = true;
  Shown one(1000, timeSettingsRadioTile(single));
  // With one range present there is nothing to pick, delete or add, so those controls are absent
  // and not merely disabled.
  EXPECT_TRUE(ui::test::findAll(one.window, "monday").empty());
  EXPECT_TRUE(ui::test::findAll(one.window, "timeScheduleDelete:0").empty());
  EXPECT_TRUE(ui::test::findAll(one.window, "timeScheduleAdd").empty());
  // With no range left, the add button returns, since otherwise the list could not be filled
  // again.
  single.items.clear();
  Shown none(1000, timeSettingsRadioTile(single));
  EXPECT_EQ(ui::test::findAll(none.window, "timeScheduleAdd").size(), 1u);

  // Saving: add and delete are inert, the days still change.
  Shown saving(1000, timeSettingsRadioTile(r.options({TimescheduleItem{}}, true)));
  EXPECT_FALSE(ui::test::find<Gtk::Button>(saving.window, "timeScheduleAdd").get_sensitive());
  EXPECT_FALSE(ui::test::find<Gtk::Button>(saving.window, "timeScheduleDelete:0").get_sensitive());
  ui::test::find<Gtk::Button>(saving.window, "friday").clicked();
  EXPECT_EQ(r.calls, std::vector<std::string>{"changed 0"});

  // Not selected: the header only, which selects.
  auto unselected = r.options({TimescheduleItem{}});
  unselected.isSelected = false;
  Shown off(1000, timeSettingsRadioTile(unselected));
  EXPECT_TRUE(ui::test::findAll(off.window, "timeScheduleWidget:0").empty());
  ui::test::press(ui::test::find<Gtk::Widget>(off.window, "timeSettingsHeader"));
  // The list already holds the change from the saving tile, so only the newest call is checked.
  EXPECT_EQ(r.calls.back(), "select");
}

}  // namespace
}  // namespace ulvi::schedule
