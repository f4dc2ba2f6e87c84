#include "tests/support/demo/demo_server_impl.h"

namespace tevra::demo {

Reply DemoServer::Impl::authenticate(Kind kind, const RecordedRequest& req) {
  const auto body = readBody<ulvicore::UserAuthenticateRequest>(req);
  std::string name = body.username;
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  const DemoUser* user = state.user(name);
  const bool orgOk = user && (body.organizationLabel.empty() || body.organizationLabel == "*" ||
                              body.organizationLabel == user->organizationLabel || user->role == 5);
  const std::string& expected = user && !user->password.empty() ? user->password : opt.password;
  if (!user || body.password != expected || !orgOk) return failure(401, "wrong user name or password");
  return sessionAnswer(kind, *user);
}

Reply DemoServer::Impl::sessionAnswer(Kind kind, const DemoUser& account) {
  const DemoUser* user = &account;
  const std::string jwt = fakeJwt(user->oid, now());
  sessions[jwt] = Session{user->username, user->organizationLabel, user->role};
  ulvicore::UserAuthenticateAnswer answer;
  answer.oid = user->oid;
  answer.jwt = jwt;
  answer.expiresAt = ulvi::wire::formatDateTime(utc(now() + 12 * 60 * kMinute));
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

Reply DemoServer::Impl::changePassword(Kind kind, const RecordedRequest& req) {
  const auto body = readBody<ulvicore::UpdatePasswordRequest>(req);
  const DemoUser* known = userOf(req);
  DemoUser* user = known ? state.userByOid(known->oid) : nullptr;
  if (!user) return failure(401, "not logged in");
  if (body.password.empty()) return failure(400, "the new password is empty");
  const std::string current = user->password.empty() ? opt.password : user->password;
  if (body.oldPassword != current && body.password != current) return failure(400, "the current password is wrong");
  user->password = body.password;
  log(std::string(kindName(kind)) + " password changed for " + user->username);
  if (kind == Kind::openapi) return Reply::json(Json{{"status", 200}, {"data", true}}.dump());
  return record(ulvicore::ULVIResponseBoolean{.data = true, .status = 200});
}

const DemoUser* DemoServer::Impl::userOf(const RecordedRequest& req) {
  const Session* s = session(req);
  return s ? state.user(s->username) : nullptr;
}

std::string DemoServer::Impl::streamToken(const std::string& organizationLabel, bool kiosk, Kind kind,
                                          const std::string& username) {
  const std::string token = "st-" + planted("stream_token", base::sys::randomHex(16));
  tickets[token] = Ticket{organizationLabel, kiosk, kind, username};
  return token;
}

void DemoServer::Impl::publishToUser(const std::string& username, const Json& message) {
  if (username.empty()) return;
  std::erase_if(subscribers, [](const Subscriber& s) { return !s.stream->open(); });
  std::string reached;
  for (auto& sub : subscribers)
    if (sub.ticket.username == username && !sub.ticket.kiosk && sub.ticket.kind != Kind::openapi) {
      send(sub, message);
      reached += std::string(reached.empty() ? "" : ", ") + kindName(sub.ticket.kind);
    }
  log(message.value("type", "") + " to " + username + " on the core streams: " + reached);
}

void DemoServer::Impl::openStream(Kind kind, const RecordedRequest& req, std::shared_ptr<ServerStream> stream) {
  const auto it = tickets.find(lastSegment(req.path));
  if (it == tickets.end() || it->second.kind != kind) {
    log(std::string(kindName(kind)) + " stream with an unknown token refused");
    stream->close();
    return;
  }
  Serving serving(*this, kind);
  Ticket ticket = it->second;
  tickets.erase(it);  // one stream per token
  log(std::string(kindName(kind)) + " stream opened for " + ticket.organizationLabel +
      (ticket.kiosk ? " (kiosk)" : ""));
  subscribers.push_back(Subscriber{std::move(stream), ticket, now(), std::nullopt});
  send(subscribers.back(), Json{{"type", "idle"}});
  if (supportRelay && !ticket.kiosk && ticket.kind != Kind::openapi)
    for (const auto& event : supportRelay->unclaimedOpens(ticket.username)) send(subscribers.back(), event);
}

void DemoServer::Impl::send(Subscriber& sub, const Json& message) {
  ServerStream& stream = *sub.stream;
  const Kind kind = sub.ticket.kind;
  const std::string frame = "data: " + message.dump() + "\n\n";
  const bool keepAlive = message.value("type", "") == "idle";
  if (active(FaultKind::streamSilent, kind)) return;
  if (active(FaultKind::streamDropMidEvent, kind)) {
    stream.send(frame.substr(0, frame.size() / 2));
    stream.cut();
    log("fault: stream of " + sub.ticket.organizationLabel + " cut mid-event");
    return;
  }
  if (!keepAlive && active(FaultKind::streamReorder, kind)) {
    if (!sub.held) {
      sub.held = frame;
      return;
    }
    stream.send(frame);
    stream.send(*std::exchange(sub.held, std::nullopt));
    return;
  }
  stream.send(frame);
  if (!keepAlive && active(FaultKind::streamRepeat, kind)) stream.send(frame);
}

void DemoServer::Impl::publishRoom(const DemoRoom& room) {
  const DemoOrganization* org = state.organization(room.organizationLabel);
  if (!org) return;
  std::erase_if(subscribers, [](const Subscriber& s) { return !s.stream->open(); });
  for (auto& sub : subscribers) {
    if (sub.ticket.organizationLabel != room.organizationLabel) continue;
    const bool openapiStream = sub.ticket.kind == Kind::openapi;
    if (openapiStream != (org->home == Home::openapi)) continue;
    if (openapiStream) {
      Json data = openapiRoom(state, room).toJson();
      data["organizationLabel"] = room.organizationLabel;
      send(sub, Json{{"type", "room"}, {"data", data}});
    } else {
      // The client reads a full room message as the record itself: its fields beside the envelope's.
      Json message = coreRoom(state, room).toJson();
      message["data"] = message;
      message.update(Json{{"type", "room"},
                          {"oid", room.oid},
                          {"operation", "full"},
                          {"organizationLabel", room.organizationLabel},
                          {"ucode", room.version}});
      send(sub, message);
      if (room.alertId && !sub.ticket.kiosk) {
        if (const DemoAlert* a = state.alert(*room.alertId))
          send(sub, Json{{"type", "alert"},
                         {"oid", a->id},
                         {"roomOid", room.oid},
                         {"operation", "full"},
                         {"organizationLabel", room.organizationLabel},
                         {"data", coreAlert(*a).toJson()}});
      }
    }
  }
}

void DemoServer::Impl::publishCore(const std::string& organizationLabel, const std::string& type,
                                   const std::string& oid, const std::string& operation, const Json& data) {
  std::erase_if(subscribers, [](const Subscriber& s) { return !s.stream->open(); });
  for (auto& sub : subscribers) {
    if (sub.ticket.organizationLabel != organizationLabel || sub.ticket.kind == Kind::openapi) continue;
    if (sub.ticket.kiosk && type != "roomset") continue;
    Json message = {{"type", type}, {"oid", oid}, {"operation", operation}, {"organizationLabel", organizationLabel}};
    if (operation != "delete") message["data"] = data;
    send(sub, message);
  }
}

void DemoServer::Impl::publishRoomset(const DemoRoomset& rs, const std::string& operation) {
  publishCore(rs.organizationLabel, "roomset", rs.oid, operation, coreRoomset(state, rs).toJson());
}

const Session* DemoServer::Impl::administrator(const RecordedRequest& req, const std::string& organizationLabel) const {
  const Session* s = session(req);
  if (!s || !(s->role == 4 || s->role == 5 || s->role == 11)) return nullptr;
  if (s->role != 5 && s->organizationLabel != organizationLabel) return nullptr;
  return s;
}

Reply DemoServer::Impl::roomUpdate(const RecordedRequest& req) {
  const auto body = readBody<ulvicore::PostRoomUpdateRequest>(req);
  if (body.oid && body.roomsetOID) {
    const DemoStockUnit* unit = stock.unit(*body.roomsetOID);
    const DemoRoom* room = state.room(*body.oid);
    const std::string org = unit ? unit->organizationLabel : room ? room->organizationLabel : std::string();
    if (!org.empty() && !administrator(req, org)) return failure(403, "not allowed to change this room");
    if (auto moved = stock.moveRoom(state, *body.oid, *body.roomsetOID, body.label, now())) return stockReply(*moved);
  }
  DemoRoom* room = body.oid ? state.room(*body.oid) : nullptr;
  if (body.oid && !room) return failure(404, "no such room");
  const std::string targetSet = body.roomsetOID.value_or(room ? room->roomsetOid : std::string());
  DemoRoomset* rs = state.roomset(targetSet);
  if (!rs) return failure(404, "no such roomset");
  if (!administrator(req, rs->organizationLabel) || (room && !administrator(req, room->organizationLabel)))
    return failure(403, "not allowed to change this room");
  if (body.label && body.label->empty()) return failure(400, "a room needs a label");
  if (!room) {
    DemoRoom fresh;
    fresh.oid = state.newOid("room");
    fresh.label = body.label.value_or("Chambre");
    fresh.roomsetOid = rs->oid;
    fresh.organizationLabel = rs->organizationLabel;
    fresh.position = static_cast<std::int64_t>(rs->roomOids.size());
    fresh.condition = Condition::setup;
    fresh.serialNumber = "DEMO-NEW-" + fresh.oid;
    fresh.conditionSince = now();
    rs->roomOids.push_back(fresh.oid);
    room = &state.rooms.emplace(fresh.oid, fresh).first->second;
    log("room " + room->label + " created in " + rs->label);
  }
  if (body.label) room->label = *body.label;
  if (body.externalID) room->externalId = *body.externalID;
  const std::string from = room->roomsetOid;
  if (from != rs->oid) {
    if (!state.moveRoom(room->oid, rs->oid, body.dashboardPosition.value_or(room->position)))
      return failure(400, "a room moves within its organization only");
    if (const DemoRoomset* old = state.roomset(from)) publishRoomset(*old);
  } else if (body.dashboardPosition && *body.dashboardPosition != room->position) {
    // A reorder within the unit: the position is kept as sent (the editor counts from 1) and the unit's
    // order follows the positions, as the editor saves one room at a time.
    room->position = *body.dashboardPosition;
    std::stable_sort(rs->roomOids.begin(), rs->roomOids.end(), [this](const std::string& a, const std::string& b) {
      const DemoRoom* ra = state.room(a);
      const DemoRoom* rb = state.room(b);
      return (ra ? ra->position : 0) < (rb ? rb->position : 0);
    });
    ++rs->version;
    state.touch(*room);
    log("room " + room->label + " at position " + std::to_string(room->position) + " in " + rs->label);
  } else {
    state.touch(*room);
  }
  publishRoom(*room);
  publishRoomset(*rs);
  return record(ulvicore::ULVIResponseRoom{.data = coreRoom(state, *room), .status = 200});
}

void DemoServer::Impl::routeCore(Kind kind) {
  fallback(kind);
  routeVideo(kind);
  on(
      kind, "GET", "/alive", [](const RecordedRequest&) { return Reply::text("OK"); }, true);
  on(
      kind, "GET", "/version",
      [this](const RecordedRequest&) {
        ulvicore::VersionInfo v{.version = announced.version,
                                .buildNumber = announced.buildNumber,
                                .branch = announced.branch,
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
        log(std::string(kindName(kind)) + " password reset link requested for " + body["email"].get<std::string>());
        return record(ulvicore::ULVIResponseBoolean{.data = true, .status = 200});
      },
      true);
  on(kind, "POST", "/user/password", [this, kind](const RecordedRequest& req) { return changePassword(kind, req); });
  on(kind, "POST", "/user/impersonate", [this, kind](const RecordedRequest& req) { return impersonate(kind, req); });
  on(kind, "GET", "/admin/entities/users", [this](const RecordedRequest& req) {
    const Session* s = session(req);
    if (!s || s->role != 5) return failure(403, "maker administrators only");
    const std::string take = queryValue(req.query, "take");
    return Reply::json(
        adminEntitiesUsers(state, queryValue(req.query, "organizationLabel"), take.empty() ? 200 : std::stoul(take))
            .dump());
  });
  if (kind == Kind::broker)
    on(kind, "GET", "/admin/report/organizations", [this](const RecordedRequest& req) {
      const Session* s = session(req);
      if (!s || s->role != 5) return failure(403, "maker administrators only");
      return Reply::json(adminOrganizationsReport(state).dump());
    });
  on(kind, "GET", "/user/whoami", [this](const RecordedRequest& req) {
    ulvicore::WhoAmIResponse who;
    who.user = coreUser(*userOf(req));
    who.lastActionDateAfterExtend = utc(now());
    who.tokenExpiresAt = utc(now() + 12 * 60 * kMinute);
    who.secondsUntilExpiration = 12 * 3600;
    who.secondsSinceLastAction = 0;
    return record(ulvicore::ULVIResponseWhoAmIResponse{.data = who, .status = 200});
  });
  on(kind, "GET", "/user", [this](const RecordedRequest& req) {
    const Session* s = session(req);
    std::vector<ulvicore::User> users;
    for (const auto& u : state.users)
      if (s->role == 5 || u.organizationLabel == s->organizationLabel) users.push_back(coreUser(u));
    return record(ulvicore::ULVIResponseIEnumerableUser{.data = users, .status = 200});
  });
  on(kind, "GET", "/organization", [this, kind](const RecordedRequest& req) {
    const Session* s = session(req);
    std::vector<ulvicore::Organization> out;
    for (const auto& o : state.organizations)
      if (o.home == Home::core && (s->role == 5 || o.label == s->organizationLabel))
        out.push_back(withOnboardingProject(coreOrganization(o)));
    Json answer = ulvicore::ULVIResponseIEnumerableOrganization{.data = out, .status = 200}.toJson();
    if (active(FaultKind::mistypedValues, kind) && !answer["data"].empty()) answer["data"][0]["Deleted"] = 1;
    return Reply::json(answer.dump());
  });
  on(kind, "GET", "/organization/list", [this](const RecordedRequest&) {
    std::vector<ulvicore::OrganizationName> out;
    for (const auto& o : state.organizations)
      out.push_back(ulvicore::OrganizationName{.organizationLabel = o.label, .erpPartnerName = o.displayName});
    return record(ulvicore::ULVIResponseIEnumerableOrganizationName{.data = out, .status = 200});
  });
  on(kind, "POST", "/short-polling", [this, kind](const RecordedRequest& req) { return corePoll(req, kind); });
  on(kind, "POST", "/short-polling/spsseurl", [this, kind](const RecordedRequest& req) {
    const auto body = readBody<ulvicore::GetSSEUrlRequest>(req);
    const std::string org = organizationFor(*session(req), body.organizationLabel);
    if (org.empty()) return failure(403, "not an organization of this account");
    return record(ulvicore::GetSSEUrlAnswer{.wka = 20000,
                                            .ska = 15000,
                                            .affinity = kindName(kind),
                                            .url = streamToken(org, false, kind, session(req)->username)});
  });
  server(kind).stream("GET", "/short-polling/spsse/*", [this, kind](const RecordedRequest& req, auto stream) {
    log(std::string(kindName(kind)) + " GET /short-polling/spsse/*** stream");
    openStream(kind, req, std::move(stream));
  });
  on(kind, "GET", "/kiosk/sseurl", [this, kind](const RecordedRequest& req) {
    const Session* s = session(req);
    if (s->role != 0) return failure(403, "not a kiosk account");
    return record(ulvicore::GetSSEUrlAnswer{
        .wka = 20000, .ska = 15000, .affinity = kindName(kind), .url = streamToken(s->organizationLabel, true, kind)});
  });
  server(kind).stream("GET", "/kiosk/sse/*", [this, kind](const RecordedRequest& req, auto stream) {
    log(std::string(kindName(kind)) + " GET /kiosk/sse/*** stream");
    openStream(kind, req, std::move(stream));
  });
  on(
      kind, "PUT", "/kiosk/discover", [this](const RecordedRequest& req) { return discover(req); }, true);
  on(kind, "POST", "/kiosk/ev",
     [](const RecordedRequest&) { return record(ulvicore::ULVIResponseBoolean{.data = true, .status = 200}); });
  on(kind, "POST", "/report/ng_alerts", [this](const RecordedRequest& req) { return coreAlerts(req); });
  on(kind, "POST", "/report/alerts/hide", [this](const RecordedRequest& req) { return curate(req, true); });
  on(kind, "POST", "/report/alerts/group", [this](const RecordedRequest& req) { return curate(req, false); });
  on(kind, "POST", "/room/*/take-in-charge",
     [this](const RecordedRequest& req) { return takeInCharge(req, Home::core); });
  on(kind, "POST", "/room/*/snooze-alert", [this](const RecordedRequest& req) { return snooze(req, true); });
  on(kind, "POST", "/room/*/unsnooze-alert", [this](const RecordedRequest& req) { return snooze(req, false); });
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
      on(kind, "POST", path,
         [this, sw, value](const RecordedRequest& req) { return detection(req, Home::core, sw.flag, value); });
    }
  }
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
  routeStock(kind);
  routeNetwork(kind);
  routeOnboarding(kind);
  on(kind, "PUT", "/roomset", [this](const RecordedRequest& req) { return roomsetWrite(req, true); });
  on(kind, "POST", "/roomset", [this](const RecordedRequest& req) { return roomsetWrite(req, false); });
  on(kind, "DELETE", "/roomset/*", [this](const RecordedRequest& req) { return roomsetDelete(req); });
  on(kind, "POST", "/user", [this](const RecordedRequest& req) { return userUpdate(req); });
  on(kind, "DELETE", "/user/*", [this](const RecordedRequest& req) { return userDelete(req); });
  on(kind, "PUT", "/notificationchannel", [this](const RecordedRequest& req) { return channelWrite(req, true); });
  on(kind, "POST", "/notificationchannel", [this](const RecordedRequest& req) { return channelWrite(req, false); });
  on(kind, "DELETE", "/notificationchannel/*", [this](const RecordedRequest& req) { return channelDelete(req); });
  on(kind, "GET", "/org_notifications/*", [this](const RecordedRequest& req) {
    const std::string org = organizationFor(*session(req), lastSegment(req.path));
    std::vector<ulvicore::NotificationChannelDto> out;
    for (const auto& c : state.channels)
      if (c.organizationLabel == org) out.push_back(coreChannel(c, now()));
    return record(ulvicore::ULVIResponseIEnumerableNotificationChannelDto{.data = out, .status = 200});
  });
  on(kind, "GET", "/message", [this, kind](const RecordedRequest& req) {
    const std::string org = organizationFor(*session(req), queryValue(req.query, "organizationLabel"));
    ulvicore::GetMessagesResponse answer;
    for (const auto& m : state.messages)
      if (m.organizationLabel == org && !m.dismissed) answer.messages.push_back(coreMessage(m, now()));
    Json out = ulvicore::ULVIResponseGetMessagesResponse{.data = answer, .status = 200}.toJson();
    if (active(FaultKind::mistypedValues, kind) && !out["data"]["Messages"].empty())
      out["data"]["Messages"][0]["isResolved"] = 1;
    return Reply::json(out.dump());
  });
  on(kind, "POST", "/message/*/dismiss", [this](const RecordedRequest& req) {
    DemoMessage* m = messageOf(req);
    if (!m) return failure(404, "no such message");
    m->dismissed = true;
    log("message " + m->id + " dismissed by " + session(req)->username);
    return record(ulvicore::ULVIResponseMessageDismissResponse{
        .data = ulvicore::MessageDismissResponse{.dismissedAt = utc(now())}, .status = 200});
  });
  on(kind, "POST", "/message/*/click", [this](const RecordedRequest& req) {
    DemoMessage* m = messageOf(req);
    if (!m) return failure(404, "no such message");
    log("message " + m->id + " clicked by " + session(req)->username);
    return record(ulvicore::ULVIResponseMessageClickResponse{
        .data = ulvicore::MessageClickResponse{.clickedAt = utc(now())}, .status = 200});
  });
  on(kind, "POST", "/message/*/track-impression", [this](const RecordedRequest& req) {
    if (!messageOf(req)) return failure(404, "no such message");
    return record(ulvicore::ULVIResponseMessageImpressionResponse{
        .data = ulvicore::MessageImpressionResponse{.impressionCount = 1}, .status = 200});
  });
}

DemoMessage* DemoServer::Impl::messageOf(const RecordedRequest& req) {
  const std::string id = segment(req.path, 1);
  for (auto& m : state.messages)
    if (m.id == id && organizationFor(*session(req), m.organizationLabel) == m.organizationLabel) return &m;
  return nullptr;
}

}  // namespace tevra::demo
