/*
 * Builds the widgets of the events lists: section headers, alert rows and cards, folded runs, and
 * the notification table. Each maker returns an unmanaged widget through a unique_ptr, while the
 * children inside are managed and belong to their container. makeAlertEntry turns the options'
 * alert into an AlertItemModel and picks a card or an AlertRowEntry. rebindAlertEntry later hands
 * another alert to an existing AlertRowEntry, whose bind either sets its texts again or refuses
 * when the parts differ. Cards, headers and runs have no such path and are built anew. In both
 * alert paths the options' `alert` must not be null, as it is dereferenced at once.
 */
#include "tevra/presentation/features/insights/events_screen/event_rows.h"

#include <glibmm/markup.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/frame.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/separator.h>

#include <utility>

#include "tevra/presentation/features/insights/custom_table_row.h"
#include "tevra/presentation/features/insights/store/alert_item_model.h"
#include "tevra/presentation/features/insights/store/events_screen_store.h"
#include "tevra/presentation/features/kiosk/room_summary/watch_video_button.h"
#include "ulvi_common/core/extensions/date_time_helper.h"
#include "ulvi_common/presentation/ui/let_go_later.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/table_layout.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace tevra::insights {

namespace {

void eventsStyled(Gtk::Widget& w, const char* cls) { w.get_style_context()->add_class(cls); }

// The label is managed, so the caller has to add it to a container. A text too long for its cell
// ends in an ellipsis rather than widening the column.
Gtk::Label* eventsLabel(const std::string& text, const char* cls = nullptr) {
  auto* l = Gtk::make_managed<Gtk::Label>(text);
  l->set_xalign(0);
  l->set_ellipsize(Pango::ELLIPSIZE_END);
  if (cls) eventsStyled(*l, cls);
  return l;
}

// A flat button that looks like an underlined link; "-" is plain text.
Gtk::Widget* eventsLink(const char* key, const std::string& text, std::function<void()> onTap) {
  // Without a handler, or for the "-" of a missing value, there is nothing to open: the caller
  // gets a label without the widget name `key`, and the handler is dropped.
  if (text == "-" || !onTap) return eventsLabel(text);
  auto* b = ui::named<Gtk::Button>(key);
  b->set_relief(Gtk::RELIEF_NONE);
  b->set_halign(Gtk::ALIGN_START);
  auto* l = Gtk::make_managed<Gtk::Label>();
  // The text becomes Pango markup here, so it is escaped first: a room "A&B" would otherwise be
  // invalid markup and the label would not show it.
  l->set_markup("<u>" + Glib::Markup::escape_text(text) + "</u>");
  l->set_ellipsize(Pango::ELLIPSIZE_END);
  eventsStyled(*l, "accent-link");
  b->add(*l);
  // The button holds a label of its own rather than a button text, so its accessible name is given
  // explicitly, and without the underline markup.
  b->get_accessible()->set_name(text);
  b->signal_clicked().connect(std::move(onTap));
  return b;
}

// The tags of a card, built for one alert and not bound again. The two conditions exclude each
// other, so at most one tag shows and a test alert never carries the reviewing tag.
Gtk::Widget* eventsTags(const ulvi::ObservableAlert& alert) {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  // The width is requested even when no tag is packed, which keeps the video button beside it at
  // the same place from card to card.
  box->set_size_request(120, -1);
  box->set_halign(Gtk::ALIGN_END);
  if (!alert.isTest() && alert.isReviewing()) {
    auto* t = eventsLabel(ui::tr("tevra.reviewing_tag"), "tag-blue");
    box->pack_end(*t, Gtk::PACK_SHRINK);
  }
  if (alert.isTest()) box->pack_end(*eventsLabel("TEST", "tag-orange"), Gtk::PACK_SHRINK);
  return box;
}

// The card's video button takes the handler from the options as it is, since a card keeps its
// alert for life. AlertRowEntry::bindVideo makes its own, whose handler looks up the options bound
// last.
Gtk::Widget* eventsVideoButton(const AlertItemModel& item, const AlertRowOptions& o) {
  return kiosk::summary::makeWatchVideoButton(
      {.videoCount = item.videoCount,
       .label = ui::tr(item.hasVideo ? "tevra.watch_video" : "tevra.view_details"),
       .onTap = o.onVideo,
       .isUnwatched = false,
       .hasVideo = item.hasVideo,
       .width = 1280});
}

// Names who hid the alert and when, if both are known; with either one missing it falls back to
// the general text rather than leave a placeholder unfilled.
std::string hiddenMarkText(const ulvi::ObservableAlert& alert) {
  const auto& by = alert.clientHiddenBy();
  const auto& at = alert.clientHiddenAt();
  if (!by || !at) return ui::tr("tevra.curation.hidden_event");
  auto text = ui::tr("tevra.curation.hidden_by");
  // 6 is the length of "{user}", as of "{date}" below. Each is looked up on its own, so a
  // translation may put them in either order or leave one out: "{date}: {user}" works as well as
  // "{user}, {date}".
  if (const auto p = text.find("{user}"); p != std::string::npos) text.replace(p, 6, *by);
  if (const auto p = text.find("{date}"); p != std::string::npos)
    text.replace(p, 6, ulvi::DateTimeHelper::formatUtcToLocalVeryShort(*at));
  return text;
}

// The alert rows' columns, one layout for every row of the list: type, date, care unit and room in equal
// shares, then the end area (tags, hidden mark, video button), kept in every row so that rows with and
// without it line up.
std::shared_ptr<const ui::TableLayout> alertRowLayout() {
  // Made at the first call and shared from then on, so a page of rows does not allocate a layout
  // per row. The columns go by position and must keep the order in which AlertRowEntry pushes its
  // cells.
  static const auto layout =
      std::make_shared<const ui::TableLayout>(ui::TableLayout{.columns = {{.weight = 1},
                                                                          {.weight = 1},
                                                                          {.weight = 1},
                                                                          {.weight = 1, .minWidth = 96},
                                                                          {.weight = 1.6, .minWidth = 320}},
                                                              .spacing = 12});
  return layout;
}

// The parts an alert row is made of: a row can show another alert in place (its texts set again) when they are
// the same.
struct AlertRowParts {
  // Edit mode adds the check box in front of the row.
  bool editMode = false;
  // A hidden alert gets the dimmed frame around the row and the mark that says who hid it.
  bool hidden = false;
  // The room cell is a button when true and a plain label otherwise, two different widgets, which
  // is why it counts as a part and not as a text.
  bool roomLink = false;
  // The cell with the tags, the hidden mark and the video button.
  bool endArea = false;
  // Defaulted, so a field added here takes part in the decision whether a row can be bound again
  // without further work.
  bool operator==(const AlertRowParts&) const = default;

