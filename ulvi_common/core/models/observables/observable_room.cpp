#include "ulvi_common/core/models/observables/observable_room.h"

#include <chrono>
#include <sstream>
#include <stdexcept>

#include "base/json/json.h"
#include "base/rx/batch.h"
#include "base/sys/clock.h"
#include "ulvi_common/core/models/interfaces/get_preview_use_case_interface.h"
#include "ulvi_common/core/models/interfaces/room_context_interface.h"
#include "ulvi_common/core/models/interfaces/update_detection_settings_use_case_interface.h"
#include "ulvi_common/core/models/interfaces/update_follow_up_enabled_use_case_interface.h"
#include "ulvi_common/core/models/observables/model_time.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"
#include "ulvi_common/core/models/schedules/safe_room_sensor_settings.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/utils/console.h"
#include "ulvi_common/utils/debug_dump.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi {

using CoreSettings = ulvicore::RoomSensorSettings;
using Definition = std::optional<ulvicore::ScheduleDefinition>;

struct ObservableRoom::Detection {
  Definition CoreSettings::*definition;
  std::optional<bool> CoreSettings::*enable;
  std::optional<std::int64_t> CoreSettings::*threshold;  // null for bed exit
  bool bedExit;
  const char* openapiMessage;
  const char* failMessage;
};

