/*
 * Answers everything the app asks about one room by choosing the best of the records that several
 * servers hold for it. getBest() ranks the records, and the derived values read the winner through
 * core(), open() or withRoom(). Many of them hand their computation to a named holder in records_,
 * while recordOid(), liveAlertCreatedAt(), the burst functions and followUpWindowOpen() work on
 * each call. The room reaches its organization only through the context, and roomset() then
 * matches the room's ids against the reference lists of that organization. coreFront() and
 * openFront() turn the two record generations into one front state, which feeds the icon and the
 * alert status.
 */
#include "ulvi_common/core/models/observables/observable_room.h"

#include <chrono>
#include <stdexcept>

#include "base/rx/batch.h"
#include "base/sys/clock.h"
#include "ulvi_common/core/models/interfaces/room_context_interface.h"
#include "ulvi_common/core/models/observables/model_time.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_room_parts.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"
#include "ulvi_common/core/models/observables/shared_source_records.h"
#include "ulvi_common/di/locator/service_locator.h"

namespace ulvi {

using namespace room_parts;

namespace {

std::shared_ptr<RoomContextInterface> locatorContext() {
  return di::ServiceLocator::current().tryGet<RoomContextInterface>();
}

// The last stay's alert, when there is one.
template <class Room>
auto lastAlert(const Room& r) -> decltype(r.admissionList.back().alert) {
  // back() on an empty list is undefined, so the room without a stay is answered first. The
  // declared return type is that of the alert member itself, so callers get their own value and
  // not a reference into the record.
  if (r.admissionList.empty()) return std::nullopt;
  return r.admissionList.back().alert;
}

// A confirmed alert nobody (carer or automation) has handled yet.
template <class Alert>
bool isLive(const Alert& a) {
  // An absent trueAlert is not equal to true, so an unconfirmed alert is not live. A handling
  // entry counts only once it has a createdAt. Callers may rely on createdAt being set when this
  // returns true.
  return a.moderation && a.moderation->trueAlert == true && a.createdAt && !(a.handling && a.handling->createdAt) &&
         !(a.autoHandling && a.autoHandling->createdAt);
}

std::string stateImage(FrontIcon icon) {
  // The icons of the last case group keep this file. The switch has no default, so a compiler can
  // warn when a new icon is added without a case.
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

// Turns the enumerator into the number that coreFront() switches on. The subtraction relies on the
// enumerators following value_0 without gaps: the ninth one after it gives 9. The two values
// outside that run are answered first.
int frontCode(ulvicore::FrontState s) {
  if (s == ulvicore::FrontState::value_minus_1) return -1;
  if (s == ulvicore::FrontState::swaggerGeneratedUnknown) return -1000;
  return static_cast<int>(s) - static_cast<int>(ulvicore::FrontState::value_0);
}

FrontRoomState coreFront(const ulvicore::Room& r) {
  FrontRoomState st;
  // This icon is only a starting value that the code below may replace. A label "_x" with code 6
  // ends as sleeping, while with code 2 it keeps the setup icon and gains the fall alert type.
  if (r.label && !r.label->empty() && (*r.label)[0] == '_') st.icon = FrontIcon::setup;
  if (!r.frontstate) return st;
  switch (frontCode(*r.frontstate)) {
    // Codes 2 and 9 set the alert type and leave the icon as it was; 13 and 14 set both.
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
    // Unlisted codes, including the -1 and -1000 of frontCode(), leave the state as it was built
    // so far.
    default:
      break;
  }
  return st;
}

// The first matching check wins, so their order is the priority: setup label, offline, disabled,
// no stay, stable code 0, live alert, then the stable code. Unlike in coreFront(), the setup label
// ends the search at once.
FrontRoomState openFront(const openapi::Room& r) {
  FrontRoomState st;
  if (r.label && !r.label->empty() && (*r.label)[0] == '_') return {std::nullopt, FrontIcon::setup};
  const auto online = r.sensor ? r.sensor->isOnline : std::nullopt;
  // A room without a sensor also leaves here, which lets the next line read r.sensor without a
  // check.
  if (!online || *online == -1) return {std::nullopt, FrontIcon::offline};
  // Only an explicit false counts as disabled here; an absent setting goes on to the later checks.
  if (r.sensor->settings && r.sensor->settings->enabled == false) return {std::nullopt, FrontIcon::disabled};
  if (r.admissionList.empty()) return {std::nullopt, FrontIcon::no_admission};
  const auto& last = r.admissionList.back();
  const auto stable = last.stableState ? last.stableState->code : std::nullopt;
  // Checked before the alert, so a stay with stable code 0 shows offline even while its alert is
  // live.
  if (stable == 0) return {std::nullopt, FrontIcon::offline};
  if (last.alert && isLive(*last.alert)) {
    // A live alert of type 5 on a stay with stable code 30 shows the fall, not sleeping. A live
    // alert of a type other than 5 or 4 falls through to the stable code.
    if (last.alert->alertType == 5) return {FrontAlertType::fall, FrontIcon::fall};
    if (last.alert->alertType == 4) return {FrontAlertType::bedexit, FrontIcon::bed_exit};
  }
  // -1 stands in for a missing code and has no case, so the icon keeps its default.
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

// The ids come from core records only, in source order, and two servers that report the same id
// put it in twice. That is harmless to the lookups, which only ask whether or where an id is
// listed.
ObservableRoom::Records::Records()
    : migrationIds(
          [this] {
            std::vector<std::string> ids;
            for (const auto& [key, record] : sourceRooms)
              if (const auto* c = std::get_if<ulvicore::Room>(&record); c && c->migrationId)
                ids.push_back(*c->migrationId);
            return ids;
          },
          "_ObservableRoom.migrationIds") {}

// Defined here, where Records is a complete type, so that the owning pointer can be declared where
// the type is only named.
void ObservableRoom::RecordsDeleter::operator()(Records* records) const { delete records; }

bool ObservableRoom::enabled() const {
  return records_->enabled.get(*this, "enabled", [](const ObservableRoom& room) {
    auto b = room.getBest();
    // A missing flag counts as off. computeAlertStatus() repeats this rule on its own, so the two
    // have to change together.
    if (const auto* s = coreSettings(b)) return s->enableFallDetection.value_or(false);
    if (const auto* s = openSettings(b)) return s->enabled.value_or(false);
    return false;
  });
}

// A null context is replaced by the locator's at construction; one registered later is not picked
// up. The room does not keep the context alive: its users lock it and cope with a null result.
ObservableRoom::ObservableRoom(std::shared_ptr<RoomContextInterface> context)
    : context_(context ? std::move(context) : locatorContext()), records_(new Records()) {}

SourceMap<RoomSource>& ObservableRoom::SourceDTO_Rooms() { return records_->sourceRooms; }
const SourceMap<RoomSource>& ObservableRoom::SourceDTO_Rooms() const { return records_->sourceRooms; }

// Tests the same ids as firstListed() and refIds(): the oid and the migration ids. If they
// differed, roomset() could give different answers on its tracked and untracked paths.
bool ObservableRoom::matchesRefs(const std::vector<std::string>& refs) const {
  if (listed(refs, oid())) return true;
  for (const auto& id : records_->migrationIds.get())
    if (listed(refs, id)) return true;
  return false;
}

std::optional<std::size_t> ObservableRoom::firstListed(const RefIndex& refs) const {
  // The migration ids' own value, not the records: a live record change must not rematch every room.
  auto first = refs.find(oid());
  // The smallest position wins, whichever id it came from. With the oid at 4 and a migration id at
  // 1 the result is 1, the roomset that a walk in order would meet first.
  for (const auto& id : records_->migrationIds.get())
    if (auto at = refs.find(id); at && (!first || *at < *first)) first = at;
  return first;
}

// The oid comes first when there is one, then the migration ids. Duplicates stay in, and the list
// is empty for a room with neither.
std::vector<std::string> ObservableRoom::refIds() const {
  std::vector<std::string> ids;
  if (auto id = oid()) ids.push_back(std::move(*id));
  const auto& migration = records_->migrationIds.get();
  ids.insert(ids.end(), migration.begin(), migration.end());
  return ids;
}

std::optional<std::string> ObservableRoom::apiInstanceUrl() const {
  // The url is the key under which the best record is stored, so it can change when another
  // server's record takes the lead.
  return records_->apiInstanceUrl.get(*this, "apiInstanceUrl",
                                      [](const ObservableRoom& room) { return room.getBest().key; });
}
ApiType ObservableRoom::apiInstanceType() const {
  return records_->apiInstanceType.get(*this, "apiInstanceType", [](const ObservableRoom& room) {
    auto b = room.getBest();
    return core(b) ? ApiType::ulvicore : open(b) ? ApiType::openAPI : ApiType::unknown;
  });
}
std::string ObservableRoom::apiInstance() const {
  return records_->apiInstance.get(*this, "apiInstance", [](const ObservableRoom& room) {
    auto b = room.getBest();
    return std::string(core(b) ? "ulvicore" : open(b) ? "openapi" : "wtf");
  });
}
std::optional<std::string> ObservableRoom::label() const {
  return records_->label.get(*this, "label", [](const ObservableRoom& room) -> std::optional<std::string> {
    auto b = room.getBest();
    // The placeholder marks a room without a usable record. A record that merely lacks a label
    // gives none instead, so callers can tell the two apart; recordOid(), hostname() and serial()
    // follow the same rule.
    if (!b.room) return "wtf";
    return withRoom(b, [](const auto& r) { return r.label; });
  });
}
std::optional<std::string> ObservableRoom::roomOid() const {
  return records_->roomOid.get(*this, "roomOid", [](const ObservableRoom& room) { return room.recordOid(); });
}
std::optional<std::string> ObservableRoom::recordOid() const {
  auto b = getBest();
  if (!b.room) return "wtf";
  return withRoom(b, [](const auto& r) { return r.oid; });
}
std::optional<std::string> ObservableRoom::hostname() const {
  return records_->hostname.get(*this, "hostname", [](const ObservableRoom& room) -> std::optional<std::string> {
    auto b = room.getBest();
    if (!b.room) return "wtf";
    return withRoom(b, [](const auto& r) { return r.externalID; });
  });
}
std::optional<std::string> ObservableRoom::serial() const {
  return records_->serial.get(*this, "serial", [](const ObservableRoom& room) -> std::optional<std::string> {
    auto b = room.getBest();
    if (!b.room) return "wtf";
    return withRoom(
        b, [](const auto& r) { return r.userSensor ? r.userSensor->serialNumber : std::optional<std::string>(); });
  });
}
std::optional<std::int64_t> ObservableRoom::currentDashboardPosition() const {
  return records_->dashboardPosition.get(*this, "currentDashboardPosition",
                                         [](const ObservableRoom& room) -> std::optional<std::int64_t> {
                                           auto b = room.getBest();
                                           if (!b.room) return std::nullopt;
                                           return withRoom(b, [](const auto& r) { return r.dashboardPosition; });
                                         });
}
std::int64_t ObservableRoom::currentVersion() const {
  return records_->currentVersion.get(*this, "currentVersion", [](const ObservableRoom& room) -> std::int64_t {
    auto b = room.getBest();
    if (!b.room) return 0;
    // 0 means either no usable record or a record without a version.
    return withRoom(b, [](const auto& r) { return r.version.value_or(0); });
  });
}
std::optional<wire::DateTime> ObservableRoom::createdAt() const {
  return records_->createdAt.get(*this, "createdAt", [](const ObservableRoom& room) -> std::optional<wire::DateTime> {
    auto b = room.getBest();
    // Only a core record supplies this time. When the best record is an open one the result is
    // none, even if a core record is held as well.
    const auto* r = core(b);
    return r ? r->createdAt : std::nullopt;
  });
}
std::optional<SpokenTextSource> ObservableRoom::spokenTextOverride() const {
  return records_->spokenTextOverride.get(*this, "spokenTextOverride",
                                          [](const ObservableRoom& room) -> std::optional<SpokenTextSource> {
                                            auto b = room.getBest();
                                            if (!b.room) return std::nullopt;
                                            // The return type is spelled out because the two
                                            // return statements would otherwise deduce different
                                            // types.
                                            return withRoom(b, [](const auto& r) -> std::optional<SpokenTextSource> {
                                              if (!r.spokenTextOverride) return std::nullopt;
                                              return SpokenTextSource(*r.spokenTextOverride);
                                            });
                                          });
}
SpokenTextOver ObservableRoom::spokenTextOverrides() const {
  return records_->spokenTextOverrides.get(*this, "spokenTextOverrides", [](const ObservableRoom& room) {
    auto b = room.getBest();
    if (!b.room) return SpokenTextOver{};
    return withRoom(b, [](const auto& r) {
      SpokenTextOver s;
      if (r.spokenTextOverride) {
        // A language missing from an existing override becomes an empty string. Without an
        // override the texts keep the defaults of SpokenTextOver.
        s.spokenTextEn = r.spokenTextOverride->en.value_or("");
        s.spokenTextFr = r.spokenTextOverride->fr.value_or("");
        s.spokenTextNl = r.spokenTextOverride->nl.value_or("");
      }
      return s;
    });
  });
}
std::shared_ptr<ObservableRoomset> ObservableRoom::roomset() const {
  return records_->roomset.get(*this, "roomset", [](const ObservableRoom& room) -> std::shared_ptr<ObservableRoomset> {
    auto context = room.context_.lock();
    if (!context) return nullptr;
    auto org = context->currentOrganization();
    if (!org) return nullptr;
    if (base::rx::detail::isTracking()) {
      // A tracked read is batched, so the organization's index is made once for all its rooms.
      auto index = org->roomsetIndex();
      if (!index) return nullptr;
      const auto at = room.firstListed(index->ids);
      // The index holds positions in its own roomsets vector, so a position is only good together
      // with the index it was found in.
      return at ? index->roomsets[*at] : nullptr;
    }
    // A lone untracked read: the index would be made for this room alone.
    auto url = org->apiInstanceUrl();
    if (!url) return nullptr;
    auto sets = org->roomSets();
    if (!sets) return nullptr;
    for (const auto& rs : *sets) {
      if (!rs) continue;
      // The list is chosen by the organization's serving url, not by the room's own
      // apiInstanceUrl(), which may name another server.
      const auto* refs = rs->SourceDTO_RoomRefs().get(*url);
      // The first match in roomSets() order wins, which agrees with the smallest position on the
      // tracked path.
      if (refs && room.matchesRefs(*refs)) return rs;
    }
    return nullptr;
  });
}
std::optional<std::int64_t> ObservableRoom::isOnline() const {
  return records_->isOnline.get(*this, "isOnline", [](const ObservableRoom& room) -> std::optional<std::int64_t> {
    auto b = room.getBest();
    // -1 is returned when no record is usable, while a record without a sensor or online code
    // gives none. computeAlertStatus() reads both cases as offline.
    if (!b.room) return -1;
    return withRoom(b, [](const auto& r) { return r.sensor ? r.sensor->isOnline : std::nullopt; });
  });
}
FrontRoomState ObservableRoom::frontState() const {
  return records_->frontState.get(*this, "frontState", [](const ObservableRoom& room) {
    auto b = room.getBest();
    if (const auto* c = core(b)) return coreFront(*c);
    if (const auto* o = open(b)) return openFront(*o);
    return FrontRoomState{};
  });
}
std::optional<std::int64_t> ObservableRoom::currentStateMinutesAgo() const {
  return records_->currentStateMinutesAgo.get(
      *this, "currentStateMinutesAgo", [](const ObservableRoom& room) -> std::optional<std::int64_t> {
        if (auto context = room.context_.lock())
          (void)context->currentMinute();  // recompute once a minute while observed
        auto b = room.getBest();
        if (!b.room) return std::nullopt;
        // A live alert's time goes before the stable state's. With a stable state since 10:00, a
        // live alert at 10:20 and the clock at 10:25, the result is 5 and not 25.
        auto start = withRoom(b, [](const auto& r) -> std::optional<wire::DateTime> {
          if (r.admissionList.empty()) return std::nullopt;
          const auto& last = r.admissionList.back();
          if (last.alert && isLive(*last.alert)) return last.alert->createdAt;
          return last.stableState ? last.stableState->createdAt : std::nullopt;
        });
        if (!start) return std::nullopt;
        const auto elapsed = base::sys::Clock::current().now() - instantOf(*start);
        // The cast cuts towards zero: 119 s gives 1, and a start 30 s ahead of the clock gives 0.
        return std::chrono::duration_cast<std::chrono::minutes>(elapsed).count();
      });
}
// Uses the same rule as the alert part of currentStateMinutesAgo(). As isLive() demands a
// createdAt, none means that there is no live alert or no usable record.
std::optional<wire::DateTime> ObservableRoom::liveAlertCreatedAt() const {
  auto b = getBest();
  if (!b.room) return std::nullopt;
  return withRoom(b, [](const auto& r) -> std::optional<wire::DateTime> {
    if (r.admissionList.empty()) return std::nullopt;
    const auto& last = r.admissionList.back();
    if (last.alert && isLive(*last.alert)) return last.alert->createdAt;
    return std::nullopt;
  });
}
std::string ObservableRoom::state_icon() const {
  return records_->stateIcon.get(*this, "state_icon",
                                 [](const ObservableRoom& room) { return stateImage(room.frontState().icon); });
}
StateDetections ObservableRoom::state_detection() const {
  return records_->stateDetection.get(*this, "state_detection",
                                      [](const ObservableRoom&) { return StateDetections::normal; });
}

// The result points into the source map, so it has to be used before the records change. A room
// whose records are all skipped yields a null room, which callers must check.
BestRoom ObservableRoom::getBest() const {
  // Ranks, best first: an online code >= 0 (the higher the better), then a known change of online state (the
  // later the better), then any other record; a code below -1 is no usable record. Between records of one
  // rank the one that changed last wins: after an outage a source that is no longer refreshed (the logistic
  // instance standing aside for the broker) kept a taken-in-charge fall on the grid for good.
  struct Rank {
    // The starting tier is never compared, because the first usable record is taken without asking
    // better().
    int tier = -1;
    std::int64_t value = 0;
    std::uint64_t changed = 0;
  };
  // Compares tier, then value, then change order. It is false for a full tie, so the record met
  // first stays.
  auto better = [](const Rank& a, const Rank& b) {
    if (a.tier != b.tier) return a.tier > b.tier;
    if (a.value != b.value) return a.value > b.value;
    return a.changed > b.changed;
  };
  BestRoom best;
  Rank bestRank;
  for (const auto& [key, record] : records_->sourceRooms) {
    // Brings both record types down to one tuple type, as std::visit needs the same return type
    // for each alternative.
    const auto [hasSensor, online, changed] = std::visit(
        [](const auto& r) {
          return std::tuple(r.sensor.has_value(), r.sensor ? r.sensor->isOnline : std::nullopt,
                            r.sensor ? r.sensor->isOnlineLastChangeAt : std::nullopt);
        },
        record);
    Rank rank;
    if (hasSensor && online && *online >= 0) {
      rank = {2, *online};
    } else if (hasSensor && online && *online < -1) {
      // Skipped altogether, so such a record is not chosen even when it is the only one.
      continue;
    } else if (hasSensor && changed) {
      // Reached with an online code of -1 or none at all. The time of the change becomes the
      // value, so a later change ranks higher.
      rank = {1, changed->micros};
    } else {
      rank = {0, 0};
    }
    // Has to follow the branches, since each assignment to rank resets this member to 0. With
    // online code 1 on two servers and change orders 7 and 9, the record with 9 wins.
    rank.changed = records_->sourceRooms.changeOrder(key);
    if (best.room && !better(rank, bestRank)) continue;
    best.room = &record;
    best.key = key;
    bestRank = rank;
  }
  return best;
}

// From the best record itself, as isOnline(), enabled() and frontState() read it, without building those
// values: the alert monitor reads the status of every room, and most rooms show none of the three.
AlertStatus ObservableRoom::computeAlertStatus() const {
  const auto b = getBest();
  if (!b.room) return AlertStatus::sensorOffline;
  const auto online = withRoom(b, [](const auto& r) { return r.sensor ? r.sensor->isOnline : std::nullopt; });
  if (!online || *online == -1) return AlertStatus::sensorOffline;
  const auto* coreSet = coreSettings(b);
  // The open settings are asked for only when there are no core ones, the same precedence as in
  // enabled().
  const auto* openSet = coreSet ? nullptr : openSettings(b);
  const bool on = coreSet ? coreSet->enableFallDetection.value_or(false) : openSet && openSet->enabled.value_or(false);
  // Being switched off goes before an alert: a core room with front code 2 and detection off is
  // sensorDisabled here, though frontState() still names a fall.
  if (!on) return AlertStatus::sensorDisabled;
  const auto* c = core(b);
  // Each record is either core or open, and b.room was checked above, so open(b) is dereferenced
  // only when it points to a record.
  const auto type = c ? coreFront(*c).alertType : openFront(*open(b)).alertType;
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
  return records_->alertStatus.get(*this, "alertStatus", [](const ObservableRoom& room) {
    auto status = room.computeAlertStatus();
    const bool alert = status == AlertStatus::fallAlert || status == AlertStatus::bedExit ||
                       status == AlertStatus::longTermMissing || status == AlertStatus::noBedReturn;
    // The local mark turns only the four alert statuses into sensorOnline; offline and disabled
    // pass through. It is read only when there is an alert to hide.
    return alert && room.alertHandledOptimistically() ? AlertStatus::sensorOnline : status;
  });
}

bool ObservableRoom::burstSnoozed() const {
  // A local mark decides whenever it is set, also when it is false: the room then counts as not
  // snoozed even if the server's alert says otherwise. Without a mark only a core record can
  // answer true.
  if (const auto* marks = this->marks())
    if (auto m = marks->snoozed.get()) return *m;
  auto best = getBest();
  const auto* r = core(best);
  if (!r) return false;
  auto alert = lastAlert(*r);
  return alert && alert->snoozed == true;
}

std::optional<wire::DateTime> ObservableRoom::burstLastCallAt() const {
  auto best = getBest();
  // Call times are taken from core records only; an open best record gives none, here and in
  // burstNextCallAt().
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
    // The code is the fallback: an alert without an alertType but with code 5 gives 5.
    return alert->alertType ? alert->alertType : alert->code;
  });
}

bool ObservableRoom::burstOngoing() const {
  auto b = getBest();
  if (!b.room) return false;
  return withRoom(b, [](const auto& r) {
    auto alert = lastAlert(r);
    // Ongoing means that handling has begun and has not been completed. On both entries only
    // createdAt counts, so an entry without it is treated as if it were not there.
    if (!alert || !alert->handling || !alert->handling->createdAt) return false;
    return !alert->handled || !alert->handled->createdAt;
  });
}

// ---- follow-up window ----

bool ObservableRoom::followUpWindowOpen() const {
  auto set = roomset();
  // An unknown roomset leaves the window open, whereas a missing record or alert time further down
  // closes it.
  if (!set) return true;
  if (set->featFollowUpAlways()) return true;
  auto b = getBest();
  if (!b.room) return false;
  // Takes the last stay's alert whether it is live or not, since a handled alert can still be
  // followed up.
  auto created = withRoom(b, [](const auto& r) -> std::optional<wire::DateTime> {
    auto alert = lastAlert(r);
    return alert ? alert->createdAt : std::nullopt;
  });
  if (!created) return false;
  const auto elapsed = base::sys::Clock::current().now() - instantOf(*created);
  // The limit itself is outside: with a window of 30 minutes, 29:59 is open and 30:00 is closed. A
  // creation time ahead of the clock gives a negative elapsed time and counts as open if the
  // window is not negative.
  return elapsed < std::chrono::minutes(set->featFollowUpWindowMinutes());
}

// Both core servers of a migrated organization report a room's stay, sensor link and hardware record, usually
// alike: an equal one is held once, the other server's record's, instead of a second copy (about 1 KB, 0.7 KB and
// 1 KB a room). They never change in place (a write through a SharedRecord copies first), so sharing one changes no
// value. The comparisons are cheap when they already share: the same value is equal without a visit.
void shareWithOtherSources(const ObservableRoom& room, const std::string& key, ulvicore::Room& record) {
  // Each flag means that nothing is left to do for that part, so a part the record lacks starts as
  // done. A record with stays but no sensor or hardware begins as false, true, true and leaves the
  // loop once an equal stay list is found.
  bool stays = record.admissionList.empty(), sensor = !record.sensor, hardware = !record.userSensor;
  for (const auto& [other, source] : room.SourceDTO_Rooms().peek()) {
    if (stays && sensor && hardware) return;
    // The entry under the record's own key is passed over, as only another server's record is a
    // source to share with.
    if (other == key) continue;
    const auto* core = std::get_if<ulvicore::Room>(&source);
    if (!core) continue;
    // Each from the first other record with an equal one.
    if (!stays && core->admissionList == record.admissionList) {
      // The values are equal already, so the assignment changes only which copy is held.
      record.admissionList = core->admissionList;
      stays = true;
    }
    if (!sensor && core->sensor == record.sensor) {
      record.sensor = core->sensor;
      sensor = true;
    }
    if (!hardware && core->userSensor == record.userSensor) {
      record.userSensor = core->userSensor;
      hardware = true;
    }
  }
}

}  // namespace ulvi
