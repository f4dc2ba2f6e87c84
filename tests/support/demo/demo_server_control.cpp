/*
 * Lets a test or a script steer the demonstration over HTTP: it applies and lifts faults, causes
 * falls and messages, and reads back what the server holds. registerRoutes() binds each path to a
 * short handler, and the longer ones are methods of their own that parse the body, find the room,
 * change the shared state, publish the change to the open streams and answer in JSON. The changes
 * go through the same state that the four faulted servers answer from, so clients see them at
 * once. Bad input is answered with a 4xx status and a message before anything is changed. The
 * control server must exist before registerRoutes() is called.
 */
#include "tests/support/demo/demo_server_control.h"

#include "tests/support/demo/demo_server_faults.h"

namespace tevra::demo {

// Reads an optional number: a missing key gives the fallback, while a key that is present with
// null, text or a forbidden negative value throws BadBody and does not fall back silently.
double ControlRoutes::seconds(const Json& body, const char* key, double fallback, bool negativeOk) {
  if (!body.contains(key)) return fallback;
  const Json& v = body[key];
  // The type test must come first, because get<double>() on a non-number throws the JSON library's
  // own exception, which the BadBody handler in controlApply() does not catch.
  if (!v.is_number() || !std::isfinite(v.get<double>()) || (!negativeOk && v.get<double>() < 0))
    throw BadBody(std::string("\"") + key + "\" must be a number of seconds" + (negativeOk ? "" : " (0 or more)"), key);
  return v.get<double>();
}

// Rounds to the nearest millisecond: 4.5 becomes 4500 ms, and 0.0004 becomes 0, which as a
// duration means "until lifted".
std::chrono::milliseconds ControlRoutes::millis(double secs) {
  return std::chrono::milliseconds(static_cast<std::int64_t>(std::llround(secs * 1000.0)));
}

// Builds the whole fault before applying it, so each 400 answer leaves the active faults
// unchanged. A success answers with the full list, the new fault included.
Reply ControlRoutes::controlApply(const RecordedRequest& req) {
  Json body;
  try {
    // An empty body is a parse error here and gets 400, unlike in controlBody(), because a fault
    // needs at least its kind.
    body = Json::parse(req.body);
  } catch (const std::exception&) {
    return failure(400, "the body is not JSON");
  }
  if (!body.is_object()) return failure(400, "the body must be a JSON object");
  if (!body.contains("kind") || !body["kind"].is_string()) return failure(400, "\"kind\" must be a fault name");
  const std::string name = body["kind"].get<std::string>();
  const auto kind = faultKindFromName(name);
  if (!kind) {
    std::string known;
    // The names come from allFaultKinds(), so the message keeps up when a kind is added.
    for (FaultKind k : allFaultKinds()) known += (known.empty() ? "" : ", ") + std::string(faultKindName(k));
    return failure(400, "unknown fault kind: " + name + " (known: " + known + ")");
  }
  DemoFault f;
  f.kind = *kind;
  try {
    // With only a kind given, the fault lasts until lifted, holds heads for 10 s and sets the
    // clock 7200 s ahead; a field matters only to the kinds that read it. The offset alone may be
    // negative.
    f.duration = millis(seconds(body, "seconds", 0));
    f.hold = millis(seconds(body, "holdSeconds", 10));
    f.clockOffset = millis(seconds(body, "clockOffsetSeconds", 7200, true));
  } catch (const BadBody& e) {
    return failure(400, e.what());
  }
  if (body.contains("server")) {
    if (!body["server"].is_string()) return failure(400, "\"server\" must be a server name");
    // Only the type is checked here. Whether the name is one of the servers is decided by
    // applyFault(), whose std::invalid_argument becomes the 400 below.
    f.server = body["server"].get<std::string>();
  }
  try {
    faultModes.applyFault(f);
  } catch (const std::invalid_argument& e) {
    return failure(400, e.what());
  }
  return Reply::json(faultModes.faultList().dump());
}

// Handlers capture `this` and read the shared state when a request comes, not now, so they show
// its current content. They must not outlive this object.
void ControlRoutes::registerRoutes() {
  FakeServer& control = *shared.control;
  // The catch-all has to be registered first: a later route wins over an earlier one, so at the
  // end of this method it would hide all the others.
  control.route("*", "*", [](const RecordedRequest& req) {
    return failure(404, "no such route: " + req.method + " " + req.path +
                            " (GET, POST or DELETE /faults, POST /falls, POST /take-in-charge, POST /messages, GET "
                            "/roomsets, GET /users, GET /invitations, GET /channels, GET or POST /customizations, GET "
                            "/bluetooth/sensors)");
  });
  control.route("GET", "/faults",
                [this](const RecordedRequest&) { return Reply::json(faultModes.faultList().dump()); });
  // An organization without recorded statistics is answered with the JSON value null and status
  // 200, so a scenario can poll until something is there.
  control.route("GET", "/statistics", [this](const RecordedRequest& req) {
    const auto it = shared.lastStatistics.find(queryValue(req.query, "organization"));
    return Reply::json(it == shared.lastStatistics.end() ? "null" : it->second.dump());
  });
  // What the troubleshooting screen should list for an organization (demo_troubleshooting.h).
  control.route("GET", "/troubleshooting", [this](const RecordedRequest& req) {
    return Reply::json(
        troubleshootingFacts(shared.state, shared.supportTickets, queryValue(req.query, "organization")).dump());
  });
  // What the server holds of an organization's care units, for scenarios that check what a screen wrote.
  control.route("GET", "/roomsets", [this](const RecordedRequest& req) {
    // Optional settings that were not set are written as null and not left out, which lets a
    // scenario tell "not set" from false.
    Json list = Json::array();
    for (const DemoRoomset* rs : shared.state.roomsetsOf(queryValue(req.query, "organization")))
      list.push_back({{"oid", rs->oid},
                      {"label", rs->label},
                      {"timezone", rs->timezone ? Json(*rs->timezone) : Json()},
                      {"featureCloseFollowUpEnabled",
                       rs->featureCloseFollowUpEnabled ? Json(*rs->featureCloseFollowUpEnabled) : Json()},
                      {"featureBedexitEnabled", rs->featureBedexitEnabled ? Json(*rs->featureBedexitEnabled) : Json()},
                      {"authorizedUsers", rs->authorizedUsers},
                      {"roomOids", rs->roomOids},
                      {"roomLabels",
                       [&] {
                         // An oid without a room in the state is skipped, so this list can be
                         // shorter than the "rooms" count, which counts the oids.
                         Json labels = Json::array();
                         for (const auto& oid : rs->roomOids)
                           if (const DemoRoom* r = shared.state.room(oid)) labels.push_back(r->label);
                         return labels;
                       }()},
                      {"rooms", rs->roomOids.size()},
                      // Each room's detections as its sensor settings hold them, by room label.
                      {"detections",
                       [&] {
                         // Keyed by label for easy reading in a scenario; two rooms of the unit
                         // with one label would share an entry, and the later would replace the
                         // earlier.
                         Json byRoom = Json::object();
                         for (const auto& oid : rs->roomOids)
                           if (const DemoRoom* r = shared.state.room(oid))
                             byRoom[r->label] = {{"fall", r->fallDetection},
                                                 {"bedExit", r->bedExitDetection},
                                                 {"longTermMissing", r->longTermMissingDetection},
                                                 {"noBedReturn", r->noBedReturnDetection}};
                         return byRoom;
                       }()},
                      {"persons", [&] {
                         // Worked out user by user from the rights check, whereas
                         // "authorizedUsers" above is the list as stored, so the two can differ.
                         Json people = Json::array();
                         for (const auto& u : shared.state.users)
                           if (shared.state.personHasRights(*rs, u)) people.push_back(u.username);
                         return people;
                       }()}});
    return Reply::json(list.dump());
  });
  // What the server holds of an organization's users and invitations, for scenarios that check the users
  // screen's deletions and invitations.
  control.route("GET", "/users", [this](const RecordedRequest& req) {
    const std::string org = queryValue(req.query, "organization");
    Json list = Json::array();
    // Notification users are kept among the ordinary users in the state but are left out here.
    for (const auto& u : shared.state.users)
      if (u.organizationLabel == org && !u.notificationUser)
        list.push_back({{"oid", u.oid},
                        {"username", u.username},
                        {"role", u.role},
                        {"firstName", u.firstName},
                        {"lastName", u.lastName}});
    return Reply::json(list.dump());
  });
  control.route("GET", "/invitations", [this](const RecordedRequest& req) {
    const std::string org = queryValue(req.query, "organization");
    Json list = Json::array();
    // Used and unused invitations are both listed, and "used" tells them apart; the token is not
    // part of the answer.
    for (const auto& i : shared.state.invitations)
      if (i.organizationLabel == org)
        list.push_back({{"email", i.email},
                        {"role", i.role},
                        {"language", i.language},
                        {"roomsets", i.roomsetOids},
                        {"baseUrlPrefix", i.baseUrlPrefix ? Json(*i.baseUrlPrefix) : Json()},
                        {"used", i.usedAt.has_value()}});
    return Reply::json(list.dump());
  });
  // What the server holds of an organization's notification channels, for scenarios that check a save.
  control.route("GET", "/channels", [this](const RecordedRequest& req) {
    const std::string org = queryValue(req.query, "organization");
    Json list = Json::array();
    for (const DemoChannel& c : shared.state.channels) {
      if (c.organizationLabel != org) continue;
      Json scopes = Json::array();
      for (const auto& scope : c.scopes)
        scopes.push_back({{"roomsetOid", scope.roomsetOid}, {"rooms", scope.roomOids}});
      Json windows = Json::array();
      // Each window becomes an array of four numbers, start before end: 8:30 to 12:00 is [8, 30,
      // 12, 0].
      for (const auto& w : c.schedule) windows.push_back({w.startHour, w.startMinute, w.endHour, w.endMinute});
      list.push_back({{"oid", c.oid},
                      {"label", c.label},
                      {"type", c.type},
                      {"target", c.target},
                      {"description", c.description},
                      {"enabled", c.enabled},
                      {"switches", c.switches},
                      {"scopes", scopes},
                      {"schedule", windows},
                      {"scheduleBuilderContent", c.scheduleBuilderContent}});
    }
    return Reply::json(list.dump());
  });
  // What the server holds of an organization's tickets (closed or not, who follows, what was written and how
  // urgent), for scenarios that check the ticket panel's actions and the create dialog.
  control.route("GET", "/tickets", [this](const RecordedRequest& req) {
    const std::string org = queryValue(req.query, "organization");
    Json list = Json::array();
    // Closed tickets stay in the answer with "closed" true, so that a scenario can check that
    // closing worked.
    for (const DemoTicket& t : shared.supportTickets.all()) {
      if (t.organizationLabel != org) continue;
      Json followers = Json::array();
      for (const auto& f : t.followers) followers.push_back(f.email);
      list.push_back({{"id", t.id},
                      {"subject", t.subject},
                      {"closed", t.isClosed},
                      {"stage", t.stageName ? Json(*t.stageName) : Json()},
                      {"priority", t.priority},
                      {"description", t.descriptionHtml},
                      {"followers", followers}});
    }
    return Reply::json(list.dump());
  });
  control.route("POST", "/faults", [this](const RecordedRequest& req) {
    // The line is logged after the call so that it carries the status; refused requests are logged
    // as well.
    Reply r = controlApply(req);
    shared.log("control POST /faults " + std::to_string(r.status));
    return r;
  });
  control.route("DELETE", "/faults", [this](const RecordedRequest&) {
    faultModes.liftFaults();
    return Reply::json(faultModes.faultList().dump());
  });
  // What the live scenario does, on demand, so an end-to-end run need not wait two minutes for a fall.
  control.route("POST", "/falls", [this](const RecordedRequest& req) {
    Reply r = controlFall(req);
    shared.log("control POST /falls " + std::to_string(r.status));
    return r;
  });
  control.route("POST", "/take-in-charge", [this](const RecordedRequest& req) {
    Reply r = controlTakeInCharge(req);
    shared.log("control POST /take-in-charge " + std::to_string(r.status));
    return r;
  });
  // The Wi-Fi configurations of an organization as the server holds them, for a scenario to check a save, with
  // the rooms still waiting for each (an implementation to do or requested) and its events' descriptions.
  control.route("GET", "/customizations", [this](const RecordedRequest& req) {
    // The configurations are seeded on first use. Without this call a scenario that asks before
    // any other network access would find an empty list.
    shared.network.ensureSeeded(shared.state);
    const std::string org = queryValue(req.query, "organization");
    Json out = Json::array();
    for (const auto& c : shared.network.customizations) {
      // Without an organization in the query the configurations of all organizations are listed;
      // the users, channels and tickets above are matched strictly instead.
      if (!org.empty() && c.organizationLabel != org) continue;
      Json pending = Json::array();
      for (const auto& impl : c.implementations)
        if (impl.status == 1 || impl.status == 2) pending.push_back(impl.roomId);
      Json events = Json::array();
      for (const auto& e : c.events) events.push_back({{"roomId", e.roomId}, {"description", e.description}});
      Json scopes = Json::array();  // each request's care unit ("" for none)
      for (const auto& r : c.requests) scopes.push_back(r.roomsetId);
      out.push_back({{"oid", c.oid},
                     {"name", c.name},
                     {"organizationLabel", c.organizationLabel},
                     {"data", c.data},
                     {"hash", c.hash},
                     {"requests", c.requests.size()},
                     {"requestRoomsetIds", scopes},
                     {"implementations", c.implementations.size()},
                     {"pendingRoomIds", pending},
                     {"events", events}});
    }
    return Reply::json(out.dump());
  });
  // The NetworkManager profiles of the sensor of an organization's room, as the connections block left them
  // (secrets as nmcli prints them: "<hidden>").
  control.route("GET", "/sensor-connections", [this](const RecordedRequest& req) {
    const std::string org = queryValue(req.query, "organization");
    const std::string label = queryValue(req.query, "room");
    for (const auto& [oid, room] : shared.state.rooms) {
      // A room without a serial number has no sensor and is passed over, so it ends in the same
      // 404 as an unknown room. The first match answers.
      if (room.organizationLabel != org || room.label != label || room.serialNumber.empty()) continue;
      Json out = Json::array();
      for (const auto& p : shared.pivar.nm().profilesOf(room.serialNumber)) {
        Json properties = Json::object();
        for (const auto& [k, v] : p.properties) properties[k] = v;
        out.push_back(
            {{"name", p.name}, {"uuid", p.uuid}, {"type", p.type}, {"state", p.state}, {"properties", properties}});
      }
      return Reply::json(out.dump());
    }
    return failure(404, "no sensor in room " + label + " of " + org);
  });
  // A configuration that waits for a few rooms until an installer delivers it (DemoNetwork::waiting).
  control.route("POST", "/customizations", [this](const RecordedRequest& req) {
    Reply r = networkReply(shared.network.waiting(shared.state, controlBody(req), shared.now()));
    shared.log("control POST /customizations " + std::to_string(r.status));
    return r;
  });
  // The onboarding projects and the delivery requests, for the setup scenarios (demo_setup.h).
  routeSetupControl(control, shared.state, shared.network);
  // Onboarding project reads refused ({"refuse": true}) or answered again ({"refuse": false}).
  control.route("POST", "/onboarding-reads", [this](const RecordedRequest& req) {
    const Json body = controlBody(req);
    // Only a real JSON boolean is taken; the text "true" or the number 1 gets 400 and leaves the
    // switch as it was.
    if (!body.is_object() || !body.contains("refuse") || !body["refuse"].is_boolean())
      return failure(400, "the body must be {\"refuse\": true|false}");
    shared.refuseOnboardingReads = body["refuse"].get<bool>();
    shared.log(std::string("control POST /onboarding-reads ") +
               (shared.refuseOnboardingReads ? "refused" : "answered"));
    return Reply::json(Json{{"refuse", shared.refuseOnboardingReads}}.dump());
  });
  // A newer build announced by every "/version" ({"version", "buildNumber", "branch"}), as a release would.
  control.route("POST", "/version", [this](const RecordedRequest& req) {
    const Json body = controlBody(req);
    if (!body.is_object()) return failure(400, "the body must be a JSON object");
    // Each missing field keeps its current value, so a body with just "buildNumber" changes the
    // build alone. An empty body counts as an empty object: it changes nothing and answers what is
    // announced now.
    shared.announced.version = body.value("version", shared.announced.version);
    shared.announced.buildNumber = body.value("buildNumber", shared.announced.buildNumber);
    shared.announced.branch = body.value("branch", shared.announced.branch);
    shared.log("control POST /version " + shared.announced.version + "." + shared.announced.buildNumber + " (" +
               shared.announced.branch + ")");
    return Reply::json(Json{{"version", shared.announced.version},
                            {"buildNumber", shared.announced.buildNumber},
                            {"branch", shared.announced.branch}}
                           .dump());
  });
  // A message about one room or one care unit, as the maker's staff post them.
  control.route("POST", "/messages", [this](const RecordedRequest& req) {
    Reply r = controlMessage(req);
    shared.log("control POST /messages " + std::to_string(r.status));
    return r;
  });
}

// The scope is taken from the first key that fits, in the order room, careUnit, organizationWide.
// The message is stored and announced only after its target was found.
Reply ControlRoutes::controlMessage(const RecordedRequest& req) {
  const Json body = controlBody(req);
  if (!body.is_object()) return failure(400, "the body must be a JSON object");
  const std::string org = body.value("organization", std::string("tilleuls"));
  DemoMessage m;
  m.organizationLabel = org;
  if (body.contains("room")) {
    // With `calm` false a room must be named, so a "room" that is not a string ends in 404 and no
    // room is picked in its place.
    DemoRoom* room = controlRoom(body, false);
    if (!room) return failure(404, "no such room");
    m.scopeEntityType = "Room";
    m.scopeEntityId = room->oid;
  } else if (body.contains("careUnit") && body["careUnit"].is_string()) {
    const std::string name = body["careUnit"].get<std::string>();
    // The unit can be given by label or by oid, but only among the units of the organization.
    // There is no break, so with two units of the same label the last one is taken.
    for (const DemoRoomset* rs : shared.state.roomsetsOf(org))
      if (rs->label == name || rs->oid == name) m.scopeEntityId = rs->oid;
    // The id is still empty exactly when the loop matched nothing, so it serves as the "not found"
    // mark.
    if (m.scopeEntityId.empty()) return failure(404, "no such care unit");
    m.scopeEntityType = "Roomset";
  } else if (body.value("organizationWide", false)) {
    // A message to the whole organization, named by its label as the broker names it: the kiosk's banner shows it.
    if (!shared.state.organization(org)) return failure(404, "no such organization");
    m.scopeEntityType = "Organization";
    m.scopeEntityId = org;
  } else {
    return failure(400, "\"room\", \"careUnit\" or \"organizationWide\" must say what the message is about");
  }
  // The id is drawn after the checks, so a refused request uses up none. It also makes the default
  // title distinct.
  m.id = shared.state.newOid("msg");
  m.code = "notice";
  m.title = body.value("title", std::string("Message ") + m.id);
  m.body = body.value("content", std::string());
  // Stored before the event goes out: the event carries only the message's id and organization, so
  // a client that reacts by reading the messages must already find it.
  shared.state.messages.push_back(m);
  shared.log("control: new message " + m.id + " about " + m.scopeEntityType + " " + m.scopeEntityId + " of " + org);
  // Closed streams are removed before the loop, so that messages are sent to live subscribers
  // only.
  std::erase_if(shared.subscribers, [](const Subscriber& sub) { return !sub.stream->open(); });
  for (auto& sub : shared.subscribers) {
    // Subscribers of other organizations and those on the open API server are skipped.
    if (sub.ticket.organizationLabel != org || sub.ticket.kind == Kind::openapi) continue;
    shared.send(sub, Json{{"type", "message_created"}, {"data", {{"messageId", m.id}, {"organizationLabel", org}}}});
  }
  return Reply::json(
      Json{{"id", m.id}, {"title", m.title}, {"scopeEntityType", m.scopeEntityType}, {"scopeEntityId", m.scopeEntityId}}
          .dump());
}

// Finds the room a request means. A named room is returned in whatever condition it is, so callers
// must test for an alert themselves; without a name a room is picked only when `calm` is true.
// Returns null when nothing fits, including when the organization has no calm room left.
DemoRoom* ControlRoutes::controlRoom(const Json& body, bool calm) {
  const std::string org = body.value("organization", std::string("tilleuls"));
  if (body.contains("room") && body["room"].is_string()) {
    const std::string name = body["room"].get<std::string>();
    // An oid matches in any client organization, but a label only within the organization of the
    // body, since labels can repeat between organizations.
    auto found = shared.roomsWhere(
        [&](const DemoRoom& r) { return r.oid == name || (r.label == name && r.organizationLabel == org); });
    return found.empty() ? nullptr : found.front();
  }
  auto candidates = shared.roomsWhere([&](const DemoRoom& r) {
    return r.organizationLabel == org && !isAlertCondition(r.condition) && r.condition != Condition::offline &&
           r.condition != Condition::setup && r.condition != Condition::disabled;
  });
  if (!calm || candidates.empty()) return nullptr;
  // Advancing the scenario's own counter makes repeated requests move on. With 10 calm rooms step
  // 3 takes index 21 % 10 = 1; once that room has fallen, step 4 takes 28 % 9 = 1 of the 9 left,
  // which is another room.
  ++shared.scenarioStep;
  return candidates[(shared.scenarioStep * 7) % candidates.size()];
}

// Gives an empty object for an empty body, so requests with only optional fields need none, and
// null for broken JSON or any other JSON type. Callers must test is_object() before they read
// fields.
Json ControlRoutes::controlBody(const RecordedRequest& req) {
  if (req.body.empty()) return Json::object();
  // The last argument turns exceptions off: broken text yields a discarded value, for which
  // is_object() is false.
  Json body = Json::parse(req.body, nullptr, false);
  return body.is_object() ? body : Json();
}

Json ControlRoutes::roomAnswer(const DemoRoom& room) {
  Json out{{"room", room.label}, {"roomOid", room.oid}, {"organization", room.organizationLabel}};
  // The key is left out when the room has no alert, so its presence can be tested.
  if (room.alertId) out["alert"] = *room.alertId;
  return out;
}

// Raises a fall in the named room or in a calm one it picks. Answers 404 when there is no room to
// use and 409 when the named room already has an alert, so a second request can't stack alerts.
Reply ControlRoutes::controlFall(const RecordedRequest& req) {
  const Json body = controlBody(req);
  if (!body.is_object()) return failure(400, "the body must be a JSON object");
  DemoRoom* room = controlRoom(body, true);
  if (!room) return failure(404, "no such room, or no calm room left");
  // Only a named room can get here with an alert, as the automatic choice leaves such rooms out.
  if (isAlertCondition(room->condition)) return failure(409, "the room already has an alert");
  const DemoAlert& a = shared.state.raiseAlert(room->oid, Condition::fall, shared.now());
  // The burst starts as the fall alert raised above and is then changed in place, so it keeps that
  // alert's id.
  if (body.value("callBurst", false)) {
    // Taken in charge at once while its calls go on: the call burst a carer pauses from the card.
    DemoAlert* burst = shared.state.alert(a.id);
    burst->handlingAt = shared.now();
    // Set after raiseAlert(), and before the publish below, so that the streams show the call
    // burst and not the fall it began as.
    room->condition = Condition::callBurst;
    shared.state.touch(*room);
    shared.log("control: new call burst in " + room->label + " (" + room->organizationLabel + "), alert " + a.id);
    shared.publishRoom(*room);
    return Reply::json(roomAnswer(*room).dump());
  }
  shared.log("control: new fall in " + room->label + " (" + room->organizationLabel + "), alert " + a.id);
  shared.publishRoom(*room);
  return Reply::json(roomAnswer(*room).dump());
}

// Has two forms: {"all": true} settles every open alert of one organization and succeeds even when
// there is none, while a named room must have an open alert or the answer is 409.
Reply ControlRoutes::controlTakeInCharge(const RecordedRequest& req) {
  const Json body = controlBody(req);
  if (body.is_object() && body.value("all", false)) {
    // Every open alert of the organization, so that a run can start from a calm unit.
    const std::string org = body.value("organization", std::string("tilleuls"));
    // Holds the labels of the rooms whose alert was really taken, so a calm organization answers
    // with an empty array.
    Json rooms = Json::array();
    for (DemoRoom* room :
         shared.roomsWhere([&](const DemoRoom& r) { return r.organizationLabel == org && r.alertId; })) {
      // A room can still carry an alert that is no longer open to take; takeInCharge() then
      // returns false, and the room is neither published nor listed.
      if (!shared.state.takeInCharge(room->oid, "infirmier@" + org + ".demo.example", shared.now())) continue;
      shared.publishRoom(*room);
      rooms.push_back(room->label);
    }
    shared.log("control: " + std::to_string(rooms.size()) + " open alerts of " + org +
               " taken in charge on the server");
    return Reply::json(Json{{"rooms", rooms}}.dump());
  }
  // This also catches a body that is not valid JSON, since controlBody() returned null for it, and
  // an empty one, which has no "room".
  if (!body.is_object() || !body.contains("room")) return failure(400, "\"room\" must name a room");
  DemoRoom* room = controlRoom(body, false);
  if (!room) return failure(404, "no such room");
  // The carer's account is built from the room's own organization and not from the body, because a
  // room named by its oid may belong to another one.
  if (!shared.state.takeInCharge(room->oid, "infirmier@" + room->organizationLabel + ".demo.example", shared.now()))
    return failure(409, "the room has no open alert");
  shared.log("control: fall in " + room->label + " taken in charge on the server");
  shared.publishRoom(*room);
  return Reply::json(roomAnswer(*room).dump());
}

}  // namespace tevra::demo
