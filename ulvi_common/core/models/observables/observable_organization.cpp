/*
 * Works out what an organization shows from the records of several sources. The central choice is
 * whether it counts as migrated: that decides the API type and the source URL, and the URL selects
 * which roomset and room records and references are used. Records keeps the source maps and the
 * derived values; the public getters read them, and they call back into the organization's compute
 * functions. The chain runs one way, from migration state to URL to roomsets and rooms, so the
 * migration check must not read anything that depends on the URL value.
 */
#include "ulvi_common/core/models/observables/observable_organization.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <type_traits>
#include <variant>

#include "base/rx/batch.h"
#include "base/rx/computed.h"
#include "ulvi_common/core/models/interfaces/fleet_store_interface.h"
#include "ulvi_common/core/models/interfaces/user_access_rights_service_interface.h"
#include "ulvi_common/core/models/interfaces/user_store_interface.h"
#include "ulvi_common/core/models/observables/observable_organization_records.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/utils/debug_dump.h"
#include "ulvi_common/utils/logger.h"
#include "ulvi_common/utils/source_keys.h"

namespace ulvi {

namespace {

std::string organizationMember(const char* member) { return std::string("_ObservableOrganization.") + member; }

// Compares the contents, not the list pointers, because the compute functions build a new list on
// every run. Two lists are equal when they hold the same roomset objects in the same order. Both
// pointers are dereferenced unchecked, so a function paired with this comparison must return an
// empty list rather than null.
bool sameRoomsets(const RoomsetListPtr& a, const RoomsetListPtr& b) { return a->peek() == b->peek(); }

template <class T>
std::shared_ptr<T> fromLocator() {
  return di::ServiceLocator::current().get<T>();
}

std::string lower(std::string s) {
  // The cast target matters: std::tolower is undefined for negative values other than EOF, which a
  // plain char may hold. Folding goes byte by byte, so "Room B" becomes "room b", while multi-byte
  // letters are not handled as letters.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

template <class V>
std::string keysOf(const SourceMap<V>& map) {
  std::vector<std::string> keys;
  for (const auto& [k, v] : map.peek()) keys.push_back(k);
  return debugText(keys);
}

std::string refsText(const RefMap& refs) {
  std::vector<std::string> items;
  for (const auto& [k, v] : refs.peek()) items.push_back(k + ": " + debugText(v));
  return debugText(items);
}

template <class List>
std::string roomsetOids(const List& list) {
  std::vector<std::string> oids;
  for (const auto& rs : list) oids.push_back(rs->oid());
  return debugText(oids);
}

template <class List>
std::string roomOids(const List& list) {
  std::vector<std::string> oids;
  for (const auto& r : list) oids.push_back(debugText(r->oid()));
  return debugText(oids);
}

// The organization's record is one of its roomset records (or the core organization): held without its room
// list, like the roomset's own (observable_roomset.cpp).
void organizationWithoutRooms(OrganizationSource& record) {
  std::visit(
      [](auto& r) {
        // Record types without a roomList member skip this at compile time, so one visitor serves
        // the whole variant. The decayed type yields a fresh default value whatever type the
        // member has.
        if constexpr (requires { r.roomList; }) r.roomList = std::decay_t<decltype(r.roomList)>{};
      },
      record);
}

template <class Record>
std::string recordText(const std::optional<Record>& r) {
  return r ? r->toString() : std::string("null");
}

}  // namespace

// Out of line: inline, every file that makes an organization would compile the destruction of every record
// and derived value it holds.
ObservableOrganization::~ObservableOrganization() = default;

// Defined here so that the record types and derived values stay out of the header. The source maps
// and the override are declared first and so are destroyed last, after the derived values that
// read them.
struct ObservableOrganization::Records {
  explicit Records(ObservableOrganization& org);

