/*
 * Tests the shared widget builders by packing their results into a box, finding the buttons and
 * labels by key and pressing them as a user would. What a control holds, what a press asks for and
 * what a screen reader is told are checked apart from each other. The footer tests replace the
 * package information source and run its lookup on a manual scheduler, so the answer arrives only
 * when the test lets it.
 */
#include "ulvi_common/presentation/ui/ui_kit.h"

#include <atk/atk.h>
#include <atkmm/object.h>
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/flowbox.h>
#include <gtkmm/flowboxchild.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <stdexcept>

#include "base/async/manual_scheduler.h"
#include "tests/tevra/support/ui_test.h"
#include "ulvi_common/constants/package_info.h"
#include "ulvi_common/presentation/ui/row_names.h"

namespace {

TEST(UiKitTest, VersionTextLeavesOutAnEmptyOrZeroBuildNumber) {
  struct Case {
    const char* version;
    const char* build;
    const char* text;
  };
  // Both "0" and an empty build drop the plus sign along with the number, while "7" gives
  // v2.3.1+7.
  for (const auto& c : {Case{"2.3.1", "0", "v2.3.1"}, Case{"2.3.1", "", "v2.3.1"}, Case{"2.3.1", "7", "v2.3.1+7"},
                        Case{"2.4.1", "57", "v2.4.1+57"}})
    EXPECT_EQ(ui::versionText(c.version, c.build), c.text) << c.version << " " << c.build;
}

TEST(UiKitTest, ButtonsAreDisabledWithoutAHandler) {
  int presses = 0;
  Gtk::Box box;
  box.pack_start(*ui::karvoButton("saveButton", "common.dialog.confirm", [&] { ++presses; }));
  box.pack_start(*ui::karvoButton("idleButton", "common.dialog.confirm", nullptr));
  box.pack_start(*ui::karvoTextButton("forgotButton", "auth.login.button.forgot_password", nullptr));
  auto& save = ui::test::find<Gtk::Button>(box, "saveButton");
  // The signal runs its handler within this call, so the count can be read without turning the
  // main loop.
  save.clicked();
  EXPECT_EQ(presses, 1);
  // The expected label is the translation key itself, which keeps the test free of any language's
  // wording.
  EXPECT_EQ(save.get_label(), "common.dialog.confirm");
  EXPECT_FALSE(ui::test::find<Gtk::Button>(box, "idleButton").get_sensitive());
  EXPECT_FALSE(ui::test::find<Gtk::Button>(box, "forgotButton").get_sensitive());
}

TEST(UiKitTest, TheSwitcherShowsTheValueItIsGivenWhateverTheTapAskedFor) {
  // Records what each press asks for. A press asks for the opposite of the held value and does not
  // change that value.
  std::vector<bool> asked;
  Gtk::Box box;
  auto* sw = ui::customSwitcher("detectionSwitch", false, [&](bool v) { asked.push_back(v); });
  box.pack_start(ui::asWidget(*sw));
  auto& button = ui::test::find<Gtk::Button>(box, "detectionSwitch");
  button.clicked();
  button.clicked();
  EXPECT_EQ(asked, (std::vector<bool>{true, true}));  // the parent never passed the new value back
  EXPECT_FALSE(ui::switcherValue(*sw));
  EXPECT_TRUE(button.get_style_context()->has_class("off"));
  // Only the owner's call changes the held value. The next press therefore asks for false, yet the
  // class stays "on", because the request is again not passed back.
  ui::setSwitcherValue(*sw, true);
  button.clicked();
  EXPECT_EQ(asked.back(), false);
  EXPECT_TRUE(button.get_style_context()->has_class("on"));
  EXPECT_FALSE(button.get_style_context()->has_class("off"));
}

// A screen reader hears a switch and whether it is on: the held value, not what a press asked for.
TEST(UiKitTest, TheSwitcherIsAToggleCheckedByItsValue) {
  Gtk::Box box;
  auto* sw = ui::customSwitcher("detectionSwitch", false, [](bool) {});
  box.pack_start(ui::asWidget(*sw));
  auto& button = ui::test::find<Gtk::Button>(box, "detectionSwitch");
  AtkObject* atk = button.get_accessible()->gobj();
  EXPECT_EQ(atk_object_get_role(atk), ATK_ROLE_TOGGLE_BUTTON);
  // The state set is read anew on each call, since one fetched earlier would not show a later
  // change. The call returns a reference that belongs to the caller, hence the unref.
  const auto checked = [&] {
    AtkStateSet* states = atk_object_ref_state_set(atk);
    const bool on = atk_state_set_contains_state(states, ATK_STATE_CHECKED);
    g_object_unref(states);
    return on;
  };
  EXPECT_FALSE(checked());
  button.clicked();  // asked for on; the owner keeps it off
  EXPECT_FALSE(checked());
  ui::setSwitcherValue(*sw, true);
  EXPECT_TRUE(checked());
}

// A figure in a flow box takes the focus: a screen reader reads it by its texts, not as a bare "list item"; a
// name given in code stays.
TEST(UiKitTest, FlowBoxChildrenAreNamedByTheirTexts) {
  ui::nameRowsByTheirTexts();
  Gtk::Window window;
  Gtk::FlowBox flow;
  auto* figure = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  figure->pack_start(*Gtk::make_managed<Gtk::Label>("29/30"), Gtk::PACK_SHRINK);
  figure->pack_start(*Gtk::make_managed<Gtk::Label>("online"), Gtk::PACK_SHRINK);
  // GTK wraps a child that is no FlowBoxChild in one of its own. That wrapper, reached by index
  // below, is what takes the focus and must carry the joined texts.
  flow.add(*figure);
  auto* named = Gtk::make_managed<Gtk::FlowBoxChild>();
  named->add(*Gtk::make_managed<Gtk::Label>("2"));
  // Set before the window is shown, so the naming by texts finds a name in place and must not
  // replace it with "2".
  named->get_accessible()->set_name("2 open tickets");
  flow.add(*named);
  window.add(flow);
  window.show_all();
  ui::test::flush();
  EXPECT_EQ(std::string(flow.get_child_at_index(0)->get_accessible()->get_name()), "29/30 online");
  EXPECT_EQ(std::string(named->get_accessible()->get_name()), "2 open tickets");
  window.remove();
}

// A source whose lookup fails. The co_return is never reached, but it makes load() a coroutine;
// without it the exception would leave the call itself instead of passing through the task.
class FailingPackageInfo final : public ulvi::PackageInfoSource {
 public:
  base::async::Task<ulvi::PackageInfo> load() override {
    throw std::runtime_error("no package information");
    co_return ulvi::PackageInfo{};
  }
};

TEST(UiKitTest, TheFooterShowsTheVersionOnceKnownAndAPlaceholderWhenTheLookupFails) {
  base::async::ManualScheduler scheduler;
  // The footer's lookup runs on this scheduler, so nothing arrives before runUntilIdle().
  base::async::ScopedScheduler installed(scheduler);
  ulvi::FakePackageInfoSource info({"tevra", "com.karvo.tevra", "2.4.1", "57"});
  {
    // The inner scope ends this replacement before the failing source is installed.
    ulvi::ScopedPackageInfoSource source(info);
    Gtk::Box box;
    box.pack_start(*ui::copyrightFooter("footer"));
    scheduler.runUntilIdle();
    EXPECT_EQ(ui::test::find<Gtk::Label>(box, "copyrightFooterVersion").get_text(), "common.footer.version v2.4.1+57");
    const std::string line = ui::test::find<Gtk::Label>(box, "copyrightFooterLine").get_text();
    // Looks only for the year, so the rest of the line may change freely.
    EXPECT_NE(line.find(ui::currentYear()), std::string::npos);
  }
  FailingPackageInfo failing;
  ulvi::ScopedPackageInfoSource source(failing);
  {
    Gtk::Box box;
    box.pack_start(*ui::copyrightFooter("footer"));
    scheduler.runUntilIdle();
    EXPECT_EQ(ui::test::find<Gtk::Label>(box, "copyrightFooterVersion").get_text(), "common.footer.version v?.?.?");
  }
  {
    // Held on the heap so that it can be destroyed at a chosen moment, taking the managed footer
    // with it. There is no expectation afterwards: the point is that the late answer runs through
    // without its labels.
    auto box = std::make_unique<Gtk::Box>();
    box->pack_start(*ui::copyrightFooter("footer"));
    box.reset();  // gone before the answer
    scheduler.runUntilIdle();
  }
}

}  // namespace
