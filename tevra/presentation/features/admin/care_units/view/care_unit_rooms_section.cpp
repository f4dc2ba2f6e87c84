/*
 * Shows a care unit's rooms as a table whose rows can be reordered or, at the narrow width class,
 * as cards. RoomsSection watches the store's local room list and rebuilds all items when it
 * changes; within an item, a RoomLine keeps texts, switches and schedule summaries in step with
 * its room without a rebuild. A row does not move itself: its request goes up to the section, on
 * the next turn to the store, and returns as a changed list. The order is sent only by
 * saveOrder(), a detection switch at once. Both are coroutines that check a scope token after
 * their await, as the view may be gone.
 */
#include "tevra/presentation/features/admin/care_units/view/care_unit_rooms_section.h"

#include <atkmm/object.h>
#include <gdk/gdkkeysyms.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/listbox.h>
#include <gtkmm/listboxrow.h>
#include <gtkmm/separator.h>

#include <optional>
#include <string>
#include <utility>

#include "base/async/scheduler.h"
#include "base/async/task.h"
#include "base/json/json.h"
#include "tevra/presentation/features/admin/care_units/store/edit_care_unit_store.h"
#include "tevra/presentation/features/admin/care_units/store/schedule_summary.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"
#include "ulvi_common/core/stores/popup_store.h"
#include "ulvi_common/presentation/ui/cached_svg_icons.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/styles.h"
#include "ulvi_common/presentation/ui/table_layout.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/presentation/ui/ui_kit.h"
#include "ulvi_common/services/error_display_service.h"
#include "ulvi_common/services/request_failure.h"
#include "ulvi_common/utils/label_text.h"

namespace tevra::admin::care_units {

namespace {

// The drag source and the drop target must name the same type for GTK to match them. Together with
// TARGET_SAME_APP it keeps drags from other programs out.
constexpr const char* kRowTarget = "TEVRA_CARE_UNIT_ROOM_ROW";
constexpr int kActionsWidth = 104;  // the labelled Edit in every language
constexpr int kRoomMinWidth = 110;  // "Chambre 201" whole
constexpr int kSerialMinWidth = 90;
constexpr int kSwitchMinWidth = 64;

// Takes the first that is set of label, roomOid and oid: without a label, a roomOid of "R-7" gives
// "R-7". A label that is set but empty still counts and gives an empty text.
std::string roomDisplayName(const ulvi::ObservableRoom& room) {
  if (auto label = room.label()) return *label;
  if (auto oid = room.roomOid()) return *oid;
  return room.oid().value_or("");
}

// Empty for a null room or one without an oid. Besides naming widgets, this key finds the row that
// gets the focus back after a move.
std::string roomKeyName(const RoomPtr& room) { return room ? room->oid().value_or("") : std::string(); }

// Bed exit shows on only where the room's care unit offers it (a room without one: always).
bool bedExitShownOn(const ulvi::ObservableRoom& room) {
  if (!room.bedexit_enabled()) return false;
  const auto unit = room.roomset();
  return !unit || unit->featBedExitEnabled();
}

// The detections a room line shows, in column order.
enum class Detection { fall, bedExit, ltm, nbr };

// `titleKey` is a translation key, used for the column title and for the switch's accessible name;
// `switchKey` names the switch widget and is not translated.
struct DetectionColumn {
  Detection detection;
  const char* titleKey;
  const char* switchKey;
};

// The layout, the titles, the rows and the cards all walk this list, so its order is the column
// order everywhere. It has two entries for an open API organization and four otherwise. A new
// detection also needs its case in detectionOn(), detectionSchedule() and switchDetection().
std::vector<DetectionColumn> detectionColumns(bool openApi) {
  std::vector<DetectionColumn> out{{Detection::fall, "tevra.fall_detection", "roomFallSwitch"},
                                   {Detection::bedExit, "tevra.bed_exit_detection", "roomBedExitSwitch"}};
  if (!openApi) {
    out.push_back({Detection::ltm, "tevra.ltm_detection", "roomLtmSwitch"});
    out.push_back({Detection::nbr, "tevra.nbr_detection", "roomNbrSwitch"});
  }
  return out;
}

// Bed exit is the one detection whose flag alone does not decide. There is no default case, so a
// compiler can warn when an enumerator is added and not handled.
bool detectionOn(const ulvi::ObservableRoom& room, Detection d) {
  switch (d) {
    case Detection::fall:
      return room.enabled();
    case Detection::bedExit:
      return bedExitShownOn(room);
    case Detection::ltm:
      return room.longtermmissing_enabled();
    case Detection::nbr:
      return room.nobedreturn_enabled();
  }
  return false;
}

// Fall detection has no schedule here. Its empty ScheduleInfo makes ScheduleSlot::show() hide both
// forms, so callers need no special case for it.
ScheduleInfo detectionSchedule(const ulvi::ObservableRoom& room, Detection d) {
  switch (d) {
    case Detection::fall:
      return {};
    case Detection::bedExit:
      return analyzeSchedule(room.bedExitScheduleList());
    case Detection::ltm:
      return analyzeSchedule(room.longTermMissingScheduleList());
    case Detection::nbr:
      return analyzeSchedule(room.noBedReturnScheduleList());
  }
  return {};
}

// Both forms of a schedule summary, made once; show() picks one (or none) for the room's current schedule.
struct ScheduleSlot {
  Gtk::Box* box = nullptr;
  Gtk::Label* label = nullptr;
  Gtk::EventBox* icon = nullptr;

