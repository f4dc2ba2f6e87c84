/*
 * Exercises method calls and event streams between the two ends of one messenger, app and
 * platform, with a manual scheduler standing in for the event loop. A call or listen on the app
 * side is queued, reaches the platform handler when the scheduler runs, and its answer or events
 * come back the same way. The tests therefore act, run the scheduler, then look at the result.
 * They also pin down what happens when handlers are absent, refuse or stay silent, and when the
 * messenger is destroyed before its channels or calls.
 */
#include <gtest/gtest.h>

#include "base/async/manual_scheduler.h"
#include "engine/event_channel.h"
#include "engine/messenger.h"
#include "engine/method_channel.h"
#include "tests/support/drive.h"

namespace engine {
namespace {

using base::async::ManualScheduler;
using base::async::Task;

class ChannelsTest : public ::testing::Test {
 protected:
  ManualScheduler scheduler;
  // Declared after the scheduler it is built on, so it is destroyed first.
  Messenger messenger{scheduler};

  // The error an invocation ends with (fails the test when it succeeds).
  PlatformError invokeError(MethodChannel& channel, std::string method, Value args = Value()) {
    // The channel reports failure by exception when the finished task is read, so the error is
    // caught around drive() and not around invoke().
    auto task = channel.invoke(std::move(method), std::move(args));
    try {
      tevra::test::drive(scheduler, task);
    } catch (const PlatformException& e) {
      return e.error();
    }
    // ADD_FAILURE does not leave the function, so an empty error is returned and the caller's own
    // checks still run.
    ADD_FAILURE() << "the call succeeded";
    return {};
  }
};

TEST_F(ChannelsTest, MethodCallRoundTripsAValueMapAcrossTheLink) {
  MethodChannel platform(messenger.platform(), "test/echo");
  // The echo handler returns both the method name and the arguments, so one comparison covers the
  // two directions of the link.
  platform.setMethodCallHandler([](const MethodCall& call, MethodResponse response) {
    response.success(Value(Value::Map{{"method", Value(call.method)}, {"arguments", call.arguments}}));
  });
  MethodChannel app(messenger.app(), "test/echo");

  // The nested number is 2^40 = 1099511627776, which does not fit in 32 bits, so a narrowing
  // anywhere on the way would show.
  const Value args(Value::Map{{"address", Value("00:11:22:33:44:55")},
                              {"bytes", Value(Bytes{1, 2, 3})},
                              {"nested", Value(Value::Map{{"n", Value(std::int64_t{1} << 40)}})}});
  auto task = app.invoke("connect", args);
  EXPECT_FALSE(task.isReady()) << "delivery waits for the loop";
  const Value result = tevra::test::drive(scheduler, task);
  EXPECT_EQ(result["method"], Value("connect"));
  EXPECT_EQ(result["arguments"], args);
}

// One handler covers three outcomes by method name: an explicit error, a response dropped without
// an answer, and a method it does not know.
TEST_F(ChannelsTest, ErrorsReachTheCallerWithCodeMessageAndDetails) {
  MethodChannel platform(messenger.platform(), "test/methods");
  platform.setMethodCallHandler([](const MethodCall& call, MethodResponse response) {
    if (call.method == "fail") {
      response.error("busy", "the adapter is busy", Value(Value::Map{{"retry", Value(true)}}));
    } else if (call.method == "drop") {
      // answered by the response's destructor
    } else {
      response.notImplemented();
    }
  });
  MethodChannel app(messenger.app(), "test/methods");

  auto busy = invokeError(app, "fail");
  EXPECT_EQ(busy.code, "busy");
  EXPECT_EQ(busy.message, "the adapter is busy");
  EXPECT_EQ(busy.details["retry"], Value(true));

  auto unknown = invokeError(app, "frobnicate");
  EXPECT_EQ(unknown.code, kNotImplemented);
  EXPECT_NE(unknown.message.find("frobnicate"), std::string::npos);
  EXPECT_NE(unknown.message.find("test/methods"), std::string::npos);

  // The handler returns without using the response, and destroying it unanswered still ends the
  // call, with its own code, so the caller is not left waiting.
  EXPECT_EQ(invokeError(app, "drop").code, "not_answered");
}

TEST_F(ChannelsTest, ACallWithoutHandlerAnswersNotImplementedNamingChannelAndMethod) {
  MethodChannel app(messenger.app(), "nobody/home");
  auto e = invokeError(app, "ping");
  EXPECT_EQ(e.code, kNotImplemented);
  EXPECT_NE(e.message.find("nobody/home"), std::string::npos);
  EXPECT_NE(e.message.find("ping"), std::string::npos);

  // A destroyed channel takes its handler with it.
  {
    // The channel lives just for this block. The second ping must get the same answer as the
    // first, which shows that no stale handler stays registered under the name.
    MethodChannel gone(messenger.platform(), "nobody/home");
    gone.setMethodCallHandler([](const MethodCall&, MethodResponse r) { r.success(); });
  }
  EXPECT_EQ(invokeError(app, "ping").code, kNotImplemented);
}

TEST_F(ChannelsTest, ACallWhoseLinkGoesAwayFailsInsteadOfWaitingForever) {
  auto closedError = [](Task<Value>& task) {
    // Readiness is checked first because the point is that the call has ended; get() then only
    // tells how.
    EXPECT_TRUE(task.isReady());
    try {
      (void)task.get();
    } catch (const PlatformException& e) {
      return e.code();
    }
    return std::string("no error");
  };

  // The answer is held by the other side when the link goes; a late answer must not touch it.
  std::optional<MethodResponse> held;
  // These cases build their own messenger instead of using the fixture's, so that it can be
  // destroyed in mid-test.
  auto link = std::make_unique<Messenger>(scheduler);
  auto platform = std::make_unique<MethodChannel>(link->platform(), "slow");
  platform->setMethodCallHandler([&](const MethodCall&, MethodResponse r) { held.emplace(std::move(r)); });
  auto app = std::make_unique<MethodChannel>(link->app(), "slow");
  auto answered = app->invoke("wait");
  // Running the loop delivers the call, and the handler moves the response into held without
  // answering. The assertion below confirms that the call has really reached the other side.
  scheduler.runUntilIdle();
  ASSERT_TRUE(held.has_value());
  app.reset();
  platform.reset();
  link.reset();
  // The response outlives the messenger. Its success must not replace the closed error that the
  // caller gets.
  held->success(Value(1));
  scheduler.runUntilIdle();
  EXPECT_EQ(closedError(answered), kChannelClosed);

  // The call itself is still in flight when the link goes.
  link = std::make_unique<Messenger>(scheduler);
  app = std::make_unique<MethodChannel>(link->app(), "slow");
  // The loop does not run between this call and the reset of the link, so the call is still
  // queued, unlike the first case, where a handler already had it.
  auto inFlight = app->invoke("wait");
  app.reset();
  link.reset();
  scheduler.runUntilIdle();
  EXPECT_EQ(closedError(inFlight), kChannelClosed);
}

// The application's channels outlive the view that owns the messenger (a start-up step still pending as the
// window closes): used or dropped after it, they fail or do nothing, and never touch it.
TEST_F(ChannelsTest, ChannelsThatOutliveTheirMessengerNeverTouchIt) {
  auto link = std::make_unique<Messenger>(scheduler);
  auto method = std::make_unique<MethodChannel>(link->app(), "late");
  method->setMethodCallHandler([](const MethodCall&, MethodResponse r) { r.success(); });
  auto events = std::make_unique<EventChannel>(link->app(), "late.events");
  events->setStreamHandler({[](const Value&, EventSink) { return std::optional<PlatformError>(); }, {}});
  // The messenger goes first while both channels still have handlers set, so every later use finds
  // its link gone.
  link.reset();

  // Calling on a dead link does not throw here: the task is returned and carries the closed error.
  auto call = method->invoke("anything");
  scheduler.runUntilIdle();
  ASSERT_TRUE(call.isReady());
  try {
    (void)call.get();
    ADD_FAILURE() << "the call succeeded";
  } catch (const PlatformException& e) {
    EXPECT_EQ(e.code(), kChannelClosed);
  }
  // Clearing handlers, listening and destroying the channels would each normally involve the
  // messenger. With it gone, listen() gives back an inactive subscription and the others do
  // nothing.
  method->setMethodCallHandler(nullptr);
  EXPECT_FALSE(events->listen([](const Value&) {}).active());
  events->setStreamHandler({});
  method.reset();
  events.reset();
  scheduler.runUntilIdle();
}

struct StreamLog {
  std::vector<Value> events;
  std::vector<std::string> errors;
  int done = 0;
};

// The callbacks keep a reference to the log, so it must outlive the subscription; the tests
// declare the log first for that reason.
EventSubscription listenInto(EventChannel& channel, StreamLog& log, Value args = Value()) {
  return channel.listen([&log](const Value& v) { log.events.push_back(v); },
                        [&log](const PlatformError& e) { log.errors.push_back(e.code + ": " + e.message); },
                        [&log] { ++log.done; }, std::move(args));
}

TEST_F(ChannelsTest, EventStreamDeliversInOrderThenEnds) {
  // The sink exists only once the listen request reaches the handler, so it is kept in an optional
  // and checked after the loop has run.
  std::optional<EventSink> sink;
  Value listenArgs;
  EventChannel platform(messenger.platform(), "test/stream");
  platform.setStreamHandler({[&](const Value& args, EventSink s) -> std::optional<PlatformError> {
                               listenArgs = args;
                               sink.emplace(s);
                               return std::nullopt;
                             },
                             nullptr});
  EventChannel app(messenger.app(), "test/stream");
  StreamLog log;
  auto sub = listenInto(app, log, Value("filter"));
  scheduler.runUntilIdle();
  ASSERT_TRUE(sink.has_value());
  EXPECT_EQ(listenArgs, Value("filter"));

  sink->success(Value(1));
  // An error is one item in the stream and does not end it: the map sent next must still arrive.
  sink->error("glitch", "one bad sample");
  sink->success(Value(Value::Map{{"rssi", Value(-60)}}));
  sink->endOfStream();
  sink->success(Value(99));  // after the end: nobody hears it
  scheduler.runUntilIdle();

  EXPECT_EQ(log.events, (std::vector<Value>{Value(1), Value(Value::Map{{"rssi", Value(-60)}})}));
  EXPECT_EQ(log.errors, (std::vector<std::string>{"glitch: one bad sample"}));
  EXPECT_EQ(log.done, 1);
  // The end of the stream deactivates the subscription without a cancel() from the listener.
  EXPECT_FALSE(sub.active());
}

TEST_F(ChannelsTest, CancelTellsTheHandlerAndStopsDelivery) {
  std::optional<EventSink> sink;
  int cancels = 0;
  EventChannel platform(messenger.platform(), "test/stream");
  platform.setStreamHandler({[&](const Value&, EventSink s) -> std::optional<PlatformError> {
                               sink.emplace(s);
                               return std::nullopt;
                             },
                             [&](const Value&) -> std::optional<PlatformError> {
                               ++cancels;
                               return std::nullopt;
                             }});
  EventChannel app(messenger.app(), "test/stream");
  StreamLog log;
  auto sub = listenInto(app, log);
  scheduler.runUntilIdle();
  ASSERT_TRUE(sink.has_value());
  // The event is sent but still queued when the subscription is cancelled, so the empty log shows
  // that cancelling also discards what is on its way.
  sink->success(Value(1));
  sub.cancel();  // before the event was delivered
  scheduler.runUntilIdle();
  EXPECT_TRUE(log.events.empty());
  EXPECT_EQ(cancels, 1);
  // onDone reports an end that comes from the platform side, not the listener's own cancel.
  EXPECT_EQ(log.done, 0);
}

TEST_F(ChannelsTest, ARefusedOrUnhandledListenReachesOnError) {
  EventChannel platform(messenger.platform(), "test/refused");
  platform.setStreamHandler({[](const Value&, EventSink) -> std::optional<PlatformError> {
                               // Returning an error from the listen handler refuses the stream;
                               // returning nullopt, as the other tests do, accepts it.
                               return PlatformError{"denied", "no adapter", Value()};
                             },
                             nullptr});
  EventChannel refused(messenger.app(), "test/refused");
  EventChannel unhandled(messenger.app(), "test/none");
  StreamLog a, b;
  auto subA = listenInto(refused, a);
  auto subB = listenInto(unhandled, b);
  scheduler.runUntilIdle();
  EXPECT_EQ(a.errors, (std::vector<std::string>{"denied: no adapter"}));
  ASSERT_EQ(b.errors.size(), 1u);
  // rfind with position 0 can match only at the start, so this checks the prefix; the rest of the
  // message is left free apart from the channel name.
  EXPECT_EQ(b.errors[0].rfind("unimplemented: ", 0), 0u);
  EXPECT_NE(b.errors[0].find("test/none"), std::string::npos);
}

}  // namespace
}  // namespace engine
