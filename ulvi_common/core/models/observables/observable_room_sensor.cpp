// The sensor's hardware, network and installation values of a room.

#include <exception>

#include "base/json/json.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/core/models/observables/observable_room_parts.h"

namespace ulvi {

using namespace room_parts;

namespace {

// Derives a room's sensor details from its best record and keeps each as a computed value. An
// accessor calls sensor(), which builds SensorValues on first use, and reads one computed from it;
// each derivation asks getBest() anew. Values that both record types carry are read through
// withRoom, while the others need a core room and stay empty for an OpenAPI one. Absence is
// expressed in three ways that callers must tell apart: the text "unkown", the number -1, or an
// empty optional. The two helpers here turn unusable texts into empty optionals.
std::optional<std::string> nonEmpty(const std::optional<std::string>& s) {
  if (!s || s->empty()) return std::nullopt;
  return s;
}
// Stricter than nonEmpty: it also drops the exact text "unkown", the spelling the text values
// below use as their fallback. So "unkown" and "" give nothing, while "Unknown" would pass.
std::optional<std::string> known(const std::optional<std::string>& s) {
  if (!s || s->empty() || *s == "unkown") return std::nullopt;
  return s;
}

}  // namespace

// The derivations refer to the room they were built with, so this object must not outlive it.
// Reading is all they do, hence the const reference.
struct ObservableRoom::SensorValues {
  explicit SensorValues(const ObservableRoom& room);

