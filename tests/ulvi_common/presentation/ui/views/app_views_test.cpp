/*
 * Checks three building blocks of the views: a container that picks its child by width, a scope
 * whose end cuts signal connections, and a helper that makes named managed widgets. Test widgets
 * carry their key as widget name, so a check can tell which child is shown by reading that name.
 */
#include <gtest/gtest.h>
#include <gtkmm/bin.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include "tests/tevra/support/ui_test.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tevra_platform_widget.h"

namespace {

std::unique_ptr<Gtk::Widget> labelled(const char* key) {
  auto l = std::make_unique<Gtk::Label>(key);
  l->set_name(key);
  return l;
}

// An empty holder gives "", while a holder that is no Gtk::Bin makes the reference cast throw
// std::bad_cast.
std::string shownKey(Gtk::Widget& holder) {
  auto* child = dynamic_cast<Gtk::Bin&>(holder).get_child();
  return child ? std::string(child->get_name()) : "";
}

TEST(TevraPlatformWidgetTest, HoldsTheChildChosenForTheWidth) {
  using W = ui::TevraPlatformWidget;
  W::BuildOptions options;
  options.sizeM = labelled("narrow");
  options.sizeXl = labelled("wide");
  auto narrow = W::buildBySize(500, labelled("default"), std::move(options));
  EXPECT_EQ(shownKey(*narrow), "narrow");

  // At 1300 the fifth builder is the one that runs. It takes over the child, and release with
  // manage hands that ownership on to the box.
  auto other = W::wrapBySize(labelled("child"), 1300, {{}, {}, {}, {}, [](W::Element c) {
                                                         auto box = std::make_unique<Gtk::Box>();
                                                         box->set_name("otherBox");
                                                         box->add(*Gtk::manage(c.release()));
                                                         return std::unique_ptr<Gtk::Widget>(std::move(box));
                                                       }});
  EXPECT_EQ(shownKey(*other), "otherBox");
  EXPECT_EQ(ui::test::findAll(*other, "child").size(), 1u);
}

TEST(ScopeTest, ReleaseCutsConnectionsAndReportsTheViewGone) {
  Gtk::Button button;
  int clicks = 0;
  ui::AliveToken token;
  {
    ui::Scope scope;
    scope.connect(button.signal_clicked(), [&] { ++clicks; });
    // The token is copied out of the block because it is asked again after the scope has ended.
    token = scope.token();
    button.clicked();
    EXPECT_TRUE(static_cast<bool>(token));
  }
  button.clicked();
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(static_cast<bool>(token));
}

TEST(NamedTest, GivesAManagedWidgetItsKey) {
  Gtk::Box box;
  auto* b = ui::named<Gtk::Button>("saveButton", "Save");
  box.add(*b);
  EXPECT_EQ(&ui::test::find<Gtk::Button>(box, "saveButton"), b);
  EXPECT_THROW(ui::test::find<Gtk::Button>(box, "missing"), std::runtime_error);
}

}  // namespace
