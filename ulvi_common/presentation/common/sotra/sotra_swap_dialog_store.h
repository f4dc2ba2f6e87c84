#pragma once

// The swap dialog's state: form (serial typed, checked by the server as it is typed) → report (the server's
// step report of the swap). It moves to the report once the swap has answered, whatever the answer, and never
// back.
//
// Typing waits kResolveDebounce on the scheduler before it asks the server, and an answer is kept only while
// the field still holds the text it was asked for: a late answer for an older text neither shows nor enables
// confirm. Confirm sends the trimmed text the answer was for.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/async/scheduler.h"
#include "base/async/task.h"
#include "base/rx/observable.h"
#include "ulvi_common/presentation/common/sotra/sotra_api.h"

namespace ulvi::sotra {

class SotraSwapDialogStore : public std::enable_shared_from_this<SotraSwapDialogStore> {
 public:
  static constexpr base::async::Millis kResolveDebounce{300};

  // `api` null: a SotraApi of its own on the locator's services.
  static std::shared_ptr<SotraSwapDialogStore> create(
      std::string roomOid, std::shared_ptr<const SotraApi> api = nullptr,
      base::async::Scheduler& scheduler = base::async::Scheduler::current());
  ~SotraSwapDialogStore();
  SotraSwapDialogStore(const SotraSwapDialogStore&) = delete;
  SotraSwapDialogStore& operator=(const SotraSwapDialogStore&) = delete;

  // ---- tracked reads ----
  const std::string& serialText() const { return serialText_.get(); }
  // The last answer kept for the current text, or none.
  const std::optional<SotraResolveResult>& resolved() const { return resolved_.get(); }
  bool verifying() const { return verifying_.get(); }
  bool submitting() const { return submitting_.get(); }
  const std::optional<SotraSwapResult>& result() const { return result_.get(); }
  bool canConfirm() const;
  // What the dialog closes with from its report: true unless the swap's overall is "error".
  bool closeValue() const;

  // ---- actions ----
  // Every change of the serial field, with the whole text.
  void onSerial(std::string text);
  // Sends the swap for the text the valid answer was for; nothing when confirm is not enabled.
  base::async::Task<void> submit();
  // The dialog went: answers still on their way change nothing.
  void dispose();

 private:
  SotraSwapDialogStore(std::string roomOid, std::shared_ptr<const SotraApi> api, base::async::Scheduler& scheduler);
  base::async::Task<void> resolveNow(std::string trimmed);

  std::string roomOid_;
  std::shared_ptr<const SotraApi> api_;
  base::async::Scheduler& scheduler_;
  base::async::TimerHandle debounce_;
  bool disposed_ = false;

  base::rx::Observable<std::string> serialText_{std::string(), "_SotraSwapDialogState.serial"};
  base::rx::Observable<std::optional<SotraResolveResult>> resolved_{std::nullopt, "_SotraSwapDialogState.resolved"};
  base::rx::Observable<bool> verifying_{false, "_SotraSwapDialogState.verifying"};
  base::rx::Observable<bool> submitting_{false, "_SotraSwapDialogState.submitting"};
  base::rx::Observable<std::optional<SotraSwapResult>> result_{std::nullopt, "_SotraSwapDialogState.result"};
};

// The text with the blanks around it removed.
std::string trimSerial(const std::string& text);

// The translation key of a refusal reason: the four known codes, else "sotra.reason.invalid".
std::string sotraReasonLabel(const std::optional<std::string>& reason);
// The translation key of one of the four known refusal codes, else none. A report step's detail that is such a
// code ("not_found") reads as its label, not as the code.
std::optional<std::string> sotraKnownReasonLabel(std::string_view code);

}  // namespace ulvi::sotra