  SourceMap<OrganizationSource> sourceOrganization{"_ObservableOrganization.SourceDTO_Organization",
                                                   &organizationWithoutRooms};
  SourceMap<ulvicore::Organization> sourceErpData{"_ObservableOrganization.SourceDTO_ErpData"};
  base::rx::Observable<std::optional<ulvicore::OnboardingProjectDto>> onboardingProjectOverride{
      std::nullopt, "_ObservableOrganization.onboardingProjectOverride"};
  base::rx::Computed<bool> orgIsMigrated;
  base::rx::Computed<std::optional<ApiType>> api;
  base::rx::Computed<ApiType> apiInstanceType;
  base::rx::Computed<std::optional<std::string>> apiInstanceUrl;
  base::rx::Computed<std::optional<ulvicore::Organization>> erpData;
  base::rx::Computed<RoomsetListPtr> roomSets;
  base::rx::Computed<std::vector<std::shared_ptr<ObservableRoom>>> rooms;
  base::rx::Computed<std::shared_ptr<const RoomsetIndex>> roomsetIndex;
  base::rx::Computed<std::shared_ptr<const RoomRefIds>> roomRefIds;
  base::rx::Computed<RoomsetListPtr> adminRoomsets;
  base::rx::Computed<bool> isUlviCore;
  base::rx::Computed<std::optional<std::string>> erpCustomerName;
  base::rx::Computed<std::optional<std::string>> erpCustomerGroup;
  base::rx::Computed<std::optional<ulvicore::Organization>> organizationData;
  base::rx::Computed<std::optional<OrganizationSource>> bestSourceDTO;
  base::rx::Computed<std::vector<std::shared_ptr<ObservableRoomset>>> roomSetsSorted;
  base::rx::Computed<std::vector<std::shared_ptr<ObservableRoom>>> unfilteredRooms;
  base::rx::Computed<std::optional<ulvicore::OnboardingProjectDto>> onboardingProject;
  base::rx::Computed<std::optional<std::chrono::seconds>> inactivityLogoutOverride;
};

// The functions capture the organization by reference, so it must stay at its address. They also
// reach the maps through org.records_, which is assigned only after this constructor returns. None
// of them may therefore run during construction.
ObservableOrganization::Records::Records(ObservableOrganization& org)
    : orgIsMigrated([&org] { return org.computeOrgIsMigrated(); }, organizationMember("orgIsMigrated")),
      api([&org]() -> std::optional<ApiType> { return org.orgIsMigrated() ? ApiType::ulvicore : ApiType::openAPI; },
          organizationMember("api")),
      apiInstanceType([&org] { return org.api().value_or(ApiType::openAPI); }, organizationMember("apiInstanceType")),
      apiInstanceUrl(
          [&org]() -> std::optional<std::string> {
            // A key with an ERP record comes first. Without one, the fleet store's hint supplies
            // the URL, so a migrated organization can be addressed before its ERP record arrives.
            // The result may still be null.
            if (org.orgIsMigrated()) {
              if (auto url = org._getBestUlviCoreUrl()) return url;
              return org._lazyUlviCoreUrl();
            }
            // Each step that succeeds gives the configured open API key, so this branch is null
            // only when no such key is configured.
            if (auto url = org._getBestOpenApiUrl()) return url;
            if (auto url = org._lazyOpenApiUrl()) return url;
            return SourceKeys::current().openapi;
          },
          organizationMember("apiInstanceUrl")),
      erpData(
          [&org]() -> std::optional<ulvicore::Organization> {
            const auto keys = SourceKeys::current();
            // The order broker, then logistic matches _getBestUlviCoreUrl, so the record and the
            // URL come from the same source. Change both together.
            for (const auto& key : {keys.broker, keys.logistic}) {
              if (!key) continue;
              if (const auto* erp = org.records_->sourceErpData.get(*key)) return *erp;
            }
            // Records stored under some other key still count when neither configured key has one.
            if (auto first = firstEntry(org.records_->sourceErpData)) return first->second;
            return std::nullopt;
          },
          organizationMember("erpData")),
      roomSets([&org] { return org.computeRoomSets(); }, organizationMember("roomSets"), sameRoomsets),
      rooms([&org] { return org.computeRooms(); }, organizationMember("rooms")),
      roomsetIndex(
          [&org]() -> std::shared_ptr<const RoomsetIndex> {
            auto url = org.apiInstanceUrl();
            if (!url) return nullptr;
            auto sets = org.roomSets();
            if (!sets) return nullptr;
            auto index = std::make_shared<RoomsetIndex>();
            for (const auto& rs : *sets) {
              if (!rs) continue;
              // The index entry gets the position the roomset is about to take, so this must run
              // before push_back. Roomsets without references are pushed as well, which keeps
              // positions aligned: with A, B and C where B has none, A's references map to 0 and
              // C's to 2.
              if (const auto* refs = rs->SourceDTO_RoomRefs().get(*url)) index->ids.add(*refs, index->roomsets.size());
              index->roomsets.push_back(rs);
            }
            return index;
          },
          organizationMember("roomsetIndex")),
      roomRefIds(
          [&org]() -> std::shared_ptr<const RoomRefIds> {
            auto url = org.apiInstanceUrl();
            if (!url) return nullptr;
            auto out = std::make_shared<RoomRefIds>();
            out->url = *url;
            for (const auto& room : org.allRooms_) {
              // Each room gets an entry, even one without a record under this URL. Such a room is
              // marked as not held and keeps an empty id list, so readers must check held before
              // taking empty ids as a fact about the room.
              RoomRefIds::Entry entry{room, room->SourceDTO_Rooms().hasKey(*url), {}};
              if (entry.held) entry.ids = room->refIds();
              out->rooms.push_back(std::move(entry));
            }
            return out;
          },
          organizationMember("roomRefIds")),
      adminRoomsets(
          [&org] {
            auto url = org.apiInstanceUrl();
            // Skips the label and access filters of roomSets(). Without a URL it returns an empty
            // list, since sameRoomsets and toString dereference the result.
            return url ? org._getRoomsets(*url) : std::make_shared<RoomsetList>();
          },
          organizationMember("adminRoomsets"), sameRoomsets),
      isUlviCore(
          [&org] {
            // One ready record under any key is enough, whereas orgIsMigrated looks at the single
            // record erpData picks. With an unready broker record and a ready one elsewhere, this
            // is true while orgIsMigrated can be false.
            for (const auto& [key, erp] : org.records_->sourceErpData)
              if (erp.readyToMigrate.value_or(false)) return true;
            return false;
          },
          organizationMember("isUlviCore")),
      erpCustomerName([&org] { return org.erpWalk(&ulvicore::Organization::erpPartnerName); },
                      organizationMember("erpCustomerName")),
      erpCustomerGroup([&org] { return org.erpWalk(&ulvicore::Organization::erpPartnerGroup); },
                       organizationMember("erpCustomerGroup")),
      organizationData(
          [&org]() -> std::optional<ulvicore::Organization> {
            // Takes the first entry in map order with no preference for broker or logistic, so it
            // can differ from erpData().
            if (auto first = firstEntry(org.records_->sourceErpData)) return first->second;
            return std::nullopt;
          },
          organizationMember("OrganizationData")),
      bestSourceDTO(
          [&org]() -> std::optional<OrganizationSource> {
            if (auto first = firstEntry(org.records_->sourceOrganization)) return first->second;
            return std::nullopt;
          },
          organizationMember("bestSourceDTO")),
      roomSetsSorted(
          [&org] {
            // auto makes a copy here; sorting the shared list in place would reorder roomSets()
            // for its other readers.
            auto sorted = org.roomSets()->peek();
            // Roomsets whose labels differ only in case, such as "ward" and "Ward", compare as
            // equal and keep the order they have in roomSets().
            std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
              return lower(a->label().value_or(std::string())) < lower(b->label().value_or(std::string()));
            });
            return sorted;
          },
          organizationMember("roomSetsSorted")),
      unfilteredRooms(
          [&org] {
            std::vector<std::shared_ptr<ObservableRoom>> out;
            auto url = org.apiInstanceUrl();
            if (!url) return out;
            // The named pointer keeps the list alive for the whole loop. A temporary in the loop
            // header would be released before the first pass.
            const auto visible = org.roomSets();
            for (const auto& roomset : visible->peek()) {
              const auto* list = roomset->SourceDTO_RoomRefs().get(*url);
              if (!list) continue;
              const RefIndex refs(*list);
              for (const auto& room : org.allRooms_) {
                // Results are grouped by roomset, and a room referenced by two visible roomsets is
                // added twice. Rooms without a record under this URL are left out even when a
                // reference matches.
                if (room->SourceDTO_Rooms().hasKey(*url) && room->matchesRefs(refs)) out.push_back(room);
              }
            }
            return out;
          },
          organizationMember("unfilteredRooms")),
      onboardingProject(
          [&org]() -> std::optional<ulvicore::OnboardingProjectDto> {
            // A local override hides the ERP project entirely; the two are not merged. Setting the
            // override to null brings the ERP value back.
            if (const auto& local = org.records_->onboardingProjectOverride.get()) return local;
            if (auto erp = org.erpData()) return erp->onboardingProject;
            return std::nullopt;
          },
          organizationMember("onboardingProject")),
      inactivityLogoutOverride(
          [&org]() -> std::optional<std::chrono::seconds> {
            if (org.apiInstanceType() != ApiType::ulvicore) return std::nullopt;
            auto erp = org.erpData();
            if (!erp) return std::nullopt;
            // A missing licencing block is passed on as a missing value, which means no override.
            return org.inactivityLogoutFor(erp->licencing ? erp->licencing->inactivityLogoutSeconds : std::nullopt);
          },
          organizationMember("inactivityLogoutOverride")) {}

