// The inactivity detector on the display: input anywhere over the application counts as activity, also
// input that a widget inside handles, which still gets it.
#include <gtest/gtest.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include "tests/tevra/widgets/widget_view_fixture.h"
#include "ulvi_common/domain/store/auth/interfaces/user_activity_manager_interface.h"
#include "ulvi_common/presentation/widgets/user_inactivity_detector.h"

namespace ulvi::test {
namespace {

// Counts activity reports and does no monitoring, so no inactivity timeout can interfere with the
// tests.
struct CountingActivityManager : UserActivityManagerInterface {
  int activity = 0;
  int resets = 0;
  void startMonitoring(std::function<void()>, base::async::Millis, std::function<void()>) override {}
  void stopMonitoring() override {}
  void registerUserActivity() override { ++activity; }
  void resetTimer() override { ++resets; }
};

class UserInactivityDetectorViewTest : public WidgetViewTest {};

TEST_F(UserInactivityDetectorViewTest, PressesAndMotionsOverHandlingWidgetsCountAndStillReachThem) {
  CountingActivityManager manager;
  auto page = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  auto* button = Gtk::make_managed<Gtk::Button>("handles its presses");
  auto* label = Gtk::make_managed<Gtk::Label>("handles nothing");
  label->set_size_request(400, 300);
  page->pack_start(*button, Gtk::PACK_SHRINK);
  page->pack_end(*label, Gtk::PACK_SHRINK);
  int clicked = 0;
  button->signal_clicked().connect([&] { ++clicked; });
  show(makeUserInactivityDetector(std::move(page), manager));
  settle();

  // The count is read after settling, since showing the window may already have produced events;
  // later checks compare against this baseline.
  const int before = manager.activity;
  click(*button);
  // The click is waited for first: once it has arrived, both press and release have passed through
  // the detector and can be counted.
  ASSERT_TRUE(waitFor([&] { return clicked == 1; })) << "the button lost its press";
  EXPECT_GE(manager.activity, before + 2);  // press and release

  const int beforeDrag = manager.activity;
  drag(*label, 40, 30);
  // A press and a release alone would add 2, so reaching 4 requires motions to count as well, here
  // over a label that handles no input.
  ASSERT_TRUE(waitFor([&] { return manager.activity >= beforeDrag + 4; }));
}

// The mouse wheel over a page that scrolls: the page still scrolls, and the wheel counts as activity.
TEST_F(UserInactivityDetectorViewTest, TheWheelStillScrollsThePageAndCounts) {
  CountingActivityManager manager;
  auto page = std::make_unique<Gtk::ScrolledWindow>();
  page->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  auto* tall = Gtk::make_managed<Gtk::Label>("taller than the window");
  // Three window heights guarantee that there is something to scroll; horizontal scrolling is
  // switched off above.
  tall->set_size_request(400, 3 * kHeight);
  page->add(*tall);
  // Ownership of the page moves into the detector, so a plain pointer is kept for reading the
  // scroll position.
  auto* scrolled = page.get();
  show(makeUserInactivityDetector(std::move(page), manager));
  settle();

  const int before = manager.activity;
  scrollDown(*tall, 5);
  ASSERT_TRUE(waitFor([&] { return scrolled->get_vadjustment()->get_value() > 0; })) << "the wheel was swallowed";
  // Five wheel steps were sent, and each has to count as activity even though the scrolled window
  // handles it.
  EXPECT_GE(manager.activity, before + 5);
}

}  // namespace
}  // namespace ulvi::test
