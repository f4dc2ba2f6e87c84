#include "ulvi_common/presentation/common/sotra/sotra_swap_dialog_store.h"

#include <utility>

#include "base/rx/batch.h"

namespace ulvi::sotra {

std::string trimSerial(const std::string& text) {
  const auto blank = " \t\r\n\f\v";
  const auto first = text.find_first_not_of(blank);
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(blank);
  return text.substr(first, last - first + 1);
}

std::optional<std::string> sotraKnownReasonLabel(std::string_view code) {
  for (const char* known : {"not_found", "not_a_sensor", "not_in_stock", "empty"})
    if (code == known) return "sotra.reason." + std::string(code);
  return std::nullopt;
}

std::string sotraReasonLabel(const std::optional<std::string>& reason) {
  if (!reason) return "sotra.reason.invalid";
  return sotraKnownReasonLabel(*reason).value_or("sotra.reason.invalid");
}

std::shared_ptr<SotraSwapDialogStore> SotraSwapDialogStore::create(std::string roomOid,
                                                                   std::shared_ptr<const SotraApi> api,
                                                                   base::async::Scheduler& scheduler) {
  if (!api) api = std::make_shared<SotraApi>();
  return std::shared_ptr<SotraSwapDialogStore>(new SotraSwapDialogStore(std::move(roomOid), std::move(api), scheduler));
}

SotraSwapDialogStore::SotraSwapDialogStore(std::string roomOid, std::shared_ptr<const SotraApi> api,
                                           base::async::Scheduler& scheduler)
    : roomOid_(std::move(roomOid)), api_(std::move(api)), scheduler_(scheduler) {}

SotraSwapDialogStore::~SotraSwapDialogStore() = default;

bool SotraSwapDialogStore::canConfirm() const {
  const auto& answer = resolved_.get();
  return answer && answer->valid && !submitting_.get() && !result_.get();
}

bool SotraSwapDialogStore::closeValue() const {
  const auto& r = result_.get();
  return r && r->overall != "error";
}

void SotraSwapDialogStore::onSerial(std::string text) {
  if (disposed_ || result_.peek()) return;
  const std::string trimmed = trimSerial(text);
  debounce_.cancel();
  base::rx::action("_SotraSwapDialogState._onSerial", [&] {
    serialText_.set(std::move(text));
    // An answer for another text says nothing about this one.
    if (resolved_.peek() && resolved_.peek()->serial != trimmed) resolved_.set(std::nullopt);
    verifying_.set(!trimmed.empty() && !resolved_.peek());
  });
  if (trimmed.empty() || resolved_.peek()) return;  // blanks added around the text already answered
  std::weak_ptr<SotraSwapDialogStore> weak = weak_from_this();
  debounce_ = scheduler_.after(kResolveDebounce, [weak, trimmed] {
    if (auto self = weak.lock()) self->resolveNow(trimmed).detach();
  });
}

base::async::Task<void> SotraSwapDialogStore::resolveNow(std::string trimmed) {
  auto self = shared_from_this();
  auto answer = co_await api_->resolve(trimmed);
  if (disposed_ || trimSerial(serialText_.peek()) != trimmed) co_return;  // the field moved on meanwhile
  // Kept under the text asked for, so a server that spells the serial otherwise still matches the field.
  answer.serial = trimmed;
  base::rx::action("_SotraSwapDialogState._onResolved", [&] {
    resolved_.set(std::move(answer));
    verifying_.set(false);
  });
}

base::async::Task<void> SotraSwapDialogStore::submit() {
  if (disposed_ || !canConfirm()) co_return;
  auto self = shared_from_this();
  const std::string serial = resolved_.peek()->serial;
  submitting_.set(true);
  auto result = co_await api_->swap(roomOid_, serial);
  if (disposed_) co_return;
  base::rx::action("_SotraSwapDialogState._submit", [&] {
    result_.set(std::move(result));
    submitting_.set(false);
  });
}

void SotraSwapDialogStore::dispose() {
  disposed_ = true;
  debounce_.cancel();
}

}  // namespace ulvi::sotra
