// The platform listener over the gtk integration plug-in's channels: a plug-in that answers "unimplemented"
// means no initial link and no later ones; one that answers gives its links.
#include "tevra/presentation/my_app/utils/deep_links/deep_link_listener.h"

#include <gtest/gtest.h>

#include "base/async/manual_scheduler.h"
#include "engine/event_channel.h"
#include "engine/messenger.h"
#include "engine/method_channel.h"
#include "tests/support/drive.h"

namespace tevra::presentation::my_app {
namespace {

TEST(DeepLinkListener, FollowsWhatThePluginAnswers) {
  // The process's listener is set once and kept for the process, so its loop and link are too.
  static auto* scheduler = new base::async::ManualScheduler();
  static auto* messenger = new engine::Messenger(*scheduler);
  base::async::ScopedScheduler scoped(*scheduler);
  engine::MethodChannel methods(messenger->platform(), kDeepLinkMethodChannel);
  engine::EventChannel events(messenger->platform(), kDeepLinkEventChannel);
  methods.setMethodCallHandler(
      [](const engine::MethodCall&, engine::MethodResponse response) { response.notImplemented(); });
  engine::EventChannel::StreamHandler refusing;
  refusing.onListen = [](const engine::Value&, engine::EventSink) -> std::optional<engine::PlatformError> {
    return engine::PlatformError{engine::kNotImplemented, "not implemented", engine::Value()};
  };
  events.setStreamHandler(refusing);

  EXPECT_FALSE(tevra::test::drive(*scheduler, DeepLinkListener::process().initialLink())) << "no plug-in yet";
  DeepLinkListener::useMessenger(messenger->app());
  auto& listener = DeepLinkListener::process();
  EXPECT_FALSE(tevra::test::drive(*scheduler, listener.initialLink()));
  int links = 0, errors = 0;
  auto subscription =
      listener.links().listen([&](const std::string&) { ++links; }, [&](std::exception_ptr) { ++errors; });
  scheduler->runUntilIdle();
  EXPECT_EQ(links + errors, 0) << "an unimplemented stream is an empty one";

  methods.setMethodCallHandler([](const engine::MethodCall& call, engine::MethodResponse response) {
    if (call.method == kGetInitialLinkMethod) {
      response.success(engine::Value("tevra://x/video/V"));
    } else {
      response.notImplemented();
    }
  });
  EXPECT_EQ(tevra::test::drive(*scheduler, listener.initialLink()), std::optional<std::string>("tevra://x/video/V"));
}

}  // namespace
}  // namespace tevra::presentation::my_app
