#include "tests/support/demo/demo_stock.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "tests/support/demo/demo_wire.h"

namespace tevra::demo {
namespace {

using base::json::Json;

constexpr const char* kToInstall = "_To Install";
constexpr const char* kSensorType = "sotra-v3";

std::string hostnameOf(const std::string& serial) {
  std::string out = "sotra-" + serial;
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

// A room record as all-for-org lists it: the core record with the sensor's serial and host name beside it.
Json roomJson(DemoState& state, const DemoRoom& room) {
  Json out = coreRoom(state, room).toJson();
  out["serial"] = room.serialNumber;
  out["hostname"] = hostnameOf(room.serialNumber);
  return out;
}

Json step(const std::string& key, const std::string& label, const char* status,
          std::optional<std::string> detail = std::nullopt) {
  Json out = {{"key", key}, {"label", label}, {"status", status}};
  if (detail) out["detail"] = *detail;
  return out;
}

DemoStock::Answer stockFailure(int status, const std::string& message) {
  return DemoStock::Answer{status, Json{{"status", status}, {"message", message}, {"code", status}}, {}, {}};
}

}  // namespace

DemoStock::DemoStock(std::uint32_t seed, std::int64_t nowMicros) {
  // Its own generator: the MAC addresses of the stock, nothing of the state's.
  std::uint64_t s = 0x5EED5700C0FFEEull ^ seed;
  auto next = [&s] {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return s;
  };
  for (const auto& [org, letter] : {std::pair{"horizon", "H"}, std::pair{"tilleuls", "T"}}) {
    for (const auto& [label, count, series] : {std::tuple{kToInstall, 4, 1}, std::tuple{"_Retour SAV", 1, 2}}) {
      DemoStockUnit unit;
      unit.oid = std::string("stock-") + letter + "-" + std::to_string(series);
      unit.label = label;
      unit.organizationLabel = org;
      for (int i = 1; i <= count; ++i) {
        char serial[32];
        std::snprintf(serial, sizeof serial, "SOT-%s-%02d%02d", letter, series, i);
        char mac[24];
        const auto bits = next();
        std::snprintf(mac, sizeof mac, "F4:3B:%02X:%02X:%02X:%02X", static_cast<unsigned>(bits & 0xFF),
                      static_cast<unsigned>((bits >> 8) & 0xFF), static_cast<unsigned>((bits >> 16) & 0xFF),
                      static_cast<unsigned>((bits >> 24) & 0xFF));
        DemoRoom sensor;
        sensor.oid = "stock-room-" + std::string(serial);
        sensor.label = serial;
        sensor.roomsetOid = unit.oid;
        sensor.organizationLabel = org;
        sensor.position = i;
        // Two of the four sensors waiting to be installed are already on line.
        sensor.condition = series == 1 && i <= 2 ? Condition::sleeping : Condition::offline;
        sensor.macAddress = mac;
        sensor.serialNumber = serial;
        sensor.conditionSince = nowMicros;
        unit.sensors.push_back(std::move(sensor));
      }
      units.push_back(std::move(unit));
    }
  }
}

const DemoStockUnit* DemoStock::unit(const std::string& oid) const {
  for (const auto& u : units)
    if (u.oid == oid) return &u;
  return nullptr;
}

DemoStockUnit* DemoStock::unitNamed(const std::string& organizationLabel, const std::string& label) {
  for (auto& u : units)
    if (u.organizationLabel == organizationLabel && u.label == label) return &u;
  return nullptr;
}

std::optional<std::pair<DemoStockUnit*, std::size_t>> DemoStock::findSensor(const std::string& organizationLabel,
                                                                            const std::string& serial,
                                                                            const std::string& oid) {
  for (auto& u : units) {
    if (!organizationLabel.empty() && u.organizationLabel != organizationLabel) continue;
    for (std::size_t i = 0; i < u.sensors.size(); ++i) {
      if ((!serial.empty() && u.sensors[i].serialNumber == serial) || (!oid.empty() && u.sensors[i].oid == oid))
        return std::pair{&u, i};
    }
  }
  return std::nullopt;
}

DemoStock::Answer DemoStock::allForOrg(DemoState& state, const std::string& organizationLabel) {
  Json data = Json::array();
  for (const auto* rs : state.roomsetsOf(organizationLabel)) {
    Json unit = coreRoomset(state, *rs).toJson();
    Json rooms = Json::array();
    for (const auto& oid : rs->roomOids)
      if (const DemoRoom* r = state.room(oid)) rooms.push_back(roomJson(state, *r));
    unit["roomList"] = std::move(rooms);
    data.push_back(std::move(unit));
  }
  for (const auto& u : units) {
    if (u.organizationLabel != organizationLabel) continue;
    ulvicore::Roomset record;
    record.oid = u.oid;
    record.label = u.label;
    record.organizationLabel = u.organizationLabel;
    record.timezone = "Europe/Brussels";
    Json unit = record.toJson();
    Json rooms = Json::array();
    for (const auto& sensor : u.sensors) rooms.push_back(roomJson(state, sensor));
    unit["roomList"] = std::move(rooms);
    data.push_back(std::move(unit));
  }
  return Answer{200, Json{{"data", std::move(data)}, {"status", 200}}, {}, {}};
}

DemoStock::Answer DemoStock::resolve(const DemoState& state, const std::string& serial) const {
  for (const auto& u : units)
    for (const auto& sensor : u.sensors)
      if (sensor.serialNumber == serial)
        return Answer{
            200,
            Json{{"serial", serial}, {"valid", true}, {"inStock", true}, {"type", kSensorType}, {"productId", 7}},
            {},
            {}};
  for (const auto& [oid, room] : state.rooms)
    if (room.serialNumber == serial)
      return Answer{200,
                    Json{{"serial", serial},
                         {"valid", false},
                         {"inStock", false},
                         {"reason", "not_in_stock"},
                         {"type", kSensorType}},
                    {},
                    {}};
  return Answer{200, Json{{"serial", serial}, {"valid", false}, {"reason", "not_found"}}, {}, {}};
}

DemoStock::Answer DemoStock::replace(DemoState& state, DemoRoom& room, DemoStockUnit& unit, std::size_t index,
                                     std::int64_t nowMicros) {
  DemoRoom incoming = unit.sensors[index];
  unit.sensors.erase(unit.sensors.begin() + static_cast<std::ptrdiff_t>(index));
  DemoRoom retired;
  retired.oid = "stock-room-" + room.serialNumber + "-" + std::to_string(++counter_);
  retired.label = room.serialNumber;
  retired.organizationLabel = room.organizationLabel;
  retired.condition = Condition::offline;
  retired.macAddress = room.macAddress;
  retired.serialNumber = room.serialNumber;
  retired.conditionSince = nowMicros;
  DemoStockUnit* toInstall = unitNamed(room.organizationLabel, kToInstall);
  if (!toInstall) toInstall = &unit;
  retired.roomsetOid = toInstall->oid;
  retired.position = static_cast<std::int64_t>(toInstall->sensors.size()) + 1;
  toInstall->sensors.push_back(retired);
  // The room keeps its place, label and resident; the stock sensor's hardware answers for it now.
  room.serialNumber = incoming.serialNumber;
  room.macAddress = incoming.macAddress;
  room.externalId.clear();
  room.condition = Condition::setup;
  room.conditionSince = nowMicros;
  state.touch(room);
  Json steps = Json::array({step("resolve", "Stock sensor found", "ok", incoming.serialNumber),
                            step("install", "Installed in " + room.label, "ok"),
                            step("retire", "Old sensor sent to " + toInstall->label, "ok", retired.serialNumber),
                            step("wifi", "Wi-Fi configuration delivered", "skipped", "No configuration to deliver")});
  return Answer{200, Json{{"overall", "ok"}, {"steps", std::move(steps)}}, {room.oid}, {room.roomsetOid}};
}

DemoStock::Answer DemoStock::swap(DemoState& state, const std::string& roomOid, const std::string& newSerial,
                                  std::int64_t nowMicros) {
  DemoRoom* room = state.room(roomOid);
  if (!room) return stockFailure(404, "no such room");
  auto found = findSensor(room->organizationLabel, newSerial, "");
  if (!found) {
    const auto verdict = resolve(state, newSerial).body;
    const std::string reason = verdict.value("reason", std::string("not_found"));
    return Answer{200,
                  Json{{"overall", "error"},
                       {"error", reason},
                       {"steps", Json::array({step("resolve", "Stock sensor found", "error", reason)})}},
                  {},
                  {}};
  }
  return replace(state, *room, *found->first, found->second, nowMicros);
}

DemoStock::Answer DemoStock::swapLocal(DemoState& state, const std::string& roomOid,
                                       const std::string& replacementRoomOid, std::int64_t nowMicros) {
  DemoRoom* room = state.room(roomOid);
  if (!room) return stockFailure(404, "no such room");
  auto found = findSensor(room->organizationLabel, "", replacementRoomOid);
  if (!found) return stockFailure(404, "no such stock room");
  return replace(state, *room, *found->first, found->second, nowMicros);
}

DemoStock::Answer DemoStock::addFromStock(DemoState& state, const std::string& roomsetOid,
                                          const std::vector<std::string>& serials, std::int64_t nowMicros) {
  DemoRoomset* rs = state.roomset(roomsetOid);
  if (!rs) {
    for (auto& u : units)
      if (u.oid == roomsetOid) return addToStockUnit(state, u, serials);
    return stockFailure(404, "no such roomset");
  }
  Answer out;
  Json items = Json::array();
  std::size_t added = 0;
  for (const auto& serial : serials) {
    auto found = findSensor(rs->organizationLabel, serial, "");
    if (!found) {
      const std::string reason = resolve(state, serial).body.value("reason", std::string("not_found"));
      items.push_back(Json{{"serial", serial},
                           {"status", "error"},
                           {"steps", Json::array({step("resolve", "Stock sensor found", "error", reason)})}});
      continue;
    }
    DemoRoom room = found->first->sensors[found->second];
    found->first->sensors.erase(found->first->sensors.begin() + static_cast<std::ptrdiff_t>(found->second));
    room.oid = state.newOid("room");
    room.roomsetOid = rs->oid;
    room.position = static_cast<std::int64_t>(rs->roomOids.size());
    room.condition = Condition::setup;
    room.conditionSince = nowMicros;
    rs->roomOids.push_back(room.oid);
    state.rooms.emplace(room.oid, room);
    out.changedRooms.push_back(room.oid);
    ++added;
    items.push_back(Json{{"serial", serial},
                         {"status", "ok"},
                         {"steps", Json::array({step("resolve", "Stock sensor found", "ok"),
                                                step("move", "Added to " + rs->label, "ok")})}});
  }
  const char* overall = added == serials.size() && added > 0 ? "ok" : added > 0 ? "partial" : "error";
  out.body = Json{{"overall", overall}, {"items", std::move(items)}};
  if (added > 0) out.changedRoomsets.push_back(rs->oid);
  return out;
}

// Into an organization's stock unit ("_To Install"): its sensors waiting in another of its stock units (an
// after-sales return put back in the installation stock).
DemoStock::Answer DemoStock::addToStockUnit(const DemoState& state, DemoStockUnit& target,
                                            const std::vector<std::string>& serials) {
  Json items = Json::array();
  std::size_t added = 0;
  for (const auto& serial : serials) {
    auto found = findSensor(target.organizationLabel, serial, "");
    if (!found || found->first == &target) {
      const std::string reason =
          found ? std::string("already_there") : resolve(state, serial).body.value("reason", std::string("not_found"));
      items.push_back(Json{{"serial", serial},
                           {"status", "error"},
                           {"steps", Json::array({step("resolve", "Stock sensor found", "error", reason)})}});
      continue;
    }
    DemoRoom sensor = found->first->sensors[found->second];
    found->first->sensors.erase(found->first->sensors.begin() + static_cast<std::ptrdiff_t>(found->second));
    sensor.roomsetOid = target.oid;
    sensor.position = static_cast<std::int64_t>(target.sensors.size()) + 1;
    target.sensors.push_back(std::move(sensor));
    ++added;
    items.push_back(Json{{"serial", serial},
                         {"status", "ok"},
                         {"steps", Json::array({step("resolve", "Stock sensor found", "ok"),
                                                step("move", "Added to " + target.label, "ok")})}});
  }
  const char* overall = added == serials.size() && added > 0 ? "ok" : added > 0 ? "partial" : "error";
  Answer out;
  out.body = Json{{"overall", overall}, {"items", std::move(items)}};
  return out;
}

DemoStock::Answer DemoStock::pendingOrders(const DemoState& state, const std::string& roomsetOid) const {
  Json orders = Json::array();
  const DemoRoomset* rs = state.roomset(roomsetOid);
  const DemoStockUnit* stockUnit = unit(roomsetOid);
  // Horizon's installation stock waits for a delivery of two sensors too.
  if (stockUnit && stockUnit->organizationLabel == "horizon" && stockUnit->label == kToInstall) {
    orders.push_back(
        Json{{"origin", "SO-2026-021"},
             {"scheduledDate", "2026-02-16T08:00:00Z"},
             {"lines", Json::array({Json{{"productId", 7}, {"typeLabel", "Sotra v3"}, {"quantity", 2}}})}});
  }
  if (rs && rs->organizationLabel == "horizon" && rs->label == "Bloc C") {
    orders.push_back(
        Json{{"origin", "SO-2026-014"},
             {"scheduledDate", "2026-03-09T08:00:00Z"},
             {"lines", Json::array({Json{{"productId", 7}, {"typeLabel", "Sotra v3"}, {"quantity", 3}}})}});
  }
  return Answer{200, Json{{"orders", std::move(orders)}}, {}, {}};
}

std::optional<DemoStock::Answer> DemoStock::moveRoom(DemoState& state, const std::string& roomOid,
                                                     const std::string& roomsetOid,
                                                     const std::optional<std::string>& label, std::int64_t nowMicros) {
  // A stock sensor into a care unit of its organization.
  if (auto found = findSensor("", "", roomOid)) {
    DemoRoomset* rs = state.roomset(roomsetOid);
    if (!rs || rs->organizationLabel != found->first->organizationLabel) return stockFailure(404, "no such roomset");
    DemoRoom room = found->first->sensors[found->second];
    found->first->sensors.erase(found->first->sensors.begin() + static_cast<std::ptrdiff_t>(found->second));
    if (label) room.label = *label;
    room.roomsetOid = rs->oid;
    room.position = static_cast<std::int64_t>(rs->roomOids.size());
    room.condition = Condition::setup;
    room.conditionSince = nowMicros;
    rs->roomOids.push_back(room.oid);
    DemoRoom& placed = state.rooms.emplace(room.oid, room).first->second;
    return Answer{200, Json{{"data", coreRoom(state, placed).toJson()}, {"status", 200}}, {room.oid}, {rs->oid}};
  }
  // A room of the state into a stock unit.
  DemoStockUnit* target = nullptr;
  for (auto& u : units)
    if (u.oid == roomsetOid) target = &u;
  if (!target) return std::nullopt;
  DemoRoom* room = state.room(roomOid);
  if (!room || room->organizationLabel != target->organizationLabel) return stockFailure(404, "no such room");
  DemoRoom moved = *room;
  const std::string from = moved.roomsetOid;
  if (DemoRoomset* old = state.roomset(from)) std::erase(old->roomOids, moved.oid);
  state.rooms.erase(moved.oid);
  if (label) moved.label = *label;
  moved.roomsetOid = target->oid;
  moved.position = static_cast<std::int64_t>(target->sensors.size()) + 1;
  moved.alertId.reset();
  moved.condition = Condition::offline;
  moved.conditionSince = nowMicros;
  target->sensors.push_back(moved);
  return Answer{200, Json{{"data", coreRoom(state, moved).toJson()}, {"status", 200}}, {}, {from}};
}

}  // namespace tevra::demo
