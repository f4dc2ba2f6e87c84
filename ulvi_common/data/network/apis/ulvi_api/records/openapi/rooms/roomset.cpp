#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/rooms/roomset.h"

#include <array>
#include <stdexcept>
#include <string>
#include <string_view>

#include "base/json/json.h"
#include "base/json/json_dom.h"
#include "ulvi_common/data/network/wire/copy_with.h"
#include "ulvi_common/data/network/wire/dom_value.h"
#include "ulvi_common/data/network/wire/record_definition.h"
#include "ulvi_common/utils/response_helpers.h"

namespace openapi {

using Put = PutRoomsetCreateRequest;

ULVI_WIRE_FIELD_LIST(PutRoomsetCreateRequest, OPENAPI_ROOMSET_MEMBERS)
ULVI_WIRE_COPY_WITH(PutRoomsetCreateRequest, OPENAPI_ROOMSET_MEMBERS)

Put Put::fromJsonWithTimeRangeRepair(base::json::Json roomset) {
  try {
    ulvi::fixRoomSensorSettingsTimeRanges(roomset);
  } catch (const std::invalid_argument& e) {
    throw ulvi::wire::ReadError(wireSchema().name(), "roomList", e.what());
  }
  return fromJson(roomset);
}

namespace {

using simdjson::dom::element;

// The value a Json built from this object would hold for `key`: the last one given; none when absent or null.
bool memberOf(simdjson::dom::object object, std::string_view key, element& out) {
  bool found = false;
  for (auto [k, v] : object) {
    if (k == key) {
      out = v;
      found = true;
    }
  }
  return found && !out.is_null();
}

// Walks the roomset as ulvi::fixRoomSensorSettingsTimeRanges walks its Json, with the same checks and the same
// messages (std::invalid_argument). What the repair then changes, the reader does itself: it drops the keys the
// repair drops, and reads a missing number of a range as 0 (DefaultsForMissingMembers).
void checkTimeRangeShapes(element roomset) {
  if (roomset.is_null()) return;
  simdjson::dom::object object;
  if (roomset.get(object)) throw std::invalid_argument("answer is not an object");
  element roomList;
  if (!memberOf(object, "roomList", roomList)) return;
  simdjson::dom::array rooms;
  if (roomList.get(rooms)) throw std::invalid_argument("roomList is not a list");

  static constexpr std::array<std::string_view, 4> kRangeKeys{"bedExitTimeRanges", "longTermMissingTimeRanges",
                                                              "noBedReturnTimeRanges", "wanderingTimeRanges"};
  for (element room : rooms) {
    simdjson::dom::object roomObject;
    if (room.get(roomObject)) throw std::invalid_argument("a room of roomList is not an object");
    element sensor;
    if (!memberOf(roomObject, "sensor", sensor)) continue;
    simdjson::dom::object sensorObject;
    if (sensor.get(sensorObject)) throw std::invalid_argument("a room's sensor is not an object");
    element settings;
    if (!memberOf(sensorObject, "settings", settings)) continue;
    simdjson::dom::object settingsObject;
    if (settings.get(settingsObject)) throw std::invalid_argument("a sensor's settings are not an object");
    for (auto key : kRangeKeys) {
      element ranges;
      if (!memberOf(settingsObject, key, ranges)) continue;
      simdjson::dom::array list;
      if (ranges.get(list)) throw std::invalid_argument(std::string(key) + " is not a list");
      for (element range : list) {
        if (!range.is_object()) throw std::invalid_argument(std::string(key) + " holds something else than a range");
      }
    }
  }
}

}  // namespace

Put Put::fromDomWithTimeRangeRepair(const ulvi::wire::DomValue& roomset) {
  try {
    checkTimeRangeShapes(roomset.element);
  } catch (const std::invalid_argument& e) {
    throw ulvi::wire::ReadError(wireSchema().name(), "roomList", e.what());
  }
  // In a roomset, ranges appear only where the repair rebuilds them (roomList[].sensor.settings).
  const ulvi::wire::DefaultsForMissingMembers zeroes(RoomSensorSettings::TimeRangeItem::wireSchema());
  Put out{};
  ulvi::wire::readDomRecord(wireSchema(), roomset, &out);
  return out;
}

Put Put::fromTextWithTimeRangeRepair(std::string_view text) {
  base::json::ParsedJson parsed(text);
  if (parsed.hasDom()) return fromDomWithTimeRangeRepair(ulvi::wire::DomValue{parsed.dom()});
  return fromJsonWithTimeRangeRepair(parsed.takeJson());
}

}  // namespace openapi
