// The short-poll answer's decoding: simdjson's DOM read record by record, a roomset or room that does not read
// left out with its path. Kept apart from the poll loop so that only this file parses simdjson.
#include <cstddef>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json/json.h"
#include "base/json/json_dom.h"
#include "ulvi_common/api/syncer/sp/fleet/ulvicore_fleet_answer.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/room.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/roomset.h"
#include "ulvi_common/data/network/wire/dom_value.h"
#include "ulvi_common/data/network/wire/read_error.h"
#include "ulvi_common/data/network/wire/schema.h"

namespace ulvi::syncer {
namespace {

using base::json::Json;

void skip(UlvicoreFleetAnswer& out, const std::string& path, const std::exception& e) {
  if (const auto* r = dynamic_cast<const wire::ReadError*>(&e)) {
    out.skipped.push_back(path + (r->path().empty() ? "" : (r->path().front() == '[' ? "" : ".") + r->path()) + ": " +
                          r->problem());
  } else {
    out.skipped.push_back(path + ": " + e.what());
  }
}

// A roomset element whose whole record did not read: its own members without the rooms, then each room on its
// own, so that one bad value costs one room (or, when it is the roomset's own, that roomset), not the answer.
void readRoomsetPiecewise(const Json& element, const std::string& path, UlvicoreFleetAnswer& out) {
  std::optional<std::string> oid;
  std::optional<std::string> label;
  if (element.is_object()) {
    if (const auto it = element.find("oid"); it != element.end() && it->is_string()) oid = it->get<std::string>();
    if (const auto it = element.find("label"); it != element.end() && it->is_string()) label = it->get<std::string>();
  }
  auto skipRoomset = [&](const std::exception& e) {
    skip(out, path, e);
    if (label) out.skippedRoomsetLabels.push_back(*label);
    if (oid) {
      out.skippedRoomsetOids.push_back(*oid);
    } else {
      out.skippedWithoutOid = true;
    }
  };
  if (!element.is_object()) {
    skipRoomset(wire::ReadError(std::string("expected an object, got ") + element.type_name()));
    return;
  }
  Json own = element;
  Json rooms = Json::array();
  if (const auto it = own.find("roomList"); it != own.end()) {
    rooms = std::move(*it);
    own.erase(it);
  }
  ulvicore::Roomset roomset;
  try {
    roomset = ulvicore::Roomset::fromJson(own);
    if (!rooms.is_array() && !rooms.is_null())
      throw wire::ReadError({}, "roomList", std::string("expected an array, got ") + rooms.type_name());
  } catch (const std::exception& e) {
    skipRoomset(e);
    return;
  }
  std::vector<ulvicore::Room> list;
  if (rooms.is_array()) {
    list.reserve(rooms.size());
    for (std::size_t i = 0; i < rooms.size(); ++i) {
      try {
        if (rooms[i].is_null()) throw wire::ReadError("null element");
        list.push_back(ulvicore::Room::fromJson(rooms[i]));
      } catch (const std::exception& e) {
        skip(out, path + ".roomList[" + std::to_string(i) + "]", e);
      }
    }
  }
  roomset.roomList = std::move(list);
  out.roomsets.push_back(std::move(roomset));
}

std::string elementPath(std::size_t i) { return "data.roomsetList[" + std::to_string(i) + "]"; }

// A print of each room's text in a roomset read whole, in its order; none when they do not match its rooms. A print
// is never 0 (0 says "no print").
std::vector<std::uint64_t> roomPrintsOf(simdjson::dom::element roomset, std::size_t roomCount) {
  std::vector<std::uint64_t> prints;
  simdjson::dom::array rooms;
  if (roomset["roomList"].get(rooms) || rooms.size() != roomCount) return prints;
  prints.reserve(roomCount);
  for (simdjson::dom::element room : rooms) {
    const std::string text = simdjson::to_string(room);
    const std::uint64_t print = std::hash<std::string_view>{}(text) ^ (static_cast<std::uint64_t>(text.size()) << 48);
    prints.push_back(print == 0 ? 1 : print);
  }
  return prints;
}

// For the reading of one element: a flag of the wrong type reads as absent (the roomset and its rooms stay),
// and is named with the element's path once it is read.
class FlagNotes {
 public:
  FlagNotes(UlvicoreFleetAnswer& out, std::size_t index) : out_(out), index_(index) {}
  ~FlagNotes() {
    for (auto& note : flags_.takeNotes()) out_.absentFlags.push_back(elementPath(index_) + ": " + note);
  }
  // The element is read again: what the first reading noted is noted again.
  void restart() { flags_.takeNotes(); }
  FlagNotes(const FlagNotes&) = delete;
  FlagNotes& operator=(const FlagNotes&) = delete;

