#pragma once

// The demonstration's Wi-Fi network configurations: the core server's customizations of each client
// organization with their installation requests, per-room implementations and events, drawn from a
// generator of their own so the fixture's rooms, users and alerts stay what they were.
//
// Seed per client organization: "Demo-<label>" (WPA, the organization's own network) deployed to the whole
// organization (most rooms done, 3 on an older version, 2 pending, 1 failed) and "Invités" (open, never
// deployed). An implementation asked for later is done a few seconds after its request, or failed when the
// room's sensor is offline. Sensors answer a scan (POST /room/{id}/bcmd) with a terse listing of the
// organization's networks (NetworkManager's nine-field form when asked for it). Each client organization's
// first online and first offline rooms sit on "Invites-<label>" though they run "Demo-<label>"
// (demo_wifi_actions.h).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json/json.h"
#include "tests/support/demo/demo_state.h"

namespace tevra::demo {

struct DemoCustomizationRequest {
  std::string id;
  std::string label;
  std::string organizationLabel;
  std::string roomsetId;             // empty: none
  std::vector<std::string> roomIds;  // empty: none
  std::int64_t createdAt = 0;
  int status = 1;  // 1 new, 2 in progress, 3 done, 4 cancelled
};

struct DemoImplementation {
  std::string id;
  std::string requestId;
  std::string roomId;
  int status = 1;  // 1 to do, 2 requested, 3 done, 4 failed
  std::string hash;
  std::int64_t createdAt = 0;
  bool settles = false;        // moves to done (or failed) a few seconds after `createdAt`
  std::int64_t changedAt = 0;  // its last status change; 0: `createdAt`
};

struct DemoInstallEvent {
  std::string id;
  std::int64_t date = 0;
  std::string requestId;
  std::string implementationId;
  std::string roomId;
  std::string description;
};

struct DemoCustomization {
  std::string oid;
  std::string name;
  std::string organizationLabel;
  std::string roomsetOid;
  std::string data;       // a NetworkManager keyfile
  std::int64_t type = 2;  // as created
  std::string hash;
  std::int64_t createdAt = 0;
  std::string createdByOid;
  std::vector<DemoCustomizationRequest> requests;
  std::vector<DemoImplementation> implementations;
  std::vector<DemoInstallEvent> events;
};

class DemoNetwork {
 public:
  // Seeded from the state on first use, so a fixture scaled after the server was made (--scale) gets its
  // deliveries for the rooms it then has.
  explicit DemoNetwork(std::int64_t nowMicros) : seedMicros_(nowMicros) {}
  void ensureSeeded(const DemoState& state);

  struct Answer {
    int status = 200;
    base::json::Json body;
  };

  // GET /customization/{label}: every customization of the organization with its installation state.
  Answer list(const DemoState& state, const std::string& organizationLabel, std::int64_t nowMicros);
  // PUT /customization (create, with an optional request) and POST /customization (update by oid).
  Answer write(const DemoState& state, const base::json::Json& body, bool create, const std::string& userOid,
               std::int64_t nowMicros);
  Answer remove(const std::string& oid);
  // PUT /customization/request.
  Answer request(const DemoState& state, const base::json::Json& body, std::int64_t nowMicros);
  Answer retry(const std::string& implementationId, std::int64_t nowMicros);
  // A new configuration deployed to a few rooms whose sensors the server does not reach, so that each waits
  // (requested) until an installer reports it delivered: {"organization", "name", "ssid" (default: the name),
  // "psk" (default: none, an open network), "rooms": [room oids or labels]}. Answers {"oid", "name",
  // "implementations": [{"id", "roomId"}]}.
  Answer waiting(const DemoState& state, const base::json::Json& body, std::int64_t nowMicros);
  // POST /customization/implementation/{id}/applied {"success", "description"}: an installer's report.
  Answer applied(const std::string& implementationId, const base::json::Json& body, std::int64_t nowMicros);
  // GET /admin/entities/enriched/rooms and POST /room/{id}/bcmd.
  Answer enrichedRooms(const DemoState& state, const std::string& organizationLabel) const;
  // `command` NetworkManager's nine-field listing: that form; anything else: the four-field one.
  Answer bashCommand(const DemoState& state, const std::string& roomOid, std::int64_t nowMicros,
                     const std::string& command = {}) const;

  // The organization a customization belongs to ("" when none has that oid).
  std::string organizationOf(const std::string& oid) const;
  std::vector<DemoCustomization> customizations;

  // The sensor facts the enriched rooms carry.
  static std::string hostnameOf(const DemoRoom& room);
  static bool online(const DemoRoom& room);

 private:
  DemoCustomization* find(const std::string& oid);
  void install(const DemoState& state, DemoCustomization& c, DemoCustomizationRequest request, std::int64_t now,
               bool settles = true);
  void settle(const DemoState& state, std::int64_t now);
  std::string newId(const std::string& prefix);

  std::uint64_t counter_ = 0;
  std::int64_t seedMicros_ = 0;
  bool seeded_ = false;
};

// A NetworkManager keyfile of a Wi-Fi connection, as the client writes it (psk empty: an open network).
std::string demoKeyfile(const std::string& name, const std::string& ssid, const std::string& psk);

}  // namespace tevra::demo