  static ScheduleSlot make(bool compact) {
    ScheduleSlot s;
    s.box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    s.label = ui::named<Gtk::Label>("roomScheduleLabel");
    s.label->set_xalign(0);
    s.label->set_line_wrap(true);
    // Table cells are narrow and get two lines of text, cards four; the rest is cut with an
    // ellipsis.
    s.label->set_lines(compact ? 2 : 4);
    s.label->set_ellipsize(Pango::ELLIPSIZE_END);
    s.label->get_style_context()->add_class("schedule-indicator");
    s.label->get_style_context()->add_class("dim-label");
    s.icon = ui::named<Gtk::EventBox>("roomScheduleIcon");
    s.icon->add(*ui::tevraSvgPicture(ui::iconAsset("schedule_clock"), 16));
    s.icon->set_halign(Gtk::ALIGN_START);
    s.box->pack_start(*s.label, Gtk::PACK_SHRINK);
    s.box->pack_start(*s.icon, Gtk::PACK_SHRINK);
    // The order matters: show_all() skips a widget flagged no-show-all along with its children, so
    // the clock picture must be shown first. The flags then stop a later show_all() on a parent
    // from bringing back a form that show() has hidden.
    s.box->show_all();
    s.label->set_no_show_all(true);
    s.icon->set_no_show_all(true);
    return s;
  }
  void show(const ScheduleInfo& info) const {
    // An empty description means no schedule, and both forms hide. A simple schedule shows the
    // label; any other shows the clock, with the full description as its tooltip. At most one of
    // the two is visible after this call.
    const bool any = !info.fullDescription.empty();
    label->set_text(info.label);
    label->set_visible(any && info.isSimple);
    icon->set_tooltip_text(info.isSimple ? std::string() : info.fullDescription);
    icon->get_accessible()->set_name(info.fullDescription);
    if (any && !info.isSimple) icon->show_all();
    icon->set_visible(any && !info.isSimple);
  }
};

// One line only, cut with an ellipsis when the column is too narrow, so that a long name does not
// make its row taller.
Gtk::Label* roomCellLabel(std::string_view key) {
  auto* label = ui::named<Gtk::Label>(key);
  label->set_xalign(0);
  label->set_ellipsize(Pango::ELLIPSIZE_END);
  label->set_single_line_mode(true);
  return label;
}

// The table's columns, titles and rows alike: the drag handle, the room (2 shares, never under the width of
// a room's name), the serial (2), each detection (2, at least a switch), the actions.
std::shared_ptr<const ui::TableLayout> roomsTableLayout(bool openApi) {
  auto layout = std::make_shared<ui::TableLayout>();
  layout->spacing = 8;
  layout->columns.push_back({.width = 16});
  layout->columns.push_back({.weight = 2, .minWidth = kRoomMinWidth});
  layout->columns.push_back({.weight = 2, .minWidth = kSerialMinWidth});
  // One column for each detection, which makes six columns in all for an open API organization and
  // eight otherwise. Rows and titles attach by index, so the order of these calls must match
  // theirs: handle 0, room 1, serial 2, detections from 3, actions last.
  for (std::size_t i = 0; i < detectionColumns(openApi).size(); ++i)
    layout->columns.push_back({.weight = 2, .minWidth = kSwitchMinWidth});
  layout->columns.push_back({.width = kActionsWidth});
  return layout;
}

// The fall update answers with JSON where the other updates answer with a bool. Anything but an
// object whose "success" is the boolean true counts as failure, so a "success" holding the text
// "true" fails too.
bool isFallOk(const base::json::Json& answer) {
  return answer.is_object() && answer.contains("success") && answer["success"].is_boolean() &&
         answer["success"].get<bool>();
}

// The part a row and a card share for one room: its live texts and detection switches, and the reactions
// that keep them live. A member of the view, its last: its scope goes first.
class RoomLine {
 public:
  RoomLine(RoomPtr room, const RoomsSectionOptions& options, bool compact)
      : room_(std::move(room)), options_(options), compact_(compact) {}

  const RoomPtr& room() const { return room_; }
  ui::Scope& scope() { return scope_; }

