#include "ulvi_common/presentation/widgets/virtual_keyboard/virtual_keyboard_service.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/async/task.h"
#include "base/storage/preferences_file.h"
#include "base/sys/process_runner.h"
#include "ulvi_common/data/sharedpref/shared_preference_helper.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi {
namespace {

std::unique_ptr<VirtualKeyboardService>& slot() {
  static std::unique_ptr<VirtualKeyboardService> s;
  return s;
}

// Ids stay unique across test resets, so a token of a former instance never clears a newer entry.
std::uint64_t nextId() {
  static std::uint64_t n = 0;
  return ++n;
}

// `sync` flushes the file-system buffers after a save: a kiosk is often switched off at the plug.
base::async::Task<void> runSync(std::shared_ptr<base::sys::ProcessRunner> processes) {
  try {
    std::vector<std::string> argv{"sync"};
    (void)co_await processes->run(std::move(argv));
  } catch (...) {
    // A failed flush changes nothing for this run: the values are in memory and in the file.
  }
}

double clampTo(double v, double lo, double hi) { return std::clamp(v, lo, hi); }

}  // namespace

VirtualKeyboardSubmitToken& VirtualKeyboardSubmitToken::operator=(VirtualKeyboardSubmitToken&& other) noexcept {
  if (this != &other) {
    reset();
    id_ = other.id_;
    other.id_ = 0;
  }
  return *this;
}

void VirtualKeyboardSubmitToken::reset() {
  if (id_ == 0) return;
  const auto id = std::exchange(id_, 0);
  if (auto& s = slot()) s->clearSubmit(id);
}

VirtualKeyboardService::Size VirtualKeyboardService::resized(Size s, double dx, double dy) {
  const double d = (dx + dy) / 2;
  const double w = clampTo(s.width + d, kMinSize.width, kMaxSize.width);
  const double h = clampTo(s.height + d, kMinSize.height, kMaxSize.height);
  if (w / 2 >= kMinSize.height && w / 2 <= kMaxSize.height) return {w, w / 2};
  return {clampTo(2 * h, kMinSize.width, kMaxSize.width), h};
}

VirtualKeyboardService& VirtualKeyboardService::instance() {
  auto& s = slot();
  if (!s) s.reset(new VirtualKeyboardService());
  return *s;
}

void VirtualKeyboardService::resetForTesting() { slot().reset(); }

void VirtualKeyboardService::configure(std::shared_ptr<SharedPreferenceHelper> preferences,
                                       std::shared_ptr<base::sys::ProcessRunner> processes) {
  preferences_ = std::move(preferences);
  processes_ = std::move(processes);
}

bool VirtualKeyboardService::isVisible() const {
  (void)revision_.get();
  return isVisible_;
}

VirtualKeyboardLayout VirtualKeyboardService::currentLayout() const {
  (void)revision_.get();
  return currentLayout_;
}

void VirtualKeyboardService::notify() { revision_.set(revision_.peek() + 1); }

void VirtualKeyboardService::showKeyboard(const std::shared_ptr<VirtualKeyboardTarget>& target,
                                          std::optional<VirtualKeyboardLayout> desiredLayout) {
  target_ = target;
  hadTarget_ = target != nullptr;
  isVisible_ = true;
  currentLayout_ = desiredLayout.value_or(savedLayout_);
  cancelHideTimer();
  notify();
}

void VirtualKeyboardService::hideKeyboard() {
  isVisible_ = false;
  target_.reset();
  hadTarget_ = false;
  currentLayout_ = savedLayout_;
  cancelHideTimer();
  notify();
}

void VirtualKeyboardService::detach(const VirtualKeyboardTarget* target) {
  if (!isVisible_) return;
  auto current = target_.lock();
  if (current.get() == target || (!current && hadTarget_)) hideKeyboard();
}

void VirtualKeyboardService::startHideTimer() {
  if (!isVisible_) return;
  hideTimer_ = base::async::Scheduler::current().after(kHideDelay, [this] {
    if (isVisible_) hideKeyboard();
  });
}

void VirtualKeyboardService::cancelHideTimer() { hideTimer_ = base::async::TimerHandle(); }

void VirtualKeyboardService::updatePosition(Point position) {
  position_ = position;
  scheduleSave(true, false, false);
}

void VirtualKeyboardService::updateSize(Size size) {
  size_ = size;
  scheduleSave(false, true, false);
  notify();
}

void VirtualKeyboardService::updateLayout(VirtualKeyboardLayout layout) {
  currentLayout_ = layout;
  savedLayout_ = layout == VirtualKeyboardLayout::numeric ? VirtualKeyboardLayout::qwerty : layout;
  scheduleSave(false, false, true);
  notify();
}

