// The demonstration server against the program's own API clients (demo_contract_fixture.h). Event videos, open API
// notification users, onboarding projects and ticketing as their readers decode them.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>

#include "tests/support/demo/demo_contract_fixture.h"
#include "tests/support/demo/demo_wire.h"
#include "tests/support/source_dir.h"
#include "tevra/presentation/features/admin/sotra/onboarding/onboarding_project.h"
#include "tevra/presentation/features/ticketing/models/ticket_models.h"
#include "ulvi_common/api/karvo_api_service.h"
#include "ulvi_common/api/syncer/sse/onboarding_project_event_bus.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/user.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/user_update_request.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/video_url.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/admin_organization.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/ticket.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/reports/video_url.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/short_poll_request.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"

namespace tevra::demo::contract {
namespace {

// The event video lookups and the clip: a token from both core instances and the open API, none for the oldest
// alert, 404 for an unknown capture or token, and the clip whole or from a byte range, logged masked.
TEST_F(DemoContractTest, EventVideoUrlsAndTheClipAnswerWhatThePlayerReads) {
  // The GLib scheduler goes in before startClients(), which already drives a task on the loop, and
  // startClients() comes before login(), which needs api. The other tests keep the same order.
  onGlib.emplace(glib);
  startClients();
  login("admin@beaulieu.demo.example");
  const auto& alerts = server->state().alerts;
  // Two alerts are the minimum, since the newest one (back) must have a video and the oldest one
  // (front) must not.
  ASSERT_GE(alerts.size(), 2u);
  // A capture is addressed by the alert's id with "cap-" in front.
  const std::string capture = "cap-" + alerts.back().id;
  std::string token;
  for (const auto& core : {api->logistic(), api->broker()}) {
    auto r = driveGlib(core->reportVideourlCaptureOIDGet(capture));
    ASSERT_EQ(r.statusCode(), 200) << r.bodyString;
    // The loop overwrites the token, so the broker's is the one kept. The open API must then give
    // the same one, and all three servers must serve the clip for it.
    token = Json::parse(r.bodyString)["data"]["videoUrl"].get<std::string>();
    EXPECT_FALSE(token.empty());
    // A known alert without a video is a normal answer: status 200 with the key "videoUrl" left
    // out. That differs from the 404 for a capture nobody knows.
    auto none = driveGlib(core->reportVideourlCaptureOIDGet("cap-" + alerts.front().id));
    EXPECT_EQ(none.statusCode(), 200);
    EXPECT_FALSE(Json::parse(none.bodyString)["data"].contains("videoUrl"));
    EXPECT_EQ(driveGlib(core->reportVideourlCaptureOIDGet("cap-unknown")).statusCode(), 404);
  }
  auto ng = driveGlib(api->openapi()->reportVideourlngCaptureOIDGet(capture));
  ASSERT_TRUE(ng.body) << ng.error.value_or(ng.bodyString);
  EXPECT_EQ(ng.body->data.videoUrl.value_or(""), token);

  // The clip requests set no Authorization header; the token in the path is what selects the clip.
  // The first carries an extra query and the ranged one doesn't, yet both must reach the same
  // bytes.
  for (const auto& base : {server->logisticUrl(), server->brokerUrl(), server->openapiUrl()}) {
    auto whole = driveGlib(http->send(get(base + "/report/video/" + token + "?o=u1")));
    ASSERT_EQ(whole.status, 200) << base;
    EXPECT_GT(whole.body.size(), 1000u);
    EXPECT_EQ(whole.body.substr(0, 4), std::string("\x1a\x45\xdf\xa3", 4)) << "an EBML (WebM) header";
    auto req = get(base + "/report/video/" + token);
    // An open-ended range starts at offset 100, so a clip of 1,500 bytes would answer 206 with the
    // last 1,400. The size check above keeps substr(100) within the body and its result non-empty.
    req.headers = {{"Range", "bytes=100-"}};
    auto part = driveGlib(http->send(req));
    EXPECT_EQ(part.status, 206);
    EXPECT_EQ(part.body, whole.body.substr(100));
    EXPECT_EQ(driveGlib(http->send(get(base + "/report/video/dv-unknown"))).status, 404);
  }
  // This comes after the clip requests because serverLines fills as the server answers. The token
  // was part of several request paths by now, so a log line that copied a path unmasked would fail
  // here.
  for (const auto& line : serverLines) EXPECT_EQ(line.find(token), std::string::npos) << line;
}

// The alert details of the video answers and the grouped falls of the core rows, as the event video dialog
// reads them: two "children" of the same room before some falls, each child's video known (and the parent's
// by its own id, as the core rows name no capture), and a notification list with calls, SMS and a script in RFC 2822
// times (one without a valid month).
TEST_F(DemoContractTest, GroupedFallsAndTheirNotificationListsInTheVideoAnswers) {
  onGlib.emplace(glib);
  startClients();
  login("medadmin@tilleuls.demo.example");
  auto core = api->broker();
  // The window from 2000 to 2100 takes in the fixture's whole history, and the large page keeps
  // the grouped fall from landing on a second page.
  ulvicore::NgAlertsRequest query{
      .org = "tilleuls", .since = "2000-01-01T00:00:00Z", .to = "2100-01-01T00:00:00Z", .page = 1, .perPage = 500};
  auto r = driveGlib(core->reportNgAlertsPost(query));
  ASSERT_EQ(r.statusCode(), 200) << r.bodyString;
  // The array is held in a variable because grouped points to one of its rows and children refers
  // further into that row; both need it alive until the end of the test.
  const Json rows = Json::parse(r.bodyString)["data"]["alerts"];
  // Stays null when no row has "children", which the assertion below turns into a readable
  // failure. Otherwise it keeps the first such row.
  const Json* grouped = nullptr;
  for (const auto& row : rows)
    if (row.contains("children") && !grouped) grouped = &row;
  ASSERT_NE(grouped, nullptr) << "no grouped fall among " << rows.size() << " rows";
  EXPECT_EQ((*grouped)["type"], 5);
  // The parent row names no separate capture, so its plain id is sent where a child would send its
  // "video" value.
  auto own = driveGlib(core->reportVideourlCaptureOIDGet((*grouped)["id"].get<std::string>()));
  EXPECT_FALSE(Json::parse(own.bodyString)["data"].value("videoUrl", "").empty()) << own.bodyString;
  const Json& children = (*grouped)["children"];
  ASSERT_EQ(children.size(), 2u);
  for (const auto& child : children) {
    EXPECT_EQ(child["room"], (*grouped)["room"]);
    // Both dates are parsed and compared in microseconds, so the check doesn't depend on how the
    // strings are written. The comparison is strict: a child at the very moment of its parent
    // fails.
    EXPECT_LT(ulvi::wire::parseDateTime(child["date"].get<std::string>())->micros,
              ulvi::wire::parseDateTime((*grouped)["date"].get<std::string>())->micros);
    auto answer = driveGlib(core->reportVideourlCaptureOIDGet(child["video"].get<std::string>()));
    ASSERT_EQ(answer.statusCode(), 200) << answer.bodyString;
    const Json data = Json::parse(answer.bodyString)["data"];
    EXPECT_FALSE(data.value("videoUrl", "").empty());
    const Json& list = data["alertDetails"]["twilioList"];
    ASSERT_TRUE(list.is_array());
    // The set folds repeated directions together. Equality then asks that both kinds occur and no
    // third one does; a record without "Direction" would add an empty string and fail.
    std::set<std::string> directions;
    // Counts the timestamps whose month is written "Xyz". Each child's list must hold exactly one,
    // so a reader of these lists meets a time it can't parse among readable ones.
    int unreadable = 0;
    for (const auto& item : list) {
      // List items come in two shapes, the record itself or the record wrapped in "data". Both are
      // brought to the same form before their fields are read.
      const Json& record = item.contains("data") ? item["data"] : item;
      directions.insert(record.value("Direction", ""));
      if (record.value("Timestamp", "").find(" Xyz ") != std::string::npos) ++unreadable;
    }
    EXPECT_EQ(directions, (std::set<std::string>{"outbound-api", "worker2sensor"}));
    EXPECT_EQ(unreadable, 1);
  }
  // The same lookup through the open API, this time decoded by its typed record rather than read
  // as raw JSON. One child is enough to show that the alert details survive the decoding.
  auto ng = driveGlib(api->openapi()->reportVideourlngCaptureOIDGet(children[0]["video"].get<std::string>()));
  ASSERT_TRUE(ng.body) << ng.error.value_or(ng.bodyString);
  ASSERT_TRUE(ng.body->data.alertDetails);
  EXPECT_FALSE(ng.body->data.alertDetails->twilioList.empty());
}

// An open API notification user created with the configuration the dialog store writes (its golden form
// record), given rights on two care units, reads back whole through GET /user and the roomsets' poll.
TEST_F(DemoContractTest, OpenApiNotificationUserCreatedAndGivenRoomsetRightsReadsBack) {
  onGlib.emplace(glib);
  startClients();
  login("admin@beaulieu.demo.example");
  // The path starts at the source directory, so the test finds the golden file from whatever
  // directory it is run in.
  std::ifstream in(std::string(TEVRA_SOURCE_DIR) +
                   "/tests/tevra/presentation/features/admin/notifications/component/notification_edit_dialog/"
                   "store/golden/openapi_twilio_call.json");
  ASSERT_TRUE(in);
  const Json golden = Json::parse(in);
  auto open = api->openapi();
  // These are pointers into the server's state, not copies. Two units are needed because rights
  // are given on units[0] and units[1], while the remaining units must stay without them.
  const auto units = server->state().roomsetsOf("beaulieu");
  ASSERT_GE(units.size(), 2u);

  openapi::UserCreateRequest create;
  create.firstName = "Veille";
  create.username = "NOTIF_1";
  create.email = "NOTIF_1@notifications.demo.example";
  create.phone = "+32470123456";
  create.isCall = true;
  create.password = "not-used-9f2";
  // The user is created under the first unit, yet that alone isn't taken as a right on it: the
  // loop below lists the user on both units.
  create.roomsetOID = units[0]->oid;
  // The golden configuration passes through the record on the way out and again on the way back,
  // so a key the record failed to carry would be missed in the comparison further down.
  create.config = openapi::UserUpdateConfig::fromJson(golden.at("openApiConfig"));
  auto created = driveGlib(open->userPut(create));
  ASSERT_TRUE(created.body && created.body->data) << created.bodyString;
  const std::string oid = created.body->data->oid.value_or("");
  ASSERT_FALSE(oid.empty());

  // Rights: only users of the roomset's own organization may be listed.
  const std::string stranger = server->state().user("admin@tilleuls.demo.example")->oid;
  // One request object serves both attempts and just the list changes. With the user of another
  // organization it answers 400; with the new user, for the same unit, it answers 200, so the
  // refusal comes from the listed user and not from the unit.
  for (const auto* unit : {units[0], units[1]}) {
    openapi::PutRoomsetCreateRequest rights;
    rights.oid = unit->oid;
    rights.authorizedUserOIDList = std::vector<std::string>{stranger};
    EXPECT_EQ(driveGlib(open->roomsetPost(rights)).statusCode(), 400);
    rights.authorizedUserOIDList = std::vector<std::string>{oid};
    EXPECT_EQ(driveGlib(open->roomsetPost(rights)).statusCode(), 200);
  }

  // The open API's user list is raw JSON, searched by the oid the creation returned. If no entry
  // matches, back stays empty and the assertion stops the test before the fields are read.
  auto users = driveGlib(open->userGet("beaulieu"));
  ASSERT_TRUE(users.body) << users.bodyString;
  std::optional<openapi::User> back;
  for (const auto& u : (*users.body)["data"])
    if (u.value("oid", "") == oid) back = openapi::User::fromJson(u);
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->isNotificationUser.value_or(false));
  EXPECT_EQ(back->firstName, "Veille");
  EXPECT_EQ(back->phone, "+32470123456");
  ASSERT_TRUE(back->config);
  const Json config = back->config->toJson();
  // Five keys are compared instead of the whole object, so additional keys in the answer don't
  // matter. at() throws on a missing key, which fails the test as well.
  for (const char* key : {"preferredLanguage", "enableFallNotification", "enableBedExitNotification",
                          "isNotificationSourceCustomRoomList", "notificationSourceCustomRoomList"})
    EXPECT_EQ(config.at(key), golden.at("openApiConfig").at(key)) << key;

