#pragma once

// The demonstration's Sotra stock: for "horizon" and "tilleuls", a care unit "_To Install" holding four
// sensors (two of them online) and "_Retour SAV" holding one, drawn from a generator of their own so the
// fixture's rooms, users and alerts stay what they were. Stock units are served only by the administrators'
// GET /roomset/all-for-org and the Sotra endpoints, so the poll, the kiosk grid and the fault suite see the
// fixture as before; a swap or an add moves sensors between the stock and the rooms of the state.
//
// Serials (README): horizon SOT-H-0101 … SOT-H-0104 (the first two online) in "_To Install", SOT-H-0201 in
// "_Retour SAV"; tilleuls SOT-T-0101 … SOT-T-0104 and SOT-T-0201 likewise. Horizon's "Bloc C" has one pending
// order, "SO-2026-014", of three sensors.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json/json.h"
#include "tests/support/demo/demo_state.h"

namespace tevra::demo {

struct DemoStockUnit {
  std::string oid;
  std::string label;
  std::string organizationLabel;
  std::vector<DemoRoom> sensors;  // one room per sensor, as the server keeps stock
};

class DemoStock {
 public:
  DemoStock(std::uint32_t seed, std::int64_t nowMicros);

  // An answer, and the state's rooms and roomsets whose content changed (for the event streams).
  struct Answer {
    int status = 200;
    base::json::Json body;
    std::vector<std::string> changedRooms;
    std::vector<std::string> changedRoomsets;
  };

  // Every care unit of the organization with its rooms, then its stock units ({"data": [...]}).
  Answer allForOrg(DemoState& state, const std::string& organizationLabel);
  Answer resolve(const DemoState& state, const std::string& serial) const;
  // The stock sensor takes the room's place and label; the room's old sensor goes to "_To Install".
  Answer swap(DemoState& state, const std::string& roomOid, const std::string& newSerial, std::int64_t nowMicros);
  Answer swapLocal(DemoState& state, const std::string& roomOid, const std::string& replacementRoomOid,
                   std::int64_t nowMicros);
  // One new room per accepted serial (into a stock unit: the sensor moved from another of the organization's
  // stock units); "partial" when some were refused, "error" when all were.
  Answer addFromStock(DemoState& state, const std::string& roomsetOid, const std::vector<std::string>& serials,
                      std::int64_t nowMicros);
  Answer pendingOrders(const DemoState& state, const std::string& roomsetOid) const;
  Answer addToStockUnit(const DemoState& state, DemoStockUnit& target, const std::vector<std::string>& serials);
  // POST /room for a stock sensor moved into a care unit, or for a room moved into a stock unit (the
  // two-move swap of clients that cannot swap in one request); none when neither side is stock.
  std::optional<Answer> moveRoom(DemoState& state, const std::string& roomOid, const std::string& roomsetOid,
                                 const std::optional<std::string>& label, std::int64_t nowMicros);

  // The organization a stock unit belongs to, when `oid` names one.
  const DemoStockUnit* unit(const std::string& oid) const;
  std::vector<DemoStockUnit> units;

 private:
  DemoStockUnit* unitNamed(const std::string& organizationLabel, const std::string& label);
  // The unit and index of a stock sensor by serial or room oid, within an organization ("" for any).
  std::optional<std::pair<DemoStockUnit*, std::size_t>> findSensor(const std::string& organizationLabel,
                                                                   const std::string& serial, const std::string& oid);
  Answer replace(DemoState& state, DemoRoom& room, DemoStockUnit& unit, std::size_t index, std::int64_t nowMicros);

  std::uint64_t counter_ = 0;
};

}  // namespace tevra::demo