void VirtualKeyboardService::loadSettings() {
  if (settingsLoaded_) return;
  settingsLoaded_ = true;
  if (!preferences_) {
    position_ = {100, 100};
    size_ = {625, 312};
    currentLayout_ = savedLayout_ = VirtualKeyboardLayout::qwerty;
    return;
  }
  const auto& prefs = *preferences_->preferences();
  // A value that is no finite number (hand-edited or damaged file) gives the default; a negative place is
  // brought to the edge and a size outside the resize bounds into them, so the panel is never out of reach.
  auto number = [&](const char* key, double fallback) {
    const auto v = prefs.getDouble(key);
    return v && std::isfinite(*v) ? *v : fallback;
  };
  position_ = {std::max(0.0, number(kPositionX, 100)), std::max(0.0, number(kPositionY, 100))};
  double width = number(kSizeWidth, 500);
  double height = number(kSizeHeight, 250);
  if (width <= 0 || height <= 0) width = 500, height = 250;
  size_ = {clampTo(width, kMinSize.width, kMaxSize.width), clampTo(height, kMinSize.height, kMaxSize.height)};
  const auto layout = prefs.getString(kLayout).value_or("qwerty");
  VirtualKeyboardLayout chosen = VirtualKeyboardLayout::qwerty;
  if (layout == "numeric") {
    // The numeric pad is a per-field choice, never a saved one: an old file that holds it loses it.
    try {
      preferences_->preferences()->remove(kLayout);
    } catch (...) {
    }
  } else if (layout == "azerty") {
    chosen = VirtualKeyboardLayout::azerty;
  }
  currentLayout_ = savedLayout_ = chosen;
}

VirtualKeyboardSubmitToken VirtualKeyboardService::setOnSubmit(std::function<void()> action) {
  const auto id = nextId();
  submitStack_.push_back({id, std::move(action)});
  return VirtualKeyboardSubmitToken(id);
}

void VirtualKeyboardService::clearSubmit(std::uint64_t id) {
  std::erase_if(submitStack_, [id](const Submit& s) { return s.id == id; });
}

void VirtualKeyboardService::submitForm() {
  if (submitStack_.empty() || !submitStack_.back().action) return;
  auto action = submitStack_.back().action;  // the action may clear its own registration
  action();
}

void VirtualKeyboardService::setOnTextChanged(const void* owner, std::function<void(const std::string&)> handler) {
  textChangedOwner_ = owner;
  onTextChanged_ = std::move(handler);
}

void VirtualKeyboardService::clearOnTextChanged(const void* owner) {
  if (textChangedOwner_ != owner) return;
  textChangedOwner_ = nullptr;
  onTextChanged_ = nullptr;
}

void VirtualKeyboardService::notifyTextChanged(const std::string& text) {
  if (!onTextChanged_) return;
  auto handler = onTextChanged_;
  handler(text);
}

VirtualKeyboardOutcome VirtualKeyboardService::pressKey(const std::string& keyText, VirtualKeyboardModes& modes) {
  cancelHideTimer();
  auto target = target_.lock();
  if (!target) {
    if (isVisible_ && hadTarget_) hideKeyboard();  // the field went while the keyboard edited it
    return VirtualKeyboardOutcome::none;
  }
  auto field = target->value();
  const auto before = modes;
  const auto outcome = applyVirtualKey(keyText, modes, field);
  switch (outcome) {
    case VirtualKeyboardOutcome::textChanged:
      target->setValue(field);
      notifyTextChanged(field.text);
      break;
    case VirtualKeyboardOutcome::submit:
      submitForm();
      break;
    case VirtualKeyboardOutcome::modeChanged:
      Logger::instance().debug("[VirtualKeyboard] mode " + std::to_string(static_cast<int>(before.state)) + " -> " +
                               std::to_string(static_cast<int>(modes.state)) +
                               (modes.isCapsLockActive ? " (caps lock)" : ""));
      break;
    case VirtualKeyboardOutcome::none:
      break;
  }
  return outcome;
}

void VirtualKeyboardService::scheduleSave(bool position, bool size, bool layout) {
  dirtyPosition_ |= position;
  dirtySize_ |= size;
  dirtyLayout_ |= layout;
  if (!preferences_) return;
  // Written on a later turn, all changes of this one together: a drag's end never waits on the disk.
  if (!saveHandle_.active()) saveHandle_ = base::async::Scheduler::current().post([this] { save(); });
}

void VirtualKeyboardService::save() {
  if (!preferences_) return;
  auto& prefs = *preferences_->preferences();
  try {
    if (dirtyPosition_) {
      prefs.set(kPositionX, position_.left);
      prefs.set(kPositionY, position_.top);
    }
    if (dirtySize_) {
      prefs.set(kSizeWidth, size_.width);
      prefs.set(kSizeHeight, size_.height);
    }
    if (dirtyLayout_) prefs.set(kLayout, savedLayout_ == VirtualKeyboardLayout::azerty ? "azerty" : "qwerty");
  } catch (...) {
    // Not written: the values stay in memory for this run.
  }
  dirtyPosition_ = dirtySize_ = dirtyLayout_ = false;
  if (processes_) runSync(processes_).detach();
}

}  // namespace ulvi
