/*
 * Plays the native half of the Bluetooth plug-in. One handler dispatches method calls by name,
 * while event channels carry discovery, debug and per-connection read events. A successful connect
 * allots an id and opens a read channel for it; events pushed for that id wait in its backlog
 * until a listener supplies a sink. Scripted states and failures are looked up when a call
 * arrives, so they must be set before it. An attached peer hears of connects, writes and
 * disconnects after the call was answered, and may emit reads from inside those callbacks.
 */
#include "tests/support/bluetooth/fake_karvo_bluetooth_plugin.h"

#include <deque>
#include <functional>

#include "engine/event_channel.h"
#include "engine/method_channel.h"

namespace tevra::test {

using engine::Value;

namespace {
// Only data uses the value, and only error uses the code and message; end carries nothing.
struct Emission {
  enum Kind { data, error, end } kind;
  Value value;
  std::string code, message;
};
}  // namespace

struct FakeKarvoBluetoothPlugin::State {
  explicit State(engine::BinaryMessenger& m)
      : messenger(m),
        methods(m, "karvo_bluetooth/methods"),
        discovery(m, "karvo_bluetooth/discovery"),
        debug(m, "karvo_bluetooth/debug") {}

  // An entry stays in the map after a disconnect, with open set to false, so a test can still read
  // what was written.
  struct Connection {
    std::string address;
    std::unique_ptr<engine::EventChannel> channel;
    std::optional<engine::EventSink> sink;
    std::deque<Emission> backlog;
    engine::Bytes written;
    bool open = true;
  };

  // Sends the waiting events in order, or leaves them all in place while nobody listens.
  void deliver(Connection& c) {
    if (!c.sink) return;
    while (!c.backlog.empty()) {
      // The event leaves the queue before the sink sees it, so a sink that leads back to this
      // method can't send it twice.
      auto e = std::move(c.backlog.front());
      c.backlog.pop_front();
      if (e.kind == Emission::data) {
        c.sink->success(e.value);
      } else if (e.kind == Emission::error) {
        c.sink->error(e.code, e.message);
      } else {
        c.sink->endOfStream();
      }
    }
  }
  // Events for an unknown id are dropped. For a known one the event goes through the queue even
  // when a listener exists, which keeps it behind anything still waiting.
  void push(std::int64_t id, Emission e) {
    auto it = connections.find(id);
    if (it == connections.end()) return;
    it->second.backlog.push_back(std::move(e));
    deliver(it->second);
  }

