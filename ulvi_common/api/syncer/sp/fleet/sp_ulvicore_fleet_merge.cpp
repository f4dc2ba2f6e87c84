// The merge of what one core-server instance reports into the fleet store's records, the removal of
// roomsets a full answer no longer holds, the organization details and messages of full polls, and the
// administrators' fetch of all of an organization's roomsets.
#include <algorithm>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "base/async/background.h"
#include "base/async/combinators.h"
#include "base/json/json.h"
#include "base/net/url.h"
#include "base/rx/batch.h"
#include "ulvi_common/api/plain_http_client.h"
#include "ulvi_common/api/syncer/fleet_merge_rules.h"
#include "ulvi_common/api/syncer/sp/fleet/held_stamps.h"
#include "ulvi_common/api/syncer/sp/fleet/sp_ulvicore_fleet.h"
#include "ulvi_common/constants/app_config.h"
#include "ulvi_common/constants/build_config.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_room_records.h"
#include "ulvi_common/core/models/observables/observable_roomset_records.h"
#include "ulvi_common/core/models/observables/shared_source_records.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/rooms/roomset.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/organization.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/roomset.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/data/network/wire/record_list.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/domain/store/message/message_store.h"
#include "ulvi_common/utils/karvo_app.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::syncer {

using namespace fleet_merge;

namespace {

// Appends `id` to the source's list of `refs` when missing; true when the list grew.
bool addRef(RefMap& refs, const std::string& key, const std::optional<std::string>& id) {
  if (!id) return false;
  if (const auto* held = refs.get(key); held && listed(*held, id)) return false;
  auto list = refsOf(refs, key);
  list.push_back(*id);
  refs.set(key, std::move(list));
  return true;
}

std::optional<std::int64_t> inactivitySeconds(const ulvicore::Organization* organization) {
  if (!organization || !organization->licencing) return std::nullopt;
  return organization->licencing->inactivityLogoutSeconds;
}

}  // namespace

// ---- roomsets and rooms ----

// What the merge looks up for each room: the organization's rooms by oid (the first in list order) and the
// source's room references, built once per organization and answer; a reference list is written back once,
// at the end, when it grew. Without them each room walked the whole pool and copied the lists.
struct UlvicoreSPFleet::Refs {
  RefMap* map = nullptr;
  std::vector<std::string> list;
  std::unordered_set<std::string> ids;
  bool grew = false;
  void load(RefMap& refs, const std::string& key) {
    map = &refs;
    list = refsOf(refs, key);
    ids = {list.begin(), list.end()};
  }
  void add(const std::optional<std::string>& id) {
    if (!id || !ids.insert(*id).second) return;
    list.push_back(*id);
    grew = true;
  }
  void store(const std::string& key) {
    if (grew) map->set(key, std::move(list));
    grew = false;
  }
};

struct UlvicoreSPFleet::OrganizationIndex {
  std::shared_ptr<ObservableOrganization> organization;  // kept alive: the store may not list a new one
  std::unordered_map<std::string, std::size_t> roomAt;
  Refs rooms;
  OrganizationIndex(std::shared_ptr<ObservableOrganization> o, const std::string& key) : organization(std::move(o)) {
    const auto& pool = organization->allRooms().peek();
    roomAt.reserve(pool.size());
    for (std::size_t i = 0; i < pool.size(); ++i)
      if (pool[i])
        if (const auto oid = pool[i]->oid()) roomAt.emplace(*oid, i);
    rooms.load(organization->SourceDTO_RoomRefs(), key);
  }
};

struct UlvicoreSPFleet::AnswerMerge {
  std::unordered_map<const ObservableOrganization*, std::unique_ptr<OrganizationIndex>> organizations;
  HeldStamps* stamps = nullptr;
};

void UlvicoreSPFleet::mergeAnswer(const std::vector<ulvicore::Roomset>& roomsets, std::int64_t updateCode,
                                  std::vector<std::string>* answerOids, std::size_t* roomTotal,
                                  HeldStamps* stampsAtRequest) {
  mergeRoomsets(roomsets, nullptr, updateCode, answerOids, roomTotal, stampsAtRequest, nullptr);
}