namespace {

using Items = std::vector<TimescheduleItem>;

const ObservableRoom::Detection kBedExit{
    &CoreSettings::bedExitScheduleDefinition, &CoreSettings::enableBedExitDetection, nullptr, true, nullptr,
    "Error updating bedexit enabled"};
const ObservableRoom::Detection kLtm{
    &CoreSettings::longTermMissingScheduleDefinition,  &CoreSettings::enableLongTermMissingDetection,
    &CoreSettings::longTermMissingDurationThreshold,   false,
    "Long Term Missing not supported for OpenAPI yet", "Error updating ltm enabled"};
const ObservableRoom::Detection kNbr{
    &CoreSettings::noBedReturnScheduleDefinition,  &CoreSettings::enableNoBedReturnDetection,
    &CoreSettings::noBedReturnDurationThreshold,   false,
    "No Bed Return not supported for OpenAPI yet", "Error updating nobedreturn enabled"};
const ObservableRoom::Detection kWandering{
    &CoreSettings::wanderingScheduleDefinition, &CoreSettings::enableWanderingDetection, nullptr, false, nullptr, ""};

std::shared_ptr<RoomContextInterface> locatorContext() {
  return di::ServiceLocator::current().tryGet<RoomContextInterface>();
}

std::string nameOf(const char* member) { return std::string("_ObservableRoom.") + member; }

const ulvicore::Room* core(const BestRoom& b) { return b.room ? std::get_if<ulvicore::Room>(&*b.room) : nullptr; }
const openapi::Room* open(const BestRoom& b) { return b.room ? std::get_if<openapi::Room>(&*b.room) : nullptr; }

const CoreSettings* coreSettings(const BestRoom& b) {
  const auto* r = core(b);
  return r && r->sensor && r->sensor->settings ? &*r->sensor->settings : nullptr;
}
const openapi::RoomSensorSettings* openSettings(const BestRoom& b) {
  const auto* r = open(b);
  return r && r->sensor && r->sensor->settings ? &*r->sensor->settings : nullptr;
}

bool tagged(const Definition& def) {
  return def && def->scheduleBuilderType == ulvicore::kScheduleBuilderType && def->scheduleBuilderContent;
}

// A core definition's items: always-on, the stored items, the cache, else the fallback.
Items parseDefinition(const Definition& def, const Items& fallback, const std::optional<Items>* cache) {
  auto debug = [](const std::string& line) { printLine("[SCHED_DEBUG] " + line); };
  if (!tagged(def)) {
    if (def && def->scheduleBuilderType != ulvicore::kScheduleBuilderType)
      debug("builder type is not " + std::string(ulvicore::kScheduleBuilderType) + ": " +
            def->scheduleBuilderType.value_or("null") + " -> fallback (" + std::to_string(fallback.size()) + ")");
    else
      debug("no definition or content -> fallback (" + std::to_string(fallback.size()) + ")");
    return fallback;
  }
  const bool hasCache = cache && *cache && !(*cache)->empty();
  try {
    auto j = base::json::parseJsonLenient(*def->scheduleBuilderContent);
    if (!j.is_object()) throw std::runtime_error("content is not an object");
    bool always = false;
    if (j.contains("alwaysEnabled") && !j["alwaysEnabled"].is_null()) always = j["alwaysEnabled"].get<bool>();
    const auto* items = j.contains("items") && !j["items"].is_null() ? &j["items"] : nullptr;
    if (items && !items->is_array()) throw std::runtime_error("items is not a list");
    debug(std::string("alwaysEnabled=") + (always ? "true" : "false") +
          " items=" + std::to_string(items ? items->size() : 0) + " cache=" + (hasCache ? "yes" : "no") +
          " content=" + *def->scheduleBuilderContent);
    if (always) {
      debug("always enabled -> one whole-day item");
      return {TimescheduleItem::alwaysOn()};
    }
    if (items && !items->empty()) {
      Items out;
      for (const auto& e : *items) out.push_back(TimescheduleItem::fromJson(e));
      debug("parsed items (" + std::to_string(out.size()) + ")");
      return out;
    }
  } catch (const std::exception& e) {
    debug(std::string("parse error: ") + e.what() + " -> fallback (" + std::to_string(fallback.size()) + ")");
    return fallback;
  }
  if (hasCache) {
    debug("cache (" + std::to_string((*cache)->size()) + ")");
    return **cache;
  }
  debug("fallback (" + std::to_string(fallback.size()) + ")");
  return fallback;
}

bool anyAlwaysOn(const Items& items) {
  for (const auto& i : items)
    if (i.checkIfAlwaysOn()) return true;
  return false;
}

std::string scheduleContent(bool flag, const Items& items) {
  base::json::Json j = base::json::Json::object();
  j["alwaysEnabled"] = flag;
  if (flag) {
    j["items"] = nullptr;
  } else {
    j["items"] = base::json::Json::array();
    for (const auto& i : items) j["items"].push_back(i.toJson());
  }
  return j.dump();
}

std::optional<std::string> nonEmpty(const std::optional<std::string>& s) {
  if (!s || s->empty()) return std::nullopt;
  return s;
}
std::optional<std::string> known(const std::optional<std::string>& s) {
  if (!s || s->empty() || *s == "unkown") return std::nullopt;
  return s;
}

template <class F>
auto withRoom(const BestRoom& b, F f) {
  return std::visit([&](const auto& room) { return f(room); }, *b.room);
}

// The last stay's alert, when there is one.
template <class Room>
auto lastAlert(const Room& r) -> decltype(r.admissionList.back().alert) {
  if (r.admissionList.empty()) return std::nullopt;
  return r.admissionList.back().alert;
}

// A confirmed alert nobody (carer or automation) has handled yet.
template <class Alert>
bool isLive(const Alert& a) {
  return a.moderation && a.moderation->trueAlert == true && a.createdAt && !(a.handling && a.handling->createdAt) &&
         !(a.autoHandling && a.autoHandling->createdAt);
}

std::string stateImage(FrontIcon icon) {
  const char* file = "sensor-on.png";
  switch (icon) {
    case FrontIcon::walking:
    case FrontIcon::sleeping:
      file = "sleep.svg";
      break;
    case FrontIcon::sitting:
    case FrontIcon::multiplePeople:
      file = "sleep.png";
      break;
    case FrontIcon::agitateInBed:
      file = "agitated.png";
      break;
    case FrontIcon::bedEdge:
      file = "bed-edge.svg";
      break;
    case FrontIcon::setup:
      file = "setup.png";
      break;
    case FrontIcon::locked:
      file = "locked.png";
      break;
    case FrontIcon::offline:
      file = "sensor-off.png";
      break;
    case FrontIcon::fall:
      file = "alert_fall.png";
      break;
    case FrontIcon::bed_exit:
      file = "move.png";
      break;
    case FrontIcon::ltm:
    case FrontIcon::nbr:
      file = "timeout.png";
      break;
    case FrontIcon::nothing:
    case FrontIcon::ready:
    case FrontIcon::handling:
    case FrontIcon::no_admission:
    case FrontIcon::disabled:
      break;
  }
  return std::string("assets/images/states/") + file;
}

int frontCode(ulvicore::FrontState s) {
  if (s == ulvicore::FrontState::value_minus_1) return -1;
  if (s == ulvicore::FrontState::swaggerGeneratedUnknown) return -1000;
  return static_cast<int>(s) - static_cast<int>(ulvicore::FrontState::value_0);
}

FrontRoomState coreFront(const ulvicore::Room& r) {
  FrontRoomState st;
  if (r.label && !r.label->empty() && (*r.label)[0] == '_') st.icon = FrontIcon::setup;
  if (!r.frontstate) return st;
  switch (frontCode(*r.frontstate)) {
    case 2:
      st.alertType = FrontAlertType::fall;
      break;
    case 9:
      st.alertType = FrontAlertType::bedexit;
      break;
    case 13:
      st.alertType = FrontAlertType::ltm;
      st.icon = FrontIcon::ltm;
      break;
    case 14:
      st.alertType = FrontAlertType::nbr;
      st.icon = FrontIcon::nbr;
      break;
    case 15:
      st.icon = FrontIcon::multiplePeople;
      break;
    case 10:
      st.icon = FrontIcon::locked;
      break;
    case 11:
      st.icon = FrontIcon::ready;
      break;
    case 12:
      st.icon = FrontIcon::setup;
      break;
    case 0:
      st.icon = FrontIcon::offline;
      break;
    case 1:
    case 3:
    case 7:
    case 8:
      st.icon = FrontIcon::nothing;
      break;
    case 4:
      st.icon = FrontIcon::walking;
      break;
    case 5:
      st.icon = FrontIcon::agitateInBed;
      break;
    case 6:
      st.icon = FrontIcon::sleeping;
      break;
    default:
      break;
  }
  return st;
}

FrontRoomState openFront(const openapi::Room& r) {
  FrontRoomState st;
  if (r.label && !r.label->empty() && (*r.label)[0] == '_') return {std::nullopt, FrontIcon::setup};
  const auto online = r.sensor ? r.sensor->isOnline : std::nullopt;
  if (!online || *online == -1) return {std::nullopt, FrontIcon::offline};
  if (r.sensor->settings && r.sensor->settings->enabled == false) return {std::nullopt, FrontIcon::disabled};
  if (r.admissionList.empty()) return {std::nullopt, FrontIcon::no_admission};
  const auto& last = r.admissionList.back();
  const auto stable = last.stableState ? last.stableState->code : std::nullopt;
  if (stable == 0) return {std::nullopt, FrontIcon::offline};
  if (last.alert && isLive(*last.alert)) {
    if (last.alert->alertType == 5) return {FrontAlertType::fall, FrontIcon::fall};
    if (last.alert->alertType == 4) return {FrontAlertType::bedexit, FrontIcon::bed_exit};
  }
  switch (stable.value_or(-1)) {
    case 10:
      st.icon = FrontIcon::walking;
      break;
    case 30:
      st.icon = FrontIcon::sleeping;
      break;
    case 31:
      st.icon = FrontIcon::agitateInBed;
      break;
    case 21:
      st.icon = FrontIcon::bedEdge;
      break;
    default:
      break;
  }
  return st;
}

}  // namespace

ObservableRoom::~ObservableRoom() = default;

