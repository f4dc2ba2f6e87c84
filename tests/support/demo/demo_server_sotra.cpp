/*
 * Answers the HTTP routes for sensor stock, Wi-Fi customizations, onboarding projects, sensor
 * histories, the Pivar relay and bash templates. Registration only stores closures; the work
 * happens per request, when a handler checks the caller, passes the request to a store in the
 * shared state and wraps the result as a reply. The stock, onboarding and network routes can be
 * registered on whichever server the caller names, and all of them work on the same stores.
 * Changes to stock and onboarding are also pushed to the open streams before the reply is
 * returned. Handlers capture `this`, so the object must outlive the servers that hold its routes.
 */
#include "tests/support/demo/demo_server_sotra.h"

namespace tevra::demo {

// Registers the routes whose servers are fixed here: pellam, and for the relay's command also
// openapi and broker. The per-server groups go through registerCoreRoutes instead.
void SotraRoutes::registerRoutes() {
  routePellam();
  routePivar();
}

// `kind` only selects the server to register on. No handler below keeps it, so a request behaves
// the same on each server given here.
void SotraRoutes::registerCoreRoutes(Kind kind) {
  routeStock(kind);
  routeNetwork(kind);
  routeOnboarding(kind);
}

// Turns a stock answer into a reply and first publishes the rooms and then the roomsets it lists
// as changed. An oid that no longer resolves is skipped, and an answer with both lists empty
// publishes nothing, so reads and writes can share this path.
Reply SotraRoutes::stockReply(const DemoStock::Answer& answer) {
  for (const auto& oid : answer.changedRooms)
    if (const DemoRoom* r = shared.state.room(oid)) shared.publishRoom(*r);
  for (const auto& oid : answer.changedRoomsets)
    if (const DemoRoomset* rs = shared.state.roomset(oid)) shared.publishRoomset(*rs);
  return Reply::json(answer.body.dump(), answer.status);
}

void SotraRoutes::routeStock(Kind kind) {
  // The organization is the one named in the query, else the account's own; an empty result is
  // refused like a missing right. The session is dereferenced unchecked, so the handler relies on
  // being reached only with a known bearer token.
  on(kind, "GET", "/roomset/all-for-org", [this](const RecordedRequest& req) {
    const Session* s = shared.session(req);
    const std::string org = shared.organizationFor(*s, queryValue(req.query, "organizationLabel"));
    if (org.empty() || !shared.administrator(req, org)) return failure(403, "administrators only");
    return stockReply(shared.stock.allForOrg(shared.state, org));
  });
  on(kind, "GET", "/sotra/sensor/*/resolve", [this](const RecordedRequest& req) {
    // The serial is what remains between prefix and suffix. For "/sotra/sensor/ABC/resolve" the
    // path has 25 characters, the prefix 14 and the suffix 8, which leaves 3 from position 14:
    // "ABC". The subtraction holds only because the route pattern guarantees both ends.
    const std::string prefix = "/sotra/sensor/", suffix = "/resolve";
    return stockReply(shared.stock.resolve(
        shared.state, req.path.substr(prefix.size(), req.path.size() - prefix.size() - suffix.size())));
  });
  on(kind, "POST", "/sotra/sensor/swap", [this](const RecordedRequest& req) {
    // Parsing and at() throw on a malformed body or a missing member. Nothing is caught here: the
    // exception leaves the handler before any change and is turned into an error answer by the
    // route wrapper.
    const Json body = Json::parse(req.body);
    const DemoRoom* room = shared.state.room(body.at("roomOid").get<std::string>());
    // The right is checked against the room's own organization, not one the caller names. An
    // unknown room has no organization to check, so it passes on and the stock decides the answer.
    if (room && !shared.administrator(req, room->organizationLabel)) return failure(403, "administrators only");
    // The time is read inside the handler, while the answering server is marked as serving, so a
    // clock fault on that server also shifts the date given to the stock.
    return stockReply(shared.stock.swap(shared.state, body.at("roomOid").get<std::string>(),
                                        body.at("newSerial").get<std::string>(), shared.now()));
  });
  on(kind, "POST", "/sotra/sensor/swap-local", [this](const RecordedRequest& req) {
    const Json body = Json::parse(req.body);
    const DemoRoom* room = shared.state.room(body.at("roomOid").get<std::string>());
    if (room && !shared.administrator(req, room->organizationLabel)) return failure(403, "administrators only");
    // Only the organization of the room in "roomOid" was checked above; the replacement is handed
    // to the stock as an oid to resolve.
    return stockReply(shared.stock.swapLocal(shared.state, body.at("roomOid").get<std::string>(),
                                             body.at("replacementRoomOid").get<std::string>(), shared.now()));
  });
  on(kind, "POST", "/sotra/sensor/add-from-stock", [this](const RecordedRequest& req) {
    const Json body = Json::parse(req.body);
    // Sensors are added to a roomset, so the right comes from the roomset's organization here,
    // with the same rule for an unknown oid as in the swaps.
    const DemoRoomset* rs = shared.state.roomset(body.at("roomsetOid").get<std::string>());
    if (rs && !shared.administrator(req, rs->organizationLabel)) return failure(403, "administrators only");
    return stockReply(shared.stock.addFromStock(shared.state, body.at("roomsetOid").get<std::string>(),
                                                body.at("serials").get<std::vector<std::string>>(), shared.now()));
  });
  on(kind, "GET", "/sotra/roomset/*/pending-orders", [this](const RecordedRequest& req) {
    const std::string prefix = "/sotra/roomset/", suffix = "/pending-orders";
    return stockReply(shared.stock.pendingOrders(
        shared.state, req.path.substr(prefix.size(), req.path.size() - prefix.size() - suffix.size())));
  });
}

// Works on its by-value copy, so the caller's organization stays unchanged. Projects are kept as
// JSON text by organization label and parsed again on each call; an organization without one is
// returned as it came.
ulvicore::Organization SotraRoutes::withOnboardingProject(ulvicore::Organization org) const {
  const auto it = shared.state.onboardingProjects.find(org.organizationLabel.value_or(""));
  if (it != shared.state.onboardingProjects.end())
    org.onboardingProject = ulvicore::OnboardingProjectDto::fromJson(Json::parse(it->second));
  return org;
}

void SotraRoutes::routeOnboarding(Kind kind) {
  // Static because the handlers run long after this method has returned. They use the string
  // without capturing it, which a plain local would not allow.
  static const std::string prefix = "/api/onboarding-project/";
  // Everybody of the organization reads its project (the kiosk's set-up reminder); administrators write it.
  on(kind, "GET", prefix + "*", [this](const RecordedRequest& req) {
    // Tested before anything else, so while a scenario sets the flag even a project that exists,
    // or a foreign organization, gets 503.
    if (shared.refuseOnboardingReads) return failure(503, "the onboarding projects cannot be read now");
    const std::string org = shared.organizationFor(*shared.session(req), req.path.substr(prefix.size()));
    if (org.empty() || !shared.state.organization(org)) return failure(403, "not an organization of this account");
    const auto it = shared.state.onboardingProjects.find(org);
    // No project yet is not an error: the reply is 204 with an empty body, which a client can tell
    // from the 403 above.
    if (it == shared.state.onboardingProjects.end()) return Reply::text("", 204);
    return Reply::json(it->second);
  });
  on(kind, "PUT", prefix + "*", [this](const RecordedRequest& req) {
    const std::string org = req.path.substr(prefix.size());
    // administrator() returns the session rather than a flag, and its username is recorded with
    // the saved project below.
    const Session* s = shared.administrator(req, org);
    if (!s || !shared.state.organization(org)) return failure(403, "administrators only");
    const auto it = shared.state.onboardingProjects.find(org);
    std::string stored;
    try {
      // The new text is built from the previous one, or from an empty string on the first save. If
      // the body is rejected with invalid_argument, the reply is 400 and the stored project stays
      // as it was, since the map is written only afterwards.
      stored = storedOnboardingProject(org, it == shared.state.onboardingProjects.end() ? "" : it->second, req.body,
                                       s->username, shared.now());
    } catch (const std::invalid_argument& e) {
      return failure(400, e.what());
    }
    shared.state.onboardingProjects[org] = stored;
    shared.log("onboarding project of " + org + " saved: " + Json::parse(stored).value("Phase", std::string()));
    // The event carries only the organization's label. A listener that needs the project's content
    // has to read it through the GET route.
    shared.publishCore(org, "onboarding:project_updated", org, "updated", Json{{"organizationLabel", org}});
    return Reply::json(stored);
  });
}

// A lenient reader: an empty body counts as {}, and text that is not JSON gives a null value
// instead of an exception. Callers therefore test is_object() or contains() before they use a
// member, and unreadable input takes the same way as a missing member.
Json SotraRoutes::jsonBody(const RecordedRequest& req) {
  try {
    return Json::parse(req.body.empty() ? std::string("{}") : req.body);
  } catch (const std::exception&) {
    return Json();
  }
}

void SotraRoutes::routeNetwork(Kind kind) {
  on(kind, "GET", "/customization/*", [this](const RecordedRequest& req) {
    // Seeding comes before any lookup in the customization store, so that the first request
    // already finds the fixture's entries, whichever route it uses.
    shared.network.ensureSeeded(shared.state);
    const std::string org = shared.organizationFor(*shared.session(req), lastSegment(req.path));
    if (org.empty() || !shared.administrator(req, org)) return failure(403, "administrators only");
    return networkReply(shared.network.list(shared.state, org, shared.now()));
  });
  // Shared by PUT, which creates, and POST, which updates. The two differ in where the
  // organization comes from and in the flag handed to the store.
  auto write = [this](const RecordedRequest& req, bool create) {
    shared.network.ensureSeeded(shared.state);
    const Json body = jsonBody(req);
    // A new customization belongs to the organization its body names. For an update the store is
    // asked who owns the oid, so the right is checked against the real owner, whatever label the
    // body carries.
    const std::string org =
        create ? (body.is_object() ? body.value("organizationLabel", std::string()) : "")
               : shared.network.organizationOf(body.is_object() ? body.value("oid", std::string()) : "");
    if (!org.empty() && !shared.administrator(req, org)) return failure(403, "administrators only");
    const DemoUser* user = shared.state.user(shared.session(req)->username);
    Reply r = networkReply(shared.network.write(shared.state, body, create, user ? user->oid : "", shared.now()));
    // Logged after the store has answered, so writes it refused appear too, with their status.
    shared.log(std::string("customization ") + (create ? "created" : "updated") + " in " + org + ": " +
               std::to_string(r.status));
    return r;
  };
  // `write` is captured by copy because the local is gone when the request arrives; the copy holds
  // only `this`.
  on(kind, "PUT", "/customization", [write](const RecordedRequest& req) { return write(req, true); });
  on(kind, "POST", "/customization", [write](const RecordedRequest& req) { return write(req, false); });
  on(kind, "DELETE", "/customization/*", [this](const RecordedRequest& req) {
    shared.network.ensureSeeded(shared.state);
    const std::string org = shared.network.organizationOf(lastSegment(req.path));
    if (!org.empty() && !shared.administrator(req, org)) return failure(403, "administrators only");
    return networkReply(shared.network.remove(lastSegment(req.path)));
  });
  on(kind, "PUT", "/customization/request", [this](const RecordedRequest& req) {
    shared.network.ensureSeeded(shared.state);
    const Json body = jsonBody(req);
    const std::string org =
        shared.network.organizationOf(body.is_object() ? body.value("CustomizationId", std::string()) : "");
    if (!org.empty() && !shared.administrator(req, org)) return failure(403, "administrators only");
    return networkReply(shared.network.request(shared.state, body, shared.now()));
  });
  on(kind, "POST", "/customization/implementation/*/retry", [this](const RecordedRequest& req) {
    shared.network.ensureSeeded(shared.state);
    const std::string prefix = "/customization/implementation/", suffix = "/retry";
    return networkReply(shared.network.retry(
        req.path.substr(prefix.size(), req.path.size() - prefix.size() - suffix.size()), shared.now()));
  });
  on(kind, "POST", "/customization/implementation/*/applied", [this](const RecordedRequest& req) {
    shared.network.ensureSeeded(shared.state);
    const std::string prefix = "/customization/implementation/", suffix = "/applied";
    return networkReply(shared.network.applied(
        req.path.substr(prefix.size(), req.path.size() - prefix.size() - suffix.size()), jsonBody(req), shared.now()));
  });
  on(kind, "GET", "/admin/entities/enriched/rooms", [this](const RecordedRequest& req) {
    const std::string org = shared.organizationFor(*shared.session(req), queryValue(req.query, "organizationLabel"));
    if (org.empty() || !shared.administrator(req, org)) return failure(403, "administrators only");
    return networkReply(shared.network.enrichedRooms(shared.state, org));
  });
  on(kind, "POST", "/room/*/bcmd", [this](const RecordedRequest& req) {
    const std::string prefix = "/room/", suffix = "/bcmd";
    const std::string oid = req.path.substr(prefix.size(), req.path.size() - prefix.size() - suffix.size());
    // The room is looked up only to check the caller's right; the store gets the oid itself and
    // answers for a room that does not exist.
    const DemoRoom* room = shared.state.room(oid);
    if (room && !shared.administrator(req, room->organizationLabel)) return failure(403, "administrators only");
    const Json body = jsonBody(req);
    const std::string command = body.is_object() ? body.value("command", std::string()) : std::string();
    return networkReply(shared.network.bashCommand(shared.state, oid, shared.now(), command));
  });
  // The sensor's recorded health and Wi-Fi scans (demo_sensor_history).
  for (const bool health : {true, false}) {
    // One handler serves both histories. `health` is captured by value, so each registered route
    // keeps its own setting after the loop has moved on.
    on(kind, "POST", health ? "/room/*/health-history" : "/room/*/wifi-history",
       [this, health](const RecordedRequest& req) {
         const std::string prefix = "/room/", suffix = health ? "/health-history" : "/wifi-history";
         const std::string oid = req.path.substr(prefix.size(), req.path.size() - prefix.size() - suffix.size());
         const DemoRoom* room = shared.state.room(oid);
         // Unlike the command route, an unknown room ends here with 404, because the room's own
         // fields are read below.
         if (!room) return failure(404, "no such room");
         if (!shared.administrator(req, room->organizationLabel)) return failure(403, "administrators only");
         const Json body = jsonBody(req);
         const auto since = ulvi::wire::parseDateTime(body.is_object() ? body.value("sinceUtc", std::string()) : "");
         if (!since) return failure(400, "sinceUtc expected");
         // An absent or non-integer limit becomes 500: 20 is used as given, while "20" or 20.5
         // falls back to the default.
         const std::int64_t max =
             body.is_object() && body.contains("maxEntries") && body["maxEntries"].is_number_integer()
                 ? body["maxEntries"].get<std::int64_t>()
                 : 500;
         // Both histories are generated for this host name. A room without an external id gets one
         // from its serial number, so serial "A12" gives "ext-A12".
         const std::string host = room->externalId.empty() ? "ext-" + room->serialNumber : room->externalId;
         const Json answer = health ? demoHealthHistory(host, since->micros, shared.now(), max)
                                    : demoWifiHistory(host, demoSensorSsid(*room), since->micros, shared.now(), max);
         return Reply::json(answer.dump(), 200);
       });
  }
  for (const bool up : {true, false}) {
    on(kind, "POST", up ? "/room/*/wifi-up" : "/room/*/wifi-delete", [this, up](const RecordedRequest& req) {
      const std::string prefix = "/room/", suffix = up ? "/wifi-up" : "/wifi-delete";
      const std::string oid = req.path.substr(prefix.size(), req.path.size() - prefix.size() - suffix.size());
      const DemoRoom* room = shared.state.room(oid);
      if (room && !shared.administrator(req, room->organizationLabel)) return failure(403, "administrators only");
      // The Wi-Fi action works on the customization store as well, so it needs the seeding too.
      shared.network.ensureSeeded(shared.state);
      return networkReply(demoWifiAction(shared.state, shared.network, oid, jsonBody(req), up, shared.now()));
    });
  }
}

// Depends on the session's role alone, not on an organization as shared.administrator does. A true
// result also proves that the request has a session, which the template routes rely on when they
// read the username.
bool SotraRoutes::makerAdministrator(const RecordedRequest& req) const {
  const Session* s = shared.session(req);
  return s && s->role == 5;
}

void SotraRoutes::routePivar() {
  on(Kind::pellam, "GET", "/pivar", [this](const RecordedRequest& req) {
    if (!makerAdministrator(req)) return failure(403, "the maker's administrators only");
    return Reply::json(shared.pivar.status(shared.state).dump());
  });
  for (Kind hub : {Kind::openapi, Kind::broker}) {
    // The same command route on two servers; `hub` serves only to name the one used in the log.
    on(hub, "PUT", "/pivar/command", [this, hub](const RecordedRequest& req) {
      if (!makerAdministrator(req)) return failure(403, "the maker's administrators only");
      const Json body = jsonBody(req);
      if (!body.is_object() || !body.contains("dest") || !body["dest"].is_string() || !body.contains("args") ||
          !body["args"].is_string())
        return failure(400, "dest and args are required");
      const std::string serial = body["dest"].get<std::string>();
      // In milliseconds, 40000 if absent or not an integer. It matters only for a sensor that is
      // offline: the reply is held back that long, but at most 90 seconds. With 120000 the reply
      // still reports 120000 yet arrives after 90000.
      const std::int64_t timeoutMs =
          body.contains("timeout") && body["timeout"].is_number_integer() ? body["timeout"].get<std::int64_t>() : 40000;
      const DemoRoom* room = DemoPivar::roomOf(shared.state, serial);
      if (!room) return failure(404, "no sensor " + serial);
      const std::string command = body["args"].get<std::string>();
      // Logged before the online check, so commands to a silent sensor are recorded too. Only the
      // first 60 characters are kept; shorter commands appear whole.
      shared.log("pivar " + std::string(hub == Kind::openapi ? "openapi" : "broker") + " " + serial + ": " +
                 command.substr(0, 60));
      // The relay waits for a sensor that does not answer, then says so.
      if (!DemoPivar::online(*room))
        return Reply::json(DemoPivar::timeoutReply(serial, timeoutMs).dump())
            .after(std::chrono::milliseconds(std::min<std::int64_t>(timeoutMs, 90000)));
      const auto answer = shared.pivar.run(*room, command);
      return Reply::json(DemoPivar::reply(serial, answer, 120).dump());
    });
  }
  on(Kind::pellam, "GET", "/bashtemplate", [this](const RecordedRequest& req) {
    if (!makerAdministrator(req)) return failure(403, "the maker's administrators only");
    const std::string hardware = queryValue(req.query, "hardware");
    const std::string active = queryValue(req.query, "isActive");
    // Three states: "true" and "false" set the filter, while a missing parameter or any other text
    // leaves it empty, so that list() can tell "not asked" from "false".
    std::optional<bool> onlyActive;
    if (active == "true" || active == "false") onlyActive = active == "true";
    // A missing hardware parameter is passed as 0, and so is text that does not start with a
    // number, because strtoll then returns 0.
    return Reply::json(
        bashTemplates.list(hardware.empty() ? 0 : std::strtoll(hardware.c_str(), nullptr, 10), onlyActive).dump());
  });
  on(Kind::pellam, "POST", "/bashtemplate", [this](const RecordedRequest& req) {
    if (!makerAdministrator(req)) return failure(403, "the maker's administrators only");
    try {
      // create() reports an unacceptable body by throwing invalid_argument, which becomes a 400.
      // The log line and the 201 are reached only for a stored template.
      const Json created = bashTemplates.create(jsonBody(req), shared.session(req)->username, shared.now());
      shared.log("bash template created: " + created["label"].get<std::string>() + " | " +
                 created["command"].get<std::string>());
      return Reply::json(created.dump(), 201);
    } catch (const std::invalid_argument& e) {
      return failure(400, e.what());
    }
  });
  on(Kind::pellam, "PUT", "/bashtemplate/*", [this](const RecordedRequest& req) {
    if (!makerAdministrator(req)) return failure(403, "the maker's administrators only");
    try {
      // Two kinds of failure: an empty result means that the id in the path is unknown and gives
      // 404, while an exception means that the body was rejected and gives 400.
      const auto updated =
          bashTemplates.update(lastSegment(req.path), jsonBody(req), shared.session(req)->username, shared.now());
      if (!updated) return failure(404, "no such template");
      shared.log("bash template updated: " + (*updated)["label"].get<std::string>());
      return Reply::json(updated->dump());
    } catch (const std::invalid_argument& e) {
      return failure(400, e.what());
    }
  });
  on(Kind::pellam, "DELETE", "/bashtemplate/*", [this](const RecordedRequest& req) {
    if (!makerAdministrator(req)) return failure(403, "the maker's administrators only");
    // Removal reports whether the template existed, so deleting the same id twice gives 204 and
    // then 404, and only the first is logged.
    if (!bashTemplates.remove(lastSegment(req.path))) return failure(404, "no such template");
    shared.log("bash template deleted: " + lastSegment(req.path));
    return Reply::text("", 204);
  });
}

void SotraRoutes::routePellam() {
  shared.fallback(Kind::pellam);
  // The final true is the wrapper's `open` flag. Only this route and "/version" below set it; the
  // others in these groups keep the default.
  on(
      Kind::pellam, "GET", "/alive", [](const RecordedRequest&) { return Reply::text("OK"); }, true);
  on(
      Kind::pellam, "GET", "/version",
      [](const RecordedRequest&) {
        // A constant answer: the build a scenario announces in the shared state does not change
        // it.
        return Reply::json(Json{{"version", "1.0.0"}, {"name", "pellam-demo"}}.dump());
      },
      true);
}

}  // namespace tevra::demo