void UlvicoreSPFleet::mergeAnswerMovingRooms(std::vector<ulvicore::Roomset>& roomsets, std::int64_t updateCode,
                                             std::vector<std::string>* answerOids, std::size_t* roomTotal,
                                             HeldStamps* stampsAtRequest,
                                             const std::vector<std::vector<std::uint64_t>>* roomPrints) {
  // A full answer's rooms (3.5 KB a record, 2,000 of them) were copied into the store, and each roomset with
  // its rooms into its own record and its organization's before those dropped the rooms again.
  mergeRoomsets(roomsets, &roomsets, updateCode, answerOids, roomTotal, stampsAtRequest, roomPrints);
}

void UlvicoreSPFleet::mergeRoomsets(const std::vector<ulvicore::Roomset>& roomsets,
                                    std::vector<ulvicore::Roomset>* movable, std::int64_t updateCode,
                                    std::vector<std::string>* answerOids, std::size_t* roomTotal,
                                    HeldStamps* stampsAtRequest,
                                    const std::vector<std::vector<std::uint64_t>>* roomPrints) {
  AnswerMerge merge;
  merge.stamps = stampsAtRequest;
  answerMerge_ = &merge;
  struct Reset {
    AnswerMerge*& slot;
    ~Reset() { slot = nullptr; }
  } reset{answerMerge_};
  // One batch for the whole answer: the views recompute once, not once per written record.
  base::rx::action("UlvicoreSPFleet.mergeAnswer", [&] {
    for (std::size_t i = 0; i < roomsets.size(); ++i) {
      const auto& roomset = roomsets[i];
      if (answerOids) answerOids->push_back(roomset.oid.value_or(std::string()));
      if (roomTotal) *roomTotal += roomset.roomList.size();
      std::vector<ulvicore::Room> rooms;
      if (movable) rooms = (*movable)[i].roomList.release();
      const std::vector<std::uint64_t>* prints = nullptr;
      if (movable && roomPrints && i < roomPrints->size() && (*roomPrints)[i].size() == rooms.size())
        prints = &(*roomPrints)[i];
      try {
        updateOrganization(roomset, updateCode, movable ? &rooms : nullptr, prints);
      } catch (const std::exception& e) {
        logger().syncerError("Error updating organization: ", e);
      }
    }
    for (auto& [o, index] : merge.organizations) index->rooms.store(api().url);
  });
}

void UlvicoreSPFleet::updateOrganization(const ulvicore::Roomset& record, std::int64_t updateCode) {
  updateOrganization(record, updateCode, nullptr);
}

void UlvicoreSPFleet::updateOrganization(const ulvicore::Roomset& record, std::int64_t updateCode,
                                         std::vector<ulvicore::Room>* rooms, const std::vector<std::uint64_t>* prints) {
  if (record.label && record.label->starts_with(kDeletedMarker)) return;
  if (!record.oid || !record.label || !record.organizationLabel)
    throw std::invalid_argument("the roomset has no oid, label or organizationLabel");
  base::rx::action("UlvicoreSPFleet.updateOrganization", [&] { mergeRoomset(record, updateCode, rooms, prints); });
}

