/*
 * Carries a stream of values over a pair of message handlers that share one channel name, one on
 * each end of the link. listen() installs the receiving handler and then sends a "listen" call;
 * the handling end answers that call and pushes events as separate messages through an EventSink.
 * The receiving callbacks hold the subscription's state weakly, so the EventSubscription alone
 * decides how long events are delivered.
 */
#include "engine/event_channel.h"

namespace engine {

void EventSink::success(const Value& event) { messenger_->send(channel_, codec::encodeSuccess(event), nullptr); }

void EventSink::error(std::string code, std::string message, Value details) {
  messenger_->send(channel_, codec::encodeError(PlatformError{std::move(code), std::move(message), std::move(details)}),
                   nullptr);
}

// The empty message is the end marker; the listener tests for it before it tries to decode an
// envelope.
void EventSink::endOfStream() { messenger_->send(channel_, Bytes(), nullptr); }

struct EventSubscription::State {
  BinaryMessenger* messenger = nullptr;
  std::string channel;
  Value arguments;
  EventChannel::OnEvent onEvent;
  EventChannel::OnError onError;
  EventChannel::OnDone onDone;
  bool active = true;

  // Stops delivery; with `tellOtherSide` the handler hears "cancel".
  void stop(bool tellOtherSide) {
    if (!active) return;
    // Cleared before the messenger is touched, so a repeated stop returns at once and callbacks
    // still in flight deliver nothing.
    active = false;
    messenger->setMessageHandler(channel, nullptr);
    if (tellOtherSide) {
      messenger->send(channel, codec::encodeMethodCall(MethodCall{"cancel", arguments}), [](const Bytes&) {});
    }
  }
};

EventSubscription::EventSubscription(EventSubscription&& other) noexcept : state_(std::move(other.state_)) {}

EventSubscription& EventSubscription::operator=(EventSubscription&& other) noexcept {
  if (this != &other) {
    cancel();
    state_ = std::move(other.state_);
  }
  return *this;
}

EventSubscription::~EventSubscription() { cancel(); }

void EventSubscription::cancel() {
  if (state_) state_->stop(true);
  // A delivery under way holds its own reference, so the state survives a cancel made from inside
  // one of its callbacks.
  state_.reset();
}

bool EventSubscription::active() const { return state_ && state_->active; }

EventChannel::EventChannel(BinaryMessenger& messenger, std::string name)
    : messenger_(messenger), link_(messenger), name_(std::move(name)) {}

EventChannel::~EventChannel() {
  // Only a stream handler sets hasHandler_. The handler of a listen belongs to its subscription,
  // which may outlive this channel object.
  if (hasHandler_ && !link_.gone()) messenger_.setMessageHandler(name_, nullptr);
}

EventSubscription EventChannel::listen(OnEvent onEvent, OnError onError, OnDone onDone, Value arguments) {
  if (link_.gone()) return EventSubscription();  // nothing can arrive any more
  auto state = std::make_shared<EventSubscription::State>();
  state->messenger = &messenger_;
  state->channel = name_;
  state->arguments = arguments;
  state->onEvent = std::move(onEvent);
  state->onError = std::move(onError);
  state->onDone = std::move(onDone);
  // The messenger stores the callbacks below, and a strong reference in them would keep the state
  // alive after its subscription is gone.
  std::weak_ptr<EventSubscription::State> weak = state;

  auto deliverError = [weak](const PlatformError& e) {
    if (auto s = weak.lock(); s && s->active && s->onError) s->onError(e);
  };

  messenger_.setMessageHandler(name_, [weak, deliverError](const Bytes& message, BinaryReply reply) {
    reply.send({});
    auto s = weak.lock();
    if (!s || !s->active) return;
    if (message.empty()) {
      auto onDone = s->onDone;
      // The stream ends before onDone runs, so active() is already false there and dropping the
      // subscription inside it sends no "cancel".
      s->stop(false);
      if (onDone) onDone();
      return;
    }
    try {
      auto envelope = codec::decodeEnvelope(message);
      if (envelope.isSuccess()) {
        if (s->onEvent) s->onEvent(*envelope.result);
      } else {
        deliverError(envelope.error);
      }
    } catch (const CodecError& e) {
      deliverError(PlatformError{"bad_event", e.what(), Value()});
    }
  });

  messenger_.send(name_, codec::encodeMethodCall(MethodCall{"listen", std::move(arguments)}),
                  [weak, deliverError, channel = name_](const Bytes& reply) {
                    // A missing handler or a refused listen reaches onError only: the subscription
                    // stays active and its handler stays installed until it is cancelled.
                    if (reply.empty()) {
                      deliverError(PlatformError{"unimplemented", "No stream handler on channel " + channel, Value()});
                      return;
                    }
                    try {
                      auto envelope = codec::decodeEnvelope(reply);
                      if (!envelope.isSuccess()) deliverError(envelope.error);
                    } catch (const CodecError& e) {
                      deliverError(PlatformError{"bad_reply", e.what(), Value()});
                    }
                  });
  return EventSubscription(std::move(state));
}

void EventChannel::setStreamHandler(StreamHandler handler) {
  if (link_.gone()) return;
  // One callback is enough to install the handler. With only onListen set, a "cancel" leaves
  // `failure` unset and is answered with success.
  hasHandler_ = handler.onListen || handler.onCancel;
  if (!hasHandler_) {
    messenger_.setMessageHandler(name_, nullptr);
    return;
  }
  // The handler uses this channel's messenger and name through `this`, so it must be removed
  // before the channel goes; the destructor does that. The sink it hands out has its own copy of
  // the name and depends only on the messenger.
  messenger_.setMessageHandler(name_, [this, handler = std::move(handler)](const Bytes& message, BinaryReply reply) {
    MethodCall call;
    try {
      call = codec::decodeMethodCall(message);
    } catch (const CodecError& e) {
      reply.send(codec::encodeError(PlatformError{"bad_call", e.what(), Value()}));
      return;
    }
    std::optional<PlatformError> failure;
    if (call.method == "listen") {
      if (handler.onListen) failure = handler.onListen(call.arguments, EventSink(messenger_, name_));
    } else if (call.method == "cancel") {
      if (handler.onCancel) failure = handler.onCancel(call.arguments);
    } else {
      failure = PlatformError{"unimplemented", "Method " + call.method + " on channel " + name_ + " is not implemented",
                              Value()};
    }
    // Sent after the callback returns, so events that onListen emits directly go out ahead of the
    // answer to "listen".
    reply.send(failure ? codec::encodeError(*failure) : codec::encodeSuccess(Value()));
  });
}

}  // namespace engine