  static AlertRowParts of(const AlertItemModel& item, const AlertRowOptions& o) {
    // The room is a link only if it is known, named and has a handler. The end area comes with a
    // video or a hidden mark: an alert with 0 videos that is not hidden has neither, so its row
    // has four cells.
    return {.editMode = o.editMode,
            .hidden = o.hidden,
            .roomLink = o.roomExists && !item.room.empty() && item.room != "-" && o.onRoom,
            .endArea = item.videoCount > 0 || o.hidden};
  }
};

// An alert's row (600 px wide or more): built once with its parts, then bound to an alert, and bound again to
// another one when the list shows it in place of the first (a drag of the scroll bar shows a page of rows a
// frame; setting their texts costs a fraction of building their widgets). The handlers call the options bound
// last.
class AlertRowEntry final : public Gtk::Box {
 public:
  // Creates the widgets with empty texts according to parts_ and ends with bind, which fills them.
  // First showing and later rebinding therefore go through the same code, and a new text belongs
  // in bind, not here.
  AlertRowEntry(const AlertItemModel& item, const AlertRowOptions& o)
      : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 8), parts_(AlertRowParts::of(item, o)) {
    ui::onStop(*this, {});  // follows nothing: its handlers answer input only, so it may be let go later
    if (parts_.editMode) {
      check_ = ui::named<Gtk::CheckButton>("alertSelect");
      check_->set_valign(Gtk::ALIGN_CENTER);
      // set_active in bind also emits "toggled"; without the binding_ check, showing a selected
      // alert in this row would flip its selection in the store. Only a change made by the user
      // passes.
      check_->signal_toggled().connect([this] {
        if (!binding_) call(options_.onToggle);
      });
      pack_start(*check_, Gtk::PACK_SHRINK);
    }
    std::vector<Gtk::Widget*> cells;
    auto* type = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    type_ = eventsLabel("");
    type->pack_start(*type_, Gtk::PACK_EXPAND_WIDGET);
    type->set_name("alertCell:type");
    cells.push_back(type);
    date_ = eventsLabel("");
    date_->set_name("alertCell:date");
    cells.push_back(date_);
    careUnit_ = eventsLabel("");
    careUnit_->set_name("alertCell:careUnit");
    cells.push_back(careUnit_);
    if (parts_.roomLink) {
      roomLink_ = ui::named<Gtk::Button>("alertRoomLink");
      roomLink_->set_relief(Gtk::RELIEF_NONE);
      roomLink_->set_halign(Gtk::ALIGN_START);
      room_ = Gtk::make_managed<Gtk::Label>();
      room_->set_ellipsize(Pango::ELLIPSIZE_END);
      eventsStyled(*room_, "accent-link");
      roomLink_->add(*room_);
      // Captures `this` and reads options_ at the click, so the handler need not be connected
      // again when the row is bound to another alert.
      roomLink_->signal_clicked().connect([this] { call(options_.onRoom); });
      cells.push_back(roomLink_);
    } else {
      room_ = eventsLabel("");
      room_->set_name("alertCell:room");
      cells.push_back(room_);
    }
    if (parts_.endArea) {
      auto* end = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
      auto* tags = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
      tags->set_size_request(120, -1);
      tags->set_halign(Gtk::ALIGN_END);
      // Both tags are created whenever there is an end area and bind shows the right one, so going
      // from a test alert to one under review needs no new parts.
      reviewing_ = eventsLabel(ui::tr("tevra.reviewing_tag"), "tag-blue");
      test_ = eventsLabel("TEST", "tag-orange");
      // Shown by the alert bound, whatever the list's show_all does.
      reviewing_->set_no_show_all(true);
      test_->set_no_show_all(true);
      tags->pack_end(*reviewing_, Gtk::PACK_SHRINK);
      tags->pack_end(*test_, Gtk::PACK_SHRINK);
      end->pack_start(*tags, Gtk::PACK_SHRINK);
      if (parts_.hidden) {
        end->pack_start(*Gtk::make_managed<Gtk::Image>("view-conceal-symbolic", Gtk::ICON_SIZE_MENU), Gtk::PACK_SHRINK);
        hiddenMark_ = eventsLabel("", "dim-label");
        hiddenMark_->set_max_width_chars(36);
        hiddenMark_->set_name("alertHiddenMark");
        end->pack_start(*hiddenMark_, Gtk::PACK_EXPAND_WIDGET);
      }
      // An empty holder that fixes the button's place in the end area, while bindVideo replaces
      // the button inside it.
      video_ = Gtk::make_managed<Gtk::Box>();
      end->pack_start(*video_, Gtk::PACK_SHRINK);
      cells.push_back(end);
    }
    CustomTableRowOptions rowOptions;
    // The stripe for the first alert, where index 0 is even and index 3 odd. bind swaps the class
    // when a later alert has the other parity.
    rowOptions.backgroundClass = o.index % 2 == 0 ? "alert-row-even" : "alert-row-odd";
    row_ = customTableRow("alertRow", alertRowLayout(), cells, rowOptions);
    Gtk::Widget* body = row_;
    if (parts_.hidden) {
      // Dimmed inside a dashed outline (the stylesheet's "hidden-alert" class).
      auto* frame = Gtk::make_managed<Gtk::Frame>();
      eventsStyled(*frame, "hidden-alert");
      frame->set_opacity(0.55);
      frame->add(*body);
      body = frame;
    }
    pack_start(*body, Gtk::PACK_EXPAND_WIDGET);
    // Cannot return false here: parts_ was computed from the same item and options.
    bind(item, o);
  }