void UlvicoreSPFleet::mergeRoomset(const ulvicore::Roomset& record, std::int64_t updateCode,
                                   std::vector<ulvicore::Room>* rooms, const std::vector<std::uint64_t>* prints) {
  const std::string& key = api().url;
  const std::string& orgLabel = *record.organizationLabel;
  auto fleet = targetFleetStore();

  std::shared_ptr<ObservableOrganization> organization;
  for (const auto& o : fleet->organizationList().peek())
    if (o && o->organizationLabel() == orgLabel) organization = o;
  if (!organization && answerMerge_) {
    // A new organization the store did not keep is merged into all the same, once per answer.
    for (const auto& [o, index] : answerMerge_->organizations)
      if (index->organization->organizationLabel() == orgLabel) organization = index->organization;
  }
  if (!organization) {
    organization = std::make_shared<ObservableOrganization>();
    organization->setOrganizationLabel(orgLabel);
    auto list = fleet->organizationList().toVector();
    list.push_back(organization);
    // The store keeps only what this login may see; the merge goes on into the new record all the same.
    fleet->setOrganizationList(std::move(list));
  }

  std::shared_ptr<ObservableRoomset> roomset;
  for (const auto& r : organization->dtoRoomsets().peek())
    if (r && r->oid() == *record.oid) {
      roomset = r;
      break;
    }
  if (!roomset) {
    roomset = std::make_shared<ObservableRoomset>(fleet);
    roomset->setOid(*record.oid);
    roomset->setOrganizationLabel(record.organizationLabel);
    organization->dtoRoomsets().push_back(roomset);
  }

  HeldStamps* stamps = answerMerge_ ? answerMerge_->stamps : nullptr;
  if (HeldStamps::write(stamps, organization->SourceDTO_Organization(), "organization", orgLabel,
                        [&] { organization->SourceDTO_Organization().set(key, record); }))
    organization->ucode().set(key, updateCode);

  for (const auto& id : {record.oid, record.migrationId}) {
    if (!id) continue;
    if (addRef(organization->SourceDTO_RoomsetRefs(), key, id)) {
      logger().syncer("DEBUG: Added roomset " + *id + " to " + key +
                      ", total refs: " + std::to_string(refsOf(organization->SourceDTO_RoomsetRefs(), key).size()));
    } else {
      logger().syncer("DEBUG: Roomset " + *id + " already exists in " + key);
    }
  }
  logger().syncer("DEBUG: SourceDTO_RoomsetRefs for " + key + ": " +
                  joined(refsOf(organization->SourceDTO_RoomsetRefs(), key)));

  if (HeldStamps::write(stamps, roomset->SourceDTO_Roomset(), "roomset", *record.oid,
                        [&] { roomset->SourceDTO_Roomset().set(key, record); }))
    roomset->ucode().set(key, updateCode);

  std::unique_ptr<OrganizationIndex> own;
  OrganizationIndex* index = nullptr;
  if (answerMerge_) {
    auto& slot = answerMerge_->organizations[organization.get()];
    if (!slot) slot = std::make_unique<OrganizationIndex>(organization, key);
    index = slot.get();
  } else {
    own = std::make_unique<OrganizationIndex>(organization, key);
    index = own.get();
  }
  Refs roomsetRooms;
  roomsetRooms.load(roomset->SourceDTO_RoomRefs(), key);
  auto mergeOne = [&](auto&& room, std::uint64_t print) {
    try {
      mergeRoom(*index, roomsetRooms, std::forward<decltype(room)>(room), updateCode, print);
    } catch (const std::exception& e) {
      logger().syncerError("Error in sp_ulvicore_fleet", e);
    }
  };
  if (rooms) {
    for (std::size_t i = 0; i < rooms->size(); ++i) mergeOne(std::move((*rooms)[i]), prints ? (*prints)[i] : 0);
  } else {
    for (const auto& room : record.roomList) mergeOne(room, 0);
  }
  roomsetRooms.store(key);
  if (own) own->rooms.store(key);
}

void UlvicoreSPFleet::updateRoom(ObservableOrganization& organization, ObservableRoomset& roomset,
                                 const ulvicore::Room& record, std::int64_t updateCode) {
  // The caller owns both records; the index holds the organization without owning it.
  OrganizationIndex index(
      std::shared_ptr<ObservableOrganization>(std::shared_ptr<ObservableOrganization>(), &organization), api().url);
  Refs roomsetRooms;
  roomsetRooms.load(roomset.SourceDTO_RoomRefs(), api().url);
  mergeRoom(index, roomsetRooms, record, updateCode);
  roomsetRooms.store(api().url);
  index.rooms.store(api().url);
}

