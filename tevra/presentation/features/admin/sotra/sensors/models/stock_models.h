#pragma once

// The stock care units of an organization as the broker's GET /roomset/all-for-org lists them: care units
// (roomsets) with their rooms, one room per sensor. Plain values; the reader is pure.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tevra::admin::sotra {

struct StockSensorDto {
  std::string oid;  // empty when the server gives none
  std::optional<std::string> label;
  std::optional<std::string> serial;
  std::optional<std::string> hostname;
  friend bool operator==(const StockSensorDto&, const StockSensorDto&) = default;
};

struct StockRoomsetDto {
  std::string oid;
  std::string label;
  std::vector<StockSensorDto> sensors;
  friend bool operator==(const StockRoomsetDto&, const StockRoomsetDto&) = default;
};

// The care units of a 2xx answer's body in the answer's order, or none when its "data" member is not a list.
// Throws std::runtime_error when the body is not a JSON object or a member read has the wrong kind (a
// non-text "serial", a "roomList" that is not a list); elements that are not objects, and care units without
// identifier or label, are skipped.
std::optional<std::vector<StockRoomsetDto>> parseStockRoomsetsAnswer(std::string_view body);

// A stock care unit's label starts with "_".
bool isStockRoomsetLabel(std::string_view label);

}  // namespace tevra::admin::sotra