// Records is complete only from its definition above onward, so the delete has to be compiled here
// for its destructor to run.
void ObservableOrganization::RecordsDeleter::operator()(Records* records) const { delete records; }

ObservableOrganization::ObservableOrganization() : records_(new Records(*this)) {}

SourceMap<OrganizationSource>& ObservableOrganization::SourceDTO_Organization() { return records_->sourceOrganization; }
const SourceMap<OrganizationSource>& ObservableOrganization::SourceDTO_Organization() const {
  return records_->sourceOrganization;
}
SourceMap<ulvicore::Organization>& ObservableOrganization::SourceDTO_ErpData() { return records_->sourceErpData; }
const SourceMap<ulvicore::Organization>& ObservableOrganization::SourceDTO_ErpData() const {
  return records_->sourceErpData;
}
const std::optional<ulvicore::OnboardingProjectDto>& ObservableOrganization::onboardingProjectOverride() const {
  return records_->onboardingProjectOverride.get();
}
void ObservableOrganization::setOnboardingProjectOverride(std::optional<ulvicore::OnboardingProjectDto> v) {
  records_->onboardingProjectOverride.set(std::move(v));
}
bool ObservableOrganization::orgIsMigrated() const { return records_->orgIsMigrated.get(); }
std::optional<ApiType> ObservableOrganization::api() const { return records_->api.get(); }
ApiType ObservableOrganization::apiInstanceType() const { return records_->apiInstanceType.get(); }
std::optional<std::string> ObservableOrganization::apiInstanceUrl() const { return records_->apiInstanceUrl.get(); }
std::optional<ulvicore::Organization> ObservableOrganization::erpData() const { return records_->erpData.get(); }
RoomsetListPtr ObservableOrganization::roomSets() const { return records_->roomSets.get(); }
std::shared_ptr<const RoomsetIndex> ObservableOrganization::roomsetIndex() const {
  return records_->roomsetIndex.get();
}
std::shared_ptr<const RoomRefIds> ObservableOrganization::roomRefIds() const { return records_->roomRefIds.get(); }
std::vector<std::shared_ptr<ObservableRoom>> ObservableOrganization::rooms() const { return records_->rooms.get(); }
RoomsetListPtr ObservableOrganization::adminRoomsets() const { return records_->adminRoomsets.get(); }
bool ObservableOrganization::isUlviCore() const { return records_->isUlviCore.get(); }
std::optional<std::string> ObservableOrganization::erpCustomerName() const { return records_->erpCustomerName.get(); }
std::optional<std::string> ObservableOrganization::erpCustomerGroup() const { return records_->erpCustomerGroup.get(); }
std::optional<ulvicore::Organization> ObservableOrganization::OrganizationData() const {
  return records_->organizationData.get();
}
std::optional<OrganizationSource> ObservableOrganization::bestSourceDTO() const {
  return records_->bestSourceDTO.get();
}
std::vector<std::shared_ptr<ObservableRoomset>> ObservableOrganization::roomSetsSorted() const {
  return records_->roomSetsSorted.get();
}
std::vector<std::shared_ptr<ObservableRoom>> ObservableOrganization::unfilteredRooms() const {
  return records_->unfilteredRooms.get();
}
std::optional<ulvicore::OnboardingProjectDto> ObservableOrganization::onboardingProject() const {
  return records_->onboardingProject.get();
}
std::optional<std::chrono::seconds> ObservableOrganization::inactivityLogoutOverride() const {
  return records_->inactivityLogoutOverride.get();
}

