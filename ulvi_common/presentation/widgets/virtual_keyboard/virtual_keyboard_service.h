#pragma once

// The one controller of the on-screen keyboard: which field the keys edit, whether the panel shows, the
// layout, the panel's place and size (kept in the preferences), the hide timer and the callbacks for Enter
// and for text changes. No widget here: fields reach it through VirtualKeyboardTarget.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/scheduler.h"
#include "base/rx/observable.h"
#include "ulvi_common/presentation/widgets/virtual_keyboard/virtual_keyboard_keys.h"

namespace base::sys {
class ProcessRunner;
}

namespace ulvi {

class SharedPreferenceHelper;

// A field the keyboard edits. The field owns it; the keyboard only holds it weakly, so a field that went
// detaches the keyboard instead of being written to.
class VirtualKeyboardTarget {
 public:
  virtual ~VirtualKeyboardTarget() = default;
  virtual VirtualKeyboardText value() const = 0;
  virtual void setValue(const VirtualKeyboardText& value) = 0;
};

class VirtualKeyboardService;

// One screen's hold on the Enter key. Dropping it (or reset) gives Enter back to whoever held it before,
// wherever this one sits in the stack, so a page that closes never leaves the page below with a dead key.
class VirtualKeyboardSubmitToken {
 public:
  VirtualKeyboardSubmitToken() = default;
  VirtualKeyboardSubmitToken(VirtualKeyboardSubmitToken&& other) noexcept : id_(other.id_) { other.id_ = 0; }
  VirtualKeyboardSubmitToken& operator=(VirtualKeyboardSubmitToken&& other) noexcept;
  VirtualKeyboardSubmitToken(const VirtualKeyboardSubmitToken&) = delete;
  VirtualKeyboardSubmitToken& operator=(const VirtualKeyboardSubmitToken&) = delete;
  ~VirtualKeyboardSubmitToken() { reset(); }
  void reset();
  bool active() const { return id_ != 0; }

 private:
  friend class VirtualKeyboardService;
  explicit VirtualKeyboardSubmitToken(std::uint64_t id) : id_(id) {}
  std::uint64_t id_ = 0;
};

class VirtualKeyboardService {
 public:
  struct Point {
    double left = 0;
    double top = 0;
    bool operator==(const Point&) const = default;
  };
  struct Size {
    double width = 0;
    double height = 0;
    bool operator==(const Size&) const = default;
  };

  static constexpr const char* kPositionX = "virtual_keyboard_position_x";
  static constexpr const char* kPositionY = "virtual_keyboard_position_y";
  static constexpr const char* kSizeWidth = "virtual_keyboard_size_width";
  static constexpr const char* kSizeHeight = "virtual_keyboard_size_height";
  static constexpr const char* kLayout = "virtual_keyboard_layout";
  static constexpr base::async::Millis kHideDelay{2000};
  // The resize bounds of the panel; a stored size outside them is brought back inside.
  static constexpr Size kMinSize{300, 200};
  static constexpr Size kMaxSize{1200, 600};

  // The panel's size after a resize drag step of (dx, dy): the width stays twice the height, within the
  // bounds.
  static Size resized(Size size, double dx, double dy);

  // Created on first use, never destroyed.
  static VirtualKeyboardService& instance();

  // Where settings are read and written, and what runs `sync` after a save. Without preferences, loading
  // counts as failed (the defaults apply) and nothing is saved.
  void configure(std::shared_ptr<SharedPreferenceHelper> preferences,
                 std::shared_ptr<base::sys::ProcessRunner> processes);
  // Back to the state of a fresh process (tests).
  static void resetForTesting();

  // Tracked: each notification changes the revision.
  int revision() const { return revision_.get(); }
  bool isVisible() const;
  VirtualKeyboardLayout currentLayout() const;
  VirtualKeyboardLayout savedLayout() const { return savedLayout_; }
  Point position() const { return position_; }
  Size size() const { return size_; }
  bool settingsLoaded() const { return settingsLoaded_; }
  // The field the keys edit; null when none or when it is gone.
  std::shared_ptr<VirtualKeyboardTarget> target() const { return target_.lock(); }
  bool hideTimerPending() const { return hideTimer_.active(); }

  void showKeyboard(const std::shared_ptr<VirtualKeyboardTarget>& target,
                    std::optional<VirtualKeyboardLayout> desiredLayout = std::nullopt);
  void hideKeyboard();
  // Hides the keyboard when `target` is what it edits (the field is going away).
  void detach(const VirtualKeyboardTarget* target);
  void startHideTimer();
  void cancelHideTimer();

  // Stores and persists; the position does not notify, size and layout do.
  void updatePosition(Point position);
  void updateSize(Size size);
  void updateLayout(VirtualKeyboardLayout layout);
  // Reads the persisted settings once per process.
  void loadSettings();

  // Enter: the action of the latest holder still registered.
  VirtualKeyboardSubmitToken setOnSubmit(std::function<void()> action);
  bool hasSubmit() const { return !submitStack_.empty(); }
  void submitForm();
  // What edits are reported to; only its owner clears it.
  void setOnTextChanged(const void* owner, std::function<void(const std::string&)> handler);
  void clearOnTextChanged(const void* owner);
  void notifyTextChanged(const std::string& text);

  // Applies a pressed key's text to the modes and the target field. Without a field nothing happens, mode
  // keys included; a field that went hides the keyboard.
  VirtualKeyboardOutcome pressKey(const std::string& keyText, VirtualKeyboardModes& modes);

 private:
  friend class VirtualKeyboardSubmitToken;
  VirtualKeyboardService() = default;
  void notify();
  void clearSubmit(std::uint64_t id);
  void scheduleSave(bool position, bool size, bool layout);
  void save();

  base::rx::Observable<int> revision_{0, "VirtualKeyboardService.revision"};
  bool isVisible_ = false;
  std::weak_ptr<VirtualKeyboardTarget> target_;
  bool hadTarget_ = false;
  base::async::TimerHandle hideTimer_;
  bool settingsLoaded_ = false;
  Point position_{100, 100};
  Size size_{625, 312};
  VirtualKeyboardLayout currentLayout_ = VirtualKeyboardLayout::qwerty;
  VirtualKeyboardLayout savedLayout_ = VirtualKeyboardLayout::qwerty;

  struct Submit {
    std::uint64_t id;
    std::function<void()> action;
  };
  std::vector<Submit> submitStack_;
  const void* textChangedOwner_ = nullptr;
  std::function<void(const std::string&)> onTextChanged_;

  std::shared_ptr<SharedPreferenceHelper> preferences_;
  std::shared_ptr<base::sys::ProcessRunner> processes_;
  base::async::TimerHandle saveHandle_;
  bool dirtyPosition_ = false, dirtySize_ = false, dirtyLayout_ = false;
};

}  // namespace ulvi
