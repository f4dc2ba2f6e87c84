/*
 * Answers the demonstration server's requests to change roomsets, users, channels and rooms, and
 * the poll, alert, statistics and preview reads beside them, all against the in-memory state in
 * SharedState. A typical handler decodes the body, finds its target, checks the session's right to
 * it, changes the record, raises its version and then publishes it, so the streams and the answer
 * show the same result. Room handlers share writableRoom for lookup and permission. Records live
 * in containers that move when they grow or shrink, so pointers are taken after an insertion and a
 * record is copied before it is erased.
 */
#include "tests/support/demo/demo_server_core.h"
#include "tests/support/demo/demo_server_sotra.h"

namespace tevra::demo {

// One body type serves both cases. Creation takes the organization from the body, or from the
// session when none is sent; an update takes it from the stored roomset, so naming another
// organization in the body neither moves the unit nor changes whose administrator is asked for.
Reply CoreRoutes::roomsetWrite(const RecordedRequest& req, bool create) {
  const auto body = readBody<ulvicore::PutRoomsetCreateRequest>(req);
  if (create) {
    const std::string org = body.organizationLabel.value_or(shared.session(req)->organizationLabel);
    // An unknown organization gets the same 403 as a forbidden one.
    if (!shared.administrator(req, org) || !shared.state.organization(org))
      return failure(403, "not allowed in this organization");
    if (body.label.value_or("").empty()) return failure(400, "a roomset needs a label");
    // The unit starts without rooms, at version 1. Its list of persons stays unset, which
    // DemoState::personHasRights reads as everyone in the organization.
    shared.state.roomsets.push_back(DemoRoomset{shared.state.newOid("rs"), *body.label, org, {}, 1, body.timezone});
    keepRoomsetSettings(shared.state.roomsets.back(), body);  // the new unit's switches as sent
    shared.publishRoomset(shared.state.roomsets.back());
    shared.log("roomset " + *body.label + " created in " + org);
    return record(
        ulvicore::ULVIResponseRoomset{.data = coreRoomset(shared.state, shared.state.roomsets.back()), .status = 200});
  }
  // A missing oid and an unknown one both end in the 404 below.
  DemoRoomset* rs = body.oid ? shared.state.roomset(*body.oid) : nullptr;
  if (!rs) return failure(404, "no such roomset");
  if (!shared.administrator(req, rs->organizationLabel)) return failure(403, "not allowed to change this roomset");
  // An absent label keeps the current name, while a label sent empty is refused.
  if (body.label) {
    if (body.label->empty()) return failure(400, "a roomset needs a label");
    rs->label = *body.label;
  }
  keepRoomsetSettings(*rs, body);
  if (body.authorizedUserOIDList) {
    // A value here is a refusal to pass on; nullopt means the rights were written.
    if (auto refused = writeCoreRights(*rs, *body.authorizedUserOIDList)) return *refused;
  }
  // Raised before publishing, since both the stream message and the answer are built from this
  // record.
  ++rs->version;
  shared.publishRoomset(*rs);
  return record(ulvicore::ULVIResponseRoomset{.data = coreRoomset(shared.state, *rs), .status = 200});
}

// Replaces the list of persons with rights on a unit and tells the streams only about users whose
// access to it changed. With {a, b} before and {b, c} sent, a and c are published and b is not.
std::optional<Reply> CoreRoutes::writeCoreRights(DemoRoomset& rs, const std::vector<std::string>& listed) {
  std::vector<std::string> people;
  for (const auto& oid : listed) {
    const DemoUser* u = shared.state.userByOid(oid);
    // This returns before any right is written, so one unknown or foreign oid leaves the unit's
    // rights as they were.
    if (!u || u->organizationLabel != rs.organizationLabel) return failure(400, "no such user: " + oid);
    // Notification users are accepted in the list but left out, because personHasRights never
    // grants them anything.
    if (!u->notificationUser) people.push_back(oid);
  }
  // Collected before the list is replaced. Asking personHasRights matters for a unit whose list is
  // unset: there everyone had access, so narrowing it to one person changes all the others.
  std::vector<std::string> before;
  for (const auto& u : shared.state.users)
    if (shared.state.personHasRights(rs, u)) before.push_back(u.oid);
  // Assigned even when empty: an empty list means nobody, whereas an unset one means everyone.
  rs.personsWithRights = people;
  // Refreshes each person's coreRights from the new list. It has to come before the changedUser
  // calls, which publish the user records.
  shared.state.syncCoreRights(rs.organizationLabel);
  shared.log("roomset " + rs.label + " rights: " + std::to_string(people.size()) + " users");
  // Those who lost the unit.
  for (const auto& oid : before)
    if (std::find(people.begin(), people.end(), oid) == people.end()) changedUser(oid);
  // Those who gained it.
  for (const auto& oid : people)
    if (std::find(before.begin(), before.end(), oid) == before.end()) changedUser(oid);
  return std::nullopt;
}

// Raises the user's version and publishes the full record to the organization's stream. An oid
// that matches no user is ignored.
void CoreRoutes::changedUser(const std::string& oid) {
  DemoUser* u = shared.state.userByOid(oid);
  if (!u) return;
  ++u->version;
  shared.publishCore(u->organizationLabel, "user", u->oid, "full", coreUser(*u).toJson());
}

// The open API's counterpart of roomsetWrite. On an update the label and the listed users are
// checked before anything is stored, so a refused request leaves the roomset untouched.
Reply CoreRoutes::openapiRoomsetWrite(const RecordedRequest& req, bool create) {
  const auto body = readBody<openapi::PutRoomsetCreateRequest>(req);
  DemoRoomset* rs = nullptr;
  if (create) {
    const std::string org = body.organizationLabel.value_or(shared.session(req)->organizationLabel);
    if (!shared.administrator(req, org) || !shared.state.organization(org))
      return failure(403, "not allowed in this organization");
    if (body.label.value_or("").empty()) return failure(400, "a roomset needs a label");
    shared.state.roomsets.push_back(DemoRoomset{shared.state.newOid("rs"), *body.label, org, {}, 1, body.timezone});
    // Taken after the push_back, which may move the vector's elements and would leave an earlier
    // pointer dangling.
    rs = &shared.state.roomsets.back();
    keepRoomsetSettings(*rs, body);  // the new unit's switches as sent
    shared.log("roomset " + *body.label + " created in " + org);
  } else {
    rs = body.oid ? shared.state.roomset(*body.oid) : nullptr;
    if (!rs) return failure(404, "no such roomset");
    if (!shared.administrator(req, rs->organizationLabel)) return failure(403, "not allowed to change this roomset");
    // Only checked here; the label is stored further down, once the users have passed as well.
    if (body.label && body.label->empty()) return failure(400, "a roomset needs a label");
    // Its rights (the users it lists): only users of the roomset's own organization may be listed; the
    // notification users listed are kept (the demo never takes a person's rights away).
    if (body.authorizedUserOIDList) {
      // A first pass only checks, so the old list is not cleared for a request that is then
      // refused.
      for (const auto& oid : *body.authorizedUserOIDList) {
        const DemoUser* u = shared.state.userByOid(oid);
        if (!u || u->organizationLabel != rs->organizationLabel) return failure(400, "no such user: " + oid);
      }
      rs->authorizedUsers.clear();
      // The lookup is dereferenced without a test because the pass above already found each of
      // these oids.
      for (const auto& oid : *body.authorizedUserOIDList)
        if (shared.state.userByOid(oid)->notificationUser) rs->authorizedUsers.push_back(oid);
      // Counts the notification users kept, which can be fewer than the oids sent.
      shared.log("roomset " + rs->label + " rights: " + std::to_string(rs->authorizedUsers.size()) + " users");
    }
    if (body.label) rs->label = *body.label;
    keepRoomsetSettings(*rs, body);
    ++rs->version;
  }
  return Reply::json(Json{{"status", 200}, {"data", openapiRoomset(shared.state, *rs).toJson()}}.dump());
}

// Removes an empty unit named by the last segment of the path.
Reply CoreRoutes::roomsetDelete(const RecordedRequest& req) {
  DemoRoomset* rs = shared.state.roomset(lastSegment(req.path));
  if (!rs) return failure(404, "no such roomset");
  if (!shared.administrator(req, rs->organizationLabel)) return failure(403, "not allowed to change this roomset");
  // Rooms point to their unit by oid, so a unit that still holds some would leave them pointing to
  // nothing. They have to be moved out first.
  if (!rs->roomOids.empty()) return failure(409, "the roomset still holds rooms");
  // Erasing invalidates rs, yet the oid and the organization are still needed for the comparison
  // and the delete message.
  const DemoRoomset gone = *rs;
  std::erase_if(shared.state.roomsets, [&](const DemoRoomset& r) { return r.oid == gone.oid; });
  shared.publishCore(gone.organizationLabel, "roomset", gone.oid, "delete", Json());
  return record(ulvicore::ULVIResponseBoolean{.data = true, .status = 200});
}

// Creates an account when the body has no oid and updates one when it has. An unknown oid is a 404
// and never falls through to creation.
Reply CoreRoutes::userUpdate(const RecordedRequest& req) {
  const auto body = readBody<ulvicore::UserUpdateRequest>(req);
  const Session& s = *shared.session(req);
  DemoUser* user = body.oid ? shared.state.userByOid(*body.oid) : nullptr;
  if (body.oid && !user) return failure(404, "no such user");
  if (!user) {
    const std::string org = body.organizationLabel.value_or(s.organizationLabel);
    if (!shared.administrator(req, org)) return failure(403, "not allowed to add users here");
    std::string name = body.email.value_or(body.username.value_or(""));
    // The parameter is unsigned char because std::tolower is undefined for negative values, which
    // the bytes of accented letters can be in a plain char.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    if (name.find('@') == std::string::npos) return failure(400, "not an e-mail address");
    if (shared.state.user(name)) return failure(409, "this address already has an account");
    // A missing role becomes 2, and missing names and password become empty strings.
    shared.state.users.push_back(DemoUser{shared.state.newOid("user"), name, body.firstName.value_or(""),
                                          body.lastName.value_or(""), static_cast<int>(body.role.value_or(2)), org, 1,
                                          body.password.value_or("")});
    user = &shared.state.users.back();
    shared.log("user " + name + " created in " + org);
  } else {
    // People may edit their own account without being administrators; the steps below limit what
    // that covers.
    const bool self = user->username == s.username;
    if (!self && !shared.administrator(req, user->organizationLabel))
      return failure(403, "not allowed to change this user");
    // The maker's administrators' accounts, and their role, are the maker's own to change.
    if (s.role != 5 && !self && (user->role == 5 || body.role == 5))
      return failure(403, "only the maker's staff change a maker administrator");
    // Sending the current organization again is not a move and needs no special role.
    if (body.organizationLabel && *body.organizationLabel != user->organizationLabel) {
      if (s.role != 5) return failure(403, "only the maker's staff move accounts between organizations");
      if (!shared.state.organization(*body.organizationLabel)) return failure(404, "no such organization");
      shared.log("user " + user->username + " moved from " + user->organizationLabel + " to " +
                 *body.organizationLabel);
      // Sent while the record still names the old organization, whose stream must see the user
      // leave. The full message at the end then reaches the new organization.
      shared.publishCore(user->organizationLabel, "user", user->oid, "delete", Json());
      user->organizationLabel = *body.organizationLabel;
      // Sessions hold their own copy of the organization label. Without this loop the moved user's
      // open sessions would go on acting for the old organization.
      for (auto& [token, held] : shared.sessions)
        if (held.username == user->username) held.organizationLabel = user->organizationLabel;
    }
    // A role sent for one's own account is ignored without an error, so nobody can promote or
    // demote themselves here.
    if (body.role && !self) user->role = static_cast<int>(*body.role);
    if (body.firstName) user->firstName = *body.firstName;
    if (body.lastName) user->lastName = *body.lastName;
    // An empty password counts as not sent and keeps the current one.
    if (body.password && !body.password->empty()) user->password = *body.password;
    if (body.config) {
      if (body.config->preferredLanguage) user->preferredLanguage = *body.config->preferredLanguage;
      if (body.config->receiveWeeklyReport) user->receiveWeeklyReport = *body.config->receiveWeeklyReport;
      if (body.config->receiveMonthlyReport) user->receiveMonthlyReport = *body.config->receiveMonthlyReport;
    }
    // Only updates raise the version; a new account already starts at 1.
    ++user->version;
  }
  shared.publishCore(user->organizationLabel, "user", user->oid, "full", coreUser(*user).toJson());
  return record(ulvicore::ULVIResponseUser{.data = coreUser(*user), .status = 200});
}

// Deletes an account and ends its sessions.
Reply CoreRoutes::userDelete(const RecordedRequest& req) {
  DemoUser* user = shared.state.userByOid(lastSegment(req.path));
  if (!user) return failure(404, "no such user");
  // One's own account is refused even to an administrator.
  if (!shared.administrator(req, user->organizationLabel) || user->username == shared.session(req)->username)
    return failure(403, "not allowed to delete this user");
  // Copied because the erasure below invalidates the pointer, while the username and organization
  // are used afterwards.
  const DemoUser gone = *user;
  std::erase_if(shared.state.users, [&](const DemoUser& u) { return u.oid == gone.oid; });
  // Without this the deleted user's tokens would still find a session.
  std::erase_if(shared.sessions, [&](const auto& entry) { return entry.second.username == gone.username; });
  shared.publishCore(gone.organizationLabel, "user", gone.oid, "delete", Json());
  return record(ulvicore::ULVIResponseBoolean{.data = true, .status = 200});
}

// Creation and update decode different body types. As with roomsets, an update is judged by the
// stored channel's organization and not by one sent in the body.
Reply CoreRoutes::channelWrite(const RecordedRequest& req, bool create) {
  DemoChannel* c = nullptr;
  if (create) {
    const auto body = readBody<ulvicore::NotificationChannelCreateRequest>(req);
    const std::string org = body.organizationLabel.value_or(shared.session(req)->organizationLabel);
    if (!shared.administrator(req, org)) return failure(403, "not allowed in this organization");
    if (body.label.empty()) return failure(400, "a channel needs a label");
    // The type, label and texts are placeholders that applyChannel fills from the body just below.
    shared.state.channels.push_back(DemoChannel{shared.state.newUuid(), org, 0, "", "", true, "", 1});
    c = &shared.state.channels.back();
    applyChannel(*c, body);
  } else {
    const auto body = readBody<ulvicore::NotificationChannelModel>(req);
    c = body.id ? shared.state.channel(*body.id) : nullptr;
    if (!c) return failure(404, "no such channel");
    if (!shared.administrator(req, c->organizationLabel)) return failure(403, "not allowed to change this channel");
    if (body.label.empty()) return failure(400, "a channel needs a label");
    applyChannel(*c, body);
    ++c->version;
  }
  // Built once, from one reading of the clock, so the stream and the answer carry identical data.
  const auto dto = coreChannel(*c, shared.now());
  shared.publishCore(c->organizationLabel, "notificationChannel", c->oid, "full", dto.toJson());
  return record(ulvicore::ULVIResponseNotificationChannelDto{.data = dto, .status = 200});
}

// Follows roomsetDelete: find, check, copy, erase, then publish the delete from the copy.
Reply CoreRoutes::channelDelete(const RecordedRequest& req) {
  DemoChannel* c = shared.state.channel(lastSegment(req.path));
  if (!c) return failure(404, "no such channel");
  if (!shared.administrator(req, c->organizationLabel)) return failure(403, "not allowed to change this channel");
  const DemoChannel gone = *c;
  std::erase_if(shared.state.channels, [&](const DemoChannel& x) { return x.oid == gone.oid; });
  shared.publishCore(gone.organizationLabel, "notificationChannel", gone.oid, "delete", Json());
  return record(ulvicore::ULVIResponseBoolean{.data = true, .status = 200});
}

// Answers with the complete roomsets of the organization that organizationFor settles on for this
// session and request.
Reply CoreRoutes::corePoll(const RecordedRequest& req, Kind kind) {
  const auto body = readBody<ulvicore::ShortPollRequest>(req);
  const std::string org = shared.organizationFor(*shared.session(req), body.organizationLabel.value_or(""));
  Json list = Json::array();
  // An unknown organization, or one whose home is not the core server, gets an empty list with
  // status 200.
  const DemoOrganization* o = shared.state.organization(org);
  if (o && o->home == Home::core)
    for (const DemoRoomset* rs : shared.state.roomsetsOf(org)) list.push_back(coreRoomset(shared.state, *rs).toJson());
  // With this fault active, fields are overwritten after serialization, for instance the third
  // room's label by the number 203. The size checks skip rooms and roomsets that the list does not
  // have.
  if (shared.active(FaultKind::mistypedValues, kind)) {
    if (!list.empty() && !list[0]["roomList"].empty())
      list[0]["roomList"][0]["sensor"]["settings"]["enableBedExitDetection"] = 1;
    if (!list.empty() && list[0]["roomList"].size() > 2) list[0]["roomList"][2]["label"] = 203;
    if (list.size() > 1) list[1]["featureFallEnabled"] = 1;
    if (list.size() > 2) list[2]["location"] = "north";
  }
  return Reply::json(Json{{"status", 200}, {"data", {{"roomsetList", list}}}}.dump());
}

// Gives one page of an organization's alerts, newest first as alertsOf returns them, with counts
// over the whole period.
Reply CoreRoutes::coreAlerts(const RecordedRequest& req) {
  const auto body = readBody<ulvicore::NgAlertsRequest>(req);
  const std::string org = shared.organizationFor(*shared.session(req), body.org);
  // A date that does not parse leaves its side open: the start falls back to 0 and the end to one
  // day after now.
  const auto since = ulvi::wire::parseDateTime(body.since);
  const auto to = ulvi::wire::parseDateTime(body.to);
  const auto rows =
      shared.state.alertsOf(org, since ? since->micros : 0, to ? to->micros : shared.now() + 24 * 60 * kMinute);
  // Kept between 1 and 500; a zero would divide by zero in the page count below. Pages are
  // numbered from 1.
  const std::int64_t perPage = std::clamp<std::int64_t>(body.perPage, 1, 500);
  const std::int64_t page = std::max<std::int64_t>(body.page, 1);
  ulvicore::NgAlertsResponse answer;
  ulvicore::NgStatistics stats{.totalCount = static_cast<std::int64_t>(rows.size()), .fallCount = 0};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Counted for all rows of the period, while only those inside the page are added to the
    // answer. Page 2 of 50 takes the indexes 50 to 99.
    if (rows[i]->type == 5) ++*stats.fallCount;
    if (static_cast<std::int64_t>(i) >= (page - 1) * perPage && static_cast<std::int64_t>(i) < page * perPage)
      answer.alerts.push_back(coreAlertRow(shared.state, *rows[i]));
  }
  const auto total = static_cast<std::int64_t>(rows.size());
  // Rounds up: 101 rows at 50 a page give (101 + 49) / 50 = 3 pages. No rows give 0 pages, and
  // then there is no next page.
  const std::int64_t pages = (total + perPage - 1) / perPage;
  answer.pagination = ulvicore::NgPaginationInfo{.page = page,
                                                 .perPage = perPage,
                                                 .totalCount = total,
                                                 .totalPages = pages,
                                                 .hasNextPage = page<pages, .hasPrevPage = page> 1};
  answer.filters = ulvicore::NgFiltersInfo{.org = org, .since = body.since, .to = body.to};
  answer.statistics = stats;
  answer.compact = false;
  // Turned into JSON first because the two helpers below add to the JSON and not to the typed
  // answer.
  Json out = ulvicore::ULVIResponseNgAlertsResponse{.data = answer, .status = 200}.toJson();
  addCoreGroupedAlerts(out, shared.state);
  addCurationMarks(out, shared.state);
  return Reply::json(out.dump());
}

