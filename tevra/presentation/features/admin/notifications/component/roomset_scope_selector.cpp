// The room scope section of the notification channel dialog: select all, clear, and the care-unit selector of
// the organization's server generation. The selectors change the flags of the store's care-unit and room items
// in place, then the section brings the store's key lists in line; the selector is drawn again after each action.
#include <atkmm/object.h>
#include <glibmm/ustring.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/separator.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/rx/batch.h"
#include "base/rx/observable.h"
#include "tevra/presentation/features/admin/notifications/component/notification_dialog_sections.h"
#include "tevra/presentation/features/admin/notifications/component/notification_edit_dialog/store/notification_edit_dialog_store.h"
#include "tevra/presentation/features/admin/user/section_card.h"
#include "ulvi_common/presentation/ui/cached_svg_icons.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/styles.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/presentation/ui/ui_kit.h"

namespace tevra::admin::notifications {

namespace {

constexpr std::uint32_t kTeal = 0xFF4CB3B3;
constexpr std::uint32_t kGrey = 0xFF6B7280;

// Replaces the first occurrence of the token; without one the text comes back as it was.
std::string replaced(std::string text, const std::string& token, const std::string& value) {
  if (auto at = text.find(token); at != std::string::npos) text.replace(at, token.size(), value);
  return text;
}

// A copy sorted by label, case ignored (the items' own lists keep their order).
template <class Item>
std::vector<std::shared_ptr<Item>> byLabel(std::vector<std::shared_ptr<Item>> items) {
  // Lowercased as UTF-8, so accented capitals fold too. Converting back to std::string compares
  // bytes and not by the locale's collation: "zone" comes before "École". The sort is stable, so
  // items with equal labels keep their given order and do not swap places between drawings.
  std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
    return std::string(Glib::ustring(a->label).lowercase()) < std::string(Glib::ustring(b->label).lowercase());
  });
  return items;
}

// The label is managed and belongs to the box it is packed into. A null class adds none.
Gtk::Label* textLabel(const std::string& text, const char* cssClass = nullptr) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  label->set_line_wrap(true);
  if (cssClass) label->get_style_context()->add_class(cssClass);
  return label;
}

// Shown beside a care unit without rooms.
Gtk::Label* emptyMark() {
  auto* label = textLabel(ui::tr("admin.notification.scope.empty"), "scope-empty");
  label->get_style_context()->add_class("dim-label");
  return label;
}

