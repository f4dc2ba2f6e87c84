#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include "engine/value.h"

namespace engine {

// Malformed bytes given to a decoder.
class CodecError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct MethodCall {
  std::string method;
  Value arguments;
};

// An error answer of a channel: a code for programs, a message for people, and free details.
struct PlatformError {
  std::string code;
  std::string message;
  Value details;
};

// The result or the error of one call or one event.
struct Envelope {
  std::optional<Value> result;  // set on success
  PlatformError error;          // meaningful when result is empty
  bool isSuccess() const { return result.has_value(); }
};

// The one binary form of channel messages. Sizes are LEB128; numbers are little-endian; maps carry
// text keys. Decoders reject truncated input, trailing bytes, sizes beyond the input and nesting
// deeper than 64 levels.
namespace codec {

Bytes encodeValue(const Value& value);
Value decodeValue(const Bytes& bytes);

Bytes encodeMethodCall(const MethodCall& call);
MethodCall decodeMethodCall(const Bytes& bytes);

Bytes encodeSuccess(const Value& result);
Bytes encodeError(const PlatformError& error);
Envelope decodeEnvelope(const Bytes& bytes);

}  // namespace codec
}  // namespace engine