// Hides or groups alerts. Both kinds of bad input end as BadBody: text that is not JSON without a
// field name, and arguments the helpers reject under "alertIds".
Reply CoreRoutes::curate(const RecordedRequest& req, bool hide) {
  Json body;
  try {
    // An empty body is read as an empty object, so it reaches the helpers instead of failing as a
    // parse error.
    body = Json::parse(req.body.empty() ? std::string("{}") : req.body);
  } catch (const std::exception& e) {
    throw BadBody(std::string("body is not JSON: ") + e.what(), "");
  }
  try {
    const Json data = hide ? curationHide(shared.state, body, shared.session(req)->username, shared.now())
                           : curationGroup(shared.state, body);
    return Reply::json(Json{{"status", 200}, {"data", data}}.dump());
  } catch (const std::invalid_argument& e) {
    throw BadBody(e.what(), "alertIds");
  }
}

// Finds the room a request may change. An unknown room, one on another home and one of a foreign
// organization all give nullptr, which the callers answer with the same 404. Role 5 may reach
// rooms of any organization.
DemoRoom* CoreRoutes::writableRoom(const RecordedRequest& req, Home home) {
  DemoRoom* room = shared.state.room(segment(req.path, 1));
  if (!room) return nullptr;
  const Session* s = shared.session(req);
  const DemoOrganization* org = shared.state.organization(room->organizationLabel);
  if (!org || org->home != home) return nullptr;
  if (s->role != 5 && s->organizationLabel != room->organizationLabel) return nullptr;
  return room;
}

