// The on-screen keyboard on a kiosk machine, on the display: a field calls it up, its keys type, a tap
// elsewhere hides it 2 s later, pages hand Enter back, and a field that dies while edited is let go.
#include <atkmm/object.h>
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>

#include "base/storage/preferences_file.h"
#include "tests/tevra/support/ui_test.h"
#include "tests/tevra/widgets/widget_view_fixture.h"
#include "ulvi_common/data/sharedpref/shared_preference_helper.h"
#include "ulvi_common/presentation/ui/navigator.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/panel_controller.h"
#include "ulvi_common/presentation/ui/styles.h"
#include "ulvi_common/presentation/widgets/karvo_text_field.h"
#include "ulvi_common/presentation/widgets/virtual_keyboard/virtual_keyboard_service.h"
#include "ulvi_common/presentation/widgets/virtual_keyboard_detector.h"
#include "ulvi_common/presentation/widgets/virtual_keyboard_route_observer.h"

namespace ulvi::test {
namespace {

using base::async::Millis;

void collectKeys(Gtk::Widget& w, std::vector<Gtk::Widget*>& out) {
  if (w.get_name().rfind("virtualKey_", 0) == 0) out.push_back(&w);
  if (auto* c = dynamic_cast<Gtk::Container*>(&w)) c->forall([&](Gtk::Widget& child) { collectKeys(child, out); });
}

class VirtualKeyboardViewTest : public WidgetViewTest {
 protected:
  VirtualKeyboardService& service() { return VirtualKeyboardService::instance(); }

  // A page with a kiosk text field and a label to tap on, inside the detector.
  void showPage() {
    auto page = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    // A plain button first takes the window's initial focus, so the field is focused only by a tap.
    auto* first = Gtk::make_managed<Gtk::Button>("first");
    field = karvoTextField("loginField");
    elsewhere = Gtk::make_managed<Gtk::Label>("elsewhere");  // below the panel's default place
    elsewhere->set_size_request(400, 200);
    page->pack_start(*first, Gtk::PACK_SHRINK);
    page->pack_start(*field, Gtk::PACK_SHRINK);
    page->pack_end(*elsewhere, Gtk::PACK_SHRINK);
    pageBox = page.get();
    show(makeVirtualKeyboardDetector(std::move(page)));
  }

  Gtk::Widget* panel() {
    auto all = ui::test::findAll(*content, "virtualKeyboard");
    for (auto* w : all)
      if (w->get_visible() && w->get_mapped()) return w;
    return nullptr;
  }
  Gtk::Button& key(const std::string& value) { return ui::test::find<Gtk::Button>(*panel(), "virtualKey_" + value); }
  // Waits for the panel's keys to be laid out (they are rebuilt on a later turn after a mode key).
  void waitForKeys() {
    ASSERT_TRUE(waitFor([&] {
      auto* p = panel();
      if (!p) return false;
      auto keys = ui::test::findAll(*p, "virtualKey_a");
      return keys.size() == 1 && keys[0]->get_allocated_width() > 1 && placeOf(*keys[0]).first >= 0;
    }));
  }

  Gtk::Entry* field = nullptr;
  Gtk::Label* elsewhere = nullptr;
  Gtk::Box* pageBox = nullptr;
};

TEST_F(VirtualKeyboardViewTest, FocusingAKioskFieldShowsTheKeyboardWhoseKeysTypeAndATapElsewhereHidesIt) {
  showPage();
  EXPECT_EQ(panel(), nullptr);
  click(*field);
  ASSERT_TRUE(waitFor([&] { return panel() != nullptr; })) << "no keyboard after focusing the field";
  EXPECT_TRUE(service().isVisible());
  waitForKeys();
  // A screen reader hears what a special key does, and a letter key's letter.
  for (const auto& [value, name] : {std::pair{"shift", "virtual_keyboard.shift"},
                                    {"backspace", "virtual_keyboard.backspace"},
                                    {"enter", "virtual_keyboard.enter"},
                                    {"a", "a"}}) {
    EXPECT_EQ(key(value).get_accessible()->get_name(), name) << value;
  }
  EXPECT_EQ(ui::test::find<Gtk::Button>(*panel(), "virtualKeyboardCloseButton").get_accessible()->get_name(),
            "common.dialog.close");
  click(key("shift"));
  waitForKeys();
  click(key("a"));
  waitForKeys();
  click(key("b"));
  EXPECT_EQ(field->get_text(), "Ab");
  EXPECT_EQ(field->get_position(), 2);

  click(*elsewhere);
  EXPECT_TRUE(service().hideTimerPending());
  scheduler.advance(Millis(1999));
  EXPECT_TRUE(service().isVisible());
  waitForKeys();
  click(key("c"));  // a key within the 2 s keeps it up
  scheduler.advance(Millis(2500));
  EXPECT_TRUE(service().isVisible());
  EXPECT_EQ(field->get_text(), "Abc");

  click(*elsewhere);
  scheduler.advance(Millis(2000));
  settle();
  EXPECT_FALSE(service().isVisible());
  EXPECT_EQ(panel(), nullptr);
}

// A page that holds Enter while it lives, as the login and network pages do.
class SubmitPage final : public Gtk::Box {
 public:
  SubmitPage(std::string name, std::vector<std::string>& ran)
      : token_(VirtualKeyboardService::instance().setOnSubmit([&ran, name] { ran.push_back(name); })) {
    auto* f = karvoTextField(name + "Field");
    pack_start(*f, Gtk::PACK_SHRINK);
    show_all();
  }

