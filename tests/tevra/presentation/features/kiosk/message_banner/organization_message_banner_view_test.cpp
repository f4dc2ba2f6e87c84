// The message banner on the display over messages of the test's own: the strip of the first organization
// message, a missing title taking no line, the close button dismissing once the exit has played (and a
// refusal bringing the message back with a red snack bar), and the action button reaching the link opener.
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/revealer.h>
#include <gtkmm/window.h>

#include <cstdlib>
#include <stdexcept>

#include "base/async/completer.h"
#include "base/async/manual_scheduler.h"
#include "base/rx/observable_list.h"
#include "base/sys/clock.h"
#include "tests/tevra/support/ui_test.h"
#include "tevra/presentation/features/kiosk/message_banner/organization_message_banner.h"
#include "ulvi_common/core/models/observables/observable_message.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/panel_controller.h"
#include "ulvi_common/presentation/ui/styles.h"
#include "ulvi_common/utils/label_text.h"

namespace tevra::kiosk::banner {
namespace {

using namespace std::chrono_literals;

// Puts the banner in a real window and overlay host, with services answered by the fixture. Tests
// fill messages before show(), click widgets, and move virtual time with settle(). The refuse and
// hold flags are read at each dismissal, so a test can change the server's answer between two
// clicks.
struct BannerViewTest : ::testing::Test {
  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler installed{scheduler};
  base::sys::FakeClock clock;
  base::sys::ScopedClock scopedClock{clock};
  base::rx::ObservableList<MessagePtr> messages{"messages"};
  std::vector<std::string> dismissals, opened;
  bool refuse = false;
  bool hold = false;  // the server's answer waits for the test
  std::optional<base::async::Completer<void>> held;
  ui::PanelController panel;
  Gtk::Window window;
  std::unique_ptr<ui::OverlayHost> host = std::make_unique<ui::OverlayHost>(panel, scheduler);
  Gtk::Widget* banner = nullptr;

