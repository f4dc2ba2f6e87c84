/*
 * Shows the care units as a searchable list whose units can be added, edited and deleted. Two
 * tracked reactions set up in build() drive the view: one switches headers and tool bar with the
 * layout, the other reads the store's filtered units and makes the list anew. User actions open
 * dialogs on the overlay host found from the screen; a confirmed deletion runs through the store
 * and ends in a message in the shared popup store. Dialogs and deletions can outlive the screen,
 * so their continuations test a scope token before they touch a member.
 */
#include "tevra/presentation/features/admin/care_units/view/care_units_screen.h"

#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/sizegroup.h>

#include <any>
#include <tuple>
#include <utility>
#include <vector>

#include "base/rx/observable.h"
#include "tevra/presentation/features/admin/care_units/store/add_care_unit_store.h"
#include "tevra/presentation/features/admin/care_units/store/care_units_store.h"
#include "tevra/presentation/features/admin/care_units/view/care_unit_dialogs.h"
#include "tevra/presentation/features/admin/care_units/view/edit_care_unit_dialog.h"
#include "tevra/presentation/features/admin/user/admin_list_kit.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"
#include "ulvi_common/core/stores/popup_store.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/presentation/ui/karvo_scaffold.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/styles.h"
#include "ulvi_common/presentation/ui/tevra_dialog_manager.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/presentation/ui/ui_kit.h"
#include "ulvi_common/services/tracking/event_tracking_mixin.h"

namespace tevra::admin::care_units {

namespace {

constexpr const char* kScreenName = "care_units_management_screen";

// Cards below 600, rows from 600 with icon actions below 1000 and labelled actions from 1000.
constexpr auto kLabelledFrom = ui::WidthClass::sizeXl;

// The delete control of a unit: with rooms it is drawn faded with the reason as its tooltip.
void describeDelete(Gtk::Button& button, bool allowed) {
  // One text serves as tooltip and accessible description, because the fading below tells a screen
  // reader nothing.
  const std::string tip =
      ui::tr(allowed ? "tevra.admin.care_unit.delete_care_unit" : "tevra.admin.care_unit.cannot_delete_with_rooms");
  button.set_tooltip_text(tip);
  button.get_accessible()->set_description(tip);
  // Only the look changes here. The callers decide what a press does: a row makes the button
  // insensitive, a card keeps it pressable to show the reason.
  if (!allowed) button.set_opacity(0.3);
}

// Long translations take the smaller label style.
void fitLabel(Gtk::Button& button, const std::string& text, bool labelled) {
  // The length is counted in characters, not bytes, so accented letters count once: "Löschen" is
  // 7, though it takes 8 bytes. A label of 16 characters gets the small style, one of 15 does not,
  // and icon-only buttons are left alone.
  if (labelled && g_utf8_strlen(text.c_str(), -1) >= 16) button.get_style_context()->add_class("label-small");
}

// Sets neither tooltip, sensitivity nor handler: each caller follows it with describeDelete and
// connects the press itself, as that depends on the unit's rooms.
Gtk::Button* deleteButton(bool labelled) {
  const std::string text = ui::tr("tevra.delete");
  auto* button = listActionButton("careUnitDeleteButton", "org-delete-outline", text, labelled);
  fitLabel(*button, text, labelled);
  button->get_style_context()->add_class("notification-delete-action");
  return button;
}

Gtk::Button* editButton(bool labelled) {
  const std::string text = ui::tr("tevra.edit");
  auto* button = listActionButton("careUnitEditButton", "edit", text, labelled);
  fitLabel(*button, text, labelled);
  // Without a label the tooltip is what names the action. The delete button needs no such line,
  // since describeDelete gives it a tooltip in both forms.
  if (!labelled) button->set_tooltip_text(text);
  return button;
}

// Lives as long as one visit. Handlers on its own widgets may use `this` freely, but whatever
// waits for a dialog or the store must take a scope token first and test it before using `this`.
class CareUnitsScreen final : public Gtk::Box {
 public:
  // The scheduler is kept by reference, whether given in the options or the current one, so it
  // must outlive the screen.
  CareUnitsScreen(ulvi::di::ServiceLocator& locator, const CareUnitsScreenOptions& options)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
        store_(locator.get<CareUnitsStore>()),
        addStore_(locator.get<AddCareUnitStore>()),
        scheduler_(options.scheduler ? *options.scheduler : base::async::Scheduler::current()),
        popups_(std::make_shared<ulvi::PopupStore>(scheduler_)) {
    set_name("careUnitsScreen");
    tracking_.initEventTracking(kScreenName);
    // A new visit starts with an empty search field, and the store's filter with it.
    store_->setSearchQuery("");
    store_->initialize();
    build();
    layout_.follow(*this, scope_, scheduler_);
  }

