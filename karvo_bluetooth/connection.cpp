#include "karvo_bluetooth/connection.h"

#include "base/async/errors.h"
#include "base/async/state_error.h"
#include "engine/method_channel.h"
#include "karvo_bluetooth/print.h"

namespace karvo_bluetooth {

using base::async::Completer;
using base::async::StateError;
using base::async::Task;

BluetoothStreamSink::BluetoothStreamSink(std::shared_ptr<KarvoBluetoothPlatform> platform, std::int64_t id)
    : platform_(std::move(platform)), id_(id), chain_(std::make_shared<Completer<void>>()) {
  chain_->complete();
}

std::shared_ptr<std::exception_ptr> BluetoothStreamSink::enqueue(engine::Bytes bytes) {
  if (!connected_) throw StateError("Not connected!");
  auto previous = chain_;
  auto mine = std::make_shared<Completer<void>>();
  chain_ = mine;
  auto outcome = std::make_shared<std::exception_ptr>();
  step(shared_from_this(), previous, mine, std::move(bytes), outcome).detach();
  return outcome;
}

void BluetoothStreamSink::add(engine::Bytes bytes) { enqueue(std::move(bytes)); }

Task<void> BluetoothStreamSink::send(engine::Bytes bytes) {
  auto outcome = enqueue(std::move(bytes));
  auto waitOn = chain_;
  co_await waitOn->future();
  if (*outcome) std::rethrow_exception(*outcome);
}

Task<void> BluetoothStreamSink::step(std::shared_ptr<BluetoothStreamSink> self,
                                     std::shared_ptr<Completer<void>> previous, std::shared_ptr<Completer<void>> mine,
                                     engine::Bytes bytes, std::shared_ptr<std::exception_ptr> outcome) {
  co_await previous->future();
  try {
    if (!self->connected_) throw StateError("Not connected!");
    co_await self->platform_->write(self->id_, std::move(bytes));
  } catch (...) {
    *outcome = std::current_exception();
    self->failure_ = *outcome;
    self->markClosed();
  }
  mine->complete();
}

void BluetoothStreamSink::addError(std::exception_ptr) {
  throw StateError("BluetoothConnection output (response) sink cannot receive errors!");
}

void BluetoothStreamSink::markClosed() {
  connected_ = false;
  if (done_.isCompleted()) return;
  if (failure_) {
    done_.completeError(failure_);
  } else {
    done_.complete();
  }
}

Task<void> BluetoothStreamSink::close() {
  markClosed();
  co_await done();
}

Task<void> BluetoothStreamSink::done() const {
  auto d = done_;
  co_await d.future();
}

Task<void> BluetoothStreamSink::allSent() {
  auto self = shared_from_this();
  for (;;) {
    auto tail = chain_;
    co_await tail->future();
    if (tail == chain_) break;
  }
  if (failure_) std::rethrow_exception(failure_);
  chain_ = std::make_shared<Completer<void>>();
  chain_->complete();
}

Task<std::shared_ptr<BluetoothConnection>> BluetoothConnection::toAddress(std::string address) {
  auto platform = KarvoBluetoothPlatform::instance();
  const std::int64_t id = co_await platform->connect(std::move(address));
  auto connection = std::make_shared<BluetoothConnection>(platform, id);
  connection->startReading();
  co_return connection;
}

BluetoothConnection::BluetoothConnection(std::shared_ptr<KarvoBluetoothPlatform> platform, std::int64_t id)
    : platform_(std::move(platform)),
      id_(id),
      input_(std::make_shared<ByteInput>()),
      output_(std::make_shared<BluetoothStreamSink>(platform_, id)) {}

BluetoothConnection::~BluetoothConnection() = default;

void BluetoothConnection::startReading() {
  std::weak_ptr<BluetoothConnection> weak = weak_from_this();
  readSubscription_ = platform_->listenRead(
      id_,
      [weak](const engine::Value& event) {
        auto self = weak.lock();
        if (!self) return;
        if (auto* bytes = event.getIf<engine::Bytes>()) self->input_->add(*bytes);
      },
      [weak](const engine::PlatformError& e) {
        if (auto self = weak.lock()) self->input_->addError(std::make_exception_ptr(engine::PlatformException(e)));
      },
      [weak] {
        if (auto self = weak.lock()) closeBody(self).detach();
      });
}

Task<void> BluetoothConnection::close() { co_await closeBody(shared_from_this()); }

Task<void> BluetoothConnection::closeBody(std::shared_ptr<BluetoothConnection> self) {
  try {
    co_await self->platform_->disconnect(self->id_);
    self->output_->markClosed();
    if (!self->input_->isClosed()) self->input_->close();
    self->readSubscription_.cancel();
  } catch (...) {
    printLine("Error during disconnection: " + base::async::describeError(std::current_exception()));
  }
}

Task<void> BluetoothConnection::finish() {
  auto self = shared_from_this();
  co_await output_->allSent();
  closeBody(self).detach();
}

}  // namespace karvo_bluetooth