  // The list and the caller share the message, so a test can still change its scope, action or
  // content after adding it.
  MessagePtr add(const std::string& id, std::optional<std::string> title, std::int64_t severity = 0) {
    auto m = std::make_shared<ulvi::ObservableMessage>();
    m->setMessageId(id);
    m->setScopeEntityType(std::string("organization"));
    m->setTitle(std::move(title));
    m->setContent(std::string("Content of " + id));
    m->setSeverity(severity);
    messages.push_back(m);
    return m;
  }
  void show() {
    OrganizationMessageBannerOptions o;
    o.services.messages = [this] { return messages.toVector(); };
    o.services.trackImpression = o.services.trackClick = [](std::string) -> base::async::Task<void> { co_return; };
    // The id is recorded before anything can fail or wait, so a refused or held dismissal is
    // counted too. Hold comes before refuse, so with both set the failure arrives once the test
    // completes the answer.
    o.services.dismissMessage = [this](std::string id) -> base::async::Task<void> {
      dismissals.push_back(id);
      if (hold) {
        held.emplace();
        co_await held->future();
      }
      if (refuse) throw std::runtime_error("HTTP 503");
      for (const auto& m : messages.peek())
        if (m->messageId() == id) m->markDismissed();
      co_return;
    };
    o.services.openLink = [this](std::string url) -> base::async::Task<bool> {
      opened.push_back(url);
      co_return true;
    };
    o.services.scheduler = &scheduler;
    auto made = makeOrganizationMessageBanner(std::move(o));
    // The pointer is taken before ownership moves to the host, and must not be used once the
    // host's content has been replaced.
    banner = made.get();
    host->setContent(std::move(made));
    window.add(*host);
    ui::loadStyles();  // the production look (and screenshots of it)
    window.show_all();
    settle();
  }
  // Ready tasks run first so that they can start their timers, then time moves, then GTK handles
  // the outcome. The default of 600 ms covers one exit or entry of the banner; 0 ms runs the tasks
  // without moving the clock.
  void settle(base::async::Millis by = 600ms) {
    scheduler.runUntilIdle();
    scheduler.advance(by);
    ui::test::flush();
  }
  Gtk::Widget& strip() { return ui::test::find<Gtk::Widget>(*banner, "messageBannerStrip"); }
  std::string title() { return ui::test::find<Gtk::Label>(*banner, "messageBannerTitle").get_text(); }
  // Screenshots for a look by hand, when KIOSK_SHOTS names a folder.
  void shot(const char* name) { ui::test::shotIfAsked(window, "KIOSK_SHOTS", name); }
  // The host leaves the window before it is destroyed, and the scheduler runs last, so that tasks
  // still queued finish while the messages and the other members they may use exist.
  ~BannerViewTest() override {
    window.remove();
    host.reset();
    scheduler.runUntilIdle();
  }
};

TEST_F(BannerViewTest, ClosingDismissesAfterTheExitAndARefusalBringsTheMessageBack) {
  auto room = add("room", std::string("Room"));
  // This message comes first in the list but has the scope of a room, so the banner must pass over
  // it and show m1.
  room->setScopeEntityType(std::string("room"));
  add("m1", std::nullopt, 4);
  add("m2", std::string("Second"), 7);
  show();
  EXPECT_TRUE(strip().get_style_context()->has_class("banner-critical"));
  EXPECT_FALSE(ui::test::find<Gtk::Label>(*banner, "messageBannerTitle").get_visible()) << "no empty title line";
  EXPECT_EQ(ui::test::find<Gtk::Label>(*banner, "messageBannerContent").get_text(), "Content of m1");
  EXPECT_TRUE(ui::test::findAll(*banner, "messageBannerAction").empty());
  EXPECT_EQ(banner->get_opacity(), 1.0);

  refuse = true;
  ui::test::find<Gtk::Button>(*banner, "messageBannerClose").clicked();
  // Runs tasks without moving time, so the exit animation cannot have ended and no dismissal may
  // have been sent.
  scheduler.runUntilIdle();
  EXPECT_TRUE(dismissals.empty()) << "the exit plays first";
  // Now the exit ends, the dismissal is sent and refused, and m1 must be back with its revealer
  // open.
  settle();
  EXPECT_EQ(dismissals, (std::vector<std::string>{"m1"}));
  EXPECT_EQ(ui::test::find<Gtk::Label>(*banner, "messageBannerContent").get_text(), "Content of m1");
  EXPECT_TRUE(ui::test::find<Gtk::Revealer>(*banner, "messageBannerRevealer").get_reveal_child());
  settle();  // it fades in again
  EXPECT_EQ(banner->get_opacity(), 1.0);
  ASSERT_NE(host->snackBar(), nullptr);
  EXPECT_TRUE(host->snackBar()->get_style_context()->has_class("error"));
  EXPECT_EQ(ui::test::find<Gtk::Label>(*host->snackBar(), "snackBarMessage").get_text(), "message.dismiss_failed");

  // The same button is pressed again with the server accepting: m1 is marked dismissed and m2
  // takes its place.
  refuse = false;
  ui::test::find<Gtk::Button>(*banner, "messageBannerClose").clicked();
  settle();
  EXPECT_EQ(title(), "Second");
  EXPECT_TRUE(strip().get_style_context()->has_class("banner-info")) << "severity 7 shows as information";
}

TEST_F(BannerViewTest, TheActionButtonOpensAnAllowedLinkAndRefusesAFileLink) {
  auto m = add("m1", std::string("News"), 1);
  m->setActionType(std::string("external_link"));
  m->setActionData(std::string("https://example.com/news"));
  show();
  auto& action = ui::test::find<Gtk::Button>(*banner, "messageBannerAction");
  EXPECT_EQ(action.get_label(), "message.action.open");
  shot("message_banner.png");
  action.clicked();
  settle();
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.com/news"}));

  // The message already on display is changed in place, so the banner has to pick up the new
  // action without being built again.
  m->setActionType(std::string("url"));
  m->setActionData(std::string("file:///etc/shadow"));
  settle();
  ui::test::find<Gtk::Button>(*banner, "messageBannerAction").clicked();
  settle(0ms);
  // The count stays at the one link opened before: the file link is turned down before it reaches
  // the opener, and the warning names it.
  EXPECT_EQ(opened.size(), 1u);
  ASSERT_NE(host->snackBar(), nullptr);
  EXPECT_TRUE(host->snackBar()->get_style_context()->has_class("warning"));
  EXPECT_EQ(ui::test::find<Gtk::Label>(*host->snackBar(), "snackBarMessage").get_text(),
            "message.link_failed: file:///etc/shadow");
}

// With dismissOnAction set, the click also dismisses the message. The answer is held until the
// banner is gone and then fails, a failure that would otherwise raise the red snack bar.
TEST_F(BannerViewTest, AnActionThatEndsAfterTheBannerWentShowsNothing) {
  auto m = add("m1", std::string("News"));
  m->setActionType(std::string("navigate"));
  m->setActionData(std::string("/kiosk"));
  m->setDismissOnAction(true);
  show();
  hold = refuse = true;
  ui::test::find<Gtk::Button>(*banner, "messageBannerAction").clicked();
  scheduler.runUntilIdle();
  // No virtual time has passed since the click, so a dismissal that follows an action reaches the
  // service without waiting for an exit animation. The check also guards the use of held below.
  ASSERT_TRUE(held.has_value());
  // Destroys the banner while its dismissal is still suspended, so the task resumes without the
  // widget it started from.
  host->setContent(nullptr);
  held->complete();
  scheduler.runUntilIdle();
  EXPECT_EQ(host->snackBar(), nullptr);
}

// An empty title and absent content leave nothing to display; the strip must then be missing from
// the widget tree, not merely hidden.
TEST_F(BannerViewTest, NothingToShowTakesNoSpace) {
  add("blank", std::string(""))->setContent(std::nullopt);
  show();
  EXPECT_TRUE(ui::test::findAll(*banner, "messageBannerStrip").empty());
}

}  // namespace
}  // namespace tevra::kiosk::banner

namespace tevra::kiosk::banner {
namespace {

// A megabyte-long title reaches its label cut and ellipsized: the banner keeps the width of its row.
TEST_F(BannerViewTest, AVeryLongTitleIsCutAndEllipsized) {
  add("long", std::string(1 << 20, 'T'))->setContent(std::string(1 << 20, 'c'));
  show();
  auto& label = ui::test::find<Gtk::Label>(*banner, "messageBannerTitle");
  EXPECT_EQ(label.get_ellipsize(), Pango::ELLIPSIZE_END);
  // Glib::ustring counts characters, not bytes, so the ellipsis adds 1 here although it takes
  // three bytes in UTF-8.
  EXPECT_EQ(label.get_text().size(), ulvi::kLabelTextMax + 1);  // and "…"
  EXPECT_EQ(ui::test::find<Gtk::Label>(*banner, "messageBannerContent").get_text().size(), ulvi::kLabelTextMax + 1);
  // Without the cut and the ellipsis, the label's natural width could push the strip beyond the
  // window.
  EXPECT_LE(strip().get_allocated_width(), window.get_allocated_width());
}

}  // namespace
}  // namespace tevra::kiosk::banner
