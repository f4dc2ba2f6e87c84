/*
 * Derives the values of a roomset from its per-server records and finds the rooms its references
 * name. A public getter reads a Computed in Records, whose function usually calls getBest() to
 * choose a record and then takes one field from it, with a default for gaps. The update methods
 * write to the same record map inside an rx action, which is how derived values come to change.
 * Room lists have two routes, a direct scan in getRooms() and the organization's prepared id list
 * in roomsIn(), and both must give the same rooms.
 */
#include "ulvi_common/core/models/observables/observable_roomset.h"

#include <type_traits>
#include <variant>

#include "base/json/json.h"
#include "base/rx/batch.h"
#include "base/rx/computed.h"
#include "ulvi_common/core/models/interfaces/fleet_store_interface.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_roomset_records.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/utils/debug_dump.h"
#include "ulvi_common/utils/logger.h"
#include "ulvi_common/utils/source_keys.h"

namespace ulvi {

// This and isOpenapiRoomset() together cover the whole variant. featBedExitEnabled relies on that:
// whatever is not core is read as the openapi type, so a new alternative must be placed in one of
// the two and that code checked.
bool isCoreRoomset(const RoomsetSource& r) {
  return std::holds_alternative<ulvicore::Roomset>(r) || std::holds_alternative<ulvicore::PutRoomsetCreateRequest>(r);
}
bool isOpenapiRoomset(const RoomsetSource& r) { return std::holds_alternative<openapi::PutRoomsetCreateRequest>(r); }

namespace {

// The list is a plain vector in some record types and an optional in others; the explicit return
// type lets one lambda serve both. A plain vector therefore always yields a value, even when
// empty, and null means an optional list that is unset.
std::optional<std::vector<std::string>> authorizedList(const RoomsetSource& r) {
  return std::visit(
      [](const auto& rec) -> std::optional<std::vector<std::string>> { return rec.authorizedUserOIDList; }, r);
}

// No return type is given, so std::visit requires oid to have the same type in every alternative.
std::optional<std::string> oidOf(const RoomsetSource& r) {
  return std::visit([](const auto& rec) { return rec.oid; }, r);
}

// Accepts null so that the result of a map lookup can be passed straight in. An openapi record has
// no migration id to offer and gives null, like a missing record.
std::optional<std::string> coreMigrationId(const RoomsetSource* r) {
  if (!r) return std::nullopt;
  if (const auto* a = std::get_if<ulvicore::Roomset>(r)) return a->migrationId;
  if (const auto* b = std::get_if<ulvicore::PutRoomsetCreateRequest>(r)) return b->migrationId;
  return std::nullopt;
}

// A held roomset record keeps no room list: each room's record is held once, by the room's own model, and
// the roomset finds its rooms through its references (`getRooms`). Kept, the list held every room of the
// last answer a second time.
void roomsetWithoutRooms(RoomsetSource& record) {
  // Assigning a default-constructed value of the field's own type clears it whether it is a vector
  // or an optional.
  std::visit([](auto& r) { r.roomList = std::decay_t<decltype(r.roomList)>{}; }, record);
}

// Used when the constructor gets no store. The result may be null, and parentOrg() then finds
// nothing.
std::shared_ptr<FleetStoreInterface> locatorFleetStore() {
  return di::ServiceLocator::current().tryGet<FleetStoreInterface>();
}

constexpr const char* kRoomsetName = "_ObservableRoomset";

// Builds the debug name of a computed value or action, for example _ObservableRoomset.label, in
// the form the header writes out for its observables.
std::string roomsetMember(const char* member) { return std::string(kRoomsetName) + "." + member; }

}  // namespace

// Lives here because the header only forward-declares the record types. The map comes before the
// computed values that read it: members are destroyed in reverse order, so the readers go first.
struct ObservableRoomset::Records {
  explicit Records(ObservableRoomset& set);