// Marks the room's open alert as handled by the session's user.
Reply CoreRoutes::takeInCharge(const RecordedRequest& req, Home home) {
  // The core body is decoded only for its checks; none of its values is used.
  if (home == Home::core) (void)readBody<ulvicore::PostTakeChargeRequest>(req);
  DemoRoom* room = writableRoom(req, home);
  if (!room) return failure(404, "no such room");
  const Session* s = shared.session(req);
  // False when the room has no current alert, when that alert was already handled, or when the
  // room is already being handled.
  if (!shared.state.takeInCharge(room->oid, s->username, shared.now()))
    return failure(409, "the room has no open alert");
  shared.log("take-in-charge of " + room->label + " (" + room->organizationLabel + ") by " + s->username);
  shared.publishRoom(*room);
  // The open API gets a bare true, the core client also who took charge and when.
  if (home == Home::openapi) return Reply::json(Json{{"status", 200}, {"data", true}}.dump());
  ulvicore::TakeChargeResponse answer;
  answer.outcome = true;
  answer.beginHandlingData =
      ulvicore::BeginHandling{.beginHandlingAt = utc(shared.now()), .beginHandlingdBy = s->username};
  return record(ulvicore::ULVIResponseTakeChargeResponse{.data = answer, .status = 200});
}

