// The row of new events over the page's facts: the set-up reminder for the administrators, following the
// project and the organization, and its tap opening the set-up route; one card per active message, naming
// its room only when that room is shown, "View" recording the click before it opens the room, and
// "Dismiss" asking the server and taking away that card alone once the message is dismissed (a refusal keeps it
// and shows the red snack bar).
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <stdexcept>

#include "base/async/completer.h"
#include "base/async/manual_scheduler.h"
#include "base/rx/batch.h"
#include "base/rx/observable.h"
#include "tests/tevra/support/ui_test.h"
#include "tevra/presentation/features/kiosk/kiosk/components/new_events_row.h"
#include "ulvi_common/core/models/observables/observable_message.h"
#include "ulvi_common/core/models/observables/observable_room_records.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/panel_controller.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/utils/label_text.h"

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

using MessagePtr = std::shared_ptr<ulvi::ObservableMessage>;

MessagePtr message(const std::string& id, const std::string& title, const std::string& content,
                   const std::string& scopeType, const std::string& scopeId) {
  auto m = std::make_shared<ulvi::ObservableMessage>();
  base::rx::runInAction([&] {
    m->setMessageId(id);
    m->setMessageCode("code-" + id);
    m->setTitle(title);
    m->setContent(content);
    m->setScopeEntityType(scopeType);
    m->setScopeEntityId(scopeId);
  });
  return m;
}

std::shared_ptr<ulvi::ObservableRoom> room(const std::string& oid, const std::string& label) {
  auto r = std::make_shared<ulvi::ObservableRoom>();
  ulvicore::Room record;
  record.oid = oid;
  record.label = label;
  base::rx::runInAction([&] {
    r->setOid(oid);
    r->SourceDTO_Rooms().set("k", record);
  });
  return r;
}

// A row of message cards over plain observable facts: the active ones of `all` are shown.
struct MessageRow : ::testing::Test {
  base::rx::Observable<std::vector<MessagePtr>> all{std::vector<MessagePtr>{}};
  base::rx::Observable<RoomList> rooms{RoomList{}};
  std::vector<std::string> clicks, dismissals;
  std::vector<std::string> opened;
  std::optional<base::async::Completer<void>> click, dismissal;
  base::async::ManualScheduler scheduler;
  ui::PanelController panel;
  Gtk::Window window;
  // The page's root overlay, where a refused dismissal shows its snack bar.
  std::unique_ptr<ui::OverlayHost> host = std::make_unique<ui::OverlayHost>(panel, scheduler);
  Gtk::Widget* row = nullptr;

  MessageRow() {
    KioskPageFacts facts;
    facts.organizationSet = [] { return true; };
    facts.messages = [this] {
      std::vector<MessagePtr> active;
      for (const auto& m : all.get())
        if (m->isActive()) active.push_back(m);
      return active;
    };
    facts.rooms = [this] { return rooms.get(); };
    facts.trackClick = [this](std::string id) {
      clicks.push_back(id);
      click.emplace();
      return click->future();
    };
    facts.dismissMessage = [this](std::string id) {
      dismissals.push_back(id);
      dismissal.emplace();
      return dismissal->future();
    };
    facts.openRoom = [this](const std::shared_ptr<ulvi::ObservableRoom>& r) { opened.push_back(*r->oid()); };
    auto made = makeNewEventsRow(std::move(facts));
    row = made.get();
    host->setContent(std::move(made));
    window.add(*host);
    window.show_all();
  }
  ~MessageRow() override {
    window.remove();
    host.reset();
    scheduler.runUntilIdle();
  }

  // The messages of the cards, left to right.
  std::vector<std::string> shownIds() {
    std::vector<std::string> out;
    for (const auto& k : ui::test::keys(*row))
      if (k.starts_with("messageCard:")) out.push_back(k.substr(12));
    return out;
  }
  Gtk::Widget& card(const std::string& id) { return ui::test::find<Gtk::EventBox>(*row, "messageCard:" + id); }
  std::string text(const std::string& id, const char* key) {
    auto found = ui::test::findAll(card(id), key);
    return found.empty() ? "<none>" : static_cast<Gtk::Label*>(found[0])->get_text();
  }
};