ObservableRoom::ObservableRoom(std::shared_ptr<RoomContextInterface> context)
    : context_(context ? std::move(context) : locatorContext()),
      apiInstanceUrl_([this] { return getBest().key; }, nameOf("apiInstanceUrl")),
      apiInstanceType_(
          [this] {
            auto b = getBest();
            return core(b) ? ApiType::ulvicore : open(b) ? ApiType::openAPI : ApiType::unknown;
          },
          nameOf("apiInstanceType")),
      apiInstance_(
          [this] {
            auto b = getBest();
            return std::string(core(b) ? "ulvicore" : open(b) ? "openapi" : "wtf");
          },
          nameOf("apiInstance")),
      label_(
          [this]() -> std::optional<std::string> {
            auto b = getBest();
            if (!b.room) return "wtf";
            return withRoom(b, [](const auto& r) { return r.label; });
          },
          nameOf("label")),
      roomOid_(
          [this]() -> std::optional<std::string> {
            auto b = getBest();
            if (!b.room) return "wtf";
            return withRoom(b, [](const auto& r) { return r.oid; });
          },
          nameOf("roomOid")),
      hostname_(
          [this]() -> std::optional<std::string> {
            auto b = getBest();
            if (!b.room) return "wtf";
            return withRoom(b, [](const auto& r) { return r.externalID; });
          },
          nameOf("hostname")),
      serial_(
          [this]() -> std::optional<std::string> {
            auto b = getBest();
            if (!b.room) return "wtf";
            return withRoom(b, [](const auto& r) {
              return r.userSensor ? r.userSensor->serialNumber : std::optional<std::string>();
            });
          },
          nameOf("serial")),
      dashboardPosition_(
          [this]() -> std::optional<std::int64_t> {
            auto b = getBest();
            if (!b.room) return std::nullopt;
            return withRoom(b, [](const auto& r) { return r.dashboardPosition; });
          },
          nameOf("currentDashboardPosition")),
      currentVersion_(
          [this]() -> std::int64_t {
            auto b = getBest();
            if (!b.room) return 0;
            return withRoom(b, [](const auto& r) { return r.version.value_or(0); });
          },
          nameOf("currentVersion")),
      createdAt_(
          [this]() -> std::optional<wire::DateTime> {
            auto b = getBest();
            const auto* r = core(b);
            return r ? r->createdAt : std::nullopt;
          },
          nameOf("createdAt")),
      spokenTextOverride_(
          [this]() -> std::optional<SpokenTextSource> {
            auto b = getBest();
            if (!b.room) return std::nullopt;
            return withRoom(b, [](const auto& r) -> std::optional<SpokenTextSource> {
              if (!r.spokenTextOverride) return std::nullopt;
              return SpokenTextSource(*r.spokenTextOverride);
            });
          },
          nameOf("spokenTextOverride")),
      spokenTextOverrides_(
          [this] {
            auto b = getBest();
            if (!b.room) return SpokenTextOver{};
            return withRoom(b, [](const auto& r) {
              SpokenTextOver s;
              if (r.spokenTextOverride) {
                s.spokenTextEn = r.spokenTextOverride->en.value_or("");
                s.spokenTextFr = r.spokenTextOverride->fr.value_or("");
                s.spokenTextNl = r.spokenTextOverride->nl.value_or("");
              }
              return s;
            });
          },
          nameOf("spokenTextOverrides")),
      roomset_(
          [this]() -> std::shared_ptr<ObservableRoomset> {
            auto context = context_.lock();
            if (!context) return nullptr;
            auto org = context->currentOrganization();
            if (!org) return nullptr;
            auto url = org->apiInstanceUrl();
            if (!url) return nullptr;
            auto sets = org->roomSets();
            if (!sets) return nullptr;
            for (const auto& rs : *sets) {
              if (rs && matchesRefs(refsOf(rs->SourceDTO_RoomRefs(), *url))) return rs;
            }
            return nullptr;
          },
          nameOf("roomset")),
      isOnline_(
          [this]() -> std::optional<std::int64_t> {
            auto b = getBest();
            if (!b.room) return -1;
            return withRoom(b, [](const auto& r) { return r.sensor ? r.sensor->isOnline : std::nullopt; });
          },
          nameOf("isOnline")),
      frontState_(
          [this] {
            auto b = getBest();
            if (const auto* c = core(b)) return coreFront(*c);
            if (const auto* o = open(b)) return openFront(*o);
            return FrontRoomState{};
          },
          nameOf("frontState")),
      currentStateMinutesAgo_(
          [this]() -> std::optional<std::int64_t> {
            if (auto context = context_.lock())
              (void)context->currentMinute();  // recompute once a minute while observed
            auto b = getBest();
            if (!b.room) return std::nullopt;
            auto start = withRoom(b, [](const auto& r) -> std::optional<wire::DateTime> {
              if (r.admissionList.empty()) return std::nullopt;
              const auto& last = r.admissionList.back();
              if (last.alert && isLive(*last.alert)) return last.alert->createdAt;
              return last.stableState ? last.stableState->createdAt : std::nullopt;
            });
            if (!start) return std::nullopt;
            const auto elapsed = base::sys::Clock::current().now() - instantOf(*start);
            return std::chrono::duration_cast<std::chrono::minutes>(elapsed).count();
          },
          nameOf("currentStateMinutesAgo")),
      stateIcon_([this] { return stateImage(frontState().icon); }, nameOf("state_icon")),
      stateDetection_([] { return StateDetections::normal; }, nameOf("state_detection")),
      enabled_(
          [this] {
            auto b = getBest();
            if (const auto* s = coreSettings(b)) return s->enableFallDetection.value_or(false);
            if (const auto* s = openSettings(b)) return s->enabled.value_or(false);
            return false;
          },
          nameOf("enabled")),
      bedexitEnabled_(
          [this] {
            if (auto m = bedExitMark_.get()) return *m;
            auto b = getBest();
            if (const auto* s = coreSettings(b)) return s->enableBedExitDetection.value_or(false);
            if (const auto* s = openSettings(b)) return s->enableBedExitDetection.value_or(false);
            return false;
          },
          nameOf("bedexit_enabled")),
      followupEnabled_(
          [this] {
            auto b = getBest();
            if (const auto* s = coreSettings(b)) return s->enableFollowUp.value_or(false);
            if (const auto* s = openSettings(b)) return s->enableFollowUp.value_or(false);
            return false;
          },
          nameOf("followup_enabled")),
      nobedreturnEnabled_(
          [this] {
            if (auto m = nbrMark_.get()) return *m;
            auto best = getBest();
            const auto* s = coreSettings(best);
            return s && s->enableNoBedReturnDetection.value_or(false);
          },
          nameOf("nobedreturn_enabled")),
      longtermmissingEnabled_(
          [this] {
            if (auto m = ltmMark_.get()) return *m;
            auto best = getBest();
            const auto* s = coreSettings(best);
            return s && s->enableLongTermMissingDetection.value_or(false);
          },
          nameOf("longtermmissing_enabled")),
      wanderingEnabled_(
          [this] {
            auto best = getBest();
            const auto* s = coreSettings(best);
            return s && s->enableWanderingDetection.value_or(false);
          },
          nameOf("wandering_enabled")),
      ltmThreshold_(
          [this]() -> std::int64_t {
            auto best = getBest();
            const auto* s = coreSettings(best);
            return s && s->longTermMissingDurationThreshold ? *s->longTermMissingDurationThreshold : 20;
          },
          nameOf("longTermMissingDurationThresholdValue")),
      nbrThreshold_(
          [this]() -> std::int64_t {
            auto best = getBest();
            const auto* s = coreSettings(best);
            auto v = s ? s->noBedReturnDurationThreshold : std::nullopt;
            return v && *v > 0 ? *v : 20;
          },
          nameOf("noBedReturnDurationThresholdValue")),
      bedExitList_([this] { return scheduleList(kBedExit, bedExitCache_); }, nameOf("bedExitScheduleList")),
      ltmList_([this] { return scheduleList(kLtm, ltmCache_); }, nameOf("longTermMissingScheduleList")),
      nbrList_([this] { return scheduleList(kNbr, nbrCache_); }, nameOf("noBedReturnScheduleList")),
      wanderingList_(
          [this] {
            std::optional<Items> none;
            return scheduleList(kWandering, none);
          },
          nameOf("wanderingScheduleList")),
      bedExitAlways_(
          [this] {
            return apiInstanceType() == ApiType::openAPI ? anyAlwaysOn(bedExitScheduleList()) : alwaysFlag(kBedExit);
          },
          nameOf("bedExitAlwaysEnabled")),
      ltmAlways_(
          [this] {
            return apiInstanceType() == ApiType::openAPI ? anyAlwaysOn(longTermMissingScheduleList())
                                                         : alwaysFlag(kLtm);
          },
          nameOf("longTermMissingAlwaysEnabled")),
      nbrAlways_(
          [this] {
            return apiInstanceType() == ApiType::openAPI ? anyAlwaysOn(noBedReturnScheduleList()) : alwaysFlag(kNbr);
          },
          nameOf("noBedReturnAlwaysEnabled")),
      bedExitActive_(
          [this] {
            auto context = context_.lock();
            if (!bedexit_enabled() || !context) return false;
            auto now = context->currentMinute();
            for (const auto& i : bedExitScheduleList())
              if (i.isActiveAt(now)) return true;
            return false;
          },
          nameOf("bedExit_currentlyActive")),
      ltmActive_(
          [this] {
            auto context = context_.lock();
            if (!longtermmissing_enabled() || !context) return false;
            auto now = context->currentMinute();
            for (const auto& i : longTermMissingScheduleList())
              if (i.isActiveAt(now)) return true;
            return false;
          },
          nameOf("longTermMissing_currentlyActive")),
      nbrActive_(
          [this] {
            auto context = context_.lock();
            if (!nobedreturn_enabled() || !context) return false;
            auto now = context->currentMinute();
            for (const auto& i : noBedReturnScheduleList())
              if (i.isActiveAt(now)) return true;
            return false;
          },
          nameOf("noBedReturn_currentlyActive")),