  engine::BinaryMessenger& messenger;
  engine::MethodChannel methods;
  engine::EventChannel discovery;
  engine::EventChannel debug;
  // Discovery has no backlog: an event emitted while this is empty is lost, unlike a read event.
  std::optional<engine::EventSink> discoverySink;
  std::optional<engine::EventSink> debugSink;
  std::map<std::string, std::vector<int>> bondStates;
  // For each address, the number of failures left and their message. The entry stays once the
  // number reaches 0.
  std::map<std::string, std::pair<int, std::string>> connectFailures;
  std::map<std::string, engine::PlatformError> methodFailures;
  // Not owned. A detached peer leaves a null entry behind, which is why lookups test the pointer
  // as well as the key.
  std::map<std::string, FakeBluetoothPeer*> peers;
  // A std::map keeps references to its elements valid when others are added, and deliver relies on
  // that while its sinks run.
  std::map<std::int64_t, Connection> connections;
  std::optional<std::pair<int, std::string>> failingWrite;
  int writes = 0;
  std::int64_t nextId = 1;
};

FakeKarvoBluetoothPlugin::FakeKarvoBluetoothPlugin(engine::BinaryMessenger& platformEnd)
    : s_(std::make_unique<State>(platformEnd)) {
  // The handlers keep this raw pointer. The channels that hold them are members of the same State,
  // which stays at one heap address.
  State* s = s_.get();
  s->discovery.setStreamHandler({[s](const Value&, engine::EventSink sink) -> std::optional<engine::PlatformError> {
                                   s->discoverySink = sink;
                                   return std::nullopt;
                                 },
                                 [s](const Value&) -> std::optional<engine::PlatformError> {
                                   s->discoverySink.reset();
                                   return std::nullopt;
                                 }});
  s->debug.setStreamHandler({[s](const Value&, engine::EventSink sink) -> std::optional<engine::PlatformError> {
                               s->debugSink = sink;
                               return std::nullopt;
                             },
                             {}});
  s->methods.setMethodCallHandler([this, s](const engine::MethodCall& call, engine::MethodResponse response) {
    // Recorded ahead of the failure checks, so count includes calls that fail or are not
    // implemented.
    calls_.push_back(Call{call.method, call.arguments});
    // Goes before all other scripting: a write failed here does not advance the write counter, and
    // a connect failed here uses up none of the failures set for its address.
    if (auto f = s->methodFailures.find(call.method); f != s->methodFailures.end()) {
      response.error(f->second.code, f->second.message, f->second.details);
      return;
    }
    const auto& m = call.method;
    const auto address =
        call.arguments["address"].getIf<std::string>() ? call.arguments["address"].as<std::string>() : std::string();
    if (m == "isAvailable") {
      response.success(available);
    } else if (m == "isEnabled") {
      response.success(enabled);
    } else if (m == "setAuthSecret" || m == "startDiscovery" || m == "cancelDiscovery") {
      response.success();
    } else if (m == "bondDevice") {
      response.success(Value(true));
    } else if (m == "getDeviceBondState") {
      // An address without a script gets an empty list here and answers 12. With the codes 10, 11,
      // 12 the answers are 10, 11, 12, 12 and so on, because the last code is never erased.
      auto& codes = s->bondStates[address];
      int code = 12;
      if (!codes.empty()) {
        code = codes.front();
        if (codes.size() > 1) codes.erase(codes.begin());
      }
      response.success(Value(code));
    } else if (m == "connect") {
      // With a count of 2, two connects fail while it drops to 1 and then 0, and the third goes
      // through. A failed connect uses up no id.
      if (auto f = s->connectFailures.find(address); f != s->connectFailures.end() && f->second.first > 0) {
        --f->second.first;
        response.error("connect_failed", f->second.second);
        return;
      }
      const std::int64_t id = s->nextId++;
      lastId_ = id;
      auto& c = s->connections[id];
      c.address = address;
      // Connection 3 reads from "karvo_bluetooth/read/3". The handler is in place before the
      // answer gives the id away, so a listener finds it ready.
      c.channel = std::make_unique<engine::EventChannel>(s->messenger, "karvo_bluetooth/read/" + std::to_string(id));
      c.channel->setStreamHandler(
          {[s, id](const Value&, engine::EventSink sink) -> std::optional<engine::PlatformError> {
             auto& conn = s->connections[id];
             conn.sink = sink;
             // Flushes what was emitted between the connect and this listen, such as a greeting.
             s->deliver(conn);
             return std::nullopt;
           },
           [](const Value&) -> std::optional<engine::PlatformError> { return std::nullopt; }});
      response.success(Value(id));
      // Nobody can have listened to this new id yet, so whatever the peer emits now lands in the
      // backlog.
      if (auto p = s->peers.find(address); p != s->peers.end() && p->second) p->second->connected(id);
    } else if (m == "write") {
      // Counted before the checks below, so a write to an unknown or closed connection also takes
      // a number.
      ++s->writes;
      // Ids start at 1, so -1 matches no connection and an id that isn't an integer ends as
      // "not_connected".
      const auto id = call.arguments["id"].getIf<std::int64_t>() ? call.arguments["id"].as<std::int64_t>() : -1;
      if (s->failingWrite && s->failingWrite->first == s->writes) {
        response.error("write_failed", s->failingWrite->second);
        return;
      }
      auto it = s->connections.find(id);
      if (it == s->connections.end() || !it->second.open) {
        response.error("not_connected", "no such connection");
        return;
      }
      const auto* bytes = call.arguments["bytes"].getIf<engine::Bytes>();
      if (bytes) it->second.written.insert(it->second.written.end(), bytes->begin(), bytes->end());
      response.success();
      if (bytes)
        if (auto p = s->peers.find(it->second.address); p != s->peers.end() && p->second)
          p->second->received(id, *bytes);
    } else if (m == "disconnect") {
      const auto id = call.arguments["id"].getIf<std::int64_t>() ? call.arguments["id"].as<std::int64_t>() : -1;
      // An unknown or closed id is answered with success too. The open flag lets the peer hear of
      // one disconnect per connection.
      response.success();
      auto it = s->connections.find(id);
      if (it != s->connections.end() && it->second.open) {
        it->second.open = false;
        if (auto p = s->peers.find(it->second.address); p != s->peers.end() && p->second) p->second->disconnected(id);
      }
    } else {
      response.notImplemented();
    }
  });
}

FakeKarvoBluetoothPlugin::~FakeKarvoBluetoothPlugin() = default;

void FakeKarvoBluetoothPlugin::setBondStates(const std::string& address, std::vector<int> codes) {
  s_->bondStates[address] = std::move(codes);
}
void FakeKarvoBluetoothPlugin::failConnects(const std::string& address, int n, std::string message) {
  s_->connectFailures[address] = {n, std::move(message)};
}
void FakeKarvoBluetoothPlugin::failWriteNumber(int k, std::string message) {
  // The number counts from the first write of this object, not from this call: after two writes, k
  // = 3 fails the next one. A later call replaces the earlier setting.
  s_->failingWrite = std::make_pair(k, std::move(message));
}
void FakeKarvoBluetoothPlugin::failMethod(const std::string& method, engine::PlatformError error) {
  s_->methodFailures[method] = std::move(error);
}
void FakeKarvoBluetoothPlugin::attachPeer(const std::string& address, FakeBluetoothPeer* peer) {
  s_->peers[address] = peer;
}

void FakeKarvoBluetoothPlugin::emitRead(std::int64_t id, engine::Bytes bytes) {
  s_->push(id, Emission{Emission::data, Value(std::move(bytes)), {}, {}});
}
void FakeKarvoBluetoothPlugin::emitRead(std::int64_t id, const std::string& text) {
  emitRead(id, engine::Bytes(text.begin(), text.end()));
}
void FakeKarvoBluetoothPlugin::emitReadError(std::int64_t id, std::string code, std::string message) {
  s_->push(id, Emission{Emission::error, Value(), std::move(code), std::move(message)});
}
void FakeKarvoBluetoothPlugin::endRead(std::int64_t id) { s_->push(id, Emission{Emission::end, Value(), {}, {}}); }

void FakeKarvoBluetoothPlugin::emitDiscovery(const Value& event) {
  if (s_->discoverySink) s_->discoverySink->success(event);
}
void FakeKarvoBluetoothPlugin::endDiscovery() {
  if (s_->discoverySink) s_->discoverySink->endOfStream();
  // From here on emitted discovery events are dropped and discoveryListened is false, until the
  // application listens again.
  s_->discoverySink.reset();
}
void FakeKarvoBluetoothPlugin::emitDebug(const Value& event) {
  if (s_->debugSink) s_->debugSink->success(event);
}

int FakeKarvoBluetoothPlugin::count(const std::string& method) const {
  int n = 0;
  for (const auto& c : calls_) n += c.method == method;
  return n;
}

engine::Bytes FakeKarvoBluetoothPlugin::written(std::int64_t id) const {
  auto it = s_->connections.find(id);
  // An unknown id and a connection without writes both give empty bytes.
  return it == s_->connections.end() ? engine::Bytes() : it->second.written;
}

bool FakeKarvoBluetoothPlugin::discoveryListened() const { return s_->discoverySink.has_value(); }

}  // namespace tevra::test
