#pragma once

#include <functional>
#include <stdexcept>
#include <string>

#include "base/async/task.h"
#include "engine/binary_messenger.h"
#include "engine/standard_codec.h"

namespace engine {

// The error answer of a channel call, as the caller sees it.
class PlatformException : public std::runtime_error {
 public:
  explicit PlatformException(PlatformError error);
  const PlatformError& error() const { return error_; }
  const std::string& code() const { return error_.code; }
  const std::string& message() const { return error_.message; }

 private:
  PlatformError error_;
};

// The code of the answer to a method nobody implements.
inline constexpr const char* kNotImplemented = "unimplemented";
// The code of a call whose link went away before the answer came.
inline constexpr const char* kChannelClosed = "channel_closed";

// The one answer to a method call; unanswered when dropped, it answers "not answered" as an error.
class MethodResponse {
 public:
  MethodResponse(std::string channel, std::string method, BinaryReply reply);
  MethodResponse(MethodResponse&&) noexcept = default;
  MethodResponse& operator=(MethodResponse&&) noexcept = default;
  ~MethodResponse();

  void success(const Value& result = Value());
  void error(std::string code, std::string message, Value details = Value());
  // Error kNotImplemented with a message naming the channel and the method.
  void notImplemented();
  bool pending() const { return reply_.pending(); }

 private:
  std::string channel_;
  std::string method_;
  BinaryReply reply_;
};

// Named method calls over a messenger: invoke on one side, handle on the other.
class MethodChannel {
 public:
  using Handler = std::function<void(const MethodCall& call, MethodResponse response)>;

  MethodChannel(BinaryMessenger& messenger, std::string name);
  // Removes the handler this channel installed.
  ~MethodChannel();
  MethodChannel(const MethodChannel&) = delete;
  MethodChannel& operator=(const MethodChannel&) = delete;

  const std::string& name() const { return name_; }

  // Completes with the result, or fails with PlatformException (kNotImplemented when no handler
  // exists on the other side or it does not know the method, kChannelClosed when the link goes away
  // before the answer) or CodecError (malformed answer).
  base::async::Task<Value> invoke(std::string method, Value arguments = Value());

  // An empty handler removes it. A call that cannot be decoded is answered with error "bad_call".
  void setMethodCallHandler(Handler handler);

 private:
  BinaryMessenger& messenger_;
  MessengerLifetime link_;
  std::string name_;
  bool hasHandler_ = false;
};

}  // namespace engine