// A request that changes nothing still answers 200, with data false, and is neither logged nor
// published. That is the case without an open alert or when the alert is already in the wanted
// state.
Reply CoreRoutes::snooze(const RecordedRequest& req, bool snoozed) {
  DemoRoom* room = writableRoom(req, Home::core);
  if (!room) return failure(404, "no such room");
  const bool changed = shared.state.setSnoozed(room->oid, snoozed);
  if (changed) {
    shared.log(std::string(snoozed ? "snooze of " : "unsnooze of ") + room->label + " (" + room->organizationLabel +
               ")");
    shared.publishRoom(*room);
  }
  return record(ulvicore::ULVIResponseBoolean{.data = changed, .status = 200});
}

// The member pointer selects which switch of the room is set, so one handler can serve several
// routes.
Reply CoreRoutes::detection(const RecordedRequest& req, Home home, bool DemoRoom::*flag, bool value) {
  DemoRoom* room = writableRoom(req, home);
  if (!room) return failure(404, "no such room");
  room->*flag = value;
  // touch raises the versions of the room and its unit, and has to come before the publication.
  shared.state.touch(*room);
  shared.publishRoom(*room);
  if (home == Home::openapi) return Reply::json(Json{{"status", 200}, {"data", true}}.dump());
  return record(ulvicore::ULVIResponseBoolean{.data = true, .status = 200});
}

