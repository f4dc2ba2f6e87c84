/*
 * Carries the state and plumbing that the demo servers of the four kinds share. A route handler
 * runs inside one wrapper that checks the session, injects the configured failures, turns
 * exceptions into error answers and logs the outcome. Live updates take a second path: a token
 * issued for an organization or user is exchanged once for a stream, which joins the subscriber
 * list. The publishing methods first sweep closed streams from that list, then pick receivers by
 * organization or user, server kind and kiosk flag. They hand each message to one sending method,
 * where the stream faults act.
 */
#include "tests/support/demo/demo_server_shared.h"

namespace tevra::demo {

// The one instant now0 feeds both the seeded state and the onboarding projects, so their times
// agree. Reset tokens come last because they are derived from the seeded organizations and users.
SharedState::SharedState(DemoServerOptions o)
    : opt(std::move(o)), now0(opt.nowMicros.value_or(clockMicros())), state(opt.seed, now0) {
  seedOnboardingProjects(state, now0);
  seedResetTokens();
}

// The first ordinary user of role 2 in an organization gets two links, one fresh and one already
// used: label "north" yields "demo-reset-north-open" and "demo-reset-north-used". The maker's
// organizations, and those without such a user, get none.
void SharedState::seedResetTokens() {
  for (const auto& org : state.organizations) {
    if (org.maker) continue;
    for (const auto& u : state.users) {
      if (u.organizationLabel != org.label || u.notificationUser || u.role != 2) continue;
      resetTokens.push_back({"demo-reset-" + org.label + "-open", u.username, false});
      resetTokens.push_back({"demo-reset-" + org.label + "-used", u.username, true});
      break;
    }
  }
}

// Returns the stored entry itself, not a copy, so a change made through the pointer stays; null
// when the token is unknown.
auto SharedState::resetToken(const std::string& token) -> ResetToken* {
  for (auto& t : resetTokens)
    if (t.token == token) return &t;
  return nullptr;
}

// With a kind, the shift applies if the fault covers that server. Without one, it applies only if
// the fault names no server, so a shift meant for a single server doesn't move the common clock.
std::int64_t SharedState::clockShiftMicros(std::optional<Kind> kind) const {
  const auto it = faults.find(FaultKind::clockAhead);
  if (it == faults.end() || (kind ? !covers(it->second.fault, *kind) : !it->second.fault.server.empty())) return 0;
  return std::chrono::duration_cast<std::chrono::microseconds>(it->second.fault.clockOffset).count();
}

// Stays 0 until both a scenario start and a scheduler are set.
std::int64_t SharedState::elapsedMicros() const {
  if (!scenarioStart || !scheduler) return 0;
  return std::chrono::duration_cast<std::chrono::microseconds>(scheduler->now() - *scenarioStart).count();
}

// The pointer leads into the faults table, so it is good only while that entry remains.
const DemoFault* SharedState::active(FaultKind fk, Kind k) const {
  const auto it = faults.find(fk);
  return it != faults.end() && covers(it->second.fault, k) ? &it->second.fault : nullptr;
}

void SharedState::log(const std::string& line) {
  lines.push_back(line);
  if (opt.log) {
    opt.log(line);
  } else {
    std::fprintf(stderr, "demo_server: %s\n", line.c_str());
  }
}

FakeServer& SharedState::server(Kind k) {
  switch (k) {
    case Kind::openapi:
      return *openapi;
    case Kind::logistic:
      return *logistic;
    case Kind::broker:
      return *broker;
    case Kind::pellam:
      return *pellam;
  }
  // Reached only by a value outside the four cases.
  return *logistic;
}

const Session* SharedState::session(const RecordedRequest& req) const {
  const auto header = req.headers.get("Authorization");
  if (!header || !header->starts_with("Bearer ")) return nullptr;
  // Skips the 7 characters of "Bearer ", blank included. The prefix match is case-sensitive.
  auto it = sessions.find(header->substr(7));
  return it == sessions.end() ? nullptr : &it->second;
}

// An empty name or "*" means the session's own organization. Role 5 may name any other, and the
// name is returned without checking that it exists, so callers must cope with an unknown label.
std::string SharedState::organizationFor(const Session& s, const std::string& named) const {
  if (!named.empty() && named != "*") {
    if (s.role == 5 || named == s.organizationLabel) return named;
    return {};  // another organization: nothing of it is shown
  }
  return s.organizationLabel;
}

void SharedState::on(Kind kind, const std::string& method, const std::string& pattern, Handler handler, bool open) {
  // The route keeps `this`, so the shared state must outlive the servers' use of their routes.
  server(kind).route(method, pattern, [this, kind, handler, open](const RecordedRequest& req) {
    Serving serving(*this, kind);
    Reply reply;
    // A read whose client has gone is not worked out: a server of several workers would not keep the others
    // waiting for it, and this one answers one request at a time. Writes are applied all the same.
    const bool read = req.method == "GET" || (req.method == "POST" && req.path == "/short-polling");
    if (req.clientGone && read) {
      log(std::string(kindName(kind)) + " " + req.method + " " + req.path + " client gone, not answered");
      return Reply::text("", 499);
    }
    try {
      // One counter serves all kinds, and requests refused with 401 count too. With failEvery 3,
      // requests 3, 6 and 9 are due to fail, but if number 6 has no session it gets 401 and its
      // failure is not made up later.
      ++requestCount;
      if (!open && !session(req)) {
        reply = failure(401, "not logged in");
      } else if (opt.failEvery > 0 && requestCount % static_cast<std::uint64_t>(opt.failEvery) == 0) {
        reply = failure(500, "demo fault: every " + std::to_string(opt.failEvery) + "th request fails");
      } else {
        reply = handler(req);
      }
    } catch (const BadBody& e) {
      // Stands before the general handler, so an unusable body answers 400 with the offending path
      // instead of 500.
      reply = failure(400, e.what(), {{"path", e.path}});
    } catch (const std::exception& e) {
      reply = failure(500, e.what());
    }
    log(std::string(kindName(kind)) + " " + req.method + " " + req.path + " " + std::to_string(reply.status));
    // A configured delay replaces one the handler set; zero leaves the handler's own.
    if (opt.delay.count() > 0) reply.delay = opt.delay;
    return reply;
  });
}

void SharedState::fallback(Kind kind) {
  // Added first, so every other route wins over it.
  server(kind).route("*", "*", [this, kind](const RecordedRequest& req) {
    log(std::string(kindName(kind)) + " unknown route: " + req.method + " " + req.path);
    // No session is asked for here, so an unknown path gives 404 even to a caller who isn't logged
    // in, and it doesn't advance the failure counter.
    return failure(404, "no such route: " + req.method + " " + req.path);
  });
}

// The loop doesn't stop at a match, so the last role 0 user of the organization wins. If there is
// none, an account is made, but only when the organization exists; otherwise the oid stays empty.
void SharedState::chooseKioskAccount() {
  for (const auto& u : state.users)
    if (u.role == 0 && u.organizationLabel == opt.kioskOrganization) kioskAccountOid = u.oid;
  if (!kioskAccountOid.empty() || !state.organization(opt.kioskOrganization)) return;
  const std::string name = "kiosk@" + opt.kioskOrganization + ".demo.example";
  state.users.push_back(DemoUser{state.newOid("user"), name, "Kiosk", "Karvo", 0, opt.kioskOrganization, 1, {}});
  kioskAccountOid = state.users.back().oid;
  log("kiosk account " + name + " made in " + opt.kioskOrganization);
}

const DemoUser* SharedState::userOf(const RecordedRequest& req) {
  const Session* s = session(req);
  return s ? state.user(s->username) : nullptr;
}

std::string SharedState::streamToken(const std::string& organizationLabel, bool kiosk, Kind kind,
                                     const std::string& username) {
  const std::string token = "st-" + planted("stream_token", base::sys::randomHex(16));
  // Records what the coming stream may receive; openStream redeems it.
  tickets[token] = Ticket{organizationLabel, kiosk, kind, username};
  return token;
}

void SharedState::publishToUser(const std::string& username, const Json& message) {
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

void SharedState::openStream(Kind kind, const RecordedRequest& req, std::shared_ptr<ServerStream> stream) {
  const auto it = tickets.find(lastSegment(req.path));
  // A token presented to the wrong kind of server is refused but not consumed, so it still works
  // on the right one.
  if (it == tickets.end() || it->second.kind != kind) {
    log(std::string(kindName(kind)) + " stream with an unknown token refused");
    stream->close();
    return;
  }
  Serving serving(*this, kind);
  // Copied because the erase below destroys the entry that the iterator points to.
  Ticket ticket = it->second;
  tickets.erase(it);  // one stream per token
  log(std::string(kindName(kind)) + " stream opened for " + ticket.organizationLabel +
      (ticket.kiosk ? " (kiosk)" : ""));
  subscribers.push_back(Subscriber{std::move(stream), ticket, now(), std::nullopt});
  send(subscribers.back(), Json{{"type", "idle"}});
  if (supportRelay && !ticket.kiosk && ticket.kind != Kind::openapi)
    for (const auto& event : supportRelay->unclaimedOpens(ticket.username)) send(subscribers.back(), event);
}

void SharedState::send(Subscriber& sub, const Json& message) {
  ServerStream& stream = *sub.stream;
  const Kind kind = sub.ticket.kind;
  const std::string frame = "data: " + message.dump() + "\n\n";
  const bool keepAlive = message.value("type", "") == "idle";
  // Comes first, so a silent stream loses its keep-alives as well.
  if (active(FaultKind::streamSilent, kind)) return;
  if (active(FaultKind::streamDropMidEvent, kind)) {
    stream.send(frame.substr(0, frame.size() / 2));
    stream.cut();
    log("fault: stream of " + sub.ticket.organizationLabel + " cut mid-event");
    return;
  }
  if (!keepAlive && active(FaultKind::streamReorder, kind)) {
    // Swaps messages in pairs: A is held, then B goes out followed by A. A lone message waits
    // until the next one arrives, while keep-alives pass straight through and never fill the slot.
    if (!sub.held) {
      sub.held = frame;
      return;
    }
    stream.send(frame);
    stream.send(*std::exchange(sub.held, std::nullopt));
    return;
  }
  stream.send(frame);
  // Not reached while reordering is active, so the two faults don't combine.
  if (!keepAlive && active(FaultKind::streamRepeat, kind)) stream.send(frame);
}

void SharedState::publishRoom(const DemoRoom& room) {
  const DemoOrganization* org = state.organization(room.organizationLabel);
  if (!org) return;
  std::erase_if(subscribers, [](const Subscriber& s) { return !s.stream->open(); });
  for (auto& sub : subscribers) {
    if (sub.ticket.organizationLabel != room.organizationLabel) continue;
    const bool openapiStream = sub.ticket.kind == Kind::openapi;
    // A room goes out only on the kind of stream its organization lives on: openapi streams for an
    // openapi home, the other kinds for the rest.
    if (openapiStream != (org->home == Home::openapi)) continue;
    if (openapiStream) {
      Json data = openapiRoom(state, room).toJson();
      data["organizationLabel"] = room.organizationLabel;
      send(sub, Json{{"type", "room"}, {"data", data}});
    } else {
      // The client reads a full room message as the record itself: its fields beside the envelope's.
      Json message = coreRoom(state, room).toJson();
      // The copy is taken before the envelope's keys are merged in. Where names collide, the
      // envelope wins at the top level and "data" keeps the record's own value.
      message["data"] = message;
      message.update(Json{{"type", "room"},
                          {"oid", room.oid},
                          {"operation", "full"},
                          {"organizationLabel", room.organizationLabel},
                          {"ucode", room.version}});
      send(sub, message);
      // The alert follows its room on the same stream; kiosks get the room alone.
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

void SharedState::publishCore(const std::string& organizationLabel, const std::string& type, const std::string& oid,
                              const std::string& operation, const Json& data) {
  std::erase_if(subscribers, [](const Subscriber& s) { return !s.stream->open(); });
  for (auto& sub : subscribers) {
    if (sub.ticket.organizationLabel != organizationLabel || sub.ticket.kind == Kind::openapi) continue;
    // Of these messages, kiosk streams receive roomsets only.
    if (sub.ticket.kiosk && type != "roomset") continue;
    Json message = {{"type", type}, {"oid", oid}, {"operation", operation}, {"organizationLabel", organizationLabel}};
    if (operation != "delete") message["data"] = data;
    send(sub, message);
  }
}

void SharedState::publishRoomset(const DemoRoomset& rs, const std::string& operation) {
  // The record is built for every operation, even "delete", where publishCore leaves it out, so
  // the roomset must still be readable when its deletion is published.
  publishCore(rs.organizationLabel, "roomset", rs.oid, operation, coreRoomset(state, rs).toJson());
}

// Roles 4 and 11 pass for their own organization only, role 5 for any. Null covers both a missing
// session and a lacking right.
const Session* SharedState::administrator(const RecordedRequest& req, const std::string& organizationLabel) const {
  const Session* s = session(req);
  if (!s || !(s->role == 4 || s->role == 5 || s->role == 11)) return nullptr;
  if (s->role != 5 && s->organizationLabel != organizationLabel) return nullptr;
  return s;
}

void SharedState::keepStreamsAlive() {
  std::erase_if(subscribers, [](const Subscriber& s) { return !s.stream->open(); });
  for (auto& sub : subscribers) {
    // The factor 1000 brings the option to the unit of now(): a count of 30 is compared as 30000.
    if (opt.dropStreamsAfter.count() > 0 && now() - sub.openedAt >= opt.dropStreamsAfter.count() * 1000) {
      log("fault: stream of " + sub.ticket.organizationLabel + " dropped");
      // The entry stays in the list, keeping the loop's iteration valid; a later sweep removes it.
      sub.stream->close();
      continue;
    }
    send(sub, Json{{"type", "idle"}});
  }
}

}  // namespace tevra::demo