  C<std::string> hardware;
  C<std::optional<std::string>> algoVersion;
  C<std::string> lanIp, wlanIp, lteIp, lanMac, wlanMac, wlanSsid, defaultRoutingDevice, lteStatus;
  // Optional rather than a marker number, so a missing signal or channel cannot be mistaken for a
  // reading.
  C<std::optional<std::int64_t>> wlanSignal, wlanChannel;
  C<std::optional<std::string>> wlanSecurity, wlanFreq, wlanRate, wlanBssid;
  C<double> lanResponse, wlanResponse, lteResponse;
  C<std::optional<wire::DateTime>> lastInstalledDate, lastOrientedDate, lastCalibratedDate;
  C<std::optional<std::string>> lastInstalledByName, lastInstalledByUserId, lastOrientedByName, lastOrientedByUserId,
      lastCalibratedByName, lastCalibratedByUserId;
};

// Expands to one member initialiser. The generic lambda is compiled for both record types, so
// field must exist in the user sensor of each. The room check comes first because withRoom
// dereferences the record. Only a missing value gets the fallback: a field holding an empty text
// is returned empty.
#define ULVI_SENSOR_TEXT(member, field, fallback, name)                                              \
  member(                                                                                            \
      [&room]() -> std::string {                                                                     \
        auto b = room.getBest();                                                                     \
        if (!b.room) return fallback;                                                                \
        return withRoom(b, [](const auto& r) -> std::string {                                        \
          return r.userSensor && r.userSensor->field ? *r.userSensor->field : std::string(fallback); \
        });                                                                                          \
      },                                                                                             \
      nameOf(name))
// Same path as the text macro, with -1 for a missing record, sensor or field. A stored 0 is passed
// on as 0, so test for a negative value and not for zero.
#define ULVI_RESPONSE(member, field, name)                                          \
  member(                                                                           \
      [&room]() -> double {                                                         \
        auto b = room.getBest();                                                    \
        if (!b.room) return -1;                                                     \
        return withRoom(b, [](const auto& r) -> double {                            \
          return r.userSensor && r.userSensor->field ? *r.userSensor->field : -1.0; \
        });                                                                         \
      },                                                                            \
      nameOf(name))
// expr is written in terms of r, the core room declared in this body, and is evaluated only when r
// is not null. decltype(expr)() supplies the empty value of the same type. Do not put expr in
// parentheses of its own: for a member such as r->lastInstalledDate its decltype would become a
// reference, which cannot be created empty.
#define ULVI_CORE_ROOM(member, expr, name)  \
  member(                                   \
      [&room] {                             \
        auto best = room.getBest();         \
        const auto* r = core(best);         \
        return r ? expr : decltype(expr)(); \
      },                                    \
      nameOf(name))

// The initialisers follow the declaration order of the members, and nameOf gives each computed the
// name of its accessor.
ObservableRoom::SensorValues::SensorValues(const ObservableRoom& room)
    : ULVI_SENSOR_TEXT(hardware, hardware, "unkown", "hardware"),
      algoVersion(
          [&room]() -> std::optional<std::string> {
            auto b = room.getBest();
            if (!b.room) return "???";
            return withRoom(b, [](const auto& r) {
              return r.userSensor ? r.userSensor->algoVersion : std::optional<std::string>();
            });
          },
          nameOf("algoVersion")),
      ULVI_SENSOR_TEXT(lanIp, ip, "unkown", "lan_ip"),
      ULVI_SENSOR_TEXT(wlanIp, ipWan, "unkown", "wlan_ip"),
      ULVI_SENSOR_TEXT(lteIp, mobile4GIp, "unkown", "lte_ip"),
      ULVI_SENSOR_TEXT(lanMac, macAddress, "unkown", "lan_mac"),
      ULVI_SENSOR_TEXT(wlanMac, macAddressWan, "unkown", "wlan_mac"),
      ULVI_SENSOR_TEXT(wlanSsid, wanSsid, "unkown", "wlan_ssid"),
      ULVI_SENSOR_TEXT(defaultRoutingDevice, defaultRoutingDevice, "unkown", "defaultRoutingDevice"),
      ULVI_SENSOR_TEXT(lteStatus, mobile4GStatus, "unkown", "lte_Status"),
      wlanSignal(
          [&room] {
            auto best = room.getBest();
            // Null for an OpenAPI room, so the signal stays empty there even if that record has a
            // sensor.
            const auto* r = core(best);
            return r && r->userSensor ? r->userSensor->wanSignal : std::nullopt;
          },
          nameOf("wlan_signal")),
      wlanChannel(
          [&room] {
            auto best = room.getBest();
            const auto* r = core(best);
            return r && r->userSensor ? r->userSensor->wanChannel : std::nullopt;
          },
          nameOf("wlan_channel")),
      wlanSecurity(
          [&room] {
            auto best = room.getBest();
            const auto* r = core(best);
            // A sensor that reports "unkown" is shown like one that reports nothing.
            return r && r->userSensor ? known(r->userSensor->wanSecurity) : std::nullopt;
          },
          nameOf("wlan_security")),
      wlanFreq(
          [&room] {
            auto best = room.getBest();
            const auto* r = core(best);
            return r && r->userSensor ? known(r->userSensor->wanFreq) : std::nullopt;
          },
          nameOf("wlan_freq")),
      wlanRate(
          [&room] {
            auto best = room.getBest();
            const auto* r = core(best);
            return r && r->userSensor ? known(r->userSensor->wanRate) : std::nullopt;
          },
          nameOf("wlan_rate")),
      // The core sensor record has no such member; a record that carries it in its JSON form shows it.
      wlanBssid(
          [&room]() -> std::optional<std::string> {
            auto best = room.getBest();
            const auto* r = core(best);
            if (!r || !r->userSensor) return std::nullopt;
            try {
              // Goes through the JSON form because there is no typed member to read. The value
              // must be present and a string before it is taken; a failing conversion is caught
              // and counts as no value.
              auto j = r->userSensor->toJson();
              if (!j.is_object() || !j.contains("wanBssid") || !j["wanBssid"].is_string()) return std::nullopt;
              // Filtered like the other wireless texts, so an empty or "unkown" value gives an
              // empty optional.
              return known(j["wanBssid"].get<std::string>());
            } catch (const std::exception&) {
              return std::nullopt;
            }
          },
          nameOf("wlan_bssid")),
      ULVI_RESPONSE(lanResponse, responseTimeLan, "lan_responseTime"),
      ULVI_RESPONSE(wlanResponse, responseTimeWlan, "wlan_responseTime"),
      ULVI_RESPONSE(lteResponse, responseTime4g, "lte_responseTime"),
      ULVI_CORE_ROOM(lastInstalledDate, r->lastInstalledDate, "lastInstalledDate"),
      ULVI_CORE_ROOM(lastOrientedDate, r->lastOrientedDate, "lastOrientedDate"),
      ULVI_CORE_ROOM(lastCalibratedDate, r->lastCalibratedDate, "lastCalibratedDate"),
      ULVI_CORE_ROOM(lastInstalledByName, nonEmpty(r->lastInstalledByName), "lastInstalledByName"),
      ULVI_CORE_ROOM(lastInstalledByUserId, nonEmpty(r->lastInstalledByUserId), "lastInstalledByUserId"),
      ULVI_CORE_ROOM(lastOrientedByName, nonEmpty(r->lastOrientedByName), "lastOrientedByName"),
      ULVI_CORE_ROOM(lastOrientedByUserId, nonEmpty(r->lastOrientedByUserId), "lastOrientedByUserId"),
      ULVI_CORE_ROOM(lastCalibratedByName, nonEmpty(r->lastCalibratedByName), "lastCalibratedByName"),
      ULVI_CORE_ROOM(lastCalibratedByUserId, nonEmpty(r->lastCalibratedByUserId), "lastCalibratedByUserId") {}
#undef ULVI_SENSOR_TEXT
#undef ULVI_RESPONSE
#undef ULVI_CORE_ROOM

// Until a sensor value is first read, the room holds only an empty pointer. The method is const
// and builds the values all the same, and later calls return the same object.
ObservableRoom::SensorValues& ObservableRoom::sensor() const {
  if (!sensor_) sensor_.reset(new SensorValues(*this));
  return *sensor_;
}
// Must stay in this file, after the definition of SensorValues: deleting an incomplete type would
// not run the destructors of its computeds.
void ObservableRoom::SensorValuesDeleter::operator()(SensorValues* values) const { delete values; }

// The text accessors give "unkown" when there is no value, so a caller need not handle an optional
// but has to recognise that text.
std::string ObservableRoom::hardware() const { return sensor().hardware.get(); }
std::optional<std::string> ObservableRoom::algoVersion() const { return sensor().algoVersion.get(); }
std::string ObservableRoom::lan_ip() const { return sensor().lanIp.get(); }
std::string ObservableRoom::wlan_ip() const { return sensor().wlanIp.get(); }
std::string ObservableRoom::lte_ip() const { return sensor().lteIp.get(); }
std::string ObservableRoom::lan_mac() const { return sensor().lanMac.get(); }
std::string ObservableRoom::wlan_mac() const { return sensor().wlanMac.get(); }
std::string ObservableRoom::wlan_ssid() const { return sensor().wlanSsid.get(); }
std::string ObservableRoom::defaultRoutingDevice() const { return sensor().defaultRoutingDevice.get(); }
std::string ObservableRoom::lte_Status() const { return sensor().lteStatus.get(); }
// From here to wlan_bssid the values exist for core rooms only.
std::optional<std::int64_t> ObservableRoom::wlan_signal() const { return sensor().wlanSignal.get(); }
std::optional<std::int64_t> ObservableRoom::wlan_channel() const { return sensor().wlanChannel.get(); }
std::optional<std::string> ObservableRoom::wlan_security() const { return sensor().wlanSecurity.get(); }
std::optional<std::string> ObservableRoom::wlan_freq() const { return sensor().wlanFreq.get(); }
std::optional<std::string> ObservableRoom::wlan_rate() const { return sensor().wlanRate.get(); }
std::optional<std::string> ObservableRoom::wlan_bssid() const { return sensor().wlanBssid.get(); }
// A negative result means that no response time is available.
double ObservableRoom::lan_responseTime() const { return sensor().lanResponse.get(); }
double ObservableRoom::wlan_responseTime() const { return sensor().wlanResponse.get(); }
double ObservableRoom::lte_responseTime() const { return sensor().lteResponse.get(); }
// The installation dates come from the core room itself and not from its sensor, so they are
// present even when the room has no sensor record.
std::optional<wire::DateTime> ObservableRoom::lastInstalledDate() const { return sensor().lastInstalledDate.get(); }
std::optional<wire::DateTime> ObservableRoom::lastOrientedDate() const { return sensor().lastOrientedDate.get(); }
std::optional<wire::DateTime> ObservableRoom::lastCalibratedDate() const { return sensor().lastCalibratedDate.get(); }
// An empty name in the record gives an empty optional, so a caller that finds a value has a text
// to show. The same holds for the user ids.
std::optional<std::string> ObservableRoom::lastInstalledByName() const { return sensor().lastInstalledByName.get(); }
std::optional<std::string> ObservableRoom::lastInstalledByUserId() const {
  return sensor().lastInstalledByUserId.get();
}
std::optional<std::string> ObservableRoom::lastOrientedByName() const { return sensor().lastOrientedByName.get(); }
std::optional<std::string> ObservableRoom::lastOrientedByUserId() const { return sensor().lastOrientedByUserId.get(); }
std::optional<std::string> ObservableRoom::lastCalibratedByName() const { return sensor().lastCalibratedByName.get(); }
std::optional<std::string> ObservableRoom::lastCalibratedByUserId() const {
  return sensor().lastCalibratedByUserId.get();
}

}  // namespace ulvi
