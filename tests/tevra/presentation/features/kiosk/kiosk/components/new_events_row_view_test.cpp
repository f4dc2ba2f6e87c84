// The row of new events over the page's facts: the set-up reminder for the administrators, following the
// project and the organization, and its tap opening the set-up route.
#include <gtest/gtest.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include "base/rx/observable.h"
#include "tests/tevra/support/ui_test.h"
#include "tevra/presentation/features/kiosk/kiosk/components/new_events_row.h"

namespace tevra::kiosk {
namespace {

TEST(NewEventsRow, TheSetUpReminderFollowsTheFactsAndOpensTheSetUp) {
  base::rx::Observable<bool> organization{true};
  base::rx::Observable<SetupReminderInputs> inputs{SetupReminderInputs{.isKarvoAdmin = true}};
  std::vector<std::string> opened;
  KioskPageFacts facts;
  facts.organizationSet = [&] { return organization.get(); };
  facts.setupReminder = [&] { return inputs.get(); };
  facts.navigate = [&](const std::string& path) { opened.push_back(path); };
  Gtk::Window window;
  auto row = makeNewEventsRow(std::move(facts));
  window.add(*row);
  window.show_all();
  ui::test::flush();

  auto cards = [&] { return ui::test::findAll(*row, "setupReminderCard"); };
  ASSERT_EQ(cards().size(), 1u);
  EXPECT_EQ(ui::test::find<Gtk::Label>(*cards()[0], "newEventsTitle").get_text(),
            "sotra.setup.banner.not_started.title");
  ui::test::press(*cards()[0]);
  EXPECT_EQ(opened, (std::vector<std::string>{"/admin/sotra/setup"}));

  ulvicore::OnboardingProjectDto project;
  project.phase = ulvicore::OnboardingPhase::setup;
  inputs.set(SetupReminderInputs{.isAdmin = true, .project = project});
  ASSERT_EQ(cards().size(), 1u);
  EXPECT_EQ(ui::test::find<Gtk::Label>(*cards()[0], "newEventsDescription").get_text(),
            "sotra.setup.banner.in_setup.subtitle");
  EXPECT_TRUE(ui::test::findAll(*cards()[0], "newEventsDismiss").empty());

  organization.set(false);
  EXPECT_TRUE(cards().empty()) << "no organization: no row";
  organization.set(true);
  project.phase = ulvicore::OnboardingPhase::live;
  inputs.set(SetupReminderInputs{.isAdmin = true, .project = project});
  EXPECT_TRUE(cards().empty()) << "a live project needs no reminder";
  window.remove();
}

}  // namespace
}  // namespace tevra::kiosk