  // The labels are captured by reference. They belong to the view that holds this line, and the
  // line is that view's last member, so the reactions end before the labels do.
  void bindTexts(Gtk::Label& name, Gtk::Label& serial) {
    scope_.react([this] { return roomDisplayName(*room_); },
                 [&name](const std::string& text) {
                   name.set_text(ulvi::labelText(text));
                   name.set_tooltip_text(ulvi::bodyText(text));  // the column may cut it
                 });
    scope_.react([this] { return room_->serial(); },
                 [&serial](const std::optional<std::string>& s) {
                   // A missing serial and an empty one look the same to the user: both show the
                   // "tevra.undefined" text.
                   serial.set_text(s && !s->empty() ? ulvi::labelText(*s) : ui::tr("tevra.undefined"));
                 });
  }

  // The two widgets are handed out apart because a row stacks them while a card puts the schedule
  // under the title and the switch at the end. The caller packs both.
  struct Cell {
    Gtk::Widget* switcher = nullptr;
    Gtk::Widget* schedule = nullptr;
  };
  // The switch of one detection and its schedule summary, both following the room. `owner` is the row or
  // card (for its overlay host); rows change fall detection only and open the details for the others.
  Cell detectionCell(const DetectionColumn& column, Gtk::Widget& owner, bool rowForm) {
    const Detection d = column.detection;
    auto* switcher = ui::customSwitcher(column.switchKey, detectionOn(*room_, d),
                                        [this, d, &owner, rowForm](bool next) { onSwitch(d, next, owner, rowForm); });
    auto& widget = ui::asWidget(*switcher);
    widget.set_halign(Gtk::ALIGN_START);
    widget.get_accessible()->set_name(ui::tr(column.titleKey));
    // The switch follows the room record and not the click, so a change made elsewhere shows here
    // as well.
    scope_.react([this, d] { return detectionOn(*room_, d); },
                 [switcher](bool on) { ui::setSwitcherValue(*switcher, on); });
    // The slot is only three pointers to widgets, so the reaction below keeps a copy of it.
    const ScheduleSlot slot = ScheduleSlot::make(compact_);
    scope_.react(
        [this, d] {
          // A detection that is off shows no schedule even when the room has one: the empty
          // ScheduleInfo hides both forms until it is switched on again.
          const bool on = detectionOn(*room_, d);
          return on ? detectionSchedule(*room_, d) : ScheduleInfo{};
        },
        [slot](const ScheduleInfo& info) { slot.show(info); });
    return {&widget, slot.box};
  }

  // Does nothing when the owner gave no openRoom callback.
  void openDetails() {
    if (options_.openRoom) options_.openRoom(room_);
  }

 private:
  // A row's bed exit switch opens the details and sends nothing; the same switch on a card is
  // sent, as is fall detection from either.
  void onSwitch(Detection d, bool next, Gtk::Widget& owner, bool rowForm) {
    if (rowForm && d != Detection::fall) {
      openDetails();
      return;
    }
    switchDetection(d, next, owner, rowForm).detach();
  }

  base::async::Task<void> switchDetection(Detection d, bool next, Gtk::Widget& owner, bool rowForm) {
    // A rebuild of the list during the request destroys this line, so the token, the room and the
    // popups are copied before the await.
    auto alive = scope_.token();
    auto room = room_;
    auto popups = options_.popups;
    bool ok = false;
    try {
      if (d == Detection::fall) {
        // Of the four updates only this one needs its answer interpreted, by isFallOk(); the
        // others give the result directly.
        auto answering = room->updateEnabled(next);
        ok = isFallOk(co_await std::move(answering));
      } else if (d == Detection::bedExit) {
        auto answering = room->updateBedExitEnabled(next);
        ok = co_await std::move(answering);
      } else if (d == Detection::ltm) {
        auto answering = room->updateLTMEnabled(next);
        ok = co_await std::move(answering);
      } else {
        auto answering = room->updateNoBedReturnEnabled(next);
        ok = co_await std::move(answering);
      }
    } catch (...) {
      // The task is detached, so nobody would receive the exception. An update that throws is
      // reported just like one that was refused.
      ok = false;
    }
    // From here on `this` and `owner` are used, which is valid only while the line still exists:
    // the owner is the row or card that contains it.
    if (!alive) co_return;
    // The switch shows the room record again by its reaction, whatever the answer.
    if (rowForm) {
      // A row reports success as well as failure, for two seconds. The texts speak of fall
      // detection alone, which is right because onSwitch() lets no other detection through in row
      // form.
      auto* host = ui::OverlayHost::of(owner);
      if (!host) co_return;
      const char* key = !ok    ? "admin.care_unit.failed_to_update_fall_detection"
                        : next ? "admin.care_unit.fall_detection_enabled"
                               : "admin.care_unit.fall_detection_disabled";
      host->showSnackBar(key, ok ? ui::SnackBarKind::success : ui::SnackBarKind::error, base::async::Millis{2000});
    } else if (!ok && popups) {
      // A card reports failures only; on success the switch itself is the answer.
      const char* title = d == Detection::fall      ? "tevra.fall_detection"
                          : d == Detection::bedExit ? "tevra.bed_exit_detection"
                          : d == Detection::ltm     ? "tevra.ltm_detection"
                                                    : "tevra.nbr_detection";
      // The two translations are joined with nothing between them, so a space has to come from the
      // first one.
      popups->showError(ui::tr("admin.care_unit.failed_to_update") + ui::tr(title));
    }
  }

