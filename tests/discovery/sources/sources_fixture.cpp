/*
 * Supplies test doubles that let a test decide when time moves and when a Bluetooth call may go
 * on. Constructing the clock installs it as the process-wide current clock, and destroying it puts
 * the earlier one back. The platform keeps a map of gates by method name: three of its calls pass
 * through gate() before they reach the inner platform, and the rest forward at once. A test holds
 * a name before making the call, may check waiting() to see it parked, then releases it.
 */
#include "tests/discovery/sources/sources_fixture.h"

namespace tevra::services::discovery::test {

// The clock it displaces is kept and restored by the destructor, so nested instances must be
// destroyed in reverse order of construction.
SchedulerClock::SchedulerClock(base::async::ManualScheduler& s)
    : s_(s), origin_(s.now()), previous_(base::sys::Clock::setCurrent(this)) {}
SchedulerClock::~SchedulerClock() { base::sys::Clock::setCurrent(previous_); }
std::chrono::system_clock::time_point SchedulerClock::now() const {
  // Only time elapsed since construction counts: a scheduler that read 40 s then and reads 45 s
  // now gives the default start plus 5 s.
  return base::sys::FakeClock::defaultStart() +
         std::chrono::duration_cast<std::chrono::system_clock::duration>(s_.now() - origin_);
}

GatedPlatform::GatedPlatform(std::shared_ptr<karvo_bluetooth::KarvoBluetoothPlatform> inner)
    : inner_(std::move(inner)) {}
// Holding a name again replaces its gate, and release() completes the one stored last, so release
// before holding again while a call waits.
void GatedPlatform::hold(const std::string& method) { gates_.insert_or_assign(method, base::async::Completer<void>()); }
void GatedPlatform::release(const std::string& method) {
  auto it = gates_.find(method);
  if (it == gates_.end()) return;
  // The gate leaves the map before it completes, so a call made by resumed code finds no gate and
  // passes straight through.
  auto c = it->second;
  gates_.erase(it);
  c.tryComplete();
}
bool GatedPlatform::waiting(const std::string& method) const {
  auto it = waiting_.find(method);
  return it != waiting_.end() && it->second;
}

// The name is taken by value because it is used again after the suspension.
base::async::Task<void> GatedPlatform::gate(std::string method) {
  auto it = gates_.find(method);
  if (it == gates_.end()) co_return;
  // A copy is needed, since release() erases the map entry while this coroutine is suspended,
  // which invalidates the iterator.
  auto c = it->second;
  waiting_[method] = true;
  co_await c.future();
  waiting_[method] = false;
}

base::async::Task<std::optional<bool>> GatedPlatform::isAvailable() {
  co_await gate("isAvailable");
  co_return co_await inner_->isAvailable();
}
base::async::Task<std::optional<bool>> GatedPlatform::isEnabled() {
  co_await gate("isEnabled");
  co_return co_await inner_->isEnabled();
}
base::async::Task<void> GatedPlatform::setAuthSecret(std::string secret) {
  co_await gate("setAuthSecret");
  co_await inner_->setAuthSecret(std::move(secret));
}
// From here on no gate is consulted: hold("connect") would store a gate that connect() ignores.
karvo_bluetooth::DiscoveryStream GatedPlatform::startDiscovery() { return inner_->startDiscovery(); }
base::async::Task<void> GatedPlatform::cancelDiscovery() { return inner_->cancelDiscovery(); }
base::async::Task<bool> GatedPlatform::bondDeviceAtAddress(std::string address) {
  return inner_->bondDeviceAtAddress(std::move(address));
}
base::async::Task<karvo_bluetooth::BluetoothBondState> GatedPlatform::getBondStateForAddress(std::string address) {
  return inner_->getBondStateForAddress(std::move(address));
}
base::async::Broadcast<karvo_bluetooth::RssiUpdate>& GatedPlatform::rssiUpdates() { return inner_->rssiUpdates(); }
base::async::Task<std::int64_t> GatedPlatform::connect(std::string address) {
  return inner_->connect(std::move(address));
}
base::async::Task<void> GatedPlatform::write(std::int64_t id, engine::Bytes bytes) {
  return inner_->write(id, std::move(bytes));
}
base::async::Task<void> GatedPlatform::disconnect(std::int64_t id) { return inner_->disconnect(id); }
engine::EventSubscription GatedPlatform::listenRead(std::int64_t id, engine::EventChannel::OnEvent onEvent,
                                                    engine::EventChannel::OnError onError,
                                                    engine::EventChannel::OnDone onDone) {
  return inner_->listenRead(id, std::move(onEvent), std::move(onError), std::move(onDone));
}

}  // namespace tevra::services::discovery::test