std::optional<std::chrono::seconds> ObservableOrganization::inactivityLogoutFor(std::optional<std::int64_t> seconds) {
  // Missing, zero and negative values mean no override, not an immediate logout.
  if (!seconds || *seconds <= 0) return std::nullopt;
  // Positive values are raised to at least 60 seconds: 30 gives 60, and 900 stays 900. The
  // explicit template argument is needed because 60 is an int and the two argument types would not
  // match.
  return std::chrono::seconds(std::max<std::int64_t>(*seconds, 60));
}

// The getters used below may run the compute functions, so building this text can consult the
// stores and write log lines.
std::string ObservableOrganization::toString() const {
  std::vector<std::string> codes;
  for (const auto& [k, v] : ucode_.peek()) codes.push_back(k + ": " + std::to_string(v));
  auto best = bestSourceDTO();
  auto inactivity = inactivityLogoutOverride();
  auto url = apiInstanceUrl();
  return DebugDump()
      .add("organizationLabel", organizationLabel_.peek())
      .add("oid", oid_.peek())
      .line("SourceDTO_Organization", keysOf(records_->sourceOrganization))
      .line("SourceDTO_ErpData", keysOf(records_->sourceErpData))
      .line("onboardingProjectOverride", recordText(records_->onboardingProjectOverride.peek()))
      .add("ucode", codes)
      .line("dtoRoomsets", roomsetOids(dtoRoomsets_.peek()))
      .line("SourceDTO_RoomsetRefs", refsText(roomsetRefs_))
      .line("allRooms", roomOids(allRooms_.peek()))
      .line("SourceDTO_RoomRefs", refsText(roomRefs_))
      .line("bestSourceDTO", best ? std::visit([](const auto& r) { return r.toString(); }, *best) : std::string("null"))
      .line("erpData", recordText(erpData()))
      .add("erpCustomerName", erpCustomerName())
      .add("erpCustomerGroup", erpCustomerGroup())
      .add("isUlviCore", isUlviCore())
      .line("OrganizationData", recordText(OrganizationData()))
      .line("roomSets", roomsetOids(roomSets()->peek()))
      .line("adminRoomsets", roomsetOids(adminRoomsets()->peek()))
      .line("roomSetsSorted", roomsetOids(roomSetsSorted()))
      .line("rooms", roomOids(rooms()))
      .line("unfilteredRooms", roomOids(unfilteredRooms()))
      .add("orgIsMigrated", orgIsMigrated())
      .add("api", ulvi::toString(api().value_or(ApiType::unknown)))
      .add("apiInstanceUrl", url)
      .add("apiInstanceType", ulvi::toString(apiInstanceType()))
      .line("onboardingProject", recordText(onboardingProject()))
      .line("inactivityLogoutOverride", inactivity ? std::to_string(inactivity->count()) + "s" : std::string("null"))
      .text();
}

