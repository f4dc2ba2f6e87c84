#include "tests/support/demo/demo_network.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>

#include "tests/support/demo/demo_wifi_actions.h"

namespace tevra::demo {
namespace {

using base::json::Json;

constexpr std::int64_t kSecond = 1'000'000;
// How long a sensor takes to apply a configuration once asked.
constexpr std::int64_t kApplyDelay = 4 * kSecond;

std::string iso(std::int64_t micros) {
  const std::time_t seconds = static_cast<std::time_t>(micros / kSecond);
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

// The server's fingerprint of a version: FNV-1a of the data.
std::string hashOf(const std::string& data) {
  std::uint64_t h = 1469598103934665603ULL;
  for (unsigned char c : data) {
    h ^= c;
    h *= 1099511628211ULL;
  }
  char buf[20];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return buf;
}

DemoNetwork::Answer fail(int status, const std::string& message) {
  return {status, Json{{"status", status}, {"message", message}, {"code", status}}};
}

DemoNetwork::Answer ok(Json data) { return {200, Json{{"data", std::move(data)}, {"status", 200}}}; }

// The organization's rooms in care-unit order, then in the order they were made.
std::vector<const DemoRoom*> roomsOf(const DemoState& state, const std::string& organizationLabel) {
  std::vector<const DemoRoom*> out;
  for (const DemoRoomset* rs : state.roomsetsOf(organizationLabel))
    for (const auto& [oid, room] : state.rooms)
      if (room.roomsetOid == rs->oid) out.push_back(&room);
  return out;
}

std::string text(const Json& body, const char* key) {
  const auto it = body.find(key);
  return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::vector<std::string> texts(const Json& body, const char* key) {
  std::vector<std::string> out;
  const auto it = body.find(key);
  if (it != body.end() && it->is_array())
    for (const auto& v : *it)
      if (v.is_string()) out.push_back(v.get<std::string>());
  return out;
}

// The signal a room's sensor reports, stable per room.
int signalOf(const DemoRoom& room) {
  unsigned sum = 0;
  for (unsigned char c : room.oid) sum = sum * 31 + c;
  return 35 + static_cast<int>(sum % 60);
}

}  // namespace

std::string demoKeyfile(const std::string& name, const std::string& ssid, const std::string& psk) {
  std::string out = "[connection]\nid=" + name +
                    "\ntype=wifi\ninterface-name=wlan0\n\n[wifi]\nmode=infrastructure\nssid=" + ssid + "\n\n";
  if (!psk.empty()) out += "[wifi-security]\nkey-mgmt=wpa-psk\npsk=" + psk + "\n\n";
  return out + "[ipv4]\nmethod=auto\n\n[ipv6]\nmethod=auto\n";
}

std::string DemoNetwork::hostnameOf(const DemoRoom& room) {
  std::string out = "sotra-" + room.serialNumber;
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

bool DemoNetwork::online(const DemoRoom& room) { return room.condition != Condition::offline; }

std::string DemoNetwork::newId(const std::string& prefix) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "00000000-0000-4000-9000-%012llx", static_cast<unsigned long long>(++counter_));
  return prefix.empty() ? std::string(buf) : prefix + "-" + buf;
}

void DemoNetwork::ensureSeeded(const DemoState& state) {
  if (seeded_) return;
  seeded_ = true;
  const std::int64_t now = seedMicros_;
  for (const auto& org : state.organizations) {
    if (org.home != Home::core || org.maker) continue;
    const std::string label = org.label;
    DemoCustomization demo;
    demo.oid = newId("");
    demo.name = "Demo-" + label;
    demo.organizationLabel = label;
    demo.data = demoKeyfile(demo.name, "Demo-" + label, "demo-wifi-" + label);
    demo.hash = hashOf(demo.data);
    demo.createdAt = now - 40LL * 24 * 3600 * kSecond;
    DemoCustomizationRequest request;
    request.id = newId("req");
    request.label = demo.name;
    request.organizationLabel = label;
    request.createdAt = now - 30LL * 24 * 3600 * kSecond;
    request.status = 2;
    const auto rooms = roomsOf(state, label);
    // The last six rooms show the other states: three on an older version, two pending, one failed.
    const std::size_t n = rooms.size();
    for (std::size_t i = 0; i < n; ++i) {
      DemoImplementation impl;
      impl.id = newId("impl");
      impl.requestId = request.id;
      impl.roomId = rooms[i]->oid;
      impl.createdAt = request.createdAt;
      impl.status = 3;
      impl.hash = demo.hash;
      const std::size_t fromEnd = n - i;
      if (fromEnd <= 1) {
        impl.status = 4;
        impl.hash.clear();
      } else if (fromEnd <= 3) {
        impl.status = 2;
        impl.hash.clear();
      } else if (fromEnd <= 6) {
        impl.hash = "0ld" + demo.hash.substr(3);
      }
      demo.events.push_back(DemoInstallEvent{newId("ev"), request.createdAt, request.id, impl.id, impl.roomId,
                                             "Create CustomizationInstallationRequestImplementation"});
      if (impl.status == 3 || impl.status == 4) impl.changedAt = request.createdAt + 90 * kSecond;
      if (impl.status == 3)
        demo.events.push_back(DemoInstallEvent{newId("ev"), request.createdAt + 90 * kSecond, request.id, impl.id,
                                               impl.roomId, "Applied via BASH bypass"});
      if (impl.status == 4)
        demo.events.push_back(DemoInstallEvent{newId("ev"), request.createdAt + 90 * kSecond, request.id, impl.id,
                                               impl.roomId, "Marked Failed: 5 attempts exhausted"});
      demo.implementations.push_back(impl);
    }
    demo.requests.push_back(request);
    customizations.push_back(std::move(demo));

    DemoCustomization guests;
    guests.oid = newId("");
    guests.name = "Invités";
    guests.organizationLabel = label;
    guests.data = demoKeyfile(guests.name, "Invites-" + label, "");
    guests.hash = hashOf(guests.data);
    guests.createdAt = now - 10LL * 24 * 3600 * kSecond;
    customizations.push_back(std::move(guests));
  }
}

DemoCustomization* DemoNetwork::find(const std::string& oid) {
  for (auto& c : customizations)
    if (c.oid == oid) return &c;
  return nullptr;
}

std::string DemoNetwork::organizationOf(const std::string& oid) const {
  for (const auto& c : customizations)
    if (c.oid == oid) return c.organizationLabel;
  return {};
}

void DemoNetwork::settle(const DemoState& state, std::int64_t now) {
  for (auto& c : customizations)
    for (auto& impl : c.implementations) {
      if (!impl.settles || now < impl.createdAt + kApplyDelay) continue;
      impl.settles = false;
      const auto it = state.rooms.find(impl.roomId);
      const bool up = it != state.rooms.end() && online(it->second);
      impl.status = up ? 3 : 4;
      impl.changedAt = impl.createdAt + kApplyDelay;
      impl.hash = up ? c.hash : std::string();
      c.events.push_back(DemoInstallEvent{newId("ev"), impl.createdAt + kApplyDelay, impl.requestId, impl.id,
                                          impl.roomId,
                                          up ? "Applied via BASH bypass" : "BASH bypass failed (exit -1): offline"});
    }
}

void DemoNetwork::install(const DemoState& state, DemoCustomization& c, DemoCustomizationRequest request,
                          std::int64_t now, bool settles) {
  request.id = newId("req");
  request.createdAt = now;
  request.status = 2;
  std::vector<const DemoRoom*> targets;
  if (!request.roomIds.empty()) {
    for (const auto& id : request.roomIds)
      if (const auto it = state.rooms.find(id); it != state.rooms.end()) targets.push_back(&it->second);
  } else if (!request.roomsetId.empty()) {
    for (const DemoRoom* r : roomsOf(state, c.organizationLabel))
      if (r->roomsetOid == request.roomsetId) targets.push_back(r);
  } else {
    targets = roomsOf(state, c.organizationLabel);
  }
  for (const DemoRoom* room : targets) {
    DemoImplementation impl{newId("impl"), request.id, room->oid, 2, "", now, settles};
    c.events.push_back(DemoInstallEvent{newId("ev"), now, request.id, impl.id, impl.roomId,
                                        "Create CustomizationInstallationRequestImplementation"});
    c.implementations.push_back(impl);
  }
  c.requests.push_back(std::move(request));
}

DemoNetwork::Answer DemoNetwork::list(const DemoState& state, const std::string& organizationLabel, std::int64_t now) {
  settle(state, now);
  Json data = Json::array();
  for (const auto& c : customizations) {
    if (c.organizationLabel != organizationLabel) continue;
    Json requests = Json::array(), implementations = Json::array(), events = Json::array();
    for (const auto& r : c.requests) {
      Json item = {{"id", r.id},
                   {"name", r.label},
                   {"organizationLabel", r.organizationLabel},
                   {"roomId", r.roomIds},
                   {"excludedRoomId", Json::array()},
                   {"createdAt", iso(r.createdAt)},
                   {"CustomizationId", c.oid},
                   {"status", r.status}};
      if (!r.roomsetId.empty()) item["roomsetId"] = r.roomsetId;
      requests.push_back(item);
    }
    for (const auto& i : c.implementations) {
      Json item = {{"id", i.id},
                   {"CustomizationInstallationRequestId", i.requestId},
                   {"lastRequestDate", iso(i.createdAt)},
                   {"lastStatusChange", iso(i.changedAt ? i.changedAt : i.createdAt)},
                   {"status", i.status},
                   {"roomId", i.roomId},
                   {"failCount", i.status == 4 ? 5 : 0},
                   {"attemptCount", i.status == 4 ? 5 : 1},
                   {"task", 1}};
      if (!i.hash.empty()) item["customizationHash"] = i.hash;
      implementations.push_back(item);
    }
    for (const auto& e : c.events)
      events.push_back({{"id", e.id},
                        {"eventDate", iso(e.date)},
                        {"CustomizationInstallationRequestId", e.requestId},
                        {"CustomizationInstallationRequestImplementation", e.implementationId},
                        {"roomId", e.roomId},
                        {"description", e.description}});
    Json item = {{"oid", c.oid},
                 {"name", c.name},
                 {"organizationLabel", c.organizationLabel},
                 {"createdAt", iso(c.createdAt)},
                 {"type", c.type},
                 {"data", c.data},
                 {"hash", c.hash},
                 {"Requests", requests},
                 {"Implementations", implementations},
                 {"Events", events}};
    if (!c.roomsetOid.empty()) item["roomsetOid"] = c.roomsetOid;
    if (!c.createdByOid.empty()) item["createdByOid"] = c.createdByOid;
    data.push_back(item);
  }
  return ok(data);
}

DemoNetwork::Answer DemoNetwork::write(const DemoState& state, const Json& body, bool create,
                                       const std::string& userOid, std::int64_t now) {
  if (!body.is_object()) return fail(400, "the body must be a JSON object");
  const std::string name = text(body, "name"), data = text(body, "data");
  if (name.empty()) return fail(400, "a customization needs a name");
  if (create) {
    const std::string org = text(body, "organizationLabel");
    if (!state.organization(org)) return fail(404, "no such organization");
    DemoCustomization c;
    c.oid = newId("");
    c.name = name;
    c.organizationLabel = org;
    c.roomsetOid = text(body, "roomsetOid");
    c.data = data;
    if (const auto t = body.find("type"); t != body.end() && t->is_number_integer()) c.type = t->get<std::int64_t>();
    c.hash = hashOf(data);
    c.createdAt = now;
    c.createdByOid = userOid;
    customizations.push_back(c);
    if (const auto it = body.find("request"); it != body.end() && it->is_object()) {
      DemoCustomizationRequest r{"", text(*it, "label"), text(*it, "organizationLabel"), text(*it, "roomsetId"),
                                 texts(*it, "roomId")};
      if (r.organizationLabel.empty()) r.organizationLabel = org;
      install(state, customizations.back(), std::move(r), now);
    }
    return ok(true);
  }
  DemoCustomization* c = find(text(body, "oid"));
  if (!c) return fail(404, "no such customization");
  c->name = name;
  if (!data.empty() && data != c->data) {
    c->data = data;
    c->hash = hashOf(data);
  }
  return ok(true);
}

DemoNetwork::Answer DemoNetwork::remove(const std::string& oid) {
  const auto before = customizations.size();
  std::erase_if(customizations, [&](const DemoCustomization& c) { return c.oid == oid; });
  if (customizations.size() == before) return fail(404, "no such customization");
  return ok(true);
}

DemoNetwork::Answer DemoNetwork::request(const DemoState& state, const Json& body, std::int64_t now) {
  if (!body.is_object()) return fail(400, "the body must be a JSON object");
  DemoCustomization* c = find(text(body, "CustomizationId"));
  if (!c) return fail(404, "no such customization");
  DemoCustomizationRequest r{"", text(body, "label"), text(body, "organizationLabel"), text(body, "roomsetId"),
                             texts(body, "roomId")};
  if (r.organizationLabel.empty()) r.organizationLabel = c->organizationLabel;
  install(state, *c, std::move(r), now);
  return ok(true);
}

DemoNetwork::Answer DemoNetwork::waiting(const DemoState& state, const Json& body, std::int64_t now) {
  ensureSeeded(state);
  if (!body.is_object()) return fail(400, "the body must be a JSON object");
  const std::string org = text(body, "organization"), name = text(body, "name");
  if (!state.organization(org)) return fail(404, "no such organization");
  if (name.empty()) return fail(400, "a configuration needs a name");
  DemoCustomizationRequest request{"", name, org, "", {}};
  for (const auto& wanted : texts(body, "rooms")) {
    const DemoRoom* found = nullptr;
    for (const DemoRoom* r : roomsOf(state, org))
      if (r->oid == wanted || r->label == wanted) found = r;
    if (!found) return fail(404, "no room " + wanted + " in " + org);
    request.roomIds.push_back(found->oid);
  }
  if (request.roomIds.empty()) return fail(400, "\"rooms\" must name at least one room");
  const std::string ssid = text(body, "ssid");
  DemoCustomization c;
  c.oid = newId("");
  c.name = name;
  c.organizationLabel = org;
  c.data = demoKeyfile(name, ssid.empty() ? name : ssid, text(body, "psk"));
  c.hash = hashOf(c.data);
  c.createdAt = now;
  customizations.push_back(std::move(c));
  auto& added = customizations.back();
  install(state, added, std::move(request), now, false);
  Json implementations = Json::array();
  for (const auto& impl : added.implementations) implementations.push_back({{"id", impl.id}, {"roomId", impl.roomId}});
  return ok(Json{{"oid", added.oid}, {"name", added.name}, {"implementations", implementations}});
}

DemoNetwork::Answer DemoNetwork::retry(const std::string& implementationId, std::int64_t now) {
  for (auto& c : customizations)
    for (auto& impl : c.implementations)
      if (impl.id == implementationId) {
        impl.status = 2;
        impl.createdAt = now;
        impl.changedAt = 0;
        impl.settles = true;
        c.events.push_back(DemoInstallEvent{newId("ev"), now, impl.requestId, impl.id, impl.roomId,
                                            "Manual retry requested by admin"});
        return ok(true);
      }
  return fail(404, "no such implementation");
}

DemoNetwork::Answer DemoNetwork::applied(const std::string& implementationId, const Json& body, std::int64_t now) {
  if (!body.is_object() || !body.contains("success") || !body["success"].is_boolean())
    return fail(400, "success must be a boolean");
  const bool success = body["success"].get<bool>();
  std::string description = success ? "Applied over Bluetooth" : "Bluetooth apply failed";
  if (auto it = body.find("description"); it != body.end() && it->is_string()) description = it->get<std::string>();
  for (auto& c : customizations)
    for (auto& impl : c.implementations)
      if (impl.id == implementationId) {
        impl.status = success ? 3 : 4;
        impl.createdAt = now;
        impl.changedAt = 0;
        impl.settles = false;
        if (success) impl.hash = c.hash;
        c.events.push_back(DemoInstallEvent{newId("ev"), now, impl.requestId, impl.id, impl.roomId, description});
        return ok(true);
      }
  return fail(404, "no such implementation");
}

DemoNetwork::Answer DemoNetwork::enrichedRooms(const DemoState& state, const std::string& organizationLabel) const {
  Json entities = Json::array();
  for (const DemoRoom* room : roomsOf(state, organizationLabel))
    entities.push_back({{"id", room->oid},
                        {"label", room->label},
                        {"sensorHostname", hostnameOf(*room)},
                        {"organizationLabel", room->organizationLabel},
                        {"roomsetId", room->roomsetOid},
                        {"sensorIsOnline", online(*room) ? 1 : -1}});
  const auto count = static_cast<std::int64_t>(entities.size());
  return ok(Json{{"entities", entities}, {"totalCount", count}, {"skip", 0}, {"take", 500}});
}

DemoNetwork::Answer DemoNetwork::bashCommand(const DemoState& state, const std::string& roomOid, std::int64_t now,
                                             const std::string& command) const {
  const auto it = state.rooms.find(roomOid);
  if (it == state.rooms.end()) return fail(404, "no such room");
  if (!online(it->second)) return fail(504, "the sensor is offline");
  const DemoRoom& room = it->second;
  const int signal = signalOf(room);
  if (isNineFieldWifiListing(command))
    return ok(Json{{"date", iso(now)}, {"stdout", nineFieldWifiListing(room, signal)}, {"exitcode", 0}, {"status", 0}});
  // nmcli's terse form: colons inside a field escaped.
  std::string out = "02\\:5A\\:00\\:00\\:00\\:01:Demo-" + room.organizationLabel + ":" + std::to_string(signal) +
                    ":WPA2\n" + "02\\:5A\\:00\\:00\\:00\\:02:Invites-" + room.organizationLabel + ":" +
                    std::to_string(signal / 2) + ":--\n";
  return ok(Json{{"date", iso(now)}, {"stdout", out}, {"exitcode", 0}, {"status", 0}});
}

}  // namespace tevra::demo