 private:
  UlvicoreFleetAnswer& out_;
  std::size_t index_;
  wire::AbsentForMistypedFlags flags_;
};

// `data.roomsetList` of simdjson's DOM, each element read whole first (the usual case: no copy is made).
void readAnswer(simdjson::dom::element root, UlvicoreFleetAnswer& out) {
  simdjson::dom::object top;
  if (root.get(top))
    throw wire::ReadError({}, {}, std::string("expected an object, got ") + base::json::typeName(root));
  simdjson::dom::element data;
  if (top["data"].get(data) || data.is_null()) return;
  simdjson::dom::object members;
  if (data.get(members))
    throw wire::ReadError({}, "data", std::string("expected an object, got ") + base::json::typeName(data));
  simdjson::dom::element list;
  if (members["roomsetList"].get(list) || list.is_null()) return;
  simdjson::dom::array elements;
  if (list.get(elements))
    throw wire::ReadError({}, "data.roomsetList", std::string("expected an array, got ") + base::json::typeName(list));
  out.roomsets.reserve(elements.size());
  std::size_t i = 0;
  for (simdjson::dom::element element : elements) {
    FlagNotes notes(out, i);
    ulvicore::Roomset roomset;
    try {
      if (element.is_null()) throw wire::ReadError("null element");
      wire::readDomRecord(ulvicore::Roomset::wireSchema(), wire::DomValue{element}, &roomset);
      auto prints = roomPrintsOf(element, roomset.roomList.size());
      out.roomsets.push_back(std::move(roomset));
      out.roomPrints.push_back(std::move(prints));
    } catch (const std::exception&) {
      notes.restart();
      readRoomsetPiecewise(base::json::buildJson(element), elementPath(i), out);
    }
    out.roomPrints.resize(out.roomsets.size());  // a roomset read piecewise has no prints
    ++i;
  }
}

// The same from a Json (the few texts simdjson leaves to nlohmann's reader).
void readAnswer(const Json& root, UlvicoreFleetAnswer& out) {
  if (!root.is_object()) throw wire::ReadError({}, {}, std::string("expected an object, got ") + root.type_name());
  const auto data = root.find("data");
  if (data == root.end() || data->is_null()) return;
  if (!data->is_object())
    throw wire::ReadError({}, "data", std::string("expected an object, got ") + data->type_name());
  const auto list = data->find("roomsetList");
  if (list == data->end() || list->is_null()) return;
  if (!list->is_array())
    throw wire::ReadError({}, "data.roomsetList", std::string("expected an array, got ") + list->type_name());
  for (std::size_t i = 0; i < list->size(); ++i) {
    FlagNotes notes(out, i);
    const Json& element = (*list)[i];
    try {
      if (element.is_null()) throw wire::ReadError("null element");
      out.roomsets.push_back(ulvicore::Roomset::fromJson(element));
    } catch (const std::exception&) {
      notes.restart();
      readRoomsetPiecewise(element, elementPath(i), out);
    }
  }
}

}  // namespace

UlvicoreFleetAnswer decodeUlvicoreShortPollAnswer(std::string_view text) {
  UlvicoreFleetAnswer out;
  try {
    const base::json::ParsedJson parsed(text);
    if (parsed.hasDom()) {
      readAnswer(parsed.dom(), out);
    } else {
      readAnswer(parsed.json(), out);
    }
  } catch (const wire::ReadError& e) {
    out = {};
    out.error = "unreadable answer at " + (e.path().empty() ? std::string("top level") : e.path()) + ": " + e.problem();
  } catch (const std::exception& e) {
    out = {};
    out.error = std::string("answer is not JSON: ") + e.what();
  }
  return out;
}

}  // namespace ulvi::syncer
