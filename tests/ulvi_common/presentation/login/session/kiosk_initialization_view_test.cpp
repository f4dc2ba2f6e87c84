// The kiosk start-up check's view against loopback servers, on virtual time.
#include "ulvi_common/presentation/login/session/kiosk_initialization_view.h"

#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include "base/async/manual_scheduler.h"
#include "base/net/soup_http_client.h"
#include "tests/support/drive.h"
#include "tests/support/function_ref.h"
#include "tests/support/net/fake_server.h"
#include "tests/tevra/support/ui_test.h"
#include "ulvi_common/presentation/login/session/store/kiosk_initialization_store.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace ulvi {
namespace {

using namespace std::chrono_literals;
using tevra::test::FakeServer;
using tevra::test::Reply;

// Runs the real view and store against three loopback servers, with the scheduler's clock in the
// test's hands. make() gives the store the servers' base URLs and hands that store to the view,
// and open() also puts the view in a window. until() then alternates between network events, due
// scheduler work and widget updates until a condition holds. Results are read back through widgets
// looked up by key and through the store's phase.
class KioskInitializationViewTest : public ::testing::Test {
 protected:
  KioskInitializationViewTest() {
    for (auto& s : servers_) s = std::make_unique<FakeServer>();
    window_.set_default_size(1280, 800);
  }
  // The view leaves the window before it is destroyed, and the pump then runs leftover work until
  // a pass finds nothing due. This happens in the destructor body, while the scheduler and servers
  // are still alive.
  ~KioskInitializationViewTest() override {
    window_.remove();
    view_.reset();
    tevra::test::pumpGlib([&] { return scheduler_.runUntilIdle() == 0; }, 200ms);
  }
  // A store over the test's servers, and its view (which starts its check unless told not to).
  void make(KioskInitializationViewOptions viewOptions = {}) {
    KioskInitializationStore::Options options;
    options.http = std::make_shared<base::net::SoupHttpClient>();
    options.scheduler = &scheduler_;
    for (auto& s : servers_) options.urls.push_back(s->baseUrl());
    // With no authenticator to ask, a check that reaches a server goes straight on to connecting,
    // which the first test relies on.
    options.kioskAuth = [] { return nullptr; };
    store_ = KioskInitializationStore::create(std::move(options));
    view_ = makeKioskInitializationView(store_, std::move(viewOptions));
  }
  void open() {
    make();
    window_.add(*view_);
    window_.show_all();
  }
  bool until(tevra::test::FunctionRef<bool()> done) {
    return tevra::test::pumpGlib([&] {
      // Due work runs first and the widgets are flushed next, so the condition sees labels that
      // already match the store.
      scheduler_.runUntilIdle();
      ui::test::flush();
      return done();
    });
  }
  template <class T>
  T& find(std::string_view key) {
    return ui::test::find<T>(*view_, key);
  }
  bool shown(std::string_view key) { return find<Gtk::Widget>(key).is_visible(); }

  base::async::ManualScheduler scheduler_;
  // Declared after the scheduler it refers to, so it is built later and destroyed earlier.
  base::async::ScopedScheduler scoped_{scheduler_};
  std::unique_ptr<FakeServer> servers_[3];
  std::shared_ptr<KioskInitializationStore> store_;
  Gtk::Window window_;
  std::unique_ptr<Gtk::Widget> view_;
};

TEST_F(KioskInitializationViewTest, RowsFillInAndTheErrorPanelListsTheServersThatDidNotAnswer) {
  // A server that answers 503 counts as unreachable, just like one that gives no answer.
  for (auto& s : servers_) s->route("GET", "/alive", Reply::text("down", 503));
  open();
  // until() has not pumped yet, so this is the view before any result: URLs filled in, spinner
  // showing.
  EXPECT_EQ(find<Gtk::Label>("kioskServerUrl0").get_text(), servers_[0]->baseUrl());
  EXPECT_TRUE(shown("kioskInitializationSpinner"));
  ASSERT_TRUE(until([&] { return store_->phase() == KioskConnectionState::error; }));
  for (const char* key : {"kioskServerUnreachable0", "kioskServerUnreachable1", "kioskServerUnreachable2"})
    EXPECT_TRUE(shown(key)) << key;
  EXPECT_TRUE(shown("kioskInitializationErrorBadge"));
  EXPECT_FALSE(shown("kioskInitializationSpinner"));
  EXPECT_TRUE(shown("kioskInitializationErrorPanel"));
  EXPECT_TRUE(shown("kioskInitializationRetryButton"));
  EXPECT_FALSE(shown("kioskInitializationAttempt"));
  EXPECT_EQ(find<Gtk::Label>("kioskInitializationStatus").get_text(), ui::tr("tevra.kiosk.connection_error"));
  const std::string details = find<Gtk::Label>("kioskInitializationErrorDetails").get_text();
  // The details are a heading with a colon, then one URL per line in the order the store was given
  // them.
  EXPECT_EQ(details, ui::tr("tevra.kiosk.unreachable_urls") + ":\n" + servers_[0]->baseUrl() + "\n" +
                         servers_[1]->baseUrl() + "\n" + servers_[2]->baseUrl());

  // The retry button: one server up is enough.
  servers_[2]->route("GET", "/alive", Reply::text("OK"));
  find<Gtk::Button>("kioskInitializationRetryButton").clicked();
  ui::test::flush();
  // No reply has been waited for since the click, so the second check is still under way: the
  // attempt line is back and the button is hidden.
  EXPECT_TRUE(shown("kioskInitializationAttempt"));
  EXPECT_FALSE(shown("kioskInitializationRetryButton"));
  ASSERT_TRUE(until([&] { return store_->phase() == KioskConnectionState::connecting; }));
  EXPECT_TRUE(shown("kioskServerReachable2"));
  // Servers 0 and 1 still answer 503, so their rows stay marked although the check as a whole
  // succeeds.
  EXPECT_TRUE(shown("kioskServerUnreachable0"));
  EXPECT_FALSE(shown("kioskInitializationErrorPanel"));
  EXPECT_EQ(find<Gtk::Label>("kioskInitializationStatus").get_text(), ui::tr("tevra.kiosk.connecting"));
}

TEST_F(KioskInitializationViewTest, AViewMadeAheadStartsNoCheckAndLeavesNothingBehind) {
  window_.show_all();
  ui::test::flush();
  // GTK lists every toplevel window, so an equal count afterwards shows that the warm-up left no
  // window of its own.
  const auto toplevels = Gtk::Window::list_toplevels().size();
  warmUpKioskInitializationView(window_);
  EXPECT_EQ(Gtk::Window::list_toplevels().size(), toplevels);
  scheduler_.runUntilIdle();  // what the dropped view left (its footer's version lookup) finds it gone

  // A check starts with the view in the same turn: without one, nothing was counted or asked.
  KioskInitializationViewOptions quiet;
  quiet.startCheck = false;
  make(quiet);
  // The count is the telling value here, since the phase reads checking both before a first check
  // and during one.
  EXPECT_EQ(store_->attemptCount(), 0);
  EXPECT_EQ(store_->phase(), KioskConnectionState::checking);
}

}  // namespace
}  // namespace ulvi
