// The demonstration server against the program's own API clients (demo_contract_fixture.h). The core and open API
// reads: every endpoint the clients call answers what they decode, polls and streams follow a take-in-charge, and
// notification events page by type, range and recipient.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>

#include "base/crypto/encoding.h"
#include "tests/support/demo/demo_contract_fixture.h"
#include "tests/support/demo/demo_wire.h"
#include "ulvi_common/api/karvo_api_service.h"
#include "ulvi_common/core/models/schedules/timeschedule_item.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/get_sse_url.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/short_poll_request.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/statistics.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/user.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/version_info.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/invitation.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/kiosk.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/reports/notification_event.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/reports/report_notification_events_post_request_body.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/reports/statistics.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/reports/take_charge.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/short_poll_request.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/version_info.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_pellam.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/data/network/rest/rest_client.h"

namespace tevra::demo::contract {
namespace {

// Runs the program's real API clients over HTTP against an in-process demo server and compares
// what they decode with the server's own state. A test first enters the GLib loop and starts the
// clients, then logs in where an account is needed, and drives each asynchronous call to its end
// with driveGlib before reading the answer. The fixture's server, token store and clients are
// shared by the steps of a test, so the order of steps matters: a take-in-charge, a saved schedule
// or a cleared token changes what later calls see. Expected figures are mostly counted from
// server->state() over the same range rather than written down as constants.
TEST_F(DemoContractTest, TheApiServiceHoldsOneClientPerDemoPortThroughTheSwitch) {
  onGlib.emplace(glib);
  startClients();
  EXPECT_EQ(api->clients().keys(), (std::vector<std::string>{server->openapiUrl(), server->logisticUrl(),
                                                             server->brokerUrl(), server->pellamUrl()}));
  // Every port answers the alive check; the Pellam client's base URL is the demo's.
  for (const auto& url : {server->openapiUrl(), server->logisticUrl(), server->brokerUrl(), server->pellamUrl()}) {
    auto r = driveGlib(http->send(get(url + "/alive")));
    EXPECT_EQ(r.status, 200) << url;
  }
  EXPECT_EQ(api->client<ulvi::ulvi_api::SwaggerPellam>(server->pellamUrl())->client()->baseUrl(), server->pellamUrl());
}

// Reads the core API as the administrator of one organization, then changes a room and polls
// again. ASSERT is used where the next lines dereference the body, EXPECT where the test can go
// on; the streamed text shows the decoding error, or the raw answer where there is none.
TEST_F(DemoContractTest, CoreEndpointsAnswerWhatTheCoreClientDecodes) {
  onGlib.emplace(glib);
  startClients();
  login("admin@tilleuls.demo.example");
  auto core = api->logistic();

  auto version = driveGlib(core->versionGet(std::nullopt));
  ASSERT_TRUE(version.body && version.body->data) << version.error.value_or(version.bodyString);
  auto who = driveGlib(core->userWhoamiGet());
  ASSERT_TRUE(who.body && who.body->data && who.body->data->user) << who.error.value_or(who.bodyString);
  EXPECT_EQ(who.body->data->user->username, "admin@tilleuls.demo.example");
  auto users = driveGlib(core->userGet());
  ASSERT_TRUE(users.body) << users.error.value_or("");
  std::set<std::int64_t> roles;
  // Role values are compared one below the enum's integers, so the expected 0, 2, 3, 4 and 11 are
  // enum values 1, 3, 4, 5 and 12. The set folds users who share a role. A user without a role
  // would break the dereference.
  for (const auto& u : users.body->data) roles.insert(static_cast<std::int64_t>(*u.role) - 1);
  EXPECT_EQ(roles, (std::set<std::int64_t>{0, 2, 3, 4, 11}));
  auto orgs = driveGlib(core->organizationGet());
  ASSERT_TRUE(orgs.body) << orgs.error.value_or("");
  // The size is asserted first because the next line reads element 0. The same login gets one
  // organization here but four from the list endpoint below.
  ASSERT_EQ(orgs.body->data.size(), 1u);
  EXPECT_EQ(orgs.body->data[0].organizationLabel, "tilleuls");
  auto names = driveGlib(core->organizationListGet());
  ASSERT_TRUE(names.body) << names.error.value_or("");
  EXPECT_EQ(names.body->data.size(), 4u);

  // Fleet polling: three care units of about ten rooms, every state of the showcase among them, and the empty
  // stock unit "_Stock".
  const auto roomsets = corePoll("tilleuls");
  ASSERT_EQ(roomsets.size(), 4u);
  // The position counts as well as the label: the stock unit has to be the last of the four.
  EXPECT_EQ(roomsets.back().label, std::optional<std::string>("_Stock"));
  std::set<int> frontStates;
  for (const auto& rs : roomsets) {
    EXPECT_EQ(rs.roomList.size(), rs.label == "_Stock" ? 0u : 10u);
    for (const auto& room : rs.roomList) frontStates.insert(static_cast<int>(*room.frontstate));
  }
  // The three filled units hold 30 rooms, and between them at least nine different front states
  // must occur.
  EXPECT_GE(frontStates.size(), 9u);

  ulvicore::NgAlertsRequest query{
      .org = "tilleuls", .since = "2025-12-01T00:00:00Z", .to = "2026-03-03T00:00:00Z", .page = 1, .perPage = 200};
  auto alerts = driveGlib(core->reportNgAlertsPost(query));
  ASSERT_TRUE(alerts.body && alerts.body->data) << alerts.error.value_or(alerts.bodyString);
  // A full first page together with hasNextPage means the window holds more than 200 alerts. A
  // missing flag counts as false and fails.
  EXPECT_EQ(alerts.body->data->alerts.size(), 200u);
  EXPECT_TRUE(alerts.body->data->pagination->hasNextPage.value_or(false));
  // The announced total, which the events screen's progress chip counts against: every alert of the window.
  const auto window = [](const char* text) { return ulvi::wire::parseDateTime(text)->micros; };
  // The total covers the whole window, not the 200 alerts of this page, so it is counted from the
  // server's state with the same two bounds as the query.
  EXPECT_EQ(
      alerts.body->data->pagination->totalCount,
      static_cast<std::int64_t>(
          server->state().alertsOf("tilleuls", window("2025-12-01T00:00:00Z"), window("2026-03-03T00:00:00Z")).size()));

  auto channels = driveGlib(core->orgNotificationsOrgIdGet("tilleuls"));
  ASSERT_TRUE(channels.body) << channels.error.value_or(channels.bodyString);
  EXPECT_EQ(channels.body->data.size(), 5u);
  auto messages = driveGlib(core->messageGet("tilleuls", "fr"));
  ASSERT_TRUE(messages.body && messages.body->data) << messages.error.value_or(messages.bodyString);
  EXPECT_EQ(messages.body->data->messages.size(), 1u);
  auto event = driveGlib(core->kioskEvPost({.action = "open", .path = "/home", .data = "{}"}));
  EXPECT_TRUE(event.body && event.body->data.value_or(false));

  // Detection switches and snoozing change the room on the next poll.
  const std::string roomOid = openFall("tilleuls").oid;
  auto off = driveGlib(core->roomRoomOidSensorSettingsEnableBedExitDetectionOffPost(roomOid));
  ASSERT_TRUE(off.body && off.body->data.value_or(false)) << off.bodyString;
  auto snoozed = driveGlib(core->roomRoomOidSnoozeAlertPost(roomOid));
  ASSERT_TRUE(snoozed.body && snoozed.body->data.value_or(false)) << snoozed.bodyString;
  for (const auto& rs : corePoll("tilleuls"))
    for (const auto& room : rs.roomList)
      if (room.oid == roomOid) {
        // Both fallbacks are the opposite of the expected value: a flag missing from the answer
        // reads as true here and as false on the next line, and so fails instead of passing by
        // default.
        EXPECT_FALSE(room.sensor->settings->enableBedExitDetection.value_or(true));
        EXPECT_TRUE(room.admissionList.front().alert->snoozed.value_or(false));
      }
  auto unsnoozed = driveGlib(core->roomRoomOidUnsnoozeAlertPost(roomOid));
  EXPECT_TRUE(unsnoozed.body && unsnoozed.body->data.value_or(false));

  // Another organization's room is not this account's to change.
  auto foreign = driveGlib(core->roomRoomOidTakeInChargePost(openFall("horizon").oid, {.notificationId = "n"}));
  // The answer is "not found", not "forbidden", although the room exists in the other
  // organization.
  EXPECT_EQ(foreign.statusCode(), 404);
}

// Follows one take-in-charge along both ways a client learns of it: the events pushed on an open
// stream and the next full poll. The stream is opened before the action, so that the push has a
// listener, and its events are read strictly in order: idle, room, alert.
TEST_F(DemoContractTest, ATakeInChargeChangesTheNextPollAndPushesTheRoomOnItsStream) {
  onGlib.emplace(glib);
  startClients();
  login("infirmier@tilleuls.demo.example");
  auto core = api->logistic();
  auto url =
      driveGlib(core->shortPollingSpsseurlPost({.fingerprint = "", .organizationLabel = "tilleuls", .tool = "tevra"}));
  ASSERT_TRUE(url.body && url.body->url) << url.error.value_or(url.bodyString);
  // The returned url is only the last path segment, so it is appended to the address of the port
  // that issued it.
  auto stream = openStream(server->logisticUrl() + "/short-polling/spsse/" + *url.body->url);
  ASSERT_EQ(stream.status(), 200);
  // The idle event has to be read off first; otherwise the next() after the take-in-charge would
  // return it instead of the room.
  EXPECT_EQ(stream.next()["type"], "idle");

  const std::string roomOid = openFall("tilleuls").oid;
  auto taken = driveGlib(core->roomRoomOidTakeInChargePost(roomOid, {.notificationId = "n1"}));
  ASSERT_TRUE(taken.body && taken.body->data) << taken.error.value_or(taken.bodyString);
  EXPECT_TRUE(taken.body->data->outcome.value_or(false));

  const Json pushed = stream.next();
  EXPECT_EQ(pushed["type"], "room");
  EXPECT_EQ(pushed["oid"], roomOid);
  // The pushed data goes through the same record class as polled rooms, which lets the two be
  // compared field by field further down.
  const auto room = ulvicore::Room::fromJson(pushed["data"]);
  EXPECT_EQ(room.frontstate, ulvicore::FrontState::value_3);  // handling
  EXPECT_TRUE(room.admissionList.front().alert->handling.has_value());
  // One take-in-charge pushes two events: the room, then its alert. The alert names the logged-in
  // account as the one handling it.
  const Json alert = stream.next();
  EXPECT_EQ(alert["type"], "alert");
  EXPECT_EQ(ulvicore::Alert::fromJson(alert["data"]).handling->username, "infirmier@tilleuls.demo.example");

  // Without this flag the loop would pass silently if the poll no longer contained the room.
  bool seen = false;
  for (const auto& rs : corePoll("tilleuls"))
    for (const auto& r : rs.roomList)
      if (r.oid == roomOid) {
        seen = true;
        EXPECT_EQ(r.frontstate, ulvicore::FrontState::value_3);
        // Push and poll must report the same version for the same change.
        EXPECT_EQ(r.version, room.version);
      }
  EXPECT_TRUE(seen);
  // A second take-in-charge of the same alert is refused.
  auto again = driveGlib(core->roomRoomOidTakeInChargePost(roomOid, {.notificationId = "n1"}));
  // The refusal holds even for the account that already has the alert in charge and for the same
  // notification id.
  EXPECT_EQ(again.statusCode(), 409);
}

// Checks the open API's side of the same subjects. Several of its calls hand back raw JSON instead
// of a decoded record, so the test indexes the keys itself or passes the parts to the record
// classes.
TEST_F(DemoContractTest, OpenApiEndpointsAndStreamAnswerWhatTheOpenApiClientDecodes) {
  onGlib.emplace(glib);
  startClients();
  login("admin@beaulieu.demo.example");
  auto open = api->openapi();
  auto version = driveGlib(open->versionGet(openapi::VersionGetEnvironment::staging));
  ASSERT_TRUE(version.body) << version.error.value_or(version.bodyString);
  auto who = driveGlib(open->userWhoamiGet());
  ASSERT_TRUE(who.body) << who.bodyString;
  EXPECT_EQ((*who.body)["data"]["user"]["username"], "admin@beaulieu.demo.example");
  auto users = driveGlib(open->userGet("beaulieu"));
  ASSERT_TRUE(users.body) << users.bodyString;
  // Only the decoding is checked here: the result is dropped, and a user that cannot be decoded
  // throws and fails the test.
  for (const auto& u : (*users.body)["data"]) (void)openapi::User::fromJson(u);

  auto poll = driveGlib(open->shortPollingPost(openapi::ShortPollRequest::full(std::nullopt)));
  ASSERT_TRUE(poll.body) << poll.bodyString;
  const auto& list = (*poll.body)["data"]["roomsetList"];
  ASSERT_EQ(list.size(), 3u);
  // A request record serves to read the poll's reply. Unlike tilleuls, this organization has no
  // empty unit: all three have ten rooms.
  for (const auto& rs : list) EXPECT_EQ(openapi::PutRoomsetCreateRequest::fromJson(rs).roomList->size(), 10u);

  // Times are in microseconds, so seven days are 604,800,000,000. That does not fit in 32 bits,
  // and the LL suffix makes the whole product 64-bit.
  auto report = driveGlib(open->reportNgGet(ulvi::wire::DateTime{kNow - 7LL * 24 * 3600 * 1'000'000, true},
                                            ulvi::wire::DateTime{kNow, true}, std::string("beaulieu")));
  ASSERT_TRUE(report.body && report.body->data) << report.error.value_or(report.bodyString);
  EXPECT_FALSE(report.body->data->alerts.empty());
  // Counted over the same seven days as the request, so the total must match exactly.
  EXPECT_EQ(
      report.body->data->pagination->totalCount,
      static_cast<std::int64_t>(server->state().alertsOf("beaulieu", kNow - 7LL * 24 * 3600 * 1'000'000, kNow).size()));
  // Its list comes in compact mode, with the count left out.
  EXPECT_EQ(report.body->data->compact, true);
  EXPECT_EQ(report.body->data->compact_skipped, tevra::demo::kCompactSkipped);

  auto url = driveGlib(open->shortPollingSpsseurlPost(openapi::GetSSEUrlRequest::forOrganization("beaulieu")));
  ASSERT_TRUE(url.body && url.body->url) << url.error.value_or(url.bodyString);
  // This stream lives on the open API's port, the one that issued the url, and not on the core
  // port.
  auto stream = openStream(server->openapiUrl() + "/short-polling/spsse/" + *url.body->url);
  EXPECT_EQ(stream.next()["type"], "idle");
  const std::string roomOid = openFall("beaulieu").oid;
  auto taken = driveGlib(open->roomRoomOidTakeInChargePost(roomOid));
  // Only the status is checked; what the call did to the room is read from the stream below.
  EXPECT_EQ(taken.statusCode(), 200) << taken.bodyString;
  const Json pushed = stream.next();
  EXPECT_EQ(pushed["type"], "room");
  const auto room = openapi::Room::fromJson(pushed["data"]);
  EXPECT_EQ(room.oid, roomOid);
  // Once taken in charge, the alert stays attached to the admission but no longer counts as
  // active.
  EXPECT_FALSE(room.admissionList.front().alert->isActive());
}

// Takes the number of alerts in the last week as the base and derives the expected event totals
// from it, first without filters, then by type and recipient, and last through the open API.
TEST_F(DemoContractTest, NotificationEventsAnswerPagesFilteredByTypeRangeAndRecipient) {
  onGlib.emplace(glib);
  startClients();
  login("admin@tilleuls.demo.example");
  const auto weekAgo = kNow - 7LL * 24 * 3600 * 1'000'000;
  const auto alerts = server->state().alertsOf("tilleuls", weekAgo, kNow).size();
  // With no alerts in the week, the totals below would compare zero with zero and prove nothing.
  ASSERT_GT(alerts, 0u);
  ulvicore::NotificationEventsRequest body{.organizationLabel = "tilleuls",
                                           .dateFrom = ulvi::wire::formatDateTime({weekAgo, true}),
                                           .dateTo = ulvi::wire::formatDateTime({kNow, true})};
  auto all = driveGlib(api->logistic()->reportNotificationEventsPost(body));
  ASSERT_TRUE(all.body && all.body->data) << all.error.value_or(all.bodyString);
  const auto& page = *all.body->data;
  // The total counts all pages while the data holds one: 40 alerts would have to give a total of
  // 80 and at most 50 rows.
  EXPECT_EQ(page.pagination->total, static_cast<std::int64_t>(2 * alerts));  // a call and one more per alert
  EXPECT_LE(page.data.size(), 50u);
  // Newest alerts come first. Equal times are accepted, since one alert gives rise to two events.
  // Starting at 1 keeps i - 1 valid, also for an empty page.
  for (std::size_t i = 1; i < page.data.size(); ++i)
    EXPECT_GE(page.data[i - 1].alertCreatedAt->micros, page.data[i].alertCreatedAt->micros);
  std::set<std::string> types;
  for (const auto& e : page.data) types.insert(*e.notificationType);
  EXPECT_TRUE(types.contains("TwilioCall") && types.contains("Email")) << types.size();

  // The same request is reused with its range unchanged and two filters added. The total then
  // halves from two events per alert to one, the call.
  body.notificationType = "TwilioCall";
  body.recipient = "+32 470";
  auto calls = driveGlib(api->logistic()->reportNotificationEventsPost(body));
  ASSERT_TRUE(calls.body && calls.body->data) << calls.bodyString;
  EXPECT_EQ(calls.body->data->pagination->total, static_cast<std::int64_t>(alerts));
  for (const auto& e : calls.body->data->data) EXPECT_EQ(e.events.size(), 3u);  // ringing, in progress, done

  // The open API offers calls and SMS only.
  login("admin@beaulieu.demo.example");
  auto open = driveGlib(api->openapi()->reportNotificationEventsPost(
      {.organizationLabel = "beaulieu", .dateFrom = {weekAgo, true}, .dateTo = {kNow, true}}));
  ASSERT_TRUE(open.body) << open.bodyString;
  for (const auto& e : (*open.body)["data"]) {
    const auto type = e["notificationType"].get<std::string>();
    EXPECT_TRUE(type == "TwilioCall" || type == "TwilioSMS") << type;
  }
  EXPECT_TRUE((*open.body)["pagination"].contains("has_next_page"));
}

// Every detection schedule the server seeds reads as the program reads it: a schedule it cannot read shows the
// fallback in every run, which hides what the room is really set to.
TEST_F(DemoContractTest, EverySeededScheduleReadsAsTheProgramReadsIt) {
  onGlib.emplace(glib);
  startClients();
  // Counts the items really decoded. Since rooms and definitions without content are skipped, the
  // final check that it is above zero keeps the test from passing without having read anything.
  std::size_t read = 0;
  // Each organization is polled under its own administrator, hence the login inside the loop.
  for (const char* org : {"tilleuls", "horizon"}) {
    login(std::string("admin@") + org + ".demo.example");
    for (const auto& rs : corePoll(org))
      for (const auto& room : rs.roomList) {
        if (!room.sensor || !room.sensor->settings) continue;
        const auto& settings = *room.sensor->settings;
        for (const auto* def : {&settings.bedExitScheduleDefinition, &settings.longTermMissingScheduleDefinition,
                                &settings.noBedReturnScheduleDefinition}) {
          // def points at an optional definition, so one dereference reaches the definition and a
          // second its content. A room need not have all three schedules.
          if (!*def || !(*def)->scheduleBuilderContent) continue;
          // The content is JSON stored as text inside the JSON record, so it needs a parse of its
          // own.
          const auto content = Json::parse(*(*def)->scheduleBuilderContent);
          ASSERT_TRUE(content.is_object()) << *(*def)->scheduleBuilderContent;
          // The key is tested before it is read because content is const, and indexing a const
          // object by a missing key is not allowed. A null list is accepted as having no items.
          if (!content.contains("items") || content["items"].is_null()) continue;
          for (const auto& item : content["items"]) {
            // Checked per item, so one that throws is reported with its room and text while the
            // loop goes on to the others.
            EXPECT_NO_THROW(ulvi::TimescheduleItem::fromJson(item)) << room.label.value_or("") << ": " << item.dump();
            ++read;
          }
        }
      }
  }
  EXPECT_GT(read, 0u);
}

// Works through four subjects under one login. The invitations come last because they drop the
// administrator's token, which the earlier calls need.
TEST_F(DemoContractTest, SchedulesPreviewsStatisticsAndInvitationsAnswerWhatTheClientsDecode) {
  onGlib.emplace(glib);
  startClients();
  login("admin@tilleuls.demo.example");
  auto core = api->logistic();
  const std::string roomOid = openFall("tilleuls").oid;

  // A saved schedule and threshold come back in the room's settings on the next poll.
  const std::string content = ulvicore::scheduleBuilderContent(Json::array());
  // Threshold and schedule are saved in one call. The schedule is later compared as text, so the
  // server has to return it character for character.
  auto saved = driveGlib(core->roomRoomOidSensorSettingsLongTermMissingTimeRangesPost(
      roomOid, {.longTermMissingDurationThreshold = 60, .scheduleBuilderContent = content}));
  ASSERT_TRUE(saved.body && saved.body->data.value_or(false)) << saved.bodyString;
  for (const auto& rs : corePoll("tilleuls"))
    for (const auto& room : rs.roomList)
      if (room.oid == roomOid) {
        EXPECT_EQ(room.sensor->settings->longTermMissingDurationThreshold, 60);
        EXPECT_EQ(room.sensor->settings->longTermMissingScheduleDefinition->scheduleBuilderContent, content);
      }

  // The preview is a JPEG under data.binary; an offline sensor sends none.
  auto preview = driveGlib(core->roomRoomOidSyncPreviewPost(roomOid, {}));
  ASSERT_EQ(preview.statusCode(), 200) << preview.bodyString;
  const auto jpeg = base::crypto::base64Decode(Json::parse(preview.bodyString)["data"]["binary"].get<std::string>());
  // The length is checked before the first two bytes are read. FF D8 is the marker that opens a
  // JPEG file.
  ASSERT_GT(jpeg.size(), 100u);
  EXPECT_EQ(jpeg[0], 0xFF);
  EXPECT_EQ(jpeg[1], 0xD8);
  // Any offline room of the organization will do; the loop simply keeps the last one it meets.
  std::string offline;
  for (const auto& [oid, room] : server->state().rooms)
    if (room.organizationLabel == "tilleuls" && room.condition == Condition::offline) offline = oid;
  EXPECT_EQ(driveGlib(core->roomRoomOidSyncPreviewPost(offline, {})).statusCode(), 503);

  // Statistics over 30 days agree with the alert report over the same range.
  ulvicore::AlertFilter filter;
  filter.org = "tilleuls";
  filter.from = ulvi::wire::DateTime{kNow - 30LL * 24 * 3600 * 1'000'000, true};
  filter.to = ulvi::wire::DateTime{kNow, true};
  auto stats = driveGlib(core->reportStatisticsPost(filter));
  ASSERT_TRUE(stats.body && stats.body->data) << stats.error.value_or(stats.bodyString);
  const auto& figures = *stats.body->data;
  // Bed exits are the alerts of type 4, counted over the same 30 days as the filter.
  std::int64_t be = 0;
  for (const auto* a : server->state().alertsOf("tilleuls", filter.from->micros, kNow))
    if (a->type == 4) ++be;
  EXPECT_EQ(figures.totalBEAlerts, be);
  EXPECT_FALSE(figures.roomAlerts.empty());
  EXPECT_EQ(figures.graphData->hourlyDistribution->hours.size(), 24u);
  // The other filter fields stay as they were. The total must come back as a real zero; an absent
  // value would not equal 0.
  filter.showBedExit = false;
  auto noBedExit = driveGlib(core->reportStatisticsPost(filter));
  ASSERT_TRUE(noBedExit.body && noBedExit.body->data);
  EXPECT_EQ(noBedExit.body->data->totalBEAlerts, 0);
  // Room rows name their rooms by host name; the retired sensor and the host-name-only entry decode as well.
  auto showcase = [](const auto& rows) {
    int retired = 0, hostOnly = 0;
    for (const auto& r : rows) {
      retired += r.roomOid == std::optional<std::string>("room-retired-tilleuls");
      hostOnly += !r.roomOid && r.roomName && r.roomName->starts_with("ext-");
    }
    return std::make_pair(retired, hostOnly);
  };
  EXPECT_EQ(showcase(figures.roomAlerts), std::make_pair(1, 1));
  EXPECT_FALSE(figures.graphData->eventHistory->dates.empty());
  // One period, one set of figures: the organization's totals, the room rows summed per care unit (what the
  // tiles add up when care units are chosen), the event-history chart and the alerts of the range agree, kind
  // by kind, over 8 days and over 90.
  for (const std::int64_t days : {8LL, 90LL}) {
    // A fresh filter for each period, so that the showBedExit switch turned off above does not
    // carry over and empty the bed-exit column.
    ulvicore::AlertFilter period;
    period.org = "tilleuls";
    period.from = ulvi::wire::DateTime{kNow - days * 24 * 3600 * 1'000'000, true};
    period.to = ulvi::wire::DateTime{kNow, true};
    auto answer = driveGlib(core->reportStatisticsPost(period));
    ASSERT_TRUE(answer.body && answer.body->data) << answer.error.value_or(answer.bodyString);
    const auto& f = *answer.body->data;
    using Counts = std::array<std::int64_t, 4>;  // falls, bed exits, long-term missing, no bed return
    // Maps an alert type to its column in Counts: 4 to 1, 7 to 2, 11 to 3. Every other type lands
    // in column 0, the falls.
    auto kindOf = [](int type) { return type == 4 ? 1 : type == 7 ? 2 : type == 11 ? 3 : 0; };
    std::map<std::string, Counts> events, rows;  // care unit label -> counts
    Counts eventTotals{}, rowTotals{}, chartTotals{};
    for (const auto* a : server->state().alertsOf("tilleuls", period.from->micros, kNow)) {
      // An alert whose unit is not found is filed under an empty label, as is a row without a unit
      // label below, so the two sides still meet under one key.
      const auto* unit = server->state().roomset(a->roomsetOid);
      ++events[unit ? unit->label : ""][kindOf(a->type)];
      ++eventTotals[kindOf(a->type)];
    }
    for (const auto& r : f.roomAlerts) {
      const Counts c{r.estimatedFallsCount.value_or(0), r.totalBEAlerts.value_or(0), r.totalLTMAlerts.value_or(0),
                     r.totalNBRAlerts.value_or(0)};
      for (int k = 0; k < 4; ++k) {
        rows[r.roomsetLabel.value_or("")][k] += c[k];
        rowTotals[k] += c[k];
      }
    }
    const auto& history = *f.graphData->eventHistory;
    int k = 0;
    // The series must be listed in the column order of Counts. k advances outside the if, so an
    // absent series leaves its column at zero without shifting the ones after it.
    for (const auto* series : {&history.fall, &history.be, &history.ltm, &history.nbr}) {
      if (*series)
        for (const auto& [day, n] : (*series)->get().items()) chartTotals[k] += n.get<std::int64_t>();
      ++k;
    }
    // A missing total becomes -1, which no count can equal, so it fails even when the period has
    // no alerts of that kind.
    const Counts totals{f.estimatedFallsCount.value_or(-1), f.totalBEAlerts.value_or(-1), f.totalLTMAlerts.value_or(-1),
                        f.totalNBRAlerts.value_or(-1)};
    EXPECT_EQ(totals, eventTotals) << days << " days";
    EXPECT_EQ(rowTotals, eventTotals) << days << " days";
    EXPECT_EQ(chartTotals, eventTotals) << days << " days";
    // Only units that have rows are visited. A unit with alerts but no row is caught by the row
    // totals above, which would then fall short of the event totals.
    for (const auto& [unit, counts] : rows) EXPECT_EQ(counts, events[unit]) << unit << ", " << days << " days";
  }
  // Durations of more than a day keep their days and hours in either generation's keys: the retired sensor's
  // fall rate is two days, a room's one fall in 90 days of history one of 90 days.
  auto retiredRate = [](const auto& rows) -> std::optional<std::int64_t> {
    for (const auto& r : rows)
      if (r.roomOid == std::optional<std::string>("room-retired-tilleuls") && r.fallRate) return r.fallRate->days;
    return std::nullopt;
  };
  EXPECT_EQ(retiredRate(figures.roomAlerts), 2);
  int longRates = 0;
  for (const auto& r : figures.roomAlerts)
    if (r.estimatedFallsCount.value_or(0) > 0 && r.fallRate &&
        r.roomOid != std::optional<std::string>("room-retired-tilleuls")) {
      // Days and hours are joined into hours and compared with a whole-number division: one fall
      // gives 2160 hours, or 90 days; seven give 308, or 12 days and 20 hours. From 91 falls on,
      // the rate drops below a day and no longer counts as long.
      const std::int64_t hours = r.fallRate->days.value_or(0) * 24 + r.fallRate->hours.value_or(0);
      EXPECT_EQ(hours, 90 * 24 / *r.estimatedFallsCount) << r.roomName.value_or("");
      longRates += hours >= 24;
    }
  EXPECT_GT(longRates, 0);
  const auto& taken = figures.alertResponseTime;
  ASSERT_TRUE(taken && taken->average);
  EXPECT_TRUE(taken->average->days && taken->average->hours) << "the core durations lost their days and hours";

  auto open = api->openapi();
  // Tokens are kept per base URL, so the one obtained for the core port is also stored under the
  // open API's address before that API is called.
  tokens->setUserJWT(server->openapiUrl(), tokens->getUserJWT(server->logisticUrl()).value_or(""));
  auto openStats = driveGlib(open->reportStatisticsGet(std::string("tilleuls"), std::nullopt, std::nullopt));
  EXPECT_TRUE(openStats.body && openStats.body->data && openStats.body->data->statistics_by_roomset)
      << openStats.error.value_or(openStats.bodyString);
  // The check above reports missing figures but lets the test continue; this one stops it before
  // the lines below dereference the data.
  ASSERT_TRUE(openStats.body && openStats.body->data);
  EXPECT_EQ(showcase(openStats.body->data->roomAlerts), std::make_pair(1, 1));
  EXPECT_EQ(retiredRate(openStats.body->data->roomAlerts), 2);
  EXPECT_EQ(openStats.body->data->graphData->hourlyDistribution->hours.size(), 24u);

  // Invitations: listed, created, shown to the invited person without a login, accepted once.
  auto listed = driveGlib(core->userInvitationGet(std::string("tilleuls")));
  ASSERT_TRUE(listed.body) << listed.error.value_or(listed.bodyString);
  EXPECT_EQ(listed.body->data.size(), 3u);  // open, used, and one expiring within a day
  // The address is sent with a capital letter on purpose of the later check: the invitation must
  // show it in lower case, and the sign-in at the end uses that form.
  auto made = driveGlib(core->userInvitationPut(
      {.email = "Nouveau@tilleuls.demo.example", .targetOrganizationLabel = "tilleuls", .targetRole = 2}));
  ASSERT_TRUE(made.body && made.body->data && made.body->data->token) << made.bodyString;
  const std::string token = *made.body->data->token;
  auto again = driveGlib(core->userInvitationPut(
      {.email = "infirmier@tilleuls.demo.example", .targetOrganizationLabel = "tilleuls", .targetRole = 2}));
  // An address that already has an account cannot be invited again.
  EXPECT_EQ(again.statusCode(), 409);
  // Replaces the administrator's token for the core port. The invitation calls above need that
  // login; the ones below must work from the invitation token alone.
  tokens->setUserJWT(server->logisticUrl(), "");
  auto info = driveGlib(core->userInvitationTokenGet(token));
  ASSERT_TRUE(info.body && info.body->data) << info.bodyString;
  EXPECT_EQ(info.body->data->email, "nouveau@tilleuls.demo.example");
  auto accepted = driveGlib(
      core->userInvitationTokenPost(token, {.firstname = "Nora", .lastname = "Nieuw", .password = "choisi-27!"}));
  ASSERT_TRUE(accepted.body && accepted.body->data.value_or(false)) << accepted.bodyString;
  // Accepting uses the token up, so a second attempt finds no invitation.
  EXPECT_EQ(driveGlib(core->userInvitationTokenPost(token, {.password = "choisi-27!"})).statusCode(), 404);
  // The new account signs in with the password it chose.
  auto first = driveGlib(core->userAuthenticatePost(
      {.username = "nouveau@tilleuls.demo.example", .password = "choisi-27!", .organizationLabel = "*"}));
  EXPECT_EQ(first.statusCode(), 200) << first.bodyString;
}

}  // namespace
}  // namespace tevra::demo::contract
