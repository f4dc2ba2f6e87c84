/*
 * Answers the open API's requests of the demonstration server out of the same demo state the core
 * routes use. registerRoutes binds each path to a handler: accounts, polling and the alert report
 * are answered here, while much of the rest goes to the core object, often with Kind::openapi or
 * Home::openapi as an argument so that one implementation serves both sides. Requests are decoded
 * with readBody, checked against the session's role or organization, applied to shared.state, and
 * answered as a JSON envelope holding a status and data. Account replies are built from the stored
 * DemoUser after the change, so a client reads back what was kept.
 */
#include "tests/support/demo/demo_server_openapi.h"

#include "tests/support/demo/demo_server_core.h"

namespace tevra::demo {

// The core does the login itself. An answer other than 200 goes back untouched; a successful one
// is parsed again and only its "data" object is kept, under a new envelope, so other top-level
// fields of the core's answer don't reach the client.
Reply OpenapiRoutes::openapiAuthenticate(const RecordedRequest& req) {
  Reply r = core.authenticate(Kind::openapi, req);
  if (r.status != 200) return r;
  // The open API sends the account with its token as "data".
  Json body = Json::parse(r.body);
  Json data = body["data"];
  data["jwt"] = body["data"]["jwt"];
  return Reply::json(Json{{"status", 200}, {"data", data}}.dump());
}

// Maps a stored account to the open API's record. The one stored user name fills both username and
// email. The role isn't set here, so callers that need it add "role" to the JSON afterwards.
// Phone, call flag and config are filled for notification users alone; for other accounts they
// stay unset.
openapi::User OpenapiRoutes::openapiUser(const DemoUser& u) const {
  openapi::User out;
  out.username = u.username;
  out.email = u.username;
  out.firstName = u.firstName;
  out.lastName = u.lastName;
  out.organizationLabel = u.organizationLabel;
  out.oid = u.oid;
  if (u.notificationUser) {
    out.isNotificationUser = true;
    out.phone = u.phone;
    out.isCall = u.isCall;
    std::vector<openapi::NotificationTimeRange> ranges;
    for (const auto& w : u.ranges)
      ranges.push_back({.startHourLocalTime = w.startHour,
                        .startMinuteLocalTime = w.startMinute,
                        .endHourLocalTime = w.endHour,
                        .endMinuteLocalTime = w.endMinute});
    // One stored list of ranges serves both falls and bed exits, and both scheduled flags are
    // derived from whether it is empty. A user with the single range 21:00 to 07:00 is reported
    // with both flags true and that range in both lists; without ranges both flags are false.
    out.config = openapi::UserConfig{.preferredLanguage = u.preferredLanguage,
                                     .enableFallNotification = u.fallNotification,
                                     .enableBedExitNotification = u.bedExitNotification,
                                     .isFallNotificationScheduled = !ranges.empty(),
                                     .fallNotificationScheduledRanges = ranges,
                                     .isBedNotificationScheduled = !ranges.empty(),
                                     .bedNotificationScheduledRanges = ranges};
    // Writes through out.config, so it has to follow the assignment above. The custom-list flag is
    // sent only with a non-empty list; clearing the rooms makes both fields disappear from the
    // record.
    if (!u.customRooms.empty()) {
      out.config->isNotificationSourceCustomRoomList = true;
      out.config->notificationSourceCustomRoomList = u.customRooms;
    }
  }
  return out;
}

// A partial update: a field missing from the request leaves the stored value as it is, which lets
// creation and update share this method. An empty custom room list is a present value and clears
// the stored rooms.
void OpenapiRoutes::applyNotificationConfig(DemoUser& user, const openapi::UserUpdateConfig& c) {
  if (c.preferredLanguage) user.preferredLanguage = *c.preferredLanguage;
  if (c.enableFallNotification) user.fallNotification = *c.enableFallNotification;
  if (c.enableBedExitNotification) user.bedExitNotification = *c.enableBedExitNotification;
  if (c.notificationSourceCustomRoomList) user.customRooms = *c.notificationSourceCustomRoomList;
  // The schedule is replaced as a whole, and only when the fall flag is present. False empties it,
  // and so does true without ranges, after which openapiUser reports the user as not scheduled.
  // Missing parts of a range fall back to 21:00 and 07:00: a range giving only an end hour of 6 is
  // stored as 21:00 to 06:00.
  if (c.isFallNotificationScheduled) {
    user.ranges.clear();
    if (*c.isFallNotificationScheduled && c.fallNotificationScheduledRanges)
      for (const auto& r : *c.fallNotificationScheduledRanges)
        user.ranges.push_back({static_cast<int>(r.startHourLocalTime.value_or(21)),
                               static_cast<int>(r.startMinuteLocalTime.value_or(0)),
                               static_cast<int>(r.endHourLocalTime.value_or(7)),
                               static_cast<int>(r.endMinuteLocalTime.value_or(0)),
                               {}});
  }
}

// The common answer of create, update and move. The role is added to the JSON by hand because
// openapiUser leaves it out.
Reply OpenapiRoutes::openapiUserReply(const DemoUser& user) const {
  Json j = openapiUser(user).toJson();
  j["role"] = user.role;
  return Reply::json(Json{{"status", 200}, {"data", j}}.dump());
}

// The new user's organization is taken from the roomset named in the request, so the roomset has
// to be found before the administrator check can be made. Nothing is stored until every check has
// passed.
Reply OpenapiRoutes::openapiNotificationUserCreate(const RecordedRequest& req) {
  const auto body = readBody<openapi::UserCreateRequest>(req);
  if (!body.isNotificationUser) return failure(400, "only notification users are created here");
  const DemoRoomset* home = shared.state.roomset(body.roomsetOID);
  if (!home) return failure(404, "no such roomset");
  const DemoOrganization* org = shared.state.organization(home->organizationLabel);
  // A roomset whose organization has its home elsewhere gets the same answer as an unknown one.
  if (!org || org->home != Home::openapi) return failure(404, "no such roomset");
  if (!shared.administrator(req, home->organizationLabel)) return failure(403, "not allowed to add users here");
  if (body.firstName.empty()) return failure(400, "a notification user needs a first name");
  std::string name = body.email.empty() ? body.username : body.email;
  // The name is lowered before both the duplicate check and the storing, so "Anna@x" collides with
  // an existing "anna@x" and gets 409. The lambda takes unsigned char because std::tolower is
  // undefined for negative char values.
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  if (name.empty()) return failure(400, "a notification user needs a user name");
  if (shared.state.user(name)) return failure(409, "this address already has an account");
  // These values are positional; a change to the order of DemoUser's members has to be followed
  // here.
  DemoUser user{shared.state.newOid("user"), name, body.firstName, body.lastName, static_cast<int>(body.role),
                home->organizationLabel,     1,    body.password};
  user.notificationUser = true;
  user.phone = body.phone.value_or("");
  // Calls are on unless the request turns them off.
  user.isCall = body.isCall.value_or(true);
  if (body.config) applyNotificationConfig(user, *body.config);
  shared.state.users.push_back(std::move(user));
  shared.log("notification user " + name + " created in " + home->organizationLabel);
  // The local user was moved from two lines above, so the answer is built from the stored copy.
  return openapiUserReply(shared.state.users.back());
}

// Serves three cases, told apart by the stored account rather than by the request. A person with a
// different organization in the request is moved, a person otherwise gets names and role changed,
// and a notification user gets names, phone, call flag and config changed. The move test has to
// come first, because the person's branch below always returns.
Reply OpenapiRoutes::openapiNotificationUserUpdate(const RecordedRequest& req) {
  const auto body = readBody<openapi::UserUpdateRequest>(req);
  DemoUser* user = body.oid ? shared.state.userByOid(*body.oid) : nullptr;
  if (user && !user->notificationUser && body.organizationLabel && *body.organizationLabel != user->organizationLabel)
    return openapiAccountMove(req, *user, body);
  // A person's profile and role, as the users screen saves them (its record names the person's own organization).
  if (user && !user->notificationUser) {
    // The right is checked against the organization the account is stored under, not the one the
    // request names. Phone, call flag and config in the request are not read for a person.
    if (!shared.administrator(req, user->organizationLabel)) return failure(403, "not allowed to change this user");
    if (body.firstName) user->firstName = *body.firstName;
    if (body.lastName) user->lastName = *body.lastName;
    if (body.role) user->role = static_cast<int>(*body.role);
    ++user->version;
    shared.log("user " + user->username + " updated (open API), role " + std::to_string(user->role));
    return openapiUserReply(*user);
  }
  // An absent or unknown oid passes both blocks above, since each tests the pointer itself, and
  // ends here. Below this line user is a notification user and can be dereferenced.
  if (!user) return failure(404, "no such notification user");
  if (!shared.administrator(req, user->organizationLabel)) return failure(403, "not allowed to change this user");
  if (body.firstName) user->firstName = *body.firstName;
  if (body.lastName) user->lastName = *body.lastName;
  if (body.phone) user->phone = *body.phone;
  if (body.isCall) user->isCall = *body.isCall;
  if (body.config) applyNotificationConfig(*user, *body.config);
  ++user->version;
  return openapiUserReply(*user);
}

// Requires body.organizationLabel to be set, which the caller has checked. Only the organization
// changes; names or a role in the same request are not read on this path.
Reply OpenapiRoutes::openapiAccountMove(const RecordedRequest& req, DemoUser& user,
                                        const openapi::UserUpdateRequest& body) {
  if (shared.session(req)->role != 5) return failure(403, "only the maker's staff move accounts between organizations");
  const std::string& label = *body.organizationLabel;
  if (!shared.state.organization(label)) return failure(404, "no such organization");
  if (label != user.organizationLabel) {
    shared.log("user " + user.username + " moved from " + user.organizationLabel + " to " + label + " (open API)");
    // The order matters: the old organization is told of a deletion while the account still
    // carries its label, then the label changes, and the new organization gets the full record.
    // Publishing after the change would send the deletion to the new organization and leave the
    // old one showing the account.
    shared.publishCore(user.organizationLabel, "user", user.oid, "delete", Json());
    user.organizationLabel = label;
    // Sessions keep their own copy of the label, so those already open for this user are changed
    // too; otherwise they would go on naming the old organization until the next login.
    for (auto& [token, held] : shared.sessions)
      if (held.username == user.username) held.organizationLabel = label;
    // Raised before the record is built for publishing, so the record is made from the account in
    // its final state.
    ++user.version;
    shared.publishCore(user.organizationLabel, "user", user.oid, "full", coreUser(user).toJson());
  }
  return openapiUserReply(user);
}

// The handlers capture this, so the OpenapiRoutes object has to live as long as the server can
// call them.
void OpenapiRoutes::registerRoutes() {
  const Kind kind = Kind::openapi;
  shared.fallback(kind);
  core.routeVideo(kind);
  on(
      kind, "GET", "/alive", [](const RecordedRequest&) { return Reply::text("OK"); }, true);
  on(
      kind, "GET", "/version",
      [this](const RecordedRequest&) {
        return record(openapi::VersionInfo{.version = shared.announced.version,
                                           .buildNumber = shared.announced.buildNumber,
                                           .branch = shared.announced.branch,
                                           .tag = "demo",
                                           .publishedAt = utc(1'767'225'600'000'000)});
      },
      true);
  on(
      kind, "POST", "/user/authenticate", [this](const RecordedRequest& req) { return openapiAuthenticate(req); },
      true);
  on(kind, "POST", "/user/password",
     [this](const RecordedRequest& req) { return core.changePassword(Kind::openapi, req); });
  on(kind, "POST", "/user/impersonate",
     [this](const RecordedRequest& req) { return core.impersonate(Kind::openapi, req); });
  // For role 5 only; the statistics start 30 days before the server's current time.
  on(kind, "GET", "/report/organizations-with-stats", [this](const RecordedRequest& req) {
    const Session* s = shared.session(req);
    if (!s || s->role != 5) return failure(403, "maker administrators only");
    return Reply::json(organizationsWithStats(shared.state, shared.now() - 30 * 24 * 60 * kMinute).dump());
  });
  // The times are computed afresh for each answer and nothing is stored. The 12 hours appear
  // twice, as a date and as 43200 seconds, and have to be changed together.
  on(kind, "GET", "/user/whoami", [this](const RecordedRequest& req) {
    Json user = openapiUser(*shared.userOf(req)).toJson();
    user["role"] = shared.userOf(req)->role;
    // The token's lifetime, as the core instances report it: 12 h ahead from this answer.
    return Reply::json(Json{{"status", 200},
                            {"data",
                             {{"user", user},
                              {"lastActionDateAfterExtend", ulvi::wire::formatDateTime(utc(shared.now()))},
                              {"tokenExpiresAt", ulvi::wire::formatDateTime(utc(shared.now() + 12 * 60 * kMinute))},
                              {"secondsUntilExpiration", 12 * 3600},
                              {"secondsSinceLastAction", 0}}}}
                           .dump());
  });
  // A notification user (or a person) removed by an administrator of its organization.
  on(kind, "DELETE", "/user/*", [this](const RecordedRequest& req) { return core.userDelete(req); });
  // On /user the verb decides: POST changes an existing account, PUT further down creates a
  // notification user.
  on(kind, "POST", "/user", [this](const RecordedRequest& req) { return openapiNotificationUserUpdate(req); });
  // Care units, as the core serves them; the open API answers with the roomset itself.
  on(kind, "PUT", "/roomset", [this](const RecordedRequest& req) { return core.openapiRoomsetWrite(req, true); });
  on(kind, "POST", "/roomset", [this](const RecordedRequest& req) { return core.openapiRoomsetWrite(req, false); });
  on(kind, "DELETE", "/roomset/*", [this](const RecordedRequest& req) { return core.roomsetDelete(req); });
  on(kind, "PUT", "/user", [this](const RecordedRequest& req) { return openapiNotificationUserCreate(req); });
  on(kind, "GET", "/user", [this](const RecordedRequest& req) {
    // The requested label goes through organizationFor with the session, and the list is built
    // from its result, not from the query value directly.
    const std::string org = shared.organizationFor(*shared.session(req), queryValue(req.query, "organizationLabel"));
    Json list = Json::array();
    for (const auto& u : shared.state.users)
      if (u.organizationLabel == org) {
        Json j = openapiUser(u).toJson();
        j["role"] = u.role;
        list.push_back(j);
      }
    // The open API keeps deleted accounts under a marked name; its maker administrators see them.
    if (shared.session(req)->role == 5 && shared.state.organization(org) &&
        shared.state.organization(org)->home == Home::openapi)
      list.push_back(deletedOpenapiUser(org));
    return Reply::json(Json{{"status", 200}, {"data", list}}.dump());
  });
  // An organization with its home elsewhere gets status 200 with an empty roomsetList, not an
  // error.
  on(kind, "POST", "/short-polling", [this](const RecordedRequest& req) {
    const auto body = readBody<openapi::ShortPollRequest>(req);
    const std::string org = shared.organizationFor(*shared.session(req), body.organizationLabel.value_or(""));
    Json list = Json::array();
    const DemoOrganization* o = shared.state.organization(org);
    if (o && o->home == Home::openapi)
      for (const DemoRoomset* rs : shared.state.roomsetsOf(org))
        list.push_back(openapiRoomset(shared.state, *rs).toJson());
    return Reply::json(Json{{"status", 200}, {"data", {{"roomsetList", list}}}}.dump());
  });
  on(kind, "POST", "/short-polling/spsseurl", [this](const RecordedRequest& req) {
    const auto body = readBody<openapi::GetSSEUrlRequest>(req);
    const std::string org = shared.organizationFor(*shared.session(req), body.organizationLabel);
    // Checked before streamToken is called, so no token is made for an organization the account
    // can't use.
    if (org.empty()) return failure(403, "not an organization of this account");
    return record(openapi::GetSSEUrlAnswer{
        .wka = 20000, .ska = 15000, .affinity = "openapi", .url = shared.streamToken(org, false, Kind::openapi)});
  });
  // Registered on the server itself rather than through on(), as the handler receives a stream to
  // keep open instead of returning a Reply. The log line shows stars for the last path segment,
  // which keeps its value out of the log.
  shared.server(kind).stream("GET", "/short-polling/spsse/*", [this](const RecordedRequest& req, auto stream) {
    shared.log("openapi GET /short-polling/spsse/*** stream");
    shared.openStream(Kind::openapi, req, std::move(stream));
  });
  on(kind, "GET", "/report/ng", [this](const RecordedRequest& req) {
    const std::string org = shared.organizationFor(*shared.session(req), queryValue(req.query, "org"));
    const auto since = ulvi::wire::parseDateTime(queryValue(req.query, "since"));
    const auto to = ulvi::wire::parseDateTime(queryValue(req.query, "to"));
    const std::string perPageText = queryValue(req.query, "perPage");
    const std::string pageText = queryValue(req.query, "page");
    // Without a value a page holds 200 rows; 1000 is cut to 500, and 0 becomes 1, which also keeps
    // the division for the page count below from dividing by zero.
    const std::int64_t perPage = std::clamp<std::int64_t>(perPageText.empty() ? 200 : std::stoll(perPageText), 1, 500);
    // The open API counts pages from 0 in the generated client and from 1 in the raw fetch; both are served.
    const std::int64_t page = std::max<std::int64_t>(pageText.empty() ? 1 : std::stoll(pageText), 1);
    // A missing or unreadable since means from the beginning, and a missing or unreadable to means
    // one day past the current time.
    const auto rows =
        shared.state.alertsOf(org, since ? since->micros : 0, to ? to->micros : shared.now() + 24 * 60 * kMinute);
    openapi::ReportNgGet$Response$Data data;
    // Page 2 with 200 rows per page takes the indexes 200 to 399. A page past the end gives an
    // empty list, still with the true totals.
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (static_cast<std::int64_t>(i) >= (page - 1) * perPage && static_cast<std::int64_t>(i) < page * perPage)
        data.alerts.push_back(openapiAlertRow(shared.state, *rows[i]));
    const auto total = static_cast<std::int64_t>(rows.size());
    // Rounds up: 401 rows at 200 per page give (401 + 199) / 200 = 3 pages, and no rows give 0
    // pages, so hasNextPage is false.
    const std::int64_t pages = (total + perPage - 1) / perPage;
    data.pagination = openapi::ReportNgGet$Response$Data$Pagination{.page = page,
                                                                    .perPage = perPage,
                                                                    .totalCount = total,
                                                                    .totalPages = pages,
                                                                    .hasNextPage = page<pages, .hasPrevPage = page> 1};
    // The total counts every matching row, not just those of this page.
    data.statistics = openapi::NGStatistics{.totalCount = total};
    // "beaulieu" answers in compact mode, as a server does for a large history, so its list shows the notice.
    data.compact = org == kCompactOrganization;
    if (*data.compact) {
      // Only the notice is added; the rows and totals filled in above are the same as without
      // compact mode.
      data.compact_skipped = kCompactSkipped;
      data.compact_reason = "bed exits older than 14 days left out";
    }
    return record(openapi::ReportNgGet$Response{.status = 200, .data = data});
  });
  on(kind, "POST", "/room/*/take-in-charge",
     [this](const RecordedRequest& req) { return core.takeInCharge(req, Home::openapi); });
  on(kind, "POST", "/room/*/sensor/settings/bed-exit-time-ranges",
     [this](const RecordedRequest& req) { return core.openapiSchedule(req); });
  on(kind, "POST", "/room/*/sync-preview",
     [this](const RecordedRequest& req) { return core.preview(req, Home::openapi); });
  on(kind, "GET", "/report/statistics", [this](const RecordedRequest& req) { return core.openapiStatistics(req); });
  on(kind, "POST", "/report/notification-events",
     [this](const RecordedRequest& req) { return core.notificationEvents(req, true); });
  on(kind, "GET", "/user/invitation", [this](const RecordedRequest& req) { return core.listInvitations(req); });
  on(kind, "PUT", "/user/invitation",
     [this](const RecordedRequest& req) { return core.createInvitation(req, Home::openapi); });
  on(
      kind, "GET", "/user/invitation/*", [this](const RecordedRequest& req) { return core.invitationInfo(req); }, true);
  on(
      kind, "POST", "/user/invitation/*",
      [this](const RecordedRequest& req) { return core.acceptInvitation(req, Home::openapi); }, true);
  // Registers an on and an off path for each of three room switches. The value is captured by
  // copy, since the loop variable is gone when a request arrives, and the member pointer tells the
  // shared core.detection which DemoRoom field to use.
  for (bool value : {true, false}) {
    on(kind, "POST", std::string("/room/*/sensor/settings/enabled-") + (value ? "on" : "off"),
       [this, value](const RecordedRequest& req) {
         return core.detection(req, Home::openapi, &DemoRoom::fallDetection, value);
       });
    on(kind, "POST", std::string("/room/*/sensor/settings/enable-follow-up-") + (value ? "on" : "off"),
       [this, value](const RecordedRequest& req) {
         return core.detection(req, Home::openapi, &DemoRoom::followUp, value);
       });
    on(kind, "POST", std::string("/room/*/sensor/settings/enable-bed-exit-detection-") + (value ? "on" : "off"),
       [this, value](const RecordedRequest& req) {
         return core.detection(req, Home::openapi, &DemoRoom::bedExitDetection, value);
       });
  }
  // A room's label, external id and dashboard position, as on the core.
  on(kind, "POST", "/room", [this](const RecordedRequest& req) { return core.roomUpdate(req); });
}

}  // namespace tevra::demo