// Finds one ERP text field across all sources. Without a ready record the last filled value wins:
// "A", null, "B" gives "B".
std::optional<std::string> ObservableOrganization::erpWalk(
    std::optional<std::string> ulvicore::Organization::*field) const {
  std::optional<std::string> remembered;
  for (const auto& [key, erp] : records_->sourceErpData) {
    // A ready record ends the walk even if its field is null, so a value remembered from an
    // earlier unready record is then dropped.
    if (erp.readyToMigrate.value_or(false)) return erp.*field;
    if (erp.*field) remembered = erp.*field;
  }
  return remembered;
}

std::optional<std::string> ObservableOrganization::_getBestOpenApiUrl() const {
  const auto keys = SourceKeys::current();
  // Being configured is not enough: the organization must also have a record under that key.
  // Callers add their own fallback to the bare key.
  if (keys.openapi && records_->sourceOrganization.contains(*keys.openapi)) return keys.openapi;
  return std::nullopt;
}

std::optional<std::string> ObservableOrganization::_getBestUlviCoreUrl() const {
  const auto keys = SourceKeys::current();
  for (const auto& key : {keys.broker, keys.logistic}) {
    if (key && records_->sourceErpData.contains(*key)) return key;
  }
  // With neither configured key present, any ERP source will do, so the result is null only when
  // the map is empty.
  if (auto first = firstEntry(records_->sourceErpData)) return first->first;
  return std::nullopt;
}