void UlvicoreSPFleet::mergeRoom(OrganizationIndex& index, Refs& roomsetRooms, ulvicore::Room record,
                                std::int64_t updateCode, std::uint64_t print) {
  const std::string& key = api().url;
  ObservableOrganization& organization = *index.organization;
  // The first room in list order whose oid is the record's migration id or its oid: a room first made from
  // the open API under its former identifier is found by the migration id, so one ObservableRoom holds both
  // servers' records.
  std::optional<std::size_t> at;
  for (const auto& id : {record.migrationId, record.oid}) {
    if (!id) continue;
    if (auto it = index.roomAt.find(*id); it != index.roomAt.end() && (!at || it->second < *at)) at = it->second;
  }
  std::shared_ptr<ObservableRoom> room;
  if (at) {
    room = organization.allRooms().peek()[*at];
  } else {
    if (!record.oid) throw std::invalid_argument("the room has no oid");
    room = std::make_shared<ObservableRoom>(targetFleetStore());
    room->setOid(record.oid);
    organization.allRooms().push_back(room);
    index.roomAt.emplace(*record.oid, organization.allRooms().peek().size() - 1);
  }

  // The record may be moved into the store below.
  const std::optional<std::string> oid = record.oid;
  const std::optional<std::string> migrationId = record.migrationId;
  auto addRefs = [&] {
    if (!oid) return;
    roomsetRooms.add(oid);
    roomsetRooms.add(migrationId);
    index.rooms.add(oid);
    index.rooms.add(migrationId);
  };
  // The same text as this syncer's last write to the same room, whose record nobody changed since: merged again it
  // gives the record it holds (the merge takes "incoming, else held" field by field), so it is left as it stands.
  if (print != 0 && oid) {
    if (const auto it = writtenRooms_.find(*oid); it != writtenRooms_.end() && it->second.print == print &&
                                                  it->second.order == room->SourceDTO_Rooms().changeOrder(key) &&
                                                  it->second.room.lock() == room) {
      addRefs();
      return;
    }
  }
  // A room another writer of this source changed while the request was out keeps that record (HeldStamps).
  auto writeRecord = [&] {
    if (const auto* held = room->SourceDTO_Rooms().get(key)) {
      try {
        auto merged = MergeRoom(std::get_if<ulvicore::Room>(held), std::move(record), organization.organizationLabel());
        shareWithOtherSources(*room, key, merged);
        room->SourceDTO_Rooms().set(key, std::move(merged));
      } catch (const std::exception& e) {
        logger().syncerError("Error in sp_ulvicore_fleet", e);
      }
    } else {
      shareWithOtherSources(*room, key, record);
      room->SourceDTO_Rooms().set(key, std::move(record));
    }
  };
  const bool written = HeldStamps::write(answerMerge_ ? answerMerge_->stamps : nullptr, room->SourceDTO_Rooms(), "room",
                                         room->oid().value_or("null"), writeRecord);

  addRefs();
  if (written) room->ucode().set(key, updateCode);
  if (oid) {
    if (written && print != 0) {
      writtenRooms_[*oid] = WrittenRoom{print, room->SourceDTO_Rooms().changeOrder(key), room};
    } else {
      writtenRooms_.erase(*oid);  // merged without a print, or kept for another writer: the next answer is merged
    }
  }
}

ulvicore::Room UlvicoreSPFleet::MergeRoom(const ulvicore::Room* held, ulvicore::Room incoming,
                                          const std::optional<std::string>& organizationLabel) {
  return fleet_merge::mergeRoom(held, std::move(incoming), RoomSource::poll, organizationLabel);
}

// ---- deleted roomsets ----

void UlvicoreSPFleet::_guardedCleanup(const std::vector<std::string>& answerOids, std::size_t answerCount) {
  try {
    const auto current = targetFleetStore()->currentOrganization();
    if (!current) return;
    const auto known = refsOf(current->SourceDTO_RoomsetRefs(), api().url);
    if (!known.empty() && static_cast<double>(answerCount) < kCleanupGuardRatio * static_cast<double>(known.size())) {
      logger().syncer("⚠️ PROTECTION: Réponse API suspecte (" + std::to_string(answerCount) + "/" +
                      std::to_string(known.size()) + " roomsets) - skip cleanup pour éviter la purge");
      return;
    }
    _cleanupDeletedRoomsets(answerOids);
  } catch (const std::exception& e) {
    logger().syncerError("Error in _cleanupDeletedRoomsets", e);
  }
}

void UlvicoreSPFleet::_cleanupDeletedRoomsets(const std::vector<std::string>& answerOids) {
  try {
    const std::string& key = api().url;
    const auto current = targetFleetStore()->currentOrganization();
    if (!current) return;
    if (answerOids.empty()) {
      logger().syncer(
          "⚠️ PROTECTION UlviCore: Réponse API vide - skip cleanup pour éviter les conflits avec OpenAPI");
      return;
    }
    auto known = refsOf(current->SourceDTO_RoomsetRefs(), key);
    std::vector<std::string> candidates;
    for (const auto& id : known)
      if (std::find(answerOids.begin(), answerOids.end(), id) == answerOids.end()) candidates.push_back(id);
    std::size_t removed = 0;
    for (const auto& id : candidates) {
      bool ours = false;
      for (const auto& r : current->dtoRoomsets().peek())
        if (r && r->oid() == id && r->SourceDTO_Roomset().get(key)) ours = true;
      if (!ours) {
        logger().syncer("⚠️ PROTECTION UlviCore: Roomset " + id +
                        " n'appartient pas à cette source - skip cleanup");
        continue;
      }
      // Rooms stay in the organization's pool: a room action awaiting its use case holds its room weakly and
      // finds it still there, or gone with nothing written.
      current->dtoRoomsets().removeWhere([&](const auto& r) { return r && r->oid() == id; });
      known.erase(std::remove(known.begin(), known.end(), id), known.end());
      current->SourceDTO_RoomsetRefs().set(key, known);
      ++removed;
      logger().syncer("🧹 CLEANUP UlviCore: Removed deleted roomset " + id + " from cache (not in API response)");
    }
    if (candidates.empty()) {
      logger().syncer("✅ CLEANUP UlviCore: Aucun roomset à supprimer - synchronisation OK");
    } else {
      logger().syncer("🧹 CLEANUP UlviCore: Removed " + std::to_string(removed) + " deleted roomsets from cache");
    }
  } catch (const std::exception& e) {
    logger().syncerError("Error in _cleanupDeletedRoomsets", e);
  }
}

