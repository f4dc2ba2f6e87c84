#include "tevra/services/bluetooth/auto_apply/bt_auto_apply_prompt_model.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "base/rx/batch.h"
#include "ulvi_common/core/localization/localization_extension.h"

namespace tevra::services::bluetooth {

namespace {

std::string substitute(std::string text, const std::string& placeholder, const std::string& value) {
  for (std::size_t p = text.find(placeholder); p != std::string::npos; p = text.find(placeholder, p + value.size()))
    text.replace(p, placeholder.size(), value);
  return text;
}

}  // namespace

BtAutoApplyPromptModel::BtAutoApplyPromptModel(std::string hostname, std::string customizationName,
                                               std::function<void(bool)> close, base::async::Scheduler& scheduler)
    : hostname_(std::move(hostname)),
      customizationName_(std::move(customizationName)),
      close_(std::move(close)),
      scheduler_(scheduler) {}

BtAutoApplyPromptModel::~BtAutoApplyPromptModel() { dispose(); }

void BtAutoApplyPromptModel::open() {
  if (answered_ || ticker_.active()) return;
  openedAt_ = scheduler_.now();
  ticker_ = scheduler_.every(kTick, [this] { tick(); });
}

void BtAutoApplyPromptModel::dispose() {
  ticker_.cancel();
  answered_ = true;
}

void BtAutoApplyPromptModel::tick() {
  const auto elapsed = std::chrono::duration_cast<base::async::Millis>(scheduler_.now() - openedAt_);
  const double p = std::clamp(static_cast<double>(elapsed.count()) / static_cast<double>(kCountdown.count()), 0.0, 1.0);
  base::rx::runInAction("BtAutoApplyPromptModel.tick", [&] { progress_.set(p); });
  // Without an answer from the installer, the configuration is applied.
  if (p >= 1.0) answer(true);
}

void BtAutoApplyPromptModel::answer(bool apply) {
  if (answered_) return;
  answered_ = true;
  ticker_.cancel();
  auto close = close_;
  if (close) close(apply);
}

int BtAutoApplyPromptModel::secondsLeft() const {
  const double left = (1.0 - progress()) * static_cast<double>(kCountdown.count()) / 1000.0;
  return static_cast<int>(std::ceil(left - 1e-9));
}

std::string BtAutoApplyPromptModel::title() const { return ulvi::tr("sotra.bt_auto_apply.prompt.title"); }

std::string BtAutoApplyPromptModel::body() const {
  return substitute(substitute(ulvi::tr("sotra.bt_auto_apply.prompt.body"), "{host}", hostname_), "{cfg}",
                    customizationName_);
}

std::string BtAutoApplyPromptModel::footer() const { return ulvi::tr("sotra.bt_auto_apply.prompt.footer"); }

std::string BtAutoApplyPromptModel::skipLabel() const { return ulvi::tr("sotra.bt_auto_apply.prompt.skip"); }

std::string BtAutoApplyPromptModel::applyLabel() const {
  return substitute(ulvi::tr("sotra.bt_auto_apply.prompt.apply"), "{n}", std::to_string(secondsLeft()));
}

}  // namespace tevra::services::bluetooth