// The isSelected, selectionMode and isExpanded flags are plain fields, which no observer notices.
// Each handler therefore changes them inside act, which forces the drawing. The widgets of the
// selector are thrown away with each drawing, so nothing that must last may be kept in them.
class TrigRoomScopeSection final : public Gtk::Box {
 public:
  TrigRoomScopeSection(NotificationEditDialogStore& store, const NotificationSectionsContext& context)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL), store_(store) {
    set_name("notification_scope");
    pack_start(*textLabel(ui::tr("tevra.triggering_room_scope_description")), Gtk::PACK_SHRINK);
    // Decided once, from the width at construction. The narrow form stacks the two buttons and
    // lets them fill the line.
    const bool narrow = ui::widthClass(context.width) == ui::WidthClass::sizeM;
    auto* buttons = ui::named<Gtk::Box>("notification_scope_buttons",
                                        narrow ? Gtk::ORIENTATION_VERTICAL : Gtk::ORIENTATION_HORIZONTAL, 8);
    buttons->set_margin_top(12);
    buttons->set_halign(narrow ? Gtk::ALIGN_FILL : Gtk::ALIGN_END);
    auto* all = ui::named<Gtk::Button>("notification_scope_select_all", ui::tr("tevra.select_all"));
    auto* clear = ui::named<Gtk::Button>("notification_scope_clear", ui::tr("tevra.clear_selection"));
    all->get_style_context()->add_class("scope-select-all");
    clear->get_style_context()->add_class("scope-clear");
    for (auto* b : {all, clear}) {
      b->set_relief(Gtk::RELIEF_NONE);
      if (narrow) b->set_halign(Gtk::ALIGN_FILL);
      buttons->pack_start(*b, Gtk::PACK_SHRINK);
    }
    pack_start(*buttons, Gtk::PACK_SHRINK);
    // Set before the selector is made, so the first drawing already has the right mode.
    roomMode_.set(detectInitialRoomMode());
    // What is read directly in this function decides when the selector is drawn again. The widgets
    // are built under untracked, so reads made while building add no further dependencies.
    selector_ = std::make_unique<ui::Observer>([this]() -> std::unique_ptr<Gtk::Widget> {
      const bool core = store_.isUlviCore();
      auto units = store_.availableCareUnitsList().toVector();
      // The results of these reads are dropped on purpose: they only make the selector follow both
      // key lists, also when something other than this section changes them.
      store_.selectedCareUnits().items();
      store_.selectedRooms().items();
      version_.get();
      // Read outside untracked so that it counts as a dependency; the core selector makes no use
      // of it.
      const bool roomMode = roomMode_.get();
      // byLabel sorts a copy of the vector, but its pointers lead to the store's own items, so the
      // handlers change the real flags.
      return base::rx::untracked(
          [&] { return core ? coreSelector(byLabel(units)) : openSelector(byLabel(units), roomMode); });
    });
    selector_->set_margin_top(16);
    pack_start(*selector_, Gtk::PACK_SHRINK);
    scope_.connect(all->signal_clicked(), [this] { act("selectAll", [this] { store_.selectAllCareUnits(); }); });
    scope_.connect(clear->signal_clicked(), [this] { act("clearSelection", [this] { store_.clearSelection(); }); });
  }

 private:
  // One user action: the item flags, the store's lists and one new drawing of the selector.
  template <class F>
  void act(const char* name, F&& change) {
    // The action groups the writes, so an observer of both lists and the version runs once at the
    // end and never sees one list changed without the other.
    base::rx::action(std::string("TrigRoomScopeSection.") + name, [&] {
      change();
      // Needed because an action may change nothing but plain flags, as toggleExpansion does.
      // peek() reads the old value without subscribing to it.
      version_.set(version_.peek() + 1);
    });
  }

  // ---- the store's key lists, after a selector changed an item ----

  void onCareUnitToggled(const CareUnit& unit) {
    // Call this after the flags have changed, as it goes by unit.isSelected. The core server's
    // units are listed by id, the others by label. With rooms r1 and r2 in the unit and r2, r9 in
    // the list, selecting gives r2, r9, r1; deselecting then leaves r9.
    const std::string key = store_.isUlviCore() ? unit.id : unit.label;
    // Both lists are edited as copies and set back whole at the end.
    auto units = store_.selectedCareUnits().peek();
    auto rooms = store_.selectedRooms().peek();
    if (unit.isSelected) {
      // The check keeps a key from being listed twice, since toggleSelectionMode also comes here
      // for a unit that is already selected.
      if (std::find(units.begin(), units.end(), key) == units.end()) units.push_back(key);
      for (const auto& room : unit.rooms)
        if (std::find(rooms.begin(), rooms.end(), room->id) == rooms.end()) rooms.push_back(room->id);
    } else {
      units.erase(std::remove(units.begin(), units.end(), key), units.end());
      for (const auto& room : unit.rooms)
        if (auto it = std::find(rooms.begin(), rooms.end(), room->id); it != rooms.end()) rooms.erase(it);
    }
    store_.setSelectedRoomsNoSync(std::move(rooms));
    store_.setSelectedCareUnitsNoSync(std::move(units));
  }

  void onRoomToggled(const Room& room) {
    // Goes by whether the id is in the list, not by room.isSelected. It must therefore run exactly
    // once per change of the flag, with list and flag in agreement before. The care-unit list is
    // not touched.
    auto rooms = store_.selectedRooms().peek();
    if (auto it = std::find(rooms.begin(), rooms.end(), room.id); it != rooms.end()) {
      rooms.erase(it);
    } else {
      rooms.push_back(room.id);
    }
    store_.setSelectedRoomsNoSync(std::move(rooms));
  }

  // ---- core server: one card per care unit, each with its own mode ----

  std::unique_ptr<Gtk::Widget> coreSelector(const std::vector<CareUnitPtr>& units) {
    // The observer takes ownership of the column; the cards in it are managed and go with it at
    // the next drawing.
    auto column = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    column->set_name("notification_scope_core");
    for (const auto& unit : units) column->pack_start(*coreCard(unit), Gtk::PACK_SHRINK);
    return column;
  }

  Gtk::Widget* coreCard(const CareUnitPtr& unit) {
    // Built in stages with early returns. The header with its switch is there for every unit, the
    // mode and count rows only for a selected unit that has rooms, and the room list only once
    // that unit is expanded.
    const std::string& name = unit->label;
    const bool hasRooms = !unit->rooms.empty();
    auto* card = ui::named<Gtk::Box>("notification_scope_unit:" + name, Gtk::ORIENTATION_VERTICAL, 8);
    card->get_style_context()->add_class("scope-unit-card");
    if (unit->isSelected) card->get_style_context()->add_class("selected");
    auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    header->pack_start(*textLabel(name, "scope-unit-label"), Gtk::PACK_SHRINK);
    if (!hasRooms) header->pack_start(*emptyMark(), Gtk::PACK_SHRINK);
    // The switch's new value is ignored: toggleCareUnit flips the flag on the item, and the next
    // drawing shows the result. Capturing the shared pointer keeps the item alive as long as the
    // handler.
    auto* unitSwitch = ui::customSwitcher("notification_scope_unit_switch:" + name, unit->isSelected,
                                          [this, unit](bool) { toggleCareUnit(unit); });
    ui::asWidget(*unitSwitch).get_accessible()->set_name(name);
    header->pack_end(ui::asWidget(*unitSwitch), Gtk::PACK_SHRINK);
    card->pack_start(*header, Gtk::PACK_SHRINK);
    if (!hasRooms || !unit->isSelected) return card;

    const bool all = unit->selectionMode == RoomSelectionMode::allRooms;
    card->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
    auto* modeRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* modeTexts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    auto* caption = textLabel(ui::tr("admin.channel.roomset.selection_mode"), "scope-caption");
    caption->get_style_context()->add_class("dim-label");
    const std::string modeText =
        ui::tr(all ? "admin.channel.roomset.mode.all_sensors" : "admin.channel.roomset.mode.custom_list");
    modeTexts->pack_start(*caption, Gtk::PACK_SHRINK);
    modeTexts->pack_start(*textLabel(modeText), Gtk::PACK_SHRINK);
    modeRow->pack_start(*modeTexts, Gtk::PACK_EXPAND_WIDGET);
    auto* modeSwitch = ui::customSwitcher("notification_scope_unit_mode:" + name, all,
                                          [this, unit](bool) { toggleSelectionMode(unit); });
    ui::asWidget(*modeSwitch).get_accessible()->set_name(name + ": " + modeText);
    ui::asWidget(*modeSwitch).set_valign(Gtk::ALIGN_CENTER);
    modeRow->pack_end(ui::asWidget(*modeSwitch), Gtk::PACK_SHRINK);
    card->pack_start(*modeRow, Gtk::PACK_SHRINK);

    card->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
    // Used in the custom-list text only. With two of five rooms ticked, {selected} becomes 2 and
    // {total} becomes 5; in the all-rooms mode {count} is simply 5.
    const auto selected =
        std::count_if(unit->rooms.begin(), unit->rooms.end(), [](const RoomPtr& r) { return r->isSelected; });
    const std::string count =
        all ? replaced(ui::tr("admin.channel.roomset.sensors_count"), "{count}", std::to_string(unit->rooms.size()))
            : replaced(replaced(ui::tr("admin.channel.roomset.sensors_count_selected"), "{selected}",
                                std::to_string(selected)),
                       "{total}", std::to_string(unit->rooms.size()));
    auto* countRow = ui::named<Gtk::Button>("notification_scope_unit_rooms:" + name);
    countRow->set_relief(Gtk::RELIEF_NONE);
    auto* countBox = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    countBox->pack_start(*ui::tevraSvgPicture(ui::iconAsset("sensors"), 18, kTeal), Gtk::PACK_SHRINK);
    countBox->pack_start(*textLabel(count, "scope-count"), Gtk::PACK_EXPAND_WIDGET);
    countBox->pack_end(*ui::tevraSvgPicture(ui::iconAsset(unit->isExpanded ? "arrow_top" : "arrow_bottom"), 18, kGrey),
                       Gtk::PACK_SHRINK);
    countRow->add(*countBox);
    countRow->get_accessible()->set_name(name + ": " + count);
    // The wanted state is fixed when the row is drawn, so a second click on the same row asks for
    // the same state again and does not flip it back.
    const bool expand = !unit->isExpanded;
    countRow->signal_clicked().connect([this, unit, expand] { toggleExpansion(unit, expand); });
    card->pack_start(*countRow, Gtk::PACK_SHRINK);

    if (!unit->isExpanded) return card;
    card->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
    auto* rooms = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    rooms->set_margin_start(24);
    for (const auto& room : byLabel(unit->rooms)) {
      auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
      auto* tick = ui::named<Gtk::CheckButton>("notification_scope_room:" + room->label, room->label);
      tick->set_active(room->isSelected);
      row->pack_start(*tick, Gtk::PACK_EXPAND_WIDGET);
      if (all) {
        // Every room is in the scope: shown, locked.
        row->get_style_context()->add_class("scope-room-locked");
        tick->set_sensitive(false);
        row->pack_end(*ui::tevraSvgPicture(ui::iconAsset("lock_icon"), 14, kGrey), Gtk::PACK_SHRINK);
      } else {
        // Connected after set_active above, so showing the stored state does not count as a tick
        // by the user.
        tick->signal_toggled().connect([this, unit, room] { toggleCoreRoom(unit, room); });
      }
      rooms->pack_start(*row, Gtk::PACK_SHRINK);
    }
    card->pack_start(*rooms, Gtk::PACK_SHRINK);
    return card;
  }

  void toggleCareUnit(const CareUnitPtr& unit) {
    // Switching a unit on always starts from all its rooms; an earlier custom choice is not
    // restored. With one of three rooms ticked, off and on again gives three ticked. Switching off
    // also folds the card.
    act("toggleCareUnit", [&] {
      unit->isSelected = !unit->isSelected;
      if (unit->isSelected) {
        unit->selectionMode = RoomSelectionMode::allRooms;
      } else {
        unit->isExpanded = false;
      }
      // The room flags follow the unit's new value here, while the call below brings the store's
      // lists to the same state from unit.isSelected.
      for (const auto& room : unit->rooms) room->isSelected = unit->isSelected;
      onCareUnitToggled(*unit);
    });
  }

  void toggleSelectionMode(const CareUnitPtr& unit) {
    // Without a selected unit there is no mode to change; the card does not draw this switch then
    // either.
    if (!unit->isSelected) return;
    act("toggleSelectionMode", [&] {
      if (unit->selectionMode == RoomSelectionMode::allRooms) {
        // The room flags are left as they are, so the custom list starts with the rooms ticked so
        // far, and the card opens to let the person untick some.
        unit->selectionMode = RoomSelectionMode::customList;
        unit->isExpanded = true;
      } else {
        unit->selectionMode = RoomSelectionMode::allRooms;
        // Going back to all rooms ticks the missing ones, and onCareUnitToggled then adds their
        // ids. With r1 and r3 in the list and r2 unticked, r2 is appended.
        for (const auto& room : unit->rooms) room->isSelected = true;
      }
      onCareUnitToggled(*unit);
    });
  }

  void toggleCoreRoom(const CareUnitPtr& unit, const RoomPtr& room) {
    // In the all-rooms mode the rooms are locked, so a single one may change only under a custom
    // list.
    if (!unit->isSelected || unit->selectionMode != RoomSelectionMode::customList) return;
    act("toggleRoom", [&] {
      // Just this room changes. Unticking the last one leaves the unit selected, with an empty
      // custom list.
      room->isSelected = !room->isSelected;
      onRoomToggled(*room);
    });
  }

  void toggleExpansion(const CareUnitPtr& unit, bool expand) {
    if (unit->rooms.empty()) return;
    // No key list changes here; the version raised by act is what brings the new drawing.
    act("toggleExpansion", [&] { unit->isExpanded = expand; });
  }

  // ---- open API: one switch between whole care units and single rooms ----

  bool detectInitialRoomMode() const {
    // Room mode needs at least one selected unit and each selected unit on a custom list. No
    // selection gives care-unit mode; so does one all-rooms unit among several custom ones.
    bool custom = false;
    for (const auto& unit : store_.availableCareUnitsList().peek()) {
      if (!unit->isSelected) continue;
      if (unit->selectionMode == RoomSelectionMode::allRooms) return false;
      custom = true;
    }
    return custom;
  }

  std::unique_ptr<Gtk::Widget> openSelector(const std::vector<CareUnitPtr>& units, bool roomMode) {
    auto column = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    column->set_name("notification_scope_open");
    auto* modeBox = ui::named<Gtk::Box>("notification_scope_mode_box", Gtk::ORIENTATION_HORIZONTAL, 8);
    modeBox->get_style_context()->add_class("scope-mode-box");
    auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    auto* caption = textLabel(ui::tr("admin.channel.roomset.selection_mode"), "scope-caption");
    caption->get_style_context()->add_class("dim-label");
    const std::string modeText =
        ui::tr(roomMode ? "admin.channel.roomset.mode.by_room" : "admin.channel.roomset.mode.by_care_unit");
    texts->pack_start(*caption, Gtk::PACK_SHRINK);
    texts->pack_start(*textLabel(modeText), Gtk::PACK_SHRINK);
    modeBox->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
    // The switch is on for whole care units, hence the negation. Its new value is ignored, as
    // switchMode flips roomMode_ itself.
    auto* modeSwitch = ui::customSwitcher("notification_scope_mode_switch", !roomMode, [this](bool) { switchMode(); });
    ui::asWidget(*modeSwitch)
        .get_accessible()
        ->set_name(ui::tr("admin.channel.roomset.selection_mode") + ": " + modeText);
    ui::asWidget(*modeSwitch).set_valign(Gtk::ALIGN_CENTER);
    modeBox->pack_end(ui::asWidget(*modeSwitch), Gtk::PACK_SHRINK);
    column->pack_start(*modeBox, Gtk::PACK_SHRINK);

    for (const auto& unit : units) {
      if (!roomMode) {
        // In care-unit mode the whole card is one check button, so a click on the label or the
        // empty mark counts too. Units without rooms can be chosen here, unlike in room mode.
        auto* card = ui::named<Gtk::CheckButton>("notification_scope_unit:" + unit->label);
        card->get_style_context()->add_class("scope-unit-card");
        if (unit->isSelected) card->get_style_context()->add_class("selected");
        auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
        row->pack_start(*textLabel(unit->label, "scope-unit-label"), Gtk::PACK_SHRINK);
        if (unit->rooms.empty()) row->pack_start(*emptyMark(), Gtk::PACK_SHRINK);
        card->add(*row);
        // Set before the handler is connected; otherwise each drawing of a selected unit would
        // toggle it.
        card->set_active(unit->isSelected);
        card->get_accessible()->set_name(unit->label);
        card->signal_toggled().connect([this, unit] { toggleRoomset(unit); });
        column->pack_start(*card, Gtk::PACK_SHRINK);
        continue;
      }
      if (unit->rooms.empty()) continue;  // nothing to choose in it
      auto* card = ui::named<Gtk::Box>("notification_scope_unit:" + unit->label, Gtk::ORIENTATION_VERTICAL, 2);
      card->get_style_context()->add_class("scope-unit-card");
      auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
      header->get_style_context()->add_class("scope-unit-header");
      header->pack_start(*ui::tevraSvgPicture(ui::iconAsset("folder"), 18, kGrey), Gtk::PACK_SHRINK);
      header->pack_start(*textLabel(unit->label, "scope-unit-label"), Gtk::PACK_SHRINK);
      card->pack_start(*header, Gtk::PACK_SHRINK);
      for (const auto& room : byLabel(unit->rooms)) {
        auto* tick = ui::named<Gtk::CheckButton>("notification_scope_room:" + room->label, room->label);
        tick->set_margin_start(24);
        // The stored state again goes in before the handler is connected.
        tick->set_active(room->isSelected);
        tick->signal_toggled().connect([this, unit, room] { toggleOpenRoom(unit, room); });
        card->pack_start(*tick, Gtk::PACK_SHRINK);
      }
      column->pack_start(*card, Gtk::PACK_SHRINK);
    }
    return column;
  }

  void toggleRoomset(const CareUnitPtr& unit) {
    act("toggleRoomset", [&] {
      // The rooms' own flags stay as they are; their ids enter or leave the store's list through
      // onCareUnitToggled.
      unit->isSelected = !unit->isSelected;
      if (!roomMode_.peek()) unit->selectionMode = RoomSelectionMode::allRooms;
      onCareUnitToggled(*unit);
    });
  }

  void toggleOpenRoom(const CareUnitPtr& unit, const RoomPtr& room) {
    act("toggleRoom", [&] {
      room->isSelected = !room->isSelected;
      // These flags are what detectInitialRoomMode looks at: a section made later from the same
      // items starts in room mode, as long as no selected unit is set to all rooms.
      if (roomMode_.peek()) {
        // Also when its last room was just unticked: the unit stays chosen as a custom list.
        unit->isSelected = true;
        unit->selectionMode = RoomSelectionMode::customList;
      }
      onRoomToggled(*room);
    });
  }

  // Nothing chosen survives a change of mode, on screen nor in the store's lists (which the save reads too).
  void switchMode() {
    // One action for the mode, the flags and both lists, so the selector is not drawn in the new
    // mode with ticks from the old one.
    act("switchMode", [&] {
      roomMode_.set(!roomMode_.peek());
      for (const auto& unit : store_.availableCareUnitsList().peek()) {
        unit->isSelected = false;
        for (const auto& room : unit->rooms) room->isSelected = false;
      }
      // The lists are emptied apart from the flags, which the loop above has already cleared item
      // by item.
      store_.setSelectedCareUnitsNoSync({});
      store_.setSelectedRoomsNoSync({});
    });
  }

  // Held by reference: the store must outlive the section.
  NotificationEditDialogStore& store_;
  // The number itself means nothing; a changed value is what makes the selector draw again.
  base::rx::Observable<int> version_{0, "TrigRoomScopeSection.version"};
  // Lives in this widget and not in the store, so a new section works it out again from the units.
  base::rx::Observable<bool> roomMode_{false, "_RoomsetScopeSelectorOpenAPIState._isRoomMode"};
  // Declared after version_ and roomMode_, which its drawing function reads, so it is destroyed
  // before them.
  std::unique_ptr<ui::Observer> selector_;
  ui::Scope scope_;  // last
};

}  // namespace

Gtk::Widget* trigRoomScopeSection(NotificationEditDialogStore& store, const NotificationSectionsContext& context) {
  // Keeps reads of the store made during construction from becoming dependencies of a caller that
  // itself draws in an observer. Such a caller would otherwise build a new section on a change,
  // and the mode chosen by the user would be lost.
  return base::rx::untracked([&] {
    return admin::user::sectionCard("notification_scope_section", ui::tr("tevra.triggering_room_scope"), std::nullopt,
                                    *Gtk::make_managed<TrigRoomScopeSection>(store, context));
  });
}

}  // namespace tevra::admin::notifications