// ---- organization details and messages ----

std::optional<std::string> UlvicoreSPFleet::_primaryUlviCoreUrl() const {
  const KarvoApp* edition = app();
  if (!edition) return std::nullopt;
  if (edition->enable_API_ulvicoreBrokerEu()) {
    return services_.brokerUrl ? services_.brokerUrl()
                               : AppConfig::read("API_ulvicoreBrokerEu_url", defaults::ulvicoreBrokerEuUrl);
  }
  return edition->API_ulvicoreLogistic_url();
}

base::async::Task<void> UlvicoreSPFleet::_getOrganizationsDetails() {
  try {
    auto details = _loadOrganizationDetails();
    if (api().url == _primaryUlviCoreUrl()) {
      auto messages = _loadMessages();
      co_await details;
      co_await messages;
    } else {
      co_await details;
    }
    auto fleet = targetFleetStore();
    if (!fleet->initialized()) fleet->setInitializationDone();
    logger().syncer("getOrganizations done");
  } catch (const std::exception& e) {
    logger().syncerError("Error in _getOrganizationsDetails: ", e);
  }
}

base::async::Task<void> UlvicoreSPFleet::_loadOrganizationDetails() {
  if (disposed()) {
    // A restart of the syncers (the migration flag the answer just merged flipping, say) disposed this syncer and
    // closed its client while its poll was out: its successor asks for the details itself.
    logger().syncer("sp " + api().url + ": disposed during the poll, organization details left to its successor");
    co_return;
  }
  try {
    // A detail record the event stream changes while this request is out keeps that change.
    HeldStamps stampsAtRequest = HeldStamps::take(*targetFleetStore(), api().url);
    auto call = startRequest([this] { return _coreService->organizationGetText(); });
    auto response = co_await call;
    if (!response.isSuccessful() || !response.body) co_return;
    // Record by record: an organization that does not read keeps its held details, the others are stored.
    auto list = wire::readRecordList<ulvicore::Organization>(*response.body, {"data"});
    for (const auto& line : list.skipped)
      logger().syncerError("Organization details: record left out, its held one kept: ", line);
    for (const auto& line : list.absentFlags) logger().syncerError("Organization details: flag read as absent: ", line);
    const auto& records = list.records;
    logger().syncer("Organization details: " + std::to_string(records.size()) + " records");
    auto fleet = targetFleetStore();
    const std::string& key = api().url;
    for (const auto& record : records) {
      try {
        const std::string label = record.organizationLabel.value_or(std::string());
        std::shared_ptr<ObservableOrganization> organization;
        for (const auto& o : fleet->organizationList().peek())
          if (o && o->organizationLabel() == label) organization = o;
        if (!organization) {
          logger().syncer("🔍SYNCER: ❌ Organization " + label + " NOT FOUND in organizationList - cannot store ErpData");
          continue;
        }
        const auto before = inactivitySeconds(organization->SourceDTO_ErpData().get(key));
        if (!HeldStamps::write(&stampsAtRequest, organization->SourceDTO_ErpData(), "organization details", label,
                               [&] { organization->SourceDTO_ErpData().set(key, record); }))
          continue;
        if (before != inactivitySeconds(&record)) fleet->notifyInactivityConfigChanged();
        logger().syncer("🔍SYNCER: ✅ Stored organization " + label + " in SourceDTO_ErpData[" + key + "]");
      } catch (const std::exception& e) {
        logger().syncerError("Error patching organization: ", e);
      }
    }
  } catch (const std::exception& e) {
    // Cancelled by a dispose: its successor asks for them.
    if (!disposed()) logger().syncerError("Error getting organization details: ", e);
  }
}

