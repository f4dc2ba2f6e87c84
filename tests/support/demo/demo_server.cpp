// The demonstration server's set-up, its fault modes (demo_server_faults.h) and the live scenario; the routes
// are in their groups' files.
#include "tests/support/demo/demo_server_control.h"
#include "tests/support/demo/demo_server_core.h"
#include "tests/support/demo/demo_server_faults.h"
#include "tests/support/demo/demo_server_openapi.h"
#include "tests/support/demo/demo_server_services.h"
#include "tests/support/demo/demo_server_sotra.h"

namespace tevra::demo {

// The server's state and its route groups, each over the state and the few groups whose handlers it serves too.
struct DemoServer::Impl : SharedState {
  // The SharedState base is complete before the members below are built, so each group may take
  // *this in its initializer.
  explicit Impl(DemoServerOptions o) : SharedState(std::move(o)) {}

  // Declaration order is construction order here: faultModes must stand before controlRoutes,
  // sotraRoutes before coreRoutes and coreRoutes before openapiRoutes, because the later one is
  // handed a reference to the earlier.
  FaultModes faultModes{*this};
  SotraRoutes sotraRoutes{*this};
  CoreRoutes coreRoutes{*this, sotraRoutes};
  OpenapiRoutes openapiRoutes{*this, coreRoutes};
  ServiceRoutes serviceRoutes{*this};
  ControlRoutes controlRoutes{*this, faultModes};
};

// Checks its input before it touches any state, so a refused fault leaves the active ones as they
// were. At most one fault per kind is kept, and the listening sockets are brought in line at the
// end.
void FaultModes::applyFault(DemoFault f) {
  if (!f.server.empty() &&
      std::none_of(std::begin(kKinds), std::end(kKinds), [&](Kind k) { return f.server == kindName(k); }))
    throw std::invalid_argument("unknown server: " + f.server + " (openapi, logistic, broker or pellam)");
  // The clock offset is not checked, because a negative one is a legal value: it sets the clock
  // back.
  if (f.duration.count() < 0 || f.hold.count() < 0) throw std::invalid_argument("negative duration");
  auto& sched = base::async::Scheduler::current();
  // The scheduler and the start time are stored with the fault, so that faultList() can work out
  // the time left on the same clock that runs the timer.
  ActiveFault a{f, &sched, sched.now(), {}};
  // A duration of zero arms no timer, and the fault then stays until it is lifted by hand or
  // replaced.
  if (f.duration.count() > 0) a.lift = sched.after(f.duration, [this, kind = f.kind] { liftFault(kind); });
  // A replaced fault's timer is cancelled with it.
  shared.faults.erase(f.kind);
  // emplace does not overwrite an existing key, so without the erase above a second fault of the
  // same kind would be dropped. Heads that a replaced holdHeads fault already holds are not
  // touched and keep their own timers.
  shared.faults.emplace(f.kind, std::move(a));
  std::string line = "fault on: " + std::string(faultKindName(f.kind)) + " " +
                     (f.duration.count() > 0 ? secondsText(f.duration) : std::string("until lifted"));
  if (f.kind == FaultKind::holdHeads) line += ", heads held " + secondsText(f.hold);
  if (f.kind == FaultKind::clockAhead) line += ", clock " + secondsText(f.clockOffset) + " ahead";
  if (!f.server.empty()) line += ", on " + f.server;
  log(line);
  // Runs after the map is updated because it reads the active faults. It also covers a
  // replacement: when "stopped" moves from the broker to pellam, one call stops the one and
  // reopens the other.
  matchListening();
}

// Does nothing for a kind that is not active. Besides removing the fault it hands out what the
// fault was keeping back: response heads, stream messages or a closed listening socket.
void FaultModes::liftFault(FaultKind kind) {
  const auto it = shared.faults.find(kind);
  if (it == shared.faults.end()) return;
  // This may run from the fault's own timer.
  it->second.lift.detach();
  shared.faults.erase(it);
  log("fault lifted: " + std::string(faultKindName(kind)));
  if (kind == FaultKind::holdHeads) {
    // The held heads are moved to a local map first, since a release runs foreign code that could
    // change `held` while it is being walked. A head's timer that still fires looks up its id,
    // finds nothing and returns.
    auto out = std::move(held);
    held.clear();
    for (auto& [id, h] : out) h.release();
  }
  // Each subscriber has at most one message kept back for reordering. It is sent now, or it would
  // wait for a later message; the exchange empties the slot before send runs, so it goes out once.
  if (kind == FaultKind::streamReorder)
    for (auto& sub : shared.subscribers)
      if (sub.held) sub.stream->send(*std::exchange(sub.held, std::nullopt));
  matchListening();
}

void FaultModes::liftFaults() {
  // The kinds are copied first because liftFault() erases from the map, which would invalidate the
  // iterator of a loop running over it.
  std::vector<FaultKind> kinds;
  for (const auto& [k, a] : shared.faults) kinds.push_back(k);
  for (FaultKind k : kinds) liftFault(k);
}

// Compares what each server should do with what it does and acts only on a difference, so it can
// be called after every apply and lift, whatever the kind.
void FaultModes::matchListening() {
  for (Kind k : kKinds) {
    FakeServer& s = shared.server(k);
    const bool stop = active(FaultKind::stopped, k) != nullptr;
    if (stop && s.listening()) {
      s.stopListening();
      log(std::string(kindName(k)) + " stopped listening on port " + std::to_string(s.port()));
    } else if (!stop && !s.listening()) {
      // Another process may have taken the port meanwhile. The failure is logged and not thrown,
      // as this can run from a timer; the next apply or lift tries again.
      try {
        s.listenAgain();
        log(std::string(kindName(k)) + " listening again on port " + std::to_string(s.port()));
      } catch (const std::exception& e) {
        log(std::string(kindName(k)) + " cannot listen again: " + e.what());
      }
    }
  }
}

Json FaultModes::faultList() const {
  Json list = Json::array();
  for (const auto& [k, a] : shared.faults) {
    Json remaining = nullptr;
    if (a.fault.duration.count() > 0) {
      // Reads the fault's own scheduler, not the current one, which may differ. A 5 s fault
      // applied at 100 s and listed at 100.5 s has 4.5 s left.
      const auto left = a.appliedAt + a.fault.duration - a.scheduler->now();
      // The result can go below zero when the time is up but the timer has not run yet, so it is
      // held at 0.
      remaining = std::max(0.0, std::chrono::duration<double>(left).count());
    }
    list.push_back({{"kind", faultKindName(k)}, {"remainingSeconds", remaining}, {"server", a.fault.server}});
  }
  return list;
}

// Returns the reply that takes the place of the route's answer, or nothing when none of these
// three kinds is active for the server. With several active the first test wins: unauthorized,
// then server errors, then empty answers.
std::optional<Reply> FaultModes::refuse(Kind kind, const RecordedRequest& req) {
  std::optional<Reply> r;
  if (active(FaultKind::unauthorized, kind)) {
    r = failure(401, "demo fault: unauthorized");
  } else if (active(FaultKind::serverErrors, kind)) {
    static const int kCodes[] = {500, 502, 503};
    // The turn is counted over all servers together and is not reset between faults, so successive
    // failing requests rotate through 500, 502 and 503 wherever they arrive.
    const int code = kCodes[serverErrorTurn++ % 3];
    r = failure(code, "demo fault: server error");
  } else if (active(FaultKind::emptyAnswers, kind)) {
    r = Reply{};  // 200, no body
  }
  if (r)
    log(std::string(kindName(kind)) + " " + req.method + " " + req.path + " " + std::to_string(r->status) + " (fault)");
  return r;
}

// Works on a finished answer, and the faults add up in a fixed order: the body is replaced first,
// then cut, then handed over in pieces, and last its head is held. Cutting after replacing lets a
// huge body be cut too.
void FaultModes::alter(Kind kind, Reply& reply) {
  bool json = false;
  for (const auto& [name, value] : reply.headers)
    if (name == "Content-Type" && value.starts_with("application/json")) json = true;
  if (active(FaultKind::clockAhead, kind))
    reply.headers.emplace_back("Date", httpDate(shared.clockNow() + shared.clockShiftMicros(kind)));
  std::optional<PiecedBody> pieced;
  // Only one of the two replaces the body; malformed JSON wins when both are active. Other
  // content, such as images, is left alone by both.
  if (json && active(FaultKind::malformedJson, kind)) {
    reply.body = malformedJson(reply.body);
  } else if (json && active(FaultKind::hugeBodies, kind)) {
    pieced = hugeJson(reply.body);
  }
  if (active(FaultKind::cutBodies, kind) && (pieced || !reply.body.empty())) {
    if (!pieced) {
      // Wraps a plain body as a piece source: the first call returns the whole text and later
      // calls an empty string. The shared pointer is there because a std::function may be copied,
      // and the copies must agree on whether the text was given out.
      auto whole = std::make_shared<std::optional<std::string>>(reply.body);
      pieced = PiecedBody{reply.body.size(), [whole] {
                            std::string out = whole->value_or("");
                            whole->reset();
                            return out;
                          }};
    }
    // Integer division rounds down, so a body of 101 bytes is cut after 50.
    const std::size_t half = pieced->length / 2;
    pieced = cutAfter(std::move(*pieced), half);
  }
  if (pieced) {
    reply.bodyLength = pieced->length;
    reply.bodyPieces = std::move(pieced->next);
    reply.body.clear();
  }
  if (const DemoFault* f = active(FaultKind::holdHeads, kind)) {
    // The wait is copied into the callback because the fault that `f` points to may be lifted or
    // replaced before the callback runs.
    reply.hold = [this, wait = f->hold](std::function<void()> release) {
      // Ids only count up, so a timer can't meet a later head under its own id.
      const std::uint64_t id = ++heldCount;
      auto& h = held[id];
      h.release = std::move(release);
      h.timer = base::async::Scheduler::current().after(wait, [this, id] {
        const auto it = held.find(id);
        if (it == held.end()) return;
        it->second.timer.detach();
        // The release is moved out and the entry erased before the call, so that the head is no
        // longer listed as held when foreign code runs and can't be released twice.
        auto go = std::move(it->second.release);
        held.erase(it);
        go();
      });
    };
  }
}

// Leaves out the maker's rooms and those whose organization is unknown, so `keep` sees client
// rooms only. The pointers lead into state.rooms, so changes made through them are changes to the
// state.
std::vector<DemoRoom*> SharedState::roomsWhere(const std::function<bool(const DemoRoom&)>& keep) {
  std::vector<DemoRoom*> out;
  for (auto& [oid, room] : state.rooms) {
    const DemoOrganization* org = state.organization(room.organizationLabel);
    if (org && !org->maker && keep(room)) out.push_back(&room);
  }
  return out;
}

void SharedState::raiseNextFall() {
  ++scenarioStep;
  // Alternate between the organizations so each kiosk sees new falls.
  const auto candidates = roomsWhere([&](const DemoRoom& r) {
    return !isAlertCondition(r.condition) && r.condition != Condition::offline && r.condition != Condition::setup &&
           r.condition != Condition::disabled;
  });
  if (candidates.empty()) return;
  // The step counter picks the room, which makes a run repeatable: with 10 candidates steps 1, 2
  // and 3 take the indexes 7, 4 and 1. moveOneRoom() and the control endpoint advance the same
  // counter.
  DemoRoom* room = candidates[(scenarioStep * 7) % candidates.size()];
  const DemoAlert& a = state.raiseAlert(room->oid, Condition::fall, now());
  log("scenario: new fall in " + room->label + " (" + room->organizationLabel + "), alert " + a.id);
  publishRoom(*room);
  // The night staff answer the falls they left open for ten minutes.
  for (DemoRoom* open : roomsWhere([&](const DemoRoom& r) {
         // The matching rooms are collected before the loop changes any of them. Exactly ten
         // minutes counts, so with steps two minutes apart a fall is answered by the fifth step
         // after its own.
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

void SharedState::moveOneRoom() {
  ++scenarioStep;
  const auto candidates = roomsWhere([](const DemoRoom& r) {
    return r.condition == Condition::sleeping || r.condition == Condition::walking ||
           r.condition == Condition::sitting || r.condition == Condition::handling;
  });
  if (candidates.empty()) return;
  DemoRoom* room = candidates[(scenarioStep * 13) % candidates.size()];
  static const Condition kNext[] = {Condition::walking, Condition::sitting, Condition::sleeping};
  // At step 4 with 5 candidates, index 52 % 5 = 2 is taken and 4 % 3 = 1 proposes sitting.
  Condition next = kNext[scenarioStep % 3];
  // A room that already has the proposed posture goes to sleeping instead. One that is asleep and
  // draws sleeping stays asleep and is published again.
  if (next == room->condition) next = Condition::sleeping;
  state.settle(room->oid, next, now());
  publishRoom(*room);
}

// The order matters: the four servers must exist before routes and fault hooks are put on them,
// and the control server before its own routes and the support relay.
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
  for (auto& rs : i.state.roomsets) {
    for (const auto& label : i.opt.closeFollowUpOrganizations) {
      // A care unit is switched on when its organization is listed; a label that matches no
      // organization has no effect.
      if (rs.organizationLabel != label) continue;
      rs.featureCloseFollowUpEnabled = true;
      rs.featureCloseFollowUpAlways = true;
    }
  }
  // The preview frames are made once, at start.
  for (Condition c : {Condition::sleeping, Condition::walking, Condition::sitting, Condition::fall})
    (void)previewJpeg(c);
  (void)demoVideoWebm();
  // In this order: on each server, a route added later wins over an earlier one.
  i.openapiRoutes.registerRoutes();
  i.coreRoutes.registerRoutes(Kind::logistic);
  i.coreRoutes.registerRoutes(Kind::broker);
  i.serviceRoutes.registerRoutes();
  i.sotraRoutes.registerRoutes();
  // `refuse` can answer in place of a route and `alter` changes an answer that was made. The
  // control server is not given these hooks, so faults can still be lifted there while the others
  // fail.
  for (Kind k : kKinds)
    i.server(k).intercept([this, k](const RecordedRequest& req) { return impl_->faultModes.refuse(k, req); },
                          [this, k](const RecordedRequest&, Reply& reply) { impl_->faultModes.alter(k, reply); });
  i.control = std::make_unique<FakeServer>(i.opt.controlPort);
  i.controlRoutes.registerRoutes();
  // The hooks keep a reference to the Impl, which stays at one heap address for the server's life.
  i.supportRelay = std::make_unique<DemoSupport>(DemoSupport::Hooks{
      .userOf = [&i](const RecordedRequest& req) -> std::optional<std::string> {
        const DemoUser* u = i.userOf(req);
        return u ? std::optional<std::string>(u->username) : std::nullopt;
      },
      .publishToUser = [&i](const std::string& user, const Json& message) { i.publishToUser(user, message); },
      .log = [&i](const std::string& line) { i.log(line); },
      .now = [&i] { return i.now(); }});
  // Comes last because the control server's catch-all route is already registered, and a later
  // route wins over it.
  i.supportRelay->route(*i.broker, *i.control);
}

DemoServer::~DemoServer() {
  // The timers go first, so that no scenario step publishes to the streams while they are being
  // closed.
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
  // A command that prints nothing on a known room's sensor gives an empty string, which is
  // distinct from the nullopt of an unknown room.
  const auto answer = impl_->pivar.run(*room, command);
  return answer.stdOut + answer.stdErr;
}
std::string DemoServer::controlUrl() const { return impl_->control->baseUrl(); }

void DemoServer::applyFault(DemoFault fault) { impl_->faultModes.applyFault(std::move(fault)); }
void DemoServer::liftFaults() { impl_->faultModes.liftFaults(); }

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
      // A reset token is matched to its organization by the label inside its text. The dashes on
      // both sides keep a label from matching as a part of a longer word.
      if (t.token.find("-" + org.label + "-") == std::string::npos || t.used) continue;
      out.emplace_back("DEMO_reset_token_" + org.label, t.token);
      out.emplace_back("DEMO_reset_user_" + org.label, t.username);
      break;
    }
  }
  return out;
}
DemoNetwork& DemoServer::network() {
  // Seeds on access, so a caller that comes before any network request still finds the
  // configurations.
  impl_->network.ensureSeeded(impl_->state);
  return impl_->network;
}
const DemoServerOptions& DemoServer::options() const { return impl_->opt; }

void DemoServer::startScenario() {
  auto& i = *impl_;
  // A non-empty timer list is the mark of a running scenario; a second start would otherwise
  // double each timer.
  if (!i.timers.empty()) return;
  auto& scheduler = base::async::Scheduler::current();
  i.scheduler = &scheduler;
  i.scenarioStart = scheduler.now();
  i.timers.push_back(scheduler.every(std::chrono::minutes(2), [this] { impl_->raiseNextFall(); }));
  i.timers.push_back(scheduler.every(std::chrono::seconds(30), [this] { impl_->moveOneRoom(); }));
  i.timers.push_back(scheduler.every(std::chrono::seconds(20), [this] { impl_->keepStreamsAlive(); }));
  i.log("scenario started: a new fall every two minutes");
}

// Emptying the list also lets startScenario() arm the timers again. The step counter is kept, so
// the choice of rooms goes on from where it was.
void DemoServer::stopScenario() { impl_->timers.clear(); }
void DemoServer::raiseNextFall() { impl_->raiseNextFall(); }
void DemoServer::moveOneRoom() { impl_->moveOneRoom(); }
void DemoServer::publishRoom(const std::string& roomOid) {
  if (const DemoRoom* room = impl_->state.room(roomOid)) impl_->publishRoom(*room);
}

int DemoServer::openStreams() const {
  int n = 0;
  // Subscribers whose stream has closed can remain in the list until the next clean-up, so its
  // size would count too many.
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
tevra::test::FakeServer& DemoServer::controlServer() { return *impl_->control; }

}  // namespace tevra::demo