#define ULVI_SENSOR_TEXT(member, field, fallback, name)                                              \
  member(                                                                                            \
      [this]() -> std::string {                                                                      \
        auto b = getBest();                                                                          \
        if (!b.room) return fallback;                                                                \
        return withRoom(b, [](const auto& r) -> std::string {                                        \
          return r.userSensor && r.userSensor->field ? *r.userSensor->field : std::string(fallback); \
        });                                                                                          \
      },                                                                                             \
      nameOf(name))
      ULVI_SENSOR_TEXT(hardware_, hardware, "unkown", "hardware"),
      algoVersion_(
          [this]() -> std::optional<std::string> {
            auto b = getBest();
            if (!b.room) return "???";
            return withRoom(b, [](const auto& r) {
              return r.userSensor ? r.userSensor->algoVersion : std::optional<std::string>();
            });
          },
          nameOf("algoVersion")),
      ULVI_SENSOR_TEXT(lanIp_, ip, "unkown", "lan_ip"),
      ULVI_SENSOR_TEXT(wlanIp_, ipWan, "unkown", "wlan_ip"),
      ULVI_SENSOR_TEXT(lteIp_, mobile4GIp, "unkown", "lte_ip"),
      ULVI_SENSOR_TEXT(lanMac_, macAddress, "unkown", "lan_mac"),
      ULVI_SENSOR_TEXT(wlanMac_, macAddressWan, "unkown", "wlan_mac"),
      ULVI_SENSOR_TEXT(wlanSsid_, wanSsid, "unkown", "wlan_ssid"),
      ULVI_SENSOR_TEXT(defaultRoutingDevice_, defaultRoutingDevice, "unkown", "defaultRoutingDevice"),
      ULVI_SENSOR_TEXT(lteStatus_, mobile4GStatus, "unkown", "lte_Status"),
