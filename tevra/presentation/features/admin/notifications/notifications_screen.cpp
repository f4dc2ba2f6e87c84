/*
 * Builds the admin page that lists notification channels and opens their edit, delete and
 * push-settings dialogs. The constructor creates the widgets once. After that, reactions held by
 * scope_ copy the layout, badge text, loading flag and channel list from the stores and the model
 * into those widgets. User input goes the other way: the search text goes to the model, and a
 * button press opens a dialog on a later scheduler turn, whose success refreshes the channel
 * store. That refresh reaches the list through the same reactions, so no handler edits rows
 * itself. Work that resumes after a dialog checks a scope_ token before it touches the screen.
 */
#include "tevra/presentation/features/admin/notifications/notifications_screen.h"

#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/grid.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/sizegroup.h>
#include <gtkmm/spinner.h>

#include <map>
#include <utility>
#include <vector>

#include "base/rx/batch.h"
#include "base/rx/observable.h"
#include "base/rx/reaction.h"
#include "tevra/presentation/features/admin/notifications/component/coverage_warning_banner.h"
#include "tevra/presentation/features/admin/notifications/component/notification_delete_dialog.h"
#include "tevra/presentation/features/admin/notifications/component/notification_edit_dialog/notification_edit_dialog.h"
#include "tevra/presentation/features/admin/notifications/component/notification_edit_dialog/store/notification_edit_dialog_store.h"
#include "tevra/presentation/features/admin/notifications/component/one_signal_dialogs.h"
#include "tevra/presentation/features/admin/notifications/model/notifications_screen_model.h"
#include "tevra/presentation/features/admin/user/admin_list_kit.h"
#include "ulvi_common/core/models/observables/observable_notification_channel.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/stores/popup_store.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/auth/user_store.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/domain/store/notificationChannel/notification_channel_store.h"
#include "ulvi_common/domain/store/onesignal/one_signal_store.h"
#include "ulvi_common/presentation/ui/karvo_scaffold.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/styles.h"
#include "ulvi_common/presentation/ui/tevra_dialog_manager.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/presentation/ui/translate.h"
#include "ulvi_common/presentation/ui/ui_kit.h"
#include "ulvi_common/services/tracking/event_tracking_mixin.h"
#include "ulvi_common/utils/smart_logging_extension.h"

