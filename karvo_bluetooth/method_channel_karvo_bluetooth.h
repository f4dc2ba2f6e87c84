#pragma once

#include <memory>

#include "engine/event_channel.h"
#include "engine/method_channel.h"
#include "karvo_bluetooth/platform.h"

namespace karvo_bluetooth {

// The platform over the engine's named channels. The engine keeps one listener per event channel, so a
// single dispatcher on the discovery channel, taken at creation, feeds the debug lines, the signal
// samples and the current result stream (idle: none; discovering: open; ended: closed, still held).
class MethodChannelKarvoBluetooth final : public KarvoBluetoothPlatform,
                                          public std::enable_shared_from_this<MethodChannelKarvoBluetooth> {
 public:
  static constexpr const char* kMethods = "karvo_bluetooth/methods";
  static constexpr const char* kDiscovery = "karvo_bluetooth/discovery";
  static constexpr const char* kDebug = "karvo_bluetooth/debug";

  // `messenger` is the application's end and must outlive this object.
  static std::shared_ptr<MethodChannelKarvoBluetooth> create(engine::BinaryMessenger& messenger);
  explicit MethodChannelKarvoBluetooth(engine::BinaryMessenger& messenger);

  base::async::Task<std::optional<bool>> isAvailable() override;
  base::async::Task<std::optional<bool>> isEnabled() override;
  base::async::Task<void> setAuthSecret(std::string secret) override;
  DiscoveryStream startDiscovery() override;
  base::async::Task<void> cancelDiscovery() override;
  base::async::Task<bool> bondDeviceAtAddress(std::string address) override;
  base::async::Task<BluetoothBondState> getBondStateForAddress(std::string address) override;
  base::async::Broadcast<RssiUpdate>& rssiUpdates() override { return rssi_; }

  base::async::Task<std::int64_t> connect(std::string address) override;
  base::async::Task<void> write(std::int64_t id, engine::Bytes bytes) override;
  base::async::Task<void> disconnect(std::int64_t id) override;
  engine::EventSubscription listenRead(std::int64_t id, engine::EventChannel::OnEvent onEvent,
                                       engine::EventChannel::OnError onError,
                                       engine::EventChannel::OnDone onDone) override;

  // The current result stream's slot (tests read the three states through it).
  const std::shared_ptr<DiscoveryController>& resultController() const { return controller_; }

 private:
  void listenDebug();
  void listenDiscovery();
  void onDiscoveryEvent(const engine::Value& event);
  static base::async::Task<void> runDiscovery(std::shared_ptr<MethodChannelKarvoBluetooth> self,
                                              std::shared_ptr<DiscoveryController> controller);
  static base::async::Task<void> onListenerCancelled(std::shared_ptr<MethodChannelKarvoBluetooth> self,
                                                     std::shared_ptr<DiscoveryController> controller);

  engine::BinaryMessenger& messenger_;
  engine::MethodChannel methodChannel_;
  engine::EventChannel discoveryChannel_;
  engine::EventChannel debugChannel_;
  base::async::Broadcast<RssiUpdate> rssi_;
  std::shared_ptr<DiscoveryController> controller_;
  engine::EventSubscription discoverySubscription_;
  engine::EventSubscription debugSubscription_;
};

}  // namespace karvo_bluetooth