#undef ULVI_SENSOR_TEXT
      wlanSignal_(
          [this] {
            auto best = getBest();
            const auto* r = core(best);
            return r && r->userSensor ? r->userSensor->wanSignal : std::nullopt;
          },
          nameOf("wlan_signal")),
      wlanChannel_(
          [this] {
            auto best = getBest();
            const auto* r = core(best);
            return r && r->userSensor ? r->userSensor->wanChannel : std::nullopt;
          },
          nameOf("wlan_channel")),
      wlanSecurity_(
          [this] {
            auto best = getBest();
            const auto* r = core(best);
            return r && r->userSensor ? known(r->userSensor->wanSecurity) : std::nullopt;
          },
          nameOf("wlan_security")),
      wlanFreq_(
          [this] {
            auto best = getBest();
            const auto* r = core(best);
            return r && r->userSensor ? known(r->userSensor->wanFreq) : std::nullopt;
          },
          nameOf("wlan_freq")),
      wlanRate_(
          [this] {
            auto best = getBest();
            const auto* r = core(best);
            return r && r->userSensor ? known(r->userSensor->wanRate) : std::nullopt;
          },
          nameOf("wlan_rate")),
      // The core sensor record has no such member; a record that carries it in its JSON form shows it.
      wlanBssid_(
          [this]() -> std::optional<std::string> {
            auto best = getBest();
            const auto* r = core(best);
            if (!r || !r->userSensor) return std::nullopt;
            try {
              auto j = r->userSensor->toJson();
              if (!j.is_object() || !j.contains("wanBssid") || !j["wanBssid"].is_string()) return std::nullopt;
              return known(j["wanBssid"].get<std::string>());
            } catch (const std::exception&) {
              return std::nullopt;
            }
          },
          nameOf("wlan_bssid")),
#define ULVI_RESPONSE(member, field, name)                                          \
  member(                                                                           \
      [this]() -> double {                                                          \
        auto b = getBest();                                                         \
        if (!b.room) return -1;                                                     \
        return withRoom(b, [](const auto& r) -> double {                            \
          return r.userSensor && r.userSensor->field ? *r.userSensor->field : -1.0; \
        });                                                                         \
      },                                                                            \
      nameOf(name))
      ULVI_RESPONSE(lanResponse_, responseTimeLan, "lan_responseTime"),
      ULVI_RESPONSE(wlanResponse_, responseTimeWlan, "wlan_responseTime"),
      ULVI_RESPONSE(lteResponse_, responseTime4g, "lte_responseTime"),
#undef ULVI_RESPONSE
#define ULVI_CORE_ROOM(member, expr, name)  \
  member(                                   \
      [this] {                              \
        auto best = getBest();              \
        const auto* r = core(best);         \
        return r ? expr : decltype(expr)(); \
      },                                    \
      nameOf(name))
      ULVI_CORE_ROOM(lastInstalledDate_, r->lastInstalledDate, "lastInstalledDate"),
      ULVI_CORE_ROOM(lastOrientedDate_, r->lastOrientedDate, "lastOrientedDate"),
      ULVI_CORE_ROOM(lastCalibratedDate_, r->lastCalibratedDate, "lastCalibratedDate"),
      ULVI_CORE_ROOM(lastInstalledByName_, nonEmpty(r->lastInstalledByName), "lastInstalledByName"),
      ULVI_CORE_ROOM(lastInstalledByUserId_, nonEmpty(r->lastInstalledByUserId), "lastInstalledByUserId"),
      ULVI_CORE_ROOM(lastOrientedByName_, nonEmpty(r->lastOrientedByName), "lastOrientedByName"),
      ULVI_CORE_ROOM(lastOrientedByUserId_, nonEmpty(r->lastOrientedByUserId), "lastOrientedByUserId"),
      ULVI_CORE_ROOM(lastCalibratedByName_, nonEmpty(r->lastCalibratedByName), "lastCalibratedByName"),
      ULVI_CORE_ROOM(lastCalibratedByUserId_, nonEmpty(r->lastCalibratedByUserId), "lastCalibratedByUserId")
#undef ULVI_CORE_ROOM
{
}

BestRoom ObservableRoom::getBest() const {
  BestRoom best;
  std::int64_t bestCode = -1;
  std::optional<std::int64_t> latest;  // micros of the latest online-state change seen
  for (const auto& [key, record] : sourceRooms_) {
    const auto [hasSensor, online, changed] = std::visit(
        [](const auto& r) {
          return std::tuple(r.sensor.has_value(), r.sensor ? r.sensor->isOnline : std::nullopt,
                            r.sensor ? r.sensor->isOnlineLastChangeAt : std::nullopt);
        },
        record);
    // Captured through references of their own: clang 14 cannot capture structured bindings.
    auto take = [&best, &key = key, &record = record] {
      best.room = record;
      best.key = key;
    };
    if (hasSensor && online && *online >= 0) {
      if (!best.room || *online > bestCode) {
        take();
        bestCode = *online;
      }
      continue;
    }
    if (hasSensor && online && *online < -1) continue;
    if (hasSensor && changed) {
      if (latest && changed->micros <= *latest) continue;
      if (!best.room || bestCode < 0) {
        take();
        latest = changed->micros;
      }
      continue;
    }
    if (!best.room) take();
  }
  return best;
}

AlertStatus ObservableRoom::computeAlertStatus() const {
  auto online = isOnline();
  if (!online || *online == -1) return AlertStatus::sensorOffline;
  if (!enabled()) return AlertStatus::sensorDisabled;
  auto type = frontState().alertType;
  if (!type) return AlertStatus::sensorOnline;
  switch (*type) {
    case FrontAlertType::bedexit:
      return AlertStatus::bedExit;
    case FrontAlertType::fall:
      return AlertStatus::fallAlert;
    case FrontAlertType::ltm:
      return AlertStatus::longTermMissing;
    case FrontAlertType::nbr:
      return AlertStatus::noBedReturn;
  }
  return AlertStatus::sensorOnline;
}

