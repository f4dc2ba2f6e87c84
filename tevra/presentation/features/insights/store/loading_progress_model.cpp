/*
 * Turns raw sync counts into ready-to-show progress text and detects a burst of taps. The chip's
 * fraction, percent, done flag and text all come from a single progress value, so they are
 * computed in that order. The tooltip lines join two key/value lists by base URL and round with
 * the same helper as the chip. The tap counter depends on its scheduler, since nothing happens
 * until the timer fires.
 */
#include "tevra/presentation/features/insights/store/loading_progress_model.h"

#include <algorithm>
#include <cmath>

#include "ulvi_common/api/whoami_probe.h"
#include "ulvi_common/core/localization/localization_extension.h"

namespace tevra::insights {
namespace {

std::string replaced(std::string text, std::string_view token, const std::string& value) {
  // The search resumes behind the inserted value, so a value that itself contains the token is not
  // expanded again.
  for (auto at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size()))
    text.replace(at, token.size(), value);
  return text;
}

int percentOf(double share) { return static_cast<int>(std::lround(share * 100)); }

}  // namespace

LoadingProgressModel LoadingProgressModel::of(const LoadingProgressInput& in) {
  LoadingProgressModel m;
  if (in.expected > 0)
    m.progress = std::clamp(static_cast<double>(in.received) / static_cast<double>(in.expected), 0.0, 1.0);
  else
    m.progress = std::clamp(in.globalProgress, 0.0, 1.0);
  m.percent = percentOf(m.progress);
  // Tested on the unrounded fraction: 299 of 300 rounds to 100% but is not done, so the text stays
  // "299/300 (100%)".
  m.done = m.progress >= 1.0;
  if (m.done) {
    m.text = replaced(ulvi::tr("tevra.events_loaded"), "{0}", std::to_string(in.listed));
  } else if (in.expected == -1) {
    m.text = ulvi::tr("common.counting");
  } else if (in.expected <= 0) {
    m.text = replaced(replaced(ulvi::tr("tevra.events_received"), "{0}", std::to_string(in.received)), "{1}",
                      std::to_string(m.percent) + "%");
  } else {
    m.text = std::to_string(std::min(in.received, in.expected)) + "/" + std::to_string(in.expected) + " (" +
             std::to_string(m.percent) + "%)";
  }
  return m;
}

std::string SourceProgress::text() const {
  return label + ": " + std::to_string(received) + "/" + std::to_string(expected) + " (" + std::to_string(percent) +
         "%)";
}

std::string backendName(const std::string& baseUrl, const std::vector<ulvi::api::WhoamiBackend>& backends) {
  for (const auto& b : backends)
    if (!b.baseUrl.empty() && b.baseUrl == baseUrl) return b.label;
  return baseUrl;
}

std::vector<SourceProgress> sourceProgress(const std::vector<std::pair<std::string, std::int64_t>>& expected,
                                           const std::vector<std::pair<std::string, std::int64_t>>& received,
                                           const std::vector<ulvi::api::WhoamiBackend>& backends) {
  std::vector<SourceProgress> out;
  for (const auto& [key, total] : expected) {
    SourceProgress p;
    p.label = backendName(key, backends);
    p.expected = total;
    // A server without a received count keeps 0; if a key occurs twice, the last one counts.
    for (const auto& [k, n] : received)
      if (k == key) p.received = n;
    p.percent = total > 0 ? percentOf(static_cast<double>(p.received) / static_cast<double>(total)) : 0;
    out.push_back(std::move(p));
  }
  return out;
}

TapZone::TapZone(std::function<void()> trigger, base::async::Scheduler& scheduler)
    : trigger_(std::move(trigger)), scheduler_(scheduler) {}

void TapZone::tap() {
  ++count_;
  // The trigger runs 450 ms after the last tap, not on the third: taps at 0, 400 and 800 ms fire
  // it at 1250 ms.
  timer_ = scheduler_.after(kWindow, [this] {
    const int taps = count_;
    count_ = 0;
    if (taps >= kTaps && trigger_) trigger_();
  });
}

}  // namespace tevra::insights