  RoomPtr room_;
  // A reference and not a copy: it points to the options_ member of RoomsSection, which has to
  // outlive its rows and cards.
  const RoomsSectionOptions& options_;
  bool compact_;
  ui::Scope scope_;  // last
};

class RoomRowView final : public Gtk::ListBoxRow {
 public:
  using MoveRequest = std::function<void(std::size_t from, std::size_t to, std::string oid)>;

  // `labelledEdit` decides only whether the Edit button carries its text. `move` takes a source
  // index and a target gap, and an oid for restoring the focus, which may be empty.
  RoomRowView(RoomPtr room, std::size_t index, const RoomsSectionOptions& options, bool openApi, bool labelledEdit,
              MoveRequest move)
      : index_(index), move_(std::move(move)), line_(std::move(room), options, true) {
    auto& scope = line_.scope();
    set_name("room_row_" + roomKeyName(line_.room()));
    get_style_context()->add_class("notification-row");
    // Indexes count from 0, so the second, fourth and sixth rows are tinted.
    if (index % 2 == 1) get_style_context()->add_class("notification-row-tinted");
    set_activatable(false);
    auto* box = Gtk::make_managed<ui::TableRow>(roomsTableLayout(openApi));
    box->set_margin_top(6);
    box->set_margin_bottom(6);

    // The handle a row is dragged by; the whole row takes the drop.
    auto* handle = ui::named<Gtk::EventBox>("roomDragHandle");
    handle->add(*ui::tevraSvgPicture(ui::iconAsset("menu_icon"), 16, 0xFF9CA3AF));
    handle->set_valign(Gtk::ALIGN_CENTER);
    const std::vector<Gtk::TargetEntry> targets{Gtk::TargetEntry(kRowTarget, Gtk::TARGET_SAME_APP, 0)};
    handle->drag_source_set(targets, Gdk::BUTTON1_MASK, Gdk::ACTION_MOVE);
    scope.connect(handle->signal_drag_data_get(),
                  [this](const Glib::RefPtr<Gdk::DragContext>&, Gtk::SelectionData& data, guint, guint) {
                    // The drag carries the row's index as text, "3" for the fourth row, and
                    // onDrop() of the target row parses it back.
                    data.set(kRowTarget, std::to_string(index_));
                  });
    // With DEST_DEFAULT_ALL, GTK itself checks the type, highlights the row and asks for the data
    // on a drop, so handling the received data is all that is left to do.
    drag_dest_set(targets, Gtk::DEST_DEFAULT_ALL, Gdk::ACTION_MOVE);
    scope.connect(signal_drag_data_received(),
                  [this](const Glib::RefPtr<Gdk::DragContext>& context, int, int y, const Gtk::SelectionData& data,
                         guint, guint time) { onDrop(context, y, data, time); });
    box->attach(*handle, 0);

    auto* name = roomCellLabel("roomName");
    auto* serial = roomCellLabel("roomSerial");
    name->set_valign(Gtk::ALIGN_CENTER);
    serial->set_valign(Gtk::ALIGN_CENTER);
    box->attach(*name, 1);
    box->attach(*serial, 2);
    // Continues after handle, name and serial. The loop leaves `column` at the actions' index: 7
    // after four detections, 5 after two.
    int column = 3;
    for (const auto& c : detectionColumns(openApi)) {
      auto cell = line_.detectionCell(c, *this, true);
      auto* stack = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
      stack->pack_start(*cell.switcher, Gtk::PACK_SHRINK);
      stack->pack_start(*cell.schedule, Gtk::PACK_SHRINK);
      stack->set_valign(Gtk::ALIGN_CENTER);
      box->attach(*stack, column++);
    }

    auto* actions = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
    actions->set_size_request(kActionsWidth, -1);
    actions->set_halign(Gtk::ALIGN_END);
    auto* edit = ui::named<Gtk::Button>("roomEditButton");
    edit->set_relief(Gtk::RELIEF_NONE);
    edit->set_image(*ui::tevraSvgPicture(ui::iconAsset("edit"), 18));
    const std::string editText = ui::tr("tevra.edit");
    edit->get_accessible()->set_name(editText);
    if (labelledEdit) {
      edit->set_label(editText);
      edit->set_always_show_image(true);
      // Counts characters and not bytes, so an accented letter counts once. A text of 16
      // characters or more gets the smaller font, because the actions column has a fixed width.
      if (g_utf8_strlen(editText.c_str(), -1) > 15) edit->get_style_context()->add_class("label-small");
    } else {
      // Without a label the picture stands alone, so the text moves to the tooltip.
      edit->set_tooltip_text(editText);
    }
    scope.connect(edit->signal_clicked(), [this] { line_.openDetails(); });
    actions->pack_end(*edit, Gtk::PACK_SHRINK);
    actions->set_valign(Gtk::ALIGN_CENTER);
    box->attach(*actions, column);
    add(*box);
    // The schedule slots may already have chosen what they show; their no-show-all flags keep this
    // call from undoing it.
    show_all();
    line_.bindTexts(*name, *serial);
    scope.react([this] { return roomDisplayName(*line_.room()); },
                [this](const std::string& text) { get_accessible()->set_name(text); });

    // Alt+Up and Alt+Down move the focused row: the keyboard's form of a drag.
    scope.keep(signal_key_press_event().connect(
        [this](GdkEventKey* event) {
          // Keys without Alt are passed on, so plain arrows keep their usual work in the list.
          if (!(event->state & GDK_MOD1_MASK)) return false;
          if (event->keyval == GDK_KEY_Up || event->keyval == GDK_KEY_KP_Up) {
            if (index_ > 0) move_(index_, index_ - 1, roomKeyName(line_.room()));
            // Counts as handled on the first row too, where there is nowhere to go, so that the
            // key does not travel on to another handler.
            return true;
          }
          if (event->keyval == GDK_KEY_Down || event->keyval == GDK_KEY_KP_Down) {
            // A target is the gap before the row of that index, counted with the moving row still
            // in place. Row 2 going down must pass row 3, so it asks for gap 4; gap 3 is its own
            // lower edge and would leave it where it is. Going up, row 2 asks for gap 1.
            move_(index_, index_ + 2, roomKeyName(line_.room()));
            return true;
          }
          return false;
        },
        false));
    // Key events reach the row only through the focus, and the rebuild after a keyboard move calls
    // grab_focus() on it.
    set_can_focus(true);
  }