AlertStatus ObservableRoom::getAlertStatus() const {
  auto status = computeAlertStatus();
  const bool alert = status == AlertStatus::fallAlert || status == AlertStatus::bedExit ||
                     status == AlertStatus::longTermMissing || status == AlertStatus::noBedReturn;
  return alert && alertHandledMark_.get() ? AlertStatus::sensorOnline : status;
}

bool ObservableRoom::burstSnoozed() const {
  if (auto m = snoozedMark_.get()) return *m;
  auto best = getBest();
  const auto* r = core(best);
  if (!r) return false;
  auto alert = lastAlert(*r);
  return alert && alert->snoozed == true;
}

std::optional<wire::DateTime> ObservableRoom::burstLastCallAt() const {
  auto best = getBest();
  const auto* r = core(best);
  if (!r) return std::nullopt;
  auto alert = lastAlert(*r);
  return alert ? alert->lastCallAt : std::nullopt;
}

std::optional<wire::DateTime> ObservableRoom::burstNextCallAt() const {
  auto best = getBest();
  const auto* r = core(best);
  if (!r) return std::nullopt;
  auto alert = lastAlert(*r);
  return alert ? alert->nextCallAt : std::nullopt;
}

std::optional<std::int64_t> ObservableRoom::burstAlertType() const {
  auto b = getBest();
  if (!b.room) return std::nullopt;
  return withRoom(b, [](const auto& r) -> std::optional<std::int64_t> {
    auto alert = lastAlert(r);
    if (!alert) return std::nullopt;
    return alert->alertType ? alert->alertType : alert->code;
  });
}

bool ObservableRoom::burstOngoing() const {
  auto b = getBest();
  if (!b.room) return false;
  return withRoom(b, [](const auto& r) {
    auto alert = lastAlert(r);
    if (!alert || !alert->handling || !alert->handling->createdAt) return false;
    return !alert->handled || !alert->handled->createdAt;
  });
}

bool ObservableRoom::getAlertEnabled(AlertType type) const {
  if (type == AlertType::bedExit) return bedexit_enabled();
  if (type == AlertType::longTermMissing) return longtermmissing_enabled();
  if (type == AlertType::noBedReturn) return nobedreturn_enabled();
  return false;
}

ObservableRoom::Items ObservableRoom::scheduleList(const Detection& d, std::optional<Items>& cache) const {
  auto b = getBest();
  if (core(b)) {
    const auto* s = coreSettings(b);
    if (!s) return {};
    auto ranges = d.bedExit ? SafeRoomSensorSettings(*s).bedExitTimeRanges() : std::vector<SafeTimeRange>{};
    const bool cached = d.definition != kWandering.definition;
    auto items =
        parseDefinition(s->*d.definition, TimescheduleItem::fromSafeTimeRanges(ranges), cached ? &cache : nullptr);
    if (cached && !items.empty()) cache = items;
    return items;
  }
  if (!d.bedExit) return {};
  const auto* s = openSettings(b);
  if (!s) return {};
  return TimescheduleItem::fromSafeTimeRanges(SafeRoomSensorSettings(*s).bedExitTimeRanges());
}

bool ObservableRoom::alwaysFlag(const Detection& d) const {
  auto best = getBest();
  const auto* s = coreSettings(best);
  if (!s || !tagged(s->*d.definition)) return false;
  try {
    auto j = base::json::parseJsonLenient(*(s->*d.definition)->scheduleBuilderContent);
    if (!j.is_object() || !j.contains("alwaysEnabled")) return false;
    const auto& v = j["alwaysEnabled"];
    return v.is_boolean() && v.get<bool>();
  } catch (const std::exception&) {
    return false;
  }
}

void ObservableRoom::rewriteCoreSettings(const Detection& d, Items items, std::optional<std::int64_t> threshold,
                                         std::optional<bool> alwaysEnabled) {
  auto b = getBest();
  if (!b.key) return;
  const RoomSource* stored = sourceRooms_.get(*b.key);
  if (!stored) return;
  if (const auto* o = std::get_if<openapi::Room>(stored)) {
    if (!d.bedExit) {
      Logger::instance().debugError(d.openapiMessage);
      return;
    }
    try {
      std::vector<openapi::RoomSensorSettings::TimeRangeItem> ranges;
      for (const auto& i : items) ranges.push_back({i.start_hour, i.start_minute, i.end_hour, i.end_minute});
      auto room = o->copyWithSensorSettings({.bedExitTimeRanges = std::move(ranges), .enableBedExitDetection = true});
      sourceRooms_.set(*b.key, std::move(room));
    } catch (const std::exception& e) {
      Logger::instance().debugError("Error updating bedexit enabled for OpenAPI", e);
    }
    return;
  }
  const auto* c = std::get_if<ulvicore::Room>(stored);
  if (!c) return;
  try {
    const bool flag = alwaysEnabled.value_or(anyAlwaysOn(items));
    if (d.bedExit) {
      auto b = [](bool v) { return std::string(v ? "true" : "false"); };
      auto hm = [](int h, int m) {
        auto two = [](int v) { return (v >= 0 && v < 10 ? "0" : "") + std::to_string(v); };
        return two(h) + ":" + two(m);
      };
      std::string line = "[SCHED_DEBUG] updateBedExitSettings flag=" + b(flag) +
                         " alwaysEnabled=" + (alwaysEnabled ? b(*alwaysEnabled) : "null") +
                         " items=" + std::to_string(items.size());
      for (const auto& i : items)
        line += " [everyday=" + b(i.everyday) + " 24h=" + b(i.enabled_24hours) + " " +
                hm(i.start_hour, i.start_minute) + "-" + hm(i.end_hour, i.end_minute) + "]";
      printLine(line);
    }
    auto room = *c;
    if (room.sensor && room.sensor->settings) {
      auto& s = *room.sensor->settings;
      s.*d.definition = ulvicore::ScheduleDefinition::ofContent(scheduleContent(flag, items));
      s.*d.enable = true;
      if (d.threshold && threshold) s.*d.threshold = *threshold;
      // An emptied list must show the default, not the list it replaced (which a later save would resend).
      if (!flag && items.empty()) {
        auto& cache = &d == &kBedExit ? bedExitCache_ : &d == &kLtm ? ltmCache_ : nbrCache_;
        cache.reset();
      }
    }
    sourceRooms_.set(*b.key, std::move(room));
  } catch (const std::exception& e) {
    Logger::instance().debugError(d.failMessage, e);
  }
}