  // False when `o` asks for other parts than this row's.
  bool bind(const AlertItemModel& item, const AlertRowOptions& o) {
    // Checked before anything is changed, so a refused row still shows its former alert completely
    // and its handlers still act on it.
    if (AlertRowParts::of(item, o) != parts_) return false;
    // Covers the whole update, above all set_active below, which would otherwise reach onToggle of
    // the options just stored.
    binding_ = true;
    // Stored before the widgets are touched: the handlers connected in the constructor act on this
    // copy, so from here on a click concerns the new alert.
    options_ = o;
    const auto style = get_style_context();
    if (o.unwatched != style->has_class("unwatched")) {
      if (o.unwatched)
        style->add_class("unwatched");
      else
        style->remove_class("unwatched");
    }
    if (check_) {
      check_->set_active(o.selected);
      check_->get_accessible()->set_name(ui::tr("insights.event.select") + " " + o.alert->id());
    }
    setText(*type_, item.type);
    setText(*date_, item.date);
    setText(*careUnit_, item.careUnit);
    if (roomLink_) {
      // get_text gives the text without markup, so it can be compared with the plain room name.
      // The name is escaped only when it is set.
      if (room_->get_text() != item.room) room_->set_markup("<u>" + Glib::Markup::escape_text(item.room) + "</u>");
      roomLink_->get_accessible()->set_name(item.room);
    } else {
      setText(*room_, item.room);
    }
    if (parts_.endArea) {
      // A test alert shows TEST even if it is under review as well, the same choice as eventsTags
      // makes for cards.
      reviewing_->set_visible(!item.isTest && item.isReviewing);
      test_->set_visible(item.isTest);
      if (hiddenMark_) setText(*hiddenMark_, hiddenMarkText(*o.alert));
      bindVideo(item);
    }
    // Exactly one stripe class must remain, so the opposite one is removed before the new one is
    // added. From index 2 to index 4 nothing changes; from 2 to 5 "alert-row-even" gives way to
    // "alert-row-odd".
    const auto rowStyle = row_->get_style_context();
    const char* background = o.index % 2 == 0 ? "alert-row-even" : "alert-row-odd";
    if (!rowStyle->has_class(background)) {
      rowStyle->remove_class(o.index % 2 == 0 ? "alert-row-odd" : "alert-row-even");
      rowStyle->add_class(background);
    }
    row_->get_accessible()->set_name(item.type + ", " + item.date);
    binding_ = false;
    return true;
  }