namespace tevra::admin::notifications {

namespace {

using ulvi::ChannelPtr;

// Passed to initEventTracking in the constructor, ahead of model_.start(), so the tracker already
// has its screen name when the model or a handler reports an action.
constexpr const char* kScreenName = "notifications_management_screen";

// How the list is laid out, by the window's width: cards below 600, rows from 600 with icon actions below
// 1000 and labelled actions from 1000.
constexpr auto kLabelledFrom = ui::WidthClass::sizeXl;

// The enabled flag picks both the style class and the text, so colour and wording cannot disagree.
// Rows pass ellipsize as true so that the text can give way in a narrow column; cards pass false.
// The pill aligns to the start by default, and buildCard overrides that to the end.
Gtk::Widget* statusBadge(bool enabled, bool ellipsize) {
  auto* pill = ui::named<Gtk::Box>("notificationStatusBadge", Gtk::ORIENTATION_HORIZONTAL, 6);
  pill->set_halign(Gtk::ALIGN_START);
  pill->set_valign(Gtk::ALIGN_CENTER);
  auto context = pill->get_style_context();
  context->add_class("channel-status");
  context->add_class(enabled ? "channel-status-enabled" : "channel-status-disabled");
  auto* dot = Gtk::make_managed<Gtk::Box>();
  dot->get_style_context()->add_class("channel-status-dot");
  // The dot is an empty box that gets its look from CSS; without a size request it would have no
  // width or height of its own.
  dot->set_size_request(8, 8);
  dot->set_valign(Gtk::ALIGN_CENTER);
  pill->pack_start(*dot, Gtk::PACK_SHRINK);
  pill->pack_start(*listCell("notificationStatusText",
                             ui::tr(enabled ? "admin.channel.enabled" : "admin.channel.disabled"), ellipsize),
                   Gtk::PACK_SHRINK);
  return pill;
}

// An icon-only button, named for screen readers by its label's text.
Gtk::Button* iconButton(std::string_view key, std::string_view asset, const std::string& accessibleName) {
  // The last argument is false for an icon without a visible label. The same text then becomes the
  // tooltip, so pointer users can read what the icon does as well.
  auto* button = listActionButton(key, asset, accessibleName, false);
  button->set_tooltip_text(accessibleName);
  return button;
}

// Most child widgets are managed by their GTK parents and kept here as plain pointers. The banner,
// the popup and the list items are owned by this class through unique_ptr, so they are destroyed
// with the members, while the containers they sit in still exist.
class NotificationsScreen final : public Gtk::Box {
 public:
  // The initialisers depend on the member order: model_ takes store_ and fleet_, which are
  // declared before it. popups_ reads options.scheduler rather than scheduler_, because scheduler_
  // is declared later and is not bound yet at that point. The model's tracking callback uses
  // tracking_, which is also constructed later, so it must not be called before the constructor
  // body runs. The locator is kept by reference and has to outlive the screen.
  NotificationsScreen(ulvi::di::ServiceLocator& locator, const NotificationsScreenOptions& options)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
        locator_(locator),
        fleet_(locator.get<ulvi::FleetStore>()),
        store_(locator.get<ulvi::NotificationChannelStore>()),
        users_(locator.isRegistered<ulvi::UserStore>() ? locator.get<ulvi::UserStore>() : nullptr),
        popups_(std::make_shared<ulvi::PopupStore>(options.scheduler ? *options.scheduler
                                                                     : base::async::Scheduler::current())),
        model_(NotificationsScreenServices{
            .store = store_.get(),
            .currentOrganization = [fleet = fleet_] { return fleet->currentOrganization(); },
            .rooms = [fleet = fleet_] { return fleet->allRooms(); },
            .scheduler = options.scheduler,
            .log = options.log,
            .trackUserAction = [this](const std::string& action,
                                      const std::string& details) { tracking_.trackUserAction(action, details); }}),
        log_(options.log),
        scheduler_(options.scheduler ? *options.scheduler : base::async::Scheduler::current()) {
    // The body order matters: tracking is initialised and the search query cleared before
    // model_.start(), and build() follows because its reactions read the model as soon as they are
    // set up.
    set_name("notificationsScreen");
    tracking_.initEventTracking(kScreenName);
    // A new visit starts with an empty search field: the store's filter follows it.
    store_->setSearchQuery("");
    // Paired with model_.stop() in the destructor.
    model_.start();
    build();
    // The layout follows the window's width, on the next turn: widgets are not shown or hidden while GTK lays
    // them out.
    layout_.follow(*this, scope_, scheduler_);
    // Later changes of the current organization's label (not the first one).
    scope_.keep(base::rx::reaction(
        [this]() -> std::optional<std::string> {
          // With no current organization the value is nullopt, which counts as different from an
          // organization whose label is empty, although both are logged as an empty label.
          auto organization = fleet_->currentOrganization();
          return organization ? std::optional<std::string>(organization->organizationLabel()) : std::nullopt;
        },
        [this](const std::optional<std::string>& label) {
          log("NotificationsScreen: Organization changed to: \"" + label.value_or("") + "\"");
          log("NotificationsScreen: Cache cleared, UI will rebuild with correct status");
        }));
  }

  // The model stops first because its tracking callback goes through tracking_, which is disposed
  // of next. The members are destroyed after this body, starting with scope_.
  ~NotificationsScreen() override {
    model_.stop();
    tracking_.dispose();
  }

 private:
  // Lines go to the injected log function if there is one, otherwise to smartPrint. It is const so
  // that const methods such as logCombined can use it.
  void log(const std::string& line) const {
    if (log_)
      log_(line);
    else
      ulvi::smartPrint(line);
  }

