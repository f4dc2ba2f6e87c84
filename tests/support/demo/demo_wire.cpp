/*
 * Turns the demonstration state into the records two servers send: the core functions fill
 * ulvicore types, the openapi ones their open API counterparts. A roomset record builds its room
 * records, and a room record embeds its current alert, so one call yields the whole tree. Dates
 * the state does not hold are derived by fixed offsets from those it does, or from the caller's
 * clock. Statistics are built once in lower-case keys by statisticsJson; coreStatisticsKeys then
 * renames them in place for the core server, so it has to run after it.
 */
#include "tests/support/demo/demo_wire.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <map>

#include "base/json/json.h"
#include "tests/support/demo/demo_sensor_network.h"
#include "tests/support/demo/demo_statistics.h"
#include "tests/support/demo/demo_wifi_actions.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/schedule_definition.h"

namespace tevra::demo {
namespace {

// Stable-state (posture) codes the sensors report.
int postureOf(Condition c) {
  switch (c) {
    case Condition::sleeping:
      return 30;
    case Condition::walking:
      return 10;
    case Condition::sitting:
      return 22;
    case Condition::offline:
      return 50;
    case Condition::fall:
    case Condition::callBurst:
    case Condition::snoozed:
    case Condition::handling:
      return 40;
    case Condition::bedExit:
      return 44;
    case Condition::longTermMissing:
    case Condition::noBedReturn:
      return 0;
    default:
      // Conditions without a posture, such as disabled and setup, end here.
      return -1;
  }
}

// Null both for a room without an alert id and for an id the state does not find, so callers test
// the pointer before they embed an alert.
const DemoAlert* currentAlert(DemoState& state, const DemoRoom& room) {
  return room.alertId ? state.alert(*room.alertId) : nullptr;
}

std::string roomsetLabel(DemoState& state, const std::string& oid) {
  const DemoRoomset* rs = state.roomset(oid);
  return rs ? rs->label : std::string();
}

// These four keys must stay the ones graphData lists and coreStatisticsKeys renames. A type other
// than 4, 7 and 11 counts as a fall, as in the totals of statisticsJson.
const char* kindKey(int type) {
  switch (type) {
    case 4:
      return "be";
    case 7:
      return "ltm";
    case 11:
      return "nbr";
    default:
      return "fall";
  }
}

base::json::Json timeData(double micros) {
  // Rounding to whole seconds comes before the split, so 59.6 s gives 1 minute 0 seconds and not
  // 60 seconds. For example 93,784 s gives 1 day, 2 hours, 3 minutes and 4 seconds.
  auto seconds = static_cast<std::int64_t>(std::llround(micros / 1e6));
  const std::int64_t days = seconds / 86400;
  seconds %= 86400;
  const std::int64_t hours = seconds / 3600;
  seconds %= 3600;
  return {{"days", days}, {"hours", hours}, {"minutes", seconds / 60}, {"seconds", seconds % 60}};
}

// Takes its own copy of the values because it sorts them for the median. For 60, 120 and 240 s the
// average is 140 s, the median 120 s and the deviation, divided by the count and not by the count
// less one, about 75 s.
base::json::Json simpleStats(std::vector<double> values) {
  // Without values the mean would divide by zero and the median would index before the start, so
  // zero durations are answered.
  if (values.empty()) return {{"average", timeData(0)}, {"median", timeData(0)}, {"standardDeviation", timeData(0)}};
  std::sort(values.begin(), values.end());
  double sum = 0;
  for (double v : values) sum += v;
  const double mean = sum / static_cast<double>(values.size());
  double var = 0;
  for (double v : values) var += (v - mean) * (v - mean);
  const double median =
      values.size() % 2 ? values[values.size() / 2] : (values[values.size() / 2 - 1] + values[values.size() / 2]) / 2;
  return {{"average", timeData(mean)},
          {"median", timeData(median)},
          {"standardDeviation", timeData(std::sqrt(var / static_cast<double>(values.size())))}};
}

std::string dayKey(std::int64_t micros) {
  const std::time_t t = static_cast<std::time_t>(micros / 1'000'000);
  std::tm tm{};
  // gmtime_r and not localtime_r: the day must not depend on the machine's time zone, and has to
  // agree with the UTC hour of hourOf.
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT00:00:00Z", &tm);
  return buf;
}

// For times from the epoch on, the result is 0 to 23, as graphData needs for its index: 90,000 s
// is hour 25, thus 1.
int hourOf(std::int64_t micros) { return static_cast<int>((micros / 1'000'000 / 3600) % 24); }

// The two charts of a set of alerts.
base::json::Json graphData(const std::vector<const DemoAlert*>& rows) {
  std::map<std::string, std::map<std::string, int>> perDay;  // kind -> day -> count
  std::map<std::string, std::vector<std::int64_t>> perHour;
  std::vector<std::string> dates;
  // Every kind gets its 24 zeros up front, so the increments below stay within the vector and a
  // kind without alerts still sends a full series.
  for (const char* k : {"fall", "be", "ltm", "nbr"}) perHour[k] = std::vector<std::int64_t>(24, 0);
  for (const DemoAlert* a : rows) {
    const std::string day = dayKey(a->createdAt);
    // A day is listed once, whatever the kinds of its alerts; days without any alert do not
    // appear.
    if (std::find(dates.begin(), dates.end(), day) == dates.end()) dates.push_back(day);
    ++perDay[kindKey(a->type)][day];
    ++perHour[kindKey(a->type)][hourOf(a->createdAt)];
  }
  // The keys are zero-padded with the year first, so sorting them as text puts the days in time
  // order.
  std::sort(dates.begin(), dates.end());
  base::json::Json history = {{"dates", dates}};
  base::json::Json hourly = {{"hours", base::json::Json::array()}};
  for (int h = 0; h < 24; ++h) hourly["hours"].push_back(std::to_string(h));
  for (const char* k : {"fall", "be", "ltm", "nbr"}) {
    // Starts as an object so that a kind without alerts is written as {}. A kind's counts hold
    // only the days it occurred on, so a day in "dates" may be absent here and then stands for
    // zero.
    base::json::Json counts = base::json::Json::object();
    for (const auto& [day, n] : perDay[k]) counts[day] = n;
    history[k] = counts;
    hourly[k] = perHour[k];
  }
  return {{"eventHistory", history}, {"hourlyDistribution", hourly}};
}

}  // namespace

// One pass over the rows makes the totals, the response times and the groups per room and per
// roomset; the filtering by date or rights is the caller's. The rows are borrowed pointers, which
// must stay valid during the call.
base::json::Json statisticsJson(DemoState& state, const std::vector<const DemoAlert*>& rows, bool byRoomset) {
  std::int64_t falls = 0, be = 0, ltm = 0, nbr = 0;
  std::vector<double> alertTimes, callTimes;
  std::map<std::string, std::vector<const DemoAlert*>> perRoom, perRoomset;
  for (const DemoAlert* a : rows) {
    switch (a->type) {
      case 4:
        ++be;
        break;
      case 7:
        ++ltm;
        break;
      case 11:
        ++nbr;
        break;
      default:
        // Every fall of the range, as its room's row and the charts count it (false alarms are left out of
        // the rows already when the query hides them).
        ++falls;
    }
    // Alerts not handled yet have no response time and stay out of both averages, though they
    // count in the totals.
    if (a->handledAt) {
      const auto taken = static_cast<double>(*a->handledAt - a->createdAt);
      alertTimes.push_back(taken);
      // Calls go out a minute apart from the creation on, so this is the time since the last one:
      // handled after 200 s with 3 calls, 200 - 120 = 80 s. The floor at zero covers an alert
      // handled before its counted calls would all have gone out.
      callTimes.push_back(std::max(0.0, taken - static_cast<double>(a->calls - 1) * kMinute));
    }
    perRoom[a->roomOid].push_back(a);
    perRoomset[a->roomsetOid].push_back(a);
  }
  base::json::Json rooms = base::json::Json::array();
  for (const auto& [oid, list] : perRoom) {
    // A room the state no longer finds keeps its row and counts, with empty name and roomset. The
    // roomset here is the room's own, whereas perRoomset groups by the one recorded on the alert.
    const DemoRoom* room = state.room(oid);
    const DemoRoomset* rs = room ? state.roomset(room->roomsetOid) : nullptr;
    std::int64_t f = 0, b = 0, l = 0, n = 0;
    // The conditional picks which counter to increment, with the same split as the totals, so the
    // rooms' figures add up to them.
    for (const DemoAlert* a : list) (a->type == 4 ? b : a->type == 7 ? l : a->type == 11 ? n : f) += 1;
    rooms.push_back({{"roomOid", oid},
                     {"roomName", room ? demoHostName(*room) : std::string()},
                     {"roomsetOid", rs ? rs->oid : std::string()},
                     {"roomsetLabel", rs ? rs->label : std::string()},
                     {"estimatedFallsCount", f},
                     {"fallRate", timeData(f > 0 ? 90.0 * 24 * 60 * kMinute / static_cast<double>(f) : 0)},
                     {"totalBEAlerts", b},
                     {"totalLTMAlerts", l},
                     {"totalNBRAlerts", n}});
  }
  base::json::Json out = {{"estimatedFallsCount", falls},
                          {"totalBEAlerts", be},
                          {"totalLTMAlerts", ltm},
                          {"totalNBRAlerts", nbr},
                          {"callResponseTime", simpleStats(callTimes)},
                          {"alertResponseTime", simpleStats(alertTimes)},
                          {"roomAlerts", rooms},
                          {"graphData", graphData(rows)}};
  if (byRoomset) {
    base::json::Json sets = base::json::Json::object();
    for (const auto& [oid, list] : perRoomset) sets[oid] = {{"graphData", graphData(list)}};
    out["statistics_by_roomset"] = sets;
  }
  return out;
}

// Works on the figures in place and skips parts that are absent or of another shape. A second call
// changes nothing, as the lower-case keys are gone by then.
void coreStatisticsKeys(base::json::Json& figures) {
  // The core server's durations capitalise their days and hours ("Days", "Hours"; not the minutes).
  auto coreDuration = [](base::json::Json& d) {
    if (!d.is_object()) return;
    for (const auto& [lower, upper] : {std::pair{"days", "Days"}, std::pair{"hours", "Hours"}}) {
      auto it = d.find(lower);
      if (it == d.end()) continue;
      // The value moves to its new key before the old one is erased; erasing first would lose it.
      d[upper] = std::move(*it);
      d.erase(lower);
    }
  };
  if (auto rooms = figures.find("roomAlerts"); rooms != figures.end() && rooms->is_array())
    for (auto& row : *rooms)
      if (auto rate = row.find("fallRate"); rate != row.end()) coreDuration(*rate);
  for (const char* times : {"callResponseTime", "alertResponseTime"}) {
    auto stats = figures.find(times);
    if (stats == figures.end() || !stats->is_object()) continue;
    // Each entry of these statistics (average, median, deviation) is a duration of its own.
    for (auto& duration : *stats) coreDuration(duration);
  }
  auto graph = figures.find("graphData");
  if (graph == figures.end() || !graph->is_object()) return;
  for (const char* chart : {"eventHistory", "hourlyDistribution"}) {
    auto series = graph->find(chart);
    if (series == graph->end() || !series->is_object()) continue;
    // "fall" and "dates" keep their names, and so does the "hours" axis of the hourly chart: only
    // the hours inside durations are capitalised.
    for (const auto& [lower, upper] : {std::pair{"be", "BE"}, std::pair{"ltm", "LTM"}, std::pair{"nbr", "NBR"}}) {
      auto it = series->find(lower);
      if (it == series->end()) continue;
      (*series)[upper] = std::move(*it);
      series->erase(lower);
    }
  }
}

ulvi::wire::DateTime utc(std::int64_t micros) { return ulvi::wire::DateTime{micros, true}; }

// The switch has no default, so a compiler can warn when a condition is added without a code.
// Unlike postureOf, it tells an alert still open or snoozed (2) from one taken in charge (3).
int frontStateOf(const DemoRoom& room) {
  switch (room.condition) {
    case Condition::sleeping:
      return 6;
    case Condition::walking:
      return 4;
    case Condition::sitting:
      return 1;
    case Condition::offline:
      return 0;
    case Condition::disabled:
      return 10;
    case Condition::setup:
      return 12;
    case Condition::fall:
    case Condition::snoozed:
      return 2;
    case Condition::bedExit:
      return 9;
    case Condition::longTermMissing:
      return 13;
    case Condition::noBedReturn:
      return 14;
    case Condition::callBurst:  // taken in charge, its calls going on
    case Condition::handling:
      return 3;
  }
  // Reached only by a value outside the listed conditions.
  return -1;
}

ulvicore::Alert coreAlert(const DemoAlert& a) {
  ulvicore::Alert out;
  out.oid = a.id;
  out.id = a.id;
  out.code = a.type;
  out.alertType = a.type;
  // Built from the alert id as in coreAlertRow, so the row and the room's alert name the same
  // image.
  out.triggerImageOID = "img-" + a.id;
  out.createdAt = utc(a.createdAt);
  out.captureOID = "cap-" + a.id;
  out.moderation =
      ulvicore::Moderation{.createdAt = utc(a.createdAt + 20'000'000), .code = 1, .trueAlert = a.trueAlert};
  // An alert taken in charge but not finished shows a handling without a user name. Once it is
  // handled, the block below replaces that with the final time and user.
  if (a.handlingAt && !a.handledAt) out.handling = ulvicore::Handling{.createdAt = utc(*a.handlingAt), .code = 1};
  if (a.handledAt) {
    out.handling = ulvicore::Handling{.createdAt = utc(*a.handledAt), .code = 1, .username = a.handledBy};
    out.handled = ulvicore::Handled{.createdAt = utc(*a.handledAt), .username = a.handledBy};
  }
  out.snoozed = a.snoozed;
  // The first call falls on the creation itself: with 3 calls the last was at 2 minutes and the
  // next is due at 3. A handled alert has no next call.
  out.lastCallAt = utc(a.createdAt + (a.calls - 1) * kMinute);
  if (!a.handledAt) out.nextCallAt = utc(a.createdAt + a.calls * kMinute);
  // Only the end of the handling raises the version; being taken in charge leaves it at 1.
  out.version = a.handledAt ? 2 : 1;
  return out;
}

// Creation, installation and admission lie 400, 200 and 30 days before conditionSince, which keeps
// them in a plausible order and needs no clock. They shift together when the condition changes.
ulvicore::Room coreRoom(DemoState& state, const DemoRoom& room) {
  ulvicore::Room out;
  out.createdAt = utc(room.conditionSince - 400LL * 24 * 60 * kMinute);
  out.dashboardPosition = room.position;
  out.label = room.label;
  // The serial number stands in until the room has an external id of its own.
  out.externalID = room.externalId.empty() ? "ext-" + room.serialNumber : room.externalId;
  out.state = frontStateOf(room);
  ulvicore::Admission adm;
  adm.id = room.admissionId;
  adm.inDate = utc(room.conditionSince - 30LL * 24 * 60 * kMinute);
  adm.patientExternalID = "resident-" + std::to_string(room.admissionId);
  // The posture comes from the same condition as the front state but in another code table: a
  // sleeping room sends 30 here and 6 there.
  adm.stableState = ulvicore::StableState{.createdAt = utc(room.conditionSince), .code = postureOf(room.condition)};
  if (const DemoAlert* a = currentAlert(state, room)) adm.alert = coreAlert(*a);
  adm.version = room.version;
  out.admissionList = std::vector<ulvicore::Admission>{adm};
  ulvicore::RoomSensorSettings settings;
  settings.enableFallDetection = room.fallDetection;
  settings.enableBedExitDetection = room.bedExitDetection;
  settings.enableLongTermMissingDetection = room.longTermMissingDetection;
  settings.longTermMissingDurationThreshold = room.longTermMissingThreshold;
  settings.enableNoBedReturnDetection = room.noBedReturnDetection;
  settings.noBedReturnDurationThreshold = room.noBedReturnThreshold;
  // An empty text means no schedule was set, and the field stays absent; ofContent only gets text
  // that is not empty.
  auto schedule = [](const std::string& content) -> std::optional<ulvicore::ScheduleDefinition> {
    if (content.empty()) return std::nullopt;
    return ulvicore::ScheduleDefinition::ofContent(content);
  };
  settings.bedExitScheduleDefinition = schedule(room.bedExitSchedule);
  settings.longTermMissingScheduleDefinition = schedule(room.longTermMissingSchedule);
  settings.noBedReturnScheduleDefinition = schedule(room.noBedReturnSchedule);
  settings.enableFollowUp = room.followUp;
  settings.environmentType = room.environmentType.empty() ? std::string("room") : room.environmentType;
  ulvicore::RoomSensor sensor;
  sensor.status = room.condition != Condition::offline;
  // The settings are copied here, so they must be complete by this line; the same holds for sensor
  // when it goes into the room.
  sensor.settings = settings;
  sensor.lastPolledAt = utc(room.conditionSince);
  sensor.isOnline = room.condition == Condition::offline ? -1 : 1;
  sensor.isOnlineLastChangeAt = utc(room.conditionSince);
  out.sensor = sensor;
  ulvicore::Sensor hw;
  hw.duid = "duid-" + room.serialNumber;
  hw.macAddress = room.macAddress;
  hw.algoVersion = "4.2.0";
  hw.hardware = "sotra-v3";
  hw.serialNumber = room.serialNumber;
  hw.wanSsid = demoSensorSsid(room);
  // Stays empty for a room still in setup, which has no installation date or installer to show.
  std::optional<std::int64_t> installedAt;
  if (room.condition != Condition::setup) {
    installedAt = room.conditionSince - 200LL * 24 * 60 * kMinute;
    out.lastInstalledDate = utc(*installedAt);
    out.lastInstalledByName = "Installateur Démo";
  }
  // Must come before hw is copied to userSensor, or what it fills in there would miss the record.
  fillDemoSensorNetwork(room, installedAt, hw, out);
  if (room.calibratedAt) {
    out.lastCalibratedDate = utc(*room.calibratedAt);
    out.lastCalibratedByName = room.calibratedBy;
  }
  out.userSensor = hw;
  // The number already in state goes out again as a typed value, made by the record's own JSON
  // reader.
  out.frontstate = ulvicore::frontStateNullableFromJson(base::json::Json(frontStateOf(room)));
  out.oid = room.oid;
  out.version = room.version;
  return out;
}

ulvicore::Roomset coreRoomset(DemoState& state, const DemoRoomset& rs) {
  ulvicore::Roomset out;
  out.label = rs.label;
  out.featureFallEnabled = true;
  // A roomset that has not set this switch counts as having bed exits on; openapiRoomset takes the
  // same default.
  out.featureBedexitEnabled = rs.featureBedexitEnabled.value_or(true);
  out.featureLongTermMissingEnabled = true;
  out.featureNoBedReturnEnabled = true;
  out.featureCloseFollowUpEnabled = rs.featureCloseFollowUpEnabled;
  out.featureCloseFollowUpAlways = rs.featureCloseFollowUpAlways;
  out.featureWeeklyReportEnabled = rs.featureWeeklyReportEnabled;
  out.featureMonthlyReportEnabled = rs.featureMonthlyReportEnabled;
  out.featureYearlyReportEnabled = rs.featureYearlyReportEnabled;
  out.weeklyReportDayOfWeek = rs.weeklyReportDayOfWeek;
  out.timezone = rs.timezone;
  out.organizationLabel = rs.organizationLabel;
  // Rights are computed for each user through personHasRights, while openapiRoomset builds its
  // list from the organization and the explicit ids.
  for (const auto& u : state.users)
    if (state.personHasRights(rs, u)) out.authorizedUserOIDList.push_back(u.oid);
  std::vector<ulvicore::Room> rooms;
  // Rooms keep the order of roomOids; an id the state does not find is left out.
  for (const auto& oid : rs.roomOids)
    if (const DemoRoom* r = state.room(oid)) rooms.push_back(coreRoom(state, *r));
  out.roomList = std::move(rooms);
  out.oid = rs.oid;
  out.version = rs.version;
  return out;
}

ulvicore::NgAlertItem coreAlertRow(DemoState& state, const DemoAlert& a) {
  ulvicore::NgAlertItem out;
  out.id = a.id;
  out.date = utc(a.createdAt);
  out.type = a.type;
  const DemoRoom* room = state.room(a.roomOid);
  out.room = room ? room->label : std::string();
  out.roomset = roomsetLabel(state, a.roomsetOid);
  out.roomOID = a.roomOid;
  out.organizationLabel = a.organizationLabel;
  // The verdict travels as text, not as a boolean.
  out.validation = a.trueAlert ? "true" : "false";
  out.hasVideo = true;
  out.videoAvailable = true;
  out.roomsetOID = a.roomsetOid;
  out.alertTriggerImageOID = "img-" + a.id;
  if (a.handledAt) out.handledDate = utc(*a.handledAt);
  return out;
}

ulvicore::User coreUser(const DemoUser& u) {
  ulvicore::User out;
  out.username = u.username;
  // The user name doubles as the e-mail address.
  out.email = u.username;
  out.firstName = u.firstName;
  out.lastName = u.lastName;
  out.role = ulvicore::userRoleCodeNullableFromJson(base::json::Json(u.role));
  out.organizationLabel = u.organizationLabel;
  out.config = ulvicore::UserConfig{.preferredLanguage = u.preferredLanguage,
                                    .receiveWeeklyReport = u.receiveWeeklyReport,
                                    .receiveMonthlyReport = u.receiveMonthlyReport};
  out.needNewPassword = false;
  out.rights = u.coreRights;
  out.oid = u.oid;
  out.version = u.version;
  return out;
}

ulvicore::Organization coreOrganization(const DemoOrganization& o) {
  ulvicore::Organization out;
  out.organizationLabel = o.label;
  out.displayName = o.displayName;
  out.erpPartnerName = o.displayName;
  // The drawer offers ticketing to the organizations with Odoo ticketing: tilleuls has it.
  out.hasOdooTicketing = o.label == "tilleuls";
  out.deleted = false;
  // Served by the core server: the client reads its roomsets and rooms from there, not from the open API.
  out.readyToMigrate = o.home == Home::core;
  out.licencing = ulvicore::OrganizationSettings{.inactivityLogoutSeconds = 900};
  out.oid = o.oid;
  out.version = o.version;
  return out;
}

ulvicore::NotificationChannelDto coreChannel(const DemoChannel& c, std::int64_t now) {
  // The position in this table is the channel type, 0 to 8, so entries can be neither reordered
  // nor inserted in the middle.
  static const char* kTypes[] = {"TwilioCall",  "TwilioSMS",       "WebHook",
                                 "Mail",        "IQMessenger",     "MicrosoftTeams",
                                 "AlertScript", "OneSignalMobile", "PushNotification"};
  // A type outside the table falls back to 0, which keeps both lookups below within bounds.
  const int type = c.type >= 0 && c.type <= 8 ? c.type : 0;
  ulvicore::NotificationChannelDto out;
  out.id = c.oid;
  out.label = c.label;
  out.organizationLabel = c.organizationLabel;
  out.createdAt = utc(now - 60LL * 24 * 60 * kMinute);
  out.typeString = kTypes[type];
  out.type = ulvicore::channelNotificationTypesNullableFromJson(base::json::Json(kTypes[type]));
  out.enabled = c.enabled;
  // The switches are read by position, so the state must keep them in this order.
  out.enableFallNotification = c.switches[0];
  out.enableBedExitNotification = c.switches[1];
  out.enableLongTermExitNotification = c.switches[2];
  out.enableNoBedReturnNotification = c.switches[3];
  out.enableSensorConnectionUpNotification = c.switches[4];
  out.enableSensorConnectionDownNotification = c.switches[5];
  out.enableSensorReorientationNotification = c.switches[6];
  out.enableSensorDefectNotification = c.switches[7];
  // A description already written is sent unchanged; otherwise one is made around the target, and
  // dump() takes care of quoting it.
  out.jsonChannelDescription = c.description.empty() ? base::json::Json({{"target", c.target}}).dump() : c.description;
  // A scope without room ids covers the whole roomset, hence "AllRooms".
  for (const auto& scope : c.scopes)
    out.roomsetScopes.push_back({.roomsetId = scope.roomsetOid,
                                 .mode = scope.roomOids.empty() ? "AllRooms" : "SpecificRooms",
                                 .roomIds = scope.roomOids});
  // A schedule a client wrote goes back as it was written.
  if (!c.scheduleBuilderContent.empty()) {
    out.scheduleBuilderType = c.scheduleBuilderType;
    out.scheduleBuilderContent = c.scheduleBuilderContent;
  } else if (!c.schedule.empty()) {
    // The schedule as the client's schedule builder writes it: its tag and its items.
    auto two = [](int v) { return (v < 10 ? "0" : "") + std::to_string(v); };
    base::json::Json items = base::json::Json::array();
    // No listed days means every day. The times go out both as padded text ("07:05") and as
    // numbers, and equal start and end times mean the whole day: 08:00 to 08:00 sets
    // alwaysEnabled.
    for (const auto& w : c.schedule)
      items.push_back({{"enableAllDays", w.days.empty()},
                       {"enabledDays", w.days},
                       {"startTime", two(w.startHour) + ":" + two(w.startMinute)},
                       {"endTime", two(w.endHour) + ":" + two(w.endMinute)},
                       {"start_hour", w.startHour},
                       {"start_minute", w.startMinute},
                       {"end_hour", w.endHour},
                       {"end_minute", w.endMinute},
                       {"alwaysEnabled", w.startHour == w.endHour && w.startMinute == w.endMinute}});
    out.scheduleBuilderType = std::string(ulvicore::kScheduleBuilderType);
    out.scheduleBuilderContent = base::json::Json({{"items", items}, {"alwaysEnabled", false}}).dump();
  }
  return out;
}

ulvicore::MessageDto coreMessage(const DemoMessage& m, std::int64_t now) {
  ulvicore::MessageDto out;
  out.id = m.id;
  out.messageCode = m.code;
  out.category = "info";
  out.severity = 1;
  out.organizationLabel = m.organizationLabel;
  out.title = m.title;
  out.content = m.body;
  // Counted from the caller's clock, so a message is always a day old.
  out.createdAt = utc(now - 24LL * 60 * kMinute);
  out.isResolved = false;
  // The scope's type and id go together: without a type neither is sent.
  if (!m.scopeEntityType.empty()) {
    out.scopeEntityType = m.scopeEntityType;
    out.scopeEntityId = m.scopeEntityId;
  }
  return out;
}

openapi::Room openapiRoom(DemoState& state, const DemoRoom& room) {
  openapi::Room out;
  out.oid = room.oid;
  out.version = room.version;
  out.dashboardPosition = room.position;
  out.label = room.label;
  out.externalID = "ext-" + room.serialNumber;
  openapi::Admission adm;
  adm.id = room.admissionId;
  adm.inDate = utc(room.conditionSince - 30LL * 24 * 60 * kMinute);
  adm.stableState = openapi::StableState{.createdAt = utc(room.conditionSince), .code = postureOf(room.condition)};
  if (const DemoAlert* a = currentAlert(state, room)) {
    openapi::Alert alert;
    alert.version = a->handledAt ? 2 : 1;
    alert.oid = a->id;
    alert.code = a->type;
    // The open API's own alert-type codes: fall 5, bed exit 4.
    alert.alertType = a->type == 4 ? 4 : 5;
    alert.createdAt = utc(a->createdAt);
    alert.captureOID = "cap-" + a->id;
    alert.moderation = openapi::Moderation{.createdAt = utc(a->createdAt), .code = 1, .trueAlert = a->trueAlert};
    if (a->handledAt)
      alert.handling = openapi::Handling{.createdAt = utc(*a->handledAt), .code = 1, .username = a->handledBy};
    adm.alert = alert;
  }
  adm.version = room.version;
  out.admissionList = std::vector<openapi::Admission>{adm};
  openapi::RoomSensorSettings settings;
  settings.enabled = room.fallDetection;
  settings.enableBedExitDetection = room.bedExitDetection;
  settings.enableFollowUp = room.followUp;
  // The ranges are kept as the text of a JSON array. Empty text leaves the field unset, which
  // differs from sending an empty list.
  if (!room.openapiBedExitRanges.empty()) {
    std::vector<openapi::RoomSensorSettings::TimeRangeItem> ranges;
    for (const auto& item : base::json::Json::parse(room.openapiBedExitRanges))
      ranges.push_back(openapi::RoomSensorSettings::TimeRangeItem::fromJson(item));
    settings.bedExitTimeRanges = std::move(ranges);
  }
  settings.environmentType = "room";
  openapi::RoomSensor sensor;
  sensor.status = room.condition != Condition::offline;
  sensor.settings = settings;
  sensor.lastPolledAt = utc(room.conditionSince);
  sensor.isOnline = room.condition == Condition::offline ? -1 : 1;
  out.sensor = sensor;
  openapi::Sensor hw;
  hw.duid = "duid-" + room.serialNumber;
  hw.macAddress = room.macAddress;
  hw.algoVersion = "3.9.1";
  hw.serialNumber = room.serialNumber;
  out.userSensor = hw;
  return out;
}

openapi::PutRoomsetCreateRequest openapiRoomset(DemoState& state, const DemoRoomset& rs) {
  openapi::PutRoomsetCreateRequest out;
  out.oid = rs.oid;
  out.version = rs.version;
  out.label = rs.label;
  out.featureFallEnabled = true;
  out.featureBedexitEnabled = rs.featureBedexitEnabled.value_or(true);
  out.featureCloseFollowUpEnabled = rs.featureCloseFollowUpEnabled;
  out.featureWeeklyReportEnabled = rs.featureWeeklyReportEnabled;
  out.featureMonthlyReportEnabled = rs.featureMonthlyReportEnabled;
  out.featureYearlyReportEnabled = rs.featureYearlyReportEnabled;
  out.weeklyReportDayOfWeek = rs.weeklyReportDayOfWeek;
  out.timezone = rs.timezone;
  out.organizationLabel = rs.organizationLabel;
  // The open API lists a roomset's users explicitly (an empty list would open it to everyone): every person
  // of the organization, then the notification users given rights on it.
  std::vector<std::string> authorized;
  for (const auto& u : state.users)
    if (u.organizationLabel == rs.organizationLabel && !u.notificationUser) authorized.push_back(u.oid);
  // People of the organization come first; an id already among them is skipped, so each user is
  // listed once.
  for (const auto& oid : rs.authorizedUsers)
    if (std::find(authorized.begin(), authorized.end(), oid) == authorized.end()) authorized.push_back(oid);
  out.authorizedUserOIDList = std::move(authorized);
  std::vector<openapi::Room> rooms;
  for (const auto& oid : rs.roomOids)
    if (const DemoRoom* r = state.room(oid)) rooms.push_back(openapiRoom(state, *r));
  out.roomList = ulvi::wire::SharedList<openapi::Room>(std::move(rooms));
  return out;
}

openapi::NGAlert openapiAlertRow(DemoState& state, const DemoAlert& a) {
  openapi::NGAlert out;
  out.id = a.id;
  out.date = utc(a.createdAt);
  // The state's own type, not the translated code that openapiRoom puts in alertType.
  out.type = a.type;
  const DemoRoom* room = state.room(a.roomOid);
  out.room = room ? room->label : std::string();
  out.roomset = roomsetLabel(state, a.roomsetOid);
  out.roomOID = a.roomOid;
  out.organizationlabel = a.organizationLabel;
  out.validation = a.trueAlert ? "true" : "false";
  out.hasVideo = true;
  out.videoAvailable = true;
  out.roomset_oid = a.roomsetOid;
  if (a.handledAt) out.handled_date = utc(*a.handledAt);
  return out;
}

}  // namespace tevra::demo
