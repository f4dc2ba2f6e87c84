#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/binary_messenger.h"
#include "engine/standard_codec.h"

namespace engine {

// Where the handling side sends a stream's events. Copies share the stream.
class EventSink {
 public:
  EventSink(BinaryMessenger& messenger, std::string channel) : messenger_(&messenger), channel_(std::move(channel)) {}
  void success(const Value& event);
  void error(std::string code, std::string message, Value details = Value());
  void endOfStream();

 private:
  BinaryMessenger* messenger_;
  std::string channel_;
};

// Ends a listen when destroyed or cancelled: the other side hears "cancel" and nothing more arrives.
// It must not outlive the messenger it listens on.
class [[nodiscard]] EventSubscription {
 public:
  EventSubscription() = default;
  EventSubscription(EventSubscription&& other) noexcept;
  EventSubscription& operator=(EventSubscription&& other) noexcept;
  ~EventSubscription();
  void cancel();
  bool active() const;

 private:
  friend class EventChannel;
  struct State;
  explicit EventSubscription(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

// A stream of values over a messenger. The listening side calls listen(); the handling side installs
// a stream handler whose onListen gets an EventSink. Protocol: "listen" and "cancel" method calls from
// the listener; then events as success or error envelopes and an empty message for the end.
class EventChannel {
 public:
  using OnEvent = std::function<void(const Value&)>;
  using OnError = std::function<void(const PlatformError&)>;
  using OnDone = std::function<void()>;

  struct StreamHandler {
    // An error refuses the listen; the listener's onError hears it.
    std::function<std::optional<PlatformError>(const Value& arguments, EventSink sink)> onListen;
    std::function<std::optional<PlatformError>(const Value& arguments)> onCancel;
  };

  EventChannel(BinaryMessenger& messenger, std::string name);
  // Removes the stream handler this channel installed.
  ~EventChannel();
  EventChannel(const EventChannel&) = delete;
  EventChannel& operator=(const EventChannel&) = delete;

  const std::string& name() const { return name_; }

  // One listener per channel name on a side: a second listen replaces the first.
  EventSubscription listen(OnEvent onEvent, OnError onError = {}, OnDone onDone = {}, Value arguments = Value());

  // An empty handler (both members empty) removes it.
  void setStreamHandler(StreamHandler handler);

 private:
  BinaryMessenger& messenger_;
  MessengerLifetime link_;
  std::string name_;
  bool hasHandler_ = false;
};

}  // namespace engine
