/*
 * Provides the services around the core on the demonstration server: password reset links,
 * notification preferences, sleep analyses, tickets, support chat, channel tests and Odoo
 * partners. registerRoutes installs handlers that capture this object, so it has to outlive the
 * servers that call them. A typical handler finds the user or the session, works out the
 * organization, calls a store and logs what changed. Tickets, chat and reset tokens live in the
 * shared state, while preferences, Odoo settings and the progress of channel tests are kept in
 * this object and last as long as it does.
 */
#include "tests/support/demo/demo_server_services.h"

namespace tevra::demo {

// Only reset links and preferences take a kind, because they exist on several servers; the other
// helpers register on the broker themselves.
void ServiceRoutes::registerRoutes() {
  for (Kind k : {Kind::openapi, Kind::logistic, Kind::broker}) routeResetTokens(k);
  routePreferences(Kind::logistic);
  routePreferences(Kind::broker);
  routeSleep();
  routeOdoo();
  routeTicketing();
  routeBtTickets();
  routeChat();
  routeChannelTest();
}

// Answers three invented nights for a room. Unknown rooms are refused with 404 before the
// account's access is looked at, which gives 403.
Reply ServiceRoutes::sleepAnalysis(const RecordedRequest& req) {
  const std::string oid = lastSegment(req.path);
  const DemoRoom* room = shared.state.room(oid);
  const DemoOrganization* org = room ? shared.state.organization(room->organizationLabel) : nullptr;
  // Some rooms have no analysis on purpose: positions 4, 9, 14 and so on, and the rooms of
  // organizations whose home is not the core.
  if (!room || !org || org->home != Home::core || room->position % 5 == 4)
    return failure(404, "no sleep analysis for room " + oid);
  if (shared.organizationFor(*shared.session(req), room->organizationLabel).empty())
    return failure(403, "not an organization of this account");
  // Both dates have to be present, but their values do not choose the nights: the same three come
  // back for any period.
  if (queryValue(req.query, "from").empty() || queryValue(req.query, "to").empty())
    return failure(400, "\"from\" and \"to\" are required");
  constexpr std::int64_t kDay = 24 * 60 * kMinute;
  // The night before the fixture's day: 20:00 UTC the day before.
  const std::int64_t evening = (shared.now() / kDay) * kDay - 4 * 60 * kMinute;
  // daysBack counts from the most recent night. It also varies the figures: awakenings are 3, 2
  // and 1 for 0, 1 and 2 days back, and only the most recent night has a fall.
  const auto night = [&](int daysBack, std::int64_t inBed, double efficiency, ulvicore::SleepQuality quality) {
    const std::int64_t start = evening - daysBack * kDay + 2 * 60 * kMinute;  // 22:00
    ulvicore::NightSleepDto n;
    n.date = utc(evening - daysBack * kDay);
    n.roomId = room->oid;
    n.roomLabel = room->label;
    n.timeInBedMinutes = inBed;
    n.awakenings = 3 - daysBack;
    n.falls = daysBack == 0 ? 1 : 0;
    n.sleepEfficiency = efficiency;
    n.quality = quality;
    // Minutes after 22:00 with the state from there on.
    const std::pair<std::int64_t, int> steps[] = {{0, 30},   {150, 31}, {180, 44}, {185, 20}, {200, 40}, {202, 10},
                                                  {210, 21}, {215, 22}, {220, 30}, {420, 99}, {450, 30}, {510, 0}};
    // Each step ends where the next one starts, so the twelve steps make eleven segments and the
    // last serves only as an end, its code unused. The first segment runs from 22:00 to 00:30 with
    // code 30, the last from 05:30 to 06:30.
    for (std::size_t k = 0; k + 1 < std::size(steps); ++k)
      n.segments.push_back({.start = utc(start + steps[k].first * kMinute),
                            .end = utc(start + steps[k + 1].first * kMinute),
                            .code = steps[k].second});
    return n.toJson();
  };
  Json data = Json::array();
  // The nights go out of date order: one day back, then the most recent, then two days back. A
  // client that wants them in order has to sort by date.
  data.push_back(night(1, 398, 0.74, ulvicore::SleepQuality::agitated));
  data.push_back(night(0, 425, 0.856, ulvicore::SleepQuality::good));
  data.push_back(night(2, 301, 0.52, ulvicore::SleepQuality::interrupted));
  return Reply::json(Json{{"status", 200}, {"data", data}}.dump());
}

// Gives the organization under which the ticket and chat handlers work. Only role 5, the maker's
// staff, can choose another one through the header; for other roles the header has no effect, and
// an empty one counts as absent here. Without a session the result is empty.
std::string ServiceRoutes::ticketOrganization(const RecordedRequest& req) const {
  const Session* s = shared.session(req);
  if (!s) return {};
  if (s->role == 5)
    if (auto named = req.headers.get("X-Karvo-Admin-Org"); named && !named->empty()) return *named;
  return s->organizationLabel;
}

// The path has to start with "/ticketing/". "/ticketing/12/close" gives 12, while "/ticketing/abc"
// and "/ticketing/" give nothing, which the callers answer with 404.
std::optional<std::int64_t> ServiceRoutes::ticketIdIn(const std::string& path) {
  // "/ticketing/<id>" or "/ticketing/<id>/<action>"
  const std::string rest = path.substr(std::string("/ticketing/").size());
  // Without a second slash find returns npos, and substr then takes the whole rest.
  const std::string digits = rest.substr(0, rest.find('/'));
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  return std::stoll(digits);
}

// Registers both sensor ticket routes from one body. The flag is captured by value because the
// loop variable is gone by the time a request arrives.
void ServiceRoutes::routeBtTickets() {
  for (const bool logs : {false, true}) {
    const std::string path = logs ? "/ticketing/tickets/from-bluetooth-logs" : "/ticketing/tickets/from-bt-diagnostic";
    on(Kind::broker, "POST", path, [this, logs](const RecordedRequest& req) {
      const DemoUser* user = shared.userOf(req);
      if (!user) return failure(401, "not signed in");
      // With these arguments parse does not throw: malformed text gives a discarded value, which
      // is not an object and so ends in the same BadBody as an array or a number.
      const Json body = Json::parse(req.body, nullptr, false);
      if (!body.is_object()) throw BadBody("the body is not a JSON object", "");
      std::string org = ticketOrganization(req);
      // The maker's staff file a sensor's ticket in the sensor's organization, which the body names.
      const Session* s = shared.session(req);
      // The header goes before the body: as soon as it is present, the organization named in the
      // body is not looked at. If the body names none, the one from ticketOrganization stays.
      if (s && s->role == 5 && !req.headers.get("X-Karvo-Admin-Org"))
        if (auto named = demoBtTicketOrganization(body); !named.empty()) org = named;
      const Json reply = logs ? demoTicketFromBluetoothLogs(shared.supportTickets, org, *user, body, shared.now())
                              : demoTicketFromBtDiagnostic(shared.supportTickets, org, *user, body, shared.now());
      shared.log(std::string(logs ? "bluetooth logs" : "bt diagnostic") + " ticket in " + org + ": " + reply.dump());
      return Reply::json(reply.dump());
    });
  }
}

// The handlers ask for a signed-in user first, then pass the organization to the ticket store with
// each call. The store reports a ticket it does not find there by an empty or false result, which
// becomes a 404.
void ServiceRoutes::routeTicketing() {
  on(Kind::broker, "GET", "/ticketing", [this](const RecordedRequest& req) {
    const DemoUser* user = shared.userOf(req);
    if (!user) return failure(401, "not signed in");
    const auto limit = queryValue(req.query, "limit");
    // A serial names one sensor wherever it is: the maker's staff find its tickets in any organization.
    const std::string serial = queryValue(req.query, "serial");
    const Session* s = shared.session(req);
    // An empty organization given to the list stands for all of them, so it is passed only when a
    // serial is asked for by the maker's staff and no header picks an organization.
    const bool anyOrganization = !serial.empty() && s && s->role == 5 && !req.headers.get("X-Karvo-Admin-Org");
    // A limit that is missing or does not start with a number reaches the store as 0.
    return Reply::json(shared.supportTickets
                           .list(anyOrganization ? std::string() : ticketOrganization(req), user->username,
                                 queryValue(req.query, "scope"), queryValue(req.query, "status"), serial,
                                 limit.empty() ? 0 : static_cast<std::size_t>(std::strtoul(limit.c_str(), nullptr, 10)))
                           .dump());
  });
  on(Kind::broker, "POST", "/ticketing", [this](const RecordedRequest& req) {
    const DemoUser* user = shared.userOf(req);
    if (!user) return failure(401, "not signed in");
    const Json body = Json::parse(req.body, nullptr, false);
    if (!body.is_object()) throw BadBody("the body is not a JSON object", "");
    const std::string org = ticketOrganization(req);
    // The fields are optional: a missing subject or description becomes empty text and a missing
    // priority 0. The keys are written with a capital.
    const std::int64_t id = shared.supportTickets.create(org, *user, body.value("Subject", std::string()),
                                                         body.value("DescriptionHtml", std::string()),
                                                         body.value("Priority", std::int64_t{0}), shared.now());
    shared.log("ticket #" + std::to_string(id) + " created in " + org + ": " + body.value("Subject", std::string()) +
               " | " + body.value("DescriptionHtml", std::string()));
    return Reply::json(Json{{"Id", id}}.dump());
  });
  on(Kind::broker, "GET", "/ticketing/*", [this](const RecordedRequest& req) {
    const DemoUser* user = shared.userOf(req);
    if (!user) return failure(401, "not signed in");
    const std::string org = ticketOrganization(req);
    // The two fixed names have to be handled before ticketIdIn, which would reject them as not
    // being numbers.
    if (req.path == "/ticketing/open-by-serial") return Reply::json(shared.supportTickets.openBySerial(org).dump());
    // The image itself does not exist; the log line is what this branch is for, as it shows that a
    // client tried to load a picture of a ticket.
    if (req.path == "/ticketing/pixel.png") {
      shared.log("ticket image fetched: " + req.path);
      return Reply::text("", 404);
    }
    const auto id = ticketIdIn(req.path);
    if (!id) return failure(404, "no such ticket");
    // Only this ending is special: any other text after the number still gives the ticket's
    // detail.
    if (req.path.ends_with("/followers")) {
      auto followers = shared.supportTickets.followers(org, *id, user->username);
      return followers ? Reply::json(followers->dump()) : failure(404, "no such ticket");
    }
    auto detail = shared.supportTickets.detail(org, *id, user->username, shared.server(Kind::broker).baseUrl());
    return detail ? Reply::json(detail->dump()) : failure(404, "no such ticket");
  });
  on(Kind::broker, "POST", "/ticketing/*", [this](const RecordedRequest& req) {
    const DemoUser* user = shared.userOf(req);
    if (!user) return failure(401, "not signed in");
    const std::string org = ticketOrganization(req);
    const auto id = ticketIdIn(req.path);
    if (!id) return failure(404, "no such ticket");
    // On a path without an action this is the number itself: "/ticketing/12" gives "12" and ends
    // in "no such action".
    const std::string action = lastSegment(req.path);
    // Stays false when the store does not find the ticket, so one 404 at the end serves the known
    // actions, and the log lines are written only for what took effect.
    bool done = false;
    if (action == "message") {
      const Json body = Json::parse(req.body, nullptr, false);
      if (!body.is_object()) throw BadBody("the body is not a JSON object", "");
      const std::string html = body.value("BodyHtml", std::string());
      done = shared.supportTickets.reply(org, *id, *user, html, shared.now());
      if (done) shared.log("ticket #" + std::to_string(*id) + " reply by " + user->username + ": " + html);
    } else if (action == "close" || action == "reopen") {
      // Closing and reopening are one call whose flag comes from the action; following and
      // unfollowing work the same way.
      done = shared.supportTickets.setClosed(org, *id, action == "close");
      if (done) shared.log("ticket #" + std::to_string(*id) + " " + (action == "close" ? "closed" : "reopened"));
    } else if (action == "follow" || action == "unfollow") {
      done = shared.supportTickets.follow(org, *id, *user, action == "follow");
      if (done) shared.log("ticket #" + std::to_string(*id) + " " + action + "ed by " + user->username);
    } else {
      return failure(404, "no such action");
    }
    return done ? Reply::json(Json{{"ok", true}}.dump()) : failure(404, "no such ticket");
  });
}

// Both routes pass true as the last argument of on(), the open flag, as someone who has lost a
// password has no session. GET only checks the link and can be repeated; POST uses it up.
void ServiceRoutes::routeResetTokens(Kind kind) {
  // The core servers' refusals: 409 with 8314 for a used token; an unknown one is not found.
  on(
      kind, "GET", "/user/pr/*",
      [this, kind](const RecordedRequest& req) {
        const SharedState::ResetToken* t = shared.resetToken(lastSegment(req.path));
        if (!t) return failure(404, "no such reset link");
        if (t->used) return failure(409, "this reset link was used already", {{"code", 8314}});
        // The open API names the account; the core servers only say yes.
        if (kind == Kind::openapi) return Reply::json(Json{{"data", {{"email", t->username}}}, {"status", 200}}.dump());
        return record(ulvicore::ULVIResponseBoolean{.data = true, .status = 200});
      },
      true);
  on(
      kind, "POST", "/user/pr/*",
      [this, kind](const RecordedRequest& req) {
        // Not const, unlike in the GET handler, because the token is marked as used below.
        SharedState::ResetToken* t = shared.resetToken(lastSegment(req.path));
        if (!t) return failure(404, "no such reset link");
        if (t->used) return failure(409, "this reset link was used already", {{"code", 8314}});
        // The password is checked completely before anything changes, so a refused one leaves the
        // link usable for another try.
        const Json body = Json::parse(req.body, nullptr, false);
        if (!body.is_object() || !body.contains("password") || !body["password"].is_string())
          throw BadBody("a new password is needed", "password");
        const std::string password = body["password"].get<std::string>();
        if (password.size() < 8) return failure(400, "the password is too short");
        for (auto& u : shared.state.users)
          if (u.username == t->username) u.password = password;
        // From here on both routes answer 409 for this link.
        t->used = true;
        shared.log(std::string(kindName(kind)) + " password reset: new password set for " + t->username);
        return record(ulvicore::ULVIResponseBoolean{.data = true, .status = 200});
      },
      true);
}

// Conversations belong to a user, whose identifier goes along with the calls to the chat store.
// The bot is not driven by a timer here: it gets its turn when messages are read or sent.
void ServiceRoutes::routeChat() {
  on(Kind::broker, "GET", "/api/chat/conversations", [this](const RecordedRequest& req) {
    const DemoUser* user = shared.userOf(req);
    if (!user) return failure(401, "not signed in");
    return Reply::json(shared.supportChat.conversationsOf(user->oid).dump());
  });
  on(Kind::broker, "POST", "/api/chat/conversations", [this](const RecordedRequest& req) {
    const DemoUser* user = shared.userOf(req);
    if (!user) return failure(401, "not signed in");
    // An empty body counts as an empty object, and a malformed one is not refused either: the
    // conversation is then opened without a subject.
    const Json body = Json::parse(req.body.empty() ? std::string("{}") : req.body, nullptr, false);
    std::optional<std::string> subject;
    if (body.is_object() && body.contains("subject") && body["subject"].is_string())
      subject = body["subject"].get<std::string>();
    const Json made = shared.supportChat.create(ticketOrganization(req), user->oid,
                                                user->firstName + " " + user->lastName, subject, shared.now());
    shared.log("chat conversation " + made["id"].get<std::string>() + " opened by " + user->username);
    return Reply::json(made.dump());
  });
  // There is no stream to connect to, so a client learns of new messages by reading the messages
  // route again.
  on(Kind::broker, "GET", "/api/chat/sseurl",
     [](const RecordedRequest&) { return failure(404, "no chat stream on the demonstration server"); });
  on(Kind::broker, "GET", "/api/chat/conversations/*", [this](const RecordedRequest& req) {
    const DemoUser* user = shared.userOf(req);
    if (!user) return failure(401, "not signed in");
    const std::string rest = req.path.substr(std::string("/api/chat/conversations/").size());
    const auto slash = rest.find('/');
    // The rest has to be an identifier followed by exactly "/messages"; a further segment is
    // refused.
    if (slash == std::string::npos || rest.substr(slash) != "/messages") return failure(404, "no such route");
    // The bot catches up before the messages are read, so what it adds is part of this same
    // answer. The owner is compared first, so that asking for someone else's conversation does not
    // set the bot going there.
    if (auto* c = shared.supportChat.conversation(rest.substr(0, slash)); c && c->userId == user->oid)
      shared.orientationBot.catchUp(shared.supportChat, *c, shared.state, shared.now());
    auto messages = shared.supportChat.messages(user->oid, rest.substr(0, slash));
    return messages ? Reply::json(messages->dump()) : failure(404, "no such conversation");
  });
  on(Kind::broker, "POST", "/api/chat/conversations/*", [this](const RecordedRequest& req) {
    const DemoUser* user = shared.userOf(req);
    if (!user) return failure(401, "not signed in");
    const std::string rest = req.path.substr(std::string("/api/chat/conversations/").size());
    const auto slash = rest.find('/');
    if (slash == std::string::npos) return failure(404, "no such route");
    const std::string id = rest.substr(0, slash);
    // For "c1/messages" the identifier is "c1" and the action "messages". Whatever is not
    // "messages" is left to act() below to accept or refuse.
    const std::string action = rest.substr(slash + 1);
    const Json body = Json::parse(req.body.empty() ? std::string("{}") : req.body, nullptr, false);
    if (action == "messages") {
      if (!body.is_object() || !body.contains("content") || !body["content"].is_string())
        throw BadBody("a message needs its content", "content");
      std::optional<std::string> context;
      if (body.contains("userContext") && body["userContext"].is_string())
        context = body["userContext"].get<std::string>();
      // The reply is the result of send, taken before the bot's turn; what the bot adds shows up
      // at the next reading of the messages.
      auto sent = shared.supportChat.send(user->oid, id, body["content"].get<std::string>(), context, shared.now());
      if (!sent) return failure(404, "no such conversation");
      shared.log("chat message in " + id + " by " + user->username + " (context " + context.value_or("none") +
                 "): " + body["content"].get<std::string>());
      if (auto* c = shared.supportChat.conversation(id))
        shared.orientationBot.catchUp(shared.supportChat, *c, shared.state, shared.now());
      return Reply::json(sent->dump());
    }
    // A refused rating gives 400 and other refused actions 404. "typing" and "read" succeed
    // without a log line.
    auto after = shared.supportChat.act(user->oid, id, action, body, shared.now());
    if (!after) return failure(action == "rate" ? 400 : 404, "refused");
    if (action == "rate")
      shared.log("chat rating of " + id + ": " + std::to_string(body.value("rating", 0)) + " (" +
                 (body.contains("comment") && body["comment"].is_string() ? body["comment"].get<std::string>()
                                                                          : std::string("no comment")) +
                 ")");
    else if (action != "typing" && action != "read")
      shared.log("chat " + action + " of " + id);
    return Reply::json(after->dump());
  });
}

// A test is a small state machine moved by polling: POST creates it at step 0, and each status
// request answers the present step and moves on. No call is placed and no time has to pass.
void ServiceRoutes::routeChannelTest() {
  on(Kind::broker, "POST", "/notificationchannel/test", [this](const RecordedRequest& req) {
    // Read for its form only; the result is not used, and the number is looked for in the raw text
    // below.
    readBody<ulvicore::NotificationChannelCreateRequest>(req);
    // The director's line ("Appel direction") is never answered: its test call ends in "no-answer".
    const bool unanswered = req.body.find("+32470000009") != std::string::npos;
    const std::string roomOid = queryValue(req.query, "roomOid");
    const std::string alertType = queryValue(req.query, "alertType");
    const DemoRoom* room = shared.state.room(roomOid);
    if (!room) return failure(404, "no such room");
    if (!shared.administrator(req, room->organizationLabel)) return failure(403, "not allowed in this organization");
    if (alertType.empty() || alertType.find_first_not_of("0123456789") != std::string::npos)
      return failure(400, "an alert type is a number");
    // The number comes from the size of the map, so "test-1" is followed by "test-2". Entries have
    // to stay in the map, or an identifier could be given out twice.
    const std::string id = "test-" + std::to_string(channelTests.size() + 1);
    channelTests[id] = 0;
    if (unanswered) unansweredTests.insert(id);
    shared.log("channel test " + id + " for room " + roomOid + " (" + room->label + "), alert type " + alertType);
    return Reply::json(Json{{"data", id}}.dump());
  });
  on(Kind::broker, "GET", "/notifications/*/status", [this](const RecordedRequest& req) {
    const std::string prefix = "/notifications/";
    // Cuts off the prefix and the 7 characters of "/status": "/notifications/test-1/status" has 28
    // characters, and 28 - 15 - 7 leaves the 6 of "test-1".
    const std::string id = req.path.substr(prefix.size(), req.path.size() - prefix.size() - 7);
    auto it = channelTests.find(id);
    if (it == channelTests.end()) return failure(404, "no such notification");
    // The counter is read, then raised: the first request sees step 0, the second 1, the third and
    // later ones 2.
    const int step = std::min(it->second++, 2);
    // The payload is JSON written as a string inside the JSON answer, so a client parses it
    // separately. The time is that of the request, so it differs from one poll to the next.
    auto event = [this](const std::string& callStatus) {
      return Json{{"payload", Json{{"data", {{"CallStatus", callStatus}}}}.dump()},
                  {"created_at", ulvi::wire::formatDateTime(utc(shared.now()))},
                  {"isError", false}};
    };
    const bool unanswered = unansweredTests.contains(id);
    Json events = Json::array();
    if (step >= 1) events.push_back(event("ringing"));
    if (step >= 2 && !unanswered) events.push_back(event("completed"));
    if (step >= 2 && unanswered)
      events.push_back(Json{
          {"payload",
           Json{{"data", {{"CallStatus", "no-answer"}}},
                {"message", "The call was not answered"},
                {"result", {{"error", "no-answer after 30 s"}, {"suggestion", "Check that the number is reachable"}}}}
               .dump()},
          {"created_at", ulvi::wire::formatDateTime(utc(shared.now()))},
          {"isError", true}});
    // The sequence is 4, 1 and then 2, or 43 for the unanswered line. The events grow along with
    // it: none, the ringing, then the ringing and the outcome.
    const int status = step == 0 ? 4 : step == 1 ? 1 : unanswered ? 43 : 2;
    // The counter was already raised above, so 3 means the third request: the final status is
    // logged once, however long the client goes on asking.
    if (step < 2 || it->second == 3) shared.log("channel test " + id + " status " + std::to_string(status));
    return Reply::json(Json{{"data", {{"status", status}, {"events", events}}}}.dump());
  });
}

void ServiceRoutes::routeSleep() {
  on(Kind::broker, "GET", "/sleep-analysis/room/*", [this](const RecordedRequest& req) { return sleepAnalysis(req); });
}

// One handler serves both methods: PUT writes first, then both read the stored entry back. The map
// is shared by the kinds, so what is set on the logistic server is seen on the broker.
void ServiceRoutes::routePreferences(Kind kind) {
  const auto handle = [this](const RecordedRequest& req) {
    const std::string label = lastSegment(req.path);
    const DemoUser* user = shared.userOf(req);
    // The user is tested first, so the session is looked into only for a signed-in request.
    if (!user || label.empty() || shared.organizationFor(*shared.session(req), label).empty())
      return failure(403, "not an organization of this account");
    const auto key = std::make_pair(user->oid, label);
    if (req.method == "PUT") {
      const auto body = readBody<ulvicore::UpdateNotificationPreferencesRequest>(req);
      auto& p = preferences[key];
      // Identifier and creation time are set at the first writing only; later ones change the two
      // switches and updatedAt.
      if (!p.id) {
        p.id = shared.state.newUuid();
        p.createdAt = utc(shared.now());
      }
      p.userId = user->oid;
      p.organizationLabel = label;
      p.enableEmailNotifications = body.enableEmailNotifications;
      p.enablePushNotifications = body.enablePushNotifications;
      p.updatedAt = utc(shared.now());
      shared.log("notification preferences of " + user->username + " for " + label + ": email " +
                 (body.enableEmailNotifications ? "on" : "off") + ", push " +
                 (body.enablePushNotifications ? "on" : "off"));
    }
    const auto it = preferences.find(key);
    // Preferences that were never set are not an error: the answer is 200 without data.
    return record(ulvicore::ULVIResponseUserNotificationPreference{
        .data = it == preferences.end() ? std::nullopt : std::optional(it->second), .status = 200});
  };
  on(kind, "GET", "/user/notification-preferences/*", handle);
  on(kind, "PUT", "/user/notification-preferences/*", handle);
}

// Builds the same ten partners at each call, with identifiers 10661 to 10670 in the order of the
// names. A new name belongs at the end, since one put in between would shift the identifiers after
// it, which stored settings may refer to.
std::vector<ulvicore::OdooPartnerSummary> ServiceRoutes::odooPartners() const {
  static const char* const kNames[] = {
      "Résidence Les Tilleuls", "Tilleuls Services",     "Tilleuls — Aile Nord", "Tilleuls — Aile Sud",
      "Clinique Beaulieu",      "Beaulieu Santé",        "Maison Iris",          "Karvo Support",
      "Tilbury Care",           "Les Tilleuls (archive)"};
  std::vector<ulvicore::OdooPartnerSummary> out;
  std::int64_t id = 10660;
  for (const char* name : kNames) {
    ulvicore::OdooPartnerSummary p;
    p.id = ++id;
    p.name = name;
    p.email = "contact" + std::to_string(id) + "@partners.demo.example";
    // The identifier also spreads the variations: odd ones are in Namur, and those divisible by 3
    // (10662, 10665, 10668) are not companies. The first partner was created 61 days before now0,
    // the last 70.
    p.city = id % 2 ? "Namur" : "Liège";
    p.isCompany = id % 3 != 0;
    p.active = std::string(name).find("archive") == std::string::npos;
    p.vat = "BE0" + std::to_string(400000000 + id);
    p.createDate = utc(shared.now0 - (id - 10600) * 24 * 60 * kMinute);
    p.odooUrl = "https://odoo.demo.example/web#id=" + std::to_string(id) + "&model=res.partner";
    out.push_back(std::move(p));
  }
  return out;
}

// A bare array without the status envelope; no partners give [] and not null.
Json ServiceRoutes::listJson(const std::vector<ulvicore::OdooPartnerSummary>& partners) {
  Json out = Json::array();
  for (const auto& p : partners) out.push_back(p.toJson());
  return out;
}

// Gives the first organization whose identifier or label equals the key, or null. The pointer
// leads into the shared state and is not the caller's to free.
const DemoOrganization* ServiceRoutes::organizationByIdOrLabel(const std::string& key) const {
  for (const auto& o : shared.state.organizations)
    if (o.oid == key || o.label == key) return &o;
  return nullptr;
}

// Serves GET and PUT alike: a PUT merges its settings first, then both answer the organization
// with what is kept.
Reply ServiceRoutes::enrichedOrganization(const RecordedRequest& req) {
  if (shared.session(req)->role != 5) return failure(403, "for the maker's administrators");
  const DemoOrganization* org = organizationByIdOrLabel(lastSegment(req.path));
  if (!org) return failure(404, "no organization " + lastSegment(req.path));
  // The settings are filed under the identifier, so it does not matter whether the path named the
  // organization by identifier or by label. A first GET creates the entry too, and the next line
  // turns its null into an object.
  Json& kept = odooSettings[org->oid];
  if (!kept.is_object()) kept = Json::object();
  if (req.method == "PUT") {
    const Json body = Json::parse(req.body, nullptr, false);
    if (!body.is_object()) throw BadBody("the body is not a JSON object", "");
    // Other keys of the body are ignored, so a client may send the whole organization back.
    // Settings the body leaves out keep their value.
    for (auto& [key, value] : body.items())
      if (key.starts_with("odooTicketing")) kept[key] = value;
    shared.log("odoo ticketing of " + org->label + ": " + body.dump());
  }
  // A copy, so that the identity fields added below do not end up among the kept settings.
  Json data = kept;
  data["id"] = org->oid;
  data["label"] = org->label;
  data["erpPartnerName"] = org->displayName;
  data["isActive"] = true;
  if (!data.contains("odooTicketingPartnerIds")) data["odooTicketingPartnerIds"] = Json::array();
  return Reply::json(Json{{"status", 200}, {"data", data}}.dump());
}

void ServiceRoutes::routeOdoo() {
  on(Kind::broker, "GET", "/admin/odoo/partners", [this](const RecordedRequest& req) {
    if (shared.session(req)->role != 5) return failure(403, "for the maker's administrators");
    std::vector<ulvicore::OdooPartnerSummary> out;
    const std::string ids = queryValue(req.query, "ids");
    const auto all = odooPartners();
    std::size_t pos = 0;
    // Walks the comma-separated list: "10663,10661" gives those two in that order. Unknown or
    // empty pieces add nothing, a repeated one is added again, and without ids the answer is an
    // empty list.
    while (pos < ids.size()) {
      const auto comma = ids.find(',', pos);
      const std::string one = ids.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
      for (const auto& p : all)
        if (std::to_string(*p.id) == one) out.push_back(p);
      if (comma == std::string::npos) break;
      pos = comma + 1;
    }
    return Reply::json(listJson(out).dump());
  });
  on(Kind::broker, "GET", "/admin/odoo/partners/search", [this](const RecordedRequest& req) {
    if (shared.session(req)->role != 5) return failure(403, "for the maker's administrators");
    const auto lower = [](std::string t) {
      std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return std::tolower(c); });
      return t;
    };
    const std::string query = lower(queryValue(req.query, "query"));
    std::size_t limit = 20;
    // A request can only lower the limit of 20: 50 stays 20, and 0 or text that is not a number
    // gives no partners.
    if (const std::string l = queryValue(req.query, "limit"); !l.empty())
      limit = std::min<std::size_t>(20, std::strtoul(l.c_str(), nullptr, 10));
    std::vector<ulvicore::OdooPartnerSummary> out;
    // Looks for the query anywhere in the lowered name: "tille" finds five partners, the archived
    // one included, and "til" adds Tilbury Care. An empty query matches all names, up to the
    // limit.
    for (const auto& p : odooPartners())
      if (out.size() < limit && lower(*p.name).find(query) != std::string::npos) out.push_back(p);
    return Reply::json(listJson(out).dump());
  });
  on(Kind::broker, "GET", "/admin/entities/enriched/organizations/*",
     [this](const RecordedRequest& req) { return enrichedOrganization(req); });
  on(Kind::broker, "PUT", "/admin/entities/enriched/organizations/*",
     [this](const RecordedRequest& req) { return enrichedOrganization(req); });
}

}  // namespace tevra::demo
