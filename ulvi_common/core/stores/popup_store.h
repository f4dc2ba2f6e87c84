#pragma once

#include <string>

#include "base/async/scheduler.h"
#include "base/rx/observable.h"
#include "ulvi_common/core/stores/tevra_popup_type.h"

namespace ulvi {

// The popup banner of one screen: its message (empty: no popup) and type, dismissed automatically
// after the type's delay. Each screen gets its own store.
class PopupStore {
 public:
  explicit PopupStore(base::async::Scheduler& scheduler = base::async::Scheduler::current());
  ~PopupStore() { dispose(); }
  PopupStore(const PopupStore&) = delete;
  PopupStore& operator=(const PopupStore&) = delete;

  // Tracked reads.
  const std::string& message() const { return message_.get(); }
  TevraPopupType type() const { return type_.get(); }
  // Whether the message is a text already translated (one that carries values) rather than a key.
  bool messageIsText() const { return text_.get(); }

  // Action: replaces the popup shown (message and type change together) and restarts the delay.
  void showPopup(std::string message, TevraPopupType type);
  void showError(std::string message) { showPopup(std::move(message), TevraPopupType::error); }
  void showSuccess(std::string message) { showPopup(std::move(message), TevraPopupType::success); }
  void showInfo(std::string message) { showPopup(std::move(message), TevraPopupType::info); }
  // An error whose text is already in the interface language.
  void showErrorText(std::string text);
  // Action: hides the popup and stops its timer.
  void reset();
  // Stops the timer and leaves the fields as they are.
  void dispose() { timer_.cancel(); }

  std::string toString() const;

 private:
  base::async::Scheduler* scheduler_;
  base::rx::Observable<std::string> message_;
  base::rx::Observable<TevraPopupType> type_;
  base::rx::Observable<bool> text_;
  base::async::TimerHandle timer_;
};

}  // namespace ulvi
