#include "tests/support/demo/demo_server.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <stdexcept>

#include "base/async/scheduler.h"
#include "base/crypto/encoding.h"
#include "base/json/json.h"
#include "base/sys/clock.h"
#include "base/sys/random.h"
#include "tests/support/demo/demo_kiosk_key.h"
#include "tests/support/demo/demo_preview.h"
#include "tests/support/demo/demo_secrets.h"
#include "tests/support/demo/demo_wire.h"
#include "tests/support/net/fake_server.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/openapi/accounts/get_sse_url.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/openapi/accounts/invitation.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/openapi/accounts/short_poll_request.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/openapi/accounts/statistics.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/openapi/accounts/user.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/openapi/accounts/version_info.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/openapi/rooms/room_command.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/ulvicore/accounts/invitation.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/ulvicore/accounts/user_update_request.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/ulvicore/channels/kiosk.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/ulvicore/channels/notification_channel_write.h"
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
      : opt(std::move(o)), now0(opt.nowMicros.value_or(clockMicros())), state(opt.seed, now0) {}

  DemoServerOptions opt;
  std::int64_t now0;
  DemoState state;
  std::unique_ptr<FakeServer> openapi, logistic, broker, pellam, control;
  std::unique_ptr<KioskKey> kioskKey;
  std::map<std::string, Session> sessions;  // by bearer token
  std::map<std::string, Ticket> tickets;    // by stream token
  std::vector<Subscriber> subscribers;
  std::vector<std::string> lines;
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

  std::string streamToken(const std::string& organizationLabel, bool kiosk, Kind kind) {
    const std::string token = "st-" + planted("stream_token", base::sys::randomHex(16));
    tickets[token] = Ticket{organizationLabel, kiosk, kind};
    return token;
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
    if (from != rs->oid || (body.dashboardPosition && *body.dashboardPosition != room->position)) {
      if (!state.moveRoom(room->oid, rs->oid, body.dashboardPosition.value_or(room->position)))
        return failure(400, "a room moves within its organization only");
      if (from != rs->oid)
        if (const DemoRoomset* old = state.roomset(from)) publishRoomset(*old);
    } else {
      state.touch(*room);
    }
    publishRoom(*room);
    publishRoomset(*rs);
    return record(ulvicore::ULVIResponseRoom{.data = coreRoom(state, *room), .status = 200});
  }

  // PUT /roomset creates, POST /roomset renames or changes the features; DELETE only an empty one.
  Reply roomsetWrite(const RecordedRequest& req, bool create) {
    const auto body = readBody<ulvicore::PutRoomsetCreateRequest>(req);
    if (create) {
      const std::string org = body.organizationLabel.value_or(session(req)->organizationLabel);
      if (!administrator(req, org) || !state.organization(org)) return failure(403, "not allowed in this organization");
      if (body.label.value_or("").empty()) return failure(400, "a roomset needs a label");
      state.roomsets.push_back(DemoRoomset{state.newOid("rs"), *body.label, org, {}, 1});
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
    ++rs->version;
    publishRoomset(*rs);
    return record(ulvicore::ULVIResponseRoomset{.data = coreRoomset(state, *rs), .status = 200});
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
    c.type = static_cast<int>(body.channelNotificationType % 5);
    c.enabled = body.enabled;
    c.description = body.channelNotification;
  }

  // Notification channels: PUT creates, POST updates, DELETE removes.
  Reply channelWrite(const RecordedRequest& req, bool create) {
    DemoChannel* c = nullptr;
    if (create) {
      const auto body = readBody<ulvicore::NotificationChannelCreateRequest>(req);
      const std::string org = body.organizationLabel.value_or(session(req)->organizationLabel);
      if (!administrator(req, org)) return failure(403, "not allowed in this organization");
      if (body.label.empty()) return failure(400, "a channel needs a label");
      state.channels.push_back(DemoChannel{state.newOid("ch"), org, 0, "", "", true, "", 1});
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

  Reply corePoll(const RecordedRequest& req) {
    const auto body = readBody<ulvicore::ShortPollRequest>(req);
    const std::string org = organizationFor(*session(req), body.organizationLabel.value_or(""));
    Json list = Json::array();
    const DemoOrganization* o = state.organization(org);
    if (o && o->home == Home::core)
      for (const DemoRoomset* rs : state.roomsetsOf(org)) list.push_back(coreRoomset(state, *rs).toJson());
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
    return record(ulvicore::ULVIResponseNgAlertsResponse{.data = answer, .status = 200});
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

  Reply coreStatistics(const RecordedRequest& req) {
    const auto body = readBody<ulvicore::AlertFilter>(req);
    const std::string org = organizationFor(*session(req), body.org.value_or(""));
    if (org.empty()) return failure(403, "not an organization of this account");
    const Json figures = statisticsJson(state, statisticsRows(org, body.from, body.to, &body), false);
    return record(ulvicore::ULVIResponseStatisticsResponse{.data = ulvicore::StatisticsResponse::fromJson(figures),
                                                           .status = 200});
  }

  Reply openapiStatistics(const RecordedRequest& req) {
    const std::string org = organizationFor(*session(req), queryValue(req.query, "org"));
    if (org.empty()) return failure(403, "not an organization of this account");
    const Json figures = statisticsJson(state,
                                        statisticsRows(org, ulvi::wire::parseDateTime(queryValue(req.query, "since")),
                                                       ulvi::wire::parseDateTime(queryValue(req.query, "to")), nullptr),
                                        true);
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
    } else {
      const auto body = readBody<openapi::CreateInvitationRequest>(req);
      request.email = body.email;
      request.organizationLabel = body.targetOrganizationLabel;
      request.role = static_cast<int>(body.targetRole);
      request.language = body.targetLanguage;
      request.roomsetOids = body.targetRoomsets;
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

  void routeCore(Kind kind) {
    fallback(kind);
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
          log(std::string(kindName(kind)) + " password reset link requested");
          return record(ulvicore::ULVIResponseBoolean{.data = true, .status = 200});
        },
        true);
    on(kind, "POST", "/user/password", [this, kind](const RecordedRequest& req) { return changePassword(kind, req); });
    on(kind, "GET", "/user/whoami", [this](const RecordedRequest& req) {
      ulvicore::WhoAmIResponse who;
      who.user = coreUser(*userOf(req));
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
          out.push_back(coreOrganization(o));
      return record(ulvicore::ULVIResponseIEnumerableOrganization{.data = out, .status = 200});
    });
    on(kind, "GET", "/organization/list", [this](const RecordedRequest&) {
      std::vector<ulvicore::OrganizationName> out;
      for (const auto& o : state.organizations)
        out.push_back(ulvicore::OrganizationName{.organizationLabel = o.label, .erpPartnerName = o.displayName});
      return record(ulvicore::ULVIResponseIEnumerableOrganizationName{.data = out, .status = 200});
    });
    on(kind, "POST", "/short-polling", [this](const RecordedRequest& req) { return corePoll(req); });
    on(kind, "POST", "/short-polling/spsseurl", [this, kind](const RecordedRequest& req) {
      const auto body = readBody<ulvicore::GetSSEUrlRequest>(req);
      const std::string org = organizationFor(*session(req), body.organizationLabel);
      if (org.empty()) return failure(403, "not an organization of this account");
      return record(ulvicore::GetSSEUrlAnswer{
          .wka = 20000, .ska = 15000, .affinity = kindName(kind), .url = streamToken(org, false, kind)});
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
    on(kind, "POST", "/report/statistics", [this](const RecordedRequest& req) { return coreStatistics(req); });
    on(kind, "GET", "/user/invitation", [this](const RecordedRequest& req) { return listInvitations(req); });
    on(kind, "PUT", "/user/invitation",
       [this](const RecordedRequest& req) { return createInvitation(req, Home::core); });
    on(
        kind, "GET", "/user/invitation/*", [this](const RecordedRequest& req) { return invitationInfo(req); }, true);
    on(
        kind, "POST", "/user/invitation/*",
        [this](const RecordedRequest& req) { return acceptInvitation(req, Home::core); }, true);
    on(kind, "POST", "/room", [this](const RecordedRequest& req) { return roomUpdate(req); });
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

  openapi::User openapiUser(const DemoUser& u) const {
    openapi::User out;
    out.username = u.username;
    out.email = u.username;
    out.firstName = u.firstName;
    out.lastName = u.lastName;
    out.organizationLabel = u.organizationLabel;
    out.oid = u.oid;
    return out;
  }

  void routeOpenapi() {
    const Kind kind = Kind::openapi;
    fallback(kind);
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
    on(kind, "GET", "/user/whoami", [this](const RecordedRequest& req) {
      Json user = openapiUser(*userOf(req)).toJson();
      user["role"] = userOf(req)->role;
      return Reply::json(Json{{"status", 200}, {"data", {{"user", user}}}}.dump());
    });
    on(kind, "GET", "/user", [this](const RecordedRequest& req) {
      const std::string org = organizationFor(*session(req), queryValue(req.query, "organizationLabel"));
      Json list = Json::array();
      for (const auto& u : state.users)
        if (u.organizationLabel == org) {
          Json j = openapiUser(u).toJson();
          j["role"] = u.role;
          list.push_back(j);
        }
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
      data.compact = false;
      return record(openapi::ReportNgGet$Response{.status = 200, .data = data});
    });
    on(kind, "POST", "/room/*/take-in-charge",
       [this](const RecordedRequest& req) { return takeInCharge(req, Home::openapi); });
    on(kind, "POST", "/room/*/sensor/settings/bed-exit-time-ranges",
       [this](const RecordedRequest& req) { return openapiSchedule(req); });
    on(kind, "POST", "/room/*/sync-preview",
       [this](const RecordedRequest& req) { return preview(req, Home::openapi); });
    on(kind, "GET", "/report/statistics", [this](const RecordedRequest& req) { return openapiStatistics(req); });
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
    }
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
                              " (GET, POST or DELETE /faults, POST /falls, POST /take-in-charge, POST /messages)");
    });
    control->route("GET", "/faults", [this](const RecordedRequest&) { return Reply::json(faultList().dump()); });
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
  i.routeOpenapi();
  i.routeCore(Kind::logistic);
  i.routeCore(Kind::broker);
  i.routePellam();
  for (Kind k : kKinds)
    i.server(k).intercept([this, k](const RecordedRequest& req) { return impl_->refuse(k, req); },
                          [this, k](const RecordedRequest&, Reply& reply) { impl_->alter(k, reply); });
  i.control = std::make_unique<FakeServer>(i.opt.controlPort);
  i.routeControl();
}

DemoServer::~DemoServer() {
  impl_->timers.clear();
  for (auto& s : impl_->subscribers) s.stream->close();
}

std::string DemoServer::openapiUrl() const { return impl_->openapi->baseUrl(); }
std::string DemoServer::logisticUrl() const { return impl_->logistic->baseUrl(); }
std::string DemoServer::brokerUrl() const { return impl_->broker->baseUrl(); }
std::string DemoServer::pellamUrl() const { return impl_->pellam->baseUrl(); }
std::string DemoServer::controlUrl() const { return impl_->control->baseUrl(); }

void DemoServer::applyFault(DemoFault fault) { impl_->applyFault(std::move(fault)); }
void DemoServer::liftFaults() { impl_->liftFaults(); }

std::vector<DemoFault> DemoServer::activeFaults() const {
  std::vector<DemoFault> out;
  for (const auto& [k, a] : impl_->faults) out.push_back(a.fault);
  return out;
}
DemoState& DemoServer::state() { return impl_->state; }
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
tevra::test::FakeServer& DemoServer::openapiServer() { return *impl_->openapi; }
tevra::test::FakeServer& DemoServer::logisticServer() { return *impl_->logistic; }
tevra::test::FakeServer& DemoServer::brokerServer() { return *impl_->broker; }
tevra::test::FakeServer& DemoServer::pellamServer() { return *impl_->pellam; }

}  // namespace tevra::demo
