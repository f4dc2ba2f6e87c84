#include "tests/support/demo/demo_server.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <stdexcept>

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
#include "tests/support/demo/demo_secrets.h"
#include "tests/support/demo/demo_sensor_history.h"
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

namespace {

enum class Kind { openapi, logistic, broker, pellam };
const char* kindName(Kind k) {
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

std::string secondsText(std::chrono::milliseconds d) {
  if (d.count() % 1000 == 0) return std::to_string(d.count() / 1000) + " s";
  char text[32];
  std::snprintf(text, sizeof text, "%.3g s", static_cast<double>(d.count()) / 1000.0);
  return text;
}

// RFC 7231's date, independent of the locale.
std::string httpDate(std::int64_t micros) {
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

std::string segment(const std::string& path, std::size_t index) {
  std::size_t start = 1;
  for (std::size_t i = 0; i < index; ++i) {
    start = path.find('/', start);
    if (start == std::string::npos) return {};
    ++start;
  }
  const auto end = path.find('/', start);
  return path.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string lastSegment(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string queryValue(const std::string& query, const std::string& key) {
  std::size_t pos = 0;
  while (pos <= query.size()) {
    const auto amp = query.find('&', pos);
    const std::string pair = query.substr(pos, amp == std::string::npos ? std::string::npos : amp - pos);
    const auto eq = pair.find('=');
    if (pair.substr(0, eq) == key) {
      std::string raw = eq == std::string::npos ? std::string() : pair.substr(eq + 1);
      std::string out;
      for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '%' && i + 2 < raw.size()) {
          out += static_cast<char>(std::stoi(raw.substr(i + 1, 2), nullptr, 16));
          i += 2;
        } else {
          out += raw[i] == '+' ? ' ' : raw[i];
        }
      }
      return out;
    }
    if (amp == std::string::npos) break;
    pos = amp + 1;
  }
  return {};
}

template <class T>
Reply record(const T& value, int status = 200) {
  return Reply::json(value.toJson().dump(), status);
}

// Failures as the core server's envelope, which every client reads.
Reply failure(int status, const std::string& message, Json extra = Json::object()) {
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

std::int64_t clockMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(base::sys::Clock::current().now().time_since_epoch())
      .count();
}

std::string fakeJwt(const std::string& subject, std::int64_t nowMicros) {
  const Json header = {{"alg", "none"}, {"typ", "JWT"}};
  const Json payload = {{"sub", subject},
                        {"iss", "tevra-demo"},
                        {"iat", nowMicros / 1'000'000},
                        {"exp", nowMicros / 1'000'000 + 12 * 3600}};
  return base::crypto::base64UrlEncode(header.dump()) + "." + base::crypto::base64UrlEncode(payload.dump()) + "." +
         planted("jwt_signature", base::sys::randomHex(16));
}

}  // namespace

struct DemoServer::Impl {
  explicit Impl(DemoServerOptions o)
      : opt(std::move(o)), now0(opt.nowMicros.value_or(clockMicros())), state(opt.seed, now0) {
    seedOnboardingProjects(state, now0);
    seedResetTokens();
  }

  // A password-reset link as the servers hold it: whose password it sets, and whether it was used already.
  struct ResetToken {
    std::string token;
    std::string username;
    bool used = false;
  };
  std::vector<ResetToken> resetTokens;

  // One open and one used reset token per client organization, for its first carer (not its administrator, not
  // a notification user). Readable in the demonstration's logs only; real tokens are the servers' secret.
  void seedResetTokens() {
    for (const auto& org : state.organizations) {
      if (org.maker) continue;
      for (const auto& u : state.users) {
        if (u.organizationLabel != org.label || u.notificationUser || u.role != 2) continue;
        resetTokens.push_back({"demo-reset-" + org.label + "-open", u.username, false});
        resetTokens.push_back({"demo-reset-" + org.label + "-used", u.username, true});
        break;
      }
    }
  }
  ResetToken* resetToken(const std::string& token) {
    for (auto& t : resetTokens)
      if (t.token == token) return &t;
    return nullptr;
  }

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
  std::int64_t clockShiftMicros(std::optional<Kind> kind) const {
    const auto it = faults.find(FaultKind::clockAhead);
    if (it == faults.end() || (kind ? !covers(it->second.fault, *kind) : !it->second.fault.server.empty())) return 0;
    return std::chrono::duration_cast<std::chrono::microseconds>(it->second.fault.clockOffset).count();
  }
  std::int64_t elapsedMicros() const {
    if (!scenarioStart || !scheduler) return 0;
    return std::chrono::duration_cast<std::chrono::microseconds>(scheduler->now() - *scenarioStart).count();
  }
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
  const DemoFault* active(FaultKind fk, Kind k) const {
    const auto it = faults.find(fk);
    return it != faults.end() && covers(it->second.fault, k) ? &it->second.fault : nullptr;
  }

  void applyFault(DemoFault f) {
    if (!f.server.empty() &&
        std::none_of(std::begin(kKinds), std::end(kKinds), [&](Kind k) { return f.server == kindName(k); }))
      throw std::invalid_argument("unknown server: " + f.server + " (openapi, logistic, broker or pellam)");
    if (f.duration.count() < 0 || f.hold.count() < 0) throw std::invalid_argument("negative duration");
    auto& sched = base::async::Scheduler::current();
    ActiveFault a{f, &sched, sched.now(), {}};
    if (f.duration.count() > 0) a.lift = sched.after(f.duration, [this, kind = f.kind] { liftFault(kind); });
    // A replaced fault's timer is cancelled with it.
    faults.erase(f.kind);
    faults.emplace(f.kind, std::move(a));
    std::string line = "fault on: " + std::string(faultKindName(f.kind)) + " " +
                       (f.duration.count() > 0 ? secondsText(f.duration) : std::string("until lifted"));
    if (f.kind == FaultKind::holdHeads) line += ", heads held " + secondsText(f.hold);
    if (f.kind == FaultKind::clockAhead) line += ", clock " + secondsText(f.clockOffset) + " ahead";
    if (!f.server.empty()) line += ", on " + f.server;
    log(line);
    matchListening();
  }

  void liftFault(FaultKind kind) {
    const auto it = faults.find(kind);
    if (it == faults.end()) return;
    // This may run from the fault's own timer.
    it->second.lift.detach();
    faults.erase(it);
    log("fault lifted: " + std::string(faultKindName(kind)));
    if (kind == FaultKind::holdHeads) {
      auto out = std::move(held);
      held.clear();
      for (auto& [id, h] : out) h.release();
    }
    if (kind == FaultKind::streamReorder)
      for (auto& sub : subscribers)
        if (sub.held) sub.stream->send(*std::exchange(sub.held, std::nullopt));
    matchListening();
  }

  void liftFaults() {
    std::vector<FaultKind> kinds;
    for (const auto& [k, a] : faults) kinds.push_back(k);
    for (FaultKind k : kinds) liftFault(k);
  }

  // The servers listen unless a stop fault covers them.
  void matchListening() {
    for (Kind k : kKinds) {
      FakeServer& s = server(k);
      const bool stop = active(FaultKind::stopped, k) != nullptr;
      if (stop && s.listening()) {
        s.stopListening();
        log(std::string(kindName(k)) + " stopped listening on port " + std::to_string(s.port()));
      } else if (!stop && !s.listening()) {
        try {
          s.listenAgain();
          log(std::string(kindName(k)) + " listening again on port " + std::to_string(s.port()));
        } catch (const std::exception& e) {
          log(std::string(kindName(k)) + " cannot listen again: " + e.what());
        }
      }
    }
  }

  Json faultList() const {
    Json list = Json::array();
    for (const auto& [k, a] : faults) {
      Json remaining = nullptr;
      if (a.fault.duration.count() > 0) {
        const auto left = a.appliedAt + a.fault.duration - a.scheduler->now();
        remaining = std::max(0.0, std::chrono::duration<double>(left).count());
      }
      list.push_back({{"kind", faultKindName(k)}, {"remainingSeconds", remaining}, {"server", a.fault.server}});
    }
    return list;
  }

  // Answers in place of every route while a fault refuses them.
  std::optional<Reply> refuse(Kind kind, const RecordedRequest& req) {
    std::optional<Reply> r;
    if (active(FaultKind::unauthorized, kind)) {
      r = failure(401, "demo fault: unauthorized");
    } else if (active(FaultKind::serverErrors, kind)) {
      static const int kCodes[] = {500, 502, 503};
      const int code = kCodes[serverErrorTurn++ % 3];
      r = failure(code, "demo fault: server error");
    }
    if (r)
      log(std::string(kindName(kind)) + " " + req.method + " " + req.path + " " + std::to_string(r->status) +
          " (fault)");
    return r;
  }

  // Changes an answer on its way out under the faults that act on answers.
  void alter(Kind kind, Reply& reply) {
    bool json = false;
    for (const auto& [name, value] : reply.headers)
      if (name == "Content-Type" && value.starts_with("application/json")) json = true;
    if (active(FaultKind::clockAhead, kind))
      reply.headers.emplace_back("Date", httpDate(clockNow() + clockShiftMicros(kind)));
    std::optional<PiecedBody> pieced;
    if (json && active(FaultKind::malformedJson, kind)) {
      reply.body = malformedJson(reply.body);
    } else if (json && active(FaultKind::hugeBodies, kind)) {
      pieced = hugeJson(reply.body);
    }
    if (active(FaultKind::cutBodies, kind) && (pieced || !reply.body.empty())) {
      if (!pieced) {
        auto whole = std::make_shared<std::optional<std::string>>(reply.body);
        pieced = PiecedBody{reply.body.size(), [whole] {
                              std::string out = whole->value_or("");
                              whole->reset();
                              return out;
                            }};
      }
      const std::size_t half = pieced->length / 2;
      pieced = cutAfter(std::move(*pieced), half);
    }
    if (pieced) {
      reply.bodyLength = pieced->length;
      reply.bodyPieces = std::move(pieced->next);
      reply.body.clear();
    }
    if (const DemoFault* f = active(FaultKind::holdHeads, kind)) {
      reply.hold = [this, wait = f->hold](std::function<void()> release) {
        const std::uint64_t id = ++heldCount;
        auto& h = held[id];
        h.release = std::move(release);
        h.timer = base::async::Scheduler::current().after(wait, [this, id] {
          const auto it = held.find(id);
          if (it == held.end()) return;
          it->second.timer.detach();
          auto go = std::move(it->second.release);
          held.erase(it);
          go();
        });
      };
    }
  }

  void log(const std::string& line) {
    lines.push_back(line);
    if (opt.log) {
      opt.log(line);
    } else {
      std::fprintf(stderr, "demo_server: %s\n", line.c_str());
    }
  }

  FakeServer& server(Kind k) {
    switch (k) {
      case Kind::openapi:
        return *openapi;
      case Kind::logistic:
        return *logistic;
      case Kind::broker:
        return *broker;
      case Kind::pellam:
        return *pellam;
    }
    return *logistic;
  }

  const Session* session(const RecordedRequest& req) const {
    const auto header = req.headers.get("Authorization");
    if (!header || !header->starts_with("Bearer ")) return nullptr;
    auto it = sessions.find(header->substr(7));
    return it == sessions.end() ? nullptr : &it->second;
  }

  // The organization a request is about: the one it names, else the account's own.
  std::string organizationFor(const Session& s, const std::string& named) const {
    if (!named.empty() && named != "*") {
      if (s.role == 5 || named == s.organizationLabel) return named;
      return {};  // another organization: nothing of it is shown
    }
    return s.organizationLabel;
  }

  using Handler = std::function<Reply(const RecordedRequest&)>;

  // Every route goes through here: faults, the request log and the error answers, so no handler failure
  // can reach the server loop.
  void on(Kind kind, const std::string& method, const std::string& pattern, Handler handler, bool open = false) {
    server(kind).route(method, pattern, [this, kind, handler, open](const RecordedRequest& req) {
      Serving serving(*this, kind);
      Reply reply;
      try {
        ++requestCount;
        if (!open && !session(req)) {
          reply = failure(401, "not logged in");
        } else if (opt.failEvery > 0 && requestCount % static_cast<std::uint64_t>(opt.failEvery) == 0) {
          reply = failure(500, "demo fault: every " + std::to_string(opt.failEvery) + "th request fails");
        } else {
          reply = handler(req);
        }
      } catch (const BadBody& e) {
        reply = failure(400, e.what(), {{"path", e.path}});
      } catch (const std::exception& e) {
        reply = failure(500, e.what());
      }
      log(std::string(kindName(kind)) + " " + req.method + " " + req.path + " " + std::to_string(reply.status));
      if (opt.delay.count() > 0) reply.delay = opt.delay;
      return reply;
    });
  }

  void fallback(Kind kind) {
    // Added first, so every other route wins over it.
    server(kind).route("*", "*", [this, kind](const RecordedRequest& req) {
      log(std::string(kindName(kind)) + " unknown route: " + req.method + " " + req.path);
      return failure(404, "no such route: " + req.method + " " + req.path);
    });
  }

  // The kiosk organization's kiosk account. The maker's own organization holds none in the fixture: a new
  // machine's account is made there, as the maker's staff do before a kiosk is provisioned.
  void chooseKioskAccount() {
    for (const auto& u : state.users)
      if (u.role == 0 && u.organizationLabel == opt.kioskOrganization) kioskAccountOid = u.oid;
    if (!kioskAccountOid.empty() || !state.organization(opt.kioskOrganization)) return;
    const std::string name = "kiosk@" + opt.kioskOrganization + ".demo.example";
    state.users.push_back(DemoUser{state.newOid("user"), name, "Kiosk", "Karvo", 0, opt.kioskOrganization, 1, {}});
    kioskAccountOid = state.users.back().oid;
    log("kiosk account " + name + " made in " + opt.kioskOrganization);
  }

  // ---- answers shared by the core instances ----

  Reply authenticate(Kind kind, const RecordedRequest& req) {
    const auto body = readBody<ulvicore::UserAuthenticateRequest>(req);
    std::string name = body.username;
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    const DemoUser* user = state.user(name);
    const bool orgOk = user && (body.organizationLabel.empty() || body.organizationLabel == "*" ||
                                body.organizationLabel == user->organizationLabel || user->role == 5);
    const std::string& expected = user && !user->password.empty() ? user->password : opt.password;
    if (!user || body.password != expected || !orgOk) return failure(401, "wrong user name or password");
    return sessionAnswer(kind, *user);
  }

  // A new session of `user`, answered as a login is.
  Reply sessionAnswer(Kind kind, const DemoUser& account) {
    const DemoUser* user = &account;
    const std::string jwt = fakeJwt(user->oid, now());
    sessions[jwt] = Session{user->username, user->organizationLabel, user->role};
    ulvicore::UserAuthenticateAnswer answer;
    answer.oid = user->oid;
    answer.jwt = jwt;
    answer.expiresAt = ulvi::wire::formatDateTime(utc(now() + 12 * 60 * kMinute));
    answer.username = user->username;
    answer.role = user->role;
    answer.needNewPassword = false;
    answer.organizationLabel = user->organizationLabel;
    answer.firstName = user->firstName;
    answer.lastName = user->lastName;
    answer.rights = user->coreRights;
    answer.needstwofactor = false;
    answer.affinity = kindName(kind);
    return record(ulvicore::ULVIResponseUserAuthenticateAnswer{.data = answer, .status = 200, .message = "OK"});
  }

  // The account's password, one for every instance as its login is: the current one must be given, unless
  // this same change already reached another instance (a client sends it to each server holding the account).
  Reply changePassword(Kind kind, const RecordedRequest& req) {
    const auto body = readBody<ulvicore::UpdatePasswordRequest>(req);
    const DemoUser* known = userOf(req);
    DemoUser* user = known ? state.userByOid(known->oid) : nullptr;
    if (!user) return failure(401, "not logged in");
    if (body.password.empty()) return failure(400, "the new password is empty");
    const std::string current = user->password.empty() ? opt.password : user->password;
    if (body.oldPassword != current && body.password != current) return failure(400, "the current password is wrong");
    user->password = body.password;
    log(std::string(kindName(kind)) + " password changed for " + user->username);
    if (kind == Kind::openapi) return Reply::json(Json{{"status", 200}, {"data", true}}.dump());
    return record(ulvicore::ULVIResponseBoolean{.data = true, .status = 200});
  }

  const DemoUser* userOf(const RecordedRequest& req) {
    const Session* s = session(req);
    return s ? state.user(s->username) : nullptr;
  }

  std::string streamToken(const std::string& organizationLabel, bool kiosk, Kind kind,
                          const std::string& username = std::string()) {
    const std::string token = "st-" + planted("stream_token", base::sys::randomHex(16));
    tickets[token] = Ticket{organizationLabel, kiosk, kind, username};
    return token;
  }

  // One message on every core stream a person opened (none of a kiosk's).
  void publishToUser(const std::string& username, const Json& message) {
    if (username.empty()) return;
    std::erase_if(subscribers, [](const Subscriber& s) { return !s.stream->open(); });
    std::string reached;
    for (auto& sub : subscribers)
      if (sub.ticket.username == username && !sub.ticket.kiosk && sub.ticket.kind != Kind::openapi) {
        send(sub, message);
        reached += std::string(reached.empty() ? "" : ", ") + kindName(sub.ticket.kind);
      }
    log(message.value("type", "") + " to " + username + " on the core streams: " + reached);
  }

  void openStream(Kind kind, const RecordedRequest& req, std::shared_ptr<ServerStream> stream) {
    const auto it = tickets.find(lastSegment(req.path));
    if (it == tickets.end() || it->second.kind != kind) {
      log(std::string(kindName(kind)) + " stream with an unknown token refused");
      stream->close();
      return;
    }
    Serving serving(*this, kind);
    Ticket ticket = it->second;
    tickets.erase(it);  // one stream per token
    log(std::string(kindName(kind)) + " stream opened for " + ticket.organizationLabel +
        (ticket.kiosk ? " (kiosk)" : ""));
    subscribers.push_back(Subscriber{std::move(stream), ticket, now(), std::nullopt});
    send(subscribers.back(), Json{{"type", "idle"}});
    if (supportRelay && !ticket.kiosk && ticket.kind != Kind::openapi)
      for (const auto& event : supportRelay->unclaimedOpens(ticket.username)) send(subscribers.back(), event);
  }

  // The one stream writer, where the stream faults act.
  void send(Subscriber& sub, const Json& message) {
    ServerStream& stream = *sub.stream;
    const Kind kind = sub.ticket.kind;
    const std::string frame = "data: " + message.dump() + "\n\n";
    const bool keepAlive = message.value("type", "") == "idle";
    if (active(FaultKind::streamSilent, kind)) return;
    if (active(FaultKind::streamDropMidEvent, kind)) {
      stream.send(frame.substr(0, frame.size() / 2));
      stream.cut();
      log("fault: stream of " + sub.ticket.organizationLabel + " cut mid-event");
      return;
    }
    if (!keepAlive && active(FaultKind::streamReorder, kind)) {
      if (!sub.held) {
        sub.held = frame;
        return;
      }
      stream.send(frame);
      stream.send(*std::exchange(sub.held, std::nullopt));
      return;
    }
    stream.send(frame);
    if (!keepAlive && active(FaultKind::streamRepeat, kind)) stream.send(frame);
  }

  // Pushes what changed in a room to every stream of its organization, on the room's own server.
  void publishRoom(const DemoRoom& room) {
    const DemoOrganization* org = state.organization(room.organizationLabel);
    if (!org) return;
    std::erase_if(subscribers, [](const Subscriber& s) { return !s.stream->open(); });
    for (auto& sub : subscribers) {
      if (sub.ticket.organizationLabel != room.organizationLabel) continue;
      const bool openapiStream = sub.ticket.kind == Kind::openapi;
      if (openapiStream != (org->home == Home::openapi)) continue;
      if (openapiStream) {
        Json data = openapiRoom(state, room).toJson();
        data["organizationLabel"] = room.organizationLabel;
        send(sub, Json{{"type", "room"}, {"data", data}});
      } else {
        // The client reads a full room message as the record itself: its fields beside the envelope's.
        Json message = coreRoom(state, room).toJson();
        message["data"] = message;
        message.update(Json{{"type", "room"},
                            {"oid", room.oid},
                            {"operation", "full"},
                            {"organizationLabel", room.organizationLabel},
                            {"ucode", room.version}});
        send(sub, message);
        if (room.alertId && !sub.ticket.kiosk) {
          if (const DemoAlert* a = state.alert(*room.alertId))
            send(sub, Json{{"type", "alert"},
                           {"oid", a->id},
                           {"roomOid", room.oid},
                           {"operation", "full"},
                           {"organizationLabel", room.organizationLabel},
                           {"data", coreAlert(*a).toJson()}});
        }
      }
    }
  }

  // Pushes a change of another kind ("roomset", "user", "notificationChannel", "organization") to the core
  // streams of an organization; kiosks get only what their screens show (roomsets).
  void publishCore(const std::string& organizationLabel, const std::string& type, const std::string& oid,
                   const std::string& operation, const Json& data) {
    std::erase_if(subscribers, [](const Subscriber& s) { return !s.stream->open(); });
    for (auto& sub : subscribers) {
      if (sub.ticket.organizationLabel != organizationLabel || sub.ticket.kind == Kind::openapi) continue;
      if (sub.ticket.kiosk && type != "roomset") continue;
      Json message = {{"type", type}, {"oid", oid}, {"operation", operation}, {"organizationLabel", organizationLabel}};
      if (operation != "delete") message["data"] = data;
      send(sub, message);
    }
  }

  void publishRoomset(const DemoRoomset& rs, const std::string& operation = "full") {
    publishCore(rs.organizationLabel, "roomset", rs.oid, operation, coreRoomset(state, rs).toJson());
  }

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
  const Session* administrator(const RecordedRequest& req, const std::string& organizationLabel) const {
    const Session* s = session(req);
    if (!s || !(s->role == 4 || s->role == 5 || s->role == 11)) return nullptr;
    if (s->role != 5 && s->organizationLabel != organizationLabel) return nullptr;
    return s;
  }

  // POST /room: a room with an oid is updated (label, external id, spoken texts) and moved when its roomset
  // or position changes; without one, a new room is set up in the named roomset.
  Reply roomUpdate(const RecordedRequest& req) {
    const auto body = readBody<ulvicore::PostRoomUpdateRequest>(req);
    if (body.oid && body.roomsetOID) {
      const DemoStockUnit* unit = stock.unit(*body.roomsetOID);
      const DemoRoom* room = state.room(*body.oid);
      const std::string org = unit ? unit->organizationLabel : room ? room->organizationLabel : std::string();
      if (!org.empty() && !administrator(req, org)) return failure(403, "not allowed to change this room");
      if (auto moved = stock.moveRoom(state, *body.oid, *body.roomsetOID, body.label, now())) return stockReply(*moved);
    }
    DemoRoom* room = body.oid ? state.room(*body.oid) : nullptr;
    if (body.oid && !room) return failure(404, "no such room");
    const std::string targetSet = body.roomsetOID.value_or(room ? room->roomsetOid : std::string());
    DemoRoomset* rs = state.roomset(targetSet);
    if (!rs) return failure(404, "no such roomset");
    if (!administrator(req, rs->organizationLabel) || (room && !administrator(req, room->organizationLabel)))
      return failure(403, "not allowed to change this room");
    if (body.label && body.label->empty()) return failure(400, "a room needs a label");
    if (!room) {
      DemoRoom fresh;
      fresh.oid = state.newOid("room");
      fresh.label = body.label.value_or("Chambre");
      fresh.roomsetOid = rs->oid;
      fresh.organizationLabel = rs->organizationLabel;
      fresh.position = static_cast<std::int64_t>(rs->roomOids.size());
      fresh.condition = Condition::setup;
      fresh.serialNumber = "DEMO-NEW-" + fresh.oid;
      fresh.conditionSince = now();
      rs->roomOids.push_back(fresh.oid);
      room = &state.rooms.emplace(fresh.oid, fresh).first->second;
      log("room " + room->label + " created in " + rs->label);
    }
    if (body.label) room->label = *body.label;
    if (body.externalID) room->externalId = *body.externalID;
    const std::string from = room->roomsetOid;
    if (from != rs->oid) {
      if (!state.moveRoom(room->oid, rs->oid, body.dashboardPosition.value_or(room->position)))
        return failure(400, "a room moves within its organization only");
      if (const DemoRoomset* old = state.roomset(from)) publishRoomset(*old);
    } else if (body.dashboardPosition && *body.dashboardPosition != room->position) {
      // A reorder within the unit: the position is kept as sent (the editor counts from 1) and the unit's
      // order follows the positions, as the editor saves one room at a time.
      room->position = *body.dashboardPosition;
      std::stable_sort(rs->roomOids.begin(), rs->roomOids.end(), [this](const std::string& a, const std::string& b) {
        const DemoRoom* ra = state.room(a);
        const DemoRoom* rb = state.room(b);
        return (ra ? ra->position : 0) < (rb ? rb->position : 0);
      });
      ++rs->version;
      state.touch(*room);
      log("room " + room->label + " at position " + std::to_string(room->position) + " in " + rs->label);
    } else {
      state.touch(*room);
    }
    publishRoom(*room);
    publishRoomset(*rs);
    return record(ulvicore::ULVIResponseRoom{.data = coreRoom(state, *room), .status = 200});
  }

  // ---- the Sotra stock (demo_stock.h) ----

  // The answer, after the streams were told of the rooms and roomsets it changed.
  Reply stockReply(const DemoStock::Answer& answer) {
    for (const auto& oid : answer.changedRooms)
      if (const DemoRoom* r = state.room(oid)) publishRoom(*r);
    for (const auto& oid : answer.changedRoomsets)
      if (const DemoRoomset* rs = state.roomset(oid)) publishRoomset(*rs);
    return Reply::json(answer.body.dump(), answer.status);
  }

  void routeStock(Kind kind) {
    on(kind, "GET", "/roomset/all-for-org", [this](const RecordedRequest& req) {
      const Session* s = session(req);
      const std::string org = organizationFor(*s, queryValue(req.query, "organizationLabel"));
      if (org.empty() || !administrator(req, org)) return failure(403, "administrators only");
      return stockReply(stock.allForOrg(state, org));
    });
    on(kind, "GET", "/sotra/sensor/*/resolve", [this](const RecordedRequest& req) {
      const std::string prefix = "/sotra/sensor/", suffix = "/resolve";
      return stockReply(
          stock.resolve(state, req.path.substr(prefix.size(), req.path.size() - prefix.size() - suffix.size())));
    });
    on(kind, "POST", "/sotra/sensor/swap", [this](const RecordedRequest& req) {
      const Json body = Json::parse(req.body);
      const DemoRoom* room = state.room(body.at("roomOid").get<std::string>());
      if (room && !administrator(req, room->organizationLabel)) return failure(403, "administrators only");
      return stockReply(
          stock.swap(state, body.at("roomOid").get<std::string>(), body.at("newSerial").get<std::string>(), now()));
    });
    on(kind, "POST", "/sotra/sensor/swap-local", [this](const RecordedRequest& req) {
      const Json body = Json::parse(req.body);
      const DemoRoom* room = state.room(body.at("roomOid").get<std::string>());
      if (room && !administrator(req, room->organizationLabel)) return failure(403, "administrators only");
      return stockReply(stock.swapLocal(state, body.at("roomOid").get<std::string>(),
                                        body.at("replacementRoomOid").get<std::string>(), now()));
    });
    on(kind, "POST", "/sotra/sensor/add-from-stock", [this](const RecordedRequest& req) {
      const Json body = Json::parse(req.body);
      const DemoRoomset* rs = state.roomset(body.at("roomsetOid").get<std::string>());
      if (rs && !administrator(req, rs->organizationLabel)) return failure(403, "administrators only");
      return stockReply(stock.addFromStock(state, body.at("roomsetOid").get<std::string>(),
                                           body.at("serials").get<std::vector<std::string>>(), now()));
    });
    on(kind, "GET", "/sotra/roomset/*/pending-orders", [this](const RecordedRequest& req) {
      const std::string prefix = "/sotra/roomset/", suffix = "/pending-orders";
      return stockReply(
          stock.pendingOrders(state, req.path.substr(prefix.size(), req.path.size() - prefix.size() - suffix.size())));
    });
  }

  // ---- the onboarding projects (demo_onboarding.h) ----

  ulvicore::Organization withOnboardingProject(ulvicore::Organization org) const {
    const auto it = state.onboardingProjects.find(org.organizationLabel.value_or(""));
    if (it != state.onboardingProjects.end())
      org.onboardingProject = ulvicore::OnboardingProjectDto::fromJson(Json::parse(it->second));
    return org;
  }

  void routeOnboarding(Kind kind) {
    static const std::string prefix = "/api/onboarding-project/";
    // Everybody of the organization reads its project (the kiosk's set-up reminder); administrators write it.
    on(kind, "GET", prefix + "*", [this](const RecordedRequest& req) {
      const std::string org = organizationFor(*session(req), req.path.substr(prefix.size()));
      if (org.empty() || !state.organization(org)) return failure(403, "not an organization of this account");
      const auto it = state.onboardingProjects.find(org);
      if (it == state.onboardingProjects.end()) return Reply::text("", 204);
      return Reply::json(it->second);
    });
    on(kind, "PUT", prefix + "*", [this](const RecordedRequest& req) {
      const std::string org = req.path.substr(prefix.size());
      const Session* s = administrator(req, org);
      if (!s || !state.organization(org)) return failure(403, "administrators only");
      const auto it = state.onboardingProjects.find(org);
      std::string stored;
      try {
        stored = storedOnboardingProject(org, it == state.onboardingProjects.end() ? "" : it->second, req.body,
                                         s->username, now());
      } catch (const std::invalid_argument& e) {
        return failure(400, e.what());
      }
      state.onboardingProjects[org] = stored;
      log("onboarding project of " + org + " saved: " + Json::parse(stored).value("Phase", std::string()));
      publishCore(org, "onboarding:project_updated", org, "updated", Json{{"organizationLabel", org}});
      return Reply::json(stored);
    });
  }

  // ---- the Wi-Fi configurations (demo_network.h) ----

  Reply networkReply(const DemoNetwork::Answer& answer) { return Reply::json(answer.body.dump(), answer.status); }

  static Json jsonBody(const RecordedRequest& req) {
    try {
      return Json::parse(req.body.empty() ? std::string("{}") : req.body);
    } catch (const std::exception&) {
      return Json();
    }
  }

  void routeNetwork(Kind kind) {
    on(kind, "GET", "/customization/*", [this](const RecordedRequest& req) {
      network.ensureSeeded(state);
      const std::string org = organizationFor(*session(req), lastSegment(req.path));
      if (org.empty() || !administrator(req, org)) return failure(403, "administrators only");
      return networkReply(network.list(state, org, now()));
    });
    auto write = [this](const RecordedRequest& req, bool create) {
      network.ensureSeeded(state);
      const Json body = jsonBody(req);
      const std::string org = create ? (body.is_object() ? body.value("organizationLabel", std::string()) : "")
                                     : network.organizationOf(body.is_object() ? body.value("oid", std::string()) : "");
      if (!org.empty() && !administrator(req, org)) return failure(403, "administrators only");
      const DemoUser* user = state.user(session(req)->username);
      Reply r = networkReply(network.write(state, body, create, user ? user->oid : "", now()));
      log(std::string("customization ") + (create ? "created" : "updated") + " in " + org + ": " +
          std::to_string(r.status));
      return r;
    };
    on(kind, "PUT", "/customization", [write](const RecordedRequest& req) { return write(req, true); });
    on(kind, "POST", "/customization", [write](const RecordedRequest& req) { return write(req, false); });
    on(kind, "DELETE", "/customization/*", [this](const RecordedRequest& req) {
      network.ensureSeeded(state);
      const std::string org = network.organizationOf(lastSegment(req.path));
      if (!org.empty() && !administrator(req, org)) return failure(403, "administrators only");
      return networkReply(network.remove(lastSegment(req.path)));
    });
    on(kind, "PUT", "/customization/request", [this](const RecordedRequest& req) {
      network.ensureSeeded(state);
      const Json body = jsonBody(req);
      const std::string org =
          network.organizationOf(body.is_object() ? body.value("CustomizationId", std::string()) : "");
      if (!org.empty() && !administrator(req, org)) return failure(403, "administrators only");
      return networkReply(network.request(state, body, now()));
    });
    on(kind, "POST", "/customization/implementation/*/retry", [this](const RecordedRequest& req) {
      network.ensureSeeded(state);
      const std::string prefix = "/customization/implementation/", suffix = "/retry";
      return networkReply(
          network.retry(req.path.substr(prefix.size(), req.path.size() - prefix.size() - suffix.size()), now()));
    });
    on(kind, "POST", "/customization/implementation/*/applied", [this](const RecordedRequest& req) {
      network.ensureSeeded(state);
      const std::string prefix = "/customization/implementation/", suffix = "/applied";
      return networkReply(network.applied(
          req.path.substr(prefix.size(), req.path.size() - prefix.size() - suffix.size()), jsonBody(req), now()));
    });
    on(kind, "GET", "/admin/entities/enriched/rooms", [this](const RecordedRequest& req) {
      const std::string org = organizationFor(*session(req), queryValue(req.query, "organizationLabel"));
      if (org.empty() || !administrator(req, org)) return failure(403, "administrators only");
      return networkReply(network.enrichedRooms(state, org));
    });
    on(kind, "POST", "/room/*/bcmd", [this](const RecordedRequest& req) {
      const std::string prefix = "/room/", suffix = "/bcmd";
      const std::string oid = req.path.substr(prefix.size(), req.path.size() - prefix.size() - suffix.size());
      const DemoRoom* room = state.room(oid);
      if (room && !administrator(req, room->organizationLabel)) return failure(403, "administrators only");
      const Json body = jsonBody(req);
      const std::string command = body.is_object() ? body.value("command", std::string()) : std::string();
      return networkReply(network.bashCommand(state, oid, now(), command));
    });
    // The sensor's recorded health and Wi-Fi scans (demo_sensor_history).
    for (const bool health : {true, false}) {
      on(kind, "POST", health ? "/room/*/health-history" : "/room/*/wifi-history",
         [this, health](const RecordedRequest& req) {
           const std::string prefix = "/room/", suffix = health ? "/health-history" : "/wifi-history";
           const std::string oid = req.path.substr(prefix.size(), req.path.size() - prefix.size() - suffix.size());
           const DemoRoom* room = state.room(oid);
           if (!room) return failure(404, "no such room");
           if (!administrator(req, room->organizationLabel)) return failure(403, "administrators only");
           const Json body = jsonBody(req);
           const auto since = ulvi::wire::parseDateTime(body.is_object() ? body.value("sinceUtc", std::string()) : "");
           if (!since) return failure(400, "sinceUtc expected");
           const std::int64_t max =
               body.is_object() && body.contains("maxEntries") && body["maxEntries"].is_number_integer()
                   ? body["maxEntries"].get<std::int64_t>()
                   : 500;
           const std::string host = room->externalId.empty() ? "ext-" + room->serialNumber : room->externalId;
           const Json answer = health ? demoHealthHistory(host, since->micros, now(), max)
                                      : demoWifiHistory(host, demoSensorSsid(*room), since->micros, now(), max);
           return Reply::json(answer.dump(), 200);
         });
    }
    for (const bool up : {true, false}) {
      on(kind, "POST", up ? "/room/*/wifi-up" : "/room/*/wifi-delete", [this, up](const RecordedRequest& req) {
        const std::string prefix = "/room/", suffix = up ? "/wifi-up" : "/wifi-delete";
        const std::string oid = req.path.substr(prefix.size(), req.path.size() - prefix.size() - suffix.size());
        const DemoRoom* room = state.room(oid);
        if (room && !administrator(req, room->organizationLabel)) return failure(403, "administrators only");
        network.ensureSeeded(state);
        return networkReply(demoWifiAction(state, network, oid, jsonBody(req), up, now()));
      });
    }
  }

  // PUT /roomset creates, POST /roomset renames or changes the features; DELETE only an empty one.
  Reply roomsetWrite(const RecordedRequest& req, bool create) {
    const auto body = readBody<ulvicore::PutRoomsetCreateRequest>(req);
    if (create) {
      const std::string org = body.organizationLabel.value_or(session(req)->organizationLabel);
      if (!administrator(req, org) || !state.organization(org)) return failure(403, "not allowed in this organization");
      if (body.label.value_or("").empty()) return failure(400, "a roomset needs a label");
      state.roomsets.push_back(DemoRoomset{state.newOid("rs"), *body.label, org, {}, 1, body.timezone});
      publishRoomset(state.roomsets.back());
      log("roomset " + *body.label + " created in " + org);
      return record(ulvicore::ULVIResponseRoomset{.data = coreRoomset(state, state.roomsets.back()), .status = 200});
    }
    DemoRoomset* rs = body.oid ? state.roomset(*body.oid) : nullptr;
    if (!rs) return failure(404, "no such roomset");
    if (!administrator(req, rs->organizationLabel)) return failure(403, "not allowed to change this roomset");
    if (body.label) {
      if (body.label->empty()) return failure(400, "a roomset needs a label");
      rs->label = *body.label;
    }
    keepRoomsetSettings(*rs, body);
    if (body.authorizedUserOIDList) {
      if (auto refused = writeCoreRights(*rs, *body.authorizedUserOIDList)) return *refused;
    }
    ++rs->version;
    publishRoomset(*rs);
    return record(ulvicore::ULVIResponseRoomset{.data = coreRoomset(state, *rs), .status = 200});
  }

  // A core roomset's rights: the people listed (users of its own organization only), the users' rights kept in
  // step (their records change with them).
  std::optional<Reply> writeCoreRights(DemoRoomset& rs, const std::vector<std::string>& listed) {
    std::vector<std::string> people;
    for (const auto& oid : listed) {
      const DemoUser* u = state.userByOid(oid);
      if (!u || u->organizationLabel != rs.organizationLabel) return failure(400, "no such user: " + oid);
      if (!u->notificationUser) people.push_back(oid);
    }
    std::vector<std::string> before;
    for (const auto& u : state.users)
      if (state.personHasRights(rs, u)) before.push_back(u.oid);
    rs.personsWithRights = people;
    state.syncCoreRights(rs.organizationLabel);
    log("roomset " + rs.label + " rights: " + std::to_string(people.size()) + " users");
    for (const auto& oid : before)
      if (std::find(people.begin(), people.end(), oid) == people.end()) changedUser(oid);
    for (const auto& oid : people)
      if (std::find(before.begin(), before.end(), oid) == before.end()) changedUser(oid);
    return std::nullopt;
  }

  void changedUser(const std::string& oid) {
    DemoUser* u = state.userByOid(oid);
    if (!u) return;
    ++u->version;
    publishCore(u->organizationLabel, "user", u->oid, "full", coreUser(*u).toJson());
  }

  // The open API's PUT and POST /roomset: the same rules, the roomset record as the answer.
  Reply openapiRoomsetWrite(const RecordedRequest& req, bool create) {
    const auto body = readBody<openapi::PutRoomsetCreateRequest>(req);
    DemoRoomset* rs = nullptr;
    if (create) {
      const std::string org = body.organizationLabel.value_or(session(req)->organizationLabel);
      if (!administrator(req, org) || !state.organization(org)) return failure(403, "not allowed in this organization");
      if (body.label.value_or("").empty()) return failure(400, "a roomset needs a label");
      state.roomsets.push_back(DemoRoomset{state.newOid("rs"), *body.label, org, {}, 1, body.timezone});
      rs = &state.roomsets.back();
      log("roomset " + *body.label + " created in " + org);
    } else {
      rs = body.oid ? state.roomset(*body.oid) : nullptr;
      if (!rs) return failure(404, "no such roomset");
      if (!administrator(req, rs->organizationLabel)) return failure(403, "not allowed to change this roomset");
      if (body.label && body.label->empty()) return failure(400, "a roomset needs a label");
      // Its rights (the users it lists): only users of the roomset's own organization may be listed; the
      // notification users listed are kept (the demo never takes a person's rights away).
      if (body.authorizedUserOIDList) {
        for (const auto& oid : *body.authorizedUserOIDList) {
          const DemoUser* u = state.userByOid(oid);
          if (!u || u->organizationLabel != rs->organizationLabel) return failure(400, "no such user: " + oid);
        }
        rs->authorizedUsers.clear();
        for (const auto& oid : *body.authorizedUserOIDList)
          if (state.userByOid(oid)->notificationUser) rs->authorizedUsers.push_back(oid);
        log("roomset " + rs->label + " rights: " + std::to_string(rs->authorizedUsers.size()) + " users");
      }
      if (body.label) rs->label = *body.label;
      keepRoomsetSettings(*rs, body);
      ++rs->version;
    }
    return Reply::json(Json{{"status", 200}, {"data", openapiRoomset(state, *rs).toJson()}}.dump());
  }

  Reply roomsetDelete(const RecordedRequest& req) {
    DemoRoomset* rs = state.roomset(lastSegment(req.path));
    if (!rs) return failure(404, "no such roomset");
    if (!administrator(req, rs->organizationLabel)) return failure(403, "not allowed to change this roomset");
    if (!rs->roomOids.empty()) return failure(409, "the roomset still holds rooms");
    const DemoRoomset gone = *rs;
    std::erase_if(state.roomsets, [&](const DemoRoomset& r) { return r.oid == gone.oid; });
    publishCore(gone.organizationLabel, "roomset", gone.oid, "delete", Json());
    return record(ulvicore::ULVIResponseBoolean{.data = true, .status = 200});
  }

  // POST /user: with an oid, an update of the account (names, role, and a move to another organization,
  // which only the maker's staff may make: that is how a kiosk is moved); without one, a new account.
  Reply userUpdate(const RecordedRequest& req) {
    const auto body = readBody<ulvicore::UserUpdateRequest>(req);
    const Session& s = *session(req);
    DemoUser* user = body.oid ? state.userByOid(*body.oid) : nullptr;
    if (body.oid && !user) return failure(404, "no such user");
    if (!user) {
      const std::string org = body.organizationLabel.value_or(s.organizationLabel);
      if (!administrator(req, org)) return failure(403, "not allowed to add users here");
      std::string name = body.email.value_or(body.username.value_or(""));
      std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
      if (name.find('@') == std::string::npos) return failure(400, "not an e-mail address");
      if (state.user(name)) return failure(409, "this address already has an account");
      state.users.push_back(DemoUser{state.newOid("user"), name, body.firstName.value_or(""),
                                     body.lastName.value_or(""), static_cast<int>(body.role.value_or(2)), org, 1,
                                     body.password.value_or("")});
      user = &state.users.back();
      log("user " + name + " created in " + org);
    } else {
      const bool self = user->username == s.username;
      if (!self && !administrator(req, user->organizationLabel)) return failure(403, "not allowed to change this user");
      // The maker's administrators' accounts, and their role, are the maker's own to change.
      if (s.role != 5 && !self && (user->role == 5 || body.role == 5))
        return failure(403, "only the maker's staff change a maker administrator");
      if (body.organizationLabel && *body.organizationLabel != user->organizationLabel) {
        if (s.role != 5) return failure(403, "only the maker's staff move accounts between organizations");
        if (!state.organization(*body.organizationLabel)) return failure(404, "no such organization");
        log("user " + user->username + " moved from " + user->organizationLabel + " to " + *body.organizationLabel);
        publishCore(user->organizationLabel, "user", user->oid, "delete", Json());
        user->organizationLabel = *body.organizationLabel;
        for (auto& [token, held] : sessions)
          if (held.username == user->username) held.organizationLabel = user->organizationLabel;
      }
      if (body.role && !self) user->role = static_cast<int>(*body.role);
      if (body.firstName) user->firstName = *body.firstName;
      if (body.lastName) user->lastName = *body.lastName;
      if (body.password && !body.password->empty()) user->password = *body.password;
      if (body.config) {
        if (body.config->preferredLanguage) user->preferredLanguage = *body.config->preferredLanguage;
        if (body.config->receiveWeeklyReport) user->receiveWeeklyReport = *body.config->receiveWeeklyReport;
        if (body.config->receiveMonthlyReport) user->receiveMonthlyReport = *body.config->receiveMonthlyReport;
      }
      ++user->version;
    }
    publishCore(user->organizationLabel, "user", user->oid, "full", coreUser(*user).toJson());
    return record(ulvicore::ULVIResponseUser{.data = coreUser(*user), .status = 200});
  }

  Reply userDelete(const RecordedRequest& req) {
    DemoUser* user = state.userByOid(lastSegment(req.path));
    if (!user) return failure(404, "no such user");
    if (!administrator(req, user->organizationLabel) || user->username == session(req)->username)
      return failure(403, "not allowed to delete this user");
    const DemoUser gone = *user;
    std::erase_if(state.users, [&](const DemoUser& u) { return u.oid == gone.oid; });
    std::erase_if(sessions, [&](const auto& entry) { return entry.second.username == gone.username; });
    publishCore(gone.organizationLabel, "user", gone.oid, "delete", Json());
    return record(ulvicore::ULVIResponseBoolean{.data = true, .status = 200});
  }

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
  Reply channelWrite(const RecordedRequest& req, bool create) {
    DemoChannel* c = nullptr;
    if (create) {
      const auto body = readBody<ulvicore::NotificationChannelCreateRequest>(req);
      const std::string org = body.organizationLabel.value_or(session(req)->organizationLabel);
      if (!administrator(req, org)) return failure(403, "not allowed in this organization");
      if (body.label.empty()) return failure(400, "a channel needs a label");
      state.channels.push_back(DemoChannel{state.newUuid(), org, 0, "", "", true, "", 1});
      c = &state.channels.back();
      applyChannel(*c, body);
    } else {
      const auto body = readBody<ulvicore::NotificationChannelModel>(req);
      c = body.id ? state.channel(*body.id) : nullptr;
      if (!c) return failure(404, "no such channel");
      if (!administrator(req, c->organizationLabel)) return failure(403, "not allowed to change this channel");
      if (body.label.empty()) return failure(400, "a channel needs a label");
      applyChannel(*c, body);
      ++c->version;
    }
    const auto dto = coreChannel(*c, now());
    publishCore(c->organizationLabel, "notificationChannel", c->oid, "full", dto.toJson());
    return record(ulvicore::ULVIResponseNotificationChannelDto{.data = dto, .status = 200});
  }

  Reply channelDelete(const RecordedRequest& req) {
    DemoChannel* c = state.channel(lastSegment(req.path));
    if (!c) return failure(404, "no such channel");
    if (!administrator(req, c->organizationLabel)) return failure(403, "not allowed to change this channel");
    const DemoChannel gone = *c;
    std::erase_if(state.channels, [&](const DemoChannel& x) { return x.oid == gone.oid; });
    publishCore(gone.organizationLabel, "notificationChannel", gone.oid, "delete", Json());
    return record(ulvicore::ULVIResponseBoolean{.data = true, .status = 200});
  }

  Reply corePoll(const RecordedRequest& req, Kind kind) {
    const auto body = readBody<ulvicore::ShortPollRequest>(req);
    const std::string org = organizationFor(*session(req), body.organizationLabel.value_or(""));
    Json list = Json::array();
    const DemoOrganization* o = state.organization(org);
    if (o && o->home == Home::core)
      for (const DemoRoomset* rs : state.roomsetsOf(org)) list.push_back(coreRoomset(state, *rs).toJson());
    if (active(FaultKind::mistypedValues, kind)) {
      if (!list.empty() && !list[0]["roomList"].empty())
        list[0]["roomList"][0]["sensor"]["settings"]["enableBedExitDetection"] = 1;
      if (list.size() > 1) list[1]["featureFallEnabled"] = 1;
    }
    return Reply::json(Json{{"status", 200}, {"data", {{"roomsetList", list}}}}.dump());
  }

  Reply coreAlerts(const RecordedRequest& req) {
    const auto body = readBody<ulvicore::NgAlertsRequest>(req);
    const std::string org = organizationFor(*session(req), body.org);
    const auto since = ulvi::wire::parseDateTime(body.since);
    const auto to = ulvi::wire::parseDateTime(body.to);
    const auto rows = state.alertsOf(org, since ? since->micros : 0, to ? to->micros : now() + 24 * 60 * kMinute);
    const std::int64_t perPage = std::clamp<std::int64_t>(body.perPage, 1, 500);
    const std::int64_t page = std::max<std::int64_t>(body.page, 1);
    ulvicore::NgAlertsResponse answer;
    ulvicore::NgStatistics stats{.totalCount = static_cast<std::int64_t>(rows.size()), .fallCount = 0};
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (rows[i]->type == 5) ++*stats.fallCount;
      if (static_cast<std::int64_t>(i) >= (page - 1) * perPage && static_cast<std::int64_t>(i) < page * perPage)
        answer.alerts.push_back(coreAlertRow(state, *rows[i]));
    }
    const auto total = static_cast<std::int64_t>(rows.size());
    const std::int64_t pages = (total + perPage - 1) / perPage;
    answer.pagination = ulvicore::NgPaginationInfo{.page = page,
                                                   .perPage = perPage,
                                                   .totalCount = total,
                                                   .totalPages = pages,
                                                   .hasNextPage = page<pages, .hasPrevPage = page> 1};
    answer.filters = ulvicore::NgFiltersInfo{.org = org, .since = body.since, .to = body.to};
    answer.statistics = stats;
    answer.compact = false;
    Json out = ulvicore::ULVIResponseNgAlertsResponse{.data = answer, .status = 200}.toJson();
    addCoreGroupedAlerts(out, state);
    addCurationMarks(out, state);
    return Reply::json(out.dump());
  }

  // Hides or groups alerts by identifier, keeping the marks for the next alert list answers.
  Reply curate(const RecordedRequest& req, bool hide) {
    Json body;
    try {
      body = Json::parse(req.body.empty() ? std::string("{}") : req.body);
    } catch (const std::exception& e) {
      throw BadBody(std::string("body is not JSON: ") + e.what(), "");
    }
    try {
      const Json data = hide ? curationHide(state, body, session(req)->username, now()) : curationGroup(state, body);
      return Reply::json(Json{{"status", 200}, {"data", data}}.dump());
    } catch (const std::invalid_argument& e) {
      throw BadBody(e.what(), "alertIds");
    }
  }

  // A write about a room: found, in an organization the account may change, on this server generation.
  DemoRoom* writableRoom(const RecordedRequest& req, Home home) {
    DemoRoom* room = state.room(segment(req.path, 1));
    if (!room) return nullptr;
    const Session* s = session(req);
    const DemoOrganization* org = state.organization(room->organizationLabel);
    if (!org || org->home != home) return nullptr;
    if (s->role != 5 && s->organizationLabel != room->organizationLabel) return nullptr;
    return room;
  }

  Reply takeInCharge(const RecordedRequest& req, Home home) {
    if (home == Home::core) (void)readBody<ulvicore::PostTakeChargeRequest>(req);
    DemoRoom* room = writableRoom(req, home);
    if (!room) return failure(404, "no such room");
    const Session* s = session(req);
    if (!state.takeInCharge(room->oid, s->username, now())) return failure(409, "the room has no open alert");
    log("take-in-charge of " + room->label + " (" + room->organizationLabel + ") by " + s->username);
    publishRoom(*room);
    if (home == Home::openapi) return Reply::json(Json{{"status", 200}, {"data", true}}.dump());
    ulvicore::TakeChargeResponse answer;
    answer.outcome = true;
    answer.beginHandlingData = ulvicore::BeginHandling{.beginHandlingAt = utc(now()), .beginHandlingdBy = s->username};
    return record(ulvicore::ULVIResponseTakeChargeResponse{.data = answer, .status = 200});
  }

  Reply snooze(const RecordedRequest& req, bool snoozed) {
    DemoRoom* room = writableRoom(req, Home::core);
    if (!room) return failure(404, "no such room");
    const bool changed = state.setSnoozed(room->oid, snoozed);
    if (changed) publishRoom(*room);
    return record(ulvicore::ULVIResponseBoolean{.data = changed, .status = 200});
  }

  Reply detection(const RecordedRequest& req, Home home, bool DemoRoom::*flag, bool value) {
    DemoRoom* room = writableRoom(req, home);
    if (!room) return failure(404, "no such room");
    room->*flag = value;
    state.touch(*room);
    publishRoom(*room);
    if (home == Home::openapi) return Reply::json(Json{{"status", 200}, {"data", true}}.dump());
    return record(ulvicore::ULVIResponseBoolean{.data = true, .status = 200});
  }

  // A schedule saved for one detection: the room's settings hold it from then on, as the next poll shows.
  Reply saveSchedule(const RecordedRequest& req, std::string DemoRoom::*content, std::int64_t DemoRoom::*threshold) {
    std::string text;
    std::optional<std::int64_t> limit;
    if (threshold) {
      const auto body = readBody<ulvicore::PostTimeRangesAndThresholdRequest>(req);
      text = body.scheduleBuilderContent;
      limit = body.longTermMissingDurationThreshold;
    } else {
      text = readBody<ulvicore::PostScheduleRequest>(req).scheduleBuilderContent;
    }
    if (!text.empty() && !base::json::tryParseJsonLenient(text)) return failure(400, "schedule content is not JSON");
    DemoRoom* room = writableRoom(req, Home::core);
    if (!room) return failure(404, "no such room");
    room->*content = text;
    if (limit) room->*threshold = *limit;
    state.touch(*room);
    publishRoom(*room);
    return record(ulvicore::ULVIResponseBoolean{.data = true, .status = 200});
  }

  Reply openapiSchedule(const RecordedRequest& req) {
    const auto body = readBody<openapi::PostScheduleRequest>(req);
    DemoRoom* room = writableRoom(req, Home::openapi);
    if (!room) return failure(404, "no such room");
    room->openapiBedExitRanges = body.toJson()["bedExitTimeRanges"].dump();
    state.touch(*room);
    publishRoom(*room);
    return Reply::json(Json{{"status", 200}, {"data", true}}.dump());
  }

  // The sensor's view of the room as its condition stands; an offline sensor cannot send one.
  Reply preview(const RecordedRequest& req, Home home) {
    DemoRoom* room = writableRoom(req, home);
    if (!room) return failure(404, "no such room");
    if (room->condition == Condition::offline) return failure(503, "the sensor is offline");
    const Json data = {{"binary", base::crypto::base64Encode(previewJpeg(room->condition))}, {"mime", "image/jpeg"}};
    return Reply::json(Json{{"status", 200}, {"data", data}}.dump());
  }

  // A sensor's calibration: the body kept as sent, the room's calibrated date and name set and pushed.
  Reply calibrate(const RecordedRequest& req) {
    DemoRoom* room = writableRoom(req, Home::core);
    if (!room) return failure(404, "no such room");
    const auto body = base::json::tryParseJsonLenient(req.body);
    if (!body || !body->is_object()) return failure(400, "a calibration is a JSON object");
    room->calibrationBody = req.body;
    room->calibratedAt = now();
    const Session* s = session(req);
    room->calibratedBy = s ? s->username : std::string();
    state.touch(*room);
    publishRoom(*room);
    log("room " + room->label + " calibrated");
    return record(ulvicore::ULVIResponseBoolean{.data = true, .status = 200});
  }

  // The environment type of a room's sensor, as the calibration dialog sets it.
  Reply setEnvironment(const RecordedRequest& req) {
    DemoRoom* room = state.room(segment(req.path, 4));
    if (!room) return failure(404, "no such room");
    if (!administrator(req, room->organizationLabel)) return failure(403, "administrators only");
    const auto body = base::json::tryParseJsonLenient(req.body);
    if (!body || !body->is_object() || !body->contains("sensorSettingsEnvironmentType") ||
        !(*body)["sensorSettingsEnvironmentType"].is_string())
      return failure(400, "sensorSettingsEnvironmentType is required");
    room->environmentType = (*body)["sensorSettingsEnvironmentType"].get<std::string>();
    state.touch(*room);
    publishRoom(*room);
    log("room " + room->label + " environment " + room->environmentType);
    return Reply::json(Json{{"status", 200}, {"data", {{"oid", room->oid}}}}.dump());
  }

  // The alerts the statistics count: an organization's between two instants, narrowed by the filter.
  std::vector<const DemoAlert*> statisticsRows(const std::string& org, std::optional<ulvi::wire::DateTime> from,
                                               std::optional<ulvi::wire::DateTime> to,
                                               const ulvicore::AlertFilter* filter) {
    const std::int64_t since = from ? from->micros : now() - 30LL * 24 * 60 * kMinute;
    auto rows = state.alertsOf(org, since, to ? to->micros : now());
    if (!filter) return rows;
    auto shown = [&](const DemoAlert& a) {
      auto on = [](const std::optional<bool>& flag) { return flag.value_or(true); };
      if (a.type == 5 && !on(filter->showFall)) return false;
      if (a.type == 4 && !on(filter->showBedExit)) return false;
      if (a.type == 7 && !on(filter->showLTM)) return false;
      if (a.type == 11 && !on(filter->showNBR)) return false;
      if (!a.trueAlert && !on(filter->showFA)) return false;
      auto listed = [](const std::optional<std::vector<std::string>>& list, const std::string& v) {
        return !list || list->empty() || std::find(list->begin(), list->end(), v) != list->end();
      };
      return listed(filter->roomFilterValues, a.roomOid) && listed(filter->roomSetFilterValues, a.roomsetOid);
    };
    std::erase_if(rows, [&](const DemoAlert* a) { return !shown(*a); });
    return rows;
  }

  // The notification events of an organization's alerts in the window: per alert a call (ringing, in
  // progress, then completed) and one more channel in turn (SMS, e-mail, webhook, alert script); the open
  // API offers calls and SMS only. Filtered by type and recipient text, newest first, pages of `limit`.
  Reply notificationEvents(const RecordedRequest& req, bool openApi) {
    const Json body = Json::parse(req.body);
    const auto text = [&body](const char* key) {
      const auto it = body.find(key);
      return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    const std::string org = organizationFor(*session(req), text("organizationLabel"));
    if (org.empty()) return failure(403, "not an organization of this account");
    const auto from = ulvi::wire::parseDateTime(text("dateFrom"));
    const auto to = ulvi::wire::parseDateTime(text("dateTo"));
    const std::string type = text("notificationType");
    std::string search = text("recipient");
    std::transform(search.begin(), search.end(), search.begin(), [](unsigned char c) { return std::tolower(c); });
    const std::int64_t limit = std::clamp<std::int64_t>(body.value("limit", std::int64_t{50}), 1, 200);
    const std::int64_t page = std::max<std::int64_t>(body.value("page", std::int64_t{1}), 1);
    static constexpr const char* kOthers[] = {"TwilioSMS", "Email", "Webhook", "AlertScript"};
    std::vector<Json> rows;
    int n = 0;
    for (const DemoAlert* a : state.alertsOf(org, from ? from->micros : 0, to ? to->micros : now())) {
      const DemoRoom* room = state.room(a->roomOid);
      const DemoRoomset* roomset = state.roomset(a->roomsetOid);
      const std::string other = openApi ? "TwilioSMS" : kOthers[n % 4];
      ++n;
      for (const std::string& channel : {std::string("TwilioCall"), other}) {
        const int carer = n % 3 + 1;
        const std::string recipient = channel == "Email"     ? "carer" + std::to_string(carer) + "@" + org + ".example"
                                      : channel == "Webhook" ? "https://hooks." + org + ".example/alerts"
                                      : channel == "AlertScript" ? "alert-script"
                                                                 : "+32 470 00 00 0" + std::to_string(carer);
        if (!type.empty() && type != channel) continue;
        std::string lower = recipient;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        if (!search.empty() && lower.find(search) == std::string::npos) continue;
        const auto at = [&](std::int64_t seconds) {
          return ulvi::wire::formatDateTime({.micros = a->createdAt + seconds * 1'000'000, .utc = true});
        };
        Json events = Json::array();
        if (channel == "TwilioCall") {
          events.push_back({{"id", a->id + "-ring"}, {"timestamp", at(2)}, {"status", "ringing"}});
          events.push_back({{"id", a->id + "-talk"}, {"timestamp", at(9)}, {"status", "in-progress"}});
          events.push_back(
              {{"id", a->id + "-done"}, {"timestamp", at(40)}, {"status", "completed"}, {"callDuration", 31}});
        } else {
          events.push_back({{"id", a->id + "-sent"}, {"timestamp", at(1)}, {"status", "delivered"}});
        }
        rows.push_back({{"notificationId", a->id + "-" + channel},
                        {"notificationCreatedAt", at(1)},
                        {"notificationType", channel},
                        {"notificationStatus", 2},
                        {"recipient", recipient},
                        {"channelLabel", channel + " " + org},
                        {"channelId", "ch-" + channel},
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
    const std::int64_t pages = (total + limit - 1) / limit;
    Json data = Json::array();
    for (std::int64_t i = (page - 1) * limit; i < std::min(total, page * limit); ++i)
      data.push_back(rows[static_cast<std::size_t>(i)]);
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

  Reply coreStatistics(const RecordedRequest& req) {
    const auto body = readBody<ulvicore::AlertFilter>(req);
    const std::string org = organizationFor(*session(req), body.org.value_or(""));
    if (org.empty()) return failure(403, "not an organization of this account");
    auto rows = statisticsRows(org, body.from, body.to, &body);
    // A person with rights on some care units only gets the figures of those.
    const DemoUser* person = state.user(session(req)->username);
    const std::vector<std::string> units = person ? person->coreRights : std::vector<std::string>{};
    if (!units.empty())
      std::erase_if(rows, [&](const DemoAlert* a) {
        return std::find(units.begin(), units.end(), a->roomsetOid) == units.end();
      });
    Json figures = statisticsJson(state, rows, false);
    addStatisticsShowcase(state, org, figures, units);
    coreStatisticsKeys(figures);
    lastStatistics[org] = figures;
    log("statistics " + org + " from " + (body.from ? ulvi::wire::formatDateTime(*body.from) : "-") + " to " +
        (body.to ? ulvi::wire::formatDateTime(*body.to) : "-"));
    return record(ulvicore::ULVIResponseStatisticsResponse{.data = ulvicore::StatisticsResponse::fromJson(figures),
                                                           .status = 200});
  }

  Reply openapiStatistics(const RecordedRequest& req) {
    const std::string org = organizationFor(*session(req), queryValue(req.query, "org"));
    if (org.empty()) return failure(403, "not an organization of this account");
    Json figures = statisticsJson(state,
                                  statisticsRows(org, ulvi::wire::parseDateTime(queryValue(req.query, "since")),
                                                 ulvi::wire::parseDateTime(queryValue(req.query, "to")), nullptr),
                                  true);
    addStatisticsShowcase(state, org, figures);
    lastStatistics[org] = figures;
    log("statistics " + org + " from " + queryValue(req.query, "since") + " to " + queryValue(req.query, "to"));
    return record(
        openapi::ULVIResponseStatisticsModel{.data = openapi::StatisticsModel::fromJson(figures), .status = 200});
  }

  // Administrators and the maker's staff manage invitations; carers and kiosks do not.
  static bool mayInvite(const Session& s) { return s.role == 4 || s.role == 5 || s.role == 11; }

  Json invitationJson(const DemoInvitation& i) const {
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

  Reply listInvitations(const RecordedRequest& req) {
    const Session& s = *session(req);
    if (!mayInvite(s)) return failure(403, "not allowed to manage invitations");
    const std::string org = organizationFor(s, queryValue(req.query, "organizationLabel"));
    Json list = Json::array();
    for (const auto& i : state.invitations)
      if (i.organizationLabel == org) list.push_back(invitationJson(i));
    return Reply::json(Json{{"status", 200}, {"data", list}}.dump());
  }

  Reply createInvitation(const RecordedRequest& req, Home home) {
    DemoInvitation request;
    if (home == Home::core) {
      const auto body = readBody<ulvicore::CreateInvitationRequest>(req);
      request.email = body.email;
      request.organizationLabel = body.targetOrganizationLabel;
      request.role = static_cast<int>(body.targetRole);
      request.language = body.targetLanguage;
      request.roomsetOids = body.targetRoomsets;
      request.baseUrlPrefix = body.baseUrlPrefix;
    } else {
      const auto body = readBody<openapi::CreateInvitationRequest>(req);
      request.email = body.email;
      request.organizationLabel = body.targetOrganizationLabel;
      request.role = static_cast<int>(body.targetRole);
      request.language = body.targetLanguage;
      request.roomsetOids = body.targetRoomsets;
      request.baseUrlPrefix = body.baseUrlPrefix;
    }
    const Session& s = *session(req);
    if (!mayInvite(s)) return failure(403, "not allowed to manage invitations");
    if (organizationFor(s, request.organizationLabel) != request.organizationLabel || request.organizationLabel.empty())
      return failure(403, "not an organization of this account");
    if (request.email.find('@') == std::string::npos) return failure(400, "not an e-mail address");
    std::transform(request.email.begin(), request.email.end(), request.email.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    if (state.user(request.email)) return failure(409, "this address already has an account");
    if (const DemoUser* creator = state.user(s.username)) request.creatorOid = creator->oid;
    const DemoInvitation& made = state.invite(request, now());
    log("invitation for " + made.email + " to " + made.organizationLabel);
    return record(ulvicore::ULVIResponseCreateInvitationAnswer{
        .data = ulvicore::CreateInvitationAnswer{.success = true, .token = made.token}, .status = 200});
  }

  Reply invitationInfo(const RecordedRequest& req) {
    const DemoInvitation* i = state.invitation(lastSegment(req.path));
    if (!i || i->usedAt || i->expiresAt < now()) return failure(404, "no open invitation for this link");
    static const std::map<int, std::string> kRoles{
        {2, "Carer"}, {3, "Doctor"}, {4, "Administrator"}, {11, "Medical administrator"}};
    const DemoOrganization* org = state.organization(i->organizationLabel);
    ulvicore::InvitationInfo info;
    info.token = i->token;
    info.organizationLabel = i->organizationLabel;
    info.organizationName = org ? org->displayName : i->organizationLabel;
    info.roleName = kRoles.contains(i->role) ? kRoles.at(i->role) : std::to_string(i->role);
    info.email = i->email;
    info.expiresAt = utc(i->expiresAt);
    info.preferredLanguage = i->language;
    return record(ulvicore::ULVIResponseInvitationInfo{.data = info, .status = 200});
  }

  Reply acceptInvitation(const RecordedRequest& req, Home home) {
    std::string first, last, password;
    if (home == Home::core) {
      const auto body = readBody<ulvicore::ProcessInvitationRequest>(req);
      first = body.firstname, last = body.lastname, password = body.password;
    } else {
      const auto body = readBody<openapi::ProcessInvitationRequest>(req);
      first = body.firstname, last = body.lastname, password = body.password;
    }
    if (password.size() < 8) return failure(400, "the password is too short");
    const DemoUser* user = state.acceptInvitation(lastSegment(req.path), first, last, now());
    if (!user) return failure(404, "no open invitation for this link");
    state.users.back().password = password;
    log("invitation accepted: account " + user->username + " created");
    return record(ulvicore::ULVIResponseBoolean{.data = true, .status = 200});
  }

  Reply discover(const RecordedRequest& req) {
    (void)readBody<ulvicore::KioskDiscoverRequest>(req);
    if (!kioskKey) return failure(403, "kiosk discovery is off (start the server with --kiosk)");
    const DemoUser* kiosk = state.userByOid(kioskAccountOid);
    if (!kiosk) return failure(404, "no kiosk account");
    const Json credentials = {{"username", kiosk->username}, {"password", opt.password}, {"userId", kiosk->oid}};
    log("kiosk discovery: credentials of " + kiosk->username + " sent encrypted");
    return record(ulvicore::ULVIResponseString{.data = kioskKey->encryptToBase64(credentials.dump()), .status = 200});
  }

  // Event videos: the URL lookup by capture ("cap-" and the alert's id) answers a token, except for the oldest
  // alert, whose answer has none; the clip itself is served for a known token without a session (the player
  // fetches it as a plain URL) and logged masked, as the token opens the video.
  static constexpr const char* kVideoTokenPrefix = "dv-";
  // A grouped alert's capture finds its parent (demo_event_video.h).
  // The core server's rows name no capture: their lookups send the alert's own id.
  const DemoAlert* alertOfCapture(const std::string& capture) const {
    const std::string id = capture.starts_with("cap-") ? capture.substr(4) : capture;
    if (id.empty()) return nullptr;
    const auto parent = groupParentId(id);
    for (const auto& a : state.alerts)
      if (a.id == id || (parent && a.id == *parent && hasGroupedAlerts(a))) return &a;
    return nullptr;
  }
  Reply videoUrlAnswer(const std::string& path, const std::string& prefix) {
    const std::string capture = path.substr(prefix.size());
    const DemoAlert* alert = alertOfCapture(capture);
    if (!alert) return failure(404, "no such capture");
    Json data = Json::object();
    const std::string id = capture.starts_with("cap-") ? capture.substr(4) : capture;
    if (&state.alerts.front() != alert) data["videoUrl"] = kVideoTokenPrefix + id;
    data["alertDetails"] = demoAlertDetails(state, *alert, id);
    return Reply::json(Json{{"status", 200}, {"data", data}}.dump());
  }
  void routeVideo(Kind kind) {
    if (kind == Kind::openapi) {
      on(kind, "GET", "/report/videourlng/*",
         [this](const RecordedRequest& req) { return videoUrlAnswer(req.path, "/report/videourlng/"); });
    } else {
      on(kind, "GET", "/report/videourl/*",
         [this](const RecordedRequest& req) { return videoUrlAnswer(req.path, "/report/videourl/"); });
    }
    server(kind).route("GET", "/report/video/*", [this, kind](const RecordedRequest& req) {
      const std::string token = req.path.substr(std::string("/report/video/").size());
      Reply reply;
      if (!token.starts_with(kVideoTokenPrefix) || !alertOfCapture("cap-" + token.substr(3)) || demoVideoWebm().empty())
        reply = Reply::text("not found", 404);
      else
        reply = videoReply(demoVideoWebm(), req);
      log(std::string(kindName(kind)) + " GET /report/video/*** " + std::to_string(reply.status));
      return reply;
    });
  }

  void routeCore(Kind kind) {
    fallback(kind);
    routeVideo(kind);
    on(
        kind, "GET", "/alive", [](const RecordedRequest&) { return Reply::text("OK"); }, true);
    on(
        kind, "GET", "/version",
        [](const RecordedRequest&) {
          ulvicore::VersionInfo v{.version = "1.0.0",
                                  .buildNumber = "27",
                                  .branch = "demo",
                                  .tag = "demo",
                                  .publishedAt = "2026-01-01T00:00:00Z",
                                  .platform = "linux"};
          return record(ulvicore::ULVIResponseVersionInfo{.data = v, .status = 200});
        },
        true);
    on(
        kind, "POST", "/user/authenticate",
        [this, kind](const RecordedRequest& req) { return authenticate(kind, req); }, true);
    on(
        kind, "POST", "/user/rset",
        [this, kind](const RecordedRequest& req) {
          // Known address or not, the answer is the same (it does not tell who has an account); no mail goes out.
          const Json body = Json::parse(req.body, nullptr, false);
          const bool addressed = body.is_object() && body.contains("email") && body["email"].is_string();
          if (!addressed) return failure(400, "\"email\" must be an address");
          // The address, never a token: the demonstration mails nothing.
          log(std::string(kindName(kind)) + " password reset link requested for " + body["email"].get<std::string>());
          return record(ulvicore::ULVIResponseBoolean{.data = true, .status = 200});
        },
        true);
    on(kind, "POST", "/user/password", [this, kind](const RecordedRequest& req) { return changePassword(kind, req); });
    on(kind, "POST", "/user/impersonate", [this, kind](const RecordedRequest& req) { return impersonate(kind, req); });
    on(kind, "GET", "/admin/entities/users", [this](const RecordedRequest& req) {
      const Session* s = session(req);
      if (!s || s->role != 5) return failure(403, "maker administrators only");
      const std::string take = queryValue(req.query, "take");
      return Reply::json(
          adminEntitiesUsers(state, queryValue(req.query, "organizationLabel"), take.empty() ? 200 : std::stoul(take))
              .dump());
    });
    if (kind == Kind::broker)
      on(kind, "GET", "/admin/report/organizations", [this](const RecordedRequest& req) {
        const Session* s = session(req);
        if (!s || s->role != 5) return failure(403, "maker administrators only");
        return Reply::json(adminOrganizationsReport(state).dump());
      });
    on(kind, "GET", "/user/whoami", [this](const RecordedRequest& req) {
      ulvicore::WhoAmIResponse who;
      who.user = coreUser(*userOf(req));
      who.lastActionDateAfterExtend = utc(now());
      who.tokenExpiresAt = utc(now() + 12 * 60 * kMinute);
      who.secondsUntilExpiration = 12 * 3600;
      who.secondsSinceLastAction = 0;
      return record(ulvicore::ULVIResponseWhoAmIResponse{.data = who, .status = 200});
    });
    on(kind, "GET", "/user", [this](const RecordedRequest& req) {
      const Session* s = session(req);
      std::vector<ulvicore::User> users;
      for (const auto& u : state.users)
        if (s->role == 5 || u.organizationLabel == s->organizationLabel) users.push_back(coreUser(u));
      return record(ulvicore::ULVIResponseIEnumerableUser{.data = users, .status = 200});
    });
    on(kind, "GET", "/organization", [this](const RecordedRequest& req) {
      const Session* s = session(req);
      std::vector<ulvicore::Organization> out;
      for (const auto& o : state.organizations)
        if (o.home == Home::core && (s->role == 5 || o.label == s->organizationLabel))
          out.push_back(withOnboardingProject(coreOrganization(o)));
      return record(ulvicore::ULVIResponseIEnumerableOrganization{.data = out, .status = 200});
    });
    on(kind, "GET", "/organization/list", [this](const RecordedRequest&) {
      std::vector<ulvicore::OrganizationName> out;
      for (const auto& o : state.organizations)
        out.push_back(ulvicore::OrganizationName{.organizationLabel = o.label, .erpPartnerName = o.displayName});
      return record(ulvicore::ULVIResponseIEnumerableOrganizationName{.data = out, .status = 200});
    });
    on(kind, "POST", "/short-polling", [this, kind](const RecordedRequest& req) { return corePoll(req, kind); });
    on(kind, "POST", "/short-polling/spsseurl", [this, kind](const RecordedRequest& req) {
      const auto body = readBody<ulvicore::GetSSEUrlRequest>(req);
      const std::string org = organizationFor(*session(req), body.organizationLabel);
      if (org.empty()) return failure(403, "not an organization of this account");
      return record(ulvicore::GetSSEUrlAnswer{.wka = 20000,
                                              .ska = 15000,
                                              .affinity = kindName(kind),
                                              .url = streamToken(org, false, kind, session(req)->username)});
    });
    server(kind).stream("GET", "/short-polling/spsse/*", [this, kind](const RecordedRequest& req, auto stream) {
      log(std::string(kindName(kind)) + " GET /short-polling/spsse/*** stream");
      openStream(kind, req, std::move(stream));
    });
    on(kind, "GET", "/kiosk/sseurl", [this, kind](const RecordedRequest& req) {
      const Session* s = session(req);
      if (s->role != 0) return failure(403, "not a kiosk account");
      return record(ulvicore::GetSSEUrlAnswer{.wka = 20000,
                                              .ska = 15000,
                                              .affinity = kindName(kind),
                                              .url = streamToken(s->organizationLabel, true, kind)});
    });
    server(kind).stream("GET", "/kiosk/sse/*", [this, kind](const RecordedRequest& req, auto stream) {
      log(std::string(kindName(kind)) + " GET /kiosk/sse/*** stream");
      openStream(kind, req, std::move(stream));
    });
    on(
        kind, "PUT", "/kiosk/discover", [this](const RecordedRequest& req) { return discover(req); }, true);
    on(kind, "POST", "/kiosk/ev",
       [](const RecordedRequest&) { return record(ulvicore::ULVIResponseBoolean{.data = true, .status = 200}); });
    on(kind, "POST", "/report/ng_alerts", [this](const RecordedRequest& req) { return coreAlerts(req); });
    on(kind, "POST", "/report/alerts/hide", [this](const RecordedRequest& req) { return curate(req, true); });
    on(kind, "POST", "/report/alerts/group", [this](const RecordedRequest& req) { return curate(req, false); });
    on(kind, "POST", "/room/*/take-in-charge",
       [this](const RecordedRequest& req) { return takeInCharge(req, Home::core); });
    on(kind, "POST", "/room/*/snooze-alert", [this](const RecordedRequest& req) { return snooze(req, true); });
    on(kind, "POST", "/room/*/unsnooze-alert", [this](const RecordedRequest& req) { return snooze(req, false); });
    struct Switch {
      const char* name;
      bool DemoRoom::*flag;
    };
    for (const Switch& sw :
         {Switch{"enabled", &DemoRoom::fallDetection}, Switch{"enable-bed-exit-detection", &DemoRoom::bedExitDetection},
          Switch{"enable-long-term-missing-detection", &DemoRoom::longTermMissingDetection},
          Switch{"enable-no-bed-return-detection", &DemoRoom::noBedReturnDetection},
          Switch{"enable-follow-up", &DemoRoom::followUp}}) {
      for (bool value : {true, false}) {
        const std::string path = std::string("/room/*/sensor/settings/") + sw.name + (value ? "-on" : "-off");
        on(kind, "POST", path,
           [this, sw, value](const RecordedRequest& req) { return detection(req, Home::core, sw.flag, value); });
      }
    }
    on(kind, "POST", "/room/*/sensor/settings/bed-exit-time-ranges",
       [this](const RecordedRequest& req) { return saveSchedule(req, &DemoRoom::bedExitSchedule, nullptr); });
    on(kind, "POST", "/room/*/sensor/settings/long-term-missing-time-ranges", [this](const RecordedRequest& req) {
      return saveSchedule(req, &DemoRoom::longTermMissingSchedule, &DemoRoom::longTermMissingThreshold);
    });
    on(kind, "POST", "/room/*/sensor/settings/no-bed-return-time-ranges", [this](const RecordedRequest& req) {
      return saveSchedule(req, &DemoRoom::noBedReturnSchedule, &DemoRoom::noBedReturnThreshold);
    });
    on(kind, "POST", "/room/*/sync-preview", [this](const RecordedRequest& req) { return preview(req, Home::core); });
    on(kind, "POST", "/room/*/calibrate", [this](const RecordedRequest& req) { return calibrate(req); });
    on(kind, "PUT", "/admin/entities/enriched/rooms/*",
       [this](const RecordedRequest& req) { return setEnvironment(req); });
    on(kind, "POST", "/report/statistics", [this](const RecordedRequest& req) { return coreStatistics(req); });
    on(kind, "POST", "/report/notification-events",
       [this](const RecordedRequest& req) { return notificationEvents(req, false); });
    on(kind, "GET", "/user/invitation", [this](const RecordedRequest& req) { return listInvitations(req); });
    on(kind, "PUT", "/user/invitation",
       [this](const RecordedRequest& req) { return createInvitation(req, Home::core); });
    on(
        kind, "GET", "/user/invitation/*", [this](const RecordedRequest& req) { return invitationInfo(req); }, true);
    on(
        kind, "POST", "/user/invitation/*",
        [this](const RecordedRequest& req) { return acceptInvitation(req, Home::core); }, true);
    on(kind, "POST", "/room", [this](const RecordedRequest& req) { return roomUpdate(req); });
    routeStock(kind);
    routeNetwork(kind);
    routeOnboarding(kind);
    on(kind, "PUT", "/roomset", [this](const RecordedRequest& req) { return roomsetWrite(req, true); });
    on(kind, "POST", "/roomset", [this](const RecordedRequest& req) { return roomsetWrite(req, false); });
    on(kind, "DELETE", "/roomset/*", [this](const RecordedRequest& req) { return roomsetDelete(req); });
    on(kind, "POST", "/user", [this](const RecordedRequest& req) { return userUpdate(req); });
    on(kind, "DELETE", "/user/*", [this](const RecordedRequest& req) { return userDelete(req); });
    on(kind, "PUT", "/notificationchannel", [this](const RecordedRequest& req) { return channelWrite(req, true); });
    on(kind, "POST", "/notificationchannel", [this](const RecordedRequest& req) { return channelWrite(req, false); });
    on(kind, "DELETE", "/notificationchannel/*", [this](const RecordedRequest& req) { return channelDelete(req); });
    on(kind, "GET", "/org_notifications/*", [this](const RecordedRequest& req) {
      const std::string org = organizationFor(*session(req), lastSegment(req.path));
      std::vector<ulvicore::NotificationChannelDto> out;
      for (const auto& c : state.channels)
        if (c.organizationLabel == org) out.push_back(coreChannel(c, now()));
      return record(ulvicore::ULVIResponseIEnumerableNotificationChannelDto{.data = out, .status = 200});
    });
    on(kind, "GET", "/message", [this](const RecordedRequest& req) {
      const std::string org = organizationFor(*session(req), queryValue(req.query, "organizationLabel"));
      ulvicore::GetMessagesResponse answer;
      for (const auto& m : state.messages)
        if (m.organizationLabel == org && !m.dismissed) answer.messages.push_back(coreMessage(m, now()));
      return record(ulvicore::ULVIResponseGetMessagesResponse{.data = answer, .status = 200});
    });
    on(kind, "POST", "/message/*/dismiss", [this](const RecordedRequest& req) {
      DemoMessage* m = messageOf(req);
      if (!m) return failure(404, "no such message");
      m->dismissed = true;
      log("message " + m->id + " dismissed by " + session(req)->username);
      return record(ulvicore::ULVIResponseMessageDismissResponse{
          .data = ulvicore::MessageDismissResponse{.dismissedAt = utc(now())}, .status = 200});
    });
    on(kind, "POST", "/message/*/click", [this](const RecordedRequest& req) {
      DemoMessage* m = messageOf(req);
      if (!m) return failure(404, "no such message");
      log("message " + m->id + " clicked by " + session(req)->username);
      return record(ulvicore::ULVIResponseMessageClickResponse{
          .data = ulvicore::MessageClickResponse{.clickedAt = utc(now())}, .status = 200});
    });
    on(kind, "POST", "/message/*/track-impression", [this](const RecordedRequest& req) {
      if (!messageOf(req)) return failure(404, "no such message");
      return record(ulvicore::ULVIResponseMessageImpressionResponse{
          .data = ulvicore::MessageImpressionResponse{.impressionCount = 1}, .status = 200});
    });
  }

  // The message a "/message/{id}/..." request names, when the account may see it.
  DemoMessage* messageOf(const RecordedRequest& req) {
    const std::string id = segment(req.path, 1);
    for (auto& m : state.messages)
      if (m.id == id && organizationFor(*session(req), m.organizationLabel) == m.organizationLabel) return &m;
    return nullptr;
  }

  // ---- the open API ----

  Reply openapiAuthenticate(const RecordedRequest& req) {
    Reply r = authenticate(Kind::openapi, req);
    if (r.status != 200) return r;
    // The open API sends the account with its token as "data".
    Json body = Json::parse(r.body);
    Json data = body["data"];
    data["jwt"] = body["data"]["jwt"];
    return Reply::json(Json{{"status", 200}, {"data", data}}.dump());
  }

  // POST /user/impersonate: a maker administrator's session opens one of the named user (demo_impersonation.h).
  Reply impersonate(Kind kind, const RecordedRequest& req) {
    const Session* s = session(req);
    if (!s) return failure(401, "not logged in");
    if (s->role != 5) return failure(403, "only the maker's administrators may impersonate");
    const Json body = Json::parse(req.body, nullptr, false);
    if (!body.is_object() || !body.contains("username") || !body["username"].is_string())
      return failure(400, "\"username\" is required");
    std::string name = body["username"].get<std::string>();
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    const DemoUser* user = state.user(name);
    if (!user || user->notificationUser) return failure(404, "no such user");
    const std::string administrator = s->username;
    Reply r = sessionAnswer(kind, *user);
    log(std::string(kindName(kind)) + " impersonation of " + user->username + " by " + administrator);
    if (kind != Kind::openapi || r.status != 200) return r;
    Json answer = Json::parse(r.body);
    return Reply::json(Json{{"status", 200}, {"data", answer["data"]}}.dump());
  }

  openapi::User openapiUser(const DemoUser& u) const {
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
      out.config = openapi::UserConfig{.preferredLanguage = u.preferredLanguage,
                                       .enableFallNotification = u.fallNotification,
                                       .enableBedExitNotification = u.bedExitNotification,
                                       .isFallNotificationScheduled = !ranges.empty(),
                                       .fallNotificationScheduledRanges = ranges,
                                       .isBedNotificationScheduled = !ranges.empty(),
                                       .bedNotificationScheduledRanges = ranges};
      if (!u.customRooms.empty()) {
        out.config->isNotificationSourceCustomRoomList = true;
        out.config->notificationSourceCustomRoomList = u.customRooms;
      }
    }
    return out;
  }

  // A notification user's configuration as written: what the body leaves out stays as it was.
  static void applyNotificationConfig(DemoUser& user, const openapi::UserUpdateConfig& c) {
    if (c.preferredLanguage) user.preferredLanguage = *c.preferredLanguage;
    if (c.enableFallNotification) user.fallNotification = *c.enableFallNotification;
    if (c.enableBedExitNotification) user.bedExitNotification = *c.enableBedExitNotification;
    if (c.notificationSourceCustomRoomList) user.customRooms = *c.notificationSourceCustomRoomList;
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

  Reply openapiUserReply(const DemoUser& user) const {
    Json j = openapiUser(user).toJson();
    j["role"] = user.role;
    return Reply::json(Json{{"status", 200}, {"data", j}}.dump());
  }

  // PUT /user on the open API: a new notification user (a channel), filed under a roomset of an organization
  // the caller administers. Its rights on roomsets come afterwards, through POST /roomset.
  Reply openapiNotificationUserCreate(const RecordedRequest& req) {
    const auto body = readBody<openapi::UserCreateRequest>(req);
    if (!body.isNotificationUser) return failure(400, "only notification users are created here");
    const DemoRoomset* home = state.roomset(body.roomsetOID);
    if (!home) return failure(404, "no such roomset");
    const DemoOrganization* org = state.organization(home->organizationLabel);
    if (!org || org->home != Home::openapi) return failure(404, "no such roomset");
    if (!administrator(req, home->organizationLabel)) return failure(403, "not allowed to add users here");
    if (body.firstName.empty()) return failure(400, "a notification user needs a first name");
    std::string name = body.email.empty() ? body.username : body.email;
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    if (name.empty()) return failure(400, "a notification user needs a user name");
    if (state.user(name)) return failure(409, "this address already has an account");
    DemoUser user{state.newOid("user"),    name, body.firstName, body.lastName, static_cast<int>(body.role),
                  home->organizationLabel, 1,    body.password};
    user.notificationUser = true;
    user.phone = body.phone.value_or("");
    user.isCall = body.isCall.value_or(true);
    if (body.config) applyNotificationConfig(user, *body.config);
    state.users.push_back(std::move(user));
    log("notification user " + name + " created in " + home->organizationLabel);
    return openapiUserReply(state.users.back());
  }

  // POST /user on the open API: an update of a notification user (a channel), kept whole: names, phone,
  // call or SMS, and its configuration; for any other account only the move to another organization, which the
  // maker's staff alone may make, as on the core instances (that is how a kiosk goes back to stock).
  Reply openapiNotificationUserUpdate(const RecordedRequest& req) {
    const auto body = readBody<openapi::UserUpdateRequest>(req);
    DemoUser* user = body.oid ? state.userByOid(*body.oid) : nullptr;
    if (user && !user->notificationUser && body.organizationLabel) return openapiAccountMove(req, *user, body);
    if (!user || !user->notificationUser) return failure(404, "no such notification user");
    if (!administrator(req, user->organizationLabel)) return failure(403, "not allowed to change this user");
    if (body.firstName) user->firstName = *body.firstName;
    if (body.lastName) user->lastName = *body.lastName;
    if (body.phone) user->phone = *body.phone;
    if (body.isCall) user->isCall = *body.isCall;
    if (body.config) applyNotificationConfig(*user, *body.config);
    ++user->version;
    return openapiUserReply(*user);
  }

  Reply openapiAccountMove(const RecordedRequest& req, DemoUser& user, const openapi::UserUpdateRequest& body) {
    if (session(req)->role != 5) return failure(403, "only the maker's staff move accounts between organizations");
    const std::string& label = *body.organizationLabel;
    if (!state.organization(label)) return failure(404, "no such organization");
    if (label != user.organizationLabel) {
      log("user " + user.username + " moved from " + user.organizationLabel + " to " + label + " (open API)");
      publishCore(user.organizationLabel, "user", user.oid, "delete", Json());
      user.organizationLabel = label;
      for (auto& [token, held] : sessions)
        if (held.username == user.username) held.organizationLabel = label;
      ++user.version;
      publishCore(user.organizationLabel, "user", user.oid, "full", coreUser(user).toJson());
    }
    return openapiUserReply(user);
  }

  // ---- the room details' panels: sleep analysis and notification preferences ----

  // Rooms of the core organizations are analysed but every fifth one (position 4, 9, ...), which answers 404.
  // Three nights, listed latest in the middle; their segments hold every state code.
  Reply sleepAnalysis(const RecordedRequest& req) {
    const std::string oid = lastSegment(req.path);
    const DemoRoom* room = state.room(oid);
    const DemoOrganization* org = room ? state.organization(room->organizationLabel) : nullptr;
    if (!room || !org || org->home != Home::core || room->position % 5 == 4)
      return failure(404, "no sleep analysis for room " + oid);
    if (organizationFor(*session(req), room->organizationLabel).empty())
      return failure(403, "not an organization of this account");
    if (queryValue(req.query, "from").empty() || queryValue(req.query, "to").empty())
      return failure(400, "\"from\" and \"to\" are required");
    constexpr std::int64_t kDay = 24 * 60 * kMinute;
    // The night before the fixture's day: 20:00 UTC the day before.
    const std::int64_t evening = (now() / kDay) * kDay - 4 * 60 * kMinute;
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
      for (std::size_t k = 0; k + 1 < std::size(steps); ++k)
        n.segments.push_back({.start = utc(start + steps[k].first * kMinute),
                              .end = utc(start + steps[k + 1].first * kMinute),
                              .code = steps[k].second});
      return n.toJson();
    };
    Json data = Json::array();
    data.push_back(night(1, 398, 0.74, ulvicore::SleepQuality::agitated));
    data.push_back(night(0, 425, 0.856, ulvicore::SleepQuality::good));
    data.push_back(night(2, 301, 0.52, ulvicore::SleepQuality::interrupted));
    return Reply::json(Json{{"status", 200}, {"data", data}}.dump());
  }

  // ---- support tickets (demo_tickets.h), on the broker ----

  // The organization a ticket request is about: the maker's administrators name it in X-Karvo-Admin-Org.
  std::string ticketOrganization(const RecordedRequest& req) const {
    const Session* s = session(req);
    if (!s) return {};
    if (s->role == 5)
      if (auto named = req.headers.get("X-Karvo-Admin-Org"); named && !named->empty()) return *named;
    return s->organizationLabel;
  }

  static std::optional<std::int64_t> ticketIdIn(const std::string& path) {
    // "/ticketing/<id>" or "/ticketing/<id>/<action>"
    const std::string rest = path.substr(std::string("/ticketing/").size());
    const std::string digits = rest.substr(0, rest.find('/'));
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    return std::stoll(digits);
  }

  // The Bluetooth tools' tickets (demo_bt_tools.h); after routeTicketing, so they win over "/ticketing/*".
  void routeBtTickets() {
    for (const bool logs : {false, true}) {
      const std::string path =
          logs ? "/ticketing/tickets/from-bluetooth-logs" : "/ticketing/tickets/from-bt-diagnostic";
      on(Kind::broker, "POST", path, [this, logs](const RecordedRequest& req) {
        const DemoUser* user = userOf(req);
        if (!user) return failure(401, "not signed in");
        const Json body = Json::parse(req.body, nullptr, false);
        if (!body.is_object()) throw BadBody("the body is not a JSON object", "");
        std::string org = ticketOrganization(req);
        // The maker's staff file a sensor's ticket in the sensor's organization, which the body names.
        const Session* s = session(req);
        if (s && s->role == 5 && !req.headers.get("X-Karvo-Admin-Org"))
          if (auto named = demoBtTicketOrganization(body); !named.empty()) org = named;
        const Json reply = logs ? demoTicketFromBluetoothLogs(supportTickets, org, *user, body, now())
                                : demoTicketFromBtDiagnostic(supportTickets, org, *user, body, now());
        log(std::string(logs ? "bluetooth logs" : "bt diagnostic") + " ticket in " + org + ": " + reply.dump());
        return Reply::json(reply.dump());
      });
    }
  }

  void routeTicketing() {
    on(Kind::broker, "GET", "/ticketing", [this](const RecordedRequest& req) {
      const DemoUser* user = userOf(req);
      if (!user) return failure(401, "not signed in");
      const auto limit = queryValue(req.query, "limit");
      // A serial names one sensor wherever it is: the maker's staff find its tickets in any organization.
      const std::string serial = queryValue(req.query, "serial");
      const Session* s = session(req);
      const bool anyOrganization = !serial.empty() && s && s->role == 5 && !req.headers.get("X-Karvo-Admin-Org");
      return Reply::json(
          supportTickets
              .list(anyOrganization ? std::string() : ticketOrganization(req), user->username,
                    queryValue(req.query, "scope"), queryValue(req.query, "status"), serial,
                    limit.empty() ? 0 : static_cast<std::size_t>(std::strtoul(limit.c_str(), nullptr, 10)))
              .dump());
    });
    on(Kind::broker, "POST", "/ticketing", [this](const RecordedRequest& req) {
      const DemoUser* user = userOf(req);
      if (!user) return failure(401, "not signed in");
      const Json body = Json::parse(req.body, nullptr, false);
      if (!body.is_object()) throw BadBody("the body is not a JSON object", "");
      const std::string org = ticketOrganization(req);
      const std::int64_t id = supportTickets.create(org, *user, body.value("Subject", std::string()),
                                                    body.value("DescriptionHtml", std::string()),
                                                    body.value("Priority", std::int64_t{0}), now());
      log("ticket #" + std::to_string(id) + " created in " + org + ": " + body.value("Subject", std::string()) + " | " +
          body.value("DescriptionHtml", std::string()));
      return Reply::json(Json{{"Id", id}}.dump());
    });
    on(Kind::broker, "GET", "/ticketing/*", [this](const RecordedRequest& req) {
      const DemoUser* user = userOf(req);
      if (!user) return failure(401, "not signed in");
      const std::string org = ticketOrganization(req);
      if (req.path == "/ticketing/open-by-serial") return Reply::json(supportTickets.openBySerial(org).dump());
      if (req.path == "/ticketing/pixel.png") {
        log("ticket image fetched: " + req.path);
        return Reply::text("", 404);
      }
      const auto id = ticketIdIn(req.path);
      if (!id) return failure(404, "no such ticket");
      if (req.path.ends_with("/followers")) {
        auto followers = supportTickets.followers(org, *id, user->username);
        return followers ? Reply::json(followers->dump()) : failure(404, "no such ticket");
      }
      auto detail = supportTickets.detail(org, *id, user->username, server(Kind::broker).baseUrl());
      return detail ? Reply::json(detail->dump()) : failure(404, "no such ticket");
    });
    on(Kind::broker, "POST", "/ticketing/*", [this](const RecordedRequest& req) {
      const DemoUser* user = userOf(req);
      if (!user) return failure(401, "not signed in");
      const std::string org = ticketOrganization(req);
      const auto id = ticketIdIn(req.path);
      if (!id) return failure(404, "no such ticket");
      const std::string action = lastSegment(req.path);
      bool done = false;
      if (action == "message") {
        const Json body = Json::parse(req.body, nullptr, false);
        if (!body.is_object()) throw BadBody("the body is not a JSON object", "");
        const std::string html = body.value("BodyHtml", std::string());
        done = supportTickets.reply(org, *id, *user, html, now());
        if (done) log("ticket #" + std::to_string(*id) + " reply by " + user->username + ": " + html);
      } else if (action == "close" || action == "reopen") {
        done = supportTickets.setClosed(org, *id, action == "close");
        if (done) log("ticket #" + std::to_string(*id) + " " + (action == "close" ? "closed" : "reopened"));
      } else if (action == "follow" || action == "unfollow") {
        done = supportTickets.follow(org, *id, *user, action == "follow");
        if (done) log("ticket #" + std::to_string(*id) + " " + action + "ed by " + user->username);
      } else {
        return failure(404, "no such action");
      }
      return done ? Reply::json(Json{{"ok", true}}.dump()) : failure(404, "no such ticket");
    });
  }

  // ---- password-reset links, on every instance (the link's letter names one; they share the accounts) ----

  void routeResetTokens(Kind kind) {
    // The core servers' refusals: 409 with 8314 for a used token; an unknown one is not found.
    on(
        kind, "GET", "/user/pr/*",
        [this, kind](const RecordedRequest& req) {
          const ResetToken* t = resetToken(lastSegment(req.path));
          if (!t) return failure(404, "no such reset link");
          if (t->used) return failure(409, "this reset link was used already", {{"code", 8314}});
          // The open API names the account; the core servers only say yes.
          if (kind == Kind::openapi)
            return Reply::json(Json{{"data", {{"email", t->username}}}, {"status", 200}}.dump());
          return record(ulvicore::ULVIResponseBoolean{.data = true, .status = 200});
        },
        true);
    on(
        kind, "POST", "/user/pr/*",
        [this, kind](const RecordedRequest& req) {
          ResetToken* t = resetToken(lastSegment(req.path));
          if (!t) return failure(404, "no such reset link");
          if (t->used) return failure(409, "this reset link was used already", {{"code", 8314}});
          const Json body = Json::parse(req.body, nullptr, false);
          if (!body.is_object() || !body.contains("password") || !body["password"].is_string())
            throw BadBody("a new password is needed", "password");
          const std::string password = body["password"].get<std::string>();
          if (password.size() < 8) return failure(400, "the password is too short");
          for (auto& u : state.users)
            if (u.username == t->username) u.password = password;
          t->used = true;
          log(std::string(kindName(kind)) + " password reset: new password set for " + t->username);
          return record(ulvicore::ULVIResponseBoolean{.data = true, .status = 200});
        },
        true);
  }

  // ---- the support chat (demo_chat.h), on the broker ----

  void routeChat() {
    on(Kind::broker, "GET", "/api/chat/conversations", [this](const RecordedRequest& req) {
      const DemoUser* user = userOf(req);
      if (!user) return failure(401, "not signed in");
      return Reply::json(supportChat.conversationsOf(user->oid).dump());
    });
    on(Kind::broker, "POST", "/api/chat/conversations", [this](const RecordedRequest& req) {
      const DemoUser* user = userOf(req);
      if (!user) return failure(401, "not signed in");
      const Json body = Json::parse(req.body.empty() ? std::string("{}") : req.body, nullptr, false);
      std::optional<std::string> subject;
      if (body.is_object() && body.contains("subject") && body["subject"].is_string())
        subject = body["subject"].get<std::string>();
      const Json made = supportChat.create(ticketOrganization(req), user->oid, user->firstName + " " + user->lastName,
                                           subject, now());
      log("chat conversation " + made["id"].get<std::string>() + " opened by " + user->username);
      return Reply::json(made.dump());
    });
    on(Kind::broker, "GET", "/api/chat/sseurl",
       [](const RecordedRequest&) { return failure(404, "no chat stream on the demonstration server"); });
    on(Kind::broker, "GET", "/api/chat/conversations/*", [this](const RecordedRequest& req) {
      const DemoUser* user = userOf(req);
      if (!user) return failure(401, "not signed in");
      const std::string rest = req.path.substr(std::string("/api/chat/conversations/").size());
      const auto slash = rest.find('/');
      if (slash == std::string::npos || rest.substr(slash) != "/messages") return failure(404, "no such route");
      if (auto* c = supportChat.conversation(rest.substr(0, slash)); c && c->userId == user->oid)
        orientationBot.catchUp(supportChat, *c, state, now());
      auto messages = supportChat.messages(user->oid, rest.substr(0, slash));
      return messages ? Reply::json(messages->dump()) : failure(404, "no such conversation");
    });
    on(Kind::broker, "POST", "/api/chat/conversations/*", [this](const RecordedRequest& req) {
      const DemoUser* user = userOf(req);
      if (!user) return failure(401, "not signed in");
      const std::string rest = req.path.substr(std::string("/api/chat/conversations/").size());
      const auto slash = rest.find('/');
      if (slash == std::string::npos) return failure(404, "no such route");
      const std::string id = rest.substr(0, slash);
      const std::string action = rest.substr(slash + 1);
      const Json body = Json::parse(req.body.empty() ? std::string("{}") : req.body, nullptr, false);
      if (action == "messages") {
        if (!body.is_object() || !body.contains("content") || !body["content"].is_string())
          throw BadBody("a message needs its content", "content");
        std::optional<std::string> context;
        if (body.contains("userContext") && body["userContext"].is_string())
          context = body["userContext"].get<std::string>();
        auto sent = supportChat.send(user->oid, id, body["content"].get<std::string>(), context, now());
        if (!sent) return failure(404, "no such conversation");
        log("chat message in " + id + " by " + user->username + " (context " + context.value_or("none") +
            "): " + body["content"].get<std::string>());
        if (auto* c = supportChat.conversation(id)) orientationBot.catchUp(supportChat, *c, state, now());
        return Reply::json(sent->dump());
      }
      auto after = supportChat.act(user->oid, id, action, body, now());
      if (!after) return failure(action == "rate" ? 400 : 404, "refused");
      if (action == "rate")
        log("chat rating of " + id + ": " + std::to_string(body.value("rating", 0)) + " (" +
            (body.contains("comment") && body["comment"].is_string() ? body["comment"].get<std::string>()
                                                                     : std::string("no comment")) +
            ")");
      else if (action != "typing" && action != "read")
        log("chat " + action + " of " + id);
      return Reply::json(after->dump());
    });
  }

  // ---- the channel test, on the broker: a draft channel's test notification and its status ----

  // The test notification rings, then completes: each poll of its status goes one step further (created, then
  // in progress with the call status "ringing", then status 2 with "completed"); the events are the whole
  // history so far. The body carries the channel's credentials: only the room and the alert type are logged.
  void routeChannelTest() {
    on(Kind::broker, "POST", "/notificationchannel/test", [this](const RecordedRequest& req) {
      readBody<ulvicore::NotificationChannelCreateRequest>(req);
      const std::string roomOid = queryValue(req.query, "roomOid");
      const std::string alertType = queryValue(req.query, "alertType");
      const DemoRoom* room = state.room(roomOid);
      if (!room) return failure(404, "no such room");
      if (!administrator(req, room->organizationLabel)) return failure(403, "not allowed in this organization");
      if (alertType.empty() || alertType.find_first_not_of("0123456789") != std::string::npos)
        return failure(400, "an alert type is a number");
      const std::string id = "test-" + std::to_string(channelTests.size() + 1);
      channelTests[id] = 0;
      log("channel test " + id + " for room " + roomOid + " (" + room->label + "), alert type " + alertType);
      return Reply::json(Json{{"data", id}}.dump());
    });
    on(Kind::broker, "GET", "/notifications/*/status", [this](const RecordedRequest& req) {
      const std::string prefix = "/notifications/";
      const std::string id = req.path.substr(prefix.size(), req.path.size() - prefix.size() - 7);
      auto it = channelTests.find(id);
      if (it == channelTests.end()) return failure(404, "no such notification");
      const int step = std::min(it->second++, 2);
      auto event = [this](const std::string& callStatus) {
        return Json{{"payload", Json{{"data", {{"CallStatus", callStatus}}}}.dump()},
                    {"created_at", ulvi::wire::formatDateTime(utc(now()))},
                    {"isError", false}};
      };
      Json events = Json::array();
      if (step >= 1) events.push_back(event("ringing"));
      if (step >= 2) events.push_back(event("completed"));
      const int status = step == 0 ? 4 : step == 1 ? 1 : 2;
      if (step < 2 || it->second == 3) log("channel test " + id + " status " + std::to_string(status));
      return Reply::json(Json{{"data", {{"status", status}, {"events", events}}}}.dump());
    });
  }

  void routeSleep() {
    on(Kind::broker, "GET", "/sleep-analysis/room/*",
       [this](const RecordedRequest& req) { return sleepAnalysis(req); });
  }

  // Per user and organization; an account with no record gets an answer without "data".
  std::map<std::pair<std::string, std::string>, ulvicore::UserNotificationPreference> preferences;

  void routePreferences(Kind kind) {
    const auto handle = [this](const RecordedRequest& req) {
      const std::string label = lastSegment(req.path);
      const DemoUser* user = userOf(req);
      if (!user || label.empty() || organizationFor(*session(req), label).empty())
        return failure(403, "not an organization of this account");
      const auto key = std::make_pair(user->oid, label);
      if (req.method == "PUT") {
        const auto body = readBody<ulvicore::UpdateNotificationPreferencesRequest>(req);
        auto& p = preferences[key];
        if (!p.id) {
          p.id = state.newUuid();
          p.createdAt = utc(now());
        }
        p.userId = user->oid;
        p.organizationLabel = label;
        p.enableEmailNotifications = body.enableEmailNotifications;
        p.enablePushNotifications = body.enablePushNotifications;
        p.updatedAt = utc(now());
        log("notification preferences of " + user->username + " for " + label + ": email " +
            (body.enableEmailNotifications ? "on" : "off") + ", push " + (body.enablePushNotifications ? "on" : "off"));
      }
      const auto it = preferences.find(key);
      return record(ulvicore::ULVIResponseUserNotificationPreference{
          .data = it == preferences.end() ? std::nullopt : std::optional(it->second), .status = 200});
    };
    on(kind, "GET", "/user/notification-preferences/*", handle);
    on(kind, "PUT", "/user/notification-preferences/*", handle);
  }

  // ---- the maker's Odoo ticketing settings ----

  std::vector<ulvicore::OdooPartnerSummary> odooPartners() const {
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
      p.city = id % 2 ? "Namur" : "Liège";
      p.isCompany = id % 3 != 0;
      p.active = std::string(name).find("archive") == std::string::npos;
      p.vat = "BE0" + std::to_string(400000000 + id);
      p.createDate = utc(now0 - (id - 10600) * 24 * 60 * kMinute);
      p.odooUrl = "https://odoo.demo.example/web#id=" + std::to_string(id) + "&model=res.partner";
      out.push_back(std::move(p));
    }
    return out;
  }

  static Json listJson(const std::vector<ulvicore::OdooPartnerSummary>& partners) {
    Json out = Json::array();
    for (const auto& p : partners) out.push_back(p.toJson());
    return out;
  }

  // What the maker's administrators saved per organization (by oid), as the enriched record's members.
  std::map<std::string, Json> odooSettings;

  const DemoOrganization* organizationByIdOrLabel(const std::string& key) const {
    for (const auto& o : state.organizations)
      if (o.oid == key || o.label == key) return &o;
    return nullptr;
  }

  Reply enrichedOrganization(const RecordedRequest& req) {
    if (session(req)->role != 5) return failure(403, "for the maker's administrators");
    const DemoOrganization* org = organizationByIdOrLabel(lastSegment(req.path));
    if (!org) return failure(404, "no organization " + lastSegment(req.path));
    Json& kept = odooSettings[org->oid];
    if (!kept.is_object()) kept = Json::object();
    if (req.method == "PUT") {
      const Json body = Json::parse(req.body, nullptr, false);
      if (!body.is_object()) throw BadBody("the body is not a JSON object", "");
      for (auto& [key, value] : body.items())
        if (key.starts_with("odooTicketing")) kept[key] = value;
      log("odoo ticketing of " + org->label + ": " + body.dump());
    }
    Json data = kept;
    data["id"] = org->oid;
    data["label"] = org->label;
    data["erpPartnerName"] = org->displayName;
    data["isActive"] = true;
    if (!data.contains("odooTicketingPartnerIds")) data["odooTicketingPartnerIds"] = Json::array();
    return Reply::json(Json{{"status", 200}, {"data", data}}.dump());
  }

  void routeOdoo() {
    on(Kind::broker, "GET", "/admin/odoo/partners", [this](const RecordedRequest& req) {
      if (session(req)->role != 5) return failure(403, "for the maker's administrators");
      std::vector<ulvicore::OdooPartnerSummary> out;
      const std::string ids = queryValue(req.query, "ids");
      const auto all = odooPartners();
      std::size_t pos = 0;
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
      if (session(req)->role != 5) return failure(403, "for the maker's administrators");
      const auto lower = [](std::string t) {
        std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return std::tolower(c); });
        return t;
      };
      const std::string query = lower(queryValue(req.query, "query"));
      std::size_t limit = 20;
      if (const std::string l = queryValue(req.query, "limit"); !l.empty())
        limit = std::min<std::size_t>(20, std::strtoul(l.c_str(), nullptr, 10));
      std::vector<ulvicore::OdooPartnerSummary> out;
      for (const auto& p : odooPartners())
        if (out.size() < limit && lower(*p.name).find(query) != std::string::npos) out.push_back(p);
      return Reply::json(listJson(out).dump());
    });
    on(Kind::broker, "GET", "/admin/entities/enriched/organizations/*",
       [this](const RecordedRequest& req) { return enrichedOrganization(req); });
    on(Kind::broker, "PUT", "/admin/entities/enriched/organizations/*",
       [this](const RecordedRequest& req) { return enrichedOrganization(req); });
  }

  void routeOpenapi() {
    const Kind kind = Kind::openapi;
    fallback(kind);
    routeVideo(kind);
    on(
        kind, "GET", "/alive", [](const RecordedRequest&) { return Reply::text("OK"); }, true);
    on(
        kind, "GET", "/version",
        [](const RecordedRequest&) {
          return record(openapi::VersionInfo{.version = "1.0.0",
                                             .buildNumber = "27",
                                             .branch = "demo",
                                             .tag = "demo",
                                             .publishedAt = utc(1'767'225'600'000'000)});
        },
        true);
    on(
        kind, "POST", "/user/authenticate", [this](const RecordedRequest& req) { return openapiAuthenticate(req); },
        true);
    on(kind, "POST", "/user/password",
       [this](const RecordedRequest& req) { return changePassword(Kind::openapi, req); });
    on(kind, "POST", "/user/impersonate",
       [this](const RecordedRequest& req) { return impersonate(Kind::openapi, req); });
    on(kind, "GET", "/report/organizations-with-stats", [this](const RecordedRequest& req) {
      const Session* s = session(req);
      if (!s || s->role != 5) return failure(403, "maker administrators only");
      return Reply::json(organizationsWithStats(state, now() - 30 * 24 * 60 * kMinute).dump());
    });
    on(kind, "GET", "/user/whoami", [this](const RecordedRequest& req) {
      Json user = openapiUser(*userOf(req)).toJson();
      user["role"] = userOf(req)->role;
      // The token's lifetime, as the core instances report it: 12 h ahead from this answer.
      return Reply::json(Json{{"status", 200},
                              {"data",
                               {{"user", user},
                                {"lastActionDateAfterExtend", ulvi::wire::formatDateTime(utc(now()))},
                                {"tokenExpiresAt", ulvi::wire::formatDateTime(utc(now() + 12 * 60 * kMinute))},
                                {"secondsUntilExpiration", 12 * 3600},
                                {"secondsSinceLastAction", 0}}}}
                             .dump());
    });
    // A notification user (or a person) removed by an administrator of its organization.
    on(kind, "DELETE", "/user/*", [this](const RecordedRequest& req) { return userDelete(req); });
    on(kind, "POST", "/user", [this](const RecordedRequest& req) { return openapiNotificationUserUpdate(req); });
    // Care units, as the core serves them; the open API answers with the roomset itself.
    on(kind, "PUT", "/roomset", [this](const RecordedRequest& req) { return openapiRoomsetWrite(req, true); });
    on(kind, "POST", "/roomset", [this](const RecordedRequest& req) { return openapiRoomsetWrite(req, false); });
    on(kind, "DELETE", "/roomset/*", [this](const RecordedRequest& req) { return roomsetDelete(req); });
    on(kind, "PUT", "/user", [this](const RecordedRequest& req) { return openapiNotificationUserCreate(req); });
    on(kind, "GET", "/user", [this](const RecordedRequest& req) {
      const std::string org = organizationFor(*session(req), queryValue(req.query, "organizationLabel"));
      Json list = Json::array();
      for (const auto& u : state.users)
        if (u.organizationLabel == org) {
          Json j = openapiUser(u).toJson();
          j["role"] = u.role;
          list.push_back(j);
        }
      // The open API keeps deleted accounts under a marked name; its maker administrators see them.
      if (session(req)->role == 5 && state.organization(org) && state.organization(org)->home == Home::openapi)
        list.push_back(deletedOpenapiUser(org));
      return Reply::json(Json{{"status", 200}, {"data", list}}.dump());
    });
    on(kind, "POST", "/short-polling", [this](const RecordedRequest& req) {
      const auto body = readBody<openapi::ShortPollRequest>(req);
      const std::string org = organizationFor(*session(req), body.organizationLabel.value_or(""));
      Json list = Json::array();
      const DemoOrganization* o = state.organization(org);
      if (o && o->home == Home::openapi)
        for (const DemoRoomset* rs : state.roomsetsOf(org)) list.push_back(openapiRoomset(state, *rs).toJson());
      return Reply::json(Json{{"status", 200}, {"data", {{"roomsetList", list}}}}.dump());
    });
    on(kind, "POST", "/short-polling/spsseurl", [this](const RecordedRequest& req) {
      const auto body = readBody<openapi::GetSSEUrlRequest>(req);
      const std::string org = organizationFor(*session(req), body.organizationLabel);
      if (org.empty()) return failure(403, "not an organization of this account");
      return record(openapi::GetSSEUrlAnswer{
          .wka = 20000, .ska = 15000, .affinity = "openapi", .url = streamToken(org, false, Kind::openapi)});
    });
    server(kind).stream("GET", "/short-polling/spsse/*", [this](const RecordedRequest& req, auto stream) {
      log("openapi GET /short-polling/spsse/*** stream");
      openStream(Kind::openapi, req, std::move(stream));
    });
    on(kind, "GET", "/report/ng", [this](const RecordedRequest& req) {
      const std::string org = organizationFor(*session(req), queryValue(req.query, "org"));
      const auto since = ulvi::wire::parseDateTime(queryValue(req.query, "since"));
      const auto to = ulvi::wire::parseDateTime(queryValue(req.query, "to"));
      const std::string perPageText = queryValue(req.query, "perPage");
      const std::string pageText = queryValue(req.query, "page");
      const std::int64_t perPage =
          std::clamp<std::int64_t>(perPageText.empty() ? 200 : std::stoll(perPageText), 1, 500);
      // The open API counts pages from 0 in the generated client and from 1 in the raw fetch; both are served.
      const std::int64_t page = std::max<std::int64_t>(pageText.empty() ? 1 : std::stoll(pageText), 1);
      const auto rows = state.alertsOf(org, since ? since->micros : 0, to ? to->micros : now() + 24 * 60 * kMinute);
      openapi::ReportNgGet$Response$Data data;
      for (std::size_t i = 0; i < rows.size(); ++i)
        if (static_cast<std::int64_t>(i) >= (page - 1) * perPage && static_cast<std::int64_t>(i) < page * perPage)
          data.alerts.push_back(openapiAlertRow(state, *rows[i]));
      const auto total = static_cast<std::int64_t>(rows.size());
      const std::int64_t pages = (total + perPage - 1) / perPage;
      data.pagination =
          openapi::ReportNgGet$Response$Data$Pagination{.page = page,
                                                        .perPage = perPage,
                                                        .totalCount = total,
                                                        .totalPages = pages,
                                                        .hasNextPage = page<pages, .hasPrevPage = page> 1};
      data.statistics = openapi::NGStatistics{.totalCount = total};
      // "beaulieu" answers in compact mode, as a server does for a large history, so its list shows the notice.
      data.compact = org == kCompactOrganization;
      if (*data.compact) {
        data.compact_skipped = kCompactSkipped;
        data.compact_reason = "bed exits older than 14 days left out";
      }
      return record(openapi::ReportNgGet$Response{.status = 200, .data = data});
    });
    on(kind, "POST", "/room/*/take-in-charge",
       [this](const RecordedRequest& req) { return takeInCharge(req, Home::openapi); });
    on(kind, "POST", "/room/*/sensor/settings/bed-exit-time-ranges",
       [this](const RecordedRequest& req) { return openapiSchedule(req); });
    on(kind, "POST", "/room/*/sync-preview",
       [this](const RecordedRequest& req) { return preview(req, Home::openapi); });
    on(kind, "GET", "/report/statistics", [this](const RecordedRequest& req) { return openapiStatistics(req); });
    on(kind, "POST", "/report/notification-events",
       [this](const RecordedRequest& req) { return notificationEvents(req, true); });
    on(kind, "GET", "/user/invitation", [this](const RecordedRequest& req) { return listInvitations(req); });
    on(kind, "PUT", "/user/invitation",
       [this](const RecordedRequest& req) { return createInvitation(req, Home::openapi); });
    on(
        kind, "GET", "/user/invitation/*", [this](const RecordedRequest& req) { return invitationInfo(req); }, true);
    on(
        kind, "POST", "/user/invitation/*",
        [this](const RecordedRequest& req) { return acceptInvitation(req, Home::openapi); }, true);
    for (bool value : {true, false}) {
      on(kind, "POST", std::string("/room/*/sensor/settings/enabled-") + (value ? "on" : "off"),
         [this, value](const RecordedRequest& req) {
           return detection(req, Home::openapi, &DemoRoom::fallDetection, value);
         });
      on(kind, "POST", std::string("/room/*/sensor/settings/enable-follow-up-") + (value ? "on" : "off"),
         [this, value](const RecordedRequest& req) {
           return detection(req, Home::openapi, &DemoRoom::followUp, value);
         });
      on(kind, "POST", std::string("/room/*/sensor/settings/enable-bed-exit-detection-") + (value ? "on" : "off"),
         [this, value](const RecordedRequest& req) {
           return detection(req, Home::openapi, &DemoRoom::bedExitDetection, value);
         });
    }
    // A room's label, external id and dashboard position, as on the core.
    on(kind, "POST", "/room", [this](const RecordedRequest& req) { return roomUpdate(req); });
  }

  // ---- the Pivar relay and the bash templates (demo_pivar.h): the maker's administrators only ----

  bool makerAdministrator(const RecordedRequest& req) const {
    const Session* s = session(req);
    return s && s->role == 5;
  }

  void routePivar() {
    on(Kind::pellam, "GET", "/pivar", [this](const RecordedRequest& req) {
      if (!makerAdministrator(req)) return failure(403, "the maker's administrators only");
      return Reply::json(pivar.status(state).dump());
    });
    for (Kind hub : {Kind::openapi, Kind::broker}) {
      on(hub, "PUT", "/pivar/command", [this, hub](const RecordedRequest& req) {
        if (!makerAdministrator(req)) return failure(403, "the maker's administrators only");
        const Json body = jsonBody(req);
        if (!body.is_object() || !body.contains("dest") || !body["dest"].is_string() || !body.contains("args") ||
            !body["args"].is_string())
          return failure(400, "dest and args are required");
        const std::string serial = body["dest"].get<std::string>();
        const std::int64_t timeoutMs = body.contains("timeout") && body["timeout"].is_number_integer()
                                           ? body["timeout"].get<std::int64_t>()
                                           : 40000;
        const DemoRoom* room = DemoPivar::roomOf(state, serial);
        if (!room) return failure(404, "no sensor " + serial);
        const std::string command = body["args"].get<std::string>();
        log("pivar " + std::string(hub == Kind::openapi ? "openapi" : "broker") + " " + serial + ": " +
            command.substr(0, 60));
        // The relay waits for a sensor that does not answer, then says so.
        if (!DemoPivar::online(*room))
          return Reply::json(DemoPivar::timeoutReply(serial, timeoutMs).dump())
              .after(std::chrono::milliseconds(std::min<std::int64_t>(timeoutMs, 90000)));
        const auto answer = pivar.run(*room, command);
        return Reply::json(DemoPivar::reply(serial, answer, 120).dump());
      });
    }
    on(Kind::pellam, "GET", "/bashtemplate", [this](const RecordedRequest& req) {
      if (!makerAdministrator(req)) return failure(403, "the maker's administrators only");
      const std::string hardware = queryValue(req.query, "hardware");
      const std::string active = queryValue(req.query, "isActive");
      std::optional<bool> onlyActive;
      if (active == "true" || active == "false") onlyActive = active == "true";
      return Reply::json(
          bashTemplates.list(hardware.empty() ? 0 : std::strtoll(hardware.c_str(), nullptr, 10), onlyActive).dump());
    });
    on(Kind::pellam, "POST", "/bashtemplate", [this](const RecordedRequest& req) {
      if (!makerAdministrator(req)) return failure(403, "the maker's administrators only");
      try {
        const Json created = bashTemplates.create(jsonBody(req), session(req)->username, now());
        log("bash template created: " + created["label"].get<std::string>() + " | " +
            created["command"].get<std::string>());
        return Reply::json(created.dump(), 201);
      } catch (const std::invalid_argument& e) {
        return failure(400, e.what());
      }
    });
    on(Kind::pellam, "PUT", "/bashtemplate/*", [this](const RecordedRequest& req) {
      if (!makerAdministrator(req)) return failure(403, "the maker's administrators only");
      try {
        const auto updated = bashTemplates.update(lastSegment(req.path), jsonBody(req), session(req)->username, now());
        if (!updated) return failure(404, "no such template");
        log("bash template updated: " + (*updated)["label"].get<std::string>());
        return Reply::json(updated->dump());
      } catch (const std::invalid_argument& e) {
        return failure(400, e.what());
      }
    });
    on(Kind::pellam, "DELETE", "/bashtemplate/*", [this](const RecordedRequest& req) {
      if (!makerAdministrator(req)) return failure(403, "the maker's administrators only");
      if (!bashTemplates.remove(lastSegment(req.path))) return failure(404, "no such template");
      log("bash template deleted: " + lastSegment(req.path));
      return Reply::text("", 204);
    });
  }

  void routePellam() {
    fallback(Kind::pellam);
    on(
        Kind::pellam, "GET", "/alive", [](const RecordedRequest&) { return Reply::text("OK"); }, true);
    on(
        Kind::pellam, "GET", "/version",
        [](const RecordedRequest&) {
          return Reply::json(Json{{"version", "1.0.0"}, {"name", "pellam-demo"}}.dump());
        },
        true);
  }

  // ---- the live scenario ----

  std::vector<DemoRoom*> roomsWhere(const std::function<bool(const DemoRoom&)>& keep) {
    std::vector<DemoRoom*> out;
    for (auto& [oid, room] : state.rooms) {
      const DemoOrganization* org = state.organization(room.organizationLabel);
      if (org && !org->maker && keep(room)) out.push_back(&room);
    }
    return out;
  }

  void raiseNextFall() {
    ++scenarioStep;
    // Alternate between the organizations so each kiosk sees new falls.
    const auto candidates = roomsWhere([&](const DemoRoom& r) {
      return !isAlertCondition(r.condition) && r.condition != Condition::offline && r.condition != Condition::setup &&
             r.condition != Condition::disabled;
    });
    if (candidates.empty()) return;
    DemoRoom* room = candidates[(scenarioStep * 7) % candidates.size()];
    const DemoAlert& a = state.raiseAlert(room->oid, Condition::fall, now());
    log("scenario: new fall in " + room->label + " (" + room->organizationLabel + "), alert " + a.id);
    publishRoom(*room);
    // The night staff answer the falls they left open for ten minutes.
    for (DemoRoom* open : roomsWhere([&](const DemoRoom& r) {
           if (r.condition != Condition::fall || !r.alertId) return false;
           const DemoAlert* al = state.alert(*r.alertId);
           return al && !al->handledAt && now() - al->createdAt >= 10 * kMinute;
         })) {
      if (state.takeInCharge(open->oid, "infirmier@" + open->organizationLabel + ".demo.example", now())) {
        log("scenario: fall in " + open->label + " taken in charge by the night staff");
        publishRoom(*open);
      }
    }
  }

  void moveOneRoom() {
    ++scenarioStep;
    const auto candidates = roomsWhere([](const DemoRoom& r) {
      return r.condition == Condition::sleeping || r.condition == Condition::walking ||
             r.condition == Condition::sitting || r.condition == Condition::handling;
    });
    if (candidates.empty()) return;
    DemoRoom* room = candidates[(scenarioStep * 13) % candidates.size()];
    static const Condition kNext[] = {Condition::walking, Condition::sitting, Condition::sleeping};
    Condition next = kNext[scenarioStep % 3];
    if (next == room->condition) next = Condition::sleeping;
    state.settle(room->oid, next, now());
    publishRoom(*room);
  }

  // ---- the control endpoint ----

  static double seconds(const Json& body, const char* key, double fallback, bool negativeOk = false) {
    if (!body.contains(key)) return fallback;
    const Json& v = body[key];
    if (!v.is_number() || !std::isfinite(v.get<double>()) || (!negativeOk && v.get<double>() < 0))
      throw BadBody(std::string("\"") + key + "\" must be a number of seconds" + (negativeOk ? "" : " (0 or more)"),
                    key);
    return v.get<double>();
  }

  static std::chrono::milliseconds millis(double secs) {
    return std::chrono::milliseconds(static_cast<std::int64_t>(std::llround(secs * 1000.0)));
  }

  Reply controlApply(const RecordedRequest& req) {
    Json body;
    try {
      body = Json::parse(req.body);
    } catch (const std::exception&) {
      return failure(400, "the body is not JSON");
    }
    if (!body.is_object()) return failure(400, "the body must be a JSON object");
    if (!body.contains("kind") || !body["kind"].is_string()) return failure(400, "\"kind\" must be a fault name");
    const std::string name = body["kind"].get<std::string>();
    const auto kind = faultKindFromName(name);
    if (!kind) {
      std::string known;
      for (FaultKind k : allFaultKinds()) known += (known.empty() ? "" : ", ") + std::string(faultKindName(k));
      return failure(400, "unknown fault kind: " + name + " (known: " + known + ")");
    }
    DemoFault f;
    f.kind = *kind;
    try {
      f.duration = millis(seconds(body, "seconds", 0));
      f.hold = millis(seconds(body, "holdSeconds", 10));
      f.clockOffset = millis(seconds(body, "clockOffsetSeconds", 7200, true));
    } catch (const BadBody& e) {
      return failure(400, e.what());
    }
    if (body.contains("server")) {
      if (!body["server"].is_string()) return failure(400, "\"server\" must be a server name");
      f.server = body["server"].get<std::string>();
    }
    try {
      applyFault(f);
    } catch (const std::invalid_argument& e) {
      return failure(400, e.what());
    }
    return Reply::json(faultList().dump());
  }

  void routeControl() {
    control->route("*", "*", [](const RecordedRequest& req) {
      return failure(404, "no such route: " + req.method + " " + req.path +
                              " (GET, POST or DELETE /faults, POST /falls, POST /take-in-charge, POST /messages, GET "
                              "/roomsets, GET /users, GET /invitations, GET /channels, GET /customizations)");
    });
    control->route("GET", "/faults", [this](const RecordedRequest&) { return Reply::json(faultList().dump()); });
    control->route("GET", "/statistics", [this](const RecordedRequest& req) {
      const auto it = lastStatistics.find(queryValue(req.query, "organization"));
      return Reply::json(it == lastStatistics.end() ? "null" : it->second.dump());
    });
    // What the troubleshooting screen should list for an organization (demo_troubleshooting.h).
    control->route("GET", "/troubleshooting", [this](const RecordedRequest& req) {
      return Reply::json(troubleshootingFacts(state, supportTickets, queryValue(req.query, "organization")).dump());
    });
    // What the server holds of an organization's care units, for scenarios that check what a screen wrote.
    control->route("GET", "/roomsets", [this](const RecordedRequest& req) {
      Json list = Json::array();
      for (const DemoRoomset* rs : state.roomsetsOf(queryValue(req.query, "organization")))
        list.push_back(
            {{"oid", rs->oid},
             {"label", rs->label},
             {"timezone", rs->timezone ? Json(*rs->timezone) : Json()},
             {"featureCloseFollowUpEnabled",
              rs->featureCloseFollowUpEnabled ? Json(*rs->featureCloseFollowUpEnabled) : Json()},
             {"featureBedexitEnabled", rs->featureBedexitEnabled ? Json(*rs->featureBedexitEnabled) : Json()},
             {"authorizedUsers", rs->authorizedUsers},
             {"roomOids", rs->roomOids},
             {"roomLabels",
              [&] {
                Json labels = Json::array();
                for (const auto& oid : rs->roomOids)
                  if (const DemoRoom* r = state.room(oid)) labels.push_back(r->label);
                return labels;
              }()},
             {"rooms", rs->roomOids.size()},
             {"persons", [&] {
                Json people = Json::array();
                for (const auto& u : state.users)
                  if (state.personHasRights(*rs, u)) people.push_back(u.username);
                return people;
              }()}});
      return Reply::json(list.dump());
    });
    // What the server holds of an organization's users and invitations, for scenarios that check the users
    // screen's deletions and invitations.
    control->route("GET", "/users", [this](const RecordedRequest& req) {
      const std::string org = queryValue(req.query, "organization");
      Json list = Json::array();
      for (const auto& u : state.users)
        if (u.organizationLabel == org && !u.notificationUser)
          list.push_back({{"oid", u.oid},
                          {"username", u.username},
                          {"role", u.role},
                          {"firstName", u.firstName},
                          {"lastName", u.lastName}});
      return Reply::json(list.dump());
    });
    control->route("GET", "/invitations", [this](const RecordedRequest& req) {
      const std::string org = queryValue(req.query, "organization");
      Json list = Json::array();
      for (const auto& i : state.invitations)
        if (i.organizationLabel == org)
          list.push_back({{"email", i.email},
                          {"role", i.role},
                          {"language", i.language},
                          {"roomsets", i.roomsetOids},
                          {"baseUrlPrefix", i.baseUrlPrefix ? Json(*i.baseUrlPrefix) : Json()},
                          {"used", i.usedAt.has_value()}});
      return Reply::json(list.dump());
    });
    // What the server holds of an organization's notification channels, for scenarios that check a save.
    control->route("GET", "/channels", [this](const RecordedRequest& req) {
      const std::string org = queryValue(req.query, "organization");
      Json list = Json::array();
      for (const DemoChannel& c : state.channels) {
        if (c.organizationLabel != org) continue;
        Json scopes = Json::array();
        for (const auto& scope : c.scopes)
          scopes.push_back({{"roomsetOid", scope.roomsetOid}, {"rooms", scope.roomOids}});
        Json windows = Json::array();
        for (const auto& w : c.schedule) windows.push_back({w.startHour, w.startMinute, w.endHour, w.endMinute});
        list.push_back({{"oid", c.oid},
                        {"label", c.label},
                        {"type", c.type},
                        {"target", c.target},
                        {"description", c.description},
                        {"enabled", c.enabled},
                        {"scopes", scopes},
                        {"schedule", windows},
                        {"scheduleBuilderContent", c.scheduleBuilderContent}});
      }
      return Reply::json(list.dump());
    });
    control->route("POST", "/faults", [this](const RecordedRequest& req) {
      Reply r = controlApply(req);
      log("control POST /faults " + std::to_string(r.status));
      return r;
    });
    control->route("DELETE", "/faults", [this](const RecordedRequest&) {
      liftFaults();
      return Reply::json(faultList().dump());
    });
    // What the live scenario does, on demand, so an end-to-end run need not wait two minutes for a fall.
    control->route("POST", "/falls", [this](const RecordedRequest& req) {
      Reply r = controlFall(req);
      log("control POST /falls " + std::to_string(r.status));
      return r;
    });
    control->route("POST", "/take-in-charge", [this](const RecordedRequest& req) {
      Reply r = controlTakeInCharge(req);
      log("control POST /take-in-charge " + std::to_string(r.status));
      return r;
    });
    // The Wi-Fi configurations of an organization as the server holds them, for a scenario to check a save.
    control->route("GET", "/customizations", [this](const RecordedRequest& req) {
      network.ensureSeeded(state);
      const std::string org = queryValue(req.query, "organization");
      Json out = Json::array();
      for (const auto& c : network.customizations)
        if (org.empty() || c.organizationLabel == org)
          out.push_back({{"oid", c.oid},
                         {"name", c.name},
                         {"organizationLabel", c.organizationLabel},
                         {"data", c.data},
                         {"hash", c.hash},
                         {"requests", c.requests.size()},
                         {"implementations", c.implementations.size()}});
      return Reply::json(out.dump());
    });
    // The onboarding projects and the delivery requests, for the setup scenarios (demo_setup.h).
    routeSetupControl(*control, state, network);
    // A message about one room or one care unit, as the maker's staff post them.
    control->route("POST", "/messages", [this](const RecordedRequest& req) {
      Reply r = controlMessage(req);
      log("control POST /messages " + std::to_string(r.status));
      return r;
    });
  }

  // The body names the organization (default "tilleuls") and either a "room" (label or oid) or a "careUnit"
  // (label or oid); "title" and "content" are optional. The organization's core streams hear of it.
  Reply controlMessage(const RecordedRequest& req) {
    const Json body = controlBody(req);
    if (!body.is_object()) return failure(400, "the body must be a JSON object");
    const std::string org = body.value("organization", std::string("tilleuls"));
    DemoMessage m;
    m.organizationLabel = org;
    if (body.contains("room")) {
      DemoRoom* room = controlRoom(body, false);
      if (!room) return failure(404, "no such room");
      m.scopeEntityType = "Room";
      m.scopeEntityId = room->oid;
    } else if (body.contains("careUnit") && body["careUnit"].is_string()) {
      const std::string name = body["careUnit"].get<std::string>();
      for (const DemoRoomset* rs : state.roomsetsOf(org))
        if (rs->label == name || rs->oid == name) m.scopeEntityId = rs->oid;
      if (m.scopeEntityId.empty()) return failure(404, "no such care unit");
      m.scopeEntityType = "Roomset";
    } else {
      return failure(400, "\"room\" or \"careUnit\" must name what the message is about");
    }
    m.id = state.newOid("msg");
    m.code = "notice";
    m.title = body.value("title", std::string("Message ") + m.id);
    m.body = body.value("content", std::string());
    state.messages.push_back(m);
    log("control: new message " + m.id + " about " + m.scopeEntityType + " " + m.scopeEntityId + " of " + org);
    std::erase_if(subscribers, [](const Subscriber& sub) { return !sub.stream->open(); });
    for (auto& sub : subscribers) {
      if (sub.ticket.organizationLabel != org || sub.ticket.kind == Kind::openapi) continue;
      send(sub, Json{{"type", "message_created"}, {"data", {{"messageId", m.id}, {"organizationLabel", org}}}});
    }
    return Reply::json(Json{
        {"id", m.id}, {"title", m.title}, {"scopeEntityType", m.scopeEntityType}, {"scopeEntityId", m.scopeEntityId}}
                           .dump());
  }

  // The body's "room" (a label or an oid), or, without one, a calm room of "organization" (default
  // "tilleuls"), picked as the scenario picks.
  DemoRoom* controlRoom(const Json& body, bool calm) {
    const std::string org = body.value("organization", std::string("tilleuls"));
    if (body.contains("room") && body["room"].is_string()) {
      const std::string name = body["room"].get<std::string>();
      auto found = roomsWhere(
          [&](const DemoRoom& r) { return r.oid == name || (r.label == name && r.organizationLabel == org); });
      return found.empty() ? nullptr : found.front();
    }
    auto candidates = roomsWhere([&](const DemoRoom& r) {
      return r.organizationLabel == org && !isAlertCondition(r.condition) && r.condition != Condition::offline &&
             r.condition != Condition::setup && r.condition != Condition::disabled;
    });
    if (!calm || candidates.empty()) return nullptr;
    ++scenarioStep;
    return candidates[(scenarioStep * 7) % candidates.size()];
  }

  static Json controlBody(const RecordedRequest& req) {
    if (req.body.empty()) return Json::object();
    Json body = Json::parse(req.body, nullptr, false);
    return body.is_object() ? body : Json();
  }

  Json roomAnswer(const DemoRoom& room) {
    Json out{{"room", room.label}, {"roomOid", room.oid}, {"organization", room.organizationLabel}};
    if (room.alertId) out["alert"] = *room.alertId;
    return out;
  }

  Reply controlFall(const RecordedRequest& req) {
    const Json body = controlBody(req);
    if (!body.is_object()) return failure(400, "the body must be a JSON object");
    DemoRoom* room = controlRoom(body, true);
    if (!room) return failure(404, "no such room, or no calm room left");
    if (isAlertCondition(room->condition)) return failure(409, "the room already has an alert");
    const DemoAlert& a = state.raiseAlert(room->oid, Condition::fall, now());
    log("control: new fall in " + room->label + " (" + room->organizationLabel + "), alert " + a.id);
    publishRoom(*room);
    return Reply::json(roomAnswer(*room).dump());
  }

  Reply controlTakeInCharge(const RecordedRequest& req) {
    const Json body = controlBody(req);
    if (body.is_object() && body.value("all", false)) {
      // Every open alert of the organization, so that a run can start from a calm unit.
      const std::string org = body.value("organization", std::string("tilleuls"));
      Json rooms = Json::array();
      for (DemoRoom* room : roomsWhere([&](const DemoRoom& r) { return r.organizationLabel == org && r.alertId; })) {
        if (!state.takeInCharge(room->oid, "infirmier@" + org + ".demo.example", now())) continue;
        publishRoom(*room);
        rooms.push_back(room->label);
      }
      log("control: " + std::to_string(rooms.size()) + " open alerts of " + org + " taken in charge on the server");
      return Reply::json(Json{{"rooms", rooms}}.dump());
    }
    if (!body.is_object() || !body.contains("room")) return failure(400, "\"room\" must name a room");
    DemoRoom* room = controlRoom(body, false);
    if (!room) return failure(404, "no such room");
    if (!state.takeInCharge(room->oid, "infirmier@" + room->organizationLabel + ".demo.example", now()))
      return failure(409, "the room has no open alert");
    log("control: fall in " + room->label + " taken in charge on the server");
    publishRoom(*room);
    return Reply::json(roomAnswer(*room).dump());
  }

  void keepStreamsAlive() {
    std::erase_if(subscribers, [](const Subscriber& s) { return !s.stream->open(); });
    for (auto& sub : subscribers) {
      if (opt.dropStreamsAfter.count() > 0 && now() - sub.openedAt >= opt.dropStreamsAfter.count() * 1000) {
        log("fault: stream of " + sub.ticket.organizationLabel + " dropped");
        sub.stream->close();
        continue;
      }
      send(sub, Json{{"type", "idle"}});
    }
  }
};

DemoServer::DemoServer(DemoServerOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {
  auto& i = *impl_;
  i.openapi = std::make_unique<FakeServer>(i.opt.openapiPort);
  i.logistic = std::make_unique<FakeServer>(i.opt.logisticPort);
  i.broker = std::make_unique<FakeServer>(i.opt.brokerPort);
  i.pellam = std::make_unique<FakeServer>(i.opt.pellamPort);
  if (i.opt.kioskKeyPath) {
    i.kioskKey = std::make_unique<KioskKey>();
    i.kioskKey->writePrivatePem(*i.opt.kioskKeyPath);
    i.log("kiosk discovery key written to " + *i.opt.kioskKeyPath);
  }
  i.chooseKioskAccount();
  // The preview frames are made once, at start.
  for (Condition c : {Condition::sleeping, Condition::walking, Condition::sitting, Condition::fall})
    (void)previewJpeg(c);
  (void)demoVideoWebm();
  i.routeOpenapi();
  i.routeCore(Kind::logistic);
  i.routeCore(Kind::broker);
  for (Kind k : {Kind::openapi, Kind::logistic, Kind::broker}) i.routeResetTokens(k);
  i.routePreferences(Kind::logistic);
  i.routePreferences(Kind::broker);
  i.routeSleep();
  i.routeOdoo();
  i.routeTicketing();
  i.routeBtTickets();
  i.routeChat();
  i.routeChannelTest();
  i.routePellam();
  i.routePivar();
  for (Kind k : kKinds)
    i.server(k).intercept([this, k](const RecordedRequest& req) { return impl_->refuse(k, req); },
                          [this, k](const RecordedRequest&, Reply& reply) { impl_->alter(k, reply); });
  i.control = std::make_unique<FakeServer>(i.opt.controlPort);
  i.routeControl();
  i.supportRelay = std::make_unique<DemoSupport>(DemoSupport::Hooks{
      .userOf = [&i](const RecordedRequest& req) -> std::optional<std::string> {
        const DemoUser* u = i.userOf(req);
        return u ? std::optional<std::string>(u->username) : std::nullopt;
      },
      .publishToUser = [&i](const std::string& user, const Json& message) { i.publishToUser(user, message); },
      .log = [&i](const std::string& line) { i.log(line); },
      .now = [&i] { return i.now(); }});
  i.supportRelay->route(*i.broker, *i.control);
}

DemoServer::~DemoServer() {
  impl_->timers.clear();
  for (auto& s : impl_->subscribers) s.stream->close();
}

std::string DemoServer::openapiUrl() const { return impl_->openapi->baseUrl(); }
std::string DemoServer::logisticUrl() const { return impl_->logistic->baseUrl(); }
std::string DemoServer::brokerUrl() const { return impl_->broker->baseUrl(); }
std::string DemoServer::pellamUrl() const { return impl_->pellam->baseUrl(); }

std::optional<std::string> DemoServer::runOnSensor(const std::string& roomOid, const std::string& command) {
  const DemoRoom* room = impl_->state.room(roomOid);
  if (!room) return std::nullopt;
  const auto answer = impl_->pivar.run(*room, command);
  return answer.stdOut + answer.stdErr;
}
std::string DemoServer::controlUrl() const { return impl_->control->baseUrl(); }

void DemoServer::applyFault(DemoFault fault) { impl_->applyFault(std::move(fault)); }
void DemoServer::liftFaults() { impl_->liftFaults(); }

std::vector<DemoFault> DemoServer::activeFaults() const {
  std::vector<DemoFault> out;
  for (const auto& [k, a] : impl_->faults) out.push_back(a.fault);
  return out;
}
DemoState& DemoServer::state() { return impl_->state; }
const DemoChat& DemoServer::supportChat() const { return impl_->supportChat; }
std::vector<std::pair<std::string, std::string>> DemoServer::linkTokens() const {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& org : impl_->state.organizations) {
    if (org.maker) continue;
    for (const auto& i : impl_->state.invitations) {
      if (i.organizationLabel != org.label || i.usedAt || i.expiresAt < impl_->now()) continue;
      out.emplace_back("DEMO_invitation_token_" + org.label, i.token);
      break;
    }
    for (const auto& t : impl_->resetTokens) {
      if (t.token.find("-" + org.label + "-") == std::string::npos || t.used) continue;
      out.emplace_back("DEMO_reset_token_" + org.label, t.token);
      out.emplace_back("DEMO_reset_user_" + org.label, t.username);
      break;
    }
  }
  return out;
}
DemoNetwork& DemoServer::network() {
  impl_->network.ensureSeeded(impl_->state);
  return impl_->network;
}
const DemoServerOptions& DemoServer::options() const { return impl_->opt; }

void DemoServer::startScenario() {
  auto& i = *impl_;
  if (!i.timers.empty()) return;
  auto& scheduler = base::async::Scheduler::current();
  i.scheduler = &scheduler;
  i.scenarioStart = scheduler.now();
  i.timers.push_back(scheduler.every(std::chrono::minutes(2), [this] { impl_->raiseNextFall(); }));
  i.timers.push_back(scheduler.every(std::chrono::seconds(30), [this] { impl_->moveOneRoom(); }));
  i.timers.push_back(scheduler.every(std::chrono::seconds(20), [this] { impl_->keepStreamsAlive(); }));
  i.log("scenario started: a new fall every two minutes");
}

void DemoServer::stopScenario() { impl_->timers.clear(); }
void DemoServer::raiseNextFall() { impl_->raiseNextFall(); }
void DemoServer::moveOneRoom() { impl_->moveOneRoom(); }
void DemoServer::publishRoom(const std::string& roomOid) {
  if (const DemoRoom* room = impl_->state.room(roomOid)) impl_->publishRoom(*room);
}

int DemoServer::openStreams() const {
  int n = 0;
  for (const auto& s : impl_->subscribers)
    if (s.stream->open()) ++n;
  return n;
}

const std::vector<std::string>& DemoServer::logLines() const { return impl_->lines; }
void DemoServer::log(const std::string& line) { impl_->log(line); }
tevra::test::FakeServer& DemoServer::openapiServer() { return *impl_->openapi; }
tevra::test::FakeServer& DemoServer::logisticServer() { return *impl_->logistic; }
tevra::test::FakeServer& DemoServer::brokerServer() { return *impl_->broker; }
tevra::test::FakeServer& DemoServer::pellamServer() { return *impl_->pellam; }

}  // namespace tevra::demo
