// The detection switches, thresholds and schedules of a room, and their local rewrites.

#include <stdexcept>

#include "base/json/json.h"
#include "base/rx/batch.h"
#include "ulvi_common/core/models/interfaces/room_context_interface.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/core/models/observables/observable_room_parts.h"
#include "ulvi_common/core/models/schedules/safe_room_sensor_settings.h"
#include "ulvi_common/utils/console.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi {

using namespace room_parts;
using Definition = ulvi::wire::SharedRecord<ulvicore::ScheduleDefinition>;

// Turns a room's best record into computed detection values and writes edited schedules back to
// the stored record. A Detection constant holds pointers to the settings members of one detection,
// so scheduleList, alwaysFlag and rewriteCoreSettings need one body for several detections. A read
// goes from an accessor through detection() to a computed, which asks getBest() and parses the
// schedule's JSON content. An edit takes the list as shown, changes a copy and ends in
// rewriteCoreSettings, which replaces the record in sourceRooms. The caches in DetectionValues
// join both paths: scheduleList fills them, and saving an emptied list clears the one concerned.
struct ObservableRoom::Detection {
  // Pointers to members rather than values: they are applied to whichever settings object is at
  // hand, for reading in scheduleList and for writing in rewriteCoreSettings.
  Definition CoreSettings::*definition;
  std::optional<bool> CoreSettings::*enable;
  std::optional<std::int64_t> CoreSettings::*threshold;  // null for bed exit
  bool bedExit;
  const char* openapiMessage;
  const char* failMessage;
};