std::optional<std::string> ObservableOrganization::_lazySource() const {
  if (!records_->sourceErpData.empty()) return std::nullopt;
  try {
    auto fleet = fromLocator<FleetStoreInterface>();
    if (!fleet) return std::nullopt;
    // The label is read outside untracked so that it remains an input of the calling value, while
    // the fleet store lookup does not become one.
    const std::string label = organizationLabel_.get();
    return base::rx::untracked([&] { return fleet->getOrganizationSource(label); });
  } catch (...) {
    // A failing lookup counts as no hint, which lets the callers go on to their next step.
    return std::nullopt;
  }
}

std::optional<std::string> ObservableOrganization::_lazyOpenApiUrl() const {
  // An empty optional compares unequal to a string, so this one test also covers the case without
  // a hint.
  if (_lazySource() != "openapi") return std::nullopt;
  return SourceKeys::current().openapi;
}

std::optional<std::string> ObservableOrganization::_lazyUlviCoreUrl() const {
  const auto source = _lazySource();
  // The pending state counts as core here and in computeOrgIsMigrated. The two must agree, or a
  // migrated organization would end up without a URL.
  if (source != "ulvicore" && source != "ulvicore-pending") return std::nullopt;
  const auto keys = SourceKeys::current();
  return keys.usesBroker ? keys.broker : keys.logistic;
}

// Lists the roomsets one source provides. A roomset must be referenced under the key, hold a
// record for it, and hold a record of the kind that source delivers. An unknown key gives an empty
// list, not null.
RoomsetListPtr ObservableOrganization::_getRoomsets(const std::string& sourceKey) const {
  auto out = std::make_shared<RoomsetList>();
  const auto keys = SourceKeys::current();
  const bool core = keys.isCore(sourceKey);
  // Core is tested first, so a key that qualified as both would be treated as core.
  const bool open = !core && keys.isOpenapi(sourceKey);
  if (!core && !open) return out;
  const auto refs = refsOf(roomsetRefs_, sourceKey);
  for (const auto& roomset : dtoRoomsets_) {
    if (!listed(refs, roomset->oid())) continue;
    const auto* record = roomset->SourceDTO_Roomset().get(sourceKey);
    if (!record) continue;
    // The record is a variant, so a record of the other API's kind stored under this key is
    // rejected here.
    if (core ? isCoreRoomset(*record) : isOpenapiRoomset(*record)) out->push_back(roomset);
  }
  return out;
}

// The first step with an answer decides. Everything here works on the source maps and _getRoomsets
// directly; calling apiInstanceUrl() or roomSets() would form a cycle, because both depend on this
// result.
bool ObservableOrganization::computeOrgIsMigrated() const {
  // 1. Preview mode forces the core server once any ERP record is known.
  try {
    auto fleet = fromLocator<FleetStoreInterface>();
    // A missing fleet store reads as preview off, because the condition stops before the call.
    const bool preview = fleet && base::rx::untracked([&] { return fleet->ulvicorePreviewModeEnabled(); });
    if (preview) {
      auto url = _getBestUlviCoreUrl();
      if (url && records_->sourceErpData.contains(*url)) {
        Logger::instance().user("🔍 ULVICore Preview Mode: Forcing orgIsMigrated=true for " + organizationLabel());
        return true;
      }
    }
  } catch (...) {
    // Counts as preview mode off.
  }
  // 2. The fleet store's hint, while no ERP record is known.
  if (auto source = _lazySource()) return *source == "ulvicore" || *source == "ulvicore-pending";
  // 3. The ERP record's mark.
  if (auto erp = erpData()) return erp->readyToMigrate.value_or(false);
  // 4. Every open API roomset record marked ready.
  auto url = _getBestOpenApiUrl();
  // Falls back to the configured key even if the organization has no record of its own there,
  // since its roomsets may still have some.
  if (!url) url = SourceKeys::current().openapi;
  if (!url) return false;
  int total = 0;
  int ready = 0;
  const auto roomsets = _getRoomsets(*url);
  for (const auto& roomset : roomsets->peek()) {
    // Counts open API records under every key of the roomset, not just the one chosen above, so a
    // roomset with two such records adds two to the total.
    for (const auto& [key, record] : roomset->SourceDTO_Roomset()) {
      if (const auto* open = std::get_if<openapi::PutRoomsetCreateRequest>(&record)) {
        ++total;
        if (open->isReadyForMigration.value_or(false)) ++ready;
      }
    }
  }
  // Requiring one record keeps an organization without roomsets from passing as 0 of 0. Two ready
  // out of three is not migrated; three out of three is.
  return total >= 1 && ready == total;
}

