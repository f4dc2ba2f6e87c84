#include "ulvi_common/domain/entity/customization/customization_status.h"

#include <algorithm>
#include <chrono>
#include <set>
#include <stdexcept>

#include "base/i18n/local_time.h"
#include "ulvi_common/domain/entity/json_table.h"

namespace ulvi {

namespace {

using CS = CustomizationStatus;
using Implementation = CustomizationInstallationRequestImplementation;

const JsonTable<CS>& customizationStatusTable() {
  static const JsonTable<CS> t(
      "CustomizationStatus", JsonAbsent::writeNull,
      {{{"oid"}, &CS::oid},
       {{"name"}, &CS::name},
       {{"organizationLabel"}, &CS::organizationLabel},
       {{"data"}, &CS::data},
       {{"hash"}, &CS::hash},
       {{"type"}, &CS::type, codec::wholeNumber()},
       {{"createdAt"}, &CS::createdAt, codec::lenientDateTime()},
       {{"createdByOid"}, &CS::createdByOid},
       {{"events", "Events"}, &CS::events},
       {{"requests", "Requests"}, &CS::requests, codec::objectEntities<CustomizationRequest>()},
       {{"implementations", "Implementations"}, &CS::implementations, codec::objectEntities<Implementation>()}});
  return t;
}

// Microseconds since the epoch of the instant a time denotes; a local time is placed in the machine's zone.
// A missing time is year 0, before anything the servers send.
std::int64_t instantOf(const std::optional<wire::DateTime>& t) {
  static const std::int64_t kYearZero = wire::dateTimeOf(wire::CivilTime{.year = 0}, true).micros;
  if (!t) return kYearZero;
  if (t->utc) return t->micros;
  const wire::CivilTime c = wire::civilTimeOf(*t);
  try {
    const auto instant = base::i18n::fromLocal(static_cast<int>(c.year), c.month, c.day, c.hour, c.minute, c.second);
    return std::chrono::duration_cast<std::chrono::microseconds>(instant.time_since_epoch()).count() + c.micro;
  } catch (const std::exception&) {
    return t->micros;  // outside the years the zone database covers: the wall time is close enough
  }
}

bool hasText(const std::optional<std::string>& s) { return s && !s->empty(); }

}  // namespace

CS CS::fromJson(const Json& json) { return customizationStatusTable().read(json); }

Json CS::toJson() const { return customizationStatusTable().write(*this); }

std::string CS::toString() const {
  return "CustomizationStatus(oid: " + oid + ", name: " + name + ", organizationLabel: " + organizationLabel +
         ", type: " + (type ? std::to_string(*type) : std::string("null")) +
         ", events: " + std::to_string(events ? events->size() : 0) + ")";
}

std::optional<CustomizationRequest> CS::latestActiveRequest() const {
  if (!requests || requests->empty()) return std::nullopt;
  std::vector<const CustomizationRequest*> candidates;
  for (const auto& r : *requests) {
    if (r.status != 4) candidates.push_back(&r);
  }
  if (candidates.empty()) {
    for (const auto& r : *requests) candidates.push_back(&r);
  }
  const auto newest = std::max_element(candidates.begin(), candidates.end(), [](const auto* a, const auto* b) {
    return instantOf(a->createdAt) < instantOf(b->createdAt);  // the first of equal times wins
  });
  return **newest;
}

std::vector<Implementation> CS::implementationsForLatestRequest() const {
  std::vector<Implementation> out;
  if (!implementations || implementations->empty()) return out;
  const auto latest = latestActiveRequest();
  if (!latest || !latest->id) return out;
  for (const auto& i : *implementations) {
    if (i.customizationInstallationRequestId == *latest->id) out.push_back(i);
  }
  return out;
}

int CS::implementationsPending() const {
  const auto list = implementationsForLatestRequest();
  return static_cast<int>(std::count_if(list.begin(), list.end(), [](const auto& i) { return i.isPending(); }));
}

int CS::implementationsFailed() const {
  const auto list = implementationsForLatestRequest();
  return static_cast<int>(std::count_if(list.begin(), list.end(), [](const auto& i) { return i.isFailed(); }));
}

int CS::implementationsDone() const {
  if (!implementations) return 0;
  std::vector<const Implementation*> latestPerRoom;
  for (const auto& i : *implementations) {
    if (!i.roomId) continue;
    auto kept = std::find_if(latestPerRoom.begin(), latestPerRoom.end(),
                             [&](const Implementation* k) { return k->roomId == i.roomId; });
    if (kept == latestPerRoom.end()) {
      latestPerRoom.push_back(&i);
    } else if (instantOf(i.lastStatusChange) > instantOf((*kept)->lastStatusChange)) {
      *kept = &i;
    }
  }
  return static_cast<int>(
      std::count_if(latestPerRoom.begin(), latestPerRoom.end(), [](const Implementation* i) { return i->isDone(); }));
}

std::vector<std::string> CS::staleRoomIds() const {
  std::vector<std::string> out;
  if (!implementations || !hasText(hash)) return out;
  std::vector<const Implementation*> done;
  for (const auto& i : *implementations) {
    if (i.isDone() && i.roomId) done.push_back(&i);
  }
  std::stable_sort(done.begin(), done.end(), [](const Implementation* a, const Implementation* b) {
    return instantOf(a->lastStatusChange) > instantOf(b->lastStatusChange);
  });
  std::set<std::string> seen;
  for (const Implementation* i : done) {
    if (!seen.insert(*i->roomId).second) continue;
    if (hasText(i->customizationHash) && *i->customizationHash != *hash) out.push_back(*i->roomId);
  }
  return out;
}

std::optional<Implementation> CS::lastDoneForRoom(std::string_view roomId) const {
  if (!implementations) return std::nullopt;
  const Implementation* best = nullptr;
  for (const auto& i : *implementations) {
    if (!i.isDone() || !i.roomId || *i.roomId != roomId) continue;
    if (best == nullptr || instantOf(i.lastStatusChange) > instantOf(best->lastStatusChange)) best = &i;
  }
  return best ? std::optional<Implementation>(*best) : std::nullopt;
}

std::optional<Implementation> CS::lastFreshDoneForRoom(std::string_view roomId) const {
  auto last = lastDoneForRoom(roomId);
  if (!last || !hasText(hash) || !hasText(last->customizationHash) || *last->customizationHash == *hash) return last;
  return std::nullopt;
}

std::vector<Implementation> CS::pendingForRoom(std::string_view roomId) const {
  std::vector<Implementation> out;
  if (!implementations) return out;
  for (const auto& i : *implementations) {
    if (i.isPending() && i.roomId && *i.roomId == roomId) out.push_back(i);
  }
  return out;
}

}  // namespace ulvi
