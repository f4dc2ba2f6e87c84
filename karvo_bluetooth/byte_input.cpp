/*
 * Queues chunks, errors and the end of input in arrival order and hands them to a single listener.
 * Before listen they wait in the backlog; afterwards each push delivers at once, on the caller's
 * stack. Cancelling is final: later events are dropped and no second listener is accepted.
 */
#include "karvo_bluetooth/byte_input.h"

#include <stdexcept>

namespace karvo_bluetooth {

void ByteInput::Subscription::cancel() {
  if (auto in = input_.lock()) {
    in->cancelled_ = true;
    in->onData_ = nullptr;
    in->onError_ = nullptr;
    in->onDone_ = nullptr;
    in->backlog_.clear();
  }
  input_.reset();
}

ByteInput::Subscription ByteInput::listen(const std::shared_ptr<ByteInput>& self, OnData onData, OnError onError,
                                          OnDone onDone) {
  if (self->listened_) throw std::logic_error("ByteInput has a listener already");
  self->listened_ = true;
  self->onData_ = std::move(onData);
  self->onError_ = std::move(onError);
  self->onDone_ = std::move(onDone);
  Subscription sub{std::weak_ptr<ByteInput>(self)};
  // Runs the callbacks for waiting events before the caller holds the subscription: after add and
  // close, both data and done arrive inside listen.
  self->flush();
  return sub;
}

void ByteInput::add(engine::Bytes chunk) { push(Event{std::move(chunk)}); }
void ByteInput::addError(std::exception_ptr error) { push(Event{std::move(error)}); }
void ByteInput::close() {
  if (closed_) return;
  // Must precede setting closed_, or push would drop the end event.
  push(Event{Done{}});
  closed_ = true;
}

void ByteInput::push(Event e) {
  if (closed_ || cancelled_) return;
  backlog_.push_back(std::move(e));
  if (listened_) flush();
}

void ByteInput::flush() {
  while (!backlog_.empty() && !cancelled_) {
    // Taken off the queue first, since the callback may push, flush again or cancel, which clears
    // the backlog.
    Event e = std::move(backlog_.front());
    backlog_.erase(backlog_.begin());
    if (e.index() == 0) {
      if (onData_) {
        // The copy keeps the callable alive if it cancels its own subscription, which nulls
        // onData_.
        auto fn = onData_;
        fn(std::get<0>(e));
      }
    } else if (e.index() == 1) {
      if (onError_) {
        auto fn = onError_;
        fn(std::get<1>(e));
      }
    } else {
      auto fn = std::move(onDone_);
      onData_ = nullptr;
      onError_ = nullptr;
      onDone_ = nullptr;
      if (fn) fn();
    }
  }
}

}  // namespace karvo_bluetooth