 private:
  // A copy called: the handler may rebuild the list, and this row with it.
  static void call(std::function<void()> handler) {
    // `handler` is this function's own copy, so it stays valid during the call even if the row and
    // its options_ are destroyed by it.
    if (handler) handler();
  }

  // Leaves a label alone when its text stays the same, which is common for the care unit or the
  // type when neighbouring alerts are shown in turn.
  static void setText(Gtk::Label& label, const std::string& text) {
    if (label.get_text() != text) label.set_text(text);
  }

  // The video button shows a count, the video or details text: built again only when what it shows changed.
  void bindVideo(const AlertItemModel& item) {
    // Count and kind are what the button displays. Going from {2, true} to {2, true} keeps the
    // button, and its handler still opens the new alert through options_; {2, true} to {3, true}
    // builds another.
    const std::pair<int, bool> shown{item.videoCount, item.hasVideo};
    if (videoButton_ && shown == videoShown_) return;
    // Destroyed, not only removed: a managed child removed from its box lives on.
    if (videoButton_) gtk_widget_destroy(GTK_WIDGET(videoButton_->gobj()));
    // Cleared before the early return below: with a count of 0 no new button follows, and a
    // pointer to the destroyed one would be used at the next bind.
    videoButton_ = nullptr;
    videoShown_ = shown;
    if (item.videoCount <= 0) return;
    videoButton_ = kiosk::summary::makeWatchVideoButton(
        {.videoCount = item.videoCount,
         .label = ui::tr(item.hasVideo ? "tevra.watch_video" : "tevra.view_details"),
         .onTap = [this] { call(options_.onVideo); },
         .isUnwatched = false,
         .hasVideo = item.hasVideo,
         .width = 1280});
    video_->pack_start(*videoButton_, Gtk::PACK_SHRINK);
    // The list may have shown the row long before this button is added, so the button is shown
    // here.
    videoButton_->show_all();
  }