  const RoomPtr& room() const { return line_.room(); }

 private:
  void onDrop(const Glib::RefPtr<Gdk::DragContext>& context, int y, const Gtk::SelectionData& data, guint time) {
    std::optional<std::size_t> from;
    try {
      // std::stoul throws when the text does not start with a number or the number is too large.
      // `from` then stays empty, the drag ends as failed and nothing moves.
      from = static_cast<std::size_t>(std::stoul(data.get_data_as_string()));
    } catch (...) {
    }
    // The second argument is false because the source has nothing to delete: the move is carried
    // out through move_ below.
    context->drag_finish(from.has_value(), false, time);
    if (!from) return;
    // The upper half puts the dragged room before this one, the lower half after it.
    const std::size_t to = y < get_allocated_height() / 2 ? index_ : index_ + 1;
    // On row 3 with a height of 48, a drop at y 10 asks for gap 3 and one at y 30 for gap 4. The
    // empty oid means that no row takes the focus after a drag with the mouse.
    move_(*from, to, std::string());
  }

  // The position at the time the row was built; it is not updated. It stays right because a
  // changed order rebuilds the rows.
  std::size_t index_;
  MoveRequest move_;
  RoomLine line_;  // last
};

class RoomCardView final : public Gtk::Box {
 public:
  // Cards take no index and no move request: in this form the rooms cannot be reordered, but all
  // the detections can be switched in place.
  RoomCardView(RoomPtr room, const RoomsSectionOptions& options, bool openApi)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8), line_(std::move(room), options, false) {
    auto& scope = line_.scope();
    set_name("room_card_" + roomKeyName(line_.room()));
    get_style_context()->add_class("notification-card");
    // A plain box says nothing about lists to a screen reader, so the role is set by hand.
    get_accessible()->set_role(Atk::ROLE_LIST_ITEM);
    // The title and serial take the tap that opens the details; the switches keep theirs.
    auto* tap = Gtk::make_managed<Gtk::EventBox>();
    auto* heading = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    auto* titleLine = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* name = roomCellLabel("roomName");
    name->get_style_context()->add_class("title-small");
    titleLine->pack_start(*name, Gtk::PACK_EXPAND_WIDGET);
    auto* edit = ui::named<Gtk::Button>("roomEditButton");
    edit->set_relief(Gtk::RELIEF_NONE);
    edit->set_image(*ui::tevraSvgPicture(ui::iconAsset("edit"), 18));
    edit->get_accessible()->set_name(ui::tr("tevra.edit"));
    edit->set_tooltip_text(ui::tr("tevra.edit"));
    scope.connect(edit->signal_clicked(), [this] { line_.openDetails(); });
    titleLine->pack_end(*edit, Gtk::PACK_SHRINK);
    heading->pack_start(*titleLine, Gtk::PACK_SHRINK);
    auto* serialLine = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    serialLine->pack_start(*ui::tevraSvgPicture(ui::iconAsset("sensors"), 16), Gtk::PACK_SHRINK);
    auto* serial = roomCellLabel("roomSerial");
    serialLine->pack_start(*serial, Gtk::PACK_EXPAND_WIDGET);
    heading->pack_start(*serialLine, Gtk::PACK_SHRINK);
    // A Gtk::Box has no window of its own and receives no clicks, hence the EventBox around the
    // heading.
    tap->add(*heading);
    scope.connect(tap->signal_button_press_event(), [this](GdkEventButton* event) {
      // Only the primary button opens the details. A press on the Edit button inside the heading
      // is consumed by that button, so the details do not open twice.
      if (event->button != 1) return false;
      line_.openDetails();
      return true;
    });
    pack_start(*tap, Gtk::PACK_SHRINK);

    for (const auto& c : detectionColumns(openApi)) {
      auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
      row->get_style_context()->add_class("room-card-detection");
      auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
      auto* title = Gtk::make_managed<Gtk::Label>(ui::tr(c.titleKey));
      title->set_xalign(0);
      texts->pack_start(*title, Gtk::PACK_SHRINK);
      auto cell = line_.detectionCell(c, *this, false);
      texts->pack_start(*cell.schedule, Gtk::PACK_SHRINK);
      row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
      cell.switcher->set_valign(Gtk::ALIGN_CENTER);
      row->pack_end(*cell.switcher, Gtk::PACK_SHRINK);
      const Detection d = c.detection;
      // The highlight reads the same record as the switch, so the two change together whichever
      // way the detection was switched.
      scope.react([this, d] { return detectionOn(*line_.room(), d); },
                  [row](bool on) {
                    if (on) {
                      row->get_style_context()->add_class("room-card-detection-on");
                    } else {
                      row->get_style_context()->remove_class("room-card-detection-on");
                    }
                  });
      pack_start(*row, Gtk::PACK_SHRINK);
    }
    show_all();
    line_.bindTexts(*name, *serial);
    scope.react([this] { return roomDisplayName(*line_.room()); },
                [this](const std::string& text) { get_accessible()->set_name(text); });
  }

