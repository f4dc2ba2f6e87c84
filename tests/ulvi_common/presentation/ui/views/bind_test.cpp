/*
 * Checks the helpers that tie widget properties to observables. The store's values reach the
 * widgets through getter lambdas, and in the two-way helpers edits come back through setter
 * lambdas that log them before storing them.
 */
#include "ulvi_common/presentation/ui/bind.h"

#include <gtest/gtest.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>

#include <memory>
#include <string>
#include <vector>

#include "base/rx/batch.h"
#include "base/rx/observable.h"

namespace {

TEST(BindTest, OneWayHelpersFollowTheStoreAndStopWithTheScope) {
  base::rx::Observable<std::string> title(std::string("first"));
  base::rx::Observable<bool> invalid(false);
  Gtk::Label label;
  // Held by pointer so that the scope can end in mid-test while the label and the store live on.
  auto scope = std::make_unique<ui::Scope>();
  ui::bind(*scope, label.property_label(), [&] { return Glib::ustring(title.get()); });
  ui::bindClass(*scope, label, "error", [&] { return invalid.get(); });
  EXPECT_EQ(label.get_text(), "first");
  EXPECT_FALSE(label.get_style_context()->has_class("error"));

  title.set("second");
  invalid.set(true);
  EXPECT_EQ(label.get_text(), "second");
  EXPECT_TRUE(label.get_style_context()->has_class("error"));

  scope.reset();  // the view is gone: the store may change without touching the widget
  title.set("third");
  EXPECT_EQ(label.get_text(), "second");
}

TEST(BindTest, TwoWayHelpersReportEditsButNotTheirOwnWrites) {
  base::rx::Observable<std::string> name(std::string("Ada"));
  base::rx::Observable<bool> enabled(false);
  std::vector<std::string> edits;
  std::vector<bool> toggles;
  Gtk::Entry entry;
  Gtk::CheckButton check;
  ui::Scope scope;
  ui::bindText(
      scope, entry, [&] { return name.get(); },
      [&](std::string s) {
        // Logged first, because the move on the next line leaves s without a dependable value.
        edits.push_back(s);
        name.set(std::move(s));
      });
  ui::bindActive(
      scope, check, [&] { return enabled.get(); },
      [&](bool v) {
        toggles.push_back(v);
        enabled.set(v);
      });
  EXPECT_EQ(entry.get_text(), "Ada");
  EXPECT_TRUE(edits.empty()) << "writing the store's value is not an edit";

  name.set("Grace");
  enabled.set(true);
  EXPECT_EQ(entry.get_text(), "Grace");
  EXPECT_TRUE(check.get_active());
  EXPECT_TRUE(edits.empty());
  EXPECT_TRUE(toggles.empty());

  // A change made on the widget itself counts as an edit. The setter stores "Linus", and the
  // store's answer to the entry must not log a second one, so edits holds exactly one element.
  entry.set_text("Linus");  // as a user would
  check.set_active(false);
  EXPECT_EQ(edits, (std::vector<std::string>{"Linus"}));
  EXPECT_EQ(toggles, (std::vector<bool>{false}));
  EXPECT_EQ(name.peek(), "Linus");
}

}  // namespace
