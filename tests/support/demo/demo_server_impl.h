#pragma once

// The demonstration server's own state and handlers, shared by the files its routes are split over
// (demo_server.cpp: set-up, faults and the scenario; demo_server_core.cpp, _writes, _reports: the core
// instances; _openapi; _sotra; _services: tickets, chat, reset links, Odoo; _control). Not for the tests: they
// use demo_server.h.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/async/scheduler.h"
#include "base/crypto/encoding.h"
#include "base/json/json.h"
#include "base/sys/clock.h"
#include "base/sys/random.h"
#include "tests/support/demo/demo_bt_tools.h"
#include "tests/support/demo/demo_chat.h"
#include "tests/support/demo/demo_curation.h"
#include "tests/support/demo/demo_event_video.h"
#include "tests/support/demo/demo_impersonation.h"
#include "tests/support/demo/demo_kiosk_key.h"
#include "tests/support/demo/demo_network.h"
#include "tests/support/demo/demo_onboarding.h"
#include "tests/support/demo/demo_orientation_bot.h"
#include "tests/support/demo/demo_pivar.h"
#include "tests/support/demo/demo_preview.h"
#include "tests/support/demo/demo_query.h"
#include "tests/support/demo/demo_secrets.h"
#include "tests/support/demo/demo_sensor_history.h"
#include "tests/support/demo/demo_server.h"
#include "tests/support/demo/demo_setup.h"
#include "tests/support/demo/demo_statistics.h"
#include "tests/support/demo/demo_stock.h"
#include "tests/support/demo/demo_support.h"
#include "tests/support/demo/demo_tickets.h"
#include "tests/support/demo/demo_troubleshooting.h"
#include "tests/support/demo/demo_video.h"
#include "tests/support/demo/demo_wifi_actions.h"
#include "tests/support/demo/demo_wire.h"
#include "tests/support/net/fake_server.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/openapi/accounts/get_sse_url.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/openapi/accounts/invitation.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/openapi/accounts/short_poll_request.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/openapi/accounts/statistics.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/openapi/accounts/user.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/openapi/accounts/user_update_request.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/openapi/accounts/version_info.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/openapi/rooms/room_command.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/ulvicore/accounts/invitation.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/ulvicore/accounts/user_update_request.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/ulvicore/channels/kiosk.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/ulvicore/channels/notification_channel_write.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/ulvicore/notification_preference.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/ulvicore/reports/sleep_analysis.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/ulvicore/reports/statistics.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/ulvicore/reports/take_charge.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/ulvicore/rooms/schedule_definition.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/ulvicore/rooms/short_poll_request.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/ulvicore/ulvi_response.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/ulvicore/version_info.h"
#include "ulvi_common/data/network/wire/read_error.h"

