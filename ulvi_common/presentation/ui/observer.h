#pragma once

#include <gtkmm/box.h>

#include <functional>
#include <memory>

#include "base/rx/disposer.h"

namespace ui {

// Shows the widget its builder makes, and makes it again whenever an observable value the builder read
// changes. The child is owned here (removing a managed child would not delete it); the old one is
// destroyed as the new one goes in. Keep what it rebuilds small: a row, not a screen.
class Observer final : public Gtk::Box {
 public:
  using Builder = std::function<std::unique_ptr<Gtk::Widget>()>;
  // Is handed the current child (null at first) and either makes a new one or brings the current one up to
  // date itself and returns null to keep it. It runs tracked, as a builder does, and each run counts as a build.
  using Updater = std::function<std::unique_ptr<Gtk::Widget>(Gtk::Widget* current)>;

  explicit Observer(Builder builder);
  explicit Observer(Updater updater);
  ~Observer() override;

  // The current child (null when the builder gave none).
  Gtk::Widget* child() const { return child_.get(); }
  // How many times the child was built.
  int builds() const { return builds_; }

 private:
  void install(std::unique_ptr<Gtk::Widget> next);

  Builder builder_;
  Updater updater_;
  std::unique_ptr<Gtk::Widget> child_;
  int builds_ = 0;
  base::rx::Disposer disposer_;  // last: stops rebuilding before the child goes
};

}  // namespace ui