// The member pointers select the fields to write. A null threshold also selects the simpler body
// type, the one without a limit.
Reply CoreRoutes::saveSchedule(const RecordedRequest& req, std::string DemoRoom::*content,
                               std::int64_t DemoRoom::*threshold) {
  std::string text;
  std::optional<std::int64_t> limit;
  if (threshold) {
    const auto body = readBody<ulvicore::PostTimeRangesAndThresholdRequest>(req);
    text = body.scheduleBuilderContent;
    limit = body.longTermMissingDurationThreshold;
  } else {
    text = readBody<ulvicore::PostScheduleRequest>(req).scheduleBuilderContent;
  }
  // Empty text is accepted and stored as it is. Other text must parse, and this is checked before
  // the room is looked up.
  if (!text.empty() && !base::json::tryParseJsonLenient(text)) return failure(400, "schedule content is not JSON");
  DemoRoom* room = writableRoom(req, Home::core);
  if (!room) return failure(404, "no such room");
  room->*content = text;
  // limit can hold a value only if threshold was given, so the member pointer is not null here.
  if (limit) room->*threshold = *limit;
  shared.state.touch(*room);
  shared.publishRoom(*room);
  return record(ulvicore::ULVIResponseBoolean{.data = true, .status = 200});
}

// Stores the ranges as written back from the decoded body, not the raw text of the request.
Reply CoreRoutes::openapiSchedule(const RecordedRequest& req) {
  const auto body = readBody<openapi::PostScheduleRequest>(req);
  DemoRoom* room = writableRoom(req, Home::openapi);
  if (!room) return failure(404, "no such room");
  room->openapiBedExitRanges = body.toJson()["bedExitTimeRanges"].dump();
  shared.state.touch(*room);
  shared.publishRoom(*room);
  return Reply::json(Json{{"status", 200}, {"data", true}}.dump());
}

