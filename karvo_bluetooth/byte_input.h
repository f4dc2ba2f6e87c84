#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

#include "engine/value.h"

namespace karvo_bluetooth {

// A single-listener stream of byte chunks. Chunks that arrive before the listener are kept for it.
class ByteInput {
 public:
  using OnData = std::function<void(const engine::Bytes&)>;
  using OnError = std::function<void(std::exception_ptr)>;
  using OnDone = std::function<void()>;

  // Stops delivery to the listener when cancelled or destroyed.
  class [[nodiscard]] Subscription {
   public:
    Subscription() = default;
    explicit Subscription(std::weak_ptr<ByteInput> input) : input_(std::move(input)) {}
    Subscription(Subscription&& o) noexcept : input_(std::move(o.input_)) { o.input_.reset(); }
    Subscription& operator=(Subscription&& o) noexcept {
      if (this != &o) {
        cancel();
        input_ = std::move(o.input_);
        o.input_.reset();
      }
      return *this;
    }
    ~Subscription() { cancel(); }
    void cancel();

   private:
    std::weak_ptr<ByteInput> input_;
  };

  // A second listener is refused with std::logic_error.
  static Subscription listen(const std::shared_ptr<ByteInput>& self, OnData onData, OnError onError = {},
                             OnDone onDone = {});
  void add(engine::Bytes chunk);
  void addError(std::exception_ptr error);
  void close();
  bool isClosed() const { return closed_; }

 private:
  struct Done {};
  using Event = std::variant<engine::Bytes, std::exception_ptr, Done>;
  void push(Event e);
  void flush();

  bool listened_ = false;
  bool cancelled_ = false;
  bool closed_ = false;
  OnData onData_;
  OnError onError_;
  OnDone onDone_;
  std::vector<Event> backlog_;
};

}  // namespace karvo_bluetooth