 private:
  RoomLine line_;  // last
};

class RoomsSection final : public Gtk::Box {
 public:
  // `options.store` must not be null. The width is read once, so another screen width takes a new
  // section.
  explicit RoomsSection(RoomsSectionOptions options)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8), options_(std::move(options)), store_(options_.store.get()) {
    set_name("RoomsSection");
    // The narrow class gets cards. Wider ones get the table, with the Edit button as a bare icon
    // until sizeXl leaves room for its text.
    narrow_ = ui::widthClass(options_.screenWidth) == ui::WidthClass::sizeM;
    labelledEdit_ = ui::widthClass(options_.screenWidth) >= ui::WidthClass::sizeXl;
    if (!narrow_) {
      auto* toolbar = ui::named<Gtk::Box>("roomsSectionToolbar", Gtk::ORIENTATION_HORIZONTAL, 8);
      discard_ = ui::named<Gtk::Button>("roomsDiscardButton", ui::tr("admin.discard"));
      discard_->set_image(*ui::tevraSvgPicture(ui::iconAsset("close"), 16, 0xFFDC2626));
      discard_->set_always_show_image(true);
      discard_->set_relief(Gtk::RELIEF_NONE);
      discard_->get_style_context()->add_class("destructive-text");
      scope_.connect(discard_->signal_clicked(), [this] { store_->discardLocalRoomPositions(); });
      save_ = ui::tevraButton("roomsSaveButton", "tevra.save", "assets/icons/v2/check.svg",
                              [this] { saveOrder().detach(); });
      sort_ = ui::named<Gtk::Button>("roomsSortButton", ui::tr("tevra.sort_alphabetically"));
      sort_->set_image(*ui::tevraSvgPicture(ui::iconAsset("filter_list"), 16));
      sort_->set_always_show_image(true);
      sort_->set_relief(Gtk::RELIEF_NONE);
      scope_.connect(sort_->signal_clicked(), [this] { store_->sortLocalRoomsAlphabetically(); });
      toolbar->pack_start(*discard_, Gtk::PACK_SHRINK);
      toolbar->pack_start(*save_, Gtk::PACK_SHRINK);
      toolbar->pack_end(*sort_, Gtk::PACK_SHRINK);
      pack_start(*toolbar, Gtk::PACK_SHRINK);
      // The titles and the rows' list, one table.
      auto* table = ui::named<Gtk::Box>("roomsTable", Gtk::ORIENTATION_VERTICAL);
      ui::markTable(*table);
      titles_ = ui::named<Gtk::Box>("roomsColumnTitles", Gtk::ORIENTATION_VERTICAL);
      table->pack_start(*titles_, Gtk::PACK_SHRINK);
      list_ = ui::named<Gtk::ListBox>("roomsList");
      // Rows can be focused and dragged but not selected, so no row stays highlighted after a
      // click.
      list_->set_selection_mode(Gtk::SELECTION_NONE);
      list_->get_accessible()->set_name(ui::tr("admin.rooms"));
      table->pack_start(*list_, Gtk::PACK_SHRINK);
      pack_start(*table, Gtk::PACK_SHRINK);
    } else {
      cards_ = ui::named<Gtk::Box>("roomsCards", Gtk::ORIENTATION_VERTICAL, 12);
      pack_start(*cards_, Gtk::PACK_SHRINK);
    }
    empty_ = ui::named<Gtk::Box>("EmptyRoomsBody", Gtk::ORIENTATION_VERTICAL, 8);
    empty_->set_halign(Gtk::ALIGN_CENTER);
    empty_->set_margin_top(24);
    empty_->set_margin_bottom(24);
    empty_->pack_start(*ui::tevraSvgPicture(ui::iconAsset("search"), 48, 0xFF9CA3AF), Gtk::PACK_SHRINK);
    auto* none = ui::named<Gtk::Label>("emptyRoomsText", ui::tr("tevra.no_rooms_found"));
    none->get_style_context()->add_class("dim-label");
    empty_->pack_start(*none, Gtk::PACK_SHRINK);
    pack_start(*empty_, Gtk::PACK_SHRINK);
    show_all();
    // Set after show_all(), which would otherwise have skipped these widgets and left their
    // contents hidden. From now on only the reactions and rebuild() show or hide them.
    empty_->set_no_show_all(true);
    if (discard_) {
      discard_->set_no_show_all(true);
      save_->set_no_show_all(true);
    }

    // discard_, save_ and sort_ are made together, so testing one of them covers all three.
    if (discard_) {
      // With unsaved changes and no request running, Discard and Save are shown and usable. During
      // a request they stay in view but are insensitive, and so is Sort.
      scope_.react([this] { return std::make_pair(store_->hasUnsavedPositionChanges(), store_->isLoading()); },
                   [this](const std::pair<bool, bool>& state) {
                     discard_->set_visible(state.first);
                     save_->set_visible(state.first);
                     discard_->set_sensitive(!state.second);
                     save_->set_sensitive(!state.second);
                     sort_->set_sensitive(!state.second);
                   });
    }
    // Reads only the list and the organization's kind. A renamed room or a switched detection
    // therefore updates its own line and does not rebuild the table, which would lose the keyboard
    // focus.
    scope_.react([this] { return std::make_pair(store_->localRooms().toVector(), openApi()); },
                 [this](const std::pair<std::vector<RoomPtr>, bool>& state) { rebuild(state.first, state.second); });
  }

