/*
 * Shows one popup at a time and hides it by timer: showPopup() fills the cells and schedules
 * reset(), which empties them.
 */
#include "ulvi_common/core/stores/popup_store.h"

#include "base/rx/batch.h"
#include "ulvi_common/utils/debug_dump.h"

namespace ulvi {

PopupStore::PopupStore(base::async::Scheduler& scheduler)
    : scheduler_(&scheduler),
      message_(std::string(), "PopupStore.message"),
      type_(TevraPopupType::info, "PopupStore.type"),
      text_(false, "PopupStore.messageIsText") {}

void PopupStore::showPopup(std::string message, TevraPopupType type) {
  base::rx::action("PopupStore.showPopup", [&] {
    // Cancels the previous popup's timer, which would otherwise hide the new one early, and clears
    // text_ so that the message counts as a key again.
    reset();
    message_.set(std::move(message));
    type_.set(type);
    // The handle cancels on destruction: a destroyed store is never reset by a late timer.
    timer_ = scheduler_->after(dismissalDelay(type), [this] { reset(); });
  });
}

void PopupStore::showErrorText(std::string text) {
  base::rx::action("PopupStore.showErrorText", [&] {
    showPopup(std::move(text), TevraPopupType::error);
    // Must follow showPopup(), whose reset() clears the flag; the outer action groups both
    // changes.
    text_.set(true);
  });
}

void PopupStore::reset() {
  base::rx::action("PopupStore.reset", [&] {
    timer_.cancel();
    message_.set(std::string());
    type_.set(TevraPopupType::info);
    text_.set(false);
  });
}

std::string PopupStore::toString() const {
  return DebugDump::lines().add("message", message_.peek()).line("type", ulvi::toString(type_.peek())).text();
}

}  // namespace ulvi
