#pragma once

#include <gtkmm/overlay.h>

#include <any>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>

#include "base/async/scheduler.h"
#include "base/async/task.h"
#include "ulvi_common/core/extensions/modal_window_size.h"

namespace ulvi {
class PopupStore;
}

namespace ui {

class PanelController;
class OverlayHost;

// The style class of a field that must not take the focus by itself when its window opens (it opens a list when
// it gains the focus): the window's first field is then the next one.
inline constexpr const char* kNoInitialFocus = "no-initial-focus";

// Where a dialog stands. `general` is the middle of the right edge unless an alignment is given.
struct DialogOptions {
  ulvi::DialogPlacement placement = ulvi::DialogPlacement::general;
  std::optional<double> width;         // wins over the computed width
  std::optional<double> borderRadius;  // none: the placement's default
  std::string barrierLabel = "TevraDialog";
  // Slides in from one full width to the right of its place, linearly over kSlideDuration, and out the same
  // way after it closed.
  bool slide = false;
  // Centred at the size its content asks for, never larger than a centred window of the placement (a
  // question or a notice, not a panel).
  bool fitContent = false;
  // Escape closes it with no result when its content set no pop-attempt handler (a question cancelled, a panel
  // closed as by its ✕); false for a dialog that must be answered.
  bool escapeCloses = true;
};

// What a dialog's content gets to close its dialog with a result. Copies share one dialog; after the
// dialog closed (or its host went), close does nothing.
class DialogHandle {
 public:
  struct State;
  DialogHandle() = default;
  explicit DialogHandle(std::weak_ptr<State> state) : state_(std::move(state)) {}
  void close(std::any result = {}) const;
  bool isOpen() const;
  // What Escape does while this dialog is the top one (a pop attempt); without a handler Escape closes the
  // dialog with no result (unless its options say otherwise). A form that asks before its changes are lost
  // sets one. The content sets it while it is built and guards it against its own end.
  void onPopAttempt(std::function<void()> handler) const;
  // What a screen reader announces the dialog as: its visible title (until then, its barrier label).
  void setTitle(const std::string& title) const;

 private:
  std::weak_ptr<State> state_;
};

using DialogBuilder = std::function<std::unique_ptr<Gtk::Widget>(DialogHandle)>;

// What closes a full-window layer. Copies share one layer; after it closed (or its host went), close does
// nothing.
class LayerHandle {
 public:
  struct State;
  LayerHandle() = default;
  explicit LayerHandle(std::weak_ptr<State> state) : state_(std::move(state)) {}
  void close() const;
  bool isOpen() const;

 private:
  std::weak_ptr<State> state_;
};

// A bottom sheet's sizes, as shares of the height left above the on-screen keyboard.
struct BottomSheetOptions {
  double initialFraction = 0.7;
  double minFraction = 0.5;
  double maxFraction = 0.95;
  // The on-screen keyboard's height while it shows, read in a reaction (the sheet follows it); none: 0.
  std::function<double()> keyboardHeight;
  std::function<void()> onClosed;
};

// info: the blue of a notice (where a saved file went).
enum class SnackBarKind { success, error, neutral, warning, info };

// The root overlay of the window: the page in the middle and, above it, modal dialogs on a barrier,
// toasts in the top-right corner, snack bars at the bottom and popup banners. Dialogs count in the panel
// controller from the moment they open until their answer arrives. Timers run on the scheduler.
class OverlayHost final : public Gtk::Overlay {
 public:
  static constexpr base::async::Millis kToastShowDelay{16};
  static constexpr base::async::Millis kToastDuration{3000};
  static constexpr base::async::Millis kToastFade{200};
  static constexpr base::async::Millis kSnackBarDuration{4000};
  static constexpr base::async::Millis kSlideDuration{300};

  explicit OverlayHost(PanelController& panel, base::async::Scheduler& scheduler = base::async::Scheduler::current());
  // Open dialogs are answered with none (their awaiters resume) and counted out.
  ~OverlayHost() override;

  // The host `widget` is inside, or null.
  static OverlayHost* of(Gtk::Widget& widget);

  // The page shown under the overlays (owned; the previous one is destroyed).
  void setContent(std::unique_ptr<Gtk::Widget> page);
  Gtk::Widget* content() const { return content_.get(); }

  // Opens a modal dialog built by `build`; the task ends with what the content closes it with (an empty
  // any when it was closed without a result). A click on the barrier does not close it.
  base::async::Task<std::any> openDialog(DialogBuilder build, DialogOptions options);
  // A full-window layer above what is open now (the page and its dialogs stay under it) that takes every
  // input over the window: a page pushed over the page. `onClosed` runs once it is gone (also when the host
  // goes first). Dialogs opened later stand above it.
  LayerHandle addLayer(std::unique_ptr<Gtk::Widget> layer, std::function<void()> onClosed = {});
  int layerCount() const { return static_cast<int>(layers_.size()); }
  // A modal panel along the bottom edge on a transparent barrier (a layer): a grab handle that drags it
  // between the options' shares, then what `build` makes, which scrolls inside. A press on the barrier or
  // a drag well below the lowest share closes it. Named "bottomSheet" (panel) and "bottomSheetBarrier".
  LayerHandle openBottomSheet(std::function<std::unique_ptr<Gtk::Widget>(LayerHandle)> build,
                              BottomSheetOptions options = {});
  // Answers every open dialog with none (a navigation closes them).
  void closeAllDialogs();
  // What stands over the page without being a dialog (a menu, a drawer): while the returned holder lives,
  // an Escape with no dialog open runs `close`, the newest holder's first. Drop the holder when it closes.
  [[nodiscard]] std::shared_ptr<void> closeOnEscape(std::function<void()> close);
  // Runs the top open dialog's pop-attempt handler, else closes it with none when Escape may; false when no
  // dialog is open or the top one stays. An Escape that nothing in the window took comes here.
  bool attemptPop();
  int dialogCount() const { return static_cast<int>(dialogs_.size()); }
  // The barrier and frame of the `index`-th open dialog (0: the lowest), for tests and the gallery.
  Gtk::Widget* dialogBarrier(int index) const;
  Gtk::Widget* dialogFrame(int index) const;

