// The overlay drop-downs and the global tap handler: choices and check marks, select all and none, the
// organization list's order, search and highlight, and what closes a list (a choice, a press outside,
// closeAllOverlays, removal). Presses are real GDK events dispatched through GTK.
#include "ulvi_common/presentation/ui/dropdown_button.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <optional>
#include <set>

#include "base/rx/batch.h"
#include "base/rx/observable.h"
#include "tests/support/drive.h"
#include "tests/tevra/support/ui_test.h"
#include "ulvi_common/core/extensions/overlay_manager.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/presentation/ui/global_tap_handler.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/shell_chrome.h"

namespace {

using ui::test::press;

// A window holding `content` above a spare button, mapped.
struct Window {
  Gtk::Window window;
  Gtk::Box box{Gtk::ORIENTATION_VERTICAL};
  Gtk::Button spare{"spare"};

  // Presses need widgets that are mapped, so the constructor runs the main loop until both the
  // content and the spare button are. The result of the wait is dropped, so a timeout shows up in
  // the test's later checks and not here.
  explicit Window(Gtk::Widget& content) {
    window.set_default_size(600, 500);
    box.pack_start(content, Gtk::PACK_SHRINK);
    box.pack_start(spare, Gtk::PACK_SHRINK);
    window.add(box);
    window.show_all();
    (void)tevra::test::pumpGlib([&] { return spare.get_mapped() && content.get_mapped(); });
  }
};

// Plays the owner of a dropdown: it holds the chosen set and logs the calls to onSelect. The
// option lambdas capture this, so a Choices object has to outlive the dropdown made from it; the
// tests declare it before their Window.
struct Choices {
  std::set<std::string> chosen;
  std::vector<std::string> calls;
  ui::CommonDropdownOptions options(bool multi, bool allNone = false) {
    ui::CommonDropdownOptions o;
    o.items = {"A", "B", "C"};
    o.isSelected = [this](const std::string& s) { return chosen.count(s) > 0; };
    o.onSelect = [this](const std::string& s) {
      calls.push_back(s);
      // Toggles the choice: erase returns 0 for an absent item, which is then inserted. From
      // {"A"}, choosing "B" gives {"A", "B"}, and choosing "A" after that gives {"B"}.
      if (!chosen.erase(s)) chosen.insert(s);
    };
    o.label = "Rooms";
    o.multiSelect = multi;
    o.showSelectAllNone = allNone;
    return o;
  }
};

// Reads the check mark from the widgets and not from Choices. The mark is the last child of the
// row's box, and its visibility is the answer. The key prefix ties this helper to dropdowns made
// with the key "rooms"; an unknown item makes find throw.
bool marked(ui::DropdownButton& d, const std::string& item) {
  auto& row = ui::test::find<Gtk::Button>(*ui::listContent(d), "roomsItem:" + item);
  auto* box = dynamic_cast<Gtk::Box*>(row.get_child());
  return box->get_children().back()->get_visible();
}

TEST(DropdownButtonTest, SingleChoiceClosesAndMultipleChoiceStaysOpenWithTheOwnersMarks) {
  for (bool multi : {false, true}) {
    Choices c;
    c.chosen = {"A"};
    auto* d = ui::commonDropdownButton("rooms", c.options(multi));
    Window w(ui::asWidget(*d));
    dynamic_cast<Gtk::Button&>(ui::asWidget(*d)).clicked();
    ASSERT_TRUE(ui::isListOpen(*d));
    EXPECT_TRUE(marked(*d, "A"));
    EXPECT_FALSE(marked(*d, "B"));
    ui::test::find<Gtk::Button>(*ui::listContent(*d), "roomsItem:B").clicked();
    EXPECT_EQ(c.calls, std::vector<std::string>{"B"});
    // One line covers both modes: after the choice the list must be closed for multi == false and
    // open for multi == true.
    EXPECT_EQ(ui::isListOpen(*d), multi) << multi;
    if (multi) {
      // Looked at in the multiple mode alone, since the single choice has just closed its list.
      EXPECT_TRUE(marked(*d, "B"));
    }
  }
}

// An owner that shows a choice anew builds a new dropdown from it (a form's chosen value, a row of filters that
// depend on each other): the old one, destroyed by the owner's handler, must not be touched after it (choosing a
// ticket's category or an events filter's care unit crashed the program).
TEST(DropdownButtonTest, AChoiceThatRebuildsTheDropdownLeavesTheOldOneUntouched) {
  for (const char* row : {"roomsItem:B", "roomsSelectAll", "roomsSelectNone"}) {
    for (bool multi : {false, true}) {
      // The select-all and select-none rows exist in the multiple mode alone (showSelectAllNone =
      // multi below), so four of the six combinations run.
      if (!multi && std::string_view(row) != "roomsItem:B") continue;
      base::rx::Observable<std::set<std::string>> value{std::set<std::string>{"A"}};
      ui::DropdownButton* current = nullptr;
      // The builder reads value.get(), so setting value makes the observer run it again. That
      // replaces the old dropdown and points current at the new one, all while the click on the
      // old one is still being handled.
      ui::Observer holder([&]() -> std::unique_ptr<Gtk::Widget> {
        ui::CommonDropdownOptions o;
        o.items = {"A", "B", "C"};
        o.multiSelect = multi;
        o.showSelectAllNone = multi;
        // The chosen set is copied into the lambda when the dropdown is built. The old dropdown
        // therefore goes on seeing the old set, and new marks come with the rebuilt one.
        o.isSelected = [chosen = value.get()](const std::string& s) { return chosen.count(s) > 0; };
        o.onSelect = [&value](const std::string& s) {
          auto next = value.peek();
          if (!next.erase(s)) next.insert(s);
          value.set(next);
        };
        current = ui::commonDropdownButton("rooms", std::move(o));
        auto box = std::make_unique<Gtk::Box>();
        box->pack_start(ui::asWidget(*current), Gtk::PACK_SHRINK);
        return box;
      });
      Window w(holder);
      // Kept to open the first dropdown and click in its list. After that click it serves just as
      // an address to compare with, because the widget behind it has been replaced.
      auto* first = current;
      dynamic_cast<Gtk::Button&>(ui::asWidget(*first)).clicked();
      ASSERT_TRUE(ui::isListOpen(*first));
      ui::test::find<Gtk::Button>(*ui::listContent(*first), row).clicked();
      EXPECT_NE(current, first) << row << multi;
      EXPECT_FALSE(ui::isListOpen(*current)) << row << multi;
      const std::string r(row);
      // Select all and none without the owner's own functions stop at the first choice that rebuilt the list.
      std::set<std::string> expected{"A", "B"};
      // Starting from {"A"}: choosing B adds it. Select all skips A, toggles B and stops there, so
      // C stays out and the result is again {"A", "B"}. Select none toggles A, which leaves the
      // empty set.
      if (r == "roomsSelectNone") expected = {};
      EXPECT_EQ(value.peek(), expected) << row;
    }
  }
}

// Choices read as the list opens and followed while it is open: the rows are made again after the turn that
// changed them, so a select-all that changes the choices from inside its own click leaves that row alone.
TEST(DropdownButtonTest, ChangingChoicesAreFollowedByTheOpenListAfterTheTurn) {
  base::rx::Observable<std::vector<std::string>> items{std::vector<std::string>{"A", "B"}};
  Choices c;
  auto o = c.options(true, true);
  // Left empty so that the rows can come from listItems alone.
  o.items = {};
  o.listItems = [&items] { return items.get(); };
  // Swaps D for C in the middle of the row's own click, which is the moment when remaking the rows
  // at once would destroy the button being clicked.
  o.onSelectAll = [&] { items.set({"A", "B", "C"}); };
  auto* d = ui::commonDropdownButton("rooms", std::move(o));
  Window w(ui::asWidget(*d));
  items.set({"A", "B", "D"});  // closed: read at the opening
  ui::toggleList(*d);
  ASSERT_TRUE(ui::isListOpen(*d));
  EXPECT_FALSE(ui::test::findAll(*ui::listContent(*d), "roomsItem:D").empty());
  EXPECT_TRUE(ui::test::findAll(*ui::listContent(*d), "roomsItem:C").empty());

  // Kept as a reference so that its address can show, after the click, that the list still has the
  // same button. It must not be used once the loop has run and the rows are made again.
  auto& all = ui::test::find<Gtk::Button>(*ui::listContent(*d), "roomsSelectAll");
  all.clicked();
  // The row that was clicked is still the list's until the turn ends.
  EXPECT_EQ(&ui::test::find<Gtk::Button>(*ui::listContent(*d), "roomsSelectAll"), &all);
  // Running the main loop ends the turn and lets the rows be remade. ui::listContent is asked
  // again on each pass, so no stale row is held.
  ASSERT_TRUE(tevra::test::pumpGlib([&] { return !ui::test::findAll(*ui::listContent(*d), "roomsItem:C").empty(); }));
  EXPECT_TRUE(ui::test::findAll(*ui::listContent(*d), "roomsItem:D").empty());
  EXPECT_TRUE(ui::isListOpen(*d));
  // The chosen set is a plain std::set that announces no change, so the list is closed and opened
  // again before the marks are checked.
  c.chosen = {"C"};
  ui::closeList(*d);
  ui::toggleList(*d);
  EXPECT_TRUE(marked(*d, "C"));
  EXPECT_FALSE(marked(*d, "A"));
}

TEST(DropdownButtonTest, SelectAllAndNoneTouchOnlyWhatChangesOrCallTheOwnersFunctions) {
  {
    Choices c;
    c.chosen = {"B"};
    auto* d = ui::commonDropdownButton("rooms", c.options(true, true));
    Window w(ui::asWidget(*d));
    ui::toggleList(*d);
    ui::test::find<Gtk::Button>(*ui::listContent(*d), "roomsSelectAll").clicked();
    // B was chosen already, so select all calls onSelect for A and C. Calling it for B as well
    // would toggle B off.
    EXPECT_EQ(c.calls, (std::vector<std::string>{"A", "C"}));
    EXPECT_TRUE(marked(*d, "A") && marked(*d, "B") && marked(*d, "C"));
    c.calls.clear();
    // Set behind the dropdown's back, with B left out. Select none must consult isSelected afresh
    // and so call onSelect for A and C, not for B.
    c.chosen = {"A", "C"};
    ui::test::find<Gtk::Button>(*ui::listContent(*d), "roomsSelectNone").clicked();
    EXPECT_EQ(c.calls, (std::vector<std::string>{"A", "C"}));
    EXPECT_TRUE(ui::isListOpen(*d));
  }
  {
    Choices c;
    int all = 0;
    auto o = c.options(true, true);
    o.onSelectAll = [&] { ++all; };
    auto* d = ui::commonDropdownButton("rooms", std::move(o));
    Window w(ui::asWidget(*d));
    ui::toggleList(*d);
    ui::test::find<Gtk::Button>(*ui::listContent(*d), "roomsSelectAll").clicked();
    // The owner's function replaces the item-by-item way: it runs once and onSelect is not called
    // at all.
    EXPECT_EQ(all, 1);
    EXPECT_TRUE(c.calls.empty());
  }
  {
    Choices c;
    // A single choice has no use for select all, so the row is missing even though the option asks
    // for it.
    auto* d = ui::commonDropdownButton("rooms", c.options(false, true));
    Window w(ui::asWidget(*d));
    ui::toggleList(*d);
    EXPECT_TRUE(ui::test::findAll(*ui::listContent(*d), "roomsSelectAll").empty());
  }
}

TEST(DropdownButtonTest, APressOutsideClosesTheListAndStillReachesItsTarget) {
  Choices c;
  auto* d = ui::commonDropdownButton("rooms", c.options(true));
  Window w(ui::asWidget(*d));
  int spareClicks = 0;
  w.spare.signal_clicked().connect([&] { ++spareClicks; });

  ui::toggleList(*d);
  // A GTK widget that has not been laid out reports a height of 1. The press is a real event aimed
  // at the row's place, so the test waits for a greater height first.
  auto& row = ui::test::find<Gtk::Button>(*ui::listContent(*d), "roomsItem:C");
  (void)tevra::test::pumpGlib([&] { return row.get_allocated_height() > 1; });  // the list laid out
  press(row);                                                                   // inside: a choice
  EXPECT_TRUE(ui::isListOpen(*d));
  EXPECT_EQ(c.calls, std::vector<std::string>{"C"});

  // One press has to do two things: close the list and still click the spare button. If the list
  // swallowed the press, spareClicks would stay 0.
  press(w.spare);
  EXPECT_FALSE(ui::isListOpen(*d));
  EXPECT_EQ(spareClicks, 1);

  ui::toggleList(*d);
  // Were the press also treated as one outside the list, it would close the list first and the
  // button's own toggle would open it again.
  press(ui::asWidget(*d));  // the button itself toggles it shut, once
  EXPECT_FALSE(ui::isListOpen(*d));
}

TEST(DropdownButtonTest, CloseAllOverlaysClosesOpenListsAndARemovedDropdownUnregisters) {
  auto& overlays = ulvi::OverlayManager::instance();
  // The manager is one instance for the whole process and may hold entries from elsewhere, so the
  // sizes are compared with this starting value and not with fixed numbers.
  const std::size_t before = overlays.size();
  Choices c;
  auto* d = ui::commonDropdownButton("rooms", c.options(true));
  {
    Window w(ui::asWidget(*d));
    // The entry is there before the list has been opened for the first time, so it belongs to the
    // dropdown and not to an open list.
    EXPECT_EQ(overlays.size(), before + 1);
    ui::toggleList(*d);
    overlays.closeAllOverlays();
    EXPECT_FALSE(ui::isListOpen(*d));
    ui::toggleList(*d);  // open when its window goes
  }
  // The inner block has destroyed the window with its list still open, and that must take the
  // entry away as well. An entry left behind would make the call below reach a dropdown that is
  // gone.
  EXPECT_EQ(overlays.size(), before);
  overlays.closeAllOverlays();  // nothing left to call
}

// Builds a choice from its oid, an optional customer name and a label. Passing rooms = false gives
// the row that the organization test expects to be dimmed.
ui::OrganizationChoice org(std::string oid, std::optional<std::string> customer, std::string label, bool rooms = true) {
  return {std::move(oid), {std::move(customer), std::move(label)}, std::nullopt, rooms};
}

// Counts the labels in a whole widget tree, the root included. forall also visits the internal
// children of a container, which get_children would leave out.
int countLabels(Gtk::Widget& w) {
  int n = dynamic_cast<Gtk::Label*>(&w) ? 1 : 0;
  if (auto* c = dynamic_cast<Gtk::Container*>(&w)) c->forall([&](Gtk::Widget& child) { n += countLabels(child); });
  return n;
}

// Gives the oids of the shown rows in the order in which ui::test::keys reports them. rfind with
// position 0 is a prefix test, and substr(8) cuts off the eight characters of "orgsOrg:", so
// "orgsOrg:3" becomes "3".
std::vector<std::string> orgRows(ui::DropdownButton& d) {
  std::vector<std::string> out;
  for (const auto& key : ui::test::keys(*ui::listContent(d)))
    if (key.rfind("orgsOrg:", 0) == 0) out.push_back(key.substr(8));
  return out;
}

TEST(DropdownButtonTest, OrganizationListSortsSearchesHighlightsAndFollowsItsSource) {
  // The names sort as ALPHA Home (3), Beta (2), gamma (4) and zeta care (1). Organization 2 has no
  // customer name and is placed by its label. A comparison that minded case would put ALPHA Home
  // and Beta first too, but the labels' sorting must still agree with the names shown.
  base::rx::Observable<std::vector<ui::OrganizationChoice>> orgs(
      std::vector<ui::OrganizationChoice>{org("1", "zeta care", "aaa"), org("2", std::nullopt, "Beta"),
                                          org("3", "ALPHA Home", "alpha-home"), org("4", "gamma", "gamma", false)});
  std::vector<std::string> chosen;
  int specials = 0;
  ui::OrganizationDropdownOptions o;
  o.organizations = [&] { return orgs.get(); };
  o.currentOrganizationOid = [] { return std::optional<std::string>("2"); };
  o.onSelected = [&](const ui::OrganizationChoice& c) { chosen.push_back(c.oid); };
  o.label = "Organization";
  o.showSearch = true;
  o.specialItems = {{"All", "sensor-setup", [&] { ++specials; }}};
  auto* d = ui::organizationDropdownButton("orgs", std::move(o));
  Window w(ui::asWidget(*d));

  ui::toggleList(*d);
  auto& list = *ui::listContent(*d);
  // By customer name, else label, ignoring case; the label under a differing customer name only.
  EXPECT_EQ(orgRows(*d), (std::vector<std::string>{"3", "2", "4", "1"}));
  const auto labels = [&](const char* key) { return countLabels(ui::test::find<Gtk::Button>(list, key)); };
  EXPECT_EQ(labels("orgsOrg:1"), 2);  // "zeta care" over "aaa"
  EXPECT_EQ(labels("orgsOrg:4"), 1);  // "gamma" is its label too
  EXPECT_TRUE(ui::test::find<Gtk::Button>(list, "orgsOrg:2").get_style_context()->has_class("current"));
  EXPECT_TRUE(ui::test::find<Gtk::Button>(list, "orgsOrg:4").get_style_context()->has_class("dimmed"));

  // The lower-case text has to find "ALPHA Home", so the search ignores case like the sorting
  // does.
  ui::test::find<Gtk::Entry>(list, "orgsSearch").set_text("alpha");
  EXPECT_EQ(orgRows(*d), std::vector<std::string>{"3"});

  // The source changes while the search text is still set. Alphaville matches "alpha" and appears
  // at once, without a turn of the main loop; it comes after ALPHA Home because a space sorts
  // before "v".
  base::rx::action("test", [&] {
    auto next = orgs.peek();
    next.push_back(org("5", "Alphaville", "av"));
    orgs.set(std::move(next));
  });
  EXPECT_EQ(orgRows(*d), (std::vector<std::string>{"3", "5"}));

  ui::test::find<Gtk::Button>(*ui::listContent(*d), "orgsOrg:5").clicked();
  EXPECT_EQ(chosen, std::vector<std::string>{"5"});
  EXPECT_FALSE(ui::isListOpen(*d));

  ui::toggleList(*d);  // reopened: the search was cleared
  EXPECT_EQ(ui::test::find<Gtk::Entry>(*ui::listContent(*d), "orgsSearch").get_text(), "");
  // Five rows prove that the filter went with the text: the four first organizations and the one
  // added above.
  EXPECT_EQ(orgRows(*d).size(), 5u);
  ui::test::find<Gtk::Button>(*ui::listContent(*d), "orgsSpecial:0").clicked();
  EXPECT_EQ(specials, 1);
  EXPECT_FALSE(ui::isListOpen(*d));
}

TEST(DropdownButtonTest, TheSearchFieldComesFromTheShellsChrome) {
  std::vector<std::string> asked;
  ulvi::di::ServiceLocator locator;
  // Optional, so that the locator's scope can be ended before the list is opened.
  std::optional<ulvi::di::ScopedServiceLocator> scoped(std::in_place, locator);
  auto chrome = std::make_shared<ui::ShellChrome>();
  // Stands in for the shell's own field. It logs the key it is asked for and adds a CSS class by
  // which the test can recognise the field later.
  chrome->searchField = [&](std::string_view key) {
    asked.emplace_back(key);
    auto* field = ui::named<Gtk::Entry>(key);
    field->get_style_context()->add_class("from-factory");
    return field;
  };
  locator.registerSingleton(chrome);
  ui::OrganizationDropdownOptions o;
  o.organizations = [] { return std::vector<ui::OrganizationChoice>{org("1", "zeta care", "aaa")}; };
  o.label = "Organization";
  o.showSearch = true;
  auto* d = ui::organizationDropdownButton("orgs", std::move(o));
  Window w(ui::asWidget(*d));
  scoped.reset();  // the field was made with the picker
  ui::toggleList(*d);
  // One entry after the opening means that the picker asked once, when it was built, and that
  // opening the list asked for no second field.
  EXPECT_EQ(asked, std::vector<std::string>{"orgsSearch"});
  auto& search = ui::test::find<Gtk::Entry>(*ui::listContent(*d), "orgsSearch");
  EXPECT_TRUE(search.get_style_context()->has_class("from-factory"));
  search.set_text("zeta");  // the picker still filters on the field's changes
  EXPECT_EQ(orgRows(*d), std::vector<std::string>{"1"});
}

TEST(GlobalTapHandlerTest, APressNoViewTakesClosesOverlaysAndAButtonsPressDoesNot) {
  auto& overlays = ulvi::OverlayManager::instance();
  int closes = 0;
  // The address of closes serves as the key under which the callback is registered and later
  // removed.
  overlays.registerCloseCallback(&closes, [&] { ++closes; });
  auto* inner = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  auto* label = Gtk::make_managed<Gtk::Label>("page");
  // Gives the page a good area that no button covers, for the first press to land on.
  label->set_size_request(200, 100);
  auto* button = Gtk::make_managed<Gtk::Button>("act");
  inner->pack_start(*label, Gtk::PACK_SHRINK);
  inner->pack_start(*button, Gtk::PACK_SHRINK);
  Gtk::Widget* handler = ui::globalTapHandler(*inner);
  Window w(*handler);

  press(*handler);
  EXPECT_EQ(closes, 1);
  // The button takes this press itself, so the count stays at 1.
  press(*button);
  EXPECT_EQ(closes, 1);
  // The manager outlives this test, and the callback refers to a local variable, so it has to be
  // removed before the test returns.
  overlays.unregisterCloseCallback(&closes);
}

}  // namespace