  // Creates every widget first and registers the reactions last, since they write to the pointers
  // filled in here. Rows and cards are not made here; syncList adds them when the list reaction
  // runs.
  void build() {
    auto* overlay = Gtk::make_managed<Gtk::Overlay>();
    auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    content->get_style_context()->add_class("notifications-screen");

    // The banner asks the model for the gaps through a callback. banner_ is declared after model_,
    // so it is destroyed earlier and the callback cannot outlive the model it reads.
    banner_ = makeCoverageWarningBanner([this] { return model_.coverageGaps(); });
    content->pack_start(*banner_, Gtk::PACK_SHRINK);

    // Narrow windows: the title above the API badge.
    narrowHeader_ = ui::named<Gtk::Box>("notificationsNarrowHeader", Gtk::ORIENTATION_VERTICAL, 4);
    auto* title = ui::named<Gtk::Label>("notificationsTitle", ui::tr("tevra.notifications_title"));
    title->set_xalign(0);
    title->get_style_context()->add_class("title-large");
    narrowHeader_->pack_start(*title, Gtk::PACK_SHRINK);
    narrowBadge_ = badgeLabel("notificationsApiBadgeNarrow");
    narrowHeader_->pack_start(*narrowBadge_, Gtk::PACK_SHRINK);
    content->pack_start(*narrowHeader_, Gtk::PACK_SHRINK);

    // The tool bar: the search field and the API badge.
    auto* toolbar = ui::named<Gtk::Box>("notificationsToolbar", Gtk::ORIENTATION_HORIZONTAL, 16);
    search_ =
        listSearchField("notificationsSearchField", [this](const std::string& text) { filterNotifications(text); });
    toolbar->pack_start(*search_, Gtk::PACK_SHRINK);
    wideBadge_ = badgeLabel("notificationsApiBadge");
    auto* add = ui::tevraButton("notifications_add_button", "tevra.add_notification", "add", [this] { handleAdd(); });
    // Children packed at the end are placed from the outer edge inwards: the add button, packed
    // first, is the outermost, and the badge stands next to it on the inner side.
    toolbar->pack_end(*add, Gtk::PACK_SHRINK);
    toolbar->pack_end(*wideBadge_, Gtk::PACK_SHRINK);
    content->pack_start(*toolbar, Gtk::PACK_SHRINK);

    // The list area: the table's header on wide windows, then the rows or the cards, or the empty body.
    Gtk::Box* headerRow = nullptr;
    tableHeader_ = listTableHeader("notificationsTableHeader", headerRow);
    auto* columns = columnsGrid();
    int at = 0;
    // Each title starts where the one before it ended: the spans 3, 2, 3 and 2 give start columns
    // 0, 3, 5 and 8, ten columns in total. buildRow attaches its cells at these same numbers, so a
    // change here needs the same change there, or titles and cells no longer line up.
    for (const auto& [text, span] : std::vector<std::pair<std::string, int>>{{ui::tr("tevra.name"), 3},
                                                                             {"Type", 2},
                                                                             {ui::tr("tevra.phone_number"), 3},
                                                                             {ui::tr("admin.channel.status"), 2}}) {
      columns->attach(*listCell("notificationsColumnTitle", text), at, 0, span, 1);
      at += span;
    }
    headerRow->pack_start(*columns, Gtk::PACK_EXPAND_WIDGET);
    // The header joins actionsGroup_ too, so it reserves the width of the rows' action buttons and
    // its columns end where theirs do.
    endListTableHeader(*headerRow, actionsGroup_);
    content->pack_start(*tableHeader_, Gtk::PACK_SHRINK);

    Gtk::Box* listArea = nullptr;
    // Returns the scroller and fills two pointers: list_, which takes the rows or cards, and
    // listArea, the box that also holds the empty body.
    auto* scroller = listScroller("notificationsList", list_, listArea);
    empty_ = emptyBody();
    listArea->pack_start(*empty_, Gtk::PACK_EXPAND_WIDGET);
    content->pack_start(*scroller, Gtk::PACK_EXPAND_WIDGET);
    overlay->add(*content);

    // The loading layer, and the screen's popup near the top (hidden while empty: an overlay child takes the
    // presses over its area).
    spinner_ = ui::named<Gtk::Spinner>("notificationsLoading");
    spinner_->set_halign(Gtk::ALIGN_CENTER);
    spinner_->set_valign(Gtk::ALIGN_CENTER);
    spinner_->set_size_request(40, 40);
    overlay->add_overlay(*spinner_);
    popup_ = listPopup(*popups_, 8);
    overlay->add_overlay(*popup_);
    pack_start(*overlay, Gtk::PACK_EXPAND_WIDGET);
    show_all();
    // This has to come after show_all(). The call above shows these widgets and their children
    // once; from here on a show_all() from a parent passes them by, so it cannot bring back
    // something a reaction has hidden.
    for (Gtk::Widget* w :
         std::initializer_list<Gtk::Widget*>{narrowHeader_, tableHeader_, empty_, spinner_, wideBadge_, narrowBadge_})
      w->set_no_show_all(true);

    // One reaction sets everything that depends on the layout class. In cards the search field has
    // no fixed width (-1) and expands over the toolbar; with icon actions it asks for 200 pixels
    // and with labelled actions for 300, without expanding.
    scope_.react([this] { return layout_.get(); },
                 [this](ListLayout layout) {
                   const bool narrow = layout == ListLayout::cards;
                   narrowHeader_->set_visible(narrow);
                   tableHeader_->set_visible(!narrow);
                   // Beside the add button, the search leaves the icon-action rows their 600 pixels.
                   search_->set_size_request(narrow ? -1 : layout == ListLayout::iconActions ? 200 : 300, -1);
                   // The cast relies on search_ being packed directly into the toolbar box. If the
                   // field gets a wrapper, this must change, since static_cast does not check the
                   // type.
                   auto* toolbar = static_cast<Gtk::Box*>(search_->get_parent());
                   toolbar->child_property_expand(*search_) = narrow;
                   toolbar->child_property_fill(*search_) = true;
                 });
    // The text is nullopt when there is no badge to show; both labels are then emptied as well as
    // hidden, so no old organization's text stays in them.
    scope_.react([this] { return badgeText(); },
                 [this](const std::optional<std::string>& text) {
                   for (Gtk::Label* badge : {wideBadge_, narrowBadge_}) badge->set_text(text.value_or(""));
                   wideBadge_->set_visible(text && layout_.peek() != ListLayout::cards);
                   // The narrow badge needs no layout check of its own: it sits inside
                   // narrowHeader_, which is hidden outside the card layout.
                   narrowBadge_->set_visible(text.has_value());
                 });
    // The spinner is stopped as well as hidden, so that its animation does not go on running out
    // of sight.
    scope_.react([this] { return store_->isLoading(); },
                 [this](bool loading) {
                   spinner_->set_visible(loading);
                   if (loading)
                     spinner_->start();
                   else
                     spinner_->stop();
                 });
    // The channels and the layout are read together, so a change of either runs syncList with a
    // matching pair.
    scope_.react(
        [this] {
          auto channels = model_.channels();
          // Logged before the vector is moved into the pair; after the move its size would no
          // longer be the count.
          logCombined(channels.size());
          return std::make_pair(std::move(channels), layout_.get());
        },
        [this](const std::pair<std::vector<ChannelPtr>, ListLayout>& state) { syncList(state.first, state.second); });
    // The empty text waits for loading to finish, so it does not appear under the spinner on a
    // first load. As long as there are channels, the loading flag makes no difference to it.
    scope_.react([this] { return model_.channels().empty() && !store_->isLoading(); },
                 [this](bool empty) { empty_->set_visible(empty); });
  }