  // A toast with the text of `messageKey`: visible after 16 ms, fading at 3 s, gone at 3.2 s; the newest on
  // top. It takes no input. It stands at the top right unless a control a person can press lies there (a
  // panel's close mark, the page's action): then beside the open window, or at the first place near the top
  // right that covers none.
  void showToast(const std::string& messageKey, bool success = true);
  int toastCount() const { return static_cast<int>(toasts_.size()); }

  // A snack bar at the bottom for `duration` (4 s unless told); a new one replaces the one shown.
  void showSnackBar(const std::string& messageKey, SnackBarKind kind, base::async::Millis duration = kSnackBarDuration);
  // The same with a text already translated (a message that carries values).
  void showSnackBarText(const std::string& text, SnackBarKind kind, base::async::Millis duration = kSnackBarDuration);
  Gtk::Widget* snackBar() const { return snackBar_.get(); }

  // The popup banner of `store` over the page, near the top right, while its message is not empty; placed as a
  // toast is, clear of the controls a person can press.
  void addPopup(ulvi::PopupStore& store);

  PanelController& panel() const { return panel_; }
  base::async::Scheduler& scheduler() const { return scheduler_; }

 private:
  friend class DialogHandle;
  friend class LayerHandle;
  struct Dialog;
  struct Layer;
  struct Leaving;
  struct Guard;
  struct Toast;
  // `clearOfButton`: the layer ends above the floating button's strip (a bottom sheet keeps it itself).
  LayerHandle addLayer(std::unique_ptr<Gtk::Widget> layer, std::function<void()> onClosed, bool clearOfButton);
  bool placeChild(Gtk::Widget* child, Gdk::Rectangle& rect);
  // A toast (or a popup banner) at its corner, or the first place near it that covers no control a person can
  // press now.
  void placeToast(Gtk::Widget& toast, Gdk::Rectangle& rect);
  // The frame of the open dialog or layer on top (the last opened), or null: what keeps the focus.
  Gtk::Widget* topModal() const;
  void finishDialog(Dialog* dialog, std::any result);
  void finishLayer(Layer* layer);
  // Over the closed window's place for a moment after it closed: takes the presses that still aim at it (the
  // second press of a double click on its close mark, a press on it while it slides out), so none reaches
  // what lay under it (the top bar's profile button, the closing panel's Delete).
  void guardAfterClose(Gtk::Widget& frame, bool slid);
  // Moves `offset` (a share of the frame's width to the right of its place) from 1 to 0 (in) or 0 to 1,
  // one frame at a time on the scheduler, then calls `done`.
  void slide(double& offset, base::async::TimerHandle& animation, bool in, std::function<void()> done);

  PanelController& panel_;
  base::async::Scheduler& scheduler_;
  std::unique_ptr<Gtk::Widget> content_;
  std::list<std::unique_ptr<Dialog>> dialogs_;
  std::list<std::unique_ptr<Layer>> layers_;
  std::list<std::unique_ptr<Leaving>> leaving_;  // closed side windows sliding out
  std::list<std::unique_ptr<Guard>> guards_;
  std::list<std::unique_ptr<Toast>> toasts_;
  std::unique_ptr<Gtk::Widget> snackBar_;
  base::async::TimerHandle snackBarTimer_;
  std::list<std::unique_ptr<Gtk::Widget>> popups_;
  std::vector<base::async::TimerHandle> pending_;
  sigc::connection escape_;  // on the toplevel window, once the host is inside one
  std::vector<std::weak_ptr<std::function<void()>>> escapeClosers_;
  std::uint64_t opened_ = 0;  // dialogs and layers opened so far: their order
};

// The place of `floating`, a child laid over `overlay` (a toast, a popup banner): its own corner (by its alignment,
// its margins inside) unless a control a person can press lies there, else beside `pressable` when it is narrower
// than the overlay, else the first place down the right edge, the middle, then the left edge that covers none. A
// message never lies over the button a person just pressed (a panel's close mark, the page's Invite).
// `pressable`: what takes presses now (an open modal window); null: every other child of the overlay.
bool placeClearOfControls(Gtk::Overlay& overlay, Gtk::Widget& floating, Gdk::Rectangle& rect, Gtk::Widget* pressable);
// Places `floating` so (placeClearOfControls) on whatever overlay it is laid over from now on.
void keepClearOfControls(Gtk::Widget& floating);

// Runs `fn` once the next frame has been drawn (one frame's time on the scheduler, so tests drive it).
base::async::TimerHandle afterNextFrame(base::async::Scheduler& scheduler, std::function<void()> fn);

// showOverlayToast: a toast on the root overlay of `context`; nothing when there is none.
void showOverlayToast(Gtk::Widget& context, const std::string& messageKey, bool success = true);

}  // namespace ui
