#include "ulvi_common/presentation/ui/observer.h"

#include <gtest/gtest.h>
#include <gtkmm/label.h>

#include <memory>
#include <string>

#include "base/rx/batch.h"
#include "base/rx/observable.h"
#include "ulvi_common/presentation/ui/bind.h"
#include "ulvi_common/presentation/ui/named.h"

namespace {

// A child with a reaction of its own: it must stop with the child it belongs to.
class CountingRow final : public Gtk::Label {
 public:
  CountingRow(base::rx::Observable<int>& detail, int& reactions) {
    scope_.react([&detail] { return detail.get(); },
                 [this, &reactions](int v) {
                   ++reactions;
                   set_text(std::to_string(v));
                 });
  }

 private:
  ui::Scope scope_;
};

TEST(ObserverTest, RebuildsOnlyWhenWhatTheBuilderReadChanges) {
  base::rx::Observable<std::string> title(std::string("one"));
  base::rx::Observable<int> detail(0);
  base::rx::Observable<int> unrelated(0);
  int reactions = 0;
  ui::Observer observer([&]() -> std::unique_ptr<Gtk::Widget> {
    auto box = std::make_unique<Gtk::Box>();
    box->set_name("row-" + title.get());
    box->pack_start(*Gtk::make_managed<CountingRow>(detail, reactions));
    return box;
  });
  ASSERT_NE(observer.child(), nullptr);
  EXPECT_EQ(observer.child()->get_name(), "row-one");
  EXPECT_EQ(observer.builds(), 1);

  unrelated.set(5);
  detail.set(1);  // read by the child's own reaction, not by the builder
  EXPECT_EQ(observer.builds(), 1);
  EXPECT_EQ(reactions, 2);

  base::rx::runInAction([&] {
    title.set("two");
    title.set("three");
  });
  EXPECT_EQ(observer.builds(), 2);  // once per batch
  EXPECT_EQ(observer.child()->get_name(), "row-three");
  EXPECT_EQ(observer.get_children().size(), 1u);

  // The old row's reaction went with it: one more run, of the new row only.
  reactions = 0;
  detail.set(2);
  EXPECT_EQ(reactions, 1);
}

TEST(ObserverTest, StopsWithItsOwner) {
  base::rx::Observable<int> n(0);
  int builds = 0;
  auto observer = std::make_unique<ui::Observer>([&]() -> std::unique_ptr<Gtk::Widget> {
    ++builds;
    if (n.get() == 0) return nullptr;  // nothing to show yet
    return std::make_unique<Gtk::Label>(std::to_string(n.get()));
  });
  EXPECT_EQ(observer->child(), nullptr);
  n.set(1);
  ASSERT_NE(observer->child(), nullptr);
  observer.reset();
  n.set(2);
  EXPECT_EQ(builds, 2);
}

}  // namespace