  // Constant for the row's life. It decides which of the pointers below are set, and bind relies
  // on it when it uses the end area's widgets without testing each one.
  const AlertRowParts parts_;
  // The options bound last, which all of the row's handlers read.
  AlertRowOptions options_;
  bool binding_ = false;
  // This pointer and the ones below do not own: the widgets are managed by their containers.
  // check_ is set only in edit mode, roomLink_ only with a room link, hiddenMark_ only for a
  // hidden alert.
  Gtk::CheckButton* check_ = nullptr;
  Gtk::Label* type_ = nullptr;
  Gtk::Label* date_ = nullptr;
  Gtk::Label* careUnit_ = nullptr;
  Gtk::Button* roomLink_ = nullptr;
  Gtk::Label* room_ = nullptr;
  Gtk::Label* reviewing_ = nullptr;
  Gtk::Label* test_ = nullptr;
  Gtk::Label* hiddenMark_ = nullptr;
  // Set together with reviewing_ and test_, when the row has an end area.
  Gtk::Box* video_ = nullptr;
  Gtk::Widget* videoButton_ = nullptr;
  // What videoButton_ was built for; it has a meaning only while that pointer is set.
  std::pair<int, bool> videoShown_{0, false};
  Gtk::Widget* row_ = nullptr;
};

// The fixed label width puts the values of a card's lines under each other. A label longer than
// its share is cut with an ellipsis.
Gtk::Widget* eventsInfoRow(const std::string& label, Gtk::Widget* value) {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto* l = eventsLabel(label, "dim-label");
  l->set_size_request(100, -1);
  row->pack_start(*l, Gtk::PACK_SHRINK);
  row->pack_start(*value, Gtk::PACK_EXPAND_WIDGET);
  return row;
}

// The look for narrow windows: the values stand one below the other instead of in columns. The
// check box and the hidden frame are not part of it; makeAlertEntry puts them around the card.
Gtk::Widget* eventsCard(const AlertItemModel& item, const AlertRowOptions& o) {
  auto* card = ui::named<Gtk::Box>("fallEventCard", Gtk::ORIENTATION_HORIZONTAL, 12);
  eventsStyled(*card, "event-card");
  card->set_margin_top(4);
  card->set_margin_bottom(4);
  auto* col = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  col->pack_start(*eventsLabel(item.type, "title-label"), Gtk::PACK_SHRINK);
  col->pack_start(*eventsInfoRow(ui::tr("common.date"), eventsLabel(item.date)), Gtk::PACK_SHRINK);
  col->pack_start(*eventsInfoRow(ui::tr("admin.care_unit.title"), eventsLabel(item.careUnit)), Gtk::PACK_SHRINK);
  // The card's room is always a link; it opens nothing when the room is unknown.
  col->pack_start(
      *eventsInfoRow(ui::tr("admin.room"), eventsLink("alertRoomLink", item.room.empty() ? "-" : item.room,
                                                      o.roomExists ? o.onRoom : std::function<void()>([] {}))),
      Gtk::PACK_SHRINK);
  if (item.videoCount != 0) {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    row->pack_start(*eventsTags(*o.alert), Gtk::PACK_SHRINK);
    row->pack_start(*eventsVideoButton(item, o), Gtk::PACK_SHRINK);
    col->pack_start(*row, Gtk::PACK_SHRINK);
  }
  card->pack_start(*col, Gtk::PACK_EXPAND_WIDGET);
  return card;
}

}  // namespace

