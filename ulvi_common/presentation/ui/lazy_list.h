#pragma once

// A windowed vertical list: entries of a fixed height each (the caller's per entry, or estimates corrected as
// the widgets are built: setMeasureBuilt), laid out on a Gtk::Layout
// inside a scrolled window; widgets exist only for the entries in sight and a margin around them. A scroll
// builds the newly visible entries and drops those that left the window, so a list of tens of thousands of
// entries keeps a few dozen widgets.

#include <gtkmm/layout.h>
#include <gtkmm/scrolledwindow.h>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace ui {

class LazyList final : public Gtk::ScrolledWindow {
 public:
  static constexpr int kMargin = 600;  // px built beyond each edge of the window

  // The widget of one entry, not managed (the list owns it), at the list's width.
  using Builder = std::function<std::unique_ptr<Gtk::Widget>(std::size_t index, int width)>;

  // A widget the list built for an entry that left the window, offered for entry `index`: true when it now
  // shows that entry (it then moves there), false when it cannot (another kind of entry: one is built).
  using Rebinder = std::function<bool(Gtk::Widget& widget, std::size_t index, int width)>;
  static constexpr std::size_t kSpares = 48;  // widgets kept for rebinding at most (a window and its margins)
  // Margin entries built with those in sight at most; more are built after the frame.
  static constexpr std::size_t kBuildAtOnce = 6;
  // Entries built a loop turn after the frame: an events row with its accessible objects takes 4-6 ms in the real
  // program, and six a turn held the loop 22-44 ms each time a list filled its margins.
  static constexpr std::size_t kBuildAfterFrame = 2;
  // Entries in sight built (not rebound) in one turn at most, when their heights are given: the others follow
  // on the next turns, a few at a time (a screen of new rows built at once held the loop 40-60 ms).
  static constexpr std::size_t kBuildInSight = 6;

  explicit LazyList(Builder build);
  ~LazyList() override;

  // New entries (their heights in order); every widget is rebuilt, or rebound with a rebinder (the widgets
  // built offered to the new entries first). The scroll position is kept when it still fits.
  void setEntries(std::vector<int> heights);
  // Rebuilds the widgets in sight (their entries changed, not their heights); with a rebinder, they are rebound
  // where they can be.
  void rebuild();
  // One new entry before `index` (the end at most): the widgets built stay, those after it move down.
  void insert(std::size_t index, int height);
  // The `removed` entries from `first` on replaced by entries of `heights`: the widgets built outside that range
  // stay (those after it move), those inside are rebound (with a rebinder) or built again. A list that changed in
  // one place keeps the rest.
  void replace(std::size_t first, std::size_t removed, std::vector<int> heights);
  // Heights as estimates: each widget built is measured at the list's width and its entry takes that height.
  // Off by default: the heights given are the widgets' heights.
  void setMeasureBuilt(bool on) { measureBuilt_ = on; }
  // Entries' widgets recycled: those that leave the window are offered to the entries that come into it before
  // any is built (a scroll bar dragged shows a page of new entries a frame). Not with setMeasureBuilt.
  void setRebinder(Rebinder rebind) { rebind_ = std::move(rebind); }
  std::size_t size() const { return heights_.size(); }
  std::size_t liveWidgets() const { return live_.size(); }
  std::size_t spareWidgets() const { return spare_.size(); }
  int contentHeight() const { return offsets_.empty() ? 0 : offsets_.back(); }
  // The entry's widget while it is built, else null.
  Gtk::Widget* widgetAt(std::size_t index) const;
  // What holds the built entries (a table's header and rows: the table to a screen reader).
  Gtk::Widget& entries() { return layout_; }
  // After every change of the scroll position: (position, maximum position).
  std::function<void(double, double)> onScrolled;
  // After a change of the list's width, before its widgets are built again (heights may follow a width class).
  std::function<void(int width)> onWidthChanged;

 private:
  void layoutWindow();
  // The entries that lie within `margin` px of the window.
  std::pair<std::size_t, std::size_t> rangeAround(int margin) const;
  // Entry i's widget, rebound or built; false when its measured height moved the entries after it. `built`, if
  // given, is set when a widget was built (none could be rebound).
  bool buildEntry(std::size_t i, int width, bool* built = nullptr);
  // Entry i shown by a spare widget rebound to it (not with setMeasureBuilt); false when none could take it.
  bool rebindEntry(std::size_t i, int width);
  int buildWidth() const;
  // A few of the margins' entries built; true while some are left.
  bool fillMargins();
  void dropAll();
  // The spares beyond the first `count` removed.
  void dropSparesBeyond(std::size_t count);
  // The widget of an entry that left the window: kept for rebinding, or destroyed.
  void release(std::unique_ptr<Gtk::Widget> widget);
  // The same, hidden or not (a widget that may show another entry where it stands, at once).
  void keepOrRemove(std::unique_ptr<Gtk::Widget> widget, bool hide);
  // A spare widget rebound to entry `index`, else null.
  std::unique_ptr<Gtk::Widget> rebound(std::size_t index, int width);
  // offsets_ from entry `from` on, the live widgets from there moved, the layout's height.
  void reflow(std::size_t from);

  Builder build_;
  Gtk::Layout layout_;
  std::vector<int> heights_;
  std::vector<int> offsets_;  // offsets_[i] = top of entry i; back() = total height
  std::map<std::size_t, std::unique_ptr<Gtk::Widget>> live_;
  // Widgets of entries gone from the window, hidden, still in the layout, kept for the next entries.
  std::vector<std::unique_ptr<Gtk::Widget>> spare_;
  Rebinder rebind_;
  int width_ = 0;
  bool measureBuilt_ = false;
  sigc::connection scrolled_;
  sigc::connection resized_;
  sigc::connection filling_;
  std::size_t lastShownFirst_ = SIZE_MAX;  // the first entry in sight at the last layout
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace ui
