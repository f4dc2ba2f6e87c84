#pragma once

// What the demonstration server's route groups share: the fixture and its side stores, the servers, the
// sessions and stream subscribers, the active faults, and the helpers several groups use (the route wrapper
// `on`, the request log, the stream publishers). Each group is a class over it in its own header and files
// (demo_server_control.h, _faults.h, _core.h, _openapi.h, _sotra.h, _services.h); demo_server.cpp holds them
// together. Not for the tests: they use demo_server.h.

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
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/get_sse_url.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/invitation.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/short_poll_request.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/statistics.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/user.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/user_update_request.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/version_info.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/rooms/room_command.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/invitation.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/user_update_request.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/kiosk.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/notification_channel_write.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/notification_preference.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/reports/sleep_analysis.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/reports/statistics.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/reports/take_charge.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/schedule_definition.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/short_poll_request.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/ulvi_response.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/version_info.h"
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

// A side store's answer (demo_network.h) as it is.
inline Reply networkReply(const DemoNetwork::Answer& answer) { return Reply::json(answer.body.dump(), answer.status); }

}  // namespace server_detail
using namespace server_detail;

struct SharedState {
  explicit SharedState(DemoServerOptions o);
  SharedState(const SharedState&) = delete;
  SharedState& operator=(const SharedState&) = delete;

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

  // The active faults, which the fault modes (demo_server_faults.h) apply and lift; the stream writer and the
  // clock read them.
  std::map<FaultKind, ActiveFault> faults;
  std::optional<Kind> serving;  // the server answering the request under way

  // Sets `serving` for a handler's run.
  struct Serving {
    Serving(SharedState& s, Kind k) : shared(s), previous(s.serving) { s.serving = k; }
    ~Serving() { shared.serving = previous; }
    Serving(const Serving&) = delete;
    Serving& operator=(const Serving&) = delete;
    SharedState& shared;
    std::optional<Kind> previous;
  };

  static bool covers(const DemoFault& f, Kind k) { return f.server.empty() || f.server == kindName(k); }
  const DemoFault* active(FaultKind fk, Kind k) const;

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

  const DemoUser* userOf(const RecordedRequest& req);

  // Administrators change their own organization; the maker's staff any organization.
  const Session* administrator(const RecordedRequest& req, const std::string& organizationLabel) const;

  // ---- the streams (demo_server_shared.cpp) ----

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

  void keepStreamsAlive();

  // ---- the live scenario (demo_server.cpp) ----

  std::vector<DemoRoom*> roomsWhere(const std::function<bool(const DemoRoom&)>& keep);

  void raiseNextFall();

  void moveOneRoom();
};

}  // namespace tevra::demo