  // The label starts without text; the badge reaction in build() fills it. Both badges come from
  // here so that they share one style.
  Gtk::Label* badgeLabel(std::string_view key) {
    auto* label = ui::named<Gtk::Label>(key);
    label->set_xalign(0);
    label->get_style_context()->add_class("notifications-api-badge");
    return label;
  }

  // For the maker's administrators only.
  std::optional<std::string> badgeText() const {
    // users_ is null when the locator has no UserStore registered, and that case counts as not
    // being an administrator.
    if (!users_ || !users_->isKarvoAdmin()) return std::nullopt;
    auto organization = fleet_->currentOrganization();
    return apiBadgeText(organization.get());
  }

  // Called from the expression of the list reaction, so the lines appear whenever that expression
  // is evaluated, even if the resulting list is the same.
  void logCombined(std::size_t count) const {
    log("POPUP: _getCombinedNotifications - KarvoApp.isMobile: false");
    log("POPUP: _getCombinedNotifications - regularChannels count: " + std::to_string(count));
    log("POPUP: Skipping OneSignal channel (not mobile platform)");
  }

  static Gtk::Widget* emptyBody() {
    return listEmptyBody({.bodyKey = "EmptyNotificationsBody",
                          .titleKey = "emptyNotificationsTitle",
                          .title = "tevra.no_notifications_found",
                          .textKey = "emptyNotificationsText",
                          .text = "tevra.no_notifications_found_description"});
  }

