#pragma once

#include <exception>
#include <functional>
#include <memory>

#include "karvo_bluetooth/records.h"

namespace karvo_bluetooth {

// The one result stream of a discovery run: its listener, whether it is closed, and what runs when the
// listener cancels. Loop thread only.
class DiscoveryController {
 public:
  using OnData = std::function<void(const BluetoothDiscoveryResult&)>;
  using OnError = std::function<void(std::exception_ptr)>;
  using OnDone = std::function<void()>;

  void add(const BluetoothDiscoveryResult& r) {
    if (!closed_ && onData) onData(r);
  }
  void addError(std::exception_ptr e) {
    if (!closed_ && onError) onError(e);
  }
  void close() {
    if (closed_) return;
    closed_ = true;
    auto done = std::move(onDone);
    onData = nullptr;
    onError = nullptr;
    onDone = nullptr;
    if (done) done();
  }
  bool isClosed() const { return closed_; }

  OnData onData;
  OnError onError;
  OnDone onDone;
  std::function<void()> onCancel;

 private:
  bool closed_ = false;
};

// Ends the listen: the cancel handler runs while the stream is still open.
class [[nodiscard]] DiscoverySubscription {
 public:
  DiscoverySubscription() = default;
  explicit DiscoverySubscription(std::weak_ptr<DiscoveryController> c) : c_(std::move(c)) {}
  DiscoverySubscription(DiscoverySubscription&& o) noexcept : c_(std::move(o.c_)) { o.c_.reset(); }
  DiscoverySubscription& operator=(DiscoverySubscription&& o) noexcept {
    if (this != &o) {
      cancel();
      c_ = std::move(o.c_);
      o.c_.reset();
    }
    return *this;
  }
  ~DiscoverySubscription() { cancel(); }
  void cancel() {
    auto c = c_.lock();
    c_.reset();
    if (!c || c->isClosed()) return;
    c->onData = nullptr;
    c->onError = nullptr;
    c->onDone = nullptr;
    if (auto h = std::move(c->onCancel)) h();
  }

 private:
  std::weak_ptr<DiscoveryController> c_;
};

// A single-listener stream of discovery results; the discovery starts when it gets its listener.
class DiscoveryStream {
 public:
  using Start = std::function<DiscoverySubscription(DiscoveryController::OnData, DiscoveryController::OnError,
                                                    DiscoveryController::OnDone)>;
  explicit DiscoveryStream(Start start) : start_(std::move(start)) {}
  DiscoverySubscription listen(DiscoveryController::OnData onData, DiscoveryController::OnError onError = {},
                               DiscoveryController::OnDone onDone = {}) {
    auto start = std::move(start_);
    start_ = nullptr;
    if (!start) return {};
    return start(std::move(onData), std::move(onError), std::move(onDone));
  }

 private:
  Start start_;
};

}  // namespace karvo_bluetooth