namespace {

using Items = std::vector<TimescheduleItem>;

// The entries are positional and follow the field order of Detection. openapiMessage may be null
// here because it is logged only when bedExit is false. The constants are also compared by
// address, so pass them on by reference and do not copy them.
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
// Used for reading the schedule list only. It has neither a cache nor a threshold, and
// scheduleList recognises it by its definition pointer.
const ObservableRoom::Detection kWandering{
    &CoreSettings::wanderingScheduleDefinition, &CoreSettings::enableWanderingDetection, nullptr, false, nullptr, ""};
// Both the builder type and the content must be present; an unset type compares unequal to the
// constant. Callers rely on this check before they dereference scheduleBuilderContent.
bool tagged(const Definition& def) {
  return def && def->scheduleBuilderType == ulvicore::kScheduleBuilderType && def->scheduleBuilderContent;
}

// A core definition's items: always-on, the stored items, the cache, else the fallback.
Items parseDefinition(const Definition& def, const Items& fallback, const std::optional<Items>* cache) {
  // The trace holds the server's whole schedule content: only under the debug switches.
  const bool traces = debugTracesEnabled();
  auto debug = [traces](const std::string& line) {
    if (traces) printLine("[SCHED_DEBUG] " + line, base::sys::LogPriority::kDebug);
  };
  if (!tagged(def)) {
    if (def && def->scheduleBuilderType != ulvicore::kScheduleBuilderType)
      debug("builder type is not " + std::string(ulvicore::kScheduleBuilderType) + ": " +
            def->scheduleBuilderType.value_or("null") + " -> fallback (" + std::to_string(fallback.size()) + ")");
    else
      debug("no definition or content -> fallback (" + std::to_string(fallback.size()) + ")");
    return fallback;
  }
  // Three things can make the cache useless: the caller passed none (wandering), nothing was
  // stored yet, or the stored list is empty.
  const bool hasCache = cache && *cache && !(*cache)->empty();
  try {
    auto j = base::json::parseJsonLenient(*def->scheduleBuilderContent);
    // The throws inside this block are local control flow: the catch below turns them into the
    // cache or the fallback, so no caller sees them.
    if (!j.is_object()) throw std::runtime_error("content is not an object");
    bool always = false;
    if (j.contains("alwaysEnabled") && !j["alwaysEnabled"].is_null()) always = j["alwaysEnabled"].get<bool>();
    // A null "items" counts as absent, since scheduleContent writes null there when the flag is
    // set. Another type that is not a list is treated as unreadable content.
    const auto* items = j.contains("items") && !j["items"].is_null() ? &j["items"] : nullptr;
    if (items && !items->is_array()) throw std::runtime_error("items is not a list");
    debug(std::string("alwaysEnabled=") + (always ? "true" : "false") +
          " items=" + std::to_string(items ? items->size() : 0) + " cache=" + (hasCache ? "yes" : "no") +
          " content=" + *def->scheduleBuilderContent);
    // The flag wins over the items: with alwaysEnabled true, a stored 08:00-12:00 item is ignored
    // and the result is the single whole-day item.
    if (always) {
      debug("always enabled -> one whole-day item");
      return {TimescheduleItem::alwaysOn()};
    }
    // An empty list is not returned as such. For {"alwaysEnabled":false,"items":[]} control leaves
    // the try block and reaches the cache, then the fallback, which is why rewriteCoreSettings has
    // to clear the cache when a list is emptied on purpose.
    if (items && !items->empty()) {
      Items out;
      // One item that fails to parse discards the whole list, because the items read so far are
      // only in this local vector when the exception leaves the block.
      for (const auto& e : *items) out.push_back(TimescheduleItem::fromJson(e));
      debug("parsed items (" + std::to_string(out.size()) + ")");
      return out;
    }
  } catch (const std::exception& e) {
    // A content that does not read shows the last list that did, else the fallback: never an empty editor.
    if (hasCache) {
      debug(std::string("parse error: ") + e.what() + " -> cache (" + std::to_string((*cache)->size()) + ")");
      return **cache;
    }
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

// Writes the form that parseDefinition reads back. With flag true the result is
// {"alwaysEnabled":true,"items":null}, so the given items are not kept; with flag false and no
// items it is {"alwaysEnabled":false,"items":[]}.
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

}  // namespace

// Holds the computed values and the caches their derivations write to. The list derivations
// capture this, so the object must stay at one address, which its allocation in detection()
// ensures. The caches are declared first and therefore exist before the lists that refer to them.
struct ObservableRoom::DetectionValues {
  explicit DetectionValues(ObservableRoom& room);

  // Last non-empty list parsed from a core definition, per detection.
  std::optional<Items> bedExitCache, ltmCache, nbrCache;

  C<bool> bedexitEnabled, followupEnabled, nobedreturnEnabled, longtermmissingEnabled, wanderingEnabled;
  C<std::int64_t> ltmThreshold, nbrThreshold;
  C<Items> bedExitList, ltmList, nbrList, wanderingList;
  C<bool> bedExitAlways, ltmAlways, nbrAlways;
  C<bool> bedExitActive, ltmActive, nbrActive;
};

// The derivations keep a reference to the room, so these values must not outlive it. Several call
// the room's public accessors and thus depend on other computeds of this same object.
ObservableRoom::DetectionValues::DetectionValues(ObservableRoom& room)
    : bedexitEnabled(
          [&room] {
            // A local mark overrides the record as soon as it holds a value, whatever that value
            // is: a mark of false hides a record that says true. The test is for presence, not for
            // truth.
            if (const auto* marks = room.marks())
              if (auto m = marks->bedExit.get()) return *m;
            // The best record stays in a named local because coreSettings and openSettings return
            // pointers reached through it. At most one of the two is non-null, as the record holds
            // either a core or an OpenAPI room.
            auto b = room.getBest();
            if (const auto* s = coreSettings(b)) return s->enableBedExitDetection.value_or(false);
            if (const auto* s = openSettings(b)) return s->enableBedExitDetection.value_or(false);
            return false;
          },
          nameOf("bedexit_enabled")),
      followupEnabled(
          [&room] {
            auto b = room.getBest();
            if (const auto* s = coreSettings(b)) return s->enableFollowUp.value_or(false);
            if (const auto* s = openSettings(b)) return s->enableFollowUp.value_or(false);
            return false;
          },
          nameOf("followup_enabled")),
      nobedreturnEnabled(
          [&room] {
            if (const auto* marks = room.marks())
              if (auto m = marks->nbr.get()) return *m;
            auto best = room.getBest();
            // Null for an OpenAPI room as well as for missing settings, so without a mark this
            // detection reads as disabled there.
            const auto* s = coreSettings(best);
            return s && s->enableNoBedReturnDetection.value_or(false);
          },
          nameOf("nobedreturn_enabled")),
      longtermmissingEnabled(
          [&room] {
            if (const auto* marks = room.marks())
              if (auto m = marks->ltm.get()) return *m;
            auto best = room.getBest();
            const auto* s = coreSettings(best);
            return s && s->enableLongTermMissingDetection.value_or(false);
          },
          nameOf("longtermmissing_enabled")),
      wanderingEnabled(
          [&room] {
            auto best = room.getBest();
            const auto* s = coreSettings(best);
            return s && s->enableWanderingDetection.value_or(false);
          },
          nameOf("wandering_enabled")),
      ltmThreshold(
          [&room]() -> std::int64_t {
            auto best = room.getBest();
            const auto* s = coreSettings(best);
            // Only a missing threshold becomes 20; a stored 0 is returned as 0. The no-bed-return
            // threshold below differs: there a 0 or a negative value also reads as 20.
            return s && s->longTermMissingDurationThreshold ? *s->longTermMissingDurationThreshold : 20;
          },
          nameOf("longTermMissingDurationThresholdValue")),
      nbrThreshold(
          [&room]() -> std::int64_t {
            auto best = room.getBest();
            const auto* s = coreSettings(best);
            auto v = s ? s->noBedReturnDurationThreshold : std::nullopt;
            return v && *v > 0 ? *v : 20;
          },
          nameOf("noBedReturnDurationThresholdValue")),
      bedExitList([this, &room] { return room.scheduleList(kBedExit, bedExitCache); }, nameOf("bedExitScheduleList")),
      ltmList([this, &room] { return room.scheduleList(kLtm, ltmCache); }, nameOf("longTermMissingScheduleList")),
      nbrList([this, &room] { return room.scheduleList(kNbr, nbrCache); }, nameOf("noBedReturnScheduleList")),
      wanderingList(
          [&room] {
            // Fills the cache parameter only; scheduleList neither reads nor writes it for
            // wandering.
            std::optional<Items> none;
            return room.scheduleList(kWandering, none);
          },
          nameOf("wanderingScheduleList")),
      bedExitAlways(
          [&room] {
            // An OpenAPI record has no schedule definition and so no stored flag, which leaves the
            // items themselves to answer. For a core record the flag is read from the content and
            // the items are not consulted.
            return room.apiInstanceType() == ApiType::openAPI ? anyAlwaysOn(room.bedExitScheduleList())
                                                              : room.alwaysFlag(kBedExit);
          },
          nameOf("bedExitAlwaysEnabled")),
      ltmAlways(
          [&room] {
            return room.apiInstanceType() == ApiType::openAPI ? anyAlwaysOn(room.longTermMissingScheduleList())
                                                              : room.alwaysFlag(kLtm);
          },
          nameOf("longTermMissingAlwaysEnabled")),
      nbrAlways(
          [&room] {
            return room.apiInstanceType() == ApiType::openAPI ? anyAlwaysOn(room.noBedReturnScheduleList())
                                                              : room.alwaysFlag(kNbr);
          },
          nameOf("noBedReturnAlwaysEnabled")),
      bedExitActive(
          [&room] {
            auto context = room.context_.lock();
            // Switch and schedule must both agree: a disabled detection is inactive even when an
            // item covers the present minute. Without a live context there is no current time, and
            // the answer is false too.
            if (!room.bedexit_enabled() || !context) return false;
            // Read once, so that all items are tested against the same minute.
            auto now = context->currentMinute();
            for (const auto& i : room.bedExitScheduleList())
              if (i.isActiveAt(now)) return true;
            return false;
          },
          nameOf("bedExit_currentlyActive")),
      ltmActive(
          [&room] {
            auto context = room.context_.lock();
            if (!room.longtermmissing_enabled() || !context) return false;
            auto now = context->currentMinute();
            for (const auto& i : room.longTermMissingScheduleList())
              if (i.isActiveAt(now)) return true;
            return false;
          },
          nameOf("longTermMissing_currentlyActive")),
      nbrActive(
          [&room] {
            auto context = room.context_.lock();
            if (!room.nobedreturn_enabled() || !context) return false;
            auto now = context->currentMinute();
            for (const auto& i : room.noBedReturnScheduleList())
              if (i.isActiveAt(now)) return true;
            return false;
          },
          nameOf("noBedReturn_currentlyActive")) {}

// Built on the first read. A derivation run inside the constructor would find detection_ still
// null and begin a second construction through the accessors, so nothing may read a value before
// reset has stored the pointer.
ObservableRoom::DetectionValues& ObservableRoom::detection() const {
  // Rooms are never const objects (the fleet holds them by shared_ptr to non-const): the values' actions may
  // write to the room.
  if (!detection_) detection_.reset(new DetectionValues(const_cast<ObservableRoom&>(*this)));
  return *detection_;
}
// Defined here because deletion needs the complete type, which other files see only as a name.
void ObservableRoom::DetectionValuesDeleter::operator()(DetectionValues* values) const { delete values; }

bool ObservableRoom::bedexit_enabled() const { return detection().bedexitEnabled.get(); }
bool ObservableRoom::followup_enabled() const { return detection().followupEnabled.get(); }
bool ObservableRoom::nobedreturn_enabled() const { return detection().nobedreturnEnabled.get(); }
bool ObservableRoom::longtermmissing_enabled() const { return detection().longtermmissingEnabled.get(); }
bool ObservableRoom::wandering_enabled() const { return detection().wanderingEnabled.get(); }
std::int64_t ObservableRoom::longTermMissingDurationThresholdValue() const { return detection().ltmThreshold.get(); }
std::int64_t ObservableRoom::noBedReturnDurationThresholdValue() const { return detection().nbrThreshold.get(); }
// The lists are returned by value, so a caller can add or erase items without touching what the
// computed holds.
std::vector<TimescheduleItem> ObservableRoom::bedExitScheduleList() const { return detection().bedExitList.get(); }
std::vector<TimescheduleItem> ObservableRoom::longTermMissingScheduleList() const { return detection().ltmList.get(); }
std::vector<TimescheduleItem> ObservableRoom::noBedReturnScheduleList() const { return detection().nbrList.get(); }
std::vector<TimescheduleItem> ObservableRoom::wanderingScheduleList() const { return detection().wanderingList.get(); }
bool ObservableRoom::bedExitAlwaysEnabled() const { return detection().bedExitAlways.get(); }
bool ObservableRoom::longTermMissingAlwaysEnabled() const { return detection().ltmAlways.get(); }
bool ObservableRoom::noBedReturnAlwaysEnabled() const { return detection().nbrAlways.get(); }
bool ObservableRoom::bedExit_currentlyActive() const { return detection().bedExitActive.get(); }
bool ObservableRoom::longTermMissing_currentlyActive() const { return detection().ltmActive.get(); }
bool ObservableRoom::noBedReturn_currentlyActive() const { return detection().nbrActive.get(); }

// Goes through the accessors, so local marks count. Types other than these three give false, and
// the wandering switch is not consulted.
bool ObservableRoom::getAlertEnabled(AlertType type) const {
  if (type == AlertType::bedExit) return bedexit_enabled();
  if (type == AlertType::longTermMissing) return longtermmissing_enabled();
  if (type == AlertType::noBedReturn) return nobedreturn_enabled();
  return false;
}

ObservableRoom::Items ObservableRoom::scheduleList(const Detection& d, std::optional<Items>& cache) const {
  auto b = getBest();
  // Tested before the settings so that a core room without settings ends with an empty list and
  // does not continue into the OpenAPI branch.
  if (core(b)) {
    const auto* s = coreSettings(b);
    if (!s) return {};
    // The fallback for a core bed exit schedule comes from the settings' own time ranges; the
    // other detections have no such ranges to fall back to.
    auto ranges = d.bedExit ? SafeRoomSensorSettings(*s).bedExitTimeRanges() : std::vector<SafeTimeRange>{};
    const bool cached = d.definition != kWandering.definition;
    auto items =
        parseDefinition(s->*d.definition, TimescheduleItem::fromSafeTimeRanges(ranges), cached ? &cache : nullptr);
    // Any non-empty result is remembered, including a whole-day item or the fallback. An empty one
    // leaves the former list in place, so a later unreadable content can still show it.
    if (cached && !items.empty()) cache = items;
    return items;
  }
  if (!d.bedExit) return {};
  const auto* s = openSettings(b);
  if (!s) return {};
  return TimescheduleItem::fromSafeTimeRanges(SafeRoomSensorSettings(*s).bedExitTimeRanges());
}

// Reports the stored flag alone, with neither cache nor fallback. Content with alwaysEnabled false
// and one whole-day item gives false here, although scheduleList still shows that item. Missing,
// unreadable or non-boolean values give false.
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

// Edits the record under the best record's key and does nothing when no such key or record exists.
// Failures are logged and not passed on, so a caller cannot tell from the return whether the
// schedule was stored.
void ObservableRoom::rewriteCoreSettings(const Detection& d, Items items, std::optional<std::int64_t> threshold,
                                         std::optional<bool> alwaysEnabled) {
  auto b = getBest();
  if (!b.key) return;
  const RoomSource* stored = records_->sourceRooms.get(*b.key);
  if (!stored) return;
  if (const auto* o = std::get_if<openapi::Room>(stored)) {
    if (!d.bedExit) {
      Logger::instance().debugError(d.openapiMessage);
      return;
    }
    try {
      std::vector<openapi::RoomSensorSettings::TimeRangeItem> ranges;
      // Only start and end times go into an OpenAPI record; the everyday and 24-hour marks of an
      // item are not carried over, and alwaysEnabled is not used on this branch.
      for (const auto& i : items) ranges.push_back({i.start_hour, i.start_minute, i.end_hour, i.end_minute});
      auto room = o->copyWithSensorSettings({.bedExitTimeRanges = std::move(ranges), .enableBedExitDetection = true});
      records_->sourceRooms.set(*b.key, std::move(room));
    } catch (const std::exception& e) {
      Logger::instance().debugError("Error updating bedexit enabled for OpenAPI", e);
    }
    return;
  }
  const auto* c = std::get_if<ulvicore::Room>(stored);
  if (!c) return;
  try {
    // An explicit flag wins over the items. Without one, a list holding a whole-day item is stored
    // as always enabled, and a list with only 09:00-17:00 is not.
    const bool flag = alwaysEnabled.value_or(anyAlwaysOn(items));
    if (d.bedExit && debugTracesEnabled()) {
      // Shadows the best record b inside this block only; below it, b.key is the record's key
      // again.
      auto b = [](bool v) { return std::string(v ? "true" : "false"); };
      auto hm = [](int h, int m) {
        // Pads single digits for the trace: 7 becomes "07", 12 stays "12", and a negative value is
        // printed as it is.
        auto two = [](int v) { return (v >= 0 && v < 10 ? "0" : "") + std::to_string(v); };
        return two(h) + ":" + two(m);
      };
      std::string line = "[SCHED_DEBUG] updateBedExitSettings flag=" + b(flag) +
                         " alwaysEnabled=" + (alwaysEnabled ? b(*alwaysEnabled) : "null") +
                         " items=" + std::to_string(items.size());
      for (const auto& i : items)
        line += " [everyday=" + b(i.everyday) + " 24h=" + b(i.enabled_24hours) + " " +
                hm(i.start_hour, i.start_minute) + "-" + hm(i.end_hour, i.end_minute) + "]";
      printLine(line, base::sys::LogPriority::kDebug);
    }
    auto room = *c;
    // Without settings there is nothing to edit, and the room goes back into the map with its
    // contents unchanged.
    if (room.sensor && room.sensor->settings) {
      auto& s = *room.sensor->settings;
      s.*d.definition = ulvicore::ScheduleDefinition::ofContent(scheduleContent(flag, items));
      // Saving a schedule switches the detection on, even when the list is empty. A local mark
      // still takes precedence when the switch is read.
      s.*d.enable = true;
      // Both checks matter: the bed exit constant has a null member pointer that must not be
      // applied, and an absent value leaves the stored threshold as it was.
      if (d.threshold && threshold) s.*d.threshold = *threshold;
      // An emptied list must show the default, not the list it replaced (which a later save would resend).
      // (Nothing is cached before the detection values are built.)
      if (!flag && items.empty() && detection_) {
        auto& v = *detection_;
        // The detection is identified by address. A copy of kBedExit or kLtm would match neither
        // comparison and select nbrCache.
        auto& cache = &d == &kBedExit ? v.bedExitCache : &d == &kLtm ? v.ltmCache : v.nbrCache;
        cache.reset();
      }
    }
    records_->sourceRooms.set(*b.key, std::move(room));
  } catch (const std::exception& e) {
    Logger::instance().debugError(d.failMessage, e);
  }
}

// The lambda captures the parameters by reference and moves the items out, so it has to run once
// and before this method returns.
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
// Takes its own copy of the list and appends a default-constructed item.
Items withAdded(Items list) {
  list.emplace_back();
  return list;
}
// Positions count from zero: with two items, 1 removes the second and 2 throws. The throw happens
// while the arguments of the update are built, so no rewrite has begun and the record stays as it
// was.
Items withoutAt(Items list, std::size_t position) {
  if (position >= list.size()) throw std::out_of_range("no schedule item at this position");
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(position));
  return list;
}
}  // namespace