  SourceMap<RoomsetSource> sourceRoomset{"_ObservableRoomset.SourceDTO_Roomset", &roomsetWithoutRooms};
  base::rx::Computed<RoomListPtr> rooms;
  base::rx::Computed<std::optional<std::string>> label;
  base::rx::Computed<std::optional<std::string>> roomsetOid;
  base::rx::Computed<std::optional<ulvi::wire::DateTime>> createdAt;
  base::rx::Computed<std::vector<std::string>> authorizedUsers;
  base::rx::Computed<std::optional<ApiType>> apiType;
  base::rx::Computed<std::string> oldOid;
  base::rx::Computed<std::string> timezone;
  base::rx::Computed<bool> featFollowUpEnabled;
  base::rx::Computed<bool> featFollowUpAlways;
  base::rx::Computed<std::int64_t> featFollowUpWindowMinutes;
  base::rx::Computed<bool> featBedExitEnabled;
  base::rx::Computed<bool> featLtmEnabled;
  base::rx::Computed<bool> featReportWeeklyEnabled;
  base::rx::Computed<bool> featReportMonthlyEnabled;
  base::rx::Computed<std::vector<std::string>> getAuthorizedUserId;
};

// The lambdas keep a reference to the roomset, which is why it can be neither copied nor moved.
// This constructor runs while records_ is still being initialized, so none of them may be
// evaluated until the roomset's own constructor has finished.
ObservableRoomset::Records::Records(ObservableRoomset& set)
    : rooms(
          [&set] {
            auto parent = set.parentOrg();
            // A missing parent or URL gives an empty list, not a null pointer; toString()
            // dereferences the result unchecked.
            if (!parent) return std::make_shared<RoomList>();
            auto url = parent->apiInstanceUrl();
            if (!url) return std::make_shared<RoomList>();
            // A tracked read is batched or observed, so the organization's list is made once for all its
            // roomsets; a lone untracked read scans the rooms itself rather than make that list for one.
            if (!base::rx::detail::isTracking()) return set.getRooms(*url);
            // Both routes build a new list object, so the comparer below looks at the contents.
            // The same rooms in the same order count as equal; comparing the pointers would report
            // a change on every recompute.
            return set.roomsIn(*parent, *url);
          },
          roomsetMember("rooms"), [](const RoomListPtr& a, const RoomListPtr& b) { return a->peek() == b->peek(); }),
      label(
          [&set]() -> std::optional<std::string> {
            auto best = set.getBest();
            // Without any record the label is this literal text, not null. Null means that a best
            // record exists but has no label, so has_value() does not tell whether a record is
            // there. roomsetOid does the same.
            if (!best) return std::string("wtf");
            return std::visit([](const auto& rec) { return rec.label; }, *best);
          },
          roomsetMember("label")),
      roomsetOid(
          [&set]() -> std::optional<std::string> {
            auto best = set.getBest();
            if (!best) return std::string("wtf");
            return oidOf(*best);
          },
          roomsetMember("roomsetOid")),
      createdAt(
          [&set]() -> std::optional<ulvi::wire::DateTime> {
            auto best = set.getBest();
            if (!best) return std::nullopt;
            return std::visit([](const auto& rec) { return rec.createdAt; }, *best);
          },
          roomsetMember("createdAt")),
      authorizedUsers(
          [&set] {
            auto best = set.getBest();
            if (!best) return std::vector<std::string>{};
            // No record and a record without a list both read as empty here;
            // getAuthorizedUserIdList() keeps the two apart.
            return authorizedList(*best).value_or(std::vector<std::string>{});
          },
          roomsetMember("authorized_users")),
      apiType(
          [&set]() -> std::optional<ApiType> {
            // The parent lookup is untracked, but api() is read outside it, so a change inside the
            // parent that was found can still be followed.
            auto parent = set.parentOrg();
            if (!parent) return std::nullopt;
            return parent->api();
          },
          roomsetMember("apiType")),
      oldOid(
          [&set] {
            // Takes the first openapi record under whatever key, unlike getOpenAPIOid(), which
            // looks under one key. The search ends there even if that record has no oid, which
            // reads as empty text.
            for (const auto& [key, record] : set.records_->sourceRoomset) {
              if (isOpenapiRoomset(record)) return oidOf(record).value_or(std::string());
            }
            return std::string();
          },
          roomsetMember("oldOid")),
      timezone(
          [&set] {
            auto best = set.getBest();
            if (!best) return std::string();
            // A record without a time zone is not expected; it reads as empty text like any other gap.
            return std::visit([](const auto& rec) { return rec.timezone.value_or(std::string()); }, *best);
          },
          roomsetMember("timezone")),
      featFollowUpEnabled(
          [&set] {
            auto best = set.getBest();
            if (!best) return false;
            // All record types carry this field, so one generic lambda reads it; unset counts as
            // off.
            return std::visit([](const auto& rec) { return rec.featureCloseFollowUpEnabled.value_or(false); }, *best);
          },
          roomsetMember("featFollowUpEnabled")),
      featFollowUpAlways(
          [&set] {
            auto best = set.getBest();
            // The default is on: only a core record that explicitly holds false turns this off. An
            // openapi record falls through to the final true.
            if (!best) return true;
            if (const auto* a = std::get_if<ulvicore::Roomset>(&*best))
              return a->featureCloseFollowUpAlways.value_or(true);
            if (const auto* b = std::get_if<ulvicore::PutRoomsetCreateRequest>(&*best))
              return b->featureCloseFollowUpAlways.value_or(true);
            return true;
          },
          roomsetMember("featFollowUpAlways")),
      featFollowUpWindowMinutes(
          [&set]() -> std::int64_t {
            auto best = set.getBest();
            std::optional<std::int64_t> minutes;
            if (best) {
              if (const auto* a = std::get_if<ulvicore::Roomset>(&*best))
                minutes = a->featureCloseFollowUpWindowMinutes;
              if (const auto* b = std::get_if<ulvicore::PutRoomsetCreateRequest>(&*best))
                minutes = b->featureCloseFollowUpWindowMinutes;
            }
            // Unset, zero and negative values all become 10, as does an openapi record, which
            // never fills minutes. So 45 stays 45, while 0 and -5 give 10.
            return minutes && *minutes > 0 ? *minutes : 10;
          },
          roomsetMember("featFollowUpWindowMinutes")),
      featBedExitEnabled(
          [&set] {
            auto best = set.getBest();
            if (!best) return false;
            if (isCoreRoomset(*best)) return true;  // the core server always offers bed exit
            // std::get cannot throw here, because the core check above leaves openapi as the one
            // remaining alternative.
            return std::get<openapi::PutRoomsetCreateRequest>(*best).featureBedexitEnabled.value_or(false);
          },
          roomsetMember("featBedExitEnabled")),
      featLtmEnabled(
          [&set] {
            auto best = set.getBest();
            if (!best) return false;
            return std::visit([](const auto& rec) { return rec.featureLongTermMissingEnabled.value_or(false); }, *best);
          },
          roomsetMember("featLtmEnabled")),
      featReportWeeklyEnabled(
          [&set] {
            auto best = set.getBest();
            if (!best) return false;
            return std::visit([](const auto& rec) { return rec.featureWeeklyReportEnabled.value_or(false); }, *best);
          },
          roomsetMember("featReportWeeklyEnabled")),
      featReportMonthlyEnabled(
          [&set] {
            auto best = set.getBest();
            if (!best) return false;
            return std::visit([](const auto& rec) { return rec.featureMonthlyReportEnabled.value_or(false); }, *best);
          },
          roomsetMember("featReportMonthlyEnabled")),
      getAuthorizedUserId(
          [&set] {
            // Same expression as authorizedUsers; change both together or the two getters will
            // disagree.
            auto best = set.getBest();
            if (!best) return std::vector<std::string>{};
            return authorizedList(*best).value_or(std::vector<std::string>{});
          },
          roomsetMember("getAuthorizedUserId")) {}

// Defined where Records is complete. Files that see only the header can then destroy the pointer
// without needing the type.
void ObservableRoomset::RecordsDeleter::operator()(Records* records) const { delete records; }

// records_ is the last member, so the fields its lambdas read are built before it. Nothing here
// keeps the store alive: only a weak reference remains once the argument is gone.
ObservableRoomset::ObservableRoomset(std::shared_ptr<FleetStoreInterface> fleetStore)
    : fleetStore_(fleetStore ? std::move(fleetStore) : locatorFleetStore()), records_(new Records(*this)) {}

// The non-const form lets callers write under any key, not just the serving URL that
// updateSourceDTORoomset() uses.
SourceMap<RoomsetSource>& ObservableRoomset::SourceDTO_Roomset() { return records_->sourceRoomset; }
const SourceMap<RoomsetSource>& ObservableRoomset::SourceDTO_Roomset() const { return records_->sourceRoomset; }
// Hands out a shared pointer, and several readers may hold the same list; treat it as read-only.
RoomListPtr ObservableRoomset::rooms() const { return records_->rooms.get(); }
std::optional<std::string> ObservableRoomset::label() const { return records_->label.get(); }
std::optional<std::string> ObservableRoomset::roomsetOid() const { return records_->roomsetOid.get(); }
std::optional<ulvi::wire::DateTime> ObservableRoomset::createdAt() const { return records_->createdAt.get(); }
std::vector<std::string> ObservableRoomset::authorized_users() const { return records_->authorizedUsers.get(); }
std::optional<ApiType> ObservableRoomset::apiType() const { return records_->apiType.get(); }
std::string ObservableRoomset::oldOid() const { return records_->oldOid.get(); }
std::string ObservableRoomset::timezone() const { return records_->timezone.get(); }
bool ObservableRoomset::featFollowUpEnabled() const { return records_->featFollowUpEnabled.get(); }
bool ObservableRoomset::featFollowUpAlways() const { return records_->featFollowUpAlways.get(); }
std::int64_t ObservableRoomset::featFollowUpWindowMinutes() const { return records_->featFollowUpWindowMinutes.get(); }
bool ObservableRoomset::featBedExitEnabled() const { return records_->featBedExitEnabled.get(); }
bool ObservableRoomset::featLtmEnabled() const { return records_->featLtmEnabled.get(); }
bool ObservableRoomset::featReportWeeklyEnabled() const { return records_->featReportWeeklyEnabled.get(); }
bool ObservableRoomset::featReportMonthlyEnabled() const { return records_->featReportMonthlyEnabled.get(); }
std::vector<std::string> ObservableRoomset::getAuthorizedUserId() const { return records_->getAuthorizedUserId.get(); }

// records_ is destroyed first, being declared last, so its computed values go while the
// observables they read still exist.
ObservableRoomset::~ObservableRoomset() = default;

std::shared_ptr<ObservableOrganization> ObservableRoomset::parentOrg() const {
  auto fleetStore = fleetStore_.lock();
  if (!fleetStore) return nullptr;
  // The label is read untracked as well as the list, so changing the roomset's organization label
  // does not by itself recompute what depends on the parent.
  return base::rx::untracked([&]() -> std::shared_ptr<ObservableOrganization> {
    const auto& label = organizationLabel_.get();
    for (const auto& org : fleetStore->organizationList()) {
      // An unset label matches no organization, and if two share a label the first in the list
      // wins.
      if (label && org->organizationLabel() == *label) return org;
    }
    return nullptr;
  });
}

// Returns a copy together with the key it is really stored under, which can differ from
// getBestKey(). With one record under "b" and a serving URL of "a", this gives "b" while
// getBestKey() gives "a".
std::optional<std::pair<std::string, RoomsetSource>> ObservableRoomset::getBestEntry() const {
  std::string key;
  if (auto parent = parentOrg()) key = parent->apiInstanceUrl().value_or(std::string());
  return entryOrFirst(records_->sourceRoomset, key);
}

const RoomsetSource* ObservableRoomset::getBest() const {
  std::string key;
  // Without a parent or URL the key stays empty and the choice is left to the first-record
  // fallback.
  if (auto parent = parentOrg()) key = parent->apiInstanceUrl().value_or(std::string());
  return recordOrFirst(records_->sourceRoomset, key);
}

std::string ObservableRoomset::getBestKey() const {
  auto parent = parentOrg();
  if (!parent) return {};
  return parent->apiInstanceUrl().value_or(std::string());
}

// Results follow the order of the parent's rooms, not of the references, and a reference that
// names no room is dropped silently. The index is built once and then asked for each room.
RoomListPtr ObservableRoomset::getRooms(const std::string& sourceKey) const {
  auto out = std::make_shared<RoomList>();
  auto parent = parentOrg();
  if (!parent) return out;
  const auto* list = roomRefs_.get(sourceKey);
  if (!list) return out;
  const RefIndex refs(*list);
  for (const auto& room : parent->allRooms()) {
    // Matching ids are not enough: the room must also have a record from this source, so one known
    // only through another server is left out.
    if (room->SourceDTO_Rooms().hasKey(sourceKey) && room->matchesRefs(refs)) out->push_back(room);
  }
  return out;
}

RoomListPtr ObservableRoomset::roomsIn(const ObservableOrganization& parent, const std::string& url) const {
  auto out = std::make_shared<RoomList>();
  const auto* list = roomRefs_.get(url);
  if (!list) return out;
  const auto rooms = parent.roomRefIds();
  // The organization's list serves a single URL. If it is absent or made for another one, the
  // direct scan answers instead.
  if (!rooms || rooms->url != url) return getRooms(url);
  const RefIndex refs(*list);
  for (const auto& entry : rooms->rooms) {
    // held and ids stand in for the hasKey() and matchesRefs() tests of getRooms(); a change to
    // either rule must be made in both places.
    if (!entry.held) continue;
    for (const auto& id : entry.ids) {
      if (refs.names(id)) {
        out->push_back(entry.room);
        // One match is enough. Without the break, a room with two referenced ids would be listed
        // twice.
        break;
      }
    }
  }
  return out;
}

// Null means the best record has no list set. Having no record at all is logged and gives an empty
// list instead.
std::optional<std::vector<std::string>> ObservableRoomset::getAuthorizedUserIdList() const {
  auto best = getBest();
  if (best) return authorizedList(*best);
  Logger::instance().userError("Error in getAuthorizedUserIdList", std::string("no roomset record"));
  return std::vector<std::string>{};
}

std::optional<std::string> ObservableRoomset::getOpenAPIOid() const {
  const auto keys = SourceKeys::current();
  if (!keys.openapi) return std::nullopt;
  const auto* record = records_->sourceRoomset.get(*keys.openapi);
  // A missing record, or one of another type under this key, ends in null.
  if (const auto* open = holding<openapi::PutRoomsetCreateRequest>(record)) return open->oid;
  return std::nullopt;
}

std::optional<std::string> ObservableRoomset::getUlvicoreOid() const {
  const auto keys = SourceKeys::current();
  for (const auto& key : {keys.broker, keys.logistic}) {
    if (!key) continue;
    const auto* record = records_->sourceRoomset.get(*key);
    // The first core record found decides, broker before logistic, even when its oid is null.
    if (record && isCoreRoomset(*record)) return oidOf(*record);
  }
  return std::nullopt;
}

std::optional<std::string> ObservableRoomset::getMigrationId() const {
  const auto keys = SourceKeys::current();
  for (const auto& key : {keys.broker, keys.logistic}) {
    if (!key) continue;
    // Unlike getUlvicoreOid(), a record without an id does not end the search: if the broker's has
    // none and the logistic one holds "m1", the result is "m1".
    if (auto id = coreMigrationId(records_->sourceRoomset.get(*key))) return id;
  }
  return std::nullopt;
}

// The key is the serving URL even when the best record currently sits under another one, so this
// can add a record beside it. Without a parent the key is empty text.
void ObservableRoomset::updateSourceDTORoomset(RoomsetSource record) {
  base::rx::action(roomsetMember("updateSourceDTORoomset"),
                   [&] { records_->sourceRoomset.set(getBestKey(), std::move(record)); });
}

void ObservableRoomset::updateSourceDTORoomset(const base::json::Json& object) {
  base::rx::action(roomsetMember("updateSourceDTORoomset"), [&] {
    ulvicore::Roomset decoded;
    // Decoding finishes before the map is touched, so a failure partway leaves the stored record
    // as it was.
    try {
      decoded = ulvicore::Roomset::fromJson(object);
    } catch (const std::exception& e) {
      Logger::instance().userError("Error converting Map to Roomset", e);
      // Leaves only the lambda; the action still ends normally and the caller sees no exception.
      return;
    }
    records_->sourceRoomset.set(getBestKey(), std::move(decoded));
  });
}

void ObservableRoomset::updateAuthorizedUsers(std::vector<std::string> userOids) {
  base::rx::action(roomsetMember("updateAuthorizedUsers"), [&] {
    // Works on a copy, so the stored record stays unchanged until the set() below.
    auto entry = base::rx::untracked([&] { return getBestEntry(); });
    if (!entry) return;
    auto& [key, record] = *entry;
    bool carries = std::visit(
        [&](auto& rec) {
          using L = std::decay_t<decltype(rec.authorizedUserOIDList)>;
          // A plain vector is always replaced. An optional one is replaced only if it is set, even
          // to an empty list; unset means the record does not carry users, and nothing is written.
          if constexpr (std::is_same_v<L, std::vector<std::string>>) {
            rec.authorizedUserOIDList = userOids;
            return true;
          } else {
            if (!rec.authorizedUserOIDList) return false;
            rec.authorizedUserOIDList = userOids;
            return true;
          }
        },
        record);
    // Writes back under the key the entry came from, not getBestKey(), so a fallback record is
    // updated in place instead of being duplicated under the serving URL.
    if (carries) records_->sourceRoomset.set(key, std::move(record));
  });
}

std::string ObservableRoomset::toString() const {
  // Rooms appear by oid alone. Their own text is a long block, and it names its roomset by oid in
  // turn, so neither dump nests the other.
  auto roomOids = [](const std::vector<std::shared_ptr<ObservableRoom>>& list) {
    std::vector<std::string> oids;
    for (const auto& r : list) oids.push_back(debugText(r->oid()));
    return oids;
  };
  std::vector<std::string> refs, codes;
  // Fields are read with peek(), which registers no dependency, while the derived values below go
  // through their normal getters.
  for (const auto& [k, v] : roomRefs_.peek()) refs.push_back(k + ": " + debugText(v));
  for (const auto& [k, v] : ucode_.peek()) codes.push_back(k + ": " + std::to_string(v));
  auto created = createdAt();
  auto type = apiType();
  // ulvi::toString is qualified because this member function of the same name would otherwise hide
  // it. The dump leaves out version_ and the source records themselves.
  return DebugDump()
      .add("oid", oid_.peek())
      .add("organizationLabel", organizationLabel_.peek())
      .add("dtoRooms", roomOids(dtoRooms_.peek()))
      .add("SourceDTO_RoomRefs", refs)
      .add("ucode", codes)
      .add("rooms", roomOids(rooms()->peek()))
      .add("label", label())
      .add("roomsetOid", roomsetOid())
      .add("createdAt", created ? wire::formatDateTime(*created) : std::string("null"))
      .add("authorized_users", authorized_users())
      .add("apiType", type ? std::string(ulvi::toString(*type)) : std::string("null"))
      .add("oldOid", oldOid())
      .add("timezone", timezone())
      .add("featFollowUpEnabled", featFollowUpEnabled())
      .add("featFollowUpAlways", featFollowUpAlways())
      .add("featFollowUpWindowMinutes", featFollowUpWindowMinutes())
      .add("featBedExitEnabled", featBedExitEnabled())
      .add("featLtmEnabled", featLtmEnabled())
      .add("featReportWeeklyEnabled", featReportWeeklyEnabled())
      .add("featReportMonthlyEnabled", featReportMonthlyEnabled())
      .add("getAuthorizedUserId", getAuthorizedUserId())
      .text();
}

}  // namespace ulvi