base::async::Task<void> UlvicoreSPFleet::_loadMessages() {
  try {
    if (services_.loadMessages) {
      co_await services_.loadMessages();
    } else {
      auto& locator = di::ServiceLocator::current();
      if (!locator.isRegistered<MessageStore>()) co_return;
      auto store = locator.get<MessageStore>();
      co_await store->fetchMessages();
    }
    logger().syncer("got all ULVICore messages");
  } catch (const std::exception& e) {
    logger().syncerError("Error loading messages (endpoint may not be available yet): ", e);
    logger().syncerError("Stack trace: ", "none");
  }
}

// ---- the administrators' fetch of all of an organization's roomsets ----

base::async::Task<AdminRoomsetsFetcherInterface::Outcome> UlvicoreSPFleet::fetchAdminAllRoomsets(
    std::string organizationLabel) {
  if (organizationLabel.empty()) co_return Outcome::noAnswer;
  auto keep = shared_from_this();
  const std::string url = api().url;
  try {
    const auto jwt = http_->jwtFor(url);
    if (!jwt) {
      logger().syncer("UlvicoreSPFleet.fetchAdminAllRoomsets: no JWT for " + url);
      co_return Outcome::noAnswer;
    }
    auto sending = http_->send(
        "GET", url + "/roomset/all-for-org?organizationLabel=" + base::net::encodeQueryValue(organizationLabel), jwt);
    auto response = co_await sending;
    if (response.status == 403) {
      logger().syncer("UlvicoreSPFleet.fetchAdminAllRoomsets: 403 for " + organizationLabel +
                      " — caller is not admin/medAdmin/karvoAdmin");
      co_return Outcome::answered;
    }
    if (response.status == 404 || response.status == 405) {
      logger().syncer("UlvicoreSPFleet.fetchAdminAllRoomsets: endpoint not deployed yet (" +
                      std::to_string(response.status) + ")");
      co_return Outcome::answered;
    }
    if (response.status < 200 || response.status > 299) {
      logger().syncerError("UlvicoreSPFleet.fetchAdminAllRoomsets: HTTP " + std::to_string(response.status));
      co_return Outcome::answered;
    }
    // Every care unit with its rooms (2,000 rooms: some 50 ms to read) is read off the loop; the worker owns the
    // text and touches nothing else.
    struct Decoded {
      std::vector<ulvicore::Roomset> roomsets;
      std::vector<std::string> failures;
    };
    auto decoding = base::async::runInBackground(
        [text = std::move(response.body), organizationLabel] {
          Decoded out;
          const base::json::Json body = base::json::parseJsonLenient(text);
          const auto data = body.is_object() ? body.find("data") : body.end();
          if (!body.is_object() || data == body.end() || !data->is_array()) return out;
          for (const auto& element : *data) {
            if (!element.is_object()) continue;
            try {
              auto roomset = ulvicore::Roomset::fromJson(element);
              if (!roomset.label || !roomset.organizationLabel) continue;
              if (*roomset.organizationLabel == organizationLabel) out.roomsets.push_back(std::move(roomset));
            } catch (const std::exception& e) {
              out.failures.emplace_back(e.what());
            }
          }
          return out;
        },
        scheduler());
    const auto decoded = co_await decoding;
    for (const auto& failure : decoded.failures)
      logger().syncerError("UlvicoreSPFleet.fetchAdminAllRoomsets: parse failure", failure, "none");
    // One batch for the answer: the views over the care units recompute once, not once per care unit.
    base::rx::action("UlvicoreSPFleet.fetchAdminAllRoomsets", [&] {
      for (const auto& roomset : decoded.roomsets) {
        try {
          updateOrganization(roomset, kAdminFetchUpdateCode);
        } catch (const std::exception& e) {
          logger().syncerError("UlvicoreSPFleet.fetchAdminAllRoomsets: parse failure", e, "none");
        }
      }
    });
  } catch (const std::exception& e) {
    // No answer came (the transport failed): the hydrator asks again next time.
    logger().syncerError("UlvicoreSPFleet.fetchAdminAllRoomsets: failed", e, "none");
    co_return Outcome::noAnswer;
  }
  co_return Outcome::answered;
}

}  // namespace ulvi::syncer