  // The rows (or cards) follow the list by channel: a kept channel keeps its item, whose own reactions follow
  // that channel, so one changed channel rebuilds one item. A change between cards and rows makes them anew.
  void syncList(const std::vector<ChannelPtr>& channels, ListLayout layout) {
    // Brings list_ in line with the channels in one pass. Items for known channels move from
    // items_ to next, new ones are created, and what is left in items_ belongs to channels that
    // are gone. For example, going from A, B, C to C, A, D keeps the items of C and A, creates one
    // for D and destroys that of B.
    const bool cards = layout == ListLayout::cards;
    if (cards != cardsShown_) {
      // Only a switch between cards and rows empties the map. A change between icon and labelled
      // actions keeps the items, and each row rebuilds its content because buildRow reads the
      // layout itself.
      items_.clear();
      cardsShown_ = cards;
    }
    std::map<const ulvi::ObservableNotificationChannel*, std::unique_ptr<ui::Observer>> next;
    int position = 0;
    for (const auto& channel : channels) {
      // The key is the channel's address, not its id: a new object for the same channel gets a new
      // item. The address stays valid as a key because the item's builder holds a shared pointer
      // to the channel.
      auto found = items_.find(channel.get());
      std::unique_ptr<ui::Observer> item;
      if (found != items_.end()) {
        item = std::move(found->second);
        // The moved-from entry has to leave the old map, so that what remains there is exactly the
        // set of items to drop.
        items_.erase(found);
      } else {
        item = cards ? std::make_unique<ui::Observer>([this, channel] { return buildCard(channel); })
                     : std::make_unique<ui::Observer>([this, channel] { return buildRow(channel); });
        // New items are appended first; reorder_child below then puts new and kept items alike at
        // their position.
        list_->pack_start(*item, Gtk::PACK_SHRINK);
        // Only the item itself is shown here; the builders call show_all() on the content they
        // return.
        item->show();
      }
      list_->reorder_child(*item, position);
      // Rows are tinted by position, so kept rows are tinted again when they move. Cards all pass
      // 0 and so look the same.
      tintListRow(*item, cards ? 0 : position);
      next.emplace(channel.get(), std::move(item));
      ++position;
    }
    items_ = std::move(next);  // the channels no longer listed leave with the old map
  }

  // The channel a row or card shows: the push channel stands for this device's push settings.
  static ChannelPtr shown(const ChannelPtr& channel) {
    // Only the displayed values come from the substitute. The builders keep the given channel for
    // the item's name, the push check and the button handlers, so an action works on the object
    // from the list.
    return isPushChannel(*channel) ? channelWithStatus(false) : channel;
  }

  // Name, type, phone and status on shares of 3, 2, 3 and 2; the actions beside them at their own width, the
  // same in every row and the header (so labelled actions do not hold a narrowed window wide).
  static Gtk::Grid* columnsGrid() {
    // Equal column widths are what turn the spans into shares: a cell that spans 3 of the 10
    // columns keeps that proportion whatever its text is.
    auto* grid = Gtk::make_managed<Gtk::Grid>();
    grid->set_column_homogeneous(true);
    grid->set_column_spacing(8);
    return grid;
  }