 private:
  VirtualKeyboardSubmitToken token_;
};

TEST_F(VirtualKeyboardViewTest, EnterGoesToThePageOnTopAndBackWhenItClosesAndPagesHideTheKeyboard) {
  ui::PanelController panelController;
  auto hostOwned = std::make_unique<ui::OverlayHost>(panelController, scheduler);
  auto& host = *hostOwned;
  ui::Navigator navigator(host);
  VirtualKeyboardRouteObserver observer(navigator);
  std::vector<std::string> ran;
  navigator.addRoute("/login", [&] { return std::make_unique<SubmitPage>("login", ran); });
  ui::DialogHandle wifiDialog;
  navigator.addPopupRoute("/wifi", [&](ui::DialogHandle h) {
    wifiDialog = h;
    return std::make_unique<SubmitPage>("wifi", ran);
  });
  show(makeVirtualKeyboardDetector(std::move(hostOwned)));
  navigator.go("/login");
  settle();
  click(ui::test::find<Gtk::Entry>(*content, "loginField"));
  ASSERT_TRUE(waitFor([&] { return panel() != nullptr; }));

  auto popped = navigator.push("/wifi");
  scheduler.advance(Millis(20));  // the end of the frame
  settle();
  EXPECT_FALSE(service().isVisible()) << "a new page hides the keyboard";
  auto& wifiField = ui::test::find<Gtk::Entry>(*content, "wifiField");
  // The dialog's frame is laid out on a later frame than the one that mapped it.
  ASSERT_TRUE(waitFor([&] {
    auto frameWindow = host.dialogFrame(0)->get_window();
    return frameWindow && frameWindow->get_width() > 1 && wifiField.get_allocated_height() > 1 &&
           placeOf(wifiField).first > 0;
  }));
  click(wifiField);
  ASSERT_TRUE(waitFor([&] { return panel() != nullptr; }))
      << "focus " << wifiField.has_focus() << " at " << placeOf(wifiField).first << "," << placeOf(wifiField).second
      << " size " << wifiField.get_allocated_width() << " visible " << service().isVisible();
  waitForKeys();
  click(key("enter"));
  EXPECT_EQ(ran, std::vector<std::string>{"wifi"});

  wifiDialog.close();
  settle();
  scheduler.advance(Millis(20));
  settle();
  ASSERT_TRUE(popped.isReady());
  EXPECT_FALSE(service().isVisible()) << "closing the popup hides it too";
  click(ui::test::find<Gtk::Entry>(*content, "loginField"));
  ASSERT_TRUE(waitFor([&] { return panel() != nullptr; }));
  waitForKeys();
  click(key("enter"));
  EXPECT_EQ(ran, (std::vector<std::string>{"wifi", "login"}));
}

TEST_F(VirtualKeyboardViewTest, AFieldDestroyedWhileTheKeyboardEditsItLetsTheKeyboardGo) {
  showPage();
  click(*field);
  ASSERT_TRUE(waitFor([&] { return panel() != nullptr; }));
  waitForKeys();
  gtk_widget_destroy(GTK_WIDGET(field->gobj()));  // a managed entry: its C++ object goes with it
  field = nullptr;
  settle();
  EXPECT_FALSE(service().isVisible());
  EXPECT_EQ(panel(), nullptr);
  EXPECT_EQ(service().target(), nullptr);
  VirtualKeyboardModes modes;
  EXPECT_EQ(service().pressKey("a", modes), VirtualKeyboardOutcome::none);
}

TEST_F(VirtualKeyboardViewTest, ASavedPlaceOutsideTheWindowIsBroughtBackAndALayoutToggleIsSaved) {
  auto prefs =
      std::make_shared<SharedPreferenceHelper>(std::make_shared<base::storage::PreferencesFile>(root / "prefs.json"));
  prefs->preferences()->set(VirtualKeyboardService::kPositionX, 5000);
  prefs->preferences()->set(VirtualKeyboardService::kPositionY, -300);
  service().configure(prefs, nullptr);
  showPage();
  click(*field);
  ASSERT_TRUE(waitFor([&] { return panel() != nullptr && panel()->get_allocated_width() == 500; }));
  // Brought inside the window, and below the field it would have covered at the top.
  const int below = placeOf(*field).second + field->get_allocated_height() + 8;
  ASSERT_TRUE(waitFor([&] { return placeOf(*panel()) == std::make_pair(kWidth - 500, below); }))
      << placeOf(*panel()).first << "," << placeOf(*panel()).second;

  waitForKeys();
  click(ui::test::find<Gtk::Button>(*panel(), "virtualKeyboardLayoutButton"));
  EXPECT_EQ(service().currentLayout(), VirtualKeyboardLayout::azerty);
  EXPECT_EQ(prefs->preferences()->getString(VirtualKeyboardService::kLayout), "azerty");
  ASSERT_TRUE(waitFor([&] {
    auto keys = ui::test::findAll(*panel(), "virtualKey_space");
    return keys.size() == 1 && dynamic_cast<Gtk::Button*>(keys[0])->get_label() == "Espace";
  }));
}

// At kiosk scale (the window's class makes every button a large touch target) each key lies inside the panel,
// a press on the panel between keys reaches nothing below it, and the panel leaves the typed field in sight.
TEST_F(VirtualKeyboardViewTest, AtKioskScaleTheKeysStayInThePanelWhichCoversNeitherThePageNorTheField) {
  int pagePresses = 0;
  auto page = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  auto* first = Gtk::make_managed<Gtk::Button>("first");
  // The field half-way down, where the panel's default place would cover it; a button under the whole panel.
  auto* spacer = Gtk::make_managed<Gtk::Label>("spacer");
  spacer->set_size_request(-1, 200);
  field = karvoTextField("addressField");
  auto* under = Gtk::make_managed<Gtk::Button>("under");
  under->set_size_request(-1, 300);
  under->signal_clicked().connect([&] { ++pagePresses; });
  page->pack_start(*first, Gtk::PACK_SHRINK);
  page->pack_start(*spacer, Gtk::PACK_SHRINK);
  page->pack_start(*field, Gtk::PACK_SHRINK);
  page->pack_start(*under, Gtk::PACK_SHRINK);
  // The program's own stylesheets, whose kiosk rule makes every button a large touch target.
  ui::loadStyles();
  show(makeVirtualKeyboardDetector(std::move(page)));
  ui::setKioskPresentation(*window, true);
  settle();
  click(*field);
  ASSERT_TRUE(waitFor([&] { return panel() != nullptr; }));
  waitForKeys();
  settle();
  auto* p = panel();
  const auto [px, py] = placeOf(*p);
  const int pw = p->get_allocated_width(), ph = p->get_allocated_height();
  EXPECT_EQ(pw, 625);
  EXPECT_EQ(ph, 312);
  std::vector<Gtk::Widget*> keys;
  collectKeys(*p, keys);
  ASSERT_GT(keys.size(), 30u);
  for (auto* k : keys) {
    const auto [kx, ky] = placeOf(*k);
    EXPECT_TRUE(kx >= px && ky >= py && kx + k->get_allocated_width() <= px + pw &&
                ky + k->get_allocated_height() <= py + ph)
        << k->get_name() << " at " << kx << "," << ky << " size " << k->get_allocated_width() << "x"
        << k->get_allocated_height() << ", panel at " << px << "," << py << " size " << pw << "x" << ph;
  }
  const auto [fx, fy] = placeOf(*field);
  EXPECT_TRUE(fy + field->get_allocated_height() <= py || fy >= py + ph)
      << "the panel (" << py << ".." << py + ph << ") covers the field (" << fy << ".."
      << fy + field->get_allocated_height() << ")";
  (void)fx;

  // Keys of every row type, and none of the presses reaches the page under the panel.
  for (const char* value : {"q", "p", "a", "l", "z", "m", "1", "0"}) {
    auto keys = ui::test::findAll(*panel(), std::string("virtualKey_") + value);
    if (keys.empty()) continue;  // the digits row is not in every table
    click(*keys[0]);
    waitForKeys();
  }
  EXPECT_GE(field->get_text().size(), 6u) << field->get_text();
  EXPECT_EQ(field->get_text().substr(0, 6), "qpalzm");
  EXPECT_EQ(pagePresses, 0) << "a key press reached the page under the panel";
}

}  // namespace
}  // namespace ulvi::test
