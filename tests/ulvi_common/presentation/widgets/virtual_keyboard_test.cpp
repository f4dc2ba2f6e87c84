// The on-screen keyboard without widgets: what keys do to the text and the modes, the controller's
// showing, hide timer, Enter stack and settings in the preferences.
#include <gtest/gtest.h>

#include "base/storage/preferences_file.h"
#include "tests/ulvi_common/presentation/widgets/widget_model_fixture.h"
#include "ulvi_common/data/sharedpref/shared_preference_helper.h"
#include "ulvi_common/presentation/widgets/virtual_keyboard/virtual_keyboard_service.h"

namespace ulvi::test {
namespace {

using base::async::Millis;
using Layout = VirtualKeyboardLayout;
using State = VirtualKeyboardState;

// Presses the key whose value is `value` in the table the modes show, as a tap on it would.
void press(Layout layout, VirtualKeyboardModes& modes, VirtualKeyboardText& field, const std::string& value) {
  // The table is looked up anew for each press, because the press before may have changed
  // modes.state and with it the set of keys on show.
  for (const auto& row : virtualKeyboardTable(layout, modes.state)) {
    for (const auto& key : row) {
      // The match is on the key's value, which does not follow the shift: after "shift" the digit
      // is still asked for as "1", though it then types "!" on qwerty and "&" on azerty.
      if (key.value != value) continue;
      applyVirtualKey(virtualKeyText(key, modes.state), modes, field);
      return;
    }
  }
  // This failure does not stop the case: a key missing from the table on show is reported, the
  // press is dropped and the remaining keys still run.
  ADD_FAILURE() << "no key " << value << " in the " << layoutName(layout) << " table drawn";
}

// One run of presses and what it must leave. The number beside a text is the cursor, counted in
// characters and not in bytes: "été" ends at 3 although it takes five bytes in UTF-8.
struct KeyCase {
  std::string name;
  Layout layout;
  VirtualKeyboardText start;
  std::vector<std::string> keys;
  VirtualKeyboardText expected;
  // The state and the caps lock are checked apart because a one-shot mode falls back to a state
  // that depends on the lock. After "capslock", "symbols", "!" the keyboard is in uppercase again,
  // while after "symbols", "€" without the lock it is in lowercase.
  State state;
  bool capsLock;
};

TEST(VirtualKeyboardKeysTest, KeysEditTheTextAndTheModes) {
  const std::vector<KeyCase> cases{
      {"shift is one-shot", Layout::qwerty, {}, {"shift", "a", "b"}, {"Ab", 2}, State::lowercase, false},
      {"caps lock stays", Layout::qwerty, {}, {"capslock", "a", "b"}, {"AB", 2}, State::uppercase, true},
      {"qwerty shifted digit", Layout::qwerty, {}, {"shift", "1", "@"}, {"!@", 2}, State::lowercase, false},
      {"azerty shifted digit", Layout::azerty, {}, {"shift", "1", "shift", "2"}, {"&é", 2}, State::lowercase, false},
      {"azerty letters", Layout::azerty, {}, {"a", "z", "q", "w", "m"}, {"azqwm", 5}, State::lowercase, false},
      {"symbols under caps lock", Layout::qwerty, {}, {"capslock", "symbols", "!"}, {"!", 1}, State::uppercase, true},
      {"symbols off under caps lock",
       Layout::qwerty,
       {},
       {"capslock", "symbols", "symbols", "a"},
       {"A", 1},
       State::uppercase,
       true},
      {"shift turns caps lock off",
       Layout::qwerty,
       {},
       {"capslock", "shift", "a", "b"},
       {"Ab", 2},
       State::lowercase,
       false},
      {"symbols one-shot", Layout::qwerty, {}, {"symbols", "€", "e"}, {"€e", 2}, State::lowercase, false},
      {"backspace at the start", Layout::qwerty, {"abc", 0}, {"backspace"}, {"abc", 0}, State::lowercase, false},
      {"backspace when empty", Layout::qwerty, {}, {"backspace"}, {"", 0}, State::lowercase, false},
      {"backspace before the cursor", Layout::qwerty, {"abc", 2}, {"backspace"}, {"ac", 1}, State::lowercase, false},
      {"backspace of a two-byte letter", Layout::azerty, {"été", 3}, {"backspace"}, {"ét", 2}, State::lowercase, false},
      {"insert at the cursor", Layout::qwerty, {"ac", 1}, {"b", "space"}, {"ab c", 3}, State::lowercase, false},
      {"cursor past the end is the end", Layout::qwerty, {"ab", 9}, {"c"}, {"abc", 3}, State::lowercase, false},
      {"numeric pad", Layout::numeric, {}, {"1", "2", "+", "backspace", "0"}, {"120", 3}, State::lowercase, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Modes and text start fresh for each case and are then carried from key to key, so a one-shot
    // shift acts on the next key and is spent for the one after: "shift", "a", "b" gives "Ab".
    VirtualKeyboardModes modes;
    auto field = c.start;
    for (const auto& k : c.keys) press(c.layout, modes, field, k);
    EXPECT_EQ(field, c.expected);
    EXPECT_EQ(modes.state, c.state);
    EXPECT_EQ(modes.isCapsLockActive, c.capsLock);
  }
}

TEST(VirtualKeyboardKeysTest, TablesAndKeyFaces) {
  const auto& azerty = virtualKeyboardTable(Layout::azerty, State::lowercase);
  EXPECT_EQ(azerty[2].size(), 9u);  // q..l: "m" sits on the fourth row
  EXPECT_EQ(azerty[4][2].label, "Espace");
  EXPECT_EQ(azerty[4][3].label, "Entrée");
  // A one-shot table offers no way to change the lock beneath it, so the symbols table must have
  // no caps lock key in any row.
  const auto& symbols = virtualKeyboardTable(Layout::qwerty, State::symbols);
  for (const auto& row : symbols)
    for (const auto& key : row) EXPECT_NE(key.value, "capslock");
  // The face drawn on a key has to agree with what the key types: "1" shows "!" while shifted,
  // just as pressing it then inserts "!".
  const auto& one = virtualKeyboardTable(Layout::qwerty, State::lowercase)[0][1];
  EXPECT_EQ(virtualKeyDisplayText(one, State::uppercase), "!");
  EXPECT_EQ(virtualKeyDisplayText(one, State::lowercase), "1");
  const auto& q = virtualKeyboardTable(Layout::qwerty, State::lowercase)[1][0];
  EXPECT_EQ(virtualKeyDisplayText(q, State::uppercase), "Q");
  // A key with a worded label keeps that label in uppercase; turning it into capitals as is done
  // for "q" would show "SPACE".
  const auto& space = virtualKeyboardTable(Layout::qwerty, State::lowercase)[4][2];
  EXPECT_EQ(virtualKeyDisplayText(space, State::uppercase), "Space");
}

TEST(VirtualKeyboardResizeTest, TheWidthStaysTwiceTheHeightWithinTheBounds) {
  using Size = VirtualKeyboardService::Size;
  // A drag of dx, dy applied to a size. The results agree with a step that is the mean of the two:
  // 40 and 60 widen 500 by 50 to 550, and 2000 with -2000 cancels out, so 300 x 200 changes
  // through the ratio and the height bound alone.
  struct Case {
    Size from;
    double dx, dy;
    Size to;
  };
  const std::vector<Case> cases{
      {{500, 250}, 40, 60, {550, 275}},        // d = 50
      {{625, 312}, 0, 0, {625, 312.5}},        // the first step squares the pre-load size
      {{500, 250}, -1000, -1000, {400, 200}},  // w = 300 gives h 150 < 200: from the clamped height
      {{1100, 550}, 500, 500, {1200, 600}},   {{300, 200}, 2000, -2000, {400, 200}},
  };
  for (const auto& c : cases) {
    const auto got = VirtualKeyboardService::resized(c.from, c.dx, c.dy);
    EXPECT_EQ(got, c.to) << c.from.width << "x" << c.from.height << " + " << c.dx << "," << c.dy;
    // The bounds are checked on each result besides the exact size. A width of 300 is allowed by
    // itself, but half of it is below the least height, so in these cases the ratio lifts the
    // width to 400.
    EXPECT_GE(got.width, 300);
    EXPECT_LE(got.width, 1200);
    EXPECT_GE(got.height, 200);
    EXPECT_LE(got.height, 600);
  }
}

// A field standing for a text entry.
struct FakeTarget : VirtualKeyboardTarget {
  VirtualKeyboardText v;
  // Counts the calls of setValue, so that a test can tell a field left alone from one written with
  // the text it already had.
  int writes = 0;
  VirtualKeyboardText value() const override { return v; }
  void setValue(const VirtualKeyboardText& value) override {
    v = value;
    ++writes;
  }
};

class VirtualKeyboardServiceTest : public WidgetModelTest {
 protected:
  // The service is a single shared instance, which the base fixture resets before and after each
  // test. It is asked for at each use because some tests reset it halfway and must go on with the
  // state that follows the reset.
  VirtualKeyboardService& service() { return VirtualKeyboardService::instance(); }
};

TEST_F(VirtualKeyboardServiceTest, TheHideTimerHidesAfterTwoSecondsUnlessAKeyIsPressed) {
  auto field = std::make_shared<FakeTarget>();
  std::vector<std::string> changes;
  // `this` is the owner of the callback, and clearing needs the same owner: the call with nullptr
  // further down must leave it in place.
  service().setOnTextChanged(this, [&](const std::string& t) { changes.push_back(t); });
  service().showKeyboard(field, Layout::numeric);
  EXPECT_TRUE(service().isVisible());
  EXPECT_EQ(service().currentLayout(), Layout::numeric);

  service().startHideTimer();
  scheduler.advance(Millis(1500));
  VirtualKeyboardModes modes;
  // The key comes 1500 ms into the two seconds. The next 1000 ms bring the clock to 2500 ms, so a
  // keyboard still visible there shows that the press ended the first countdown.
  EXPECT_EQ(service().pressKey("7", modes), VirtualKeyboardOutcome::textChanged);  // keeps it up
  scheduler.advance(Millis(1000));
  EXPECT_TRUE(service().isVisible());
  EXPECT_EQ(field->v, (VirtualKeyboardText{"7", 1}));
  EXPECT_EQ(changes, std::vector<std::string>{"7"});

  service().startHideTimer();
  // The two steps meet the limit exactly: still up at 1999 ms, gone at 2000 ms.
  scheduler.advance(Millis(1999));
  EXPECT_TRUE(service().isVisible());
  scheduler.advance(Millis(1));
  EXPECT_FALSE(service().isVisible());
  // Hiding also lets go of the field, so a later key cannot reach a text entry the user has left.
  EXPECT_EQ(service().target(), nullptr);
  EXPECT_EQ(service().currentLayout(), Layout::qwerty);  // the numeric pad lasted one showing

  service().startHideTimer();  // hidden: no timer
  EXPECT_FALSE(service().hideTimerPending());
  service().clearOnTextChanged(nullptr);  // not the owner: stays
  service().showKeyboard(field);
  service().pressKey("8", modes);
  // The second entry comes from "8", typed after the keyboard was hidden and shown again: the
  // callback outlives a hiding as well as the clearing by a stranger.
  EXPECT_EQ(changes.size(), 2u);
}

TEST_F(VirtualKeyboardServiceTest, EnterRunsTheLatestHolderAndAClearingPageGivesItBack) {
  std::vector<std::string> ran;
  service().submitForm();  // nobody: nothing
  // The returned handle keeps the action registered for as long as it lives. The latest one
  // registered answers Enter, and dropping it brings back the one below, hence "wifi" and then
  // "login".
  auto login = service().setOnSubmit([&] { ran.push_back("login"); });
  auto wifi = service().setOnSubmit([&] { ran.push_back("wifi"); });
  auto field = std::make_shared<FakeTarget>();
  service().showKeyboard(field);
  VirtualKeyboardModes modes;
  service().pressKey("enter", modes);
  wifi.reset();  // the network page closes
  service().pressKey("enter", modes);
  EXPECT_EQ(ran, (std::vector<std::string>{"wifi", "login"}));
  // Enter is an action and not a character: the field must not be written, not even with an
  // unchanged text.
  EXPECT_EQ(field->writes, 0);

  // Pages that go out of order: the lower one leaving keeps the upper one's action.
  auto upper = service().setOnSubmit([&] { ran.push_back("upper"); });
  // Dropping a handle removes its own entry and not simply the top one; otherwise "upper" would be
  // lost here while its page is still open.
  login.reset();
  service().submitForm();
  EXPECT_EQ(ran.back(), "upper");
  { auto moved = std::move(upper); }
  // The move hands the registration to `moved`, whose scope has just ended. With the other two
  // handles already dropped, no action is left.
  EXPECT_FALSE(service().hasSubmit());
}

TEST_F(VirtualKeyboardServiceTest, AFieldThatWentDetachesTheKeyboardAndIsNotWritten) {
  auto field = std::make_shared<FakeTarget>();
  auto bystander = std::make_shared<FakeTarget>();
  service().showKeyboard(field);
  // This drops the last owner. The service must not keep the field alive itself, or the press
  // below would still find it and write to it.
  field.reset();
  VirtualKeyboardModes modes;
  // The press finds the field gone: it reports that nothing was done and hides the keyboard,
  // without needing a call of detach first.
  EXPECT_EQ(service().pressKey("a", modes), VirtualKeyboardOutcome::none);
  EXPECT_FALSE(service().isVisible());

  auto other = std::make_shared<FakeTarget>();
  service().showKeyboard(other);
  service().detach(bystander.get());  // another field's farewell leaves it up
  EXPECT_TRUE(service().isVisible());
  service().detach(other.get());
  EXPECT_FALSE(service().isVisible());
}

TEST_F(VirtualKeyboardServiceTest, SettingsRoundTripThroughThePreferencesWithDeferredSaves) {
  // The preferences and the process runner must be given before loadSettings; the end of the last
  // test shows what a loading without them gives.
  service().configure(prefs, processes);
  service().loadSettings();
  // With nothing stored, a successful loading gives 500 x 250. This differs from the 625 x 312
  // that stays when the loading fails, so the size tells the two outcomes apart.
  EXPECT_EQ(service().position(), (VirtualKeyboardService::Point{100, 100}));
  EXPECT_EQ(service().size(), (VirtualKeyboardService::Size{500, 250}));

  const int before = service().revision();
  service().updatePosition({240, 130.5});
  EXPECT_EQ(service().revision(), before);  // a move does not notify
  service().updateSize({700, 350});
  service().updateLayout(Layout::azerty);
  EXPECT_FALSE(file().contains(VirtualKeyboardService::kPositionX));  // deferred to a later turn
  // Runs the deferred turn: the three updates above reach the file together and are followed by a
  // single `sync`.
  scheduler.runUntilIdle();
  EXPECT_EQ(file().getDouble(VirtualKeyboardService::kPositionY), 130.5);
  EXPECT_EQ(file().getString(VirtualKeyboardService::kLayout), "azerty");
  ASSERT_EQ(processes->calls().size(), 1u);  // one save for the three changes, then one flush
  EXPECT_EQ(processes->calls()[0].argv, std::vector<std::string>{"sync"});

  // The reset drops the values held in memory and reopen() makes a new helper over the same file,
  // so what is read below must have come through the file.
  VirtualKeyboardService::resetForTesting();  // a restart
  service().configure(reopen(), processes);
  service().loadSettings();
  EXPECT_EQ(service().position(), (VirtualKeyboardService::Point{240, 130.5}));
  EXPECT_EQ(service().size(), (VirtualKeyboardService::Size{700, 350}));
  EXPECT_EQ(service().savedLayout(), Layout::azerty);
}

// The stored fields are raw JSON values, so a case can put a string, a boolean or null where a
// number belongs.
struct StoredCase {
  std::string name;
  base::json::Json x, y, width, height, layout;
  VirtualKeyboardService::Point position;
  VirtualKeyboardService::Size size;
  Layout expectedLayout;
};

TEST_F(VirtualKeyboardServiceTest, DamagedOrStrangeStoredSettingsGiveUsableValues) {
  // Each value is repaired on its own. A wrong type or a size that is not positive gives the
  // default, a negative place becomes 0, and a size out of range is clamped: 5000 x 50 loads as
  // 1200 x 200, where the two-to-one ratio is not restored.
  const std::vector<StoredCase> cases{
      {"not numbers", "left", true, "wide", nullptr, 3, {100, 100}, {500, 250}, Layout::qwerty},
      {"negative place", -40, -1e9, 500, 250, "azerty", {0, 0}, {500, 250}, Layout::azerty},
      {"size beyond the bounds", 10, 20, 5000, 50, "qwerty", {10, 20}, {1200, 200}, Layout::qwerty},
      {"no size", 10, 20, 0, -3, "dvorak", {10, 20}, {500, 250}, Layout::qwerty},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    file().set(VirtualKeyboardService::kPositionX, c.x);
    file().set(VirtualKeyboardService::kPositionY, c.y);
    file().set(VirtualKeyboardService::kSizeWidth, c.width);
    file().set(VirtualKeyboardService::kSizeHeight, c.height);
    file().set(VirtualKeyboardService::kLayout, c.layout);
    // The reset follows the writes so that the loading starts from a service that remembers
    // nothing of the case before.
    VirtualKeyboardService::resetForTesting();
    service().configure(prefs, processes);
    service().loadSettings();
    EXPECT_EQ(service().position(), c.position);
    EXPECT_EQ(service().size(), c.size);
    EXPECT_EQ(service().savedLayout(), c.expectedLayout);
  }

  // The numeric pad belongs to a single showing and is no layout to start with. Found in the
  // preferences, it is replaced by qwerty and its entry is removed from the file.
  file().set(VirtualKeyboardService::kLayout, "numeric");
  VirtualKeyboardService::resetForTesting();
  service().configure(prefs, processes);
  service().loadSettings();
  EXPECT_EQ(service().savedLayout(), Layout::qwerty);
  EXPECT_EQ(service().currentLayout(), Layout::qwerty);
  EXPECT_FALSE(file().contains(VirtualKeyboardService::kLayout));

  VirtualKeyboardService::resetForTesting();  // no preferences at all: the loading counts as failed
  service().loadSettings();
  // A failed loading still counts as loaded, so whoever waits for the settings is not held up; the
  // size stays as it was before loading.
  EXPECT_TRUE(service().settingsLoaded());
  EXPECT_EQ(service().size(), (VirtualKeyboardService::Size{625, 312}));
}

}  // namespace
}  // namespace ulvi::test
