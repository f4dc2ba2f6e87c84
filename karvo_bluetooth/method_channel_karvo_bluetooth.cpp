#include "karvo_bluetooth/method_channel_karvo_bluetooth.h"

#include <mutex>

#include "base/async/errors.h"
#include "base/async/state_error.h"
#include "karvo_bluetooth/print.h"

namespace karvo_bluetooth {

using base::async::Task;
using engine::Value;

namespace {

std::shared_ptr<KarvoBluetoothPlatform>& instanceSlot() {
  static std::shared_ptr<KarvoBluetoothPlatform> slot;
  return slot;
}
engine::BinaryMessenger*& messengerSlot() {
  static engine::BinaryMessenger* slot = nullptr;
  return slot;
}

std::string textOrNull(const Value& v) {
  if (auto* s = v.getIf<std::string>()) return *s;
  return "null";
}

std::string describe(const engine::PlatformError& e) { return e.code + ": " + e.message; }

std::optional<bool> asBool(const Value& v) {
  if (auto* b = v.getIf<bool>()) return *b;
  return std::nullopt;
}

}  // namespace

std::shared_ptr<KarvoBluetoothPlatform> KarvoBluetoothPlatform::instance() {
  auto& slot = instanceSlot();
  if (!slot) {
    if (!messengerSlot()) throw base::async::StateError("Bluetooth plug-in has no messenger");
    slot = MethodChannelKarvoBluetooth::create(*messengerSlot());
  }
  return slot;
}

std::shared_ptr<KarvoBluetoothPlatform> KarvoBluetoothPlatform::setInstance(
    std::shared_ptr<KarvoBluetoothPlatform> platform) {
  auto previous = std::move(instanceSlot());
  instanceSlot() = std::move(platform);
  return previous;
}

void KarvoBluetoothPlatform::useMessenger(engine::BinaryMessenger* messenger) { messengerSlot() = messenger; }

std::shared_ptr<MethodChannelKarvoBluetooth> MethodChannelKarvoBluetooth::create(engine::BinaryMessenger& messenger) {
  auto self = std::make_shared<MethodChannelKarvoBluetooth>(messenger);
  self->listenDebug();
  self->listenDiscovery();
  return self;
}

MethodChannelKarvoBluetooth::MethodChannelKarvoBluetooth(engine::BinaryMessenger& messenger)
    : messenger_(messenger),
      methodChannel_(messenger, kMethods),
      discoveryChannel_(messenger, kDiscovery),
      debugChannel_(messenger, kDebug) {}

void MethodChannelKarvoBluetooth::listenDebug() {
  debugSubscription_ = debugChannel_.listen(
      [](const Value& event) {
        if (!tracesEnabled()) return;
        try {
          if (event.is<Value::Map>()) {
            printLine("BluetoothDebug: " + textOrNull(event["message"]));
          } else {
            printLine("BluetoothDebug: " + event.toString());
          }
        } catch (...) {
          printLine("Error in debug channel: " + base::async::describeError(std::current_exception()));
        }
      },
      [](const engine::PlatformError& e) { printLine("BluetoothDebug channel error: " + describe(e)); },
      [] { printLine("BluetoothDebug channel closed"); });
}

void MethodChannelKarvoBluetooth::listenDiscovery() {
  std::weak_ptr<MethodChannelKarvoBluetooth> weak = weak_from_this();
  discoverySubscription_ = discoveryChannel_.listen(
      [weak](const Value& event) {
        if (auto self = weak.lock()) self->onDiscoveryEvent(event);
      },
      [weak](const engine::PlatformError& e) {
        printLine("Discovery channel error: " + describe(e));
        auto self = weak.lock();
        if (self && self->controller_)
          self->controller_->addError(std::make_exception_ptr(engine::PlatformException(e)));
      },
      [weak] {
        printLine("Discovery channel closed");
        auto self = weak.lock();
        if (self && self->controller_) self->controller_->close();
      });
}

void MethodChannelKarvoBluetooth::onDiscoveryEvent(const Value& event) {
  if (tracesEnabled()) {
    if (event.is<Value::Map>()) {
      printLine("BluetoothDisco: " + textOrNull(event["device"]["address"]) + " / " +
                textOrNull(event["device"]["name"]));
    } else {
      printLine("BluetoothDisco: " + event.toString());
    }
  }
  if (!event.is<Value::Map>()) return;
  try {
    if (auto* type = event["type"].getIf<std::string>(); type && *type == "rssiUpdate") {
      rssi_.add(RssiUpdate::fromMap(event));
      return;
    }
    if (event.as<Value::Map>().contains("device")) {
      auto result = BluetoothDiscoveryResult::fromMap(event);
      if (controller_) controller_->add(result);
    }
  } catch (const std::exception& e) {
    printLine(std::string("Error processing discovery event: ") + e.what());
    if (controller_) controller_->addError(std::current_exception());
  }
}

// Until a native side exists its "unimplemented" answer reads as "not available" (absent), not as a fault.
static Task<std::optional<bool>> askFlag(engine::MethodChannel& channel, std::string method) {
  std::optional<bool> answer;
  try {
    answer = asBool(co_await channel.invoke(std::move(method)));
  } catch (const engine::PlatformException& e) {
    if (e.code() != engine::kNotImplemented) throw;
  }
  co_return answer;
}

Task<std::optional<bool>> MethodChannelKarvoBluetooth::isAvailable() {
  co_return co_await askFlag(methodChannel_, "isAvailable");
}

Task<std::optional<bool>> MethodChannelKarvoBluetooth::isEnabled() {
  co_return co_await askFlag(methodChannel_, "isEnabled");
}

Task<void> MethodChannelKarvoBluetooth::setAuthSecret(std::string secret) {
  Value args(Value::Map{{"secret", Value(std::move(secret))}});
  co_await methodChannel_.invoke("setAuthSecret", std::move(args));
}

DiscoveryStream MethodChannelKarvoBluetooth::startDiscovery() {
  std::weak_ptr<MethodChannelKarvoBluetooth> weak = weak_from_this();
  return DiscoveryStream([weak](DiscoveryController::OnData onData, DiscoveryController::OnError onError,
                                DiscoveryController::OnDone onDone) -> DiscoverySubscription {
    auto self = weak.lock();
    if (!self) return {};
    auto controller = std::make_shared<DiscoveryController>();
    controller->onData = std::move(onData);
    controller->onError = std::move(onError);
    controller->onDone = std::move(onDone);
    std::weak_ptr<DiscoveryController> weakController = controller;
    controller->onCancel = [weak, weakController] {
      auto s = weak.lock();
      auto c = weakController.lock();
      if (s && c) onListenerCancelled(s, c).detach();
    };
    DiscoverySubscription subscription{weakController};
    runDiscovery(self, controller).detach();
    return subscription;
  });
}

Task<void> MethodChannelKarvoBluetooth::runDiscovery(std::shared_ptr<MethodChannelKarvoBluetooth> self,
                                                     std::shared_ptr<DiscoveryController> controller) {
  if (self->controller_) {
    printLine("Discovery already in progress");
    co_await self->cancelDiscovery();
  }
  if (controller->isClosed() || !controller->onCancel) co_return;  // the listener left meanwhile
  self->controller_ = controller;
  std::exception_ptr failure;
  try {
    co_await self->methodChannel_.invoke("startDiscovery");
    printLine("Discovery started successfully");
    // The dispatcher stops at the end of the channel; a new run needs it listening again.
    if (!self->discoverySubscription_.active()) self->listenDiscovery();
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    printLine("Error starting discovery: " + base::async::describeError(failure));
    controller->addError(failure);
    controller->close();
  }
}

Task<void> MethodChannelKarvoBluetooth::onListenerCancelled(std::shared_ptr<MethodChannelKarvoBluetooth> self,
                                                            std::shared_ptr<DiscoveryController> controller) {
  printLine("Discovery stream cancelled");
  if (self->controller_ != controller) co_return;
  co_await self->cancelDiscovery();
  if (self->controller_ == controller) self->controller_.reset();
}

Task<void> MethodChannelKarvoBluetooth::cancelDiscovery() {
  auto self = shared_from_this();
  try {
    co_await methodChannel_.invoke("cancelDiscovery");
    printLine("Discovery cancelled");
  } catch (...) {
    printLine("Error cancelling discovery: " + base::async::describeError(std::current_exception()));
  }
  if (auto c = std::move(controller_)) {
    controller_.reset();
    c->onCancel = nullptr;
    c->close();
  }
}

Task<bool> MethodChannelKarvoBluetooth::bondDeviceAtAddress(std::string address) {
  Value args(Value::Map{{"address", Value(std::move(address))}});
  auto answer = co_await methodChannel_.invoke("bondDevice", std::move(args));
  co_return answer == Value(true);
}

Task<BluetoothBondState> MethodChannelKarvoBluetooth::getBondStateForAddress(std::string address) {
  Value args(Value::Map{{"address", Value(std::move(address))}});
  auto answer = co_await methodChannel_.invoke("getDeviceBondState", std::move(args));
  auto* code = answer.getIf<std::int64_t>();
  if (!code) throw base::async::StateError("bond state answer is not an integer: " + answer.toString());
  co_return BluetoothBondState::fromCode(*code);
}

Task<std::int64_t> MethodChannelKarvoBluetooth::connect(std::string address) {
  Value args(Value::Map{{"address", Value(std::move(address))}});
  auto answer = co_await methodChannel_.invoke("connect", std::move(args));
  auto* id = answer.getIf<std::int64_t>();
  if (!id) throw base::async::StateError("connect answer is not a connection id: " + answer.toString());
  co_return *id;
}

Task<void> MethodChannelKarvoBluetooth::write(std::int64_t id, engine::Bytes bytes) {
  Value args(Value::Map{{"id", Value(id)}, {"bytes", Value(std::move(bytes))}});
  co_await methodChannel_.invoke("write", std::move(args));
}

Task<void> MethodChannelKarvoBluetooth::disconnect(std::int64_t id) {
  Value args(Value::Map{{"id", Value(id)}});
  co_await methodChannel_.invoke("disconnect", std::move(args));
}

engine::EventSubscription MethodChannelKarvoBluetooth::listenRead(std::int64_t id,
                                                                  engine::EventChannel::OnEvent onEvent,
                                                                  engine::EventChannel::OnError onError,
                                                                  engine::EventChannel::OnDone onDone) {
  engine::EventChannel channel(messenger_, "karvo_bluetooth/read/" + std::to_string(id));
  return channel.listen(std::move(onEvent), std::move(onError), std::move(onDone));
}

}  // namespace karvo_bluetooth
