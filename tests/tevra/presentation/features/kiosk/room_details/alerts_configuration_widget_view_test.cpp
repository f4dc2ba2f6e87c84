// The detection settings card on the display, over a room of a loopback server on virtual time: which
// sections show, what a disabled or switched-off detection refuses, and edits that reach the server.
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "base/json/json.h"
#include "base/rx/observable.h"
#include "tests/tevra/support/ui_test.h"
#include "tests/ulvi_common/domain/usecase/use_case_fixture.h"
#include "tevra/presentation/features/kiosk/room_details/alerts_configuration_widget.h"
#include "tevra/presentation/features/kiosk/room_details/store/room_details_store.h"
#include "ulvi_common/core/models/observables/observable_room_records.h"
#include "ulvi_common/core/stores/popup_store.h"
#include "ulvi_common/domain/usecase/room/update_detection_schedule_use_case.h"
#include "ulvi_common/domain/usecase/room/update_detection_settings_use_case.h"

namespace tevra::kiosk {
namespace {

using base::json::Json;
using std::chrono::milliseconds;
using tevra::test::Reply;

const char* const kLtmPath = "/core/room/R/sensor/settings/long-term-missing-time-ranges";

// The room, the use cases and the popups are members, so they outlive the card, which still sends
// waiting edits while it is being destroyed.
class AlertsConfigurationCardTest : public ulvi::usecase::test::UseCaseTest {
 protected:
  AlertsConfigurationCardTest() {
    room = coreRoom("R");
    setRoom(true, true, 20);
    server.route("POST", kLtmPath, Reply::json("{}"));
  }
  ~AlertsConfigurationCardTest() override {
    // The card goes before the window that contains it. Left to the members' reverse order, the
    // window would be destroyed first.
    card.reset();
    window.reset();
  }

  // Edits a copy of the stored record and puts it back with set(), which is how the change reaches
  // the room. It works both before show() and on a card already built.
  void setRoom(bool sensorOn, bool ltmOn, std::int64_t threshold) {
    auto r = std::get<ulvicore::Room>(*room->SourceDTO_Rooms().get(coreUrl));
    r.sensor->settings->enableFallDetection = sensorOn;
    r.sensor->settings->enableLongTermMissingDetection = ltmOn;
    r.sensor->settings->longTermMissingDurationThreshold = threshold;
    room->SourceDTO_Rooms().set(coreUrl, r);
  }

  void show(int width = 1000) {
    AlertsConfigurationWidgetOptions options;
    options.calls.updateSettings = [this](ulvi::UpdateDetectionSettingsParams p) {
      return settings.execute(std::move(p));
    };
    options.calls.updateSchedule = [this](ulvi::usecase::UpdateDetectionScheduleParams p) {
      return schedules.execute(std::move(p));
    };
    // The observable is read inside the callback, so a later servedByCore.set() can change the
    // sections of a card that is already showing.
    options.calls.organizationServedByCore = [this] { return servedByCore.get(); };
    options.store = std::make_shared<RoomDetailsStore>();
    // Records the key instead of showing anything, which keeps these refusals apart from the
    // messages sent to popups.
    options.showRefusal = [this](Gtk::Widget&, const std::string& key) { refusals.push_back(key); };
    card = makeAlertsConfigurationWidget(room, popups, std::move(options));
    window = std::make_unique<Gtk::Window>();
    window->set_default_size(width, 900);
    window->add(*card);
    window->show_all();
    ui::test::flush();
  }
  // Runs what the card deferred to the next turn of the loop and what it started.
  void settle() {
    // Waits on the saving flags, which live in the card's own store, so this cannot be called once
    // the card is gone.
    pumpUntil([&] {
      auto& s = alertsConfigurationController(*card).store();
      return !s.isLTMOptionsSaving() && !s.isBedExitOptionsSaving() && !s.isNBROptionsSaving();
    });
    ui::test::flush();
  }
  // Looked up on each call instead of being kept, since sections come and go with servedByCore.
  Gtk::Widget& section(const char* name) {
    return ui::test::find<Gtk::Widget>(*card, std::string("alert_section_") + name);
  }
  // Presses the header without checking that the options opened; the test with the sensor off
  // relies on that.
  void openOptions(const char* name) {
    ui::test::press(ui::test::find<Gtk::Widget>(section(name), std::string("alert_section_header_") + name));
    settle();
  }