namespace tevra::demo {

using base::json::Json;
using tevra::test::FakeServer;
using tevra::test::RecordedRequest;
using tevra::test::Reply;
using tevra::test::ServerStream;

namespace server_detail {

enum class Kind { openapi, logistic, broker, pellam };
inline const char* kindName(Kind k) {
  switch (k) {
    case Kind::openapi:
      return "openapi";
    case Kind::logistic:
      return "logistic";
    case Kind::broker:
      return "broker";
    case Kind::pellam:
      return "pellam";
  }
  return "?";
}

// A logged-in account: what its bearer token stands for.
struct Session {
  std::string username;
  std::string organizationLabel;
  int role = 2;
};

// A stream token handed out by a stream-URL request.
struct Ticket {
  std::string organizationLabel;
  bool kiosk = false;
  Kind kind = Kind::logistic;
  std::string username;  // of a person's core stream: the support relay's events go to it
};

struct Subscriber {
  std::shared_ptr<ServerStream> stream;
  Ticket ticket;
  std::int64_t openedAt = 0;
  std::optional<std::string> held;  // a frame a reorder fault keeps back
};

constexpr Kind kKinds[] = {Kind::openapi, Kind::logistic, Kind::broker, Kind::pellam};

// An applied fault, with where its own lift is timed.
struct ActiveFault {
  DemoFault fault;
  base::async::Scheduler* scheduler = nullptr;
  base::async::TimePoint appliedAt{};
  base::async::TimerHandle lift;
};

// An answer whose head a hold fault keeps back.
struct HeldAnswer {
  base::async::TimerHandle timer;
  std::function<void()> release;
};

inline std::string secondsText(std::chrono::milliseconds d) {
  if (d.count() % 1000 == 0) return std::to_string(d.count() / 1000) + " s";
  char text[32];
  std::snprintf(text, sizeof text, "%.3g s", static_cast<double>(d.count()) / 1000.0);
  return text;
}

// RFC 7231's date, independent of the locale.
inline std::string httpDate(std::int64_t micros) {
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::time_t t = static_cast<std::time_t>(micros / 1'000'000);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[40];
  std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[tm.tm_wday], tm.tm_mday,
                kMonths[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return text;
}

inline std::string segment(const std::string& path, std::size_t index) {
  std::size_t start = 1;
  for (std::size_t i = 0; i < index; ++i) {
    start = path.find('/', start);
    if (start == std::string::npos) return {};
    ++start;
  }
  const auto end = path.find('/', start);
  return path.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

inline std::string lastSegment(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

template <class T>
Reply record(const T& value, int status = 200) {
  return Reply::json(value.toJson().dump(), status);
}

// Failures as the core server's envelope, which every client reads.
inline Reply failure(int status, const std::string& message, Json extra = Json::object()) {
  Json body = {{"status", status}, {"message", message}, {"code", status}};
  for (auto& [k, v] : extra.items()) body[k] = v;
  return Reply::json(body.dump(), status);
}

// A body that cannot be read is the caller's fault (400), naming where the reader stopped.
struct BadBody : std::runtime_error {
  BadBody(std::string message, std::string path) : std::runtime_error(std::move(message)), path(std::move(path)) {}
  std::string path;
};

template <class T>
T readBody(const RecordedRequest& req) {
  Json json;
  try {
    json = Json::parse(req.body.empty() ? std::string("{}") : req.body);
  } catch (const std::exception& e) {
    throw BadBody(std::string("body is not JSON: ") + e.what(), "");
  }
  try {
    return T::fromJson(json);
  } catch (const ulvi::wire::ReadError& e) {
    throw BadBody(e.what(), e.path());
  }
}

inline std::int64_t clockMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(base::sys::Clock::current().now().time_since_epoch())
      .count();
}

inline std::string fakeJwt(const std::string& subject, std::int64_t nowMicros) {
  const Json header = {{"alg", "none"}, {"typ", "JWT"}};
  const Json payload = {{"sub", subject},
                        {"iss", "tevra-demo"},
                        {"iat", nowMicros / 1'000'000},
                        {"exp", nowMicros / 1'000'000 + 12 * 3600}};
  return base::crypto::base64UrlEncode(header.dump()) + "." + base::crypto::base64UrlEncode(payload.dump()) + "." +
         planted("jwt_signature", base::sys::randomHex(16));
}

}  // namespace server_detail
using namespace server_detail;

struct DemoServer::Impl {
  explicit Impl(DemoServerOptions o);

  // A password-reset link as the servers hold it: whose password it sets, and whether it was used already.
  struct ResetToken {
    std::string token;
    std::string username;
    bool used = false;
  };
  std::vector<ResetToken> resetTokens;

  // One open and one used reset token per client organization, for its first carer (not its administrator, not
  // a notification user). Readable in the demonstration's logs only; real tokens are the servers' secret.
  void seedResetTokens();
  ResetToken* resetToken(const std::string& token);

  DemoServerOptions opt;
  std::int64_t now0;
  DemoState state;
  DemoStock stock{opt.seed, now0};          // served only by the administrators' stock routes
  DemoNetwork network{now0};                // the Wi-Fi configurations (customizations) and their deliveries
  DemoTickets supportTickets{state, now0};  // the broker's ticketing (demo_tickets.h)
  DemoChat supportChat;                     // the broker's support chat (demo_chat.h)
  DemoOrientationBot orientationBot;        // the remote side of orientation conversations
  DemoPivar pivar;                          // the Pivar relay's sensors (demo_pivar.h)
  DemoBashTemplates bashTemplates{now0};    // the Pellam API's bash templates (demo_pivar.h)
  std::map<std::string, int> channelTests;  // a channel test's polls so far, by test id
  std::set<std::string> unansweredTests;    // the tests of a call nobody answers

  // The broker's support relay (demo_support.h).
  std::unique_ptr<DemoSupport> supportRelay;
  std::unique_ptr<FakeServer> openapi, logistic, broker, pellam, control;
  std::unique_ptr<KioskKey> kioskKey;
  std::map<std::string, Session> sessions;  // by bearer token
  std::map<std::string, Ticket> tickets;    // by stream token
  std::vector<Subscriber> subscribers;
  std::vector<std::string> lines;
  // The figures of the last statistics answer by organization, for scenarios that check what a screen shows.
  std::map<std::string, Json> lastStatistics;
  // Reads of an onboarding project refused (503) while set, as a broker that cannot reach its store would.
  bool refuseOnboardingReads = false;
  // The build every "/version" answers: the demonstration's own until a scenario announces another.
  struct AnnouncedVersion {
    std::string version = "1.0.0";
    std::string buildNumber = "27";
    std::string branch = "demo";
  } announced;
  std::vector<base::async::TimerHandle> timers;
  std::uint64_t requestCount = 0;
  std::uint64_t scenarioStep = 0;
  // The account kiosk discovery hands out: chosen at start, and the same one after a move to another
  // organization, so that a restarted kiosk comes up where it was moved.
  std::string kioskAccountOid;

  // Virtual time moves the scenario: the fixture's now plus the scheduler's elapsed time, so the manual
  // scheduler of a test and the real clock of a run both give consistent dates.
  // A clock fault moves it for the server answering (`serving`), and outside requests when on every server.
  std::int64_t now() const { return clockNow() + clockShiftMicros(serving); }
  std::int64_t clockNow() const { return opt.nowMicros ? *opt.nowMicros + elapsedMicros() : clockMicros(); }
  std::int64_t clockShiftMicros(std::optional<Kind> kind) const;
  std::int64_t elapsedMicros() const;
  // The scheduler the scenario runs on, and when it started there.
  base::async::Scheduler* scheduler = nullptr;
  std::optional<base::async::TimePoint> scenarioStart;

  // ---- faults ----
  std::map<FaultKind, ActiveFault> faults;
  std::map<std::uint64_t, HeldAnswer> held;
  std::uint64_t heldCount = 0;
  std::uint64_t serverErrorTurn = 0;
  std::optional<Kind> serving;  // the server answering the request under way

  // Sets `serving` for a handler's run.
  struct Serving {
    Serving(Impl& i, Kind k) : impl(i), previous(i.serving) { i.serving = k; }
    ~Serving() { impl.serving = previous; }
    Serving(const Serving&) = delete;
    Serving& operator=(const Serving&) = delete;
    Impl& impl;
    std::optional<Kind> previous;
  };

  static bool covers(const DemoFault& f, Kind k) { return f.server.empty() || f.server == kindName(k); }
  const DemoFault* active(FaultKind fk, Kind k) const;

  void applyFault(DemoFault f);

  void liftFault(FaultKind kind);

  void liftFaults();

  // The servers listen unless a stop fault covers them.
  void matchListening();

  Json faultList() const;

  // Answers in place of every route while a fault refuses them.
  std::optional<Reply> refuse(Kind kind, const RecordedRequest& req);

  // Changes an answer on its way out under the faults that act on answers.
  void alter(Kind kind, Reply& reply);

  void log(const std::string& line);

  FakeServer& server(Kind k);

  const Session* session(const RecordedRequest& req) const;

  // The organization a request is about: the one it names, else the account's own.
  std::string organizationFor(const Session& s, const std::string& named) const;

  using Handler = std::function<Reply(const RecordedRequest&)>;

  // Every route goes through here: faults, the request log and the error answers, so no handler failure
  // can reach the server loop.
  void on(Kind kind, const std::string& method, const std::string& pattern, Handler handler, bool open = false);

  void fallback(Kind kind);

  // The kiosk organization's kiosk account. The maker's own organization holds none in the fixture: a new
  // machine's account is made there, as the maker's staff do before a kiosk is provisioned.
  void chooseKioskAccount();

  // ---- answers shared by the core instances ----

  Reply authenticate(Kind kind, const RecordedRequest& req);

  // A new session of `user`, answered as a login is.
  Reply sessionAnswer(Kind kind, const DemoUser& account);

  // The account's password, one for every instance as its login is: the current one must be given, unless
  // this same change already reached another instance (a client sends it to each server holding the account).
  Reply changePassword(Kind kind, const RecordedRequest& req);

  const DemoUser* userOf(const RecordedRequest& req);

  std::string streamToken(const std::string& organizationLabel, bool kiosk, Kind kind,
                          const std::string& username = std::string());

  // One message on every core stream a person opened (none of a kiosk's).
  void publishToUser(const std::string& username, const Json& message);

  void openStream(Kind kind, const RecordedRequest& req, std::shared_ptr<ServerStream> stream);

  // The one stream writer, where the stream faults act.
  void send(Subscriber& sub, const Json& message);

  // Pushes what changed in a room to every stream of its organization, on the room's own server.
  void publishRoom(const DemoRoom& room);

  // Pushes a change of another kind ("roomset", "user", "notificationChannel", "organization") to the core
  // streams of an organization; kiosks get only what their screens show (roomsets).
  void publishCore(const std::string& organizationLabel, const std::string& type, const std::string& oid,
                   const std::string& operation, const Json& data);

  void publishRoomset(const DemoRoomset& rs, const std::string& operation = "full");

  // The settings of a roomset write (either generation's body) that the roomset keeps; what is not sent stays.
  template <class Body>
  static void keepRoomsetSettings(DemoRoomset& rs, const Body& body) {
    if (body.timezone) rs.timezone = body.timezone;
    if (body.featureBedexitEnabled) rs.featureBedexitEnabled = body.featureBedexitEnabled;
    if (body.featureCloseFollowUpEnabled) rs.featureCloseFollowUpEnabled = body.featureCloseFollowUpEnabled;
    if constexpr (requires { body.featureCloseFollowUpAlways; })
      if (body.featureCloseFollowUpAlways) rs.featureCloseFollowUpAlways = body.featureCloseFollowUpAlways;
    if (body.featureWeeklyReportEnabled) rs.featureWeeklyReportEnabled = body.featureWeeklyReportEnabled;
    if (body.featureMonthlyReportEnabled) rs.featureMonthlyReportEnabled = body.featureMonthlyReportEnabled;
    if (body.featureYearlyReportEnabled) rs.featureYearlyReportEnabled = body.featureYearlyReportEnabled;
    if (body.weeklyReportDayOfWeek) rs.weeklyReportDayOfWeek = body.weeklyReportDayOfWeek;
  }

  // Administrators change their own organization; the maker's staff any organization.
  const Session* administrator(const RecordedRequest& req, const std::string& organizationLabel) const;

  // POST /room: a room with an oid is updated (label, external id, spoken texts) and moved when its roomset
  // or position changes; without one, a new room is set up in the named roomset.
  Reply roomUpdate(const RecordedRequest& req);

  // ---- the Sotra stock (demo_stock.h) ----

  // The answer, after the streams were told of the rooms and roomsets it changed.
  Reply stockReply(const DemoStock::Answer& answer);

  void routeStock(Kind kind);

  // ---- the onboarding projects (demo_onboarding.h) ----

  ulvicore::Organization withOnboardingProject(ulvicore::Organization org) const;

  void routeOnboarding(Kind kind);

  // ---- the Wi-Fi configurations (demo_network.h) ----

  Reply networkReply(const DemoNetwork::Answer& answer) { return Reply::json(answer.body.dump(), answer.status); }

  static Json jsonBody(const RecordedRequest& req);

  void routeNetwork(Kind kind);

  // PUT /roomset creates, POST /roomset renames or changes the features; DELETE only an empty one.
  Reply roomsetWrite(const RecordedRequest& req, bool create);

  // A core roomset's rights: the people listed (users of its own organization only), the users' rights kept in
  // step (their records change with them).
  std::optional<Reply> writeCoreRights(DemoRoomset& rs, const std::vector<std::string>& listed);

  void changedUser(const std::string& oid);

  // The open API's PUT and POST /roomset: the same rules, the roomset record as the answer.
  Reply openapiRoomsetWrite(const RecordedRequest& req, bool create);

  Reply roomsetDelete(const RecordedRequest& req);

  // POST /user: with an oid, an update of the account (names, role, and a move to another organization,
  // which only the maker's staff may make: that is how a kiosk is moved); without one, a new account.
  Reply userUpdate(const RecordedRequest& req);

  Reply userDelete(const RecordedRequest& req);

  template <class Body>
  void applyChannel(DemoChannel& c, const Body& body) {
    c.label = body.label;
    c.type = body.channelNotificationType >= 0 && body.channelNotificationType <= 8
                 ? static_cast<int>(body.channelNotificationType)
                 : 0;
    c.enabled = body.enabled;
    c.description = body.channelNotification;
    c.switches = {body.enableFallNotification,
                  body.enableBedExitNotification,
                  body.enableLongTermExitNotification,
                  body.enableNoBedReturnNotification,
                  body.enableSensorConnectionUpNotification,
                  body.enableSensorConnectionDownNotification,
                  body.enableSensorReorientationNotification,
                  body.enableSensorDefectNotification};
    if (body.roomsetScopes) {
      c.scopes.clear();
      for (const auto& scope : *body.roomsetScopes) {
        if (!scope.roomsetId) continue;
        DemoChannelScope kept{*scope.roomsetId, {}};
        if (scope.mode == std::optional<std::string>("SpecificRooms"))
          kept.roomOids = scope.roomIds.value_or(std::vector<std::string>{});
        c.scopes.push_back(std::move(kept));
      }
    }
    const std::string content = [&] {
      if constexpr (std::is_same_v<decltype(body.scheduleBuilderContent), std::string>)
        return body.scheduleBuilderContent;
      else
        return body.scheduleBuilderContent.value_or(std::string());
    }();
    if (!content.empty()) {
      c.scheduleBuilderType = body.scheduleBuilderType;
      c.scheduleBuilderContent = content;
      c.schedule.clear();
    }
  }

  // Notification channels: PUT creates, POST updates, DELETE removes.
  Reply channelWrite(const RecordedRequest& req, bool create);

  Reply channelDelete(const RecordedRequest& req);

  Reply corePoll(const RecordedRequest& req, Kind kind);

  Reply coreAlerts(const RecordedRequest& req);

  // Hides or groups alerts by identifier, keeping the marks for the next alert list answers.
  Reply curate(const RecordedRequest& req, bool hide);

  // A write about a room: found, in an organization the account may change, on this server generation.
  DemoRoom* writableRoom(const RecordedRequest& req, Home home);

  Reply takeInCharge(const RecordedRequest& req, Home home);

  Reply snooze(const RecordedRequest& req, bool snoozed);

  Reply detection(const RecordedRequest& req, Home home, bool DemoRoom::*flag, bool value);

  // A schedule saved for one detection: the room's settings hold it from then on, as the next poll shows.
  Reply saveSchedule(const RecordedRequest& req, std::string DemoRoom::*content, std::int64_t DemoRoom::*threshold);

  Reply openapiSchedule(const RecordedRequest& req);

  // The sensor's view of the room as its condition stands; an offline sensor cannot send one.
  Reply preview(const RecordedRequest& req, Home home);

  // A sensor's calibration: the body kept as sent, the room's calibrated date and name set and pushed.
  Reply calibrate(const RecordedRequest& req);

  // The environment type of a room's sensor, as the calibration dialog sets it.
  Reply setEnvironment(const RecordedRequest& req);

  // The alerts the statistics count: an organization's between two instants, narrowed by the filter.
  std::vector<const DemoAlert*> statisticsRows(const std::string& org, std::optional<ulvi::wire::DateTime> from,
                                               std::optional<ulvi::wire::DateTime> to,
                                               const ulvicore::AlertFilter* filter);

  // The notification events of an organization's alerts in the window: per alert a call (ringing, in
  // progress, then completed) and one more channel in turn (SMS, e-mail, webhook, alert script); the open
  // API offers calls and SMS only. Filtered by type and recipient text, newest first, pages of `limit`.
  Reply notificationEvents(const RecordedRequest& req, bool openApi);

  Reply coreStatistics(const RecordedRequest& req);

  Reply openapiStatistics(const RecordedRequest& req);

  // Administrators and the maker's staff manage invitations; carers and kiosks do not.
  static bool mayInvite(const Session& s) { return s.role == 4 || s.role == 5 || s.role == 11; }

  Json invitationJson(const DemoInvitation& i) const;

  Reply listInvitations(const RecordedRequest& req);

  Reply createInvitation(const RecordedRequest& req, Home home);

  Reply invitationInfo(const RecordedRequest& req);

  Reply acceptInvitation(const RecordedRequest& req, Home home);

  Reply discover(const RecordedRequest& req);

  // Event videos: the URL lookup by capture ("cap-" and the alert's id) answers a token, except for the oldest
  // alert, whose answer has none; the clip itself is served for a known token without a session (the player
  // fetches it as a plain URL) and logged masked, as the token opens the video.
  static constexpr const char* kVideoTokenPrefix = "dv-";
  // A grouped alert's capture finds its parent (demo_event_video.h).
  // The core server's rows name no capture: their lookups send the alert's own id.
  const DemoAlert* alertOfCapture(const std::string& capture) const;
  Reply videoUrlAnswer(const std::string& path, const std::string& prefix);
  void routeVideo(Kind kind);

  void routeCore(Kind kind);

  // The message a "/message/{id}/..." request names, when the account may see it.
  DemoMessage* messageOf(const RecordedRequest& req);

  // ---- the open API ----

  Reply openapiAuthenticate(const RecordedRequest& req);

  // POST /user/impersonate: a maker administrator's session opens one of the named user (demo_impersonation.h).
  Reply impersonate(Kind kind, const RecordedRequest& req);

  openapi::User openapiUser(const DemoUser& u) const;

  // A notification user's configuration as written: what the body leaves out stays as it was.
  static void applyNotificationConfig(DemoUser& user, const openapi::UserUpdateConfig& c);

  Reply openapiUserReply(const DemoUser& user) const;

  // PUT /user on the open API: a new notification user (a channel), filed under a roomset of an organization
  // the caller administers. Its rights on roomsets come afterwards, through POST /roomset.
  Reply openapiNotificationUserCreate(const RecordedRequest& req);

  // POST /user on the open API: an update of a notification user (a channel), kept whole: names, phone,
  // call or SMS, and its configuration; for any other account only the move to another organization, which the
  // maker's staff alone may make, as on the core instances (that is how a kiosk goes back to stock).
  Reply openapiNotificationUserUpdate(const RecordedRequest& req);

  Reply openapiAccountMove(const RecordedRequest& req, DemoUser& user, const openapi::UserUpdateRequest& body);

  // ---- the room details' panels: sleep analysis and notification preferences ----

  // Rooms of the core organizations are analysed but every fifth one (position 4, 9, ...), which answers 404.
  // Three nights, listed latest in the middle; their segments hold every state code.
  Reply sleepAnalysis(const RecordedRequest& req);

  // ---- support tickets (demo_tickets.h), on the broker ----

  // The organization a ticket request is about: the maker's administrators name it in X-Karvo-Admin-Org.
  std::string ticketOrganization(const RecordedRequest& req) const;

  static std::optional<std::int64_t> ticketIdIn(const std::string& path);

  // The Bluetooth tools' tickets (demo_bt_tools.h); after routeTicketing, so they win over "/ticketing/*".
  void routeBtTickets();

  void routeTicketing();

  // ---- password-reset links, on every instance (the link's letter names one; they share the accounts) ----

  void routeResetTokens(Kind kind);

  // ---- the support chat (demo_chat.h), on the broker ----

  void routeChat();

  // ---- the channel test, on the broker: a draft channel's test notification and its status ----

  // The test notification rings, then completes: each poll of its status goes one step further (created, then
  // in progress with the call status "ringing", then status 2 with "completed"); the events are the whole
  // history so far. The body carries the channel's credentials: only the room and the alert type are logged.
  void routeChannelTest();

  void routeSleep();

  // Per user and organization; an account with no record gets an answer without "data".
  std::map<std::pair<std::string, std::string>, ulvicore::UserNotificationPreference> preferences;

  void routePreferences(Kind kind);

  // ---- the maker's Odoo ticketing settings ----

  std::vector<ulvicore::OdooPartnerSummary> odooPartners() const;

  static Json listJson(const std::vector<ulvicore::OdooPartnerSummary>& partners);

  // What the maker's administrators saved per organization (by oid), as the enriched record's members.
  std::map<std::string, Json> odooSettings;

  const DemoOrganization* organizationByIdOrLabel(const std::string& key) const;

  Reply enrichedOrganization(const RecordedRequest& req);

  void routeOdoo();

  void routeOpenapi();

  // ---- the Pivar relay and the bash templates (demo_pivar.h): the maker's administrators only ----

  bool makerAdministrator(const RecordedRequest& req) const;

  void routePivar();

  void routePellam();

  // ---- the live scenario ----

  std::vector<DemoRoom*> roomsWhere(const std::function<bool(const DemoRoom&)>& keep);

  void raiseNextFall();

  void moveOneRoom();

  // ---- the control endpoint ----

  static double seconds(const Json& body, const char* key, double fallback, bool negativeOk = false);

  static std::chrono::milliseconds millis(double secs);

  Reply controlApply(const RecordedRequest& req);

  void routeControl();

  // The body names the organization (default "tilleuls") and either a "room" (label or oid) or a "careUnit"
  // (label or oid); "title" and "content" are optional. The organization's core streams hear of it.
  Reply controlMessage(const RecordedRequest& req);

  // The body's "room" (a label or an oid), or, without one, a calm room of "organization" (default
  // "tilleuls"), picked as the scenario picks.
  DemoRoom* controlRoom(const Json& body, bool calm);

  static Json controlBody(const RecordedRequest& req);

  Json roomAnswer(const DemoRoom& room);

  Reply controlFall(const RecordedRequest& req);

  Reply controlTakeInCharge(const RecordedRequest& req);

  void keepStreamsAlive();
};

}  // namespace tevra::demo
