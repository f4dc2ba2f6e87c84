/*
 * Checks how a room's state becomes the card shown for it. Most tests fill SensorCardInputs by
 * hand and pass it with a context to deriveSensorCard, so a single input can be varied at a time;
 * the last test goes through sensorCardModel, which reads the same facts from an observable room.
 * The text helpers for durations, the burst clock and the take-in-charge action are tested apart,
 * with small translators passed in place of the real texts.
 */
#include "tevra/presentation/features/kiosk/kiosk/model/sensor_card_model.h"

#include <gtest/gtest.h>

#include "ulvi_common/core/models/observables/observable_room_records.h"

namespace tevra::kiosk {
namespace {

using ulvi::AlertStatus;
using ulvi::FrontIcon;
using ulvi::SensorType;

// Baseline for the cases: an online, labelled room without alert, where only the front icon and
// its age vary. A test then changes just the fields it is about.
SensorCardInputs online(FrontIcon icon, std::optional<std::int64_t> minutes) {
  SensorCardInputs in;
  in.alertStatus = AlertStatus::sensorOnline;
  in.frontState.icon = icon;
  in.stateMinutesAgo = minutes;
  in.label = "101";
  in.isOnline = 1;
  return in;
}
// Works on its own copy, so the inputs passed in can be reused. Only the status changes; the front
// icon stays, which lets a case show that the status wins over it.
SensorCardInputs with(SensorCardInputs in, AlertStatus s) {
  in.alertStatus = s;
  return in;
}

// One line per look the card can take: status, icon, text, age line and question mark.
TEST(SensorCardModel, StatusIconTextAndAge) {
  struct Case {
    const char* name;
    SensorCardInputs in;
    const char* icon;
    const char* text;
    std::optional<std::int64_t> duration;
    bool help;
  };
  // The age limit is inclusive: sleeping keeps its icon and text at 720 minutes and loses them,
  // with the age, at 721. A missing, zero or negative age removes only the age line. An alert look
  // does not lapse in this way: long-term missing at 800 minutes keeps its icon and text but shows
  // no age.
  const Case cases[] = {
      {"sleeping, fresh", online(FrontIcon::sleeping, 45), "assets/icons/v2/sleep_icon.svg", "kiosk.state.sleeping", 45,
       false},
      {"sleeping at 720 keeps its look", online(FrontIcon::sleeping, 720), "assets/icons/v2/sleep_icon.svg",
       "kiosk.state.sleeping", 720, false},
      {"sleeping at 721 is plain online", online(FrontIcon::sleeping, 721), "assets/icons/v2/icon-sensor-enabled.svg",
       "tevra.sensor_online", std::nullopt, false},
      {"no age keeps the stable look", online(FrontIcon::walking, std::nullopt), "assets/icons/v2/walking-icon.svg",
       "kiosk.state.walking", std::nullopt, false},
      {"0 minutes hides the age", online(FrontIcon::bedEdge, 0), "assets/icons/v2/bed-edge.svg", "kiosk.state.bed_edge",
       std::nullopt, false},
      {"clock skew hides the age", online(FrontIcon::sitting, -3), "assets/icons/v2/bed-edge.svg",
       "kiosk.state.sitting", std::nullopt, false},
      {"multiple people", online(FrontIcon::multiplePeople, 5), "assets/icons/v2/bed-edge.svg",
       "kiosk.state.multiple_people", 5, false},
      {"agitated", online(FrontIcon::agitateInBed, 5), "assets/icons/v2/agitated_in_bed_icon.svg",
       "kiosk.state.agitated_in_bed", 5, false},
      {"other icon: no age", online(FrontIcon::ready, 5), "assets/icons/v2/icon-sensor-enabled.svg",
       "tevra.sensor_online", std::nullopt, false},
      {"fall", with(online(FrontIcon::fall, 3), AlertStatus::fallAlert), "assets/icons/v2/fall-alert-icon.svg",
       "kiosk.alert.type.fall_in_progress", 3, false},
      {"bed exit", with(online(FrontIcon::nothing, 2), AlertStatus::bedExit), "assets/icons/v2/icon-bed-exit.svg",
       "kiosk.alert.type.bedexit_in_progress", 2, false},
      {"long-term missing", with(online(FrontIcon::ltm, 800), AlertStatus::longTermMissing),
       "assets/icons/v2/long-term-missing.svg", "kiosk.alert.type.longtermmissing_in_progress", std::nullopt, false},
      {"no bed return", with(online(FrontIcon::nbr, 60), AlertStatus::noBedReturn),
       "assets/icons/v2/icon-no-bed-return.svg", "kiosk.alert.type.nobedreturn_in_progress", 60, false},
      {"offline whatever the front state", with(online(FrontIcon::sleeping, 5), AlertStatus::sensorOffline),
       "assets/icons/v2/sensor-offline.svg", "tevra.sensor_offline", std::nullopt, true},
      {"disabled", with(online(FrontIcon::walking, 5), AlertStatus::sensorDisabled),
       "assets/icons/v2/icon-sensor-disabled.svg", "tevra.sensor_disabled", std::nullopt, true},
      {"set-up", with(online(FrontIcon::setup, 5), AlertStatus::sensorSetup), "assets/icons/v2/sensor-setup.svg",
       "tevra.sensor_setup", std::nullopt, false},
  };
  for (const auto& c : cases) {
    const auto m = deriveSensorCard(c.in, {});
    EXPECT_EQ(m.iconAsset, c.icon) << c.name;
    EXPECT_EQ(m.statusTextKey, c.text) << c.name;
    EXPECT_EQ(m.durationMinutes, c.duration) << c.name;
    EXPECT_EQ(m.showHelp, c.help) << c.name;
    // The expected flag is read from the expected text key: the four alert rows end in
    // "in_progress", the others do not. A renamed key would therefore change what this line
    // expects.
    EXPECT_EQ(m.hasActiveAlert, std::string(c.text).find("in_progress") != std::string::npos) << c.name;
  }
}

TEST(SensorCardModel, BurstOnlyOnCoreRoomsWithoutOpenAlert) {
  auto core = online(FrontIcon::nothing, std::nullopt);
  core.apiType = ulvi::ApiType::ulvicore;
  core.burstOngoing = true;
  core.burstAlertType = 4;
  auto m = deriveSensorCard(core, {.organizationSet = true});
  EXPECT_TRUE(m.burstOngoing);
  EXPECT_TRUE(m.burstAffordance);
  EXPECT_EQ(m.burstOutline, BurstOutline::amber);

  // Without an organization only the snooze offer is checked to go; the fall alert and the openAPI
  // room below lose the burst itself.
  EXPECT_FALSE(deriveSensorCard(core, {}).burstAffordance) << "no organization: no snooze";
  EXPECT_FALSE(deriveSensorCard(with(core, AlertStatus::fallAlert), {.organizationSet = true}).burstOngoing);
  auto open = core;
  open.apiType = ulvi::ApiType::openAPI;
  EXPECT_FALSE(deriveSensorCard(open, {.organizationSet = true}).burstOngoing);
  // The handled mark alone is enough: the burst flag is off here, yet the card still reports a
  // burst ongoing.
  auto marked = core;
  marked.burstOngoing = false;
  marked.alertHandledMark = true;
  EXPECT_TRUE(deriveSensorCard(marked, {}).burstOngoing) << "taken in charge a moment ago";

  // The first element spells out the pair type so that the braced ones after it can convert. Type
  // 4 was amber above; 6 and a missing type have no outline.
  for (auto [type, outline] : {std::pair{std::optional<std::int64_t>{5}, BurstOutline::rose},
                               {7, BurstOutline::rose},
                               {11, BurstOutline::rose},
                               {6, BurstOutline::none},
                               {std::nullopt, BurstOutline::none}}) {
    EXPECT_EQ(burstOutlineFor(type), outline);
  }
}

TEST(SensorCardModel, DetectionsFollowUpKeyAndMessages) {
  // Every condition for offering a follow-up is met here, so each variant further down can break a
  // single one.
  auto in = online(FrontIcon::nothing, std::nullopt);
  in.bedExitEnabled = in.noBedReturnEnabled = in.longTermMissingEnabled = true;
  in.noBedReturnActive = true;
  in.hasCareUnit = in.careUnitFollowUp = in.followUpWindowOpen = true;
  auto m = deriveSensorCard(in, {.messageCount = 12});
  EXPECT_EQ(m.enabledSensors,
            (std::vector<SensorType>{SensorType::bedExit, SensorType::noBedReturn, SensorType::longTermMissing}));
  EXPECT_TRUE(m.activeSensors.at(SensorType::noBedReturn));
  EXPECT_FALSE(m.activeSensors.at(SensorType::bedExit));
  EXPECT_TRUE(m.followUpOffered);
  EXPECT_EQ(m.widgetKey, "sensor_card_101");
  EXPECT_EQ(m.messageCount, 12);

  // The care unit's setting overrides the room's: bedExitEnabled is still true, yet bed exit drops
  // out and no bed return becomes the first sensor.
  auto noBedExitUnit = in;
  noBedExitUnit.careUnitBedExit = false;
  EXPECT_EQ(deriveSensorCard(noBedExitUnit, {}).enabledSensors.front(), SensorType::noBedReturn);

  struct NoFollowUp {
    const char* name;
    SensorCardInputs in;
    SensorCardContext ctx;
  };
  // Each copy spoils one condition, so a failure points at the condition that was ignored. The
  // admin case leaves the inputs whole and changes the context instead.
  auto unitOff = in, unknownOnline = in, closedWindow = in, noUnit = in;
  unitOff.careUnitFollowUp = false;
  unknownOnline.isOnline = -1;
  closedWindow.followUpWindowOpen = false;
  noUnit.hasCareUnit = false;
  for (const auto& c : {NoFollowUp{"admin", in, {.adminLoggedIn = true}}, NoFollowUp{"unit without", unitOff, {}},
                        NoFollowUp{"online -1", unknownOnline, {}}, NoFollowUp{"window closed", closedWindow, {}},
                        NoFollowUp{"no care unit", noUnit, {}}}) {
    EXPECT_FALSE(deriveSensorCard(c.in, c.ctx).followUpOffered) << c.name;
  }

  // A room without a label gets an empty name but no widget key at all, rather than the bare
  // prefix, which several such rooms would share.
  auto unlabelled = in;
  unlabelled.label.reset();
  m = deriveSensorCard(unlabelled, {});
  EXPECT_EQ(m.roomName, "");
  EXPECT_EQ(m.widgetKey, std::nullopt);
}

TEST(SensorCardModel, DurationTextAndBurstClock) {
  const auto tr = [](const std::string& key) -> std::string {
    // The placeholder appears twice to check that each occurrence is replaced, not just the first.
    if (key == "kiosk.state.for_minutes") return "for {minutes} min ({minutes})";
    if (key == "kiosk.duration.hour") return "h";
    return "m";
  };
  EXPECT_EQ(humanizeDuration(45, tr), "for 45 min (45)");
  // Whole hours drop the minutes part: 120 gives "2h", while 135 = 2 * 60 + 15 gives "2h 15m".
  EXPECT_EQ(humanizeDuration(120, tr), "2h");
  EXPECT_EQ(humanizeDuration(135, tr), "2h 15m");

  // Times are in microseconds. A call time already past gives 0 for both values, never a negative;
  // an absent one gives no value, which is distinct from 0.
  const std::int64_t now = 1'000'000'000;
  EXPECT_EQ(burstMinutesLeft(std::nullopt, now), std::nullopt);
  EXPECT_EQ(burstMinuteFraction(std::nullopt, now), std::nullopt);
  EXPECT_EQ(burstMinutesLeft(now - 1, now), 0);
  EXPECT_EQ(burstMinuteFraction(now - 1, now), 0.0);
  EXPECT_EQ(burstMinutesLeft(now + 150'000'000, now), 2);  // 2 min 30 s
  // The fraction is the part of the minute still to run: 150 s leaves 30 s after two whole
  // minutes, and 30 / 60 = 0.5.
  EXPECT_DOUBLE_EQ(*burstMinuteFraction(now + 150'000'000, now), 0.5);
}

// Each card's take-in-charge action is told from the others' by its alert and room; without an alert in progress
// it is the plain action.
TEST(SensorCardModel, AcknowledgeActionNamesAlertAndRoom) {
  const auto tr = [](const std::string& key) -> std::string {
    if (key == "kiosk.alert.acknowledge.named") return "Take in charge: {alert}, {room}";
    if (key == "kiosk.alert.acknowledge.button") return "Take in charge";
    // Other keys come back as their last segment, so the expected "bed_exit" shows which alert's
    // key was looked up without fixing the whole path.
    return key.substr(key.rfind('.') + 1);
  };
  const struct {
    AlertStatus status;
    const char* expected;
  } cases[] = {
      {AlertStatus::fallAlert, "Take in charge: fall, Chambre 202"},
      {AlertStatus::bedExit, "Take in charge: bed_exit, Chambre 202"},
      {AlertStatus::longTermMissing, "Take in charge: long_term_missing, Chambre 202"},
      {AlertStatus::noBedReturn, "Take in charge: no_bed_return, Chambre 202"},
      {AlertStatus::sensorOnline, "Take in charge"},
  };
  for (const auto& c : cases) {
    // Only the status and the room name are set, as the action's name must follow from these two.
    SensorCardModel m;
    m.status = c.status;
    m.roomName = "Chambre 202";
    EXPECT_EQ(acknowledgeActionName(m, tr), c.expected) << toString(c.status);
  }
}

// The card reads the room's own values: an unknown online state shows offline whatever the front state.
TEST(SensorCardModel, ReadsTheRoom) {
  ulvi::ObservableRoom room;
  ulvicore::Room r;
  r.label = "12";
  r.sensor = ulvicore::RoomSensor{};
  // The value -1 is the unknown online state; a front state is set too, so that the offline result
  // shows it was passed over.
  r.sensor->isOnline = -1;
  r.sensor->settings = ulvicore::RoomSensorSettings{.enableFallDetection = true};
  r.frontstate = ulvicore::FrontState::value_6;
  room.SourceDTO_Rooms().set("k", r);
  auto m = sensorCardModel(room, {});
  EXPECT_EQ(m.status, AlertStatus::sensorOffline);
  EXPECT_EQ(m.iconAsset, "assets/icons/v2/sensor-offline.svg");
  EXPECT_TRUE(m.showHelp);
  EXPECT_FALSE(m.followUpOffered);
  EXPECT_EQ(m.widgetKey, "sensor_card_12");

  r.sensor->isOnline = 1;
  r.frontstate = ulvicore::FrontState::value_2;
  // Storing under the same key replaces the first record. The model is then derived anew, because
  // the earlier one is a plain result that does not follow the room.
  room.SourceDTO_Rooms().set("k", r);
  m = sensorCardModel(room, {});
  EXPECT_EQ(m.status, AlertStatus::fallAlert);
  EXPECT_TRUE(m.hasActiveAlert);
  EXPECT_FALSE(m.burstOngoing);
}

}  // namespace
}  // namespace tevra::kiosk
