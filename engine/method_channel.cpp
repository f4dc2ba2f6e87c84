/*
 * Turns the exchange of messages into method calls with one result each. invoke() sends an encoded
 * call and returns a future that the reply callback completes; the handling end decodes the call
 * and gives its handler a MethodResponse to answer with. Neither side leaves a call open: an
 * unanswered response sends an error when destroyed, and a dropped reply callback fails the
 * future.
 */
#include "engine/method_channel.h"

#include <memory>

#include "base/async/completer.h"

namespace engine {

// The base is initialised before error_ takes the strings, so code "a" and message "b" still give
// the text "a: b".
PlatformException::PlatformException(PlatformError error)
    : std::runtime_error(error.code + ": " + error.message), error_(std::move(error)) {}

MethodResponse::MethodResponse(std::string channel, std::string method, BinaryReply reply)
    : channel_(std::move(channel)), method_(std::move(method)), reply_(std::move(reply)) {}

MethodResponse::~MethodResponse() {
  // This has to go out before reply_ is destroyed, since that would answer with an empty message
  // and invoke() would report a missing handler instead.
  if (reply_.pending()) error("not_answered", "Method " + method_ + " on channel " + channel_ + " was not answered");
}

void MethodResponse::success(const Value& result) { reply_.send(codec::encodeSuccess(result)); }

void MethodResponse::error(std::string code, std::string message, Value details) {
  reply_.send(codec::encodeError(PlatformError{std::move(code), std::move(message), std::move(details)}));
}

void MethodResponse::notImplemented() {
  // Uses the same code that invoke() gives for an empty reply, so a caller can treat an unknown
  // method and a missing handler alike.
  error(kNotImplemented, "Method " + method_ + " on channel " + channel_ + " is not implemented");
}

MethodChannel::MethodChannel(BinaryMessenger& messenger, std::string name)
    : messenger_(messenger), link_(messenger), name_(std::move(name)) {}

MethodChannel::~MethodChannel() {
  // The messenger reference may dangle once the link is gone, so the lifetime is asked first.
  if (hasHandler_ && !link_.gone()) messenger_.setMessageHandler(name_, nullptr);
}

namespace {

// Rides along with the reply callback: when the link drops the callback unanswered (the messenger went
// away with the call or its answer in flight), the call fails instead of waiting forever.
struct LinkLossGuard {
  LinkLossGuard(base::async::Completer<Value> d, std::string c, std::string m)
      : done(std::move(d)), channel(std::move(c)), method(std::move(m)) {}
  LinkLossGuard(const LinkLossGuard&) = delete;
  LinkLossGuard& operator=(const LinkLossGuard&) = delete;
  base::async::Completer<Value> done;
  std::string channel;
  std::string method;
  ~LinkLossGuard() {
    // After a normal reply the call is already completed when the guard goes, hence the try form.
    done.tryCompleteError(std::make_exception_ptr(PlatformException(PlatformError{
        kChannelClosed, "The link closed before channel " + channel + " answered method " + method, Value()})));
  }
};

}  // namespace

base::async::Task<Value> MethodChannel::invoke(std::string method, Value arguments) {
  base::async::Completer<Value> done;
  auto message = codec::encodeMethodCall(MethodCall{method, std::move(arguments)});
  // Shared because std::function needs a copyable callback and the guard is not copyable; the
  // failure fires once, when the last holder lets go.
  auto guard = std::make_shared<LinkLossGuard>(done, name_, method);
  if (link_.gone()) return done.future();  // the guard, let go here, fails the call
  messenger_.send(name_, std::move(message), [done, guard, channel = name_, method](const Bytes& reply) mutable {
    if (reply.empty()) {
      done.completeError(std::make_exception_ptr(PlatformException(
          PlatformError{kNotImplemented, "No handler on channel " + channel + " for method " + method, Value()})));
      return;
    }
    try {
      auto envelope = codec::decodeEnvelope(reply);
      if (envelope.isSuccess()) {
        done.complete(std::move(*envelope.result));
      } else {
        done.completeError(std::make_exception_ptr(PlatformException(std::move(envelope.error))));
      }
    } catch (const CodecError&) {
      // A malformed reply reaches the caller as the CodecError itself, not as a PlatformException.
      done.completeError(std::current_exception());
    }
  });
  return done.future();
}

void MethodChannel::setMethodCallHandler(Handler handler) {
  if (link_.gone()) return;
  hasHandler_ = static_cast<bool>(handler);
  if (!handler) {
    messenger_.setMessageHandler(name_, nullptr);
    return;
  }
  // The callback captures a copy of the name and not `this`, so a call being handled does not
  // depend on the channel object.
  messenger_.setMessageHandler(
      name_, [channel = name_, handler = std::move(handler)](const Bytes& message, BinaryReply reply) {
        MethodCall call;
        try {
          call = codec::decodeMethodCall(message);
        } catch (const CodecError& e) {
          // A call that cannot be decoded is answered here and never reaches the handler.
          reply.send(codec::encodeError(PlatformError{"bad_call", e.what(), Value()}));
          return;
        }
        handler(call, MethodResponse(channel, call.method, std::move(reply)));
      });
}

}  // namespace engine