  ulvi::usecase::UpdateDetectionSettingsUseCase settings;
  ulvi::usecase::UpdateDetectionScheduleUseCase schedules;
  base::rx::Observable<bool> servedByCore{true};
  ulvi::PopupStore popups{scheduler};
  std::vector<std::string> refusals;
  std::shared_ptr<ulvi::ObservableRoom> room;
  std::unique_ptr<Gtk::Widget> card;
  std::unique_ptr<Gtk::Window> window;
};

TEST_F(AlertsConfigurationCardTest, TheOrganizationsServerDecidesTheSections) {
  show();
  EXPECT_EQ(ui::test::find<Gtk::Label>(*card, "alerts_configuration_title").get_text(), "tevra.alerts_configuration");
  for (const char* name : {"bedExit", "ltm", "nbr"})
    EXPECT_EQ(ui::test::findAll(*card, std::string("alert_section_") + name).size(), 1u);
  // The card is already on the window, so it has to drop the two sections by itself. Bed exit
  // stays whichever server is used.
  servedByCore.set(false);
  ui::test::flush();
  EXPECT_EQ(ui::test::findAll(*card, "alert_section_bedExit").size(), 1u);
  EXPECT_TRUE(ui::test::findAll(*card, "alert_section_ltm").empty());
  EXPECT_TRUE(ui::test::findAll(*card, "alert_section_nbr").empty());
}

TEST_F(AlertsConfigurationCardTest, ASensorThatIsOffRefusesEverySection) {
  setRoom(false, true, 20);
  show();
  for (const char* name : {"bedExit", "ltm", "nbr"}) {
    // The tolerance leaves room for rounding in the stored opacity.
    EXPECT_NEAR(section(name).get_opacity(), 0.5, 0.01) << name;
    EXPECT_EQ(section(name).get_tooltip_text(), "common.dialog.sensor_must_be_enabled");
  }
  // The refusal is tried in two ways, through the switch here and through a press on the section
  // below.
  ui::test::find<Gtk::Button>(section("ltm"), "alert_section_toggle_ltm").clicked();
  settle();
  EXPECT_EQ(popups.message(), "common.dialog.sensor_must_be_enabled");
  // Cleared so that the next message can come from the press alone and not be left over from the
  // switch.
  popups.reset();
  ui::test::press(section("nbr"));
  EXPECT_EQ(popups.message(), "common.dialog.sensor_must_be_enabled");
  EXPECT_TRUE(server.requests().empty());
  // Its options never open.
  openOptions("ltm");
  EXPECT_TRUE(ui::test::findAll(*card, "alert_section_options_ltm").empty());
}

TEST_F(AlertsConfigurationCardTest, ADayChipAndTheInstantThresholdReachTheServer) {
  // At this narrow width the day chip reads "Mo", as checked below.
  show(599);
  openOptions("ltm");
  auto& options = ui::test::find<Gtk::Widget>(*card, "alert_section_options_ltm");
  EXPECT_EQ(ui::test::find<Gtk::Label>(options, "mondayLabel").get_text(), "Mo");
  // The stored schedule covers all days, so one click takes Monday out and leaves six.
  ui::test::find<Gtk::Button>(options, "monday").clicked();
  settle();
  // The room changes at once, while the request waits for its second.
  EXPECT_FALSE(room->longTermMissingScheduleList().at(0).everyday);
  scheduler.advance(milliseconds(1000));
  settle();
  ASSERT_EQ(server.requests().size(), 1u);
  // The schedule travels as a JSON string inside the JSON body, so it has to be parsed twice.
  const Json content =
      Json::parse(Json::parse(server.requests()[0].body).at("scheduleBuilderContent").get<std::string>());
  EXPECT_EQ(content.at("items").at(0).at("enabledDays").size(), 6u);

  auto& threshold = ui::test::find<Gtk::Widget>(*card, "alert_section_threshold_ltm");
  EXPECT_EQ(ui::test::find<Gtk::Label>(threshold, "alert_section_threshold_ltmLabel").get_text(), "20 minutes");
  dynamic_cast<Gtk::Button&>(threshold).clicked();  // opens the list, on the window
  // The item is searched for from the window because the list is not inside the card. Choosing
  // "instant" is sent as a threshold of 0.
  ui::test::find<Gtk::Button>(*window, "alert_section_threshold_ltmItem:common.threshold.instant").clicked();
  settle();
  ASSERT_EQ(server.requests().size(), 2u);
  EXPECT_EQ(Json::parse(server.requests()[1].body).at("longTermMissingDurationThreshold"), 0);
}

TEST_F(AlertsConfigurationCardTest, ASwitchedOffDetectionOpensButRefusesItsChoices) {
  setRoom(true, false, 7);  // 7 minutes is no option
  show();
  openOptions("ltm");
  auto& options = ui::test::find<Gtk::Widget>(*card, "alert_section_options_ltm");
  // A stored value that matches no option is still shown as it is, not replaced by the nearest
  // choice.
  EXPECT_EQ(ui::test::find<Gtk::Label>(options, "alert_section_threshold_ltmLabel").get_text(), "7 minutes");
  ui::test::press(ui::test::find<Gtk::Widget>(options, "alert_section_always_ltm"));
  settle();
  // The sensor is on here and just the detection is off, so the options open but a choice inside
  // them is refused through the showRefusal callback. The room and the server stay untouched.
  EXPECT_EQ(refusals, std::vector<std::string>{"common.dialog.sensor_must_be_enabled"});
  EXPECT_FALSE(room->longTermMissingAlwaysEnabled());
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(AlertsConfigurationCardTest, ClosingTheCardSendsTheEditWaitingForItsSecond) {
  show();
  openOptions("ltm");
  ui::test::find<Gtk::Button>(ui::test::find<Gtk::Widget>(*card, "alert_section_options_ltm"), "friday").clicked();
  settle();
  // Half of the one-second wait, so the edit is still unsent when the card closes.
  scheduler.advance(milliseconds(500));
  card.reset();
  // settle() would need the card's controller, so this waits for the request itself.
  pumpUntil([&] { return server.requests().size() == 1; });
  EXPECT_EQ(server.requests()[0].path, kLtmPath);
}

}  // namespace
}  // namespace tevra::kiosk