  // Runs inside the item's Observer, so the values read here decide what rebuilds the row: a
  // change of the channel or of the layout replaces this row's content and leaves the others
  // alone.
  std::unique_ptr<Gtk::Widget> buildRow(const ChannelPtr& given) {
    const ChannelPtr channel = shown(given);
    const ListLayout layout = layout_.get();
    // Screen readers and scenarios meet one list item per channel, named by its label.
    auto row = listRow("NotificationRow", given->label());
    auto* cells = columnsGrid();
    cells->set_valign(Gtk::ALIGN_CENTER);
    cells->attach(*listCell("notificationName", displayName(*channel, true, ui::translate)), 0, 0, 3, 1);
    cells->attach(*listCell("notificationType", typeLabel(*channel)), 3, 0, 2, 1);
    cells->attach(*listCell("notificationPhone", phoneText(*channel, true, ui::translate)), 5, 0, 3, 1);
    cells->attach(*statusBadge(channel->enabled(), true), 8, 0, 2, 1);
    row->pack_start(*cells, Gtk::PACK_EXPAND_WIDGET);
    // The action box is created and joined to the size group even for a push channel, which gets
    // no buttons. It then takes the common width, and the row's columns stay in line with the
    // others.
    auto* actions = listRowActions(actionsGroup_);
    if (!isPushChannel(*given)) {
      Gtk::Button* remove = nullptr;
      if (layout == ListLayout::textActions) {
        remove = listActionButton("notificationDeleteButton", "org-delete-outline", ui::tr("tevra.delete"), true);
      } else {
        remove = iconButton("notificationDeleteButton", "org-delete-outline", ui::tr("tevra.delete"));
      }
      remove->get_style_context()->add_class("notification-delete-action");
      // The handler holds the channel by shared pointer, so the channel stays alive for the press
      // even if the list has dropped it.
      remove->signal_clicked().connect([this, given] { handleDeleteNotif(given); });
      // An icon at every width (named "Edit" for assistive tools): a second labelled action would hold a window
      // that narrows from the labelled layout at its width.
      auto* edit = iconButton("notificationEditButton", "edit", ui::tr("tevra.edit"));
      edit->signal_clicked().connect([this, given] { handleEdit(given); });
      actions->pack_start(*edit, Gtk::PACK_SHRINK);
      actions->pack_start(*remove, Gtk::PACK_SHRINK);
    }
    row->pack_end(*actions, Gtk::PACK_SHRINK);
    row->show_all();
    return row;
  }

  // The card form of buildRow: name and phone on the left, status and buttons on the right, with
  // no type shown. It does not read the layout, because syncList replaces cards altogether when
  // the window becomes wide enough for rows.
  std::unique_ptr<Gtk::Widget> buildCard(const ChannelPtr& given) {
    const ChannelPtr channel = shown(given);
    auto card = listCard("NotificationCard", given->label(), Gtk::ORIENTATION_HORIZONTAL, 12);
    auto* left = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    auto* title = listCell("notificationName", displayName(*channel, false, ui::translate));
    title->get_style_context()->add_class("title-small");
    left->pack_start(*title, Gtk::PACK_SHRINK);
    left->pack_start(*listCell("notificationPhone", phoneText(*channel, false, ui::translate)), Gtk::PACK_SHRINK);
    card->pack_start(*left, Gtk::PACK_EXPAND_WIDGET);
    auto* right = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    right->set_halign(Gtk::ALIGN_END);
    auto* badge = statusBadge(channel->enabled(), false);
    // Overrides the start alignment set in statusBadge so that the pill lines up with the buttons
    // beneath it.
    badge->set_halign(Gtk::ALIGN_END);
    right->pack_start(*badge, Gtk::PACK_SHRINK);
    if (!isPushChannel(*given)) {
      auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
      buttons->set_halign(Gtk::ALIGN_END);
      auto* edit = iconButton("notificationEditButton", "edit", ui::tr("tevra.edit"));
      edit->signal_clicked().connect([this, given] { handleEdit(given); });
      auto* remove = iconButton("notificationDeleteButton", "org-delete-outline", ui::tr("tevra.delete"));
      remove->signal_clicked().connect([this, given] { handleDeleteNotif(given); });
      buttons->pack_start(*edit, Gtk::PACK_SHRINK);
      buttons->pack_start(*remove, Gtk::PACK_SHRINK);
      right->pack_start(*buttons, Gtk::PACK_SHRINK);
    }
    card->pack_end(*right, Gtk::PACK_SHRINK);
    card->show_all();
    return card;
  }

