#include "ulvi_common/presentation/ui/observer.h"

#include "base/rx/reaction.h"
#include "ulvi_common/presentation/ui/let_go_later.h"

namespace ui {

Observer::Observer(Builder builder) : Gtk::Box(Gtk::ORIENTATION_VERTICAL), builder_(std::move(builder)) {
  // The builder runs tracked, so what it reads is what the rebuild follows; reactions the new child sets
  // up track their own reads.
  disposer_ = base::rx::autorun([this] { install(builder_ ? builder_() : nullptr); }, {.name = "ui::Observer"});
  onStop(*this, [this] { disposer_ = {}; });  // its child says how it stops itself
}

Observer::Observer(Updater updater) : Gtk::Box(Gtk::ORIENTATION_VERTICAL), updater_(std::move(updater)) {
  disposer_ = base::rx::autorun(
      [this] {
        auto next = updater_ ? updater_(child_.get()) : nullptr;
        if (next || !child_) {
          install(std::move(next));
        } else {
          ++builds_;  // brought up to date in place
        }
      },
      {.name = "ui::Observer"});
  onStop(*this, [this] { disposer_ = {}; });
}

Observer::~Observer() {
  disposer_ = {};
  child_.reset();
}

void Observer::install(std::unique_ptr<Gtk::Widget> next) {
  ++builds_;
  child_ = std::move(next);  // the old child leaves its parent as it is destroyed
  if (child_) {
    pack_start(*child_, Gtk::PACK_EXPAND_WIDGET);
    child_->show_all();
  }
}

}  // namespace ui
