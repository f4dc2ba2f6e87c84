// Any bytes as a message between the application and its plug-ins: the codec's three decoders read it or throw
// CodecError, and what they read writes back to bytes that read again to the same bytes. Over a real messenger
// the bytes arrive as a method call (always answered with a readable envelope), as the answer to a call (the
// call completes, with a value or an error) and as an event of a stream (delivered, or an error, or the end).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>

#include "base/async/manual_scheduler.h"
#include "base/async/scheduler.h"
#include "engine/event_channel.h"
#include "engine/messenger.h"
#include "engine/method_channel.h"
#include "engine/standard_codec.h"

namespace {

using engine::Bytes;
using engine::CodecError;
using namespace engine::codec;

void check(bool ok) {
  if (!ok) std::abort();
}

void roundTrips(const Bytes& bytes) {
  try {
    const Bytes once = encodeValue(decodeValue(bytes));
    check(encodeValue(decodeValue(once)) == once);
  } catch (const CodecError&) {
  }
  try {
    const Bytes once = encodeMethodCall(decodeMethodCall(bytes));
    check(encodeMethodCall(decodeMethodCall(once)) == once);
  } catch (const CodecError&) {
  }
  try {
    const auto reencode = [](const engine::Envelope& e) {
      return e.isSuccess() ? encodeSuccess(*e.result) : encodeError(e.error);
    };
    const Bytes once = reencode(decodeEnvelope(bytes));
    check(reencode(decodeEnvelope(once)) == once);
  } catch (const CodecError&) {
  }
}

void overChannels(const Bytes& bytes) {
  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler scoped(scheduler);
  engine::Messenger messenger(scheduler);

  // A call as a plug-in receives it.
  engine::MethodChannel plugin(messenger.platform(), "fuzz/methods");
  plugin.setMethodCallHandler(
      [](const engine::MethodCall& call, engine::MethodResponse response) { response.success(call.arguments); });
  bool answered = false;
  messenger.app().send("fuzz/methods", bytes, [&](const Bytes& reply) {
    answered = true;
    check(!reply.empty());
    try {
      (void)decodeEnvelope(reply);
    } catch (const CodecError&) {
      std::abort();
    }
  });

  // The answer to a call, as the application receives it.
  messenger.platform().setMessageHandler("fuzz/answers",
                                         [&](const Bytes&, engine::BinaryReply reply) { reply.send(bytes); });
  engine::MethodChannel app(messenger.app(), "fuzz/answers");
  auto call = app.invoke("method", engine::Value(1));

  // An event of a stream, as the application's listener receives it.
  engine::EventChannel events(messenger.app(), "fuzz/events");
  int heard = 0;
  auto subscription = events.listen([&](const engine::Value&) { ++heard; },
                                    [&](const engine::PlatformError&) { ++heard; }, [&] { ++heard; });
  scheduler.runUntilIdle();
  messenger.platform().send("fuzz/events", bytes, nullptr);
  scheduler.runUntilIdle();

  check(answered);
  check(call.isReady());
  try {
    (void)call.get();
  } catch (const engine::PlatformException&) {
  } catch (const CodecError&) {
  }
  // The listen itself found no handler (one error), then the message: one more.
  check(heard == 2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Bytes bytes(data, data + size);
  roundTrips(bytes);
  overChannels(bytes);
  return 0;
}
