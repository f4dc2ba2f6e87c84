#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/value.h"

namespace engine {

// The one answer to a message. Answering twice is ignored; dropping it unanswered answers with an
// empty message, which callers read as "nobody handled this", so no caller ever waits forever.
class BinaryReply {
 public:
  using Fn = std::function<void(Bytes)>;
  BinaryReply() = default;
  explicit BinaryReply(Fn fn) : fn_(std::move(fn)) {}
  BinaryReply(BinaryReply&& other) noexcept : fn_(std::move(other.fn_)) { other.fn_ = nullptr; }
  BinaryReply& operator=(BinaryReply&& other) noexcept {
    if (this != &other) {
      send({});
      fn_ = std::move(other.fn_);
      other.fn_ = nullptr;
    }
    return *this;
  }
  BinaryReply(const BinaryReply&) = delete;
  BinaryReply& operator=(const BinaryReply&) = delete;
  ~BinaryReply() { send({}); }

  void send(Bytes message) {
    if (!fn_) return;
    auto fn = std::move(fn_);
    fn_ = nullptr;
    fn(std::move(message));
  }
  bool pending() const { return static_cast<bool>(fn_); }

 private:
  Fn fn_;
};

// One side of the link between the application and the plug-ins. A message sent on one side reaches
// the handler of the same channel name on the other side on a later turn of the loop; the reply comes
// back the same way. An empty reply means no handler took the message.
class BinaryMessenger {
 public:
  using Handler = std::function<void(const Bytes& message, BinaryReply reply)>;
  using OnReply = std::function<void(const Bytes& reply)>;

  virtual ~BinaryMessenger() = default;
  // `onReply` may be empty when no answer is wanted (events).
  virtual void send(std::string_view channel, Bytes message, OnReply onReply) = 0;
  // Replaces the handler of `channel`; an empty handler removes it.
  virtual void setMessageHandler(std::string_view channel, Handler handler) = 0;
  // Expires when this messenger goes. The application's channels outlive the view that owns the messenger
  // (a start-up step still pending as the window closes), so they look here before touching it. Empty when
  // the messenger outlives every channel on it.
  virtual std::weak_ptr<const void> lifetime() const { return {}; }
};

// A channel's view of its messenger's lifetime, taken while the messenger is alive.
class MessengerLifetime {
 public:
  explicit MessengerLifetime(const BinaryMessenger& messenger)
      : lifetime_(messenger.lifetime()), tracked_(!lifetime_.expired()) {}
  bool gone() const { return tracked_ && lifetime_.expired(); }

 private:
  std::weak_ptr<const void> lifetime_;
  bool tracked_;
};

}  // namespace engine
