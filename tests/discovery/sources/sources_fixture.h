#pragma once

// Helpers of the discovery source tests: wall-clock time that moves with the manual scheduler, and a
// Bluetooth platform that holds chosen calls until the test releases them. Bodies in sources_fixture.cpp.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "base/async/completer.h"
#include "base/async/manual_scheduler.h"
#include "base/sys/clock.h"
#include "karvo_bluetooth/platform.h"

namespace tevra::services::discovery::test {

class SchedulerClock final : public base::sys::Clock {
 public:
  explicit SchedulerClock(base::async::ManualScheduler& s);
  ~SchedulerClock() override;
  std::chrono::system_clock::time_point now() const override;

 private:
  base::async::ManualScheduler& s_;
  base::async::TimePoint origin_;
  base::sys::Clock* previous_;
};

// Forwards to `inner`; "isAvailable", "isEnabled" and "setAuthSecret" first wait for their gate when one is
// held (hold(method)), until release(method).
class GatedPlatform final : public karvo_bluetooth::KarvoBluetoothPlatform {
 public:
  explicit GatedPlatform(std::shared_ptr<karvo_bluetooth::KarvoBluetoothPlatform> inner);
  void hold(const std::string& method);
  void release(const std::string& method);
  bool waiting(const std::string& method) const;

  base::async::Task<std::optional<bool>> isAvailable() override;
  base::async::Task<std::optional<bool>> isEnabled() override;
  base::async::Task<void> setAuthSecret(std::string secret) override;
  karvo_bluetooth::DiscoveryStream startDiscovery() override;
  base::async::Task<void> cancelDiscovery() override;
  base::async::Task<bool> bondDeviceAtAddress(std::string address) override;
  base::async::Task<karvo_bluetooth::BluetoothBondState> getBondStateForAddress(std::string address) override;
  base::async::Broadcast<karvo_bluetooth::RssiUpdate>& rssiUpdates() override;
  base::async::Task<std::int64_t> connect(std::string address) override;
  base::async::Task<void> write(std::int64_t id, engine::Bytes bytes) override;
  base::async::Task<void> disconnect(std::int64_t id) override;
  engine::EventSubscription listenRead(std::int64_t id, engine::EventChannel::OnEvent onEvent,
                                       engine::EventChannel::OnError onError,
                                       engine::EventChannel::OnDone onDone) override;

 private:
  base::async::Task<void> gate(std::string method);
  std::shared_ptr<karvo_bluetooth::KarvoBluetoothPlatform> inner_;
  std::map<std::string, base::async::Completer<void>> gates_;
  std::map<std::string, bool> waiting_;
};

}  // namespace tevra::services::discovery::test