  // Only hands the text to the model. The visible list follows when model_.channels() gives a
  // different result.
  void filterNotifications(const std::string& text) { model_.filterNotifications(text); }

  // Without an overlay host around the screen there is nowhere to show a dialog or a message, so
  // the press does nothing and is not tracked. The same check opens handleAdd and handleEdit.
  void handleDeleteNotif(const ChannelPtr& channel) {
    auto* host = ui::OverlayHost::of(*this);
    if (!host) return;
    // Checked by the channel's id, separately from the isPushChannel test that leaves the buttons
    // out of a row. The refusal comes before tracking, so only dialogs that are about to open are
    // reported.
    if (isOneSignalId(*channel)) {
      host->showSnackBar("notifications.onesignal_cannot_delete", ui::SnackBarKind::warning);
      return;
    }
    tracking_.trackUserAction("open_delete_notification_dialog", "Deleting notification: " + channel->label());
    // On the next turn: the press came from a row that the deletion may rebuild.
    pendingDelete_ = scheduler_.post([this, host, channel] { openDeleteDialog(*host, channel).detach(); });
  }

  // The add button: a new channel of the current organization.
  void handleAdd() {
    auto* host = ui::OverlayHost::of(*this);
    if (!host) return;
    tracking_.trackUserAction("open_add_notification_dialog", "Opening add notification dialog");
    // The new channel object is created when the posted turn runs. It is not part of the store's
    // list; the dialog works on it alone, and a list entry can only come from the refresh after a
    // successful save.
    pendingEdit_ = scheduler_.post([this, host] {
      openEditDialog(*host, std::make_shared<ulvi::ObservableNotificationChannel>(), true).detach();
    });
  }

  void handleEdit(const ChannelPtr& channel) {
    auto* host = ui::OverlayHost::of(*this);
    if (!host) return;
    tracking_.trackUserAction("open_edit_notification_dialog", "Editing notification: " + channel->label());
    // On the next turn: the press came from a row that the save may rebuild.
    if (isOneSignalId(*channel)) {
      // Push channels take a separate path here, because openEditDialog would hand them to the
      // ordinary channel editor.
      pendingEdit_ = scheduler_.post([this, host] { openPushSettings(*host).detach(); });
      return;
    }
    pendingEdit_ = scheduler_.post([this, host, channel] { openEditDialog(*host, channel, false).detach(); });
  }

  // The device's push channel has a settings dialog of its own.
  base::async::Task<void> openPushSettings(ui::OverlayHost& host) {
    // Taken before the wait, while the screen certainly exists. Once the dialog has closed, the
    // token is tested before locator_ or any other member is used.
    auto alive = scope_.token();
    auto shown = showOneSignalSimpleDialog(host);
    const std::optional<bool> result = co_await shown;
    // Any answer leads to a refresh, false included; only a dialog closed without an answer skips
    // it.
    if (!alive || !result) co_return;
    if (auto push = locator_.tryGet<ulvi::OneSignalStore>()) push->refreshOneSignalStatus().detach();
  }

  // Covers adding and editing; isNew goes to the dialog and selects the tracked event. The channel
  // is taken by value so that the coroutine owns its reference for as long as it needs it.
  base::async::Task<void> openEditDialog(ui::OverlayHost& host, ChannelPtr channel, bool isNew) {
    if (!locator_.isRegistered<NotificationEditDialogStore>()) co_return;
    // The local shared pointer keeps the edit store alive across the wait, since the options pass
    // it to the dialog as a raw pointer.
    auto editStore = locator_.get<NotificationEditDialogStore>();
    auto alive = scope_.token();
    NotificationEditDialogOptions options{editStore.get(), store_.get(), &scheduler_};
    auto shown = showNotificationEditDialog(host, std::move(channel), isNew, options);
    const std::optional<bool> result = co_await shown;
    if (!alive) co_return;
    // Both false and a dialog closed without an answer end here; only an explicit true is tracked
    // as a success and refreshes the list.
    if (result != true) co_return;
    tracking_.trackUserAction(isNew ? "notification_add_success" : "notification_edit_success",
                              isNew ? "Notification added successfully" : "Notification edited successfully");
    store_->refresh();
  }