// Returns a picture made from the room's condition, as base64 inside JSON. An offline sensor
// answers 503.
Reply CoreRoutes::preview(const RecordedRequest& req, Home home) {
  DemoRoom* room = writableRoom(req, home);
  if (!room) return failure(404, "no such room");
  if (room->condition == Condition::offline) return failure(503, "the sensor is offline");
  const Json data = {{"binary", base::crypto::base64Encode(previewJpeg(room->condition))}, {"mime", "image/jpeg"}};
  return Reply::json(Json{{"status", 200}, {"data", data}}.dump());
}

// Parsing only proves that the body is a JSON object; the text is then kept exactly as received.
Reply CoreRoutes::calibrate(const RecordedRequest& req) {
  DemoRoom* room = writableRoom(req, Home::core);
  if (!room) return failure(404, "no such room");
  const auto body = base::json::tryParseJsonLenient(req.body);
  if (!body || !body->is_object()) return failure(400, "a calibration is a JSON object");
  room->calibrationBody = req.body;
  room->calibratedAt = shared.now();
  const Session* s = shared.session(req);
  room->calibratedBy = s ? s->username : std::string();
  shared.state.touch(*room);
  shared.publishRoom(*room);
  shared.log("room " + room->label + " calibrated");
  return record(ulvicore::ULVIResponseBoolean{.data = true, .status = 200});
}