TEST_F(MessageRow, EachActiveMessageHasACardThatNamesItsRoomOnlyWhenThatRoomIsShown) {
  rooms.set({room("r1", "Chambre 1"), room("r2", "Chambre 2")});
  auto counted = message("m1", "Falls to review", "Three falls", "Room", "r2");
  base::rx::runInAction([&] { counted->setCounterValue(3); });
  all.set({counted, message("m2", "", "", "Roomset", "rs1"), message("m3", "Elsewhere", "Gone", "ROOM", "r9"),
           message("m4", "Not a room", "Unit", "Roomset", "r1")});
  ui::test::flush();
  ASSERT_EQ(shownIds(), (std::vector<std::string>{"m1", "m2", "m3", "m4"})) << "the store's order";

  struct Case {
    std::string id, title, description, room, chip;
  };
  for (const Case& c : std::vector<Case>{
           {"m1", "Falls to review", "Three falls", "Chambre 2", "3"},
           {"m2", "code-m2", "No description available", "<none>", "<none>"},
           {"m3", "Elsewhere", "Gone", "<none>", "<none>"},  // its room is not among the shown ones
           {"m4", "Not a room", "Unit", "<none>", "<none>"},
       }) {
    EXPECT_EQ(text(c.id, "newEventsTitle"), c.title) << c.id;
    EXPECT_EQ(text(c.id, "newEventsDescription"), c.description) << c.id;
    EXPECT_EQ(text(c.id, "newEventsRoom"), c.room) << c.id;
    EXPECT_EQ(text(c.id, "eventChip"), c.chip) << c.id;
    EXPECT_EQ(ui::test::findAll(card(c.id), "newEventsDismiss").size(), 1u) << c.id;
  }

  // A message's own change re-makes its card; a room that leaves the shown ones takes its line away.
  base::rx::runInAction([&] { counted->setCounterValue(0); });
  EXPECT_EQ(text("m1", "eventChip"), "<none>");
  rooms.set({room("r1", "Chambre 1")});
  EXPECT_EQ(text("m1", "newEventsRoom"), "<none>");
}

TEST_F(MessageRow, ViewRecordsTheClickFirstAndOpensTheRoomOnlyIfItIsStillShown) {
  auto r2 = room("r2", "Chambre 2");
  rooms.set({r2});
  all.set({message("m1", "About r2", "x", "room", "r2"), message("m2", "Unit", "y", "Roomset", "rs1")});
  ui::test::flush();

  ui::test::press(card("m1"));
  EXPECT_EQ(clicks, (std::vector<std::string>{"m1"}));
  EXPECT_TRUE(opened.empty()) << "not before the click is recorded";
  click->complete();
  EXPECT_EQ(opened, (std::vector<std::string>{"r2"}));

  ui::test::press(card("m1"));
  rooms.set({});  // the room left the page while the click was being recorded
  click->complete();
  EXPECT_EQ(opened.size(), 1u);

  ui::test::press(card("m2"));
  click->complete();
  EXPECT_EQ(clicks.size(), 3u);
  EXPECT_EQ(opened.size(), 1u) << "a care unit's message opens no room";
  EXPECT_TRUE(dismissals.empty());
}

TEST_F(MessageRow, DismissAsksTheServerAndOnlyThatCardLeavesOnceTheMessageIsDismissed) {
  auto m1 = message("m1", "One", "x", "Roomset", "rs1");
  auto m2 = message("m2", "Two", "y", "Room", "r1");
  all.set({m1, m2});
  ui::test::flush();

  ui::test::press(ui::test::find<Gtk::EventBox>(card("m2"), "newEventsDismiss"));
  EXPECT_EQ(dismissals, (std::vector<std::string>{"m2"}));
  EXPECT_TRUE(clicks.empty()) << "the dismiss link's tap is not the card's";
  EXPECT_EQ(host->snackBar(), nullptr);
  dismissal->completeError(std::make_exception_ptr(std::runtime_error("refused")));
  EXPECT_EQ(shownIds(), (std::vector<std::string>{"m1", "m2"})) << "a refusal keeps the card";
  ASSERT_NE(host->snackBar(), nullptr) << "and says so";
  EXPECT_TRUE(host->snackBar()->get_style_context()->has_class("error"));
  EXPECT_EQ(ui::test::find<Gtk::Label>(*host, "snackBarMessage").get_text(), ui::tr("message.dismiss_failed"));

  ui::test::press(ui::test::find<Gtk::EventBox>(card("m2"), "newEventsDismiss"));
  m2->markDismissed();  // what the store does once the server accepted
  dismissal->complete();
  EXPECT_EQ(shownIds(), (std::vector<std::string>{"m1"}));
}

// Anyone of the unit can post a message of any length: its card takes a bounded head of each text (a run
// without a break made Pango lay the card out for minutes) and is as tall as any card whose texts fill its lines.
TEST_F(MessageRow, AnUnboundedMessageIsCutAndItsCardKeepsTheHeightOfAFullOne) {
  rooms.set({room("r1", std::string(40'000, 'r'))});
  std::string words;
  while (words.size() < 1'000) words += "wrapped words ";
  all.set({message("long", std::string(40'000, 't'), std::string(40'000, 'x'), "Room", "r1"),
           message("full", words, words, "Room", "r1")});
  ui::test::flush();
  for (const char* key : {"newEventsTitle", "newEventsDescription", "newEventsRoom"}) {
    const Glib::ustring shown = text("long", key);
    EXPECT_EQ(shown.size(), ulvi::kLabelTextMax + 1) << key;
    EXPECT_TRUE(shown.raw().ends_with("…")) << key;
  }
  int minimum = 0, natural = 0, fullMinimum = 0, fullNatural = 0;
  card("long").get_preferred_height(minimum, natural);
  card("full").get_preferred_height(fullMinimum, fullNatural);
  EXPECT_EQ(natural, fullNatural);
  EXPECT_EQ(card("long").get_allocated_height(), card("full").get_allocated_height());
}

}  // namespace
}  // namespace tevra::kiosk
