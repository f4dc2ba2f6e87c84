#include "ulvi_common/core/models/observables/observable_organization.h"

#include <algorithm>
#include <cctype>
#include <exception>

#include "base/rx/batch.h"
#include "ulvi_common/core/models/interfaces/fleet_store_interface.h"
#include "ulvi_common/core/models/interfaces/user_access_rights_service_interface.h"
#include "ulvi_common/core/models/interfaces/user_store_interface.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/utils/debug_dump.h"
#include "ulvi_common/utils/logger.h"
#include "ulvi_common/utils/source_keys.h"

namespace ulvi {

namespace {

std::string organizationMember(const char* member) { return std::string("_ObservableOrganization.") + member; }

bool sameRoomsets(const RoomsetListPtr& a, const RoomsetListPtr& b) { return a->peek() == b->peek(); }

template <class T>
std::shared_ptr<T> fromLocator() {
  return di::ServiceLocator::current().get<T>();
}

std::string lower(std::string s) {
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

template <class Record>
std::string recordText(const std::optional<Record>& r) {
  return r ? r->toString() : std::string("null");
}

}  // namespace

// Out of line: inline, every file that makes an organization would compile the destruction of every record
// and derived value it holds.
ObservableOrganization::~ObservableOrganization() = default;

ObservableOrganization::ObservableOrganization()
    : orgIsMigrated_([this] { return computeOrgIsMigrated(); }, organizationMember("orgIsMigrated")),
      api_([this]() -> std::optional<ApiType> { return orgIsMigrated() ? ApiType::ulvicore : ApiType::openAPI; },
           organizationMember("api")),
      apiInstanceType_([this] { return api().value_or(ApiType::openAPI); }, organizationMember("apiInstanceType")),
      apiInstanceUrl_(
          [this]() -> std::optional<std::string> {
            if (orgIsMigrated()) {
              if (auto url = _getBestUlviCoreUrl()) return url;
              return _lazyUlviCoreUrl();
            }
            if (auto url = _getBestOpenApiUrl()) return url;
            if (auto url = _lazyOpenApiUrl()) return url;
            return SourceKeys::current().openapi;
          },
          organizationMember("apiInstanceUrl")),
      erpData_(
          [this]() -> std::optional<ulvicore::Organization> {
            const auto keys = SourceKeys::current();
            for (const auto& key : {keys.broker, keys.logistic}) {
              if (!key) continue;
              if (const auto* erp = sourceErpData_.get(*key)) return *erp;
            }
            if (auto first = firstEntry(sourceErpData_)) return first->second;
            return std::nullopt;
          },
          organizationMember("erpData")),
      roomSets_([this] { return computeRoomSets(); }, organizationMember("roomSets"), sameRoomsets),
      rooms_([this] { return computeRooms(); }, organizationMember("rooms")),
      adminRoomsets_(
          [this] {
            auto url = apiInstanceUrl();
            return url ? _getRoomsets(*url) : std::make_shared<RoomsetList>();
          },
          organizationMember("adminRoomsets"), sameRoomsets),
      isUlviCore_(
          [this] {
            for (const auto& [key, erp] : sourceErpData_)
              if (erp.readyToMigrate.value_or(false)) return true;
            return false;
          },
          organizationMember("isUlviCore")),
      erpCustomerName_([this] { return erpWalk(&ulvicore::Organization::erpPartnerName); },
                       organizationMember("erpCustomerName")),
      erpCustomerGroup_([this] { return erpWalk(&ulvicore::Organization::erpPartnerGroup); },
                        organizationMember("erpCustomerGroup")),
      organizationData_(
          [this]() -> std::optional<ulvicore::Organization> {
            if (auto first = firstEntry(sourceErpData_)) return first->second;
            return std::nullopt;
          },
          organizationMember("OrganizationData")),
      bestSourceDTO_(
          [this]() -> std::optional<OrganizationSource> {
            if (auto first = firstEntry(sourceOrganization_)) return first->second;
            return std::nullopt;
          },
          organizationMember("bestSourceDTO")),
      roomSetsSorted_(
          [this] {
            auto sorted = roomSets()->peek();
            std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
              return lower(a->label().value_or(std::string())) < lower(b->label().value_or(std::string()));
            });
            return sorted;
          },
          organizationMember("roomSetsSorted")),
      unfilteredRooms_(
          [this] {
            std::vector<std::shared_ptr<ObservableRoom>> out;
            auto url = apiInstanceUrl();
            if (!url) return out;
            const auto visible = roomSets();
            for (const auto& roomset : visible->peek()) {
              const auto refs = refsOf(roomset->SourceDTO_RoomRefs(), *url);
              for (const auto& room : allRooms_) {
                if (room->SourceDTO_Rooms().contains(*url) && room->matchesRefs(refs)) out.push_back(room);
              }
            }
            return out;
          },
          organizationMember("unfilteredRooms")),
      onboardingProject_(
          [this]() -> std::optional<ulvicore::OnboardingProjectDto> {
            if (const auto& local = onboardingProjectOverride_.get()) return local;
            if (auto erp = erpData()) return erp->onboardingProject;
            return std::nullopt;
          },
          organizationMember("onboardingProject")),
      inactivityLogoutOverride_(
          [this]() -> std::optional<std::chrono::seconds> {
            if (apiInstanceType() != ApiType::ulvicore) return std::nullopt;
            auto erp = erpData();
            if (!erp) return std::nullopt;
            return inactivityLogoutFor(erp->licencing ? erp->licencing->inactivityLogoutSeconds : std::nullopt);
          },
          organizationMember("inactivityLogoutOverride")) {}

