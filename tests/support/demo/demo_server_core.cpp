/*
 * Answers the core's HTTP routes for the demonstration out of the in-memory state it shares with
 * the other route groups. registerRoutes binds each path to a handler for one server kind, and the
 * handlers read or change shared.state and send the result back as JSON. Signing in or
 * impersonating puts a session into shared.sessions under a new token, and later requests are
 * matched to that session to find the account, its organization and its role. Role 5 is the
 * maker's administrator, which the checks here let reach beyond a single organization. A room edit
 * changes the state first and then publishes the room and its roomset.
 */
#include "tests/support/demo/demo_server_core.h"

#include "tests/support/demo/demo_server_sotra.h"

namespace tevra::demo {

// Sign-in compares the name in lower case, so "ANNA" and "anna" look up the same account. An
// unknown user, a wrong password and a wrong organization share one 401, so the answer does not
// tell which of them failed.
Reply CoreRoutes::authenticate(Kind kind, const RecordedRequest& req) {
  const auto body = readBody<ulvicore::UserAuthenticateRequest>(req);
  std::string name = body.username;
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  const DemoUser* user = shared.state.user(name);
  // An empty label or "*" means the client names no particular organization, and any known account
  // passes. Otherwise the label must be the account's own, except for role 5, which may name any
  // label.
  const bool orgOk = user && (body.organizationLabel.empty() || body.organizationLabel == "*" ||
                              body.organizationLabel == user->organizationLabel || user->role == 5);
  // An account with an empty password signs in with the server-wide one from the options, until
  // changePassword gives it its own. For an unknown user this also picks the server-wide one,
  // which does no harm because the next line tests the user first.
  const std::string& expected = user && !user->password.empty() ? user->password : shared.opt.password;
  if (!user || body.password != expected || !orgOk) return failure(401, "wrong user name or password");
  return sessionAnswer(kind, *user);
}

// Last step of both authenticate and impersonate. It checks nothing itself, so the caller must
// have settled who may act as this account. The session is stored under the same token the answer
// carries, since that token is the key for later lookups.
Reply CoreRoutes::sessionAnswer(Kind kind, const DemoUser& account) {
  const DemoUser* user = &account;
  const std::string jwt = fakeJwt(user->oid, shared.now());
  shared.sessions[jwt] = Session{user->username, user->organizationLabel, user->role};
  ulvicore::UserAuthenticateAnswer answer;
  answer.oid = user->oid;
  answer.jwt = jwt;
  // Twelve hours from the demonstration's clock, not the machine's. The whoami route computes the
  // same span, so the two have to change together.
  answer.expiresAt = ulvi::wire::formatDateTime(utc(shared.now() + 12 * 60 * kMinute));
  answer.username = user->username;
  answer.role = user->role;
  answer.needNewPassword = false;
  answer.organizationLabel = user->organizationLabel;
  answer.firstName = user->firstName;
  answer.lastName = user->lastName;
  answer.rights = user->coreRights;
  answer.needstwofactor = false;
  answer.affinity = kindName(kind);
  return record(ulvicore::ULVIResponseUserAuthenticateAnswer{.data = answer, .status = 200, .message = "OK"});
}

// The request's user comes back as a const pointer, so the account is fetched again by its oid to
// get one that can be written to.
Reply CoreRoutes::changePassword(Kind kind, const RecordedRequest& req) {
  const auto body = readBody<ulvicore::UpdatePasswordRequest>(req);
  const DemoUser* known = shared.userOf(req);
  DemoUser* user = known ? shared.state.userByOid(known->oid) : nullptr;
  if (!user) return failure(401, "not logged in");
  // An empty stored password means "use the server-wide one", so saving an empty one would quietly
  // put the account back on that default.
  if (body.password.empty()) return failure(400, "the new password is empty");
  // Resolved the same way as in authenticate: an account that has never had its own password has
  // the server-wide one as its current password.
  const std::string current = user->password.empty() ? shared.opt.password : user->password;
  if (body.oldPassword != current && body.password != current) return failure(400, "the current password is wrong");
  user->password = body.password;
  shared.log(std::string(kindName(kind)) + " password changed for " + user->username);
  // The openapi kind gets a bare status and data object, while the other kinds get the typed core
  // record.
  if (kind == Kind::openapi) return Reply::json(Json{{"status", 200}, {"data", true}}.dump());
  return record(ulvicore::ULVIResponseBoolean{.data = true, .status = 200});
}

// Lets a role 5 session obtain a session of another account, without that account's password. The
// answer is built by the sign-in code, so the client can use the token just as it would after
// authenticate. The administrator's own session is not ended here.
Reply CoreRoutes::impersonate(Kind kind, const RecordedRequest& req) {
  const Session* s = shared.session(req);
  if (!s) return failure(401, "not logged in");
  if (s->role != 5) return failure(403, "only the maker's administrators may impersonate");
  // With exceptions turned off, malformed JSON yields a discarded value that is not an object, so
  // it ends in the 400 below instead of throwing.
  const Json body = Json::parse(req.body, nullptr, false);
  if (!body.is_object() || !body.contains("username") || !body["username"].is_string())
    return failure(400, "\"username\" is required");
  std::string name = body["username"].get<std::string>();
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  const DemoUser* user = shared.state.user(name);
  // Notification accounts get the same 404 as a name that does not exist.
  if (!user || user->notificationUser) return failure(404, "no such user");
  // Copied before sessionAnswer adds an entry to shared.sessions, so the log line below does not
  // depend on s still pointing at a live session.
  const std::string administrator = s->username;
  Reply r = sessionAnswer(kind, *user);
  shared.log(std::string(kindName(kind)) + " impersonation of " + user->username + " by " + administrator);
  // The openapi kind wraps its answers differently: the finished record is parsed again and only
  // its data is kept, beside a status of 200. Other kinds, and any answer that is not a 200, pass
  // through unchanged.
  if (kind != Kind::openapi || r.status != 200) return r;
  Json answer = Json::parse(r.body);
  return Reply::json(Json{{"status", 200}, {"data", answer["data"]}}.dump());
}

// Creates a room when the body has no oid, and otherwise edits, moves or reorders the one it
// names. Fields missing from the body leave an existing room's values alone. Stock units get the
// first try, because a roomsetOID may name a stock unit as well as a roomset.
Reply CoreRoutes::roomUpdate(const RecordedRequest& req) {
  const auto body = readBody<ulvicore::PostRoomUpdateRequest>(req);
  if (body.oid && body.roomsetOID) {
    const DemoStockUnit* unit = shared.stock.unit(*body.roomsetOID);
    const DemoRoom* room = shared.state.room(*body.oid);
    const std::string org = unit ? unit->organizationLabel : room ? room->organizationLabel : std::string();
    if (!org.empty() && !shared.administrator(req, org)) return failure(403, "not allowed to change this room");
    // An empty result means the stock does not handle this move, and the request goes on as an
    // ordinary room edit below. Any other result, good or bad, is final and becomes the answer.
    if (auto moved = shared.stock.moveRoom(shared.state, *body.oid, *body.roomsetOID, body.label, shared.now()))
      return sotra.stockReply(*moved);
  }
  DemoRoom* room = body.oid ? shared.state.room(*body.oid) : nullptr;
  if (body.oid && !room) return failure(404, "no such room");
  // Without a roomsetOID an existing room stays where it is. A new room has no such default, so a
  // creation has to name its roomset or it ends in the 404 below.
  const std::string targetSet = body.roomsetOID.value_or(room ? room->roomsetOid : std::string());
  DemoRoomset* rs = shared.state.roomset(targetSet);
  if (!rs) return failure(404, "no such roomset");
  // A move touches two places, so the caller must administer both the target roomset's
  // organization and the one the room belongs to now. For a new room only the target counts.
  if (!shared.administrator(req, rs->organizationLabel) ||
      (room && !shared.administrator(req, room->organizationLabel)))
    return failure(403, "not allowed to change this room");
  // A label that was sent but is empty is refused, while a missing one is fine: an existing room
  // keeps its label and a new one becomes "Chambre".
  if (body.label && body.label->empty()) return failure(400, "a room needs a label");
  if (!room) {
    DemoRoom fresh;
    fresh.oid = shared.state.newOid("room");
    fresh.label = body.label.value_or("Chambre");
    fresh.roomsetOid = rs->oid;
    fresh.organizationLabel = rs->organizationLabel;
    // Read before the room joins the list, so in a unit of three rooms the new one gets position
    // 3.
    fresh.position = static_cast<std::int64_t>(rs->roomOids.size());
    fresh.condition = Condition::setup;
    fresh.serialNumber = "DEMO-NEW-" + fresh.oid;
    fresh.conditionSince = shared.now();
    rs->roomOids.push_back(fresh.oid);
    // From here on room must point at the copy held in the state, not at the local fresh, or the
    // edits below would be lost when this block ends.
    room = &shared.state.rooms.emplace(fresh.oid, fresh).first->second;
    shared.log("room " + room->label + " created in " + rs->label);
  }
  if (body.label) room->label = *body.label;
  if (body.externalID) room->externalId = *body.externalID;
  // Taken as a copy because a successful move changes the room's roomsetOid, and the old roomset
  // still has to be found afterwards. A room just created already carries the target's oid, so it
  // never takes the move branch.
  const std::string from = room->roomsetOid;
  if (from != rs->oid) {
    // Without a dashboardPosition the room takes its present position number along to the new
    // unit.
    if (!shared.state.moveRoom(room->oid, rs->oid, body.dashboardPosition.value_or(room->position)))
      return failure(400, "a room moves within its organization only");
    // The unit the room left is published here and the one it joined at the end, so both room
    // lists are refreshed.
    if (const DemoRoomset* old = shared.state.roomset(from)) shared.publishRoomset(*old);
  } else if (body.dashboardPosition && *body.dashboardPosition != room->position) {
    // A reorder within the unit: the position is kept as sent (the editor counts from 1) and the unit's
    // order follows the positions, as the editor saves one room at a time.
    room->position = *body.dashboardPosition;
    // Stability matters because rooms are saved one by one, and positions clash in between. With A
    // at 1, B at 2 and C at 3, saving C at 1 gives A, C, B; saving A at 2 gives C, A, B; saving B
    // at 3 keeps that order. An oid without a room counts as 0 and sorts to the front.
    std::stable_sort(rs->roomOids.begin(), rs->roomOids.end(), [this](const std::string& a, const std::string& b) {
      const DemoRoom* ra = shared.state.room(a);
      const DemoRoom* rb = shared.state.room(b);
      return (ra ? ra->position : 0) < (rb ? rb->position : 0);
    });
    ++rs->version;
    shared.state.touch(*room);
    shared.log("room " + room->label + " at position " + std::to_string(room->position) + " in " + rs->label);
  } else {
    shared.state.touch(*room);
  }
  // Published only now, when label, unit and position are final, so no half-made edit is sent out.
  shared.publishRoom(*room);
  shared.publishRoomset(*rs);
  return record(ulvicore::ULVIResponseRoom{.data = coreRoom(shared.state, *room), .status = 200});
}

// Called for one server kind at a time; the handlers that need the kind capture it. A trailing
// true marks a route as open, as for signing in or resetting a password, where the caller has no
// session yet. Several handlers below dereference shared.session(req) or shared.userOf(req)
// without a test. They are all registered without that flag, and opening one of them would first
// need a null check.
void CoreRoutes::registerRoutes(Kind kind) {
  shared.fallback(kind);
  routeVideo(kind);
  on(
      kind, "GET", "/alive", [](const RecordedRequest&) { return Reply::text("OK"); }, true);
  on(
      kind, "GET", "/version",
      [this](const RecordedRequest&) {
        // The version, build number and branch are read from shared.announced on each request, so
        // a newly announced version shows at the next call without registering anything again.
        ulvicore::VersionInfo v{.version = shared.announced.version,
                                .buildNumber = shared.announced.buildNumber,
                                .branch = shared.announced.branch,
                                .tag = "demo",
                                .publishedAt = "2026-01-01T00:00:00Z",
                                .platform = "linux"};
        return record(ulvicore::ULVIResponseVersionInfo{.data = v, .status = 200});
      },
      true);
  on(
      kind, "POST", "/user/authenticate", [this, kind](const RecordedRequest& req) { return authenticate(kind, req); },
      true);
  on(
      kind, "POST", "/user/rset",
      [this, kind](const RecordedRequest& req) {
        // Known address or not, the answer is the same (it does not tell who has an account); no mail goes out.
        const Json body = Json::parse(req.body, nullptr, false);
        const bool addressed = body.is_object() && body.contains("email") && body["email"].is_string();
        if (!addressed) return failure(400, "\"email\" must be an address");
        // The address, never a token: the demonstration mails nothing.
        shared.log(std::string(kindName(kind)) + " password reset link requested for " +
                   body["email"].get<std::string>());
        return record(ulvicore::ULVIResponseBoolean{.data = true, .status = 200});
      },
      true);
  on(kind, "POST", "/user/password", [this, kind](const RecordedRequest& req) { return changePassword(kind, req); });
  on(kind, "POST", "/user/impersonate", [this, kind](const RecordedRequest& req) { return impersonate(kind, req); });
  on(kind, "GET", "/admin/entities/users", [this](const RecordedRequest& req) {
    const Session* s = shared.session(req);
    if (!s || s->role != 5) return failure(403, "maker administrators only");
    const std::string take = queryValue(req.query, "take");
    // Without a "take" in the query the list is limited to 200 entries; "take=50" passes 50.
    return Reply::json(adminEntitiesUsers(shared.state, queryValue(req.query, "organizationLabel"),
                                          take.empty() ? 200 : std::stoul(take))
                           .dump());
  });
  // This report exists on the broker kind only; on other kinds the path is left to whatever
  // fallback they registered.
  if (kind == Kind::broker)
    on(kind, "GET", "/admin/report/organizations", [this](const RecordedRequest& req) {
      const Session* s = shared.session(req);
      if (!s || s->role != 5) return failure(403, "maker administrators only");
      return Reply::json(adminOrganizationsReport(shared.state).dump());
    });
  on(kind, "GET", "/user/whoami", [this](const RecordedRequest& req) {
    ulvicore::WhoAmIResponse who;
    who.user = coreUser(*shared.userOf(req));
    who.lastActionDateAfterExtend = utc(shared.now());
    // The expiry is counted afresh from the moment of each call, so the remaining time is always
    // reported as the full 12 * 3600 = 43200 seconds.
    who.tokenExpiresAt = utc(shared.now() + 12 * 60 * kMinute);
    who.secondsUntilExpiration = 12 * 3600;
    who.secondsSinceLastAction = 0;
    return record(ulvicore::ULVIResponseWhoAmIResponse{.data = who, .status = 200});
  });
  on(kind, "GET", "/user", [this](const RecordedRequest& req) {
    const Session* s = shared.session(req);
    std::vector<ulvicore::User> users;
    for (const auto& u : shared.state.users)
      if (s->role == 5 || u.organizationLabel == s->organizationLabel) users.push_back(coreUser(u));
    return record(ulvicore::ULVIResponseIEnumerableUser{.data = users, .status = 200});
  });
  on(kind, "GET", "/organization", [this, kind](const RecordedRequest& req) {
    const Session* s = shared.session(req);
    std::vector<ulvicore::Organization> out;
    // Only organizations whose home is the core are listed here: all of them for role 5, and for
    // others just their own. An account whose organization lives elsewhere gets an empty list, not
    // an error.
    for (const auto& o : shared.state.organizations)
      if (o.home == Home::core && (s->role == 5 || o.label == s->organizationLabel))
        out.push_back(sotra.withOnboardingProject(coreOrganization(o)));
    Json answer = ulvicore::ULVIResponseIEnumerableOrganization{.data = out, .status = 200}.toJson();
    // The fault is written into the finished JSON because the typed structs would not hold a value
    // of the wrong type. The check for an empty list matters: indexing element 0 of an empty JSON
    // array would add one, and the client would see an organization that does not exist.
    if (shared.active(FaultKind::mistypedValues, kind) && !answer["data"].empty()) answer["data"][0]["Deleted"] = 1;
    return Reply::json(answer.dump());
  });
  // Unlike GET /organization, this includes organizations of every home, but gives only their
  // label and display name.
  on(kind, "GET", "/organization/list", [this](const RecordedRequest&) {
    std::vector<ulvicore::OrganizationName> out;
    for (const auto& o : shared.state.organizations)
      out.push_back(ulvicore::OrganizationName{.organizationLabel = o.label, .erpPartnerName = o.displayName});
    return record(ulvicore::ULVIResponseIEnumerableOrganizationName{.data = out, .status = 200});
  });
  on(kind, "POST", "/short-polling", [this, kind](const RecordedRequest& req) { return corePoll(req, kind); });
  on(kind, "POST", "/short-polling/spsseurl", [this, kind](const RecordedRequest& req) {
    const auto body = readBody<ulvicore::GetSSEUrlRequest>(req);
    // An empty result means the account may not use the organization it asked for, so no stream
    // token is made for it.
    const std::string org = shared.organizationFor(*shared.session(req), body.organizationLabel);
    if (org.empty()) return failure(403, "not an organization of this account");
    return record(
        ulvicore::GetSSEUrlAnswer{.wka = 20000,
                                  .ska = 15000,
                                  .affinity = kindName(kind),
                                  .url = shared.streamToken(org, false, kind, shared.session(req)->username)});
  });
  // Streams are registered on the server directly and not through on(), because the handler takes
  // over the open connection and hands it to openStream instead of returning a reply. That is why
  // the log line is written by hand, with the end of the path masked.
  shared.server(kind).stream("GET", "/short-polling/spsse/*", [this, kind](const RecordedRequest& req, auto stream) {
    shared.log(std::string(kindName(kind)) + " GET /short-polling/spsse/*** stream");
    shared.openStream(kind, req, std::move(stream));
  });
  on(kind, "GET", "/kiosk/sseurl", [this, kind](const RecordedRequest& req) {
    const Session* s = shared.session(req);
    // Only role 0 gets a kiosk stream, and always for the session's own organization; the request
    // has no say in it. The token is made with the kiosk flag set and without a user name, unlike
    // the one from spsseurl.
    if (s->role != 0) return failure(403, "not a kiosk account");
    return record(ulvicore::GetSSEUrlAnswer{.wka = 20000,
                                            .ska = 15000,
                                            .affinity = kindName(kind),
                                            .url = shared.streamToken(s->organizationLabel, true, kind)});
  });
  shared.server(kind).stream("GET", "/kiosk/sse/*", [this, kind](const RecordedRequest& req, auto stream) {
    shared.log(std::string(kindName(kind)) + " GET /kiosk/sse/*** stream");
    shared.openStream(kind, req, std::move(stream));
  });
  on(
      kind, "PUT", "/kiosk/discover", [this](const RecordedRequest& req) { return discover(req); }, true);
  on(kind, "POST", "/kiosk/ev",
     [](const RecordedRequest&) { return record(ulvicore::ULVIResponseBoolean{.data = true, .status = 200}); });
  on(kind, "POST", "/report/ng_alerts", [this](const RecordedRequest& req) { return coreAlerts(req); });
  // Hiding and grouping share one handler, and the flag tells them apart.
  on(kind, "POST", "/report/alerts/hide", [this](const RecordedRequest& req) { return curate(req, true); });
  on(kind, "POST", "/report/alerts/group", [this](const RecordedRequest& req) { return curate(req, false); });
  on(kind, "POST", "/room/*/take-in-charge",
     [this](const RecordedRequest& req) { return takeInCharge(req, Home::core); });
  on(kind, "POST", "/room/*/snooze-alert", [this](const RecordedRequest& req) { return snooze(req, true); });
  on(kind, "POST", "/room/*/unsnooze-alert", [this](const RecordedRequest& req) { return snooze(req, false); });
  // Pairs a part of the path with the room field it switches, so a new on/off setting needs only
  // one more entry in the list below.
  struct Switch {
    const char* name;
    bool DemoRoom::*flag;
  };
  for (const Switch& sw :
       {Switch{"enabled", &DemoRoom::fallDetection}, Switch{"enable-bed-exit-detection", &DemoRoom::bedExitDetection},
        Switch{"enable-long-term-missing-detection", &DemoRoom::longTermMissingDetection},
        Switch{"enable-no-bed-return-detection", &DemoRoom::noBedReturnDetection},
        Switch{"enable-follow-up", &DemoRoom::followUp}}) {
    for (bool value : {true, false}) {
      const std::string path = std::string("/room/*/sensor/settings/") + sw.name + (value ? "-on" : "-off");
      // sw and value are captured by copy because the handler runs long after the loop and its
      // list are gone; a reference would dangle.
      on(kind, "POST", path,
         [this, sw, value](const RecordedRequest& req) { return detection(req, Home::core, sw.flag, value); });
    }
  }
  // Bed exit has a schedule but no threshold, hence the null pointer; the two routes after it pass
  // both fields.
  on(kind, "POST", "/room/*/sensor/settings/bed-exit-time-ranges",
     [this](const RecordedRequest& req) { return saveSchedule(req, &DemoRoom::bedExitSchedule, nullptr); });
  on(kind, "POST", "/room/*/sensor/settings/long-term-missing-time-ranges", [this](const RecordedRequest& req) {
    return saveSchedule(req, &DemoRoom::longTermMissingSchedule, &DemoRoom::longTermMissingThreshold);
  });
  on(kind, "POST", "/room/*/sensor/settings/no-bed-return-time-ranges", [this](const RecordedRequest& req) {
    return saveSchedule(req, &DemoRoom::noBedReturnSchedule, &DemoRoom::noBedReturnThreshold);
  });
  on(kind, "POST", "/room/*/sync-preview", [this](const RecordedRequest& req) { return preview(req, Home::core); });
  on(kind, "POST", "/room/*/calibrate", [this](const RecordedRequest& req) { return calibrate(req); });
  on(kind, "PUT", "/admin/entities/enriched/rooms/*",
     [this](const RecordedRequest& req) { return setEnvironment(req); });
  on(kind, "POST", "/report/statistics", [this](const RecordedRequest& req) { return coreStatistics(req); });
  on(kind, "POST", "/report/notification-events",
     [this](const RecordedRequest& req) { return notificationEvents(req, false); });
  on(kind, "GET", "/user/invitation", [this](const RecordedRequest& req) { return listInvitations(req); });
  on(kind, "PUT", "/user/invitation", [this](const RecordedRequest& req) { return createInvitation(req, Home::core); });
  on(
      kind, "GET", "/user/invitation/*", [this](const RecordedRequest& req) { return invitationInfo(req); }, true);
  on(
      kind, "POST", "/user/invitation/*",
      [this](const RecordedRequest& req) { return acceptInvitation(req, Home::core); }, true);
  on(kind, "POST", "/room", [this](const RecordedRequest& req) { return roomUpdate(req); });
  sotra.registerCoreRoutes(kind);
  // PUT and POST share one handler here and for the notification channels; the flag is true for
  // PUT.
  on(kind, "PUT", "/roomset", [this](const RecordedRequest& req) { return roomsetWrite(req, true); });
  on(kind, "POST", "/roomset", [this](const RecordedRequest& req) { return roomsetWrite(req, false); });
  on(kind, "DELETE", "/roomset/*", [this](const RecordedRequest& req) { return roomsetDelete(req); });
  on(kind, "POST", "/user", [this](const RecordedRequest& req) { return userUpdate(req); });
  on(kind, "DELETE", "/user/*", [this](const RecordedRequest& req) { return userDelete(req); });
  on(kind, "PUT", "/notificationchannel", [this](const RecordedRequest& req) { return channelWrite(req, true); });
  on(kind, "POST", "/notificationchannel", [this](const RecordedRequest& req) { return channelWrite(req, false); });
  on(kind, "DELETE", "/notificationchannel/*", [this](const RecordedRequest& req) { return channelDelete(req); });
  on(kind, "GET", "/org_notifications/*", [this](const RecordedRequest& req) {
    // The label in the path is resolved against the session first. If the account may not use that
    // organization the result is empty and matches no labelled channel, so the client gets an
    // empty list and not an error.
    const std::string org = shared.organizationFor(*shared.session(req), lastSegment(req.path));
    std::vector<ulvicore::NotificationChannelDto> out;
    for (const auto& c : shared.state.channels)
      if (c.organizationLabel == org) out.push_back(coreChannel(c, shared.now()));
    return record(ulvicore::ULVIResponseIEnumerableNotificationChannelDto{.data = out, .status = 200});
  });
  on(kind, "GET", "/message", [this, kind](const RecordedRequest& req) {
    const std::string org = shared.organizationFor(*shared.session(req), queryValue(req.query, "organizationLabel"));
    ulvicore::GetMessagesResponse answer;
    // Dismissed messages stay in the state and are only left out of this list.
    for (const auto& m : shared.state.messages)
      if (m.organizationLabel == org && !m.dismissed) answer.messages.push_back(coreMessage(m, shared.now()));
    Json out = ulvicore::ULVIResponseGetMessagesResponse{.data = answer, .status = 200}.toJson();
    // The same fault as for organizations, again guarded so that an empty list does not gain a
    // made-up message.
    if (shared.active(FaultKind::mistypedValues, kind) && !out["data"]["Messages"].empty())
      out["data"]["Messages"][0]["isResolved"] = 1;
    return Reply::json(out.dump());
  });
  on(kind, "POST", "/message/*/dismiss", [this](const RecordedRequest& req) {
    DemoMessage* m = messageOf(req);
    if (!m) return failure(404, "no such message");
    // Only the flag changes, so messageOf still finds the message and dismissing it twice succeeds
    // both times.
    m->dismissed = true;
    shared.log("message " + m->id + " dismissed by " + shared.session(req)->username);
    return record(ulvicore::ULVIResponseMessageDismissResponse{
        .data = ulvicore::MessageDismissResponse{.dismissedAt = utc(shared.now())}, .status = 200});
  });
  on(kind, "POST", "/message/*/click", [this](const RecordedRequest& req) {
    DemoMessage* m = messageOf(req);
    if (!m) return failure(404, "no such message");
    // A click leaves its trace in the log only; the message itself is unchanged and stays listed.
    shared.log("message " + m->id + " clicked by " + shared.session(req)->username);
    return record(ulvicore::ULVIResponseMessageClickResponse{
        .data = ulvicore::MessageClickResponse{.clickedAt = utc(shared.now())}, .status = 200});
  });
  on(kind, "POST", "/message/*/track-impression", [this](const RecordedRequest& req) {
    if (!messageOf(req)) return failure(404, "no such message");
    return record(ulvicore::ULVIResponseMessageImpressionResponse{
        .data = ulvicore::MessageImpressionResponse{.impressionCount = 1}, .status = 200});
  });
}

// Finds the message named in the path, the id being segment 1 counted from zero, as in
// /message/<id>/dismiss. A message of an organization the session may not use gives null just like
// an unknown id, so callers answer both with the same 404. The pointer leads into
// shared.state.messages, which lets dismiss write through it, and should not be kept once that
// list may change.
DemoMessage* CoreRoutes::messageOf(const RecordedRequest& req) {
  const std::string id = segment(req.path, 1);
  for (auto& m : shared.state.messages)
    if (m.id == id && shared.organizationFor(*shared.session(req), m.organizationLabel) == m.organizationLabel)
      return &m;
  return nullptr;
}

}  // namespace tevra::demo
