#pragma once

// The demonstration server's one state model: organizations, care units, rooms, alerts, users and
// notification channels, generated in code from a fixed seed. Every endpoint answers from it and every
// write changes it, so polls, streams and reports agree. Plain data; the wire records are built from it
// by the server (demo_wire.h).
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tevra::demo {

// The demo's clock counts microseconds.
inline constexpr std::int64_t kMinute = 60'000'000;

// Which server holds an organization's data.
enum class Home { core, openapi };

// What a room shows: the ordinary postures, the sensor's own states and the alerts.
enum class Condition {
  sleeping,
  walking,
  sitting,
  offline,
  disabled,
  setup,
  fall,
  bedExit,
  longTermMissing,
  noBedReturn,
  callBurst,  // a fall whose calls repeat
  snoozed,    // a fall whose alert is snoozed
  handling,   // an alert taken in charge
};
const char* conditionName(Condition c);
bool isAlertCondition(Condition c);

struct DemoOrganization {
  std::string oid;
  std::string label;
  std::string displayName;
  Home home = Home::core;
  bool onboarding = false;
  bool maker = false;  // the maker's own organization
  std::int64_t version = 1;
};

struct DemoRoomset {
  std::string oid;
  std::string label;
  std::string organizationLabel;
  std::vector<std::string> roomOids;  // in dashboard order
  std::int64_t version = 1;
  // As given at creation; none when the creation named no zone.
  std::optional<std::string> timezone = std::string("Europe/Brussels");
  // Open API: the notification users given rights on it (the organization's people always have them).
  std::vector<std::string> authorizedUsers{};
  // The settings a roomset write keeps; none: never written (the records' defaults).
  std::optional<bool> featureBedexitEnabled{};
  std::optional<bool> featureCloseFollowUpEnabled{};
  std::optional<bool> featureCloseFollowUpAlways{};
  std::optional<bool> featureWeeklyReportEnabled{};
  std::optional<bool> featureMonthlyReportEnabled{};
  std::optional<bool> featureYearlyReportEnabled{};
  std::optional<std::int64_t> weeklyReportDayOfWeek{};
  // Core server: the people given rights on it (its authorizedUserOIDList); none: every person of the
  // organization, as for a care unit nobody restricted yet.
  std::optional<std::vector<std::string>> personsWithRights{};
};

struct DemoAlert {
  std::string id;
  std::string roomOid;
  std::string roomsetOid;
  std::string organizationLabel;
  int type = 5;              // alert-type code: 4 bed exit, 5 fall, 7 long-term missing, 11 no bed return
  std::int64_t createdAt{};  // microseconds since the epoch, UTC
  std::optional<std::int64_t> handledAt;
  std::optional<std::int64_t> handlingAt;  // taken in charge while its calls go on (a call burst), not yet handled
  std::string handledBy;
  bool snoozed = false;
  bool trueAlert = true;
  int calls = 1;
};

struct DemoRoom {
  std::string oid;
  std::string label;
  std::string roomsetOid;
  std::string organizationLabel;
  std::int64_t position = 0;
  Condition condition = Condition::sleeping;
  std::optional<std::string> alertId;  // the current alert, when the condition is an alert
  std::string macAddress;
  std::string serialNumber;
  std::int64_t admissionId = 0;
  std::int64_t conditionSince{};  // microseconds since the epoch
  std::int64_t version = 1;
  bool fallDetection = true;
  bool bedExitDetection = true;
  bool longTermMissingDetection = true;
  bool noBedReturnDetection = false;
  bool followUp = false;
  // Detection schedules as the room's sensor settings hold them: the builder's content text (empty: none
  // saved) and the two duration thresholds in minutes. Open API rooms keep their bed-exit ranges as the
  // JSON text of the list they were sent.
  std::string bedExitSchedule;
  std::string longTermMissingSchedule;
  std::int64_t longTermMissingThreshold = 45;
  std::string noBedReturnSchedule;
  std::int64_t noBedReturnThreshold = 20;
  std::string openapiBedExitRanges;
  std::string externalId;  // empty: derived from the serial number
  std::string wifiSsid;    // the network its sensor is on; empty: "Demo-<organization>"
  // The latest calibration received (its body as sent, when and by whom) and the environment type an
  // installer set (empty: "room").
  std::string calibrationBody;
  std::optional<std::int64_t> calibratedAt;
  std::string calibratedBy;
  std::string environmentType;
};

// One care unit a channel covers: all its rooms, or only `roomOids`.
struct DemoChannelScope {
  std::string roomsetOid;
  std::vector<std::string> roomOids;  // empty: every room of the care unit
};

// A daily window of a channel's schedule, on every day or on the named days ("monday" ...).
struct DemoChannelWindow {
  int startHour = 0, startMinute = 0, endHour = 0, endMinute = 0;
  std::vector<std::string> days;  // empty: every day
};

struct DemoUser {
  std::string oid;
  std::string username;  // also the e-mail address
  std::string firstName;
  std::string lastName;
  int role = 2;
  std::string organizationLabel;
  std::int64_t version = 1;
  std::string password;  // empty: the demo password
  // An open API notification user: a channel (a phone called, or sent an SMS when not `isCall`), not a person.
  bool notificationUser = false;
  std::string phone{};
  bool isCall = true;
  std::vector<DemoChannelWindow> ranges{};  // the fall and bed-exit schedule; none: always
  // The rest of a notification user's configuration, as last written.
  std::string preferredLanguage = "fr";
  // A person's mail reports (their core record's config).
  bool receiveWeeklyReport = false;
  bool receiveMonthlyReport = false;
  // Core server: the roomsets a person may see (their record's rights), kept in step with the roomsets'
  // personsWithRights by syncCoreRights; empty: every roomset of the organization.
  std::vector<std::string> coreRights{};
  bool fallNotification = true;
  bool bedExitNotification = true;
  std::vector<std::string> customRooms{};
};

struct DemoChannel {
  std::string oid;
  std::string organizationLabel;
  int type = 0;  // channel type code
  std::string label;
  std::string target;  // phone number or address
  bool enabled = true;
  std::string description;  // the channel's JSON description as last saved; empty: built from target
  std::int64_t version = 1;
  std::vector<DemoChannelScope> scopes{};  // none: every room of the organization
  // Fall, bed exit, long-term missing, no bed return, connection up, down, reorientation, defect.
  std::array<bool, 8> switches{true, true, false, false, false, false, false, false};
  std::vector<DemoChannelWindow> schedule{};  // none: always
  // A schedule as a client last wrote it, kept verbatim (its builder's tag and content); empty: `schedule`.
  std::string scheduleBuilderType{};
  std::string scheduleBuilderContent{};
};

struct DemoMessage {
  std::string id;
  std::string organizationLabel;
  std::string title;
  std::string body;
  // "Room" or "Roomset" with the oid it concerns; empty: the organization's, with no scope.
  std::string scopeEntityType{};
  std::string scopeEntityId{};
  std::string code = "maintenance";
  bool dismissed = false;  // for everyone: the demonstration keeps no per-user state of messages
};

struct DemoWifi {
  std::string oid;
  std::string organizationLabel;
  std::string ssid;
};

// An invitation to join an organization; `token` is what the invitation link carries.
struct DemoInvitation {
  std::string oid;
  std::string token;
  std::string creatorOid;
  std::string email;
  std::string organizationLabel;
  int role = 2;
  std::string language = "fr";
  std::vector<std::string> roomsetOids;
  std::optional<std::string> baseUrlPrefix;  // the web address the mailed link starts with
  std::int64_t createdAt{};
  std::int64_t expiresAt{};
  std::optional<std::int64_t> usedAt;
};

// What a curation request left on an alert (by identifier): its hidden mark and its client group.
struct DemoCurationMark {
  std::optional<std::int64_t> hiddenAt;  // microseconds since the epoch, UTC
  std::string hiddenBy;
  std::string groupKey;
};

class DemoState {
 public:
  // The fixture for `seed`, with its history ending at `nowMicros` (microseconds since the epoch).
  DemoState(std::uint32_t seed, std::int64_t nowMicros);

  std::vector<DemoOrganization> organizations;
  std::vector<DemoRoomset> roomsets;
  std::map<std::string, DemoRoom> rooms;  // by oid
  std::vector<DemoAlert> alerts;          // oldest first
  std::vector<DemoUser> users;
  std::vector<DemoChannel> channels;
  std::vector<DemoMessage> messages;
  std::vector<DemoWifi> wifi;
  std::vector<DemoInvitation> invitations;
  // Onboarding projects by organization label, as the broker answers them (PascalCase JSON text); filled by
  // seedOnboardingProjects (demo_onboarding.h).
  std::map<std::string, std::string> onboardingProjects;
  // Curation marks by alert identifier (demo_curation.h), and the last group id handed out.
  std::map<std::string, DemoCurationMark> curationMarks;
  std::int64_t curationGroups = 0;

  const DemoOrganization* organization(const std::string& label) const;
  DemoRoom* room(const std::string& oid);
  const DemoRoomset* roomset(const std::string& oid) const;
  DemoRoomset* roomset(const std::string& oid);
  DemoUser* userByOid(const std::string& oid);
  DemoChannel* channel(const std::string& oid);
  DemoAlert* alert(const std::string& id);
  const DemoUser* user(const std::string& username) const;
  std::vector<const DemoRoomset*> roomsetsOf(const std::string& organizationLabel) const;
  // The alerts of an organization between two instants, newest first.
  std::vector<const DemoAlert*> alertsOf(const std::string& organizationLabel, std::int64_t since,
                                         std::int64_t to) const;

  // Writes. Each bumps the versions of what it changed and returns false when there was nothing to change.
  // Puts a room into an alert condition with a new alert.
  const DemoAlert& raiseAlert(const std::string& roomOid, Condition condition, std::int64_t nowMicros);
  // The room's current alert taken in charge by `username`; false when the room has no open alert.
  bool takeInCharge(const std::string& roomOid, const std::string& username, std::int64_t nowMicros);
  bool setSnoozed(const std::string& roomOid, bool snoozed);
  // The room back to an ordinary posture.
  void settle(const std::string& roomOid, Condition posture, std::int64_t nowMicros);
  void touch(DemoRoom& room);
  // Moves a room to another roomset of its organization, at `position` (clamped) in the new order.
  bool moveRoom(const std::string& roomOid, const std::string& roomsetOid, std::int64_t position);
  // Whether a roomset lists the person among those with rights on it (core server).
  bool personHasRights(const DemoRoomset& roomset, const DemoUser& person) const;
  // Every person's coreRights of the organization from its roomsets: empty when the person is on all of them.
  void syncCoreRights(const std::string& organizationLabel);
  // A new invitation, open for seven days.
  DemoInvitation& invite(const DemoInvitation& request, std::int64_t nowMicros);
  DemoInvitation* invitation(const std::string& token);
  // The invited person's account, created from an open invitation; null when the token is unknown, used
  // or expired, or the address already has an account.
  const DemoUser* acceptInvitation(const std::string& token, const std::string& firstName, const std::string& lastName,
                                   std::int64_t nowMicros);

  // A new identifier, unique in this state.
  std::string newOid(const std::string& prefix);
  // The same in the UUID shape, as the core server gives its notification channels (the client tells a core
  // channel by it).
  std::string newUuid();

 private:
  std::uint64_t counter_ = 0;
};

}  // namespace tevra::demo