// The title of a section, with a "3/7" tag after three taps when `purgeTaps` is 3 and no tag at 0.
// The event box is there because a plain box or label has no window to receive the button release.
std::unique_ptr<Gtk::Widget> makeAlertSectionHeader(const std::string& title, int purgeTaps,
                                                    std::function<void()> onTap) {
  auto box = std::make_unique<Gtk::EventBox>();
  box->set_name("alertSectionHeader");
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  row->set_margin_top(16);
  row->set_margin_bottom(8);
  row->pack_start(*eventsLabel(title, "section-title"), Gtk::PACK_SHRINK);
  if (purgeTaps > 0) row->pack_start(*eventsLabel(std::to_string(purgeTaps) + "/7", "tag-orange"), Gtk::PACK_SHRINK);
  box->add(*row);
  box->get_accessible()->set_name(title);
  box->signal_button_release_event().connect([onTap = std::move(onTap)](GdkEventButton*) {
    if (onTap) onTap();
    // Marks the release as handled, so it does not travel on to the containers around the header.
    return true;
  });
  return box;
}

// A row is an AlertRowEntry, which can be bound again. A card is a plain box built for this alert
// alone, with the handlers of `o` connected directly.
std::unique_ptr<Gtk::Widget> makeAlertEntry(const AlertRowOptions& o) {
  const auto item = alertItemModelOf(*o.alert);
  if (!o.card) return std::make_unique<AlertRowEntry>(item, o);
  auto outer = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  if (o.unwatched) eventsStyled(*outer, "unwatched");
  if (o.editMode) {
    auto* check = ui::named<Gtk::CheckButton>("alertSelect");
    // Set before the handler is connected, so the initial state does not count as a toggle; a card
    // needs no flag like the row's binding_.
    check->set_active(o.selected);
    check->set_valign(Gtk::ALIGN_CENTER);
    check->get_accessible()->set_name(ui::tr("insights.event.select") + " " + o.alert->id());
    check->signal_toggled().connect(o.onToggle);
    outer->pack_start(*check, Gtk::PACK_SHRINK);
  }
  Gtk::Widget* body = eventsCard(item, o);
  if (o.hidden) {
    auto* frame = Gtk::make_managed<Gtk::Frame>();
    eventsStyled(*frame, "hidden-alert");
    frame->set_opacity(0.55);
    frame->add(*body);
    body = frame;
  }
  outer->pack_start(*body, Gtk::PACK_EXPAND_WIDGET);
  return outer;
}

bool rebindAlertEntry(Gtk::Widget& entry, const AlertRowOptions& o) {
  // A card is wanted in another shape, and the cast gives null for a widget that is not an
  // AlertRowEntry, such as a card's box left from a narrower window. Both cases answer false, and
  // the caller builds an entry.
  auto* row = o.card ? nullptr : dynamic_cast<AlertRowEntry*>(&entry);
  return row && row->bind(alertItemModelOf(*o.alert), o);
}

// The line standing for a run of hidden alerts. It keeps no state: `open` only chooses the arrow,
// and `onFold` has to change the run's state and have the entry built again.
std::unique_ptr<Gtk::Widget> makeHiddenAlertsGroup(std::size_t count, bool open, std::function<void()> onFold) {
  auto box = std::make_unique<Gtk::EventBox>();
  box->set_name("hiddenAlertsGroup");
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  const auto text = hiddenRunText(count);
  row->pack_start(*eventsLabel(text, "dim-label"), Gtk::PACK_SHRINK);
  row->pack_start(*Gtk::make_managed<Gtk::Image>(open ? "pan-up-symbolic" : "pan-down-symbolic", Gtk::ICON_SIZE_MENU),
                  Gtk::PACK_SHRINK);
  auto* line = Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_HORIZONTAL);
  line->set_valign(Gtk::ALIGN_CENTER);
  row->pack_start(*line, Gtk::PACK_EXPAND_WIDGET);
  box->add(*row);
  box->get_accessible()->set_name(text);
  box->signal_button_release_event().connect([onFold = std::move(onFold)](GdkEventButton*) {
    if (onFold) onFold();
    return true;
  });
  return box;
}