  // The scope goes first, so that no store change can start a rebuild. The items go next, while
  // the containers and the options they refer to still exist.
  ~RoomsSection() override {
    scope_.release();
    clearItems();
  }

 private:
  // Without the callback the organization counts as an ordinary one, with all four detections.
  bool openApi() const { return options_.isOpenApiOrganization && options_.isOpenApiOrganization(); }

  // The items belong to rows_ and cardItems_ and not to their container, so they are taken out of
  // it before the vectors destroy them. get_children() returns a list of its own, which makes
  // removing within the loop possible.
  void clearItems() {
    if (list_)
      for (auto* child : list_->get_children()) list_->remove(*child);
    if (cards_)
      for (auto* child : cards_->get_children()) cards_->remove(*child);
    rows_.clear();
    cardItems_.clear();
  }

  void rebuildTitles(bool openApi) {
    if (!titles_) return;
    // Destroying the old heading also takes it out of titles_, so there is never more than one.
    titleLine_.reset();
    auto holder = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
    line->get_style_context()->add_class("notifications-table-header");
    // The rows' columns; the first (the drag handle's) and the last (the actions') have no title.
    auto* titles = ui::named<ui::TableRow>("roomsTitles", roomsTableLayout(openApi));
    // Titles wrap rather than cut: the panel's columns are narrow.
    auto title = [](const char* key) {
      auto* label = ui::named<Gtk::Label>(std::string("roomsColumn:") + key, ui::tr(key));
      label->set_xalign(0);
      label->set_line_wrap(true);
      label->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
      label->set_valign(Gtk::ALIGN_CENTER);
      return label;
    };
    titles->attach(*title("admin.room"), 1);
    titles->attach(*title("tevra.sensor_serial_number"), 2);
    int column = 3;
    for (const auto& c : detectionColumns(openApi)) titles->attach(*title(c.titleKey), column++);
    titles->setHeader();
    line->pack_start(*titles, Gtk::PACK_EXPAND_WIDGET);
    holder->pack_start(*line, Gtk::PACK_SHRINK);
    holder->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
    holder->show_all();
    titles_->pack_start(*holder, Gtk::PACK_SHRINK);
    titleLine_ = std::move(holder);
  }

