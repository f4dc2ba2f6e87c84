/*
 * Connects two ends so that a message sent on one runs the handler of the same name on the other,
 * with messages and replies both posted to the scheduler. Both ends live inside one shared State
 * that queued tasks hold weakly, so releasing it drops what is still queued. Handlers are looked
 * up at delivery, so one installed after the send can still take the message.
 */
#include "engine/messenger.h"

#include <map>

#include "base/async/scheduler.h"

namespace engine {

// Must be owned by a shared_ptr, as the Messenger constructor arranges, or weak_from_this() would
// yield an expired pointer.
struct Messenger::State : std::enable_shared_from_this<Messenger::State> {
  class End final : public BinaryMessenger {
   public:
    End(State& state, int side) : state_(state), side_(side) {}
    void send(std::string_view channel, Bytes message, OnReply onReply) override {
      // Side 0 delivers to 1 and side 1 to 0, while setMessageHandler below registers on its own
      // side.
      state_.deliver(1 - side_, std::string(channel), std::move(message), std::move(onReply));
    }
    void setMessageHandler(std::string_view channel, Handler handler) override {
      auto& handlers = state_.handlers[side_];
      if (handler) {
        handlers.insert_or_assign(std::string(channel), std::make_shared<Handler>(std::move(handler)));
      } else if (auto it = handlers.find(channel); it != handlers.end()) {
        handlers.erase(it);
      }
    }
    std::weak_ptr<const void> lifetime() const override { return state_.weak_from_this(); }

   private:
    State& state_;
    int side_;
  };

  explicit State(base::async::Scheduler& s) : scheduler(s), ends{End(*this, 0), End(*this, 1)} {}

  void deliver(int toSide, std::string channel, Bytes message, BinaryMessenger::OnReply onReply) {
    std::weak_ptr<State> weak = weak_from_this();
    auto run = [weak, toSide, channel = std::move(channel), message = std::move(message),
                onReply = std::move(onReply)]() mutable {
      auto self = weak.lock();
      if (!self) return;
      // A reply travels back on a later turn too, and only while the link exists.
      BinaryReply reply([weak, onReply = std::move(onReply)](Bytes answer) mutable {
        // Without a callback, as for events, no return task is posted.
        if (!onReply) return;
        auto back = weak.lock();
        if (!back) return;
        back->scheduler
            .post([weak, onReply = std::move(onReply), answer = std::move(answer)] {
              // Checked again because the link may go between the answer and this turn; onReply is
              // then destroyed without being called, which its captures can detect.
              if (weak.lock()) onReply(answer);
            })
            .detach();
      });
      auto& handlers = self->handlers[toSide];
      auto it = handlers.find(channel);
      if (it == handlers.end()) return;  // `reply` answers empty as it goes
      auto handler = it->second;         // a handler may replace itself while it runs
      (*handler)(message, std::move(reply));
    };
    scheduler.post(std::move(run)).detach();
  }

  base::async::Scheduler& scheduler;
  End ends[2];
  // The transparent comparator lets setMessageHandler look up a string_view without building a
  // string.
  std::map<std::string, std::shared_ptr<BinaryMessenger::Handler>, std::less<>> handlers[2];
};

Messenger::Messenger(base::async::Scheduler& scheduler) : state_(std::make_shared<State>(scheduler)) {}
Messenger::Messenger() : Messenger(base::async::Scheduler::current()) {}
Messenger::~Messenger() = default;

BinaryMessenger& Messenger::app() { return state_->ends[0]; }
BinaryMessenger& Messenger::platform() { return state_->ends[1]; }

}  // namespace engine