  std::size_t listing = 0;
  // Walks all units of the organization, not just the two that were changed, so a right that
  // leaked to another unit is found. The count must be exactly 1, hence a user listed twice on one
  // unit doesn't pass as listed.
  for (const DemoRoomset* rs : server->state().roomsetsOf("beaulieu")) {
    const Json wire = openapiRoomset(server->state(), *rs).toJson();
    const bool lists =
        wire.contains("authorizedUserOIDList") && std::ranges::count(wire["authorizedUserOIDList"], Json(oid)) == 1;
    EXPECT_EQ(lists, rs->oid == units[0]->oid || rs->oid == units[1]->oid) << rs->label;
    listing += lists ? 1 : 0;
  }
  // With the comparison above, this makes sure that both changed units were really among those
  // walked.
  EXPECT_EQ(listing, 2u);
}

// Reads come first, then the save, then the refusals. The order matters: the save moves horizon
// from setup to commissioning, so the checks that expect setup have to run before it.
TEST_F(DemoContractTest, OnboardingProjectsReadThroughTheOnboardingReaderAndTheOrganizationRecord) {
  using tevra::admin::sotra::OnboardingPhase;
  using tevra::admin::sotra::OnboardingProject;
  onGlib.emplace(glib);
  startClients();
  login("support@karvo.demo.example");
  const std::string broker = server->brokerUrl();
  // The token is looked up at each call rather than once. After the second login the same lambda
  // therefore speaks as the carer. A Content-Type is added only when there is a body.
  auto call = [&](const std::string& method, const std::string& label, std::optional<Json> body = std::nullopt) {
    base::net::HttpRequest req;
    req.method = method;
    req.url = broker + "/api/onboarding-project/" + label;
    req.headers = {{"Authorization", "Bearer " + tokens->getUserJWT(broker).value_or("")},
                   {"Accept", "application/json"}};
    if (body) {
      req.headers.push_back({"Content-Type", "application/json"});
      req.body = body->dump();
    }
    return driveGlib(http->send(req));
  };

  const auto horizon = call("GET", "horizon");
  ASSERT_EQ(horizon.status, 200) << horizon.body;
  const auto project = OnboardingProject::fromJson(Json::parse(horizon.body));
  // The expected oid is taken from the server's state, so the test doesn't depend on how oids are
  // made.
  const auto* lead = server->state().user("admin@horizon.demo.example");
  ASSERT_TRUE(lead);
  EXPECT_EQ(project.organizationLabel, "horizon");
  EXPECT_EQ(project.phase, OnboardingPhase::setup);
  EXPECT_EQ(project.techLeadUserIds, std::vector<std::string>{lead->oid});
  EXPECT_FALSE(project.taskAssignments.at(lead->oid).empty());
  EXPECT_EQ(project.pendingTechLeadEmails.size(), 1u);
  const auto tilleuls = OnboardingProject::fromJson(Json::parse(call("GET", "tilleuls").body));
  EXPECT_EQ(tilleuls.phase, OnboardingPhase::live);
  ASSERT_TRUE(tilleuls.lastTransitionToCurrentPhase());
  // Sixty days are 60 × 86,400 s = 5,184,000 s, or 5,184,000,000,000 µs before kNow. The LL suffix
  // makes the product 64-bit; it would not fit in 32 bits.
  EXPECT_EQ(tilleuls.lastTransitionToCurrentPhase()->changedAt.micros, kNow - 60LL * 24 * 3600 * 1'000'000);
  // An organization without a project answers 204 with nothing to decode, not an error status.
  EXPECT_EQ(call("GET", "karvo").status, 204);
  EXPECT_EQ(call("GET", "beaulieu").status, 204);

  // The organization records carry the same projects for the generated reader.
  const auto orgs = driveGlib(api->broker()->organizationGet());
  ASSERT_TRUE(orgs.body) << orgs.bodyString;
  // An organization without a project is entered with an empty optional, which keeps "no project"
  // apart from any phase.
  std::map<std::string, std::optional<ulvicore::OnboardingPhase>> phases;
  for (const auto& o : orgs.body->data)
    phases[o.organizationLabel.value_or("")] =
        o.onboardingProject ? o.onboardingProject->phase : std::optional<ulvicore::OnboardingPhase>();
  EXPECT_EQ(phases["horizon"], ulvicore::OnboardingPhase::setup);
  EXPECT_EQ(phases["tilleuls"], ulvicore::OnboardingPhase::live);
  EXPECT_EQ(phases["karvo"], std::nullopt);

  // A save answers the stored project, with its start kept and the phase change in its history, and tells the
  // organization's core stream.
  auto url = driveGlib(
      api->broker()->shortPollingSpsseurlPost({.fingerprint = "", .organizationLabel = "horizon", .tool = "tevra"}));
  ASSERT_TRUE(url.body && url.body->url) << url.error.value_or(url.bodyString);
  // The stream is opened before the save, as the push is expected on it. Reading the first "idle"
  // event shows the stream is running, and the next event read must then be the pushed one.
  auto stream = openStream(broker + "/short-polling/spsse/" + *url.body->url);
  ASSERT_EQ(stream.status(), 200);
  EXPECT_EQ(stream.next()["type"], "idle");
  // A copy of the project just read with one field changed, so any other difference in the answer,
  // such as the longer history, was made by the server.
  auto changed = project;
  changed.phase = OnboardingPhase::commissioning;
  const auto put = call("PUT", "horizon", changed.toPutBody());
  ASSERT_EQ(put.status, 200) << put.body;
  const auto saved = OnboardingProject::fromJson(Json::parse(put.body));
  EXPECT_EQ(saved.phase, OnboardingPhase::commissioning);
  EXPECT_EQ(saved.startedAt, project.startedAt);
  // One phase change adds one history entry, and it goes at the end, where back() finds it with
  // the name of the account that saved.
  EXPECT_EQ(saved.history.size(), project.history.size() + 1);
  EXPECT_EQ(saved.history.back().changedByUsername, "support@karvo.demo.example");
  // Reading again proves the PUT answered what was stored and not merely an echo of the request.
  EXPECT_EQ(OnboardingProject::fromJson(Json::parse(call("GET", "horizon").body)), saved);
  const Json pushed = stream.next();
  EXPECT_EQ(pushed["type"], ulvi::sse::OnboardingProjectEvent::kType);
  EXPECT_EQ(ulvi::sse::OnboardingProjectEvent::fromJson(pushed["data"]).organizationLabel, "horizon");
  // The body is valid JSON but an array where an object is expected, which answers 400.
  EXPECT_EQ(call("PUT", "horizon", Json::array()).status, 400);

  const auto enriched = driveGlib(api->broker()->adminEntitiesEnrichedOrganizationsOrganizationIdGet("horizon"));
  ASSERT_TRUE(enriched.body && enriched.body->data) << enriched.bodyString;
  EXPECT_EQ(enriched.body->data->label, "horizon");

  // A carer reads the own organization's project and may not write it.
  login("infirmier@tilleuls.demo.example");
  // From here the calls carry the carer's token. The PUT sends back a project that was read from
  // the server, so its 403 is about the account's rights and not about the shape of the body.
  EXPECT_EQ(call("GET", "tilleuls").status, 200);
  EXPECT_EQ(call("GET", "horizon").status, 403);
  EXPECT_EQ(call("PUT", "tilleuls", tilleuls.toPutBody()).status, 403);
}

// The broker's ticketing as the tickets store reads it: the administrator's open tickets, a thread with the
// e-mail body's script and remote image, four followers, then a reply and a creation that read back.
TEST_F(DemoContractTest, TicketingAnswersWhatTheTicketRecordsRead) {
  using presentation::features::ticketing::Ticket;
  using presentation::features::ticketing::TicketDetail;
  onGlib.emplace(glib);
  startClients();
  login("admin@tilleuls.demo.example");
  auto broker = api->broker();

  // Three open tickets are the starting number that the creation at the end raises to four. The
  // "org" and "all" listing is wider, with six.
  auto list = driveGlib(broker->ticketingGet("mine", "open"));
  ASSERT_TRUE(list.body) << list.error.value_or(list.bodyString);
  std::vector<Ticket> tickets;
  // Each row is decoded by the generated record, turned back into JSON and decoded again by the
  // store's model, so a field either one loses would be missing here.
  for (const auto& row : *list.body) tickets.push_back(Ticket::fromJson(row.toJson()));
  ASSERT_EQ(tickets.size(), 3u);
  for (const auto& t : tickets) EXPECT_FALSE(t.isClosed) << t.subject;
  auto all = driveGlib(broker->ticketingGet("org", "all"));
  ASSERT_TRUE(all.body);
  EXPECT_EQ(all.body->size(), 6u);

  // The thread is found by the start of its subject, as ids aren't fixed in the test. The result
  // is an iterator into tickets, so that vector must not change while thread is in use, which is
  // until the last lines.
  const auto thread = std::find_if(tickets.begin(), tickets.end(),
                                   [](const Ticket& t) { return t.subject.starts_with("Détection: fausses"); });
  ASSERT_NE(thread, tickets.end());
  auto detail = driveGlib(broker->ticketingIdGet(thread->id));
  ASSERT_TRUE(detail.body && detail.body->is_object());
  const TicketDetail read = TicketDetail::fromJson(*detail.body);
  ASSERT_EQ(read.messages.size(), 3u);
  // The script has to be in the decoded body still: neither the server nor the record removes it,
  // so whatever shows the body receives it as sent.
  EXPECT_NE(read.messages[0].bodyHtml->find("<script>"), std::string::npos);
  // The image address is absolute and built on the broker's own URL, which is known only once the
  // server runs.
  EXPECT_NE(read.messages[0].bodyHtml->find(server->brokerUrl() + "/ticketing/pixel.png"), std::string::npos);
  EXPECT_EQ(read.messages[2].attachments.at(0).name, "planning-nuit.pdf");
  EXPECT_TRUE(read.messages[2].isMine);
  auto followers = driveGlib(broker->ticketingIdFollowersGet(thread->id));
  ASSERT_TRUE(followers.body);
  EXPECT_EQ(followers.body->size(), 4u);

  auto replied = driveGlib(
      broker->ticketingIdMessagePost(thread->id, {.bodyHtml = "<p><strong>ok</strong></p>", .attachmentIds = {}}));
  EXPECT_TRUE(replied.isSuccessful());
  auto created = driveGlib(broker->ticketingPost(
      {.subject = "Autre: test", .descriptionHtml = "<p>x</p>", .priority = 2, .attachmentIds = {}}));
  ASSERT_TRUE(created.body && created.body->is_object());
  // The creation answers raw JSON, where the id is under "Id" with a capital letter.
  const auto id = (*created.body)["Id"].get<std::int64_t>();
  // Three tickets plus the new one make four, so the creation is counted as the user's own and
  // open, and the reply sent before it closed nothing.
  auto mine = driveGlib(broker->ticketingGet("mine", "open"));
  ASSERT_TRUE(mine.body);
  EXPECT_EQ(mine.body->size(), 4u);
  auto made = driveGlib(broker->ticketingIdGet(id));
  ASSERT_TRUE(made.body);
  EXPECT_EQ(TicketDetail::fromJson(*made.body).descriptionHtml, "<p>x</p>");
  // The thread is fetched anew because detail was read before the reply. The reply must be the
  // last message, with its markup unchanged.
  auto again = driveGlib(broker->ticketingIdGet(thread->id));
  EXPECT_EQ(TicketDetail::fromJson(*again.body).messages.back().bodyHtml, "<p><strong>ok</strong></p>");
}

}  // namespace
}  // namespace tevra::demo::contract