std::optional<std::chrono::seconds> ObservableOrganization::inactivityLogoutFor(std::optional<std::int64_t> seconds) {
  if (!seconds || *seconds <= 0) return std::nullopt;
  return std::chrono::seconds(std::max<std::int64_t>(*seconds, 60));
}

std::string ObservableOrganization::toString() const {
  std::vector<std::string> codes;
  for (const auto& [k, v] : ucode_.peek()) codes.push_back(k + ": " + std::to_string(v));
  auto best = bestSourceDTO();
  auto inactivity = inactivityLogoutOverride();
  auto url = apiInstanceUrl();
  return DebugDump()
      .add("organizationLabel", organizationLabel_.peek())
      .add("oid", oid_.peek())
      .line("SourceDTO_Organization", keysOf(sourceOrganization_))
      .line("SourceDTO_ErpData", keysOf(sourceErpData_))
      .line("onboardingProjectOverride", recordText(onboardingProjectOverride_.peek()))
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

std::optional<std::string> ObservableOrganization::erpWalk(
    std::optional<std::string> ulvicore::Organization::*field) const {
  std::optional<std::string> remembered;
  for (const auto& [key, erp] : sourceErpData_) {
    if (erp.readyToMigrate.value_or(false)) return erp.*field;
    if (erp.*field) remembered = erp.*field;
  }
  return remembered;
}

std::optional<std::string> ObservableOrganization::_getBestOpenApiUrl() const {
  const auto keys = SourceKeys::current();
  if (keys.openapi && sourceOrganization_.contains(*keys.openapi)) return keys.openapi;
  return std::nullopt;
}

std::optional<std::string> ObservableOrganization::_getBestUlviCoreUrl() const {
  const auto keys = SourceKeys::current();
  for (const auto& key : {keys.broker, keys.logistic}) {
    if (key && sourceErpData_.contains(*key)) return key;
  }
  if (auto first = firstEntry(sourceErpData_)) return first->first;
  return std::nullopt;
}

std::optional<std::string> ObservableOrganization::_lazySource() const {
  if (!sourceErpData_.empty()) return std::nullopt;
  try {
    auto fleet = fromLocator<FleetStoreInterface>();
    if (!fleet) return std::nullopt;
    const std::string label = organizationLabel_.get();
    return base::rx::untracked([&] { return fleet->getOrganizationSource(label); });
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<std::string> ObservableOrganization::_lazyOpenApiUrl() const {
  if (_lazySource() != "openapi") return std::nullopt;
  return SourceKeys::current().openapi;
}

std::optional<std::string> ObservableOrganization::_lazyUlviCoreUrl() const {
  const auto source = _lazySource();
  if (source != "ulvicore" && source != "ulvicore-pending") return std::nullopt;
  const auto keys = SourceKeys::current();
  return keys.usesBroker ? keys.broker : keys.logistic;
}

RoomsetListPtr ObservableOrganization::_getRoomsets(const std::string& sourceKey) const {
  auto out = std::make_shared<RoomsetList>();
  const auto keys = SourceKeys::current();
  const bool core = keys.isCore(sourceKey);
  const bool open = !core && keys.isOpenapi(sourceKey);
  if (!core && !open) return out;
  const auto refs = refsOf(roomsetRefs_, sourceKey);
  for (const auto& roomset : dtoRoomsets_) {
    if (!listed(refs, roomset->oid())) continue;
    const auto* record = roomset->SourceDTO_Roomset().get(sourceKey);
    if (!record) continue;
    if (core ? isCoreRoomset(*record) : isOpenapiRoomset(*record)) out->push_back(roomset);
  }
  return out;
}

bool ObservableOrganization::computeOrgIsMigrated() const {
  // 1. Preview mode forces the core server once any ERP record is known.
  try {
    auto fleet = fromLocator<FleetStoreInterface>();
    const bool preview = fleet && base::rx::untracked([&] { return fleet->ulvicorePreviewModeEnabled(); });
    if (preview) {
      auto url = _getBestUlviCoreUrl();
      if (url && sourceErpData_.contains(*url)) {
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
  if (!url) url = SourceKeys::current().openapi;
  if (!url) return false;
  int total = 0;
  int ready = 0;
  const auto roomsets = _getRoomsets(*url);
  for (const auto& roomset : roomsets->peek()) {
    for (const auto& [key, record] : roomset->SourceDTO_Roomset()) {
      if (const auto* open = std::get_if<openapi::PutRoomsetCreateRequest>(&record)) {
        ++total;
        if (open->isReadyForMigration.value_or(false)) ++ready;
      }
    }
  }
  return total >= 1 && ready == total;
}

RoomsetListPtr ObservableOrganization::computeRoomSets() const {
  auto out = std::make_shared<RoomsetList>();
  auto url = apiInstanceUrl();
  if (!url) return out;
  std::vector<std::shared_ptr<ObservableRoomset>> visible;
  const auto served = _getRoomsets(*url);
  for (const auto& roomset : served->peek()) {
    auto label = roomset->label();
    if (label && !label->starts_with('_')) visible.push_back(roomset);
  }
  try {
    auto users = fromLocator<UserStoreInterface>();
    std::shared_ptr<User> user;
    auto firstLoggedIn = [&]() -> std::shared_ptr<User> {
      auto first = users->loggedInUsers().begin();
      return first == users->loggedInUsers().end() ? nullptr : first->second;
    };
    if (users->isKioskLoggedIn()) {
      std::shared_ptr<User> first = users->isLoggedIn() ? firstLoggedIn() : nullptr;
      user = first && first->role().value_or(0) != 0 ? first : users->kioskUser();
    } else {
      user = firstLoggedIn();
    }
    if (!user) return out;
    auto rights = fromLocator<UserAccessRightsServiceInterface>();
    for (const auto& roomset : visible) {
      if (rights->userCanAccessRoomset(*roomset, user->oid(), user->organizationLabel(), user->rights(), user->role()))
        out->push_back(roomset);
    }
    return out;
  } catch (const std::exception& e) {
    Logger::instance().user(std::string("❌ Error filtering roomsets by permissions: ") + e.what());
    return std::make_shared<RoomsetList>();
  }
}

std::vector<std::shared_ptr<ObservableRoom>> ObservableOrganization::computeRooms() const {
  std::vector<std::shared_ptr<ObservableRoom>> out;
  auto url = apiInstanceUrl();
  if (!url) return out;
  const auto refs = refsOf(roomRefs_, *url);
  for (const auto& room : allRooms_) {
    if (room->SourceDTO_Rooms().contains(*url) && room->matchesRefs(refs)) out.push_back(room);
  }
  return out;
}

}  // namespace ulvi