// Starts from the list as shown, which may be the cache or the fallback, so adding one item also
// stores those defaults as an explicit schedule. No flag is passed, so it is derived from the new
// list.
void ObservableRoom::bedExitAddTimeSchedule() {
  base::rx::action(nameOf("bedExitAddTimeSchedule"), [&] { updateBedExitSettings(withAdded(bedExitScheduleList())); });
}
void ObservableRoom::longTermMissingAddTimeSchedule() {
  base::rx::action(nameOf("longTermMissingAddTimeSchedule"), [&] {
    // The threshold is written back as it reads, so a default becomes a stored value: a record
    // without one holds 20 after the first added item.
    updateLongTermMissingSettings(withAdded(longTermMissingScheduleList()), longTermMissingDurationThresholdValue());
  });
}
void ObservableRoom::noBedReturnAddTimeSchedule() {
  base::rx::action(nameOf("noBedReturnAddTimeSchedule"), [&] {
    updateNoBedReturnSettings(withAdded(noBedReturnScheduleList()), noBedReturnDurationThresholdValue());
  });
}
// Removing the last item saves an empty list, which clears the cache; the next read of a core
// record then shows the default ranges.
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
    // Also normalises the threshold: a stored 0 reads as 20 and is saved as 20 along with the
    // shortened list.
    updateNoBedReturnSettings(withoutAt(noBedReturnScheduleList(), position), noBedReturnDurationThresholdValue());
  });
}

}  // namespace ulvi
