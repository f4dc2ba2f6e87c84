#pragma once

// The core instances' routes (logistic and broker): logins, polls and streams, rooms, care units, users,
// channels and alerts (demo_server_core.cpp, the writes in demo_server_writes.cpp, the reports, invitations and
// videos in demo_server_reports.cpp). The open API serves some of these handlers too.

#include "tests/support/demo/demo_server_shared.h"

namespace tevra::demo {

class SotraRoutes;

class CoreRoutes {
 public:
  CoreRoutes(SharedState& shared, SotraRoutes& sotra) : shared(shared), sotra(sotra) {}

  void registerRoutes(Kind kind);

  // ---- handlers the open API serves too ----

  Reply authenticate(Kind kind, const RecordedRequest& req);

  // A new session of `user`, answered as a login is.
  Reply sessionAnswer(Kind kind, const DemoUser& account);

  // The account's password, one for every instance as its login is: the current one must be given, unless
  // this same change already reached another instance (a client sends it to each server holding the account).
  Reply changePassword(Kind kind, const RecordedRequest& req);

  // POST /user/impersonate: a maker administrator's session opens one of the named user (demo_impersonation.h).
  Reply impersonate(Kind kind, const RecordedRequest& req);

  // POST /room: a room with an oid is updated (label, external id, spoken texts) and moved when its roomset
  // or position changes; without one, a new room is set up in the named roomset.
  Reply roomUpdate(const RecordedRequest& req);

  // The open API's PUT and POST /roomset: the same rules, the roomset record as the answer.
  Reply openapiRoomsetWrite(const RecordedRequest& req, bool create);

  Reply roomsetDelete(const RecordedRequest& req);

  Reply userDelete(const RecordedRequest& req);

  Reply takeInCharge(const RecordedRequest& req, Home home);

  Reply detection(const RecordedRequest& req, Home home, bool DemoRoom::*flag, bool value);

  Reply openapiSchedule(const RecordedRequest& req);

  // The sensor's view of the room as its condition stands; an offline sensor cannot send one.
  Reply preview(const RecordedRequest& req, Home home);

  // The notification events of an organization's alerts in the window: per alert a call (ringing, in
  // progress, then completed) and one more channel in turn (SMS, e-mail, webhook, alert script); the open
  // API offers calls and SMS only. Filtered by type and recipient text, newest first, pages of `limit`.
  Reply notificationEvents(const RecordedRequest& req, bool openApi);

  Reply openapiStatistics(const RecordedRequest& req);

  Reply listInvitations(const RecordedRequest& req);

  Reply createInvitation(const RecordedRequest& req, Home home);

  Reply invitationInfo(const RecordedRequest& req);

  Reply acceptInvitation(const RecordedRequest& req, Home home);

  // The event videos' routes, on the open API too.
  void routeVideo(Kind kind);

 private:
  // PUT /roomset creates, POST /roomset renames or changes the features; DELETE only an empty one.
  Reply roomsetWrite(const RecordedRequest& req, bool create);

  // A core roomset's rights: the people listed (users of its own organization only), the users' rights kept in
  // step (their records change with them).
  std::optional<Reply> writeCoreRights(DemoRoomset& rs, const std::vector<std::string>& listed);

  void changedUser(const std::string& oid);

  // POST /user: with an oid, an update of the account (names, role, and a move to another organization,
  // which only the maker's staff may make: that is how a kiosk is moved); without one, a new account.
  Reply userUpdate(const RecordedRequest& req);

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

  Reply snooze(const RecordedRequest& req, bool snoozed);

  // A schedule saved for one detection: the room's settings hold it from then on, as the next poll shows.
  Reply saveSchedule(const RecordedRequest& req, std::string DemoRoom::*content, std::int64_t DemoRoom::*threshold);

  // A sensor's calibration: the body kept as sent, the room's calibrated date and name set and pushed.
  Reply calibrate(const RecordedRequest& req);

  // The environment type of a room's sensor, as the calibration dialog sets it.
  Reply setEnvironment(const RecordedRequest& req);

  // The alerts the statistics count: an organization's between two instants, narrowed by the filter.
  std::vector<const DemoAlert*> statisticsRows(const std::string& org, std::optional<ulvi::wire::DateTime> from,
                                               std::optional<ulvi::wire::DateTime> to,
                                               const ulvicore::AlertFilter* filter);

  Reply coreStatistics(const RecordedRequest& req);

  // Administrators and the maker's staff manage invitations; carers and kiosks do not.
  static bool mayInvite(const Session& s) { return s.role == 4 || s.role == 5 || s.role == 11; }

  Json invitationJson(const DemoInvitation& i) const;

  Reply discover(const RecordedRequest& req);

  // Event videos: the URL lookup by capture ("cap-" and the alert's id) answers a token, except for the oldest
  // alert, whose answer has none; the clip itself is served for a known token without a session (the player
  // fetches it as a plain URL) and logged masked, as the token opens the video.
  static constexpr const char* kVideoTokenPrefix = "dv-";
  // A grouped alert's capture finds its parent (demo_event_video.h).
  // The core server's rows name no capture: their lookups send the alert's own id.
  const DemoAlert* alertOfCapture(const std::string& capture) const;
  Reply videoUrlAnswer(const std::string& path, const std::string& prefix);

  // The message a "/message/{id}/..." request names, when the account may see it.
  DemoMessage* messageOf(const RecordedRequest& req);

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

  // Registers a route through the shared wrapper (faults, the request log, the error answers).
  void on(Kind kind, const std::string& method, const std::string& pattern, SharedState::Handler handler,
          bool open = false) {
    shared.on(kind, method, pattern, std::move(handler), open);
  }

  SharedState& shared;
  SotraRoutes& sotra;
};

}  // namespace tevra::demo