  void rebuild(const std::vector<RoomPtr>& rooms, bool openApi) {
    // The titles are remade along with the rows, because a change of `openApi` alters the number
    // of columns in both.
    rebuildTitles(openApi);
    clearItems();
    std::size_t index = 0;
    for (const auto& room : rooms) {
      if (!room) continue;
      if (list_) {
        auto row = std::make_unique<RoomRowView>(
            room, index, options_, openApi, labelledEdit_,
            [this](std::size_t from, std::size_t to, std::string oid) { requestMove(from, to, std::move(oid)); });
        list_->append(*row);
        rows_.push_back(std::move(row));
      } else {
        auto card = std::make_unique<RoomCardView>(room, options_, openApi);
        cards_->pack_start(*card, Gtk::PACK_SHRINK);
        cardItems_.push_back(std::move(card));
      }
      ++index;
    }
    if (rooms.empty()) ui::revealChildren(*empty_);
    empty_->set_visible(rooms.empty());
    // The moved row keeps the keyboard focus, so that Alt+Up/Down can go on.
    if (!focusOid_.empty()) {
      for (auto& row : rows_)
        if (roomKeyName(row->room()) == focusOid_) row->grab_focus();
      // Cleared so that a later rebuild with another cause does not pull the focus back to this
      // row.
      focusOid_.clear();
    }
  }

  // On the next turn: the request comes from inside a row that the move rebuilds.
  void requestMove(std::size_t from, std::size_t to, std::string oid) {
    // The order is not changed while the store is busy, for instance saving it. Rows stay
    // draggable meanwhile; their request is simply dropped.
    if (store_->isLoading()) return;
    // Keeping the posted call in the scope ties it to the section, which its callback captures.
    scope_.keep(base::async::Scheduler::current().post([this, from, to, oid = std::move(oid)] {
      // The key is set just around the store call, so it serves only a rebuild that runs within
      // it. The clear afterwards is for a move that changes nothing and therefore rebuilds
      // nothing.
      focusOid_ = oid;
      store_->handleLocalRoomReorder(from, to);
      focusOid_.clear();
    }));
  }

  base::async::Task<void> saveOrder() {
    if (store_->isLoading()) co_return;
    // Taken before the await, because the section may be closed while the positions are being
    // saved.
    auto alive = scope_.token();
    auto saving = store_->saveRoomPositions();
    const ulvi::ChangeOutcome saved = co_await std::move(saving);
    if (!alive) co_return;
    // A failure goes to the owner's onSaveFailed if there is one, otherwise to the general error
    // display. `failure` is dereferenced on both ways, so an outcome that is not done() has to
    // carry one.
    if (saved.done()) {
      if (options_.onSaved) options_.onSaved();
    } else if (options_.onSaveFailed) {
      options_.onSaveFailed(*saved.failure);
    } else {
      ulvi::ErrorDisplayService::showRequestFailureStatic(*saved.failure);
    }
  }

  // Rows and cards hold references to this member, so it is declared before them and must stay in
  // place while they live.
  RoomsSectionOptions options_;
  EditCareUnitStore* store_ = nullptr;
  bool narrow_ = false;
  bool labelledEdit_ = false;
  Gtk::Button* discard_ = nullptr;
  Gtk::Button* save_ = nullptr;
  Gtk::Button* sort_ = nullptr;
  Gtk::Box* titles_ = nullptr;
  // Only one of list_ and cards_ is ever set, by narrow_; the code that fills and clears the items
  // tests for it.
  Gtk::ListBox* list_ = nullptr;
  Gtk::Box* cards_ = nullptr;
  Gtk::Box* empty_ = nullptr;
  // Owns the rows; the list box only displays them. cardItems_ does the same for the cards.
  std::vector<std::unique_ptr<RoomRowView>> rows_;
  std::vector<std::unique_ptr<RoomCardView>> cardItems_;
  std::unique_ptr<Gtk::Widget> titleLine_;
  // The oid of the row that takes the focus in the next rebuild; empty for none.
  std::string focusOid_;
  ui::Scope scope_;  // last
};

}  // namespace

std::unique_ptr<Gtk::Widget> makeRoomsSection(RoomsSectionOptions options) {
  return std::make_unique<RoomsSection>(std::move(options));
}

// A snapshot: no reaction is set up, so the caller has to make a new one when the items or
// `enabled` change. The returned box is managed and belongs to the container it is added to. When
// `enabled` is false the box is still returned, with neither form visible.
Gtk::Widget* scheduleIndicator(const std::vector<ulvi::TimescheduleItem>& items, bool enabled, bool compact) {
  const auto slot = ScheduleSlot::make(compact);
  slot.show(enabled ? analyzeSchedule(items) : ScheduleInfo{});
  return slot.box;
}

}  // namespace tevra::admin::care_units