// Looks the room up directly instead of through writableRoom: rooms of either home are accepted,
// but the caller must be an administrator of the room's organization.
Reply CoreRoutes::setEnvironment(const RecordedRequest& req) {
  DemoRoom* room = shared.state.room(segment(req.path, 4));
  if (!room) return failure(404, "no such room");
  if (!shared.administrator(req, room->organizationLabel)) return failure(403, "administrators only");
  const auto body = base::json::tryParseJsonLenient(req.body);
  // The order counts: the body must be an object and hold the key before the value is read and its
  // type tested.
  if (!body || !body->is_object() || !body->contains("sensorSettingsEnvironmentType") ||
      !(*body)["sensorSettingsEnvironmentType"].is_string())
    return failure(400, "sensorSettingsEnvironmentType is required");
  room->environmentType = (*body)["sensorSettingsEnvironmentType"].get<std::string>();
  shared.state.touch(*room);
  shared.publishRoom(*room);
  shared.log("room " + room->label + " environment " + room->environmentType);
  return Reply::json(Json{{"status", 200}, {"data", {{"oid", room->oid}}}}.dump());
}

// Returns the alerts of a period, newest first, that pass the filter. The pointers lead into the
// state's alerts and must not be kept once that list changes.
std::vector<const DemoAlert*> CoreRoutes::statisticsRows(const std::string& org,
                                                         std::optional<ulvi::wire::DateTime> from,
                                                         std::optional<ulvi::wire::DateTime> to,
                                                         const ulvicore::AlertFilter* filter) {
  // Without a start the period covers the last 30 days, and without an end it stops at now.
  const std::int64_t since = from ? from->micros : shared.now() - 30LL * 24 * 60 * kMinute;
  auto rows = shared.state.alertsOf(org, since, to ? to->micros : shared.now());
  if (!filter) return rows;
  auto shown = [&](const DemoAlert& a) {
    // A switch that was not sent counts as on.
    auto on = [](const std::optional<bool>& flag) { return flag.value_or(true); };
    if (a.type == 5 && !on(filter->showFall)) return false;
    if (a.type == 4 && !on(filter->showBedExit)) return false;
    if (a.type == 7 && !on(filter->showLTM)) return false;
    if (a.type == 11 && !on(filter->showNBR)) return false;
    // Applies on top of the type switches: a false fall shows only if both showFall and showFA
    // allow it.
    if (!a.trueAlert && !on(filter->showFA)) return false;
    // An absent or empty list does not restrict anything.
    auto listed = [](const std::optional<std::vector<std::string>>& list, const std::string& v) {
      return !list || list->empty() || std::find(list->begin(), list->end(), v) != list->end();
    };
    // With both lists given, an alert has to match the room list and the unit list.
    return listed(filter->roomFilterValues, a.roomOid) && listed(filter->roomSetFilterValues, a.roomsetOid);
  };
  std::erase_if(rows, [&](const DemoAlert* a) { return !shown(*a); });
  return rows;
}

}  // namespace tevra::demo