// Narrows the source's roomsets in two passes, first by label and then by the current user's
// access rights. Every early exit returns an empty list, as sameRoomsets needs a non-null pointer.
RoomsetListPtr ObservableOrganization::computeRoomSets() const {
  auto out = std::make_shared<RoomsetList>();
  auto url = apiInstanceUrl();
  if (!url) return out;
  std::vector<std::shared_ptr<ObservableRoomset>> visible;
  const auto served = _getRoomsets(*url);
  for (const auto& roomset : served->peek()) {
    // Roomsets without a label, or with one that starts with an underscore, are hidden from every
    // user whatever their rights. They still appear in adminRoomsets().
    auto label = roomset->label();
    if (label && !label->starts_with('_')) visible.push_back(roomset);
  }
  try {
    auto users = fromLocator<UserStoreInterface>();
    std::shared_ptr<User> user;
    auto firstLoggedIn = [&]() -> std::shared_ptr<User> {
      // Takes the first entry in the container's order; an empty container gives null.
      auto first = users->loggedInUsers().begin();
      return first == users->loggedInUsers().end() ? nullptr : first->second;
    };
    if (users->isKioskLoggedIn()) {
      std::shared_ptr<User> first = users->isLoggedIn() ? firstLoggedIn() : nullptr;
      // In kiosk mode a logged-in user takes over only with a non-zero role. A missing role counts
      // as 0, so role 2 selects that user, while 0 or no role selects the kiosk user.
      user = first && first->role().value_or(0) != 0 ? first : users->kioskUser();
    } else {
      user = firstLoggedIn();
    }
    // Without a user nothing is shown: out is still empty at this point.
    if (!user) return out;
    auto rights = fromLocator<UserAccessRightsServiceInterface>();
    for (const auto& roomset : visible) {
      if (rights->userCanAccessRoomset(*roomset, user->oid(), user->organizationLabel(), user->rights(), user->role()))
        out->push_back(roomset);
    }
    return out;
  } catch (const std::exception& e) {
    Logger::instance().user(std::string("❌ Error filtering roomsets by permissions: ") + e.what());
    // Returns a new list instead of out, which may already hold roomsets accepted before the
    // exception. A failed check thus shows none rather than a partial selection.
    return std::make_shared<RoomsetList>();
  }
}

// Uses the organization's own room references, not those of its roomsets, so no access filter
// applies and each entry of allRooms_ is added at most once. unfilteredRooms() differs on both
// points.
std::vector<std::shared_ptr<ObservableRoom>> ObservableOrganization::computeRooms() const {
  std::vector<std::shared_ptr<ObservableRoom>> out;
  auto url = apiInstanceUrl();
  if (!url) return out;
  const auto* list = roomRefs_.get(*url);
  if (!list) return out;
  // Built once before the loop, so the reference list is not indexed again for each room.
  const RefIndex refs(*list);
  for (const auto& room : allRooms_) {
    // Both conditions are needed: a reference may name a room whose record has not arrived from
    // this source, and a held record may belong to a room that is not referenced.
    if (room->SourceDTO_Rooms().hasKey(*url) && room->matchesRefs(refs)) out.push_back(room);
  }
  return out;
}

}  // namespace ulvi
