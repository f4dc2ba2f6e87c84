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

  explicit Observer(Builder builder);
  ~Observer() override;

  // The current child (null when the builder gave none).
  Gtk::Widget* child() const { return child_.get(); }
  // How many times the child was built.
  int builds() const { return builds_; }

 private:
  void install(std::unique_ptr<Gtk::Widget> next);

  Builder builder_;
  std::unique_ptr<Gtk::Widget> child_;
  int builds_ = 0;
  base::rx::Disposer disposer_;  // last: stops rebuilding before the child goes
};

}  // namespace ui
