#pragma once

// The administration screens against an in-process demonstration server on virtual time, as a signed-in
// administrator's session composes them: the real fleet store and the broker's fleet poller, the user and
// channel stores with the user-and-channel syncer of the organization's server, the channel use cases, and the
// screen on a window with its overlay host. The administrator "admin@<organization>.demo.example" signs in on
// the server that serves the organization. Screens of later issues add their stores and use cases here. Bodies in
// admin_demo_fixture.cpp.

#include <functional>
#include <memory>
#include <string>

#include "tests/support/function_ref.h"
#include "tests/ulvi_common/api/api_fixture.h"

namespace Gtk {
class Widget;
class Window;
}  // namespace Gtk

namespace ui {
class OverlayHost;
class PanelController;
}  // namespace ui

namespace tevra::demo {
class DemoServer;
struct DemoServerOptions;
}  // namespace tevra::demo

namespace ulvi {
class FleetStore;
class NotificationChannelStore;
class ULVIUserStore;
}  // namespace ulvi
namespace ulvi::api {
class KarvoApiService;
}
namespace ulvi::syncer {
class OldApiSPFleet;
class SPUserAndNotificationChannel;
class UlvicoreSPFleet;
}  // namespace ulvi::syncer
namespace ulvi::test {
struct FakeSession;
}

namespace tevra::admin::test {

class AdminDemoTest : public ulvi::api::test::ApiTest {
 protected:
  AdminDemoTest();
  ~AdminDemoTest() override;
  void SetUp() override;
  void TearDown() override;

  // Before the server starts: its options (the fixture's "now" and a silent log are set).
  virtual void configureServer(tevra::demo::DemoServerOptions&) {}

  // Runs the loop and the due timers (no virtual time passes) until `done`; fails the test when it does not come.
  void pumpUntil(tevra::test::FunctionRef<bool()> done);

  // Signs the administrator of `organization` in on the server that serves it (the broker, or the open API for
  // an organization not migrated), polls the fleet there until the organization is current with its rooms, and
  // runs one full user and channel sync of that server.
  void signInAdmin(const std::string& organization = "tilleuls");
  // `page` on the window at `width` x `height`, laid out.
  void show(std::unique_ptr<Gtk::Widget> page, int width = 1280, int height = 800);
  // Resizes the window and waits for the page to follow.
  void resize(int width, int height);

  std::unique_ptr<tevra::demo::DemoServer> server;
  std::shared_ptr<ulvi::api::KarvoApiService> apiService;
  std::shared_ptr<ulvi::test::FakeSession> session;
  std::shared_ptr<ulvi::FleetStore> fleet;
  std::shared_ptr<ulvi::syncer::UlvicoreSPFleet> core;
  std::shared_ptr<ulvi::syncer::OldApiSPFleet> open;
  std::shared_ptr<ulvi::ULVIUserStore> users;
  std::shared_ptr<ulvi::NotificationChannelStore> channels;
  std::shared_ptr<ulvi::syncer::SPUserAndNotificationChannel> userSync;
  std::unique_ptr<ui::PanelController> panel;
  std::unique_ptr<ui::OverlayHost> host;
  std::unique_ptr<Gtk::Window> window;

 private:
  struct Scoped;
  std::unique_ptr<Scoped> scoped_;
};

}  // namespace tevra::admin::test