void ObservableRoom::updateBedExitSettings(std::vector<TimescheduleItem> items, std::optional<bool> alwaysEnabled) {
  base::rx::action(nameOf("updateBedExitSettings"),
                   [&] { rewriteCoreSettings(kBedExit, std::move(items), std::nullopt, alwaysEnabled); });
}

void ObservableRoom::updateLongTermMissingSettings(std::vector<TimescheduleItem> items, std::int64_t threshold,
                                                   std::optional<bool> alwaysEnabled) {
  base::rx::action(nameOf("updateLongTermMissingSettings"),
                   [&] { rewriteCoreSettings(kLtm, std::move(items), threshold, alwaysEnabled); });
}

void ObservableRoom::updateNoBedReturnSettings(std::vector<TimescheduleItem> items, std::int64_t threshold,
                                               std::optional<bool> alwaysEnabled) {
  base::rx::action(nameOf("updateNoBedReturnSettings"),
                   [&] { rewriteCoreSettings(kNbr, std::move(items), threshold, alwaysEnabled); });
}

namespace {
Items withAdded(Items list) {
  list.emplace_back();
  return list;
}
Items withoutAt(Items list, std::size_t position) {
  if (position >= list.size()) throw std::out_of_range("no schedule item at this position");
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(position));
  return list;
}
}  // namespace

void ObservableRoom::bedExitAddTimeSchedule() {
  base::rx::action(nameOf("bedExitAddTimeSchedule"), [&] { updateBedExitSettings(withAdded(bedExitScheduleList())); });
}
void ObservableRoom::longTermMissingAddTimeSchedule() {
  base::rx::action(nameOf("longTermMissingAddTimeSchedule"), [&] {
    updateLongTermMissingSettings(withAdded(longTermMissingScheduleList()), longTermMissingDurationThresholdValue());
  });
}
void ObservableRoom::noBedReturnAddTimeSchedule() {
  base::rx::action(nameOf("noBedReturnAddTimeSchedule"), [&] {
    updateNoBedReturnSettings(withAdded(noBedReturnScheduleList()), noBedReturnDurationThresholdValue());
  });
}
void ObservableRoom::bedExitRemoveTimeSchedule(std::size_t position) {
  base::rx::action(nameOf("bedExitRemoveTimeSchedule"),
                   [&] { updateBedExitSettings(withoutAt(bedExitScheduleList(), position)); });
}
void ObservableRoom::longTermMissingRemoveTimeSchedule(std::size_t position) {
  base::rx::action(nameOf("longTermMissingRemoveTimeSchedule"), [&] {
    updateLongTermMissingSettings(withoutAt(longTermMissingScheduleList(), position),
                                  longTermMissingDurationThresholdValue());
  });
}
void ObservableRoom::noBedReturnRemoveTimeSchedule(std::size_t position) {
  base::rx::action(nameOf("noBedReturnRemoveTimeSchedule"), [&] {
    updateNoBedReturnSettings(withoutAt(noBedReturnScheduleList(), position), noBedReturnDurationThresholdValue());
  });
}

void ObservableRoom::markAlertHandledOptimistically() {
  base::rx::action(nameOf("markAlertHandledOptimistically"), [&] { alertHandledMark_.set(true); });
  alertHandledTimer_ = base::async::Scheduler::current().after(kMarkLifetime, [this] {
    base::rx::action(nameOf("markAlertHandledOptimistically"), [&] { alertHandledMark_.set(false); });
  });
}

void ObservableRoom::clearAlertHandledOptimistically() {
  alertHandledTimer_.cancel();
  base::rx::action(nameOf("clearAlertHandledOptimistically"), [&] { alertHandledMark_.set(false); });
}

void ObservableRoom::setMark(base::rx::Observable<std::optional<bool>>& mark, base::async::TimerHandle& timer,
                             bool value, const char* action) {
  base::rx::action(nameOf(action), [&] { mark.set(value); });
  // Replacing the handle cancels the previous mark's timer: each mark lives its own full lifetime.
  timer = base::async::Scheduler::current().after(
      kMarkLifetime, [&mark, action] { base::rx::action(nameOf(action), [&] { mark.set(std::nullopt); }); });
}

void ObservableRoom::markSnoozedOptimistically(bool snoozed) {
  setMark(snoozedMark_, snoozedTimer_, snoozed, "markSnoozedOptimistically");
}

void ObservableRoom::markDetectionEnabledOptimistically(AlertType type, bool enabled) {
  constexpr const char* name = "markDetectionEnabledOptimistically";
  if (type == AlertType::bedExit) return setMark(bedExitMark_, bedExitTimer_, enabled, name);
  if (type == AlertType::longTermMissing) return setMark(ltmMark_, ltmTimer_, enabled, name);
  if (type == AlertType::noBedReturn) return setMark(nbrMark_, nbrTimer_, enabled, name);
}

// ---- actions through the use cases ----

namespace {
template <class T>
std::shared_ptr<T> useCase() {
  return di::ServiceLocator::current().get<T>();
}
}  // namespace

