/*
 * Answers the report, statistics, invitation, kiosk discovery and alert video requests of the
 * demonstration server out of the state in memory. The report and statistics handlers resolve the
 * organization with shared.organizationFor, answer 403 when that comes back empty, then shape the
 * stored alerts into the JSON of the core or of the open API. An invitation is created, looked up
 * by its token and accepted, and the three handlers meet only in shared.state. A video takes two
 * requests: videoUrlAnswer builds a token from the capture's identifier, and the route set up in
 * routeVideo turns that token back into a capture before it sends the clip.
 */
#include "tests/support/demo/demo_server_core.h"
#include "tests/support/demo/demo_server_sotra.h"

namespace tevra::demo {

// No notification is stored anywhere here: the rows are derived from the organization's alerts,
// two candidates for each alert, a TwilioCall and one other kind. The filters run while the rows
// are built and the paging afterwards, so the total counts the filtered rows. With openApi the
// second kind is fixed, no channel is looked up and the answer has another shape.
Reply CoreRoutes::notificationEvents(const RecordedRequest& req, bool openApi) {
  // This form of parse throws on malformed JSON, unlike the ticket and chat routes, which ask for
  // a discarded value and test it.
  const Json body = Json::parse(req.body);
  // A key that is absent and one that holds something other than a string both read as empty,
  // which the type and recipient filters below take as "no filter".
  const auto text = [&body](const char* key) {
    const auto it = body.find(key);
    return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  const std::string org = shared.organizationFor(*shared.session(req), text("organizationLabel"));
  if (org.empty()) return failure(403, "not an organization of this account");
  const auto from = ulvi::wire::parseDateTime(text("dateFrom"));
  const auto to = ulvi::wire::parseDateTime(text("dateTo"));
  const std::string type = text("notificationType");
  std::string search = text("recipient");
  std::transform(search.begin(), search.end(), search.begin(), [](unsigned char c) { return std::tolower(c); });
  // The lower bounds matter: a limit of 0 becomes 1, which keeps the division for the page count
  // valid, and a page of 0 or less becomes 1, which keeps the first index from going negative. A
  // limit of 500 is cut to 200.
  const std::int64_t limit = std::clamp<std::int64_t>(body.value("limit", std::int64_t{50}), 1, 200);
  const std::int64_t page = std::max<std::int64_t>(body.value("page", std::int64_t{1}), 1);
  static constexpr const char* kOthers[] = {"TwilioSMS", "Email", "Webhook", "AlertScript"};
  // A core notification comes from the organization's first enabled channel of its kind (by its label and
  // identifier, so that its name opens the channel); the open API's and the kinds without one, from none.
  const auto channelOf = [&](const std::string& kind) -> const DemoChannel* {
    // The numbers are matched against DemoChannel::type, so this table has to follow that field.
    // AlertScript is left out and therefore ends in the null result, like a kind that has no
    // enabled channel.
    static const std::map<std::string, int> kTypes{{"TwilioCall", 0}, {"TwilioSMS", 1}, {"Webhook", 2}, {"Email", 3}};
    const auto type = kTypes.find(kind);
    if (openApi || type == kTypes.end()) return nullptr;
    for (const auto& c : shared.state.channels)
      if (c.organizationLabel == org && c.type == type->second && c.enabled) return &c;
    return nullptr;
  };
  std::vector<Json> rows;
  int n = 0;
  // A date that is missing or unreadable opens the window on its side: 0 for the start, the
  // server's present time for the end.
  for (const DemoAlert* a : shared.state.alertsOf(org, from ? from->micros : 0, to ? to->micros : shared.now())) {
    const DemoRoom* room = shared.state.room(a->roomOid);
    const DemoRoomset* roomset = shared.state.roomset(a->roomsetOid);
    const std::string other = openApi ? "TwilioSMS" : kOthers[n % 4];
    // The counter moves on between the choice of the second kind and that of the carer. On the
    // core the first alert gets TwilioSMS and carer 2, the second Email and carer 3, the third
    // Webhook and carer 1. It also advances when the filters drop the rows, so filtering does not
    // change the recipient of those that stay.
    ++n;
    for (const std::string& channel : {std::string("TwilioCall"), other}) {
      const int carer = n % 3 + 1;
      // Both telephone kinds fall through to the last branch, so a call and a text message of the
      // same alert go to the same number, such as one ending in 02 for carer 2.
      const std::string recipient = channel == "Email"     ? "carer" + std::to_string(carer) + "@" + org + ".example"
                                    : channel == "Webhook" ? "https://hooks." + org + ".example/alerts"
                                    : channel == "AlertScript" ? "alert-script"
                                                               : "+32 470 00 00 0" + std::to_string(carer);
      // The kind has to match exactly, case included, while the recipient search below ignores
      // case and accepts a part of the text.
      if (!type.empty() && type != channel) continue;
      // Inside this loop the name means the channel and hides the start date declared above, which
      // was already used to select the alerts.
      const DemoChannel* from = channelOf(channel);
      std::string lower = recipient;
      std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
      if (!search.empty() && lower.find(search) == std::string::npos) continue;
      // Alert times are in microseconds, hence the factor: at(40) lies 40,000,000 after the
      // alert's creation.
      const auto at = [&](std::int64_t seconds) {
        return ulvi::wire::formatDateTime({.micros = a->createdAt + seconds * 1'000'000, .utc = true});
      };
      Json events = Json::array();
      // The times of a call fit together: the talk starts at 9 s and ends at 40 s, which gives the
      // callDuration of 31. Change one and the others have to follow. The other kinds have a
      // single event.
      if (channel == "TwilioCall") {
        events.push_back({{"id", a->id + "-ring"}, {"timestamp", at(2)}, {"status", "ringing"}});
        events.push_back({{"id", a->id + "-talk"}, {"timestamp", at(9)}, {"status", "in-progress"}});
        events.push_back(
            {{"id", a->id + "-done"}, {"timestamp", at(40)}, {"status", "completed"}, {"callDuration", 31}});
      } else {
        events.push_back({{"id", a->id + "-sent"}, {"timestamp", at(1)}, {"status", "delivered"}});
      }
      // The identifier joins the alert and the kind, which keeps the two rows of one alert apart.
      // Without a channel, label and identifier are made from the kind, as in "ch-Email"; a room
      // or roomset that is no longer found leaves an empty name.
      rows.push_back({{"notificationId", a->id + "-" + channel},
                      {"notificationCreatedAt", at(1)},
                      {"notificationType", channel},
                      {"notificationStatus", 2},
                      {"recipient", recipient},
                      {"channelLabel", from ? from->label : channel + " " + org},
                      {"channelId", from ? from->oid : "ch-" + channel},
                      {"organizationLabel", org},
                      {"roomset", roomset ? roomset->label : std::string()},
                      {"room", room ? room->label : std::string()},
                      {"alertId", a->id},
                      {"alertCreatedAt", ulvi::wire::formatDateTime({.micros = a->createdAt, .utc = true})},
                      {"alertType", a->type},
                      {"isFalseAlert", !a->trueAlert},
                      {"alertExists", true},
                      {"events", events}});
    }
  }
  const auto total = static_cast<std::int64_t>(rows.size());
  // Rounds up: 101 rows at 50 a page give (101 + 49) / 50 = 3 pages, and no rows give 0.
  const std::int64_t pages = (total + limit - 1) / limit;
  Json data = Json::array();
  // Page 3 of those 101 rows runs from index 100 to 101 and holds one row. A page past the end
  // never enters the loop and answers an empty list, not an error.
  for (std::int64_t i = (page - 1) * limit; i < std::min(total, page * limit); ++i)
    data.push_back(rows[static_cast<std::size_t>(i)]);
  // The open API has rows and pagination side by side at the top level, with snake_case keys.
  if (openApi) {
    return Reply::json(Json{{"status", 200},
                            {"data", data},
                            {"pagination",
                             {{"page", page},
                              {"limit", limit},
                              {"total", total},
                              {"total_pages", pages},
                              {"has_next_page", page < pages},
                              {"has_prev_page", page > 1}}}}
                           .dump());
  }
  // The core wraps the same two parts in an outer "data" and writes the keys in camelCase, so a
  // change to the pagination has to be made in both answers.
  return Reply::json(Json{{"status", 200},
                          {"data",
                           {{"data", data},
                            {"pagination",
                             {{"page", page},
                              {"limit", limit},
                              {"total", total},
                              {"totalPages", pages},
                              {"hasNextPage", page < pages},
                              {"hasPrevPage", page > 1}}}}}}
                         .dump());
}

// The rows are narrowed to the person's care units before the figures are computed, and the
// showcase gets the same units, so both parts cover the same scope. The finished figures are kept
// in lastStatistics under the organization, where the next statistics request for it, from either
// API, replaces them.
Reply CoreRoutes::coreStatistics(const RecordedRequest& req) {
  const auto body = readBody<ulvicore::AlertFilter>(req);
  const std::string org = shared.organizationFor(*shared.session(req), body.org.value_or(""));
  if (org.empty()) return failure(403, "not an organization of this account");
  auto rows = statisticsRows(org, body.from, body.to, &body);
  // A person with rights on some care units only gets the figures of those.
  const DemoUser* person = shared.state.user(shared.session(req)->username);
  // An empty list means no restriction: an account without care-unit rights, or a session whose
  // user is not in the state, gets the figures of the whole organization.
  const std::vector<std::string> units = person ? person->coreRights : std::vector<std::string>{};
  if (!units.empty())
    std::erase_if(
        rows, [&](const DemoAlert* a) { return std::find(units.begin(), units.end(), a->roomsetOid) == units.end(); });
  Json figures = statisticsJson(shared.state, rows, false);
  addStatisticsShowcase(shared.state, org, figures, units);
  coreStatisticsKeys(figures);
  shared.lastStatistics[org] = figures;
  shared.log("statistics " + org + " from " + (body.from ? ulvi::wire::formatDateTime(*body.from) : "-") + " to " +
             (body.to ? ulvi::wire::formatDateTime(*body.to) : "-"));
  return record(
      ulvicore::ULVIResponseStatisticsResponse{.data = ulvicore::StatisticsResponse::fromJson(figures), .status = 200});
}

// Takes its organization and period from the query instead of a body, and applies neither a
// further filter nor the care-unit restriction of coreStatistics.
Reply CoreRoutes::openapiStatistics(const RecordedRequest& req) {
  const std::string org = shared.organizationFor(*shared.session(req), queryValue(req.query, "org"));
  if (org.empty()) return failure(403, "not an organization of this account");
  Json figures = statisticsJson(shared.state,
                                statisticsRows(org, ulvi::wire::parseDateTime(queryValue(req.query, "since")),
                                               ulvi::wire::parseDateTime(queryValue(req.query, "to")), nullptr),
                                true);
  addStatisticsShowcase(shared.state, org, figures);
  shared.lastStatistics[org] = figures;
  shared.log("statistics " + org + " from " + queryValue(req.query, "since") + " to " + queryValue(req.query, "to"));
  return record(
      openapi::ULVIResponseStatisticsModel{.data = openapi::StatisticsModel::fromJson(figures), .status = 200});
}

// usedAt is filled only when the invitation was used, so it agrees with isUsed. The token is not
// filled in here; creation and invitationInfo hand it out.
Json CoreRoutes::invitationJson(const DemoInvitation& i) const {
  ulvicore::GetInvitationsAnwser row;
  row.oid = i.oid;
  row.creatorUserOid = i.creatorOid;
  row.email = i.email;
  row.targetOrganizationLabel = i.organizationLabel;
  row.targetRole = i.role;
  row.targetRoomsets = i.roomsetOids;
  row.targetLanguage = i.language;
  row.createdAt = utc(i.createdAt);
  row.expiresAt = utc(i.expiresAt);
  row.isUsed = i.usedAt.has_value();
  if (i.usedAt) row.usedAt = utc(*i.usedAt);
  return row.toJson();
}

// An organization that resolves to nothing gives an empty list with status 200 and no refusal,
// since createInvitation does not accept an empty label.
Reply CoreRoutes::listInvitations(const RecordedRequest& req) {
  const Session& s = *shared.session(req);
  if (!mayInvite(s)) return failure(403, "not allowed to manage invitations");
  const std::string org = shared.organizationFor(s, queryValue(req.query, "organizationLabel"));
  Json list = Json::array();
  // Used and expired invitations are listed as well; isUsed and expiresAt tell them apart.
  for (const auto& i : shared.state.invitations)
    if (i.organizationLabel == org) list.push_back(invitationJson(i));
  return Reply::json(Json{{"status", 200}, {"data", list}}.dump());
}

// Copies either server's body into one DemoInvitation, so the checks and the creation below exist
// once for both. The answer has the core's type for both homes.
Reply CoreRoutes::createInvitation(const RecordedRequest& req, Home home) {
  DemoInvitation request;
  // Both servers' bodies name the same fields.
  const auto take = [&request](const auto& body) {
    request.email = body.email;
    request.organizationLabel = body.targetOrganizationLabel;
    request.role = static_cast<int>(body.targetRole);
    request.language = body.targetLanguage;
    request.roomsetOids = body.targetRoomsets;
    request.baseUrlPrefix = body.baseUrlPrefix;
  };
  if (home == Home::core) {
    take(readBody<ulvicore::CreateInvitationRequest>(req));
  } else {
    take(readBody<openapi::CreateInvitationRequest>(req));
  }
  const Session& s = *shared.session(req);
  if (!mayInvite(s)) return failure(403, "not allowed to manage invitations");
  // The label has to resolve to itself: a result naming another organization is refused too, so an
  // invitation is not filed elsewhere than asked. The test for empty is needed because an empty
  // label resolving to empty would pass the comparison.
  if (shared.organizationFor(s, request.organizationLabel) != request.organizationLabel ||
      request.organizationLabel.empty())
    return failure(403, "not an organization of this account");
  if (request.email.find('@') == std::string::npos) return failure(400, "not an e-mail address");
  std::transform(request.email.begin(), request.email.end(), request.email.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  if (shared.state.user(request.email)) return failure(409, "this address already has an account");
  if (const DemoUser* creator = shared.state.user(s.username)) request.creatorOid = creator->oid;
  const DemoInvitation& made = shared.state.invite(request, shared.now());
  shared.log("invitation for " + made.email + " to " + made.organizationLabel);
  return record(ulvicore::ULVIResponseCreateInvitationAnswer{
      .data = ulvicore::CreateInvitationAnswer{.success = true, .token = made.token}, .status = 200});
}

Reply CoreRoutes::invitationInfo(const RecordedRequest& req) {
  const DemoInvitation* i = shared.state.invitation(lastSegment(req.path));
  // Unknown, used and expired tokens get the same answer. An invitation is still open at the exact
  // moment of expiresAt.
  if (!i || i->usedAt || i->expiresAt < shared.now()) return failure(404, "no open invitation for this link");
  static const std::map<int, std::string> kRoles{
      {2, "Carer"}, {3, "Doctor"}, {4, "Administrator"}, {11, "Medical administrator"}};
  const DemoOrganization* org = shared.state.organization(i->organizationLabel);
  ulvicore::InvitationInfo info;
  info.token = i->token;
  info.organizationLabel = i->organizationLabel;
  info.organizationName = org ? org->displayName : i->organizationLabel;
  // A role outside the table is shown as its number, so role 5 reads "5".
  info.roleName = kRoles.contains(i->role) ? kRoles.at(i->role) : std::to_string(i->role);
  info.email = i->email;
  info.expiresAt = utc(i->expiresAt);
  info.preferredLanguage = i->language;
  return record(ulvicore::ULVIResponseInvitationInfo{.data = info, .status = 200});
}

Reply CoreRoutes::acceptInvitation(const RecordedRequest& req, Home home) {
  std::string first, last, password;
  if (home == Home::core) {
    const auto body = readBody<ulvicore::ProcessInvitationRequest>(req);
    first = body.firstname, last = body.lastname, password = body.password;
  } else {
    const auto body = readBody<openapi::ProcessInvitationRequest>(req);
    first = body.firstname, last = body.lastname, password = body.password;
  }
  // Tested before the state is touched, so a refused password creates no account and the same link
  // can be tried again. The size is in bytes: 7 are refused, 8 pass.
  if (password.size() < 8) return failure(400, "the password is too short");
  const DemoUser* user = shared.state.acceptInvitation(lastSegment(req.path), first, last, shared.now());
  if (!user) return failure(404, "no open invitation for this link");
  // Relies on acceptInvitation having appended the new account at the end of the list. Nothing may
  // add another user between the two calls.
  shared.state.users.back().password = password;
  shared.log("invitation accepted: account " + user->username + " created");
  return record(ulvicore::ULVIResponseBoolean{.data = true, .status = 200});
}

// The request body is parsed for its form only and its content is dropped. The password sent is
// the one in the server's options, not the account's own field, and the credentials leave only in
// encrypted form.
Reply CoreRoutes::discover(const RecordedRequest& req) {
  (void)readBody<ulvicore::KioskDiscoverRequest>(req);
  if (!shared.kioskKey) return failure(403, "kiosk discovery is off (start the server with --kiosk)");
  const DemoUser* kiosk = shared.state.userByOid(shared.kioskAccountOid);
  if (!kiosk) return failure(404, "no kiosk account");
  const Json credentials = {{"username", kiosk->username}, {"password", shared.opt.password}, {"userId", kiosk->oid}};
  shared.log("kiosk discovery: credentials of " + kiosk->username + " sent encrypted");
  return record(
      ulvicore::ULVIResponseString{.data = shared.kioskKey->encryptToBase64(credentials.dump()), .status = 200});
}

// Takes the identifier with or without its "cap-" prefix, so "cap-a1" and "a1" find the same
// alert; "cap-" alone finds none. For an alert inside a group it gives the parent, provided that
// parent really has grouped alerts.
const DemoAlert* CoreRoutes::alertOfCapture(const std::string& capture) const {
  const std::string id = capture.starts_with("cap-") ? capture.substr(4) : capture;
  if (id.empty()) return nullptr;
  const auto parent = groupParentId(id);
  for (const auto& a : shared.state.alerts)
    if (a.id == id || (parent && a.id == *parent && hasGroupedAlerts(a))) return &a;
  return nullptr;
}

// The path has to begin with the prefix, which the route patterns in routeVideo ensure.
Reply CoreRoutes::videoUrlAnswer(const std::string& path, const std::string& prefix) {
  const std::string capture = path.substr(prefix.size());
  const DemoAlert* alert = alertOfCapture(capture);
  if (!alert) return failure(404, "no such capture");
  Json data = Json::object();
  const std::string id = capture.starts_with("cap-") ? capture.substr(4) : capture;
  // The first alert of the state is the case without a video: it answers 200 with its details but
  // no videoUrl. The comparison is by address. For a grouped capture the token keeps the capture's
  // own identifier, not the parent's.
  if (&shared.state.alerts.front() != alert) data["videoUrl"] = kVideoTokenPrefix + id;
  data["alertDetails"] = demoAlertDetails(shared.state, *alert, id);
  return Reply::json(Json{{"status", 200}, {"data", data}}.dump());
}

void CoreRoutes::routeVideo(Kind kind) {
  if (kind == Kind::openapi) {
    on(kind, "GET", "/report/videourlng/*",
       [this](const RecordedRequest& req) { return videoUrlAnswer(req.path, "/report/videourlng/"); });
  } else {
    on(kind, "GET", "/report/videourl/*",
       [this](const RecordedRequest& req) { return videoUrlAnswer(req.path, "/report/videourl/"); });
  }
  // Registered on the server directly and not through on(), so the handler writes its own log
  // line, with the token masked.
  shared.server(kind).route("GET", "/report/video/*", [this, kind](const RecordedRequest& req) {
    const std::string token = req.path.substr(std::string("/report/video/").size());
    Reply reply;
    // substr(3) counts on kVideoTokenPrefix being three characters long; the two have to change
    // together. What remains is the identifier that videoUrlAnswer put in.
    if (!token.starts_with(kVideoTokenPrefix) || !alertOfCapture("cap-" + token.substr(3)) || demoVideoWebm().empty())
      reply = Reply::text("not found", 404);
    else
      reply = videoReply(demoVideoWebm(), req);
    shared.log(std::string(kindName(kind)) + " GET /report/video/*** " + std::to_string(reply.status));
    return reply;
  });
}

}  // namespace tevra::demo
