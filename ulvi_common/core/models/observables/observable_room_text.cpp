// ObservableRoom: its debug text.
#include <sstream>

#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/core/models/observables/observable_room_parts.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"
#include "ulvi_common/utils/debug_dump.h"

namespace ulvi {

// ---- text form ----

namespace {

// The compiler picks a text() overload by the argument's static type. A string literal would land
// in the bool overload, because pointer to bool beats the conversion to std::string, and a plain
// int would be ambiguous between bool, int64_t and double.
std::string text(const std::string& v) { return v; }
std::string text(bool v) { return v ? "true" : "false"; }
std::string text(std::int64_t v) { return std::to_string(v); }
std::string text(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}
std::string text(ApiType v) { return std::string(toString(v)); }
std::string text(StateDetections v) { return std::string(toString(v)); }
std::string text(const wire::DateTime& v) { return wire::formatDateTime(v); }
// Every alternative of the variant must offer toString(), or the generic lambda does not compile;
// the same holds for RoomSource below.
std::string text(const SpokenTextSource& v) {
  return std::visit([](const auto& t) { return t.toString(); }, v);
}
std::string text(const RoomSource& v) {
  return std::visit([](const auto& t) { return t.toString(); }, v);
}
std::string text(const SpokenTextOver& v) {
  return "{spokenTextEn: " + v.spokenTextEn + ", spokenTextFr: " + v.spokenTextFr +
         ", spokenTextNl: " + v.spokenTextNl + "}";
}
// The alert type's numeric value indexes kTypes, so the names must stay in the enum's order,
// starting at 0: value 1 prints FrontAlertType.bedexit. A value added to the enum needs a name
// here too. The icon has no name table and appears as its number.
std::string text(const FrontRoomState& v) {
  static constexpr const char* kTypes[] = {"fall", "bedexit", "ltm", "nbr"};
  return std::string("FrontRoomState(alertType: ") +
         (v.alertType ? std::string("FrontAlertType.") + kTypes[static_cast<int>(*v.alertType)] : "null") +
         ", icon: FrontIcon." + std::to_string(static_cast<int>(v.icon)) + ")";
}
// Names the roomset by its oid instead of calling its toString(), which would put a whole dump
// inside one entry of the room's. A roomset without any record reads as ObservableRoomset(wtf),
// since roomsetOid() gives that placeholder; null in the brackets means its best record has no
// oid.
std::string text(const std::shared_ptr<ObservableRoomset>& v) {
  if (!v) return "null";
  return "ObservableRoomset(" + v->roomsetOid().value_or("null") + ")";
}
std::string text(const std::vector<TimescheduleItem>& items) {
  std::string out = "[";
  // The separator goes before every item but the first, so an empty list gives [] with no stray
  // comma.
  for (std::size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + std::string("{") + items[i].toString() + "}";
  return out + "]";
}
// Must stay below the overloads it uses: the inner call sees functions declared before the
// template, and argument-dependent lookup adds none for bool, double or int64_t.
template <class T>
std::string text(const std::optional<T>& v) {
  // An empty optional prints the same as a held string whose text is null.
  return v ? text(*v) : std::string("null");
}
// Entries come in the map's own iteration order, and an empty map gives {}. With integer values, a
// holding 1 and b holding 2 print as {a: 1, b: 2}.
template <class Map>
std::string mapText(const Map& map) {
  std::string out = "{";
  bool first = true;
  for (const auto& [key, value] : map) {
    out += (first ? "" : ", ") + key + ": " + text(value);
    first = false;
  }
  return out + "}";
}

}  // namespace

// Scalar values go through the public getters, so derived ones show what callers would read, while
// the two maps are taken from the members directly. The labels are plain literals: a new or
// renamed getter has to be added or changed here by hand, and its return type needs a text()
// overload.
std::string ObservableRoom::toString() const {
  return DebugDump()
      .line("oid", text(oid()))
      .line("BTDevice", text(BTDevice()))
      .line("BTDeviceLastSeen", text(BTDeviceLastSeen()))
      .line("SourceDTO_Rooms", mapText(records_->sourceRooms))
      .line("ucode", mapText(ucode_))
      .line("apiInstance", text(apiInstance()))
      .line("apiInstanceType", text(apiInstanceType()))
      .line("apiInstanceUrl", text(apiInstanceUrl()))
      .line("currentDashboardPosition", text(currentDashboardPosition()))
      .line("label", text(label()))
      .line("roomOid", text(roomOid()))
      .line("serial", text(serial()))
      .line("hostname", text(hostname()))
      .line("isOnline", text(isOnline()))
      .line("algoVersion", text(algoVersion()))
      .line("frontState", text(frontState()))
      .line("currentStateMinutesAgo", text(currentStateMinutesAgo()))
      .line("currentVersion", text(currentVersion()))
      .line("roomset", text(roomset()))
      .line("spokenTextOverride", text(spokenTextOverride()))
      .line("state_icon", text(state_icon()))
      .line("state_detection", text(state_detection()))
      .line("enabled", text(enabled()))
      .line("bedexit_enabled", text(bedexit_enabled()))
      .line("followup_enabled", text(followup_enabled()))
      .line("nobedreturn_enabled", text(nobedreturn_enabled()))
      .line("longtermmissing_enabled", text(longtermmissing_enabled()))
      .line("wandering_enabled", text(wandering_enabled()))
      .line("bedExit_currentlyActive", text(bedExit_currentlyActive()))
      .line("noBedReturn_currentlyActive", text(noBedReturn_currentlyActive()))
      .line("longTermMissing_currentlyActive", text(longTermMissing_currentlyActive()))
      .line("hardware", text(hardware()))
      .line("lan_ip", text(lan_ip()))
      .line("wlan_ip", text(wlan_ip()))
      .line("lte_ip", text(lte_ip()))
      .line("lan_mac", text(lan_mac()))
      .line("wlan_mac", text(wlan_mac()))
      .line("wlan_signal", text(wlan_signal()))
      .line("wlan_bssid", text(wlan_bssid()))
      .line("wlan_security", text(wlan_security()))
      .line("wlan_channel", text(wlan_channel()))
      .line("wlan_freq", text(wlan_freq()))
      .line("wlan_rate", text(wlan_rate()))
      .line("lte_Status", text(lte_Status()))
      .line("wlan_ssid", text(wlan_ssid()))
      .line("lan_responseTime", text(lan_responseTime()))
      .line("wlan_responseTime", text(wlan_responseTime()))
      .line("lte_responseTime", text(lte_responseTime()))
      .line("createdAt", text(createdAt()))
      .line("lastOrientedDate", text(lastOrientedDate()))
      .line("lastCalibratedDate", text(lastCalibratedDate()))
      .line("lastInstalledDate", text(lastInstalledDate()))
      .line("lastInstalledByUserId", text(lastInstalledByUserId()))
      .line("lastInstalledByName", text(lastInstalledByName()))
      .line("lastOrientedByUserId", text(lastOrientedByUserId()))
      .line("lastOrientedByName", text(lastOrientedByName()))
      .line("lastCalibratedByUserId", text(lastCalibratedByUserId()))
      .line("lastCalibratedByName", text(lastCalibratedByName()))
      .line("defaultRoutingDevice", text(defaultRoutingDevice()))
      .line("spokenTextOverrides", text(spokenTextOverrides()))
      .line("bedExitScheduleList", text(bedExitScheduleList()))
      .line("bedExitAlwaysEnabled", text(bedExitAlwaysEnabled()))
      .line("longTermMissingAlwaysEnabled", text(longTermMissingAlwaysEnabled()))
      .line("noBedReturnAlwaysEnabled", text(noBedReturnAlwaysEnabled()))
      .line("noBedReturnDurationThresholdValue", text(noBedReturnDurationThresholdValue()))
      .line("noBedReturnScheduleList", text(noBedReturnScheduleList()))
      .line("longTermMissingDurationThresholdValue", text(longTermMissingDurationThresholdValue()))
      .line("longTermMissingScheduleList", text(longTermMissingScheduleList()))
      .line("wanderingScheduleList", text(wanderingScheduleList()))
      .block();
}

}  // namespace ulvi
