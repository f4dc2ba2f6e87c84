// The url launcher plug-in over its channel: which links reach the desktop's opener, and what each call answers.
// The opener records instead of opening anything.
#include "plugins/url_launcher_plugin.h"

#include <gtest/gtest.h>

#include "base/async/manual_scheduler.h"
#include "engine/messenger.h"
#include "engine/method_channel.h"
#include "tests/support/drive.h"

namespace {

// Gives the plug-in the platform end of the messenger, while the fixture's channel calls from the
// application end. It offers no view, so the plug-in has to register without a widget.
class LauncherRegistrar final : public engine::PluginRegistrar {
 public:
  explicit LauncherRegistrar(engine::Messenger& m) : messenger_(m) {}
  const std::string& name() const override { return name_; }
  engine::BinaryMessenger& messenger() override { return messenger_.platform(); }
  GtkWidget* view() override { return nullptr; }
  void keep(std::shared_ptr<void> plugin) override { kept.push_back(std::move(plugin)); }
  std::vector<std::shared_ptr<void>> kept;

 private:
  engine::Messenger& messenger_;
  std::string name_ = "url_launcher";
};

struct UrlLauncherPluginTest : ::testing::Test {
  base::async::ManualScheduler scheduler;
  engine::Messenger messenger{scheduler};
  LauncherRegistrar registrar{messenger};
  std::vector<std::string> opened;
  std::vector<std::string> asked;
  // Read by the hook at the time of each question, so a test can change the answer between two
  // calls.
  bool handlerExists = true;
  engine::MethodChannel app{messenger.app(), plugins::kUrlLauncherPluginMethodChannel};

  UrlLauncherPluginTest() {
    // Both hooks stand in for the desktop. The opener reports success each time, so when launch
    // answers false, the plug-in itself turned the link down.
    plugins::registerUrlLauncherPlugin(registrar, {.open =
                                                       [this](const std::string& uri) {
                                                         opened.push_back(uri);
                                                         return true;
                                                       },
                                                   .hasHandler =
                                                       [this](const std::string& scheme) {
                                                         asked.push_back(scheme);
                                                         return handlerExists;
                                                       }});
  }

  // Runs the scheduler until the call is answered. An error answer comes out of drive as a
  // PlatformException, which is what the test for bad arguments catches.
  engine::Value call(const std::string& method, engine::Value args) {
    auto task = app.invoke(method, std::move(args));
    return tevra::test::drive(scheduler, task);
  }
  bool launch(const std::string& url) {
    return call("launch", engine::Value(engine::Value::Map{{"url", engine::Value(url)}})).as<bool>();
  }
};

TEST_F(UrlLauncherPluginTest, OnlyWebAndMailLinksReachTheOpener) {
  const struct {
    const char* url;
    bool opens;
  } cases[] = {
      {"https://example.com/help?x=1", true},
      {"HTTP://example.com", true},
      {"mailto:care@example.com", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"tevra://room/12", false},
      {"https://", false},
      {"mailto:", false},
      {"https://example.com/a b", false},
      {"https://example.com/\n", false},
      {"not a link", false},
      {"", false},
  };
  std::vector<std::string> expected;
  for (const auto& c : cases) {
    EXPECT_EQ(launch(c.url), c.opens) << c.url;
    if (c.opens) expected.push_back(c.url);
  }
  EXPECT_EQ(opened, expected);
}

TEST_F(UrlLauncherPluginTest, CanLaunchAsksForAHandlerOfAnAllowedSchemeOnly) {
  auto canLaunch = [&](const char* url) {
    return call("canLaunch", engine::Value(engine::Value::Map{{"url", engine::Value(url)}})).as<bool>();
  };
  EXPECT_TRUE(canLaunch("https://example.com"));
  EXPECT_FALSE(canLaunch("file:///tmp/x"));
  // The scheme of the next link is allowed, so the plug-in does ask, and the hook's false becomes
  // the answer.
  handlerExists = false;
  EXPECT_FALSE(canLaunch("mailto:a@example.com"));
  // Three calls but two questions: "file" is turned down before the hook is reached. The hook gets
  // the bare scheme, without the colon.
  EXPECT_EQ(asked, (std::vector<std::string>{"https", "mailto"}));
  EXPECT_TRUE(opened.empty());
}

TEST_F(UrlLauncherPluginTest, ACallWithoutAUrlIsRefused) {
  try {
    // The key is there but holds an integer. That has to end in an error, not in the plain false
    // that an unsuitable link gets.
    call("launch", engine::Value(engine::Value::Map{{"url", engine::Value(3)}}));
    ADD_FAILURE() << "answered";
  } catch (const engine::PlatformException& e) {
    EXPECT_EQ(e.code(), "bad_args");
  }
  EXPECT_TRUE(opened.empty());
}

}  // namespace