base::async::Task<base::json::Json> ObservableRoom::updateEnabled(bool enable) {
  // The type is never absent here; a room without records still asks (its type reads unknown).
  if (!roomOid()) {
    co_return base::json::Json{{"success", false}, {"error", "Room OID or API instance type is null"}};
  }
  // Named locals: g++ 12 mishandles owning temporaries inside a co_await expression.
  auto uc = useCase<UpdateDetectionSettingsUseCaseInterface>();
  UpdateDetectionSettingsParams params{.room = weak_from_this(), .alertType = AlertType::fall, .enable = enable};
  auto result = co_await uc->execute(std::move(params));
  base::json::Json out = base::json::Json::object();
  out["success"] = result.success;
  out["error"] = result.error ? base::json::Json(*result.error) : base::json::Json(nullptr);
  out["isEnabled"] = result.isEnabled;
  co_return out;
}

base::async::Task<bool> ObservableRoom::updateDetection(AlertType type, bool enable) {
  if (!roomOid() || !apiInstanceUrl()) co_return false;
  auto uc = useCase<UpdateDetectionSettingsUseCaseInterface>();
  UpdateDetectionSettingsParams params{.room = weak_from_this(), .alertType = type, .enable = enable};
  auto result = co_await uc->execute(std::move(params));
  co_return result.success;
}

base::async::Task<bool> ObservableRoom::updateBedExitEnabled(bool enable) {
  const bool done = co_await updateDetection(AlertType::bedExit, enable);
  co_return done;
}
base::async::Task<bool> ObservableRoom::updateLTMEnabled(bool enable) {
  const bool done = co_await updateDetection(AlertType::longTermMissing, enable);
  co_return done;
}
base::async::Task<bool> ObservableRoom::updateNoBedReturnEnabled(bool enable) {
  const bool done = co_await updateDetection(AlertType::noBedReturn, enable);
  co_return done;
}

std::weak_ptr<SourceMap<RoomSource>> ObservableRoom::sourceMapRef() {
  // Shares the room's ownership, so the map lives exactly as long as the room.
  auto self = weak_from_this().lock();
  if (!self) return {};
  return std::shared_ptr<SourceMap<RoomSource>>(self, &sourceRooms_);
}

base::async::Task<bool> ObservableRoom::updateFollowupEnabled(bool enabled) {
  auto oid = roomOid();
  auto url = apiInstanceUrl();
  if (!oid || !url) co_return false;
  UpdateFollowUpEnabledParams params{.roomOid = *oid,
                                     .apiType = apiInstanceType(),
                                     .cache = sourceMapRef(),
                                     .cacheKey = getBest().key.value_or(""),
                                     .apiInstanceUrl = *url,
                                     .enabled = enabled};
  auto uc = useCase<UpdateFollowUpEnabledUseCaseInterface>();
  const bool done = co_await uc->execute(std::move(params));
  co_return done;
}

base::async::Task<bool> ObservableRoom::enableFollowUp() {
  const bool done = co_await updateFollowupEnabled(true);
  co_return done;
}
base::async::Task<bool> ObservableRoom::disableFollowUp() {
  const bool done = co_await updateFollowupEnabled(false);
  co_return done;
}
base::async::Task<bool> ObservableRoom::toggleFollowUp() {
  bool done = false;
  if (followup_enabled()) {
    done = co_await disableFollowUp();
  } else {
    done = co_await enableFollowUp();
  }
  co_return done;
}

base::async::Task<std::optional<std::string>> ObservableRoom::getPreview() {
  auto oid = roomOid();
  auto url = apiInstanceUrl();
  if (!oid || !url) co_return std::nullopt;
  auto uc = useCase<GetPreviewUseCaseInterface>();
  GetPreviewParams params{
      .roomOid = *oid, .apiType = apiInstanceType(), .sourceDTO = sourceMapRef(), .apiInstanceUrl = *url};
  auto preview = co_await uc->execute(std::move(params));
  co_return preview;
}

// ---- follow-up window ----

bool ObservableRoom::followUpWindowOpen() const {
  auto set = roomset();
  if (!set) return true;
  if (set->featFollowUpAlways()) return true;
  auto b = getBest();
  if (!b.room) return false;
  auto created = withRoom(b, [](const auto& r) -> std::optional<wire::DateTime> {
    auto alert = lastAlert(r);
    return alert ? alert->createdAt : std::nullopt;
  });
  if (!created) return false;
  const auto elapsed = base::sys::Clock::current().now() - instantOf(*created);
  return elapsed < std::chrono::minutes(set->featFollowUpWindowMinutes());
}

// ---- text form ----

namespace {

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
std::string text(const FrontRoomState& v) {
  static constexpr const char* kTypes[] = {"fall", "bedexit", "ltm", "nbr"};
  return std::string("FrontRoomState(alertType: ") +
         (v.alertType ? std::string("FrontAlertType.") + kTypes[static_cast<int>(*v.alertType)] : "null") +
         ", icon: FrontIcon." + std::to_string(static_cast<int>(v.icon)) + ")";
}
std::string text(const std::shared_ptr<ObservableRoomset>& v) {
  if (!v) return "null";
  return "ObservableRoomset(" + v->roomsetOid().value_or("null") + ")";
}
std::string text(const std::vector<TimescheduleItem>& items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + std::string("{") + items[i].toString() + "}";
  return out + "]";
}
template <class T>
std::string text(const std::optional<T>& v) {
  return v ? text(*v) : std::string("null");
}
template <class V>
std::string text(const base::rx::ObservableMap<std::string, V>& map) {
  std::string out = "{";
  bool first = true;
  for (const auto& [key, value] : map) {
    out += (first ? "" : ", ") + key + ": " + text(value);
    first = false;
  }
  return out + "}";
}

}  // namespace

std::string ObservableRoom::toString() const {
  return DebugDump()
      .line("oid", text(oid()))
      .line("BTDevice", text(BTDevice()))
      .line("BTDeviceLastSeen", text(BTDeviceLastSeen()))
      .line("SourceDTO_Rooms", text(sourceRooms_))
      .line("ucode", text(ucode_))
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