  ~CareUnitsScreen() override {
    // The scope goes first, so the reactions and tokens are finished before the store and the
    // tracking they use are disposed.
    scope_.release();
    store_->dispose();
    tracking_.dispose();
  }

 private:
  // Creates the widgets once and then the reactions. The widget pointers must be set before the
  // first scope_.react call, as the reactions use them without a null check.
  void build() {
    auto* overlay = Gtk::make_managed<Gtk::Overlay>();
    auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    content->get_style_context()->add_class("notifications-screen");

    // Narrow windows: the title with the add icon button.
    narrowHeader_ = ui::named<Gtk::Box>("careUnitsNarrowHeader", Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* title = ui::named<Gtk::Label>("careUnitsTitle", ui::tr("admin.care_unit.sensors.title"));
    title->set_xalign(0);
    title->get_style_context()->add_class("title-large");
    narrowHeader_->pack_start(*title, Gtk::PACK_EXPAND_WIDGET);
    auto* addIcon = listAddIconButton("care_units_add_button", "tevra.add_care_unit");
    scope_.connect(addIcon->signal_clicked(), [this] { handleAddCareUnit(); });
    narrowHeader_->pack_end(*addIcon, Gtk::PACK_SHRINK);
    content->pack_start(*narrowHeader_, Gtk::PACK_SHRINK);

    // The tool bar: the search field and, from 600 up, the labelled add button.
    auto* toolbar = ui::named<Gtk::Box>("careUnitsToolbar", Gtk::ORIENTATION_HORIZONTAL, 16);
    search_ = listSearchField("careUnitsSearchField", [this](const std::string& text) { onSearchChanged(text); });
    toolbar->pack_start(*search_, Gtk::PACK_SHRINK);
    addButton_ = ui::tevraButton("care_units_add_button", "tevra.add_care_unit", "assets/icons/v2/add.svg",
                                 [this] { handleAddCareUnit(); });
    toolbar->pack_end(*addButton_, Gtk::PACK_SHRINK);
    content->pack_start(*toolbar, Gtk::PACK_SHRINK);

    // The table's header from 600 up: name, room count (centred) and the untitled actions.
    Gtk::Box* headerRow = nullptr;
    tableHeader_ = listTableHeader("careUnitsTableHeader", headerRow);
    headerRow->pack_start(*listCell("careUnitsColumnName", ui::tr("admin.care_unit.name")), Gtk::PACK_EXPAND_WIDGET);
    auto* countTitle = listCell("careUnitsColumnRooms", ui::tr("admin.room_count"));
    countTitle->set_xalign(0.5);
    // The title shares this size group with the count cell of each row, so the column is as wide
    // as its widest member and title and numbers stay aligned. actionsGroup_ does the same for the
    // actions column.
    countGroup_->add_widget(*countTitle);
    headerRow->pack_start(*countTitle, Gtk::PACK_SHRINK);
    endListTableHeader(*headerRow, actionsGroup_);
    content->pack_start(*tableHeader_, Gtk::PACK_SHRINK);

    // listScroller fills in both list_, which rebuild() packs the units into, and listArea, where
    // the empty body is put beside it.
    Gtk::Box* listArea = nullptr;
    auto* scroller = listScroller("careUnitsList", list_, listArea);
    empty_ = emptyBody();
    listArea->pack_start(*empty_, Gtk::PACK_EXPAND_WIDGET);
    content->pack_start(*scroller, Gtk::PACK_EXPAND_WIDGET);
    overlay->add(*content);

    // The popup widget is owned by popup_, not by the overlay, unlike the widgets made with
    // make_managed.
    popup_ = listPopup(*popups_, 20);
    overlay->add_overlay(*popup_);
    pack_start(*overlay, Gtk::PACK_EXPAND_WIDGET);
    // The order matters: show_all first makes the whole tree visible, then the flag below exempts
    // four widgets from any later show_all by a parent. Their visibility belongs to the reactions
    // alone; without the flag, such a call would show the narrow header and the table header
    // together.
    show_all();
    for (Gtk::Widget* w : std::initializer_list<Gtk::Widget*>{narrowHeader_, tableHeader_, empty_, addButton_})
      w->set_no_show_all(true);

    scope_.react([this] { return layout_.get(); },
                 [this](ListLayout layout) {
                   // Cards are the one narrow layout; both row layouts count as wide and differ
                   // only in their action buttons.
                   const bool narrow = layout == ListLayout::cards;
                   ui::revealChildren(*narrowHeader_);
                   narrowHeader_->set_visible(narrow);
                   if (!narrow) ui::revealChildren(*tableHeader_);
                   tableHeader_->set_visible(!narrow);
                   if (!narrow) ui::revealChildren(*addButton_);
                   addButton_->set_visible(!narrow);
                   // Narrow: no minimum width, and the field expands over the tool bar, where the
                   // add button is hidden. Wide: at least 300, without expanding, with the add
                   // button at the far end.
                   search_->set_size_request(narrow ? -1 : 300, -1);
                   // The cast holds only while the search field is packed directly into the tool
                   // bar's box. Putting another kind of container between them would make it
                   // invalid.
                   auto* toolbar = static_cast<Gtk::Box*>(search_->get_parent());
                   toolbar->child_property_expand(*search_) = narrow;
                   toolbar->child_property_fill(*search_) = true;
                 });
    // The names and room counts too: a unit renamed in its edit panel, or one a room left or joined, stays the
    // same record in the list, and its row must show its count (and whether it may be deleted) at once.
    scope_.react(
        [this] {
          // Everything the list depends on is read inside this tracked function. A unit without a
          // room list counts as having 0 rooms, as in the rows and cards.
          auto units = shownCareUnits(store_->filteredRoomsets().toVector());
          std::vector<std::pair<std::string, std::size_t>> shown;
          for (const auto& unit : units) {
            auto rooms = unit->rooms();
            shown.emplace_back(careUnitDisplayName(*unit), rooms ? rooms->size() : 0);
          }
          // rebuild() takes just the units and the layout; the pairs serve to make the value
          // differ. When unit "A" gets its first room, its pointer stays equal but ("A", 0)
          // becomes ("A", 1).
          return std::make_tuple(std::move(units), std::move(shown), layout_.get());
        },
        [this](const std::tuple<std::vector<RoomsetPtr>, std::vector<std::pair<std::string, std::size_t>>, ListLayout>&
                   state) { rebuild(std::get<0>(state), std::get<2>(state)); });
  }

  static Gtk::Widget* emptyBody() {
    return listEmptyBody({.bodyKey = "EmptyCareUnitsBody",
                          .titleKey = "emptyCareUnitsTitle",
                          .title = "tevra.no_care_units_found",
                          .textKey = "emptyCareUnitsText",
                          .text = "tevra.no_care_units_found_adjust_search"});
  }

  // Care units are few and a row reads its room count when built: the list is made anew at each change.
  void rebuild(const std::vector<RoomsetPtr>& units, ListLayout layout) {
    // The children are taken out of the box before items_ is cleared, because items_ owns them.
    // get_children returns a separate vector, so removing while looping is fine.
    for (auto* child : list_->get_children()) list_->remove(*child);
    items_.clear();
    int position = 0;
    for (const auto& unit : units) {
      // Only rows use the position, for their tint. It restarts at 0 on each rebuild, so the tints
      // follow the order shown after filtering.
      items_.push_back(layout == ListLayout::cards ? buildCard(unit) : buildRow(unit, position, layout));
      list_->pack_start(*items_.back(), Gtk::PACK_SHRINK);
      ++position;
    }
    // Reached both when there are no units at all and when the search matches none; the same body
    // serves both cases.
    if (units.empty()) ui::revealChildren(*empty_);
    empty_->set_visible(units.empty());
  }

  // The handlers are connected to the buttons directly, not through scope_: they go away with the
  // row at the next rebuild, whereas scope_ lasts as long as the screen.
  std::unique_ptr<Gtk::Widget> buildRow(const RoomsetPtr& unit, int position, ListLayout layout) {
    auto row = listRow("care_unit_row_" + careUnitKeyName(*unit), careUnitDisplayName(*unit));
    tintListRow(*row, position);
    row->pack_start(*listCell("careUnitName", careUnitDisplayName(*unit)), Gtk::PACK_EXPAND_WIDGET);
    auto rooms = unit->rooms();
    auto* count = listCell("careUnitRoomCount", std::to_string(rooms ? rooms->size() : 0));
    count->set_xalign(0.5);
    // Each rebuild adds new cells to the group. GTK drops destroyed widgets from a size group, so
    // the old cells need no removal.
    countGroup_->add_widget(*count);
    row->pack_start(*count, Gtk::PACK_SHRINK);
    auto* actions = listRowActions(actionsGroup_);
    auto* edit = editButton(layout == ListLayout::textActions);
    edit->signal_clicked().connect([this, unit] { handleEditCareUnit(unit); });
    actions->pack_start(*edit, Gtk::PACK_SHRINK);
    // Fixed when the row is built. It stays current because a changed room count rebuilds the
    // list.
    const bool allowed = canDeleteCareUnit(*unit);
    auto* remove = deleteButton(layout == ListLayout::textActions);
    describeDelete(*remove, allowed);
    remove->set_sensitive(allowed);
    if (allowed) remove->signal_clicked().connect([this, unit] { handleDeleteCareUnit(unit); });
    actions->pack_start(*remove, Gtk::PACK_SHRINK);
    row->pack_end(*actions, Gtk::PACK_SHRINK);
    row->show_all();
    return row;
  }

  // Cards use icon buttons whatever the label lengths, and join no size group, since they have no
  // columns to align.
  std::unique_ptr<Gtk::Widget> buildCard(const RoomsetPtr& unit) {
    auto card =
        listCard("care_unit_card_" + careUnitKeyName(*unit), careUnitDisplayName(*unit), Gtk::ORIENTATION_VERTICAL, 8);
    auto* name = listCell("careUnitName", careUnitDisplayName(*unit));
    name->get_style_context()->add_class("title-small");
    card->pack_start(*name, Gtk::PACK_SHRINK);
    auto rooms = unit->rooms();
    // The count follows the translated text directly, so any space between them has to be part of
    // the translation.
    card->pack_start(
        *listCell("careUnitRoomCount", ui::tr("admin.rooms_label") + std::to_string(rooms ? rooms->size() : 0)),
        Gtk::PACK_SHRINK);
    auto* actions = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
    actions->set_halign(Gtk::ALIGN_END);
    auto* edit = editButton(false);
    edit->signal_clicked().connect([this, unit] { handleEditCareUnit(unit); });
    actions->pack_start(*edit, Gtk::PACK_SHRINK);
    const bool allowed = canDeleteCareUnit(*unit);
    auto* remove = deleteButton(false);
    describeDelete(*remove, allowed);
    // Unlike in a row, the button stays sensitive with rooms present, so that a press can answer
    // with the reason in a snack bar.
    remove->signal_clicked().connect([this, unit, allowed] {
      if (allowed) {
        handleDeleteCareUnit(unit);
      } else if (auto* host = ui::OverlayHost::of(*this)) {
        host->showSnackBar("tevra.admin.care_unit.cannot_delete_with_rooms", ui::SnackBarKind::error);
      }
    });
    actions->pack_start(*remove, Gtk::PACK_SHRINK);
    card->pack_start(*actions, Gtk::PACK_SHRINK);
    card->show_all();
    return card;
  }

  void onSearchChanged(const std::string& text) {
    // Clearing the field is not tracked, but the empty text still goes to the store below;
    // otherwise the old filter would remain.
    if (!text.empty()) tracking_.trackUserAction("search_care_units", "Search query: " + text);
    store_->setSearchQuery(text);
  }

  void handleAddCareUnit() {
    auto* host = ui::OverlayHost::of(*this);
    // Without an overlay host there is nowhere to show a dialog, so the press is dropped before it
    // is tracked.
    if (!host) return;
    tracking_.trackUserAction("open_add_care_unit_dialog", "Adding new care unit");
    openAddDialog(*host).detach();
  }

  base::async::Task<void> openAddDialog(ui::OverlayHost& host) {
    // Token and store are copied into the coroutine's frame, and the width is read before the
    // wait, because the screen may be gone when the dialog closes. The builder captures no `this`
    // for the same reason.
    auto alive = scope_.token();
    auto store = addStore_;
    const bool wide = ui::widthClass(ui::contextWidth(*this)) >= ui::WidthClass::sizeXl;
    ui::DialogBuilder builder = [store, wide, &scheduler = scheduler_](ui::DialogHandle handle) {
      return makeAddCareUnitDialog(handle, {store, std::make_shared<ulvi::PopupStore>(scheduler), wide});
    };
    auto answer = ui::TevraDialogManager::showSlideDialog(host, std::move(builder), "CareUnitAdd");
    auto result = co_await answer;
    // The pointer form of any_cast gives null for an empty or differently typed result instead of
    // throwing. A dialog closed without an answer thus ends here like an explicit false.
    const auto* created = std::any_cast<bool>(&result);
    if (!created || !*created || !alive) co_return;
    tracking_.trackUserAction("care_unit_add_success", "Care unit added successfully");
    store_->refreshRoomsets();
    host.showSnackBar("tevra.care_unit_created_successfully", ui::SnackBarKind::success, base::async::Millis{2000});
  }

  // The panel closes itself before its delete callback runs; the deletion then asks as from the list.
  void handleEditCareUnit(const RoomsetPtr& unit) {
    auto* host = ui::OverlayHost::of(*this);
    if (!host) return;
    tracking_.trackUserAction("open_edit_care_unit_dialog", "Editing care unit: " + careUnitDisplayName(*unit));
    // The callback may come long after this function returned, so it holds its own copy of the
    // unit and a token for the screen.
    auto onDelete = [this, unit, alive = scope_.token()] {
      if (alive) handleDeleteCareUnit(unit);
    };
    showEditCareUnitDialog(*host, unit, std::move(onDelete)).detach();
  }

  void handleDeleteCareUnit(const RoomsetPtr& unit) {
    auto* host = ui::OverlayHost::of(*this);
    if (!host) return;
    tracking_.trackUserAction("open_delete_care_unit_dialog", "Deleting care unit: " + careUnitKeyName(*unit));
    // On the next turn: the press came from a row that the deletion rebuilds.
    pendingDelete_ = scheduler_.post([this, host, unit] { openDeleteDialog(*host, unit).detach(); });
  }

  // The unit is taken by value so that the coroutine's frame keeps its own copy; the posted
  // function that started it does not last until the dialog closes.
  base::async::Task<void> openDeleteDialog(ui::OverlayHost& host, RoomsetPtr unit) {
    ui::DialogOptions options = listDeleteDialogOptions("CareUnitDelete");
    auto onDelete = [this, unit, alive = scope_.token()] {
      if (alive) deleteCareUnit(unit);
    };
    const auto label = unit->label();
    // The dialog names the unit by its label, or by its oid when it has none.
    std::optional<std::string> name = label ? label : unit->roomsetOid();
    // The call made before the co_await: g++ 12 destroys temporaries inside a co_await expression twice.
    ui::DialogBuilder builder = [onDelete, name](ui::DialogHandle handle) {
      return makeDeleteCareUnitDialog(handle, onDelete, name);
    };
    auto answer = ui::TevraDialogManager::showDialog(host, std::move(builder), std::move(options));
    co_await answer;  // only the result, which nothing needs: the store reports the deletion
  }

  // Goes on after the dialog closed; the popups report how it ended while the screen is still there.
  void deleteCareUnit(const RoomsetPtr& unit) {
    // Copied before the call, so the failure message does not depend on the unit's state
    // afterwards.
    const std::string name = careUnitKeyName(*unit);
    auto alive = scope_.token();
    auto popups = popups_;
    // The failure callback is passed first, the success callback second, then the unit. Both test
    // the token before they reach tracking_ through `this`.
    store_
        ->deleteRoomset(
            [this, alive, popups, name](const std::string& why) {
              if (!alive) return;
              tracking_.trackError("care_unit_delete_failed", "Failed to delete care unit: " + name);
              if (!why.empty()) popups->showError(why);  // else the use case has said it
            },
            [this, alive, popups] {
              if (!alive) return;
              tracking_.trackUserAction("care_unit_delete_success", "Care unit deleted successfully");
              popups->showSuccess("tevra.care_unit_deleted_successfully");
            },
            unit)
        .detach();
  }

  std::shared_ptr<CareUnitsStore> store_;
  std::shared_ptr<AddCareUnitStore> addStore_;
  // Must stay declared before popups_, whose initializer uses it: members are initialized in the
  // order of declaration.
  base::async::Scheduler& scheduler_;
  std::shared_ptr<ulvi::PopupStore> popups_;
  base::async::TimerHandle pendingDelete_;
  ulvi::EventTrackingMixin tracking_;
  ListLayoutState layout_{"_CareUnitsScreenState.layout", kLabelledFrom};
  std::unique_ptr<Gtk::Widget> popup_;
  Gtk::Box* narrowHeader_ = nullptr;
  Gtk::Entry* search_ = nullptr;
  Gtk::Button* addButton_ = nullptr;
  Gtk::Box* tableHeader_ = nullptr;
  Glib::RefPtr<Gtk::SizeGroup> actionsGroup_ = Gtk::SizeGroup::create(Gtk::SIZE_GROUP_HORIZONTAL);
  Glib::RefPtr<Gtk::SizeGroup> countGroup_ = Gtk::SizeGroup::create(Gtk::SIZE_GROUP_HORIZONTAL);
  Gtk::Box* list_ = nullptr;
  Gtk::Widget* empty_ = nullptr;
  // Owns the rows or cards in the order shown; list_ only has them packed. Replaced as a whole by
  // rebuild().
  std::vector<std::unique_ptr<Gtk::Widget>> items_;
  // Members are destroyed in reverse order, so the scope ends before anything its reactions refer
  // to, even if the constructor throws and the destructor never runs. New members belong above it.
  ui::Scope scope_;  // last
};

}  // namespace

// Without a frame the caller gets the bare screen, whose own title shows only in the cards layout.
// With one, the scaffold takes ownership of the screen and carries the title.
std::unique_ptr<Gtk::Widget> makeCareUnitsScreen(ulvi::di::ServiceLocator& locator, CareUnitsScreenOptions options) {
  auto screen = std::make_unique<CareUnitsScreen>(locator, options);
  if (!options.frame) return screen;
  return ui::makeKarvoScaffold(std::move(screen), {.title = "admin.care_unit.sensors.title", .backgroundClass = ""});
}

}  // namespace tevra::admin::care_units
