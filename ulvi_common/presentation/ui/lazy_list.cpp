#include "ulvi_common/presentation/ui/lazy_list.h"

#include <glibmm/main.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <iterator>
#include <utility>

#include "ulvi_common/presentation/ui/let_go_later.h"

namespace ui {

LazyList::LazyList(Builder build) : build_(std::move(build)) {
  set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  add(layout_);
  layout_.show();
  scrolled_ = get_vadjustment()->signal_value_changed().connect([this] {
    layoutWindow();
    if (onScrolled) {
      const auto adj = get_vadjustment();
      onScrolled(adj->get_value(), adj->get_upper() - adj->get_page_size());
    }
  });
  resized_ = layout_.signal_size_allocate().connect([this](Gtk::Allocation& a) {
    if (a.get_width() == width_) {
      layoutWindow();
      return;
    }
    width_ = a.get_width();
    // The width class of the entries may change with it: build them again at the new width.
    Glib::signal_idle().connect_once([this, alive = std::weak_ptr<int>(alive_)] {
      if (alive.expired()) return;
      if (onWidthChanged) onWidthChanged(width_);
      dropAll();
      layoutWindow();
    });
  });
}

LazyList::~LazyList() {
  scrolled_.disconnect();
  resized_.disconnect();
  filling_.disconnect();
  alive_.reset();
  // The rows built are let go later where they can be: a page's list of rows destroyed with it held the loop
  // most of the turn the page went.
  for (auto& [i, w] : live_) {
    layout_.remove(*w);
    letGo(std::move(w));
  }
  live_.clear();
  for (auto& w : spare_) {
    layout_.remove(*w);
    letGo(std::move(w));
  }
  spare_.clear();
}

void LazyList::setEntries(std::vector<int> heights) {
  // With a rebinder the widgets built are offered to the new entries first, where they stand: a list whose
  // entries all changed (a search's key) shows its new entries in the widgets it had.
  std::vector<std::unique_ptr<Gtk::Widget>> shown;
  if (rebind_ && !measureBuilt_) {
    // Last first: the spares are taken from the end, so each entry gets the widget that stood where it does.
    for (auto it = live_.rbegin(); it != live_.rend(); ++it) shown.push_back(std::move(it->second));
    live_.clear();
    for (auto& w : spare_) layout_.remove(*w);
    spare_.clear();
    for (auto& w : shown) keepOrRemove(std::move(w), false);
  } else {
    dropAll();
  }
  heights_ = std::move(heights);
  offsets_.assign(heights_.size() + 1, 0);
  for (std::size_t i = 0; i < heights_.size(); ++i) offsets_[i + 1] = offsets_[i] + heights_[i];
  layout_.set_size(1, static_cast<guint>(std::max(1, contentHeight())));
  layoutWindow();
  // The margins' entries too, from the widgets left where they can be (layoutWindow binds those in sight and
  // leaves larger margins to later turns): otherwise the widgets that stood there would go and the same rows be
  // built again after the frame, a search's every key destroying and building a dozen rows.
  if (rebind_ && !measureBuilt_ && !spare_.empty() && !heights_.empty()) {
    const auto [first, last] = rangeAround(kMargin);
    const int width = buildWidth();
    for (std::size_t i = first; i < last && !spare_.empty(); ++i)
      if (!live_.contains(i)) rebindEntry(i, width);
  }
  // Those no new entry took go: hidden, a screen reader would still list what they showed.
  for (auto& w : spare_) layout_.remove(*w);
  spare_.clear();
}

void LazyList::rebuild() {
  // With a rebinder the widgets are offered to the entries again (bound anew, not built: building a screen's
  // rows held the loop tens of milliseconds).
  if (rebind_) {
    const std::size_t spares = spare_.size();
    auto live = std::move(live_);
    live_.clear();
    for (auto& [i, w] : live) release(std::move(w));
    layoutWindow();
    dropSparesBeyond(spares);
  } else {
    dropAll();
    layoutWindow();
  }
}

void LazyList::dropSparesBeyond(std::size_t count) {
  // What was let go and not rebound goes: the widgets of entries that changed would stay in the tree, hidden, for
  // a screen reader to find.
  while (spare_.size() > count) {
    layout_.remove(*spare_.back());
    spare_.pop_back();
  }
}

void LazyList::insert(std::size_t index, int height) {
  index = std::min(index, heights_.size());
  heights_.insert(heights_.begin() + static_cast<std::ptrdiff_t>(index), height);
  offsets_.resize(heights_.size() + 1, 0);
  // The few live widgets at and past `index` take the next key.
  std::map<std::size_t, std::unique_ptr<Gtk::Widget>> shifted;
  for (auto& [i, w] : live_) shifted.emplace(i >= index ? i + 1 : i, std::move(w));
  live_ = std::move(shifted);
  reflow(index);
  layoutWindow();
}

void LazyList::replace(std::size_t first, std::size_t removed, std::vector<int> heights) {
  first = std::min(first, heights_.size());
  removed = std::min(removed, heights_.size() - first);
  const std::size_t end = first + removed;
  const std::size_t spares = spare_.size();
  std::map<std::size_t, std::unique_ptr<Gtk::Widget>> kept;
  for (auto& [i, w] : live_) {
    if (i < first)
      kept.emplace(i, std::move(w));
    else if (i >= end)
      kept.emplace(i - removed + heights.size(), std::move(w));
    else
      release(std::move(w));
  }
  live_ = std::move(kept);
  const auto at = heights_.begin() + static_cast<std::ptrdiff_t>(first);
  heights_.insert(heights_.erase(at, at + static_cast<std::ptrdiff_t>(removed)), heights.begin(), heights.end());
  offsets_.resize(heights_.size() + 1, 0);
  reflow(first);
  layoutWindow();
  dropSparesBeyond(spares);
}

void LazyList::reflow(std::size_t from) {
  for (std::size_t i = from; i < heights_.size(); ++i) offsets_[i + 1] = offsets_[i] + heights_[i];
  for (auto it = live_.lower_bound(from); it != live_.end(); ++it) layout_.move(*it->second, 0, offsets_[it->first]);
  layout_.set_size(1, static_cast<guint>(std::max(1, contentHeight())));
}

Gtk::Widget* LazyList::widgetAt(std::size_t index) const {
  const auto it = live_.find(index);
  return it == live_.end() ? nullptr : it->second.get();
}

void LazyList::dropAll() {
  for (auto& [i, w] : live_) layout_.remove(*w);
  live_.clear();
  for (auto& w : spare_) layout_.remove(*w);
  spare_.clear();
}

void LazyList::release(std::unique_ptr<Gtk::Widget> widget) { keepOrRemove(std::move(widget), true); }

void LazyList::keepOrRemove(std::unique_ptr<Gtk::Widget> widget, bool hide) {
  // A widget holding the keyboard focus is not reused for another entry: it goes, as the entry did.
  const auto* top = dynamic_cast<const Gtk::Window*>(get_toplevel());
  const auto* focus = top ? top->get_focus() : nullptr;
  const bool focused = focus && (focus == widget.get() || focus->is_ancestor(*widget));
  if (!rebind_ || focused || spare_.size() >= kSpares) {
    layout_.remove(*widget);
    return;
  }
  if (hide) widget->hide();
  spare_.push_back(std::move(widget));
}

std::unique_ptr<Gtk::Widget> LazyList::rebound(std::size_t index, int width) {
  if (!rebind_) return nullptr;
  for (auto it = spare_.rbegin(); it != spare_.rend(); ++it) {
    if (!rebind_(**it, index, width)) continue;
    auto w = std::move(*it);
    spare_.erase(std::next(it).base());
    return w;
  }
  return nullptr;
}

std::pair<std::size_t, std::size_t> LazyList::rangeAround(int margin) const {
  const auto adj = get_vadjustment();
  const int top = static_cast<int>(adj->get_value()) - margin;
  const int page = std::max(static_cast<int>(adj->get_page_size()), get_allocated_height());
  const int bottom = static_cast<int>(adj->get_value()) + std::max(page, 1) + margin;
  // First entry whose bottom is below `top`, last whose top is above `bottom`.
  const auto first = static_cast<std::size_t>(
      std::max<std::ptrdiff_t>(0, std::upper_bound(offsets_.begin(), offsets_.end(), top) - offsets_.begin() - 1));
  auto last = static_cast<std::size_t>(std::lower_bound(offsets_.begin(), offsets_.end(), bottom) - offsets_.begin());
  return {first, std::min(last, heights_.size())};
}

bool LazyList::rebindEntry(std::size_t i, int width) {
  auto w = rebound(i, width);
  if (!w) return false;
  w->set_size_request(width, heights_[i]);
  layout_.move(*w, 0, offsets_[i]);
  w->show();
  live_.emplace(i, std::move(w));
  return true;
}

bool LazyList::buildEntry(std::size_t i, int width, bool* built) {
  if (!measureBuilt_ && rebindEntry(i, width)) return true;
  if (built) *built = true;
  auto w = build_(i, width);
  if (!w) return true;
  if (!measureBuilt_) {
    w->set_size_request(width, heights_[i]);
    layout_.put(*w, 0, offsets_[i]);
    w->show_all();
    live_.emplace(i, std::move(w));
    return true;
  }
  layout_.put(*w, 0, offsets_[i]);
  w->show_all();
  int minimum = 0, natural = 0;
  w->get_preferred_height_for_width(width, minimum, natural);
  const int height = std::max(1, minimum);
  w->set_size_request(width, height);
  live_.emplace(i, std::move(w));
  if (height == heights_[i]) return true;
  heights_[i] = height;
  reflow(i);
  return false;
}

int LazyList::buildWidth() const { return std::max(1, width_ > 1 ? width_ : get_allocated_width()); }

void LazyList::layoutWindow() {
  if (heights_.empty()) return;
  // Measured at no width, a wrapping widget would be one character wide: wait for the first allocation.
  if (measureBuilt_ && width_ <= 1) return;
  const auto [first, last] = rangeAround(kMargin);
  for (auto it = live_.begin(); it != live_.end();) {
    if (it->first < first || it->first >= last) {
      release(std::move(it->second));
      it = live_.erase(it);
    } else {
      ++it;
    }
  }
  const int width = buildWidth();
  // The entries in sight now; those of the margins now when they are few (a wheel's step), else after the
  // frame, a few at a time (a scroll bar dragged shows a page of new entries a frame: the margins would double
  // its work, for entries the next frame may not show).
  const auto [shownFirst, shownLast] = measureBuilt_ ? std::pair{first, last} : rangeAround(0);
  // While entries are built after the frame, a frame's layout of a window that stayed where it was builds no more
  // than a turn after it does (rebinding is not counted): each frame of a list filling a window of new entries
  // built six again. A window scrolled to (a scroll bar dragged) still gets its six a frame.
  const bool filling = filling_.connected();
  const bool moved = shownFirst != std::exchange(lastShownFirst_, shownFirst);
  const std::size_t sightCap = filling && !moved ? kBuildAfterFrame : kBuildInSight;
  std::size_t builtInSight = 0;
  bool sightLeft = false;
  for (std::size_t i = shownFirst; i < shownLast; ++i) {
    if (live_.contains(i)) continue;
    if (!measureBuilt_ && builtInSight >= sightCap) {
      sightLeft = true;
      break;
    }
    bool built = false;
    if (!buildEntry(i, width, &built)) {
      // The entries after it moved: the window is laid out again from the start.
      layoutWindow();
      return;
    }
    builtInSight += built ? 1 : 0;
  }
  std::size_t missing = 0;
  for (std::size_t i = first; i < last; ++i) missing += live_.contains(i) ? 0 : 1;
  if (missing == 0) return;
  if (!sightLeft && missing <= kBuildAtOnce && !filling) {
    for (std::size_t i = first; i < last; ++i)
      if (!live_.contains(i)) buildEntry(i, width);
    return;
  }
  if (!filling_.connected())
    filling_ = Glib::signal_idle().connect([this] { return fillMargins(); }, Glib::PRIORITY_DEFAULT_IDLE);
}

bool LazyList::fillMargins() {
  if (heights_.empty()) return false;
  const auto [first, last] = rangeAround(kMargin);
  const auto [shownFirst, shownLast] = rangeAround(0);
  const int width = buildWidth();
  std::size_t built = 0;
  // The entries in sight first, then the margins.
  auto fill = [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to && built < kBuildAfterFrame; ++i) {
      if (live_.contains(i)) continue;
      buildEntry(i, width);
      ++built;
    }
  };
  fill(shownFirst, shownLast);
  fill(first, last);
  return built == kBuildAfterFrame;
}

}  // namespace ui
