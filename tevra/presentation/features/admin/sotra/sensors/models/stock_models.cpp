#include "tevra/presentation/features/admin/sotra/sensors/models/stock_models.h"

#include <stdexcept>

#include "base/json/json.h"

namespace tevra::admin::sotra {
namespace {

using base::json::Json;

std::optional<std::string> text(const Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) throw std::runtime_error(std::string("\"") + key + "\" is not a text");
  return it->get<std::string>();
}

}  // namespace

bool isStockRoomsetLabel(std::string_view label) { return !label.empty() && label.front() == '_'; }

std::optional<std::vector<StockRoomsetDto>> parseStockRoomsetsAnswer(std::string_view body) {
  const Json answer = base::json::parseJsonLenient(body);  // the program's one bounded parse
  if (!answer.is_object()) throw std::runtime_error("the answer is not a JSON object");
  const auto data = answer.find("data");
  if (data == answer.end() || !data->is_array()) return std::nullopt;
  std::vector<StockRoomsetDto> out;
  for (const auto& element : *data) {
    if (!element.is_object()) continue;
    auto oid = text(element, "oid");
    if (!oid) oid = text(element, "id");
    const auto label = text(element, "label");
    StockRoomsetDto roomset;
    const auto rooms = element.find("roomList");
    if (rooms != element.end() && !rooms->is_null()) {
      if (!rooms->is_array()) throw std::runtime_error("\"roomList\" is not a list");
      for (const auto& room : *rooms) {
        if (!room.is_object()) continue;
        StockSensorDto sensor;
        auto roomOid = text(room, "oid");
        if (!roomOid) roomOid = text(room, "id");
        sensor.oid = roomOid.value_or("");
        sensor.label = text(room, "label");
        sensor.serial = text(room, "serial");
        sensor.hostname = text(room, "hostname");
        roomset.sensors.push_back(std::move(sensor));
      }
    }
    if (!oid || !label) continue;
    roomset.oid = *oid;
    roomset.label = *label;
    out.push_back(std::move(roomset));
  }
  return out;
}

}  // namespace tevra::admin::sotra
