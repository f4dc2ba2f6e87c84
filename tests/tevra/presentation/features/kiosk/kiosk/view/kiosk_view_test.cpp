#include "tevra/presentation/features/kiosk/kiosk/view/kiosk_view.h"

#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/stack.h>
#include <gtkmm/window.h>

#include "base/async/manual_scheduler.h"
#include "base/rx/batch.h"
#include "base/rx/observable.h"
#include "tests/tevra/support/ui_test.h"

namespace {

using base::async::Millis;
using tevra::kiosk::KioskBody;
using tevra::kiosk::KioskEmptyKind;
using tevra::kiosk::KioskViewModel;

// The stores the page reads, as plain cells, and what it did.
struct FakeFleet {
  base::rx::Observable<bool> polling{false};
  base::rx::Observable<bool> initialized{false};
  base::rx::Observable<std::size_t> groups{0};
  base::rx::Observable<std::vector<std::string>> careUnits{{}};
  base::rx::Observable<bool> neverLoaded{false};
  bool linuxKiosk = false;

  std::vector<std::string> calls;
  int messageFetches = 0;
  std::vector<std::string> perf;

  tevra::kiosk::KioskViewFacts facts() {
    tevra::kiosk::KioskViewFacts f;
    f.polling = [this] { return polling.get(); };
    f.initialized = [this] { return initialized.get(); };
    f.groupCount = [this] { return groups.get(); };
    f.organizationLabel = [] { return std::string("tilleuls"); };
    f.visibleCareUnits = [this] { return careUnits.get(); };
    f.fleetNeverLoaded = [this] { return neverLoaded.get(); };
    f.linuxKiosk = linuxKiosk;
    return f;
  }
  tevra::kiosk::KioskViewActions actions() {
    tevra::kiosk::KioskViewActions a;
    a.startAlertMonitor = [this] { calls.push_back("monitor on"); };
    a.stopAlertMonitor = [this] { calls.push_back("monitor off"); };
    a.fetchMessages = [this]() -> base::async::Task<void> {
      ++messageFetches;
      co_return;
    };
    a.selectCareUnit = [this](const std::string& unit) {
      calls.push_back("select " + unit);
      groups.set(groups.peek() + 1);
    };
    a.restartSyncers = [this]() -> base::async::Task<void> {
      calls.push_back("restart");
      throw std::runtime_error("still offline");
      co_return;
    };
    a.closeFloatingWindows = [this] { calls.push_back("windows closed"); };
    a.logPerf = [this](const std::string& line) { perf.push_back(line); };
    a.logSyncerError = [this](const std::string& line) { calls.push_back(line); };
    return a;
  }
  void set(base::rx::Observable<bool>& cell, bool v) {
    base::rx::action("test", [&] { cell.set(v); });
  }
};

class KioskPage : public ::testing::Test {
 protected:
  base::async::ManualScheduler scheduler_;
  base::async::ScopedScheduler scoped_{scheduler_};
  FakeFleet fleet_;
};

TEST_F(KioskPage, TheBodyGoesFromSpinnerToGridOrThroughTheGraceToAnEmptyState) {
  KioskViewModel model(fleet_.facts(), fleet_.actions(), scheduler_);
  model.start();
  EXPECT_EQ(model.body(), KioskBody::spinner);
  EXPECT_EQ(model.renderPhase(), "spinner-loading");

  // Loaded with nothing to show: the spinner stays 30 s after the fleet became loaded.
  scheduler_.advance(Millis(20'000));
  fleet_.set(fleet_.initialized, true);
  scheduler_.runUntilIdle();
  EXPECT_EQ(model.renderPhase(), "spinner-grace");
  scheduler_.advance(Millis(29'000));
  EXPECT_EQ(model.body(), KioskBody::spinner);
  scheduler_.advance(Millis(1'000));
  EXPECT_EQ(model.body(), KioskBody::empty);
  EXPECT_EQ(model.renderPhase(), "empty-state");

  // A poll that starts while rooms show keeps the grid; the log names the poll.
  base::rx::action("test", [&] { fleet_.groups.set(2); });
  fleet_.set(fleet_.polling, true);
  scheduler_.runUntilIdle();
  EXPECT_EQ(model.body(), KioskBody::grid);
  EXPECT_EQ(model.renderPhase(), "spinner-loading");
  ASSERT_FALSE(fleet_.perf.empty());
  EXPECT_EQ(fleet_.perf.back(),
            "🕳️ PERF: kiosk render phase → spinner-loading (sp_loading=true, initialized=true, roomGroups=2)");
  // Logged on changes only.
  const auto logged = fleet_.perf.size();
  base::rx::action("test", [&] { fleet_.groups.set(3); });
  scheduler_.runUntilIdle();
  EXPECT_EQ(fleet_.perf.size(), logged);
}

TEST_F(KioskPage, EachEmptyStateAndItsButton) {
  struct Case {
    std::vector<std::string> units;
    bool neverLoaded;
    bool kiosk;
    KioskEmptyKind kind;
    const char* title;
    const char* button;
  };
  const Case cases[] = {
      {{"Aile Nord", "Aile Sud"},
       true,
       true,
       KioskEmptyKind::noSelection,
       "tevra.rooms_empty.no_selection_title",
       "tevra.select_all"},
      {{}, true, true, KioskEmptyKind::loadFailed, "tevra.rooms_empty.load_failed_title", "tevra.try_again"},
      {{}, false, true, KioskEmptyKind::kioskNoRooms, "tevra.rooms_empty.kiosk_title", ""},
      {{}, false, false, KioskEmptyKind::noRooms, "tevra.rooms_empty.no_rooms_title", ""},
  };
  for (const auto& c : cases) {
    FakeFleet fleet;
    base::rx::action("test", [&] {
      fleet.careUnits.set(c.units);
      fleet.neverLoaded.set(c.neverLoaded);
    });
    fleet.linuxKiosk = c.kiosk;
    KioskViewModel model(fleet.facts(), fleet.actions(), scheduler_);
    const auto state = model.emptyState();
    EXPECT_EQ(state.kind, c.kind) << c.title;
    EXPECT_EQ(state.titleKey, c.title);
    EXPECT_EQ(state.buttonKey, c.button);
    EXPECT_EQ(state.organizationLabel, "tilleuls");
  }
}

TEST_F(KioskPage, SelectAllPicksEachCareUnitOnceAndTryAgainRestartsTheSyncersWithANewGrace) {
  base::rx::action("test", [&] {
    fleet_.careUnits.set({"Aile Nord", "Aile Sud"});
    fleet_.initialized.set(true);
  });
  KioskViewModel model(fleet_.facts(), fleet_.actions(), scheduler_);
  model.start();
  scheduler_.advance(KioskViewModel::kEmptyStateGrace);
  ASSERT_EQ(model.body(), KioskBody::empty);
  model.pressEmptyStateButton();
  EXPECT_EQ(model.body(), KioskBody::grid);
  EXPECT_EQ(fleet_.calls, (std::vector<std::string>{"monitor on", "select Aile Nord", "select Aile Sud"}));

  base::rx::action("test", [&] {
    fleet_.groups.set(0);
    fleet_.careUnits.set({});
    fleet_.neverLoaded.set(true);
  });
  scheduler_.advance(KioskViewModel::kEmptyStateGrace);
  ASSERT_EQ(model.emptyState().kind, KioskEmptyKind::loadFailed);
  fleet_.calls.clear();
  model.pressEmptyStateButton();
  scheduler_.runUntilIdle();
  // A failing restart is only logged; the spinner is back for another grace.
  EXPECT_EQ(fleet_.calls, (std::vector<std::string>{"restart", "KioskView: retry fleet load failed: still offline"}));
  EXPECT_EQ(model.body(), KioskBody::spinner);
  scheduler_.advance(KioskViewModel::kEmptyStateGrace);
  EXPECT_EQ(model.body(), KioskBody::empty);
}

TEST_F(KioskPage, MessagesAreFetchedAtStartAndEvery900SecondsUntilThePageLeaves) {
  {
    KioskViewModel model(fleet_.facts(), fleet_.actions(), scheduler_);
    model.start();
    scheduler_.runUntilIdle();
    EXPECT_EQ(fleet_.messageFetches, 1);
    scheduler_.advance(KioskViewModel::kMessagesRefresh * 2);
    EXPECT_EQ(fleet_.messageFetches, 3);
  }
  // Leaving stops the monitor (and its sound) and closes the floating windows; no timer outlives the page.
  EXPECT_EQ(fleet_.calls, (std::vector<std::string>{"monitor on", "monitor off", "windows closed"}));
  scheduler_.advance(KioskViewModel::kMessagesRefresh * 2);
  EXPECT_EQ(fleet_.messageFetches, 3);
}

TEST_F(KioskPage, TheViewShowsWhatTheModelDecides) {
  Gtk::Window window;
  tevra::kiosk::KioskViewOptions options;
  options.facts = fleet_.facts();
  options.actions = fleet_.actions();
  options.scheduler = &scheduler_;
  base::rx::action("test", [&] {
    fleet_.careUnits.set({"Aile Nord"});
    fleet_.initialized.set(true);
  });
  auto view = tevra::kiosk::makeKioskView(std::move(options));
  auto& stack = dynamic_cast<Gtk::Stack&>(*view);
  window.add(*view);
  window.show_all();
  ui::test::flush();
  EXPECT_EQ(stack.get_visible_child_name(), "spinner");
  scheduler_.advance(KioskViewModel::kEmptyStateGrace);
  ui::test::flush();
  EXPECT_EQ(stack.get_visible_child_name(), "empty");
  EXPECT_EQ(ui::test::find<Gtk::Label>(*view, "kioskEmptyTitle").get_text(), "tevra.rooms_empty.no_selection_title");
  EXPECT_EQ(ui::test::find<Gtk::Label>(*view, "kioskEmptyOrganization").get_text(),
            "tevra.rooms_empty.organization : tilleuls");
  ui::test::find<Gtk::Button>(*view, "kioskEmptyButton").clicked();
  ui::test::flush();
  EXPECT_EQ(stack.get_visible_child_name(), "grid");
  EXPECT_EQ(ui::test::find<Gtk::Label>(*view, "kioskRoomsHeading").get_text(), "tevra.rooms_under_monitoring");
}

}  // namespace
