#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/sizegroup.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/async/scheduler.h"
#include "base/rx/observable.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/styles.h"

namespace ulvi {
class PopupStore;
}

// The parts the administration list screens (care units, users, notification channels) share: the layout by
// window width, the search field, the table's header, the rows and cards with their actions, the empty body,
// the screen's popup and the delete question's placement. Each screen keeps its own names, texts and columns.
namespace tevra::admin {

// Cards on narrow windows, then rows with icon actions, then rows with labelled actions from `labelledFrom`.
enum class ListLayout { cards, iconActions, textActions };
ListLayout listLayoutFor(double width, ui::WidthClass labelledFrom);

// A list screen's layout, following its window's width. It changes on the next turn after an allocation
// crosses a breakpoint: widgets are not shown or hidden while GTK lays them out.
class ListLayoutState {
 public:
  // Until the first allocation says otherwise: rows with icon actions, narrow enough for any window from 600
  // up (a wider first layout would hold a narrow window at its minimum width).
  ListLayoutState(std::string name, ui::WidthClass labelledFrom)
      : layout_(ListLayout::iconActions, std::move(name)), labelledFrom_(labelledFrom) {}

  void follow(Gtk::Widget& screen, ui::Scope& scope, base::async::Scheduler& scheduler);
  ListLayout get() const { return layout_.get(); }
  ListLayout peek() const { return layout_.peek(); }

 private:
  base::rx::Observable<ListLayout> layout_;
  ui::WidthClass labelledFrom_;
  bool pending_ = false;
  base::async::TimerHandle relayout_;  // after the layout: its callback sets it
};

// A one-line label of a row or card: the text cut by ulvi::labelText, shown with an ellipsis unless told
// otherwise.
Gtk::Label* listCell(std::string_view key, const std::string& text, bool ellipsize = true);

// The search field of the tool bar, with its placeholder and icon.
Gtk::Entry* listSearchField(std::string_view key, std::function<void(const std::string&)> onChanged);

// The narrow header's add button: an icon, named and explained by `textKey`.
Gtk::Button* listAddIconButton(std::string_view key, std::string_view textKey);

// The table's header: the returned box holds `row` (the screen fills in its column titles) over a separator.
Gtk::Box* listTableHeader(std::string_view key, Gtk::Box*& row);

// Ends the header's row with a title-less cell as wide as the rows' actions (sized through `group`).
void endListTableHeader(Gtk::Box& row, const Glib::RefPtr<Gtk::SizeGroup>& group);

// The scrolled list area: `list` (named `listKey`) at its top; the screen packs its empty body and the rest
// into `area` under it.
Gtk::ScrolledWindow* listScroller(std::string_view listKey, Gtk::Box*& list, Gtk::Box*& area);

// A row and a card: one list item for screen readers, named `accessibleName`.
std::unique_ptr<Gtk::Box> listRow(std::string_view name, const std::string& accessibleName);
std::unique_ptr<Gtk::Box> listCard(std::string_view name, const std::string& accessibleName,
                                   Gtk::Orientation orientation, int spacing);
// A row a screen makes itself, to show other entries in it later: the look and role of listRow's; a cell's
// text as listCell cuts it.
void styleListRow(Gtk::Box& row);
void setListCell(Gtk::Label& cell, const std::string& text);
// Every second row is tinted.
void tintListRow(Gtk::Widget& row, int position);

// A row's actions at the end, as wide as every other row's (and the header's) through `group`.
Gtk::Box* listRowActions(const Glib::RefPtr<Gtk::SizeGroup>& group);

// An edit or delete action: an icon, with `text` beside it when labelled; named `text` for screen readers.
Gtk::Button* listActionButton(std::string_view key, std::string_view asset, const std::string& text, bool labelled);

// The empty list's body: a search icon over a title and a dimmed explanation.
struct ListEmptyTexts {
  std::string_view bodyKey;
  std::string_view titleKey;
  std::string_view title;  // translation keys
  std::string_view textKey;
  std::string_view text;
};
Gtk::Widget* listEmptyBody(const ListEmptyTexts& texts);

// The screen's popup at its top end corner, `margin` from both edges.
std::unique_ptr<Gtk::Widget> listPopup(ulvi::PopupStore& popups, int margin);

// The delete question: centred at the size of its content.
ui::DialogOptions listDeleteDialogOptions(std::string barrierLabel);

}  // namespace tevra::admin
