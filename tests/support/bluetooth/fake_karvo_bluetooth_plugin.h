#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/binary_messenger.h"
#include "engine/standard_codec.h"

namespace tevra::test {

// What stands at the far end of one connection (a FakeSensor, say).
class FakeBluetoothPeer {
 public:
  virtual ~FakeBluetoothPeer() = default;
  virtual void connected(std::int64_t id) = 0;
  virtual void received(std::int64_t id, const engine::Bytes& bytes) = 0;
  virtual void disconnected(std::int64_t) {}
};

// The plug-in's native side on the platform end of an engine::Messenger: the real codec, answers on a
// later loop turn. Scriptable per method and address; records every call.
class FakeKarvoBluetoothPlugin {
 public:
  struct Call {
    std::string method;
    engine::Value arguments;
  };

  explicit FakeKarvoBluetoothPlugin(engine::BinaryMessenger& platformEnd);
  ~FakeKarvoBluetoothPlugin();
  FakeKarvoBluetoothPlugin(const FakeKarvoBluetoothPlugin&) = delete;
  FakeKarvoBluetoothPlugin& operator=(const FakeKarvoBluetoothPlugin&) = delete;

  // Answers of "isAvailable" / "isEnabled" (null answers with no value).
  engine::Value available = engine::Value(true);
  engine::Value enabled = engine::Value(true);
  // "getDeviceBondState" answers these codes in turn, repeating the last (default: 12).
  void setBondStates(const std::string& address, std::vector<int> codes);
  // The next `n` "connect" calls to `address` fail.
  void failConnects(const std::string& address, int n, std::string message = "connect refused");
  // The k-th "write" (1-based, over all connections) fails.
  void failWriteNumber(int k, std::string message = "write failed");
  // Every call of `method` fails with `error`.
  void failMethod(const std::string& method, engine::PlatformError error);
  // The far end of connections to `address` (not owned; it must outlive the connections).
  void attachPeer(const std::string& address, FakeBluetoothPeer* peer);

  // Events of the native side. Read events wait for the connection's listener.
  void emitRead(std::int64_t id, engine::Bytes bytes);
  void emitRead(std::int64_t id, const std::string& text);
  void emitReadError(std::int64_t id, std::string code, std::string message);
  void endRead(std::int64_t id);
  void emitDiscovery(const engine::Value& event);
  void endDiscovery();
  void emitDebug(const engine::Value& event);

  const std::vector<Call>& calls() const { return calls_; }
  int count(const std::string& method) const;
  // Everything written on connection `id`, in order.
  engine::Bytes written(std::int64_t id) const;
  bool discoveryListened() const;
  std::optional<std::int64_t> lastConnectionId() const { return lastId_; }

 private:
  struct State;
  std::unique_ptr<State> s_;
  std::vector<Call> calls_;
  std::optional<std::int64_t> lastId_;
};

}  // namespace tevra::test