namespace {
// The notification events' columns (date, type, timeline, channel, room, alert, reason), header and rows alike.
std::shared_ptr<const ui::TableLayout> notificationEventsLayout() {
  // Shared by the header and the rows, which is what lines them up. The weights add up to 13, of
  // which the timeline has 3. Columns go by position, so a change here needs the same change in
  // the header's titles and in the row's cells.
  static const auto layout =
      std::make_shared<const ui::TableLayout>(ui::TableLayout{.columns = {{.weight = 2},
                                                                          {.weight = 1},
                                                                          {.weight = 3},
                                                                          {.weight = 2},
                                                                          {.weight = 2, .minWidth = 96},
                                                                          {.weight = 2},
                                                                          {.weight = 1}},
                                                              .spacing = 8});
  return layout;
}
}  // namespace

// One list entry that holds both the section title and the column heads, so the list counts a
// single header in front of the events.
std::unique_ptr<Gtk::Widget> makeNotificationEventsHeader(const std::string& title) {
  auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  box->set_name("notificationEventsSection");
  box->pack_start(*eventsLabel(title, "section-title"), Gtk::PACK_SHRINK);
  std::vector<Gtk::Widget*> heads;
  const std::string columns[] = {ui::tr("common.date"),
                                 ui::tr("insights.notification_type"),
                                 "Timeline",
                                 ui::tr("insights.notification_channel"),
                                 ui::tr("admin.room"),
                                 "Alert",
                                 ui::tr("insights.events.reason")};
  // A title wraps rather than cut: "Notification type" has a narrow column.
  for (const auto& text : columns) {
    auto* head = eventsLabel(text, "column-head");
    head->set_ellipsize(Pango::ELLIPSIZE_NONE);
    head->set_line_wrap(true);
    head->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
    heads.push_back(head);
  }
  CustomTableRowOptions o;
  o.backgroundClass = "table-head";
  o.header = true;
  box->pack_start(*customTableRow("notificationEventsHeader", notificationEventsLayout(), heads, o), Gtk::PACK_SHRINK);
  return box;
}

// Pushes seven cells in the order of notificationEventsLayout. A missing value still needs its
// cell, or the ones after it would move one column to the left.
std::unique_ptr<Gtk::Widget> makeNotificationEventRow(const NotificationEventRowModel& row,
                                                      NotificationRowCallbacks callbacks) {
  std::vector<Gtk::Widget*> cells;
  cells.push_back(eventsLabel(row.date, "semibold"));
  auto* type = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  type->pack_start(*Gtk::make_managed<Gtk::Image>(row.typeIcon, Gtk::ICON_SIZE_MENU), Gtk::PACK_SHRINK);
  type->pack_start(*eventsLabel(row.typeLabel), Gtk::PACK_SHRINK);
  cells.push_back(type);
  auto* timeline = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  timeline->set_name("notifTimeline");
  // One label for each line; an event without a timeline leaves the box empty but in its column.
  for (const auto& line : row.timeline) timeline->pack_start(*eventsLabel(line, "timeline-line"), Gtk::PACK_SHRINK);
  cells.push_back(timeline);
  // An absent channel, room or alert arrives as "-" and becomes plain text. `callbacks` was taken
  // by value, so its handlers can be moved into the buttons.
  cells.push_back(eventsLink("notifChannelLink", row.channel, std::move(callbacks.onChannel)));
  cells.push_back(eventsLink("notifRoomLink", row.room, std::move(callbacks.onRoom)));
  cells.push_back(eventsLink("notifAlertLink", row.alert, std::move(callbacks.onAlert)));
  if (row.badge) {
    cells.push_back(eventsLabel(*row.badge, row.badgeBlue ? "tag-blue" : "tag-orange"));
    // Aligned to the start so that the tag's coloured background hugs its text instead of filling
    // the column.
    cells.back()->set_halign(Gtk::ALIGN_START);
  } else
    cells.push_back(eventsLabel("-"));
  CustomTableRowOptions o;
  o.backgroundClass = row.odd ? "notif-row-odd" : "notif-row-even";
  auto* shell = customTableRow("notificationEventRow", notificationEventsLayout(), cells, o);
  shell->get_accessible()->set_name(row.date + ", " + row.typeLabel);
  // customTableRow gives a raw widget pointer, so a box is put around it to be the entry that the
  // caller owns.
  auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  box->pack_start(*shell, Gtk::PACK_EXPAND_WIDGET);
  return box;
}

}  // namespace tevra::insights