  // The follow-up work sits in the onDeleted callback rather than after the wait, so the refresh
  // starts before the dialog is closed.
  base::async::Task<void> openDeleteDialog(ui::OverlayHost& host, ChannelPtr channel) {
    ui::DialogOptions options = listDeleteDialogOptions("NotificationDelete");
    auto* store = store_.get();
    auto* popups = popups_.get();
    // This lambda uses the screen through this, so it may only be called behind the token check in
    // onDeleted below.
    auto deleted = [this] {
      tracking_.trackUserAction("notification_delete_success", "Notification deleted successfully");
      store_->refresh();
    };
    auto answer = ui::TevraDialogManager::showDialog(
        host,
        [channel, store, popups, deleted, alive = scope_.token()](ui::DialogHandle handle) {
          NotificationDeleteDialogOptions o{channel, store, popups, {}};
          o.onDeleted = [handle, deleted, alive] {
            // If the screen is gone, tracking and refresh are skipped, but the dialog is still
            // closed, as it belongs to the host and not to this screen.
            if (alive) deleted();
            handle.close(true);
          };
          return makeNotificationDeleteDialog(handle, std::move(o));
        },
        std::move(options));
    co_await answer;  // only the result, which nothing needs: the store's list follows the deletion
  }

  ulvi::di::ServiceLocator& locator_;
  std::shared_ptr<ulvi::FleetStore> fleet_;
  std::shared_ptr<ulvi::NotificationChannelStore> store_;
  std::shared_ptr<ulvi::UserStore> users_;
  std::shared_ptr<ulvi::PopupStore> popups_;
  // Declared after the stores it is built from, so it is also destroyed before this class releases
  // them.
  NotificationsScreenModel model_;
  std::function<void(const std::string&)> log_;
  base::async::Scheduler& scheduler_;
  base::async::TimerHandle pendingDelete_;
  base::async::TimerHandle pendingEdit_;
  ulvi::EventTrackingMixin tracking_;
  ListLayoutState layout_{"_NotificationsScreenState.layout", kLabelledFrom};
  std::unique_ptr<Gtk::Widget> banner_;
  std::unique_ptr<Gtk::Widget> popup_;
  Gtk::Box* narrowHeader_ = nullptr;
  Gtk::Label* narrowBadge_ = nullptr;
  Gtk::Label* wideBadge_ = nullptr;
  Gtk::Entry* search_ = nullptr;
  Gtk::Box* tableHeader_ = nullptr;
  // Shared by the header and every row so that their action areas have one common width. It starts
  // as an initialised member because build() uses it at once.
  Glib::RefPtr<Gtk::SizeGroup> actionsGroup_ = Gtk::SizeGroup::create(Gtk::SIZE_GROUP_HORIZONTAL);
  Gtk::Box* list_ = nullptr;
  Gtk::Widget* empty_ = nullptr;
  Gtk::Spinner* spinner_ = nullptr;
  // Owns the items by channel address. The unique_ptr decides their lifetime: erasing an entry
  // destroys the widget, which also takes it out of list_.
  std::map<const ulvi::ObservableNotificationChannel*, std::unique_ptr<ui::Observer>> items_;
  bool cardsShown_ = false;
  // Being last, it is destroyed first, which ends the reactions and invalidates the tokens while
  // the widgets and stores they refer to still exist. A member added below it would break that
  // order.
  ui::Scope scope_;  // last
};

}  // namespace

// Returns the bare screen or the screen wrapped in the shell's frame, depending on options.frame.
// The options are only needed during the call, but the scheduler they point to and the locator
// must outlive the returned widget.
std::unique_ptr<Gtk::Widget> makeNotificationsScreen(ulvi::di::ServiceLocator& locator,
                                                     NotificationsScreenOptions options) {
  auto screen = std::make_unique<NotificationsScreen>(locator, options);
  if (!options.frame) return screen;
  return ui::makeKarvoScaffold(std::move(screen), {.title = "tevra.notifications_title", .backgroundClass = ""});
}

}  // namespace tevra::admin::notifications
