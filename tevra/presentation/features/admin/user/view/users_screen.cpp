/*
 * Shows the users of the current organization as a table or as cards, with a search, the pending
 * invitations and dialogs to invite, edit and delete. UsersScreenModel supplies a body and a
 * listing; a reaction passes them, with the session's rules and the layout, to rebuild(), which
 * keeps them as a snapshot. The lazy list builds its entries from that snapshot or rebinds
 * existing rows to it. The dialogs run as detached coroutines that hold their own store pointers,
 * check a scope token before using the screen again, and refresh the users after an edit or a
 * deletion.
 */
#include "tevra/presentation/features/admin/user/view/users_screen.h"

#include <atkmm/object.h>
#include <gdkmm/frameclock.h>
#include <glibmm/main.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/progressbar.h>
#include <gtkmm/sizegroup.h>
#include <gtkmm/spinner.h>

#include <any>
#include <array>
#include <utility>
#include <vector>

#include "base/async/combinators.h"
#include "base/rx/observable.h"
#include "tevra/presentation/features/admin/user/admin_list_kit.h"
#include "tevra/presentation/features/admin/user/store/user_admin_rules.h"
#include "tevra/presentation/features/admin/user/store/user_invite_dialog_store.h"
#include "tevra/presentation/features/admin/user/store/users_screen_store.h"
#include "tevra/presentation/features/admin/user/view/pending_invitations_section.h"
#include "tevra/presentation/features/admin/user/view/user_delete_dialog.h"
#include "tevra/presentation/features/admin/user/view/user_edit_dialog.h"
#include "tevra/presentation/features/admin/user/view/user_invite_dialog.h"
#include "ulvi_common/core/localization/localization_extension.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_ulvi_user.h"
#include "ulvi_common/core/stores/popup_store.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/auth/user_store.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/domain/store/ulviuser/ulvi_user_store.h"
#include "ulvi_common/presentation/ui/karvo_scaffold.h"
#include "ulvi_common/presentation/ui/lazy_list.h"
#include "ulvi_common/presentation/ui/let_go_later.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/styles.h"
#include "ulvi_common/presentation/ui/tevra_dialog_manager.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/presentation/ui/ui_kit.h"
#include "ulvi_common/services/tracking/event_tracking_mixin.h"
#include "ulvi_common/utils/bench_probe.h"
#include "ulvi_common/utils/logger.h"

namespace tevra::admin::user {

namespace {

constexpr const char* kUsersScreenName = "users_management_screen";

// Cards below 600, rows from 600 with icon actions below 1200 and labelled actions from 1200.
constexpr auto kLabelledFrom = ui::WidthClass::sizeXXl;

Gtk::Button* userDeleteButton(bool labelled) {
  auto* button = listActionButton("userDeleteButton", "org-delete-outline", ui::tr("tevra.delete"), labelled);
  button->set_tooltip_text(ui::tr("tevra.delete"));
  button->get_style_context()->add_class("notification-delete-action");
  return button;
}

Gtk::Button* userEditButton(bool labelled) {
  auto* button = listActionButton("userEditButton", "edit", ui::tr("tevra.edit"), labelled);
  button->set_tooltip_text(ui::tr("tevra.edit"));
  return button;
}

// Names the API an organization uses; the first match wins. An instance address gives "API: " and
// that address, even for a migrated organization; a migrated one without an address gives the
// UlviCore text. No organization at all reads the same as one that is not migrated.
std::string apiBadgeText(const std::shared_ptr<ulvi::ObservableOrganization>& organization) {
  if (organization) {
    if (auto url = organization->apiInstanceUrl()) return "API: " + *url;
    if (organization->orgIsMigrated()) return "API: UlviCore (migrated)";
  }
  return "API: OpenAPI (not migrated)";
}

// Holds the parts of the narrow and the wide form side by side and lets reactions show the ones in
// use, so a change of width does not build the screen again. The fleet, users and session stores
// may be null, and the code here checks them before use; store_ is fetched with get() instead.
class UsersScreen final : public Gtk::Box {
 public:
  // The model has to exist before build(), whose reactions read model_->body() and
  // model_->listing(). The first load starts after build(), so that its changes meet a screen that
  // already follows them.
  UsersScreen(ulvi::di::ServiceLocator& locator, const UsersScreenOptions& options)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
        locator_(locator),
        fleet_(locator.tryGet<ulvi::FleetStore>()),
        users_(locator.tryGet<ulvi::ULVIUserStore>()),
        session_(locator.tryGet<ulvi::UserStore>()),
        store_(locator.get<UsersScreenStore>()),
        scheduler_(options.scheduler ? *options.scheduler : base::async::Scheduler::current()),
        inviteStore_(options.inviteStore),
        editStore_(options.editStore),
        popups_(std::make_shared<ulvi::PopupStore>(scheduler_)) {
    set_name("usersScreen");
    tracking_.initEventTracking(kUsersScreenName);
    // The model is given functions instead of the stores. Without a users store it sees an empty
    // list that is not loading; without a fleet store or a current organization it gets no scope.
    UsersScreenModelServices s;
    s.users = [this] { return users_ ? users_->users().toVector() : std::vector<UserPtr>{}; };
    s.organization = [this]() -> std::optional<UserListingScope> {
      auto organization = fleet_ ? fleet_->currentOrganization() : nullptr;
      if (!organization) return std::nullopt;
      return UserListingScope{organization->organizationLabel(), organization->apiInstanceUrl()};
    };
    s.isLoading = [this] { return users_ && users_->isLoading(); };
    // Captures the store and not the screen, because the detached refresh may still be running
    // when the screen is gone.
    s.refresh = [users = users_] {
      if (users) base::async::settle(users->refresh()).detach();
    };
    s.refreshInvitations = [users = users_]() -> base::async::Task<void> {
      if (users) co_await users->refreshInvitations();
    };
    s.scheduler = &scheduler_;
    model_ = std::make_unique<UsersScreenModel>(std::move(s));
    build();
    model_->initialLoad().detach();
    // After the first frame, as the screen opens: the invitations, not awaited.
    firstFrame_ = scheduler_.post([this] {
      ulvi::Logger::instance().debug("[DEBUG] initState: Rafraîchissement des invitations au démarrage...");
      if (users_) users_->refreshInvitations().detach();
    });
    layout_.follow(*this, scope_, scheduler_);
  }

  // The order matters. The paint handler captures `this` and sits on the frame clock, which can
  // outlive the screen, so it is cut off first. The scope goes before the model, because its
  // reactions read model_.
  ~UsersScreen() override {
    painted_.disconnect();
    scope_.release();
    model_.reset();
    tracking_.dispose();
  }

 private:
  // Creates the widgets once, then sets up the reactions that switch them between layouts and
  // states. The packing order is the order on the screen from top to bottom, except for the
  // invitations, which are moved up after packing.
  void build() {
    auto* overlay = Gtk::make_managed<Gtk::Overlay>();
    auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    content->get_style_context()->add_class("notifications-screen");

    // Narrow windows: the title, the API badge under it, and the add icon button.
    narrowHeader_ = ui::named<Gtk::Box>("usersNarrowHeader", Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* titles = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    auto* title = ui::named<Gtk::Label>("usersTitle", ui::tr("tevra.users_management"));
    title->set_xalign(0);
    title->get_style_context()->add_class("title-large");
    titles->pack_start(*title, Gtk::PACK_SHRINK);
    narrowBadge_ = badge("usersApiBadgeNarrow");
    titles->pack_start(*narrowBadge_, Gtk::PACK_SHRINK);
    narrowHeader_->pack_start(*titles, Gtk::PACK_EXPAND_WIDGET);
    // Shares its widget name with the tool bar's invite button. The layout reaction shows one of
    // the two at a time, so the name fits whichever is in use; `true` tells openInvite() that the
    // narrow form was pressed.
    auto* addIcon = listAddIconButton("users_invite_button", "admin.user.invite");
    addIcon->set_valign(Gtk::ALIGN_START);
    scope_.connect(addIcon->signal_clicked(), [this] { openInvite(true); });
    narrowHeader_->pack_end(*addIcon, Gtk::PACK_SHRINK);
    content->pack_start(*narrowHeader_, Gtk::PACK_SHRINK);

    // The tool bar: the search field and, from 600 up, the API badge and the invite button.
    auto* toolbar = ui::named<Gtk::Box>("usersToolbar", Gtk::ORIENTATION_HORIZONTAL, 16);
    search_ = listSearchField("usersSearchField", [this](const std::string& text) { onSearchChanged(text); });
    toolbar->pack_start(*search_, Gtk::PACK_SHRINK);
    wideBadge_ = badge("usersApiBadge");
    wideBadge_->set_valign(Gtk::ALIGN_CENTER);
    toolbar->pack_start(*wideBadge_, Gtk::PACK_SHRINK);
    inviteButton_ = ui::tevraButton("users_invite_button", "admin.user.invite", "assets/icons/v2/org-person.svg",
                                    [this] { openInvite(false); });
    toolbar->pack_end(*inviteButton_, Gtk::PACK_SHRINK);
    content->pack_start(*toolbar, Gtk::PACK_SHRINK);

    // The table's header from 600 up.
    Gtk::Box* headerRow = nullptr;
    tableHeader_ = listTableHeader("usersTableHeader", headerRow);
    headerRow->set_homogeneous(false);
    // The three headings join the same horizontal size group as the cells of the rows, so headings
    // and cells ask for one common width and the columns line up. Their order has to match the
    // order of the texts in UserRow::bind().
    for (const char* key : {"tevra.name", "common.field.email", "admin.role"}) {
      auto* cell = listCell("usersColumn", ui::tr(key));
      nameGroup_->add_widget(*cell);
      headerRow->pack_start(*cell, Gtk::PACK_EXPAND_WIDGET);
    }
    endListTableHeader(*headerRow, actionsGroup_);
    content->pack_start(*tableHeader_, Gtk::PACK_SHRINK);

    // The pending invitations above the users: the users' list holds widgets only for the users in sight (5,000
    // rows of widgets took seconds to build at each key of a search), so it scrolls on its own.
    PendingInvitationsSectionOptions pending;
    pending.users = users_;
    pending.popups = popups_;
    pending.scheduler = &scheduler_;
    invitations_ = makePendingInvitationsSection(std::move(pending));
    invitationsHolder_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    invitationsHolder_->pack_start(*invitations_, Gtk::PACK_SHRINK);
    content->pack_start(*invitationsHolder_, Gtk::PACK_SHRINK);
    // narrowHeader_ is child 0, the tool bar 1 and tableHeader_ 2, so the holder moves from 3 to 2
    // and pushes the table header to 3. Hidden children count too, so the index holds whatever the
    // layout.
    content->reorder_child(*invitationsHolder_, 2);  // after the header and the tool bar, before the table
    list_ = Gtk::make_managed<ui::LazyList>([this](std::size_t i, int) { return buildEntry(i); });
    list_->entries().set_name("usersList");
    list_->setRebinder([this](Gtk::Widget& widget, std::size_t i, int) { return rebindRow(widget, i); });
    content->pack_start(*list_, Gtk::PACK_EXPAND_WIDGET);
    empty_ = emptyBody();
    content->pack_start(*empty_, Gtk::PACK_EXPAND_WIDGET);
    spinner_ = ui::named<Gtk::Spinner>("usersLoadingSpinner");
    spinner_->set_size_request(32, 32);
    spinner_->set_halign(Gtk::ALIGN_CENTER);
    spinner_->set_valign(Gtk::ALIGN_CENTER);
    spinner_->set_margin_top(48);
    content->pack_start(*spinner_, Gtk::PACK_EXPAND_WIDGET);
    overlay->add(*content);

    // Laid over the content, not packed into it, so the list does not jump when loading starts or
    // ends.
    progress_ = ui::named<Gtk::ProgressBar>("usersLoadingProgress");
    progress_->set_valign(Gtk::ALIGN_START);
    overlay->add_overlay(*progress_);
    popup_ = listPopup(*popups_, 20);
    overlay->add_overlay(*popup_);
    pack_start(*overlay, Gtk::PACK_EXPAND_WIDGET);
    show_all();
    // show_all() has just shown everything once. From here on the reactions decide about these
    // widgets, and no_show_all keeps a later show_all() on a parent from revealing a part that
    // belongs to another layout or state.
    for (Gtk::Widget* w :
         std::initializer_list<Gtk::Widget*>{narrowHeader_, tableHeader_, empty_, inviteButton_, spinner_, progress_,
                                             wideBadge_, narrowBadge_, invitationsHolder_})
      w->set_no_show_all(true);
    progress_->hide();
    spinner_->hide();

    scope_.react([this] { return layout_.get(); },
                 [this](ListLayout layout) {
                   const bool narrow = layout == ListLayout::cards;
                   ui::revealChildren(*narrowHeader_);
                   narrowHeader_->set_visible(narrow);
                   if (!narrow) ui::revealChildren(*tableHeader_);
                   tableHeader_->set_visible(!narrow);
                   if (!narrow) ui::revealChildren(*inviteButton_);
                   inviteButton_->set_visible(!narrow);
                   search_->set_size_request(narrow ? -1 : 300, -1);
                   // The tool bar is found through the search field, so the cast holds only while
                   // search_ is packed directly into that Gtk::Box.
                   auto* toolbar = static_cast<Gtk::Box*>(search_->get_parent());
                   toolbar->child_property_expand(*search_) = narrow;
                   popup_->set_halign(narrow ? Gtk::ALIGN_FILL : Gtk::ALIGN_END);
                   setPendingInvitationsNarrow(*invitations_, narrow);
                 });
    // The API badge: only for the maker's administrators.
    scope_.react(
        [this] {
          // For a hidden badge the text stays empty and the organization is not read at all.
          const bool shown = session_ && session_->isKarvoAdmin();
          return std::make_tuple(shown,
                                 shown ? apiBadgeText(fleet_ ? fleet_->currentOrganization() : nullptr) : std::string(),
                                 layout_.get());
        },
        [this](const std::tuple<bool, std::string, ListLayout>& state) {
          const auto& [shown, text, layout] = state;
          for (auto* b : {narrowBadge_, wideBadge_}) static_cast<Gtk::Label*>(b)->set_text(text);
          narrowBadge_->set_visible(shown && layout == ListLayout::cards);
          wideBadge_->set_visible(shown && layout != ListLayout::cards);
        });
    // At a progress of 0 there is no share to show, so the bar pulses; above 0 it is filled by the
    // fraction and capped, so 0.4 fills two fifths and 1.2 the whole bar. Without a users store
    // the pair is false and 0, and the bar stays hidden.
    scope_.react(
        [this] { return std::make_pair(users_ && users_->isLoading(), users_ ? users_->loadingProgress() : 0.0); },
        [this](const std::pair<bool, double>& state) {
          progress_->set_visible(state.first);
          if (state.second > 0)
            progress_->set_fraction(std::min(1.0, state.second));
          else
            progress_->pulse();
        });
    // The listing holds what each row shows (read again when a user changes: a saved role change keeps the same
    // record in the list, and its row must show the new role at once); the rows' actions follow the session and
    // their texts the language. A key of the search reads none of the users again.
    scope_.react(
        [this] {
          // The locale is here only so that a change of language runs the effect again: rebuild()
          // does not receive it, but the entries fetch their role texts through ui::tr() when they
          // are bound or built.
          return std::make_tuple(model_->body(), model_->listing(), sessionRules(), ulvi::currentLocale(),
                                 layout_.get());
        },
        [this](const std::tuple<UsersBody, UsersListing, SessionRules, std::string, ListLayout>& state) {
          rebuild(std::get<0>(state), std::get<1>(state), std::get<2>(state), std::get<4>(state));
        });
  }

  Gtk::Widget* badge(std::string_view key) {
    auto* label = ui::named<Gtk::Label>(key);
    label->get_style_context()->add_class("invitation-pill");
    label->set_halign(Gtk::ALIGN_START);
    return label;
  }

  static Gtk::Widget* emptyBody() {
    return listEmptyBody({.bodyKey = "EmptyUsersBody",
                          .titleKey = "emptyUsersTitle",
                          .title = "tevra.no_users_found",
                          .textKey = "emptyUsersText",
                          .text = "tevra.no_users_found_description"});
  }

  // The session as the rules see it: its account and whether some record of it is the maker's administrator.
  struct SessionRules {
    std::optional<AdminSubject> session;
    bool maker = false;
    bool operator==(const SessionRules&) const = default;
  };

  SessionRules sessionRules() const {
    SessionRules out;
    if (session_) {
      if (auto who = session_->user()) out.session = adminSubjectOf(*who);
      out.maker = session_->isKarvoAdmin();
    }
    return out;
  }

  // Stores the snapshot before touching the list, because buildEntry() and rebindRow() index into
  // shown_ and read shownRules_ and shownLayout_ whenever the list asks for an entry. For a body
  // other than the list, shown_ is emptied, so no entry of an earlier listing is left to ask for.
  void rebuild(UsersBody body, const UsersListing& listing, const SessionRules& rules, ListLayout layout) {
    shown_ = body == UsersBody::list ? listing : UsersListing{};
    shownRules_ = rules;
    shownLayout_ = layout;
    // Cards: estimates, each measured as it is built. Rows are as high as they ask, and a key of the search
    // shows its users in the rows it had.
    list_->setMeasureBuilt(layout == ListLayout::cards);
    // One height for each user, so the entries match shown_ index for index: three users give {50,
    // 50, 50} in a table and {96, 96, 96} as cards. The 50 agrees with the height that UserRow
    // requests; change both together.
    list_->setEntries(std::vector<int>(shown_.size(), layout == ListLayout::cards ? 96 : 50));
    list_->set_visible(body == UsersBody::list);
    // The section itself takes no space while none is open.
    invitationsHolder_->set_visible(body == UsersBody::list);
    if (body == UsersBody::empty) ui::revealChildren(*empty_);
    empty_->set_visible(body == UsersBody::empty);
    spinner_->set_visible(body == UsersBody::spinner);
    if (body == UsersBody::spinner)
      spinner_->start();
    else
      spinner_->stop();
    // Measuring only, skipped when the probe is off. The idle callback captures just the count, so
    // it can run after the screen is gone; the paint handler captures `this` and is therefore kept
    // in painted_, which the destructor disconnects.
    if (ulvi::bench_probe::on()) {
      const std::string listed = std::to_string(body == UsersBody::list ? listing.size() : 0);
      ulvi::bench_probe::mark("users listed " + listed);
      // At the next idle: after the frame that shows them only when the frame clock's time for it had come (the
      // redraw's priority is above the default idle's); the next paint of the window marks the list painted.
      Glib::signal_idle().connect_once([listed] { ulvi::bench_probe::mark("users shown " + listed); });
      if (auto clock = get_frame_clock()) {
        // A rebuild before the next paint replaces the handler of the one before it, so only the
        // latest count is marked as painted. The handler disconnects itself and so marks a single
        // paint.
        painted_.disconnect();
        painted_ = clock->signal_paint().connect(
            [this, listed] {
              painted_.disconnect();
              ulvi::bench_probe::mark("users painted " + listed);
            },
            true);
      }
    }
  }

  // `i` must be below shown_.size(), which is the number of entries that rebuild() gives the list.
  std::unique_ptr<Gtk::Widget> buildEntry(std::size_t i) {
    const ListedUser& user = shown_[i];
    return shownLayout_ == ListLayout::cards ? buildCard(user) : buildRow(user, static_cast<int>(i), shownLayout_);
  }

  // Judged by the session kept at the last rebuild(), not the live one, so that rows built at
  // different moments of scrolling agree with each other. A change of session arrives through the
  // listing reaction.
  UserAdminPermissions permissionsFor(const ListedUser& user) const {
    return userAdminRules(shownRules_.session, shownRules_.maker, adminSubjectOf(user.fields));
  }

  static std::string roleText(const ListedUser& user) {
    return ui::tr(ulvi::ObservableUlviUser::roleKey(user.fields.role));
  }

  // A table row: its cells and actions kept, so that it can show another user of the same actions.
  class UserRow final : public Gtk::Box {
   public:
    // The buttons are fixed at construction: the permissions decide which exist, the layout
    // whether they carry a text. The user comes later, through bind(). The handlers hold the
    // screen by reference, so it must outlive its rows.
    UserRow(UsersScreen& screen, ListLayout layout, UserAdminPermissions permissions)
        : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 8), layout_(layout), permissions_(permissions) {
      ui::onStop(*this, {});  // follows nothing: its handlers answer input only, so it may be let go later
      styleListRow(*this);
      // One name for every row, the user's key beside it (ui::setKey): a name is the row's CSS id, and a new id at
      // each rebinding restyled the row and its cells, most of a search key's frame.
      set_name("userRow");
      set_size_request(-1, 50);  // rows without actions as high as the others
      for (auto*& cell : cells_) {
        cell = listCell("userCell", "");
        screen.nameGroup_->add_widget(*cell);
        pack_start(*cell, Gtk::PACK_EXPAND_WIDGET);
      }
      // Made even when no action is offered, so that the row still has its box in actionsGroup_
      // and its cells line up with those of other rows.
      auto* actions = listRowActions(screen.actionsGroup_);
      if (permissions.canEdit) {
        auto* edit = userEditButton(layout == ListLayout::textActions);
        // Reads user_ at the press and not when the row is built, so a row that has been rebound
        // acts on the user it shows now.
        edit->signal_clicked().connect([this, &screen] { screen.handleEdit(user_); });
        actions->pack_start(*edit, Gtk::PACK_SHRINK);
        buttons_[0] = edit;
      }
      if (permissions.canDelete) {
        auto* remove = userDeleteButton(layout == ListLayout::textActions);
        remove->signal_clicked().connect([this, &screen] { screen.handleDelete(user_); });
        actions->pack_start(*remove, Gtk::PACK_SHRINK);
        buttons_[1] = remove;
      }
      pack_end(*actions, Gtk::PACK_SHRINK);
      show_all();
    }

    // A row can take another user only if that user needs the same buttons. One built with edit
    // and delete refuses a user who can only be edited, and one with icon buttons refuses the
    // layout with texts. Other permissions do not change a row and are not compared.
    bool offers(ListLayout layout, const UserAdminPermissions& p) const {
      return layout == layout_ && p.canEdit == permissions_.canEdit && p.canDelete == permissions_.canDelete;
    }

    // Replaces what depends on the user, both in a new row and in a reused one. `position` is the
    // index in the listing and serves only the tint.
    void bind(const ListedUser& user, int position) {
      user_ = user.user;
      const std::string contact = listedContact(user.fields);
      ui::setKey(*this, "user_row_" + contact);
      if (get_accessible()->get_name().raw() != contact) get_accessible()->set_name(contact);
      tintListRow(*this, position);
      // Three texts for the three cells, in the order of the headings: name, contact, role. cells_
      // sets the number of rounds, so a further column needs a heading, a larger cells_ and a text
      // here.
      const std::string texts[] = {listedFullName(user.fields), contact, roleText(user)};
      for (std::size_t i = 0; i < cells_.size(); ++i) setListCell(*cells_[i], texts[i]);
      // Another user's row: no hover or press left from the one it showed (the pointer's next move sets it).
      for (auto* button : buttons_)
        if (button) button->unset_state_flags(Gtk::STATE_FLAG_PRELIGHT | Gtk::STATE_FLAG_ACTIVE);
    }

   private:
    ListLayout layout_;
    UserAdminPermissions permissions_;
    std::array<Gtk::Label*, 3> cells_{};
    std::array<Gtk::Button*, 2> buttons_{};  // edit, delete (none where not offered)
    UserPtr user_;
  };

  std::unique_ptr<Gtk::Widget> buildRow(const ListedUser& user, int position, ListLayout layout) {
    auto row = std::make_unique<UserRow>(*this, layout, permissionsFor(user));
    row->bind(user, position);
    return row;
  }

  // Returns false when the widget cannot show entry `i`: it is a card left from another layout,
  // cards are shown now, the index lies beyond the listing, or the user needs other buttons. On
  // success the row keeps its widgets and only its content changes.
  bool rebindRow(Gtk::Widget& widget, std::size_t i) {
    auto* row = dynamic_cast<UserRow*>(&widget);
    if (!row || shownLayout_ == ListLayout::cards || i >= shown_.size()) return false;
    const ListedUser& user = shown_[i];
    if (!row->offers(shownLayout_, permissionsFor(user))) return false;
    row->bind(user, static_cast<int>(i));
    return true;
  }

  // Cards are not rebound, since rebindRow() refuses them, so each handler can hold its own copy
  // of the user. The buttons show only icons in this layout.
  std::unique_ptr<Gtk::Widget> buildCard(const ListedUser& user) {
    const std::string contact = listedContact(user.fields);
    auto card = listCard("user_card_" + contact, contact, Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    auto* name = listCell("userName", listedFullName(user.fields));
    name->get_style_context()->add_class("title-small");
    texts->pack_start(*name, Gtk::PACK_SHRINK);
    texts->pack_start(*listCell("userContact", contact), Gtk::PACK_SHRINK);
    auto* role = ui::named<Gtk::Label>("userRolePill", roleText(user));
    role->get_style_context()->add_class("invitation-pill");
    role->set_halign(Gtk::ALIGN_START);
    texts->pack_start(*role, Gtk::PACK_SHRINK);
    card->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
    const auto permissions = permissionsFor(user);
    // pack_end() fills from the end, so delete, packed first, is outermost and edit stands before
    // it.
    if (permissions.canDelete) {
      auto* remove = userDeleteButton(false);
      remove->set_valign(Gtk::ALIGN_CENTER);
      remove->signal_clicked().connect([this, u = user.user] { handleDelete(u); });
      card->pack_end(*remove, Gtk::PACK_SHRINK);
    }
    if (permissions.canEdit) {
      auto* edit = userEditButton(false);
      edit->set_valign(Gtk::ALIGN_CENTER);
      edit->signal_clicked().connect([this, u = user.user] { handleEdit(u); });
      card->pack_end(*edit, Gtk::PACK_SHRINK);
    }
    card->show_all();
    return card;
  }

  // Clearing the field is not tracked as a search, but the empty text still reaches the model as
  // the new query.
  void onSearchChanged(const std::string& text) {
    ulvi::bench_probe::mark("users search " + text);
    if (!text.empty()) tracking_.trackUserAction("search_users", "Search query: " + text);
    model_->setQuery(text);
  }

  // `narrow` says which of the two invite buttons was pressed. It selects the tracking names here,
  // and in showInvite() the form of the dialog and whether the users are refreshed afterwards.
  // Without an overlay host the press does nothing.
  void openInvite(bool narrow) {
    auto* host = ui::OverlayHost::of(*this);
    if (!host) return;
    if (narrow) {
      tracking_.trackButtonClick("invite_user_button");
      tracking_.trackUserAction("open_invite_dialog", "User invitation dialog opened");
    } else {
      tracking_.trackButtonClick("invite_user_button_main");
      tracking_.trackUserAction("open_invite_dialog_main", "Main user invitation dialog opened");
    }
    showInvite(*host, narrow).detach();
  }

  base::async::Task<void> showInvite(ui::OverlayHost& host, bool narrow) {
    UserInviteDialogOptions options;
    options.store = inviteStore_ ? inviteStore_() : makeUserInviteDialogStore(locator_);
    options.openerPopups = popups_;
    options.narrow = narrow;
    options.scheduler = &scheduler_;
    auto users = users_;
    options.refreshInvitations = [users]() -> base::async::Task<void> {
      if (users) co_await users->refreshInvitations();
    };
    if (narrow) {
      // Only the small screens' path refreshes the users after an invitation.
      options.onInvited = [this, users, alive = scope_.token()]() -> base::async::Task<void> {
        // The token guards only the tracking, which belongs to the screen. The refreshes use the
        // copied store pointer and run even if the screen has been closed meanwhile.
        if (alive)
          tracking_.trackUserAction("invitation_created_from_screen", "User invitation created and list refreshed");
        if (!users) co_return;
        co_await base::async::settle(users->refresh());
        co_await base::async::settle(users->refreshInvitations());
      };
    }
    auto& locator = locator_;
    ui::DialogBuilder builder = [options, &locator](ui::DialogHandle handle) {
      return makeUserInviteDialog(handle, locator, options);
    };
    auto answer = narrow ? ui::TevraDialogManager::showSlideDialog(host, std::move(builder), "UserInvite")
                         : ui::TevraDialogManager::showCenteredDialog(host, std::move(builder), "UserInvite");
    co_await answer;
  }

  // `user` can be a reference to the row's own user_, which the next bind() replaces, so the
  // posted function takes a copy. The dialog opens on a later turn, after the press has been
  // handled.
  void handleEdit(const UserPtr& user) {
    auto* host = ui::OverlayHost::of(*this);
    if (!host) return;
    tracking_.trackUserAction("open_edit_user_dialog", "Editing user: " + userEventName(*user));
    pendingEdit_ = scheduler_.post([this, host, user] { openEditDialog(*host, user).detach(); });
  }

  base::async::Task<void> openEditDialog(ui::OverlayHost& host, UserPtr user) {
    auto alive = scope_.token();
    auto users = users_;
    auto popups = popups_;
    UserEditDialogOptions options;
    options.store = editStore_ ? editStore_() : nullptr;
    options.deleteStore = store_;
    options.scheduler = &scheduler_;
    auto shown = showUserEditDialog(host, locator_, user, options);
    const std::optional<bool> result = co_await shown;
    // An empty answer differs from true just as false does, so only a true goes on. The token is
    // checked as well because tracking_ belongs to the screen.
    if (!alive || result != true) co_return;
    tracking_.trackUserAction("user_edit_success", "User data saved successfully");
    popups->showSuccess("tevra.user_data_saved_successfully");
    // A deletion from the dialog's header also answers true: the list follows the server either way.
    if (users) co_await base::async::settle(users->refresh());
  }

  void handleDelete(const UserPtr& user) {
    auto* host = ui::OverlayHost::of(*this);
    if (!host) return;
    tracking_.trackUserAction("open_delete_user_dialog", "Deleting user: " + userEventName(*user));
    // On the next turn: the press came from a row that the deletion rebuilds.
    pendingDelete_ = scheduler_.post([this, host, user] { openDeleteDialog(*host, user).detach(); });
  }

  base::async::Task<void> openDeleteDialog(ui::OverlayHost& host, UserPtr user) {
    ui::DialogOptions options = listDeleteDialogOptions("UserDelete");
    auto alive = scope_.token();
    auto users = users_;
    auto popups = popups_;
    const std::string name = userEventName(*user);
    UserDeleteDialogOptions dialog;
    dialog.store = store_;
    dialog.user = user;
    // Only the tracking needs the screen; the refresh and the message work on the copied pointers
    // and go ahead without it.
    dialog.onSuccess = [this, alive, users, popups] {
      if (alive) tracking_.trackUserAction("user_delete_success", "User deleted successfully");
      afterDeletion(users, popups).detach();
    };
    // The deletion's use case has said why it failed, once: nothing over it here.
    dialog.onError = [this, alive, name] {
      if (!alive) return;
      tracking_.trackError("user_delete_failed", "Failed to delete user: " + name);
    };
    // Closed before the deletion ended: the data effects only.
    dialog.onLateSuccess = [users] { afterDeletion(users, nullptr).detach(); };
    ui::DialogBuilder builder = [dialog](ui::DialogHandle handle) { return makeUserDeleteDialog(handle, dialog); };
    auto answer = ui::TevraDialogManager::showDialog(host, std::move(builder), std::move(options));
    co_await answer;
  }

  // Static and with the stores passed by value, so it can finish after the screen is gone: the
  // coroutine holds its parameters. The message waits for both refreshes. A null `popups`, passed
  // for a late success, leaves the message out, and a null `users` skips the refreshes.
  static base::async::Task<void> afterDeletion(std::shared_ptr<ulvi::ULVIUserStore> users,
                                               std::shared_ptr<ulvi::PopupStore> popups) {
    if (users) {
      co_await base::async::settle(users->refresh());
      co_await base::async::settle(users->refreshInvitations());
    }
    if (popups) popups->showSuccess("tevra.user_deleted_successfully");
  }

  ulvi::di::ServiceLocator& locator_;
  std::shared_ptr<ulvi::FleetStore> fleet_;
  std::shared_ptr<ulvi::ULVIUserStore> users_;
  std::shared_ptr<ulvi::UserStore> session_;
  std::shared_ptr<UsersScreenStore> store_;
  base::async::Scheduler& scheduler_;
  std::function<std::shared_ptr<UserInviteDialogStore>()> inviteStore_;
  std::function<std::shared_ptr<UserEditDialogStore>()> editStore_;
  std::shared_ptr<ulvi::PopupStore> popups_;
  std::unique_ptr<UsersScreenModel> model_;
  base::async::TimerHandle firstFrame_;
  base::async::TimerHandle pendingDelete_;
  base::async::TimerHandle pendingEdit_;
  ulvi::EventTrackingMixin tracking_;
  ListLayoutState layout_{"_UsersScreenState.layout", kLabelledFrom};
  std::unique_ptr<Gtk::Widget> popup_;
  Gtk::Box* narrowHeader_ = nullptr;
  Gtk::Widget* narrowBadge_ = nullptr;
  Gtk::Widget* wideBadge_ = nullptr;
  Gtk::Entry* search_ = nullptr;
  Gtk::Button* inviteButton_ = nullptr;
  Gtk::Box* tableHeader_ = nullptr;
  Glib::RefPtr<Gtk::SizeGroup> actionsGroup_ = Gtk::SizeGroup::create(Gtk::SIZE_GROUP_HORIZONTAL);
  Glib::RefPtr<Gtk::SizeGroup> nameGroup_ = Gtk::SizeGroup::create(Gtk::SIZE_GROUP_HORIZONTAL);
  ui::LazyList* list_ = nullptr;
  // What the list shows, as its entries, and the session its rows' actions were offered for.
  UsersListing shown_;
  SessionRules shownRules_;
  ListLayout shownLayout_ = ListLayout::textActions;
  std::unique_ptr<Gtk::Widget> invitations_;
  Gtk::Box* invitationsHolder_ = nullptr;
  Gtk::Widget* empty_ = nullptr;
  Gtk::Spinner* spinner_ = nullptr;
  Gtk::ProgressBar* progress_ = nullptr;
  sigc::connection painted_;  // the bench probe's mark of the next paint
  // Declared last and so destroyed first, before the widgets, stores and model that its reactions
  // use.
  ui::Scope scope_;           // last
};

}  // namespace

// With `options.frame` unset the bare screen is returned; otherwise it is moved into a scaffold
// that carries the title, and the caller owns the scaffold.
std::unique_ptr<Gtk::Widget> makeUsersScreen(ulvi::di::ServiceLocator& locator, UsersScreenOptions options) {
  auto screen = std::make_unique<UsersScreen>(locator, options);
  if (!options.frame) return screen;
  return ui::makeKarvoScaffold(std::move(screen), {.title = "tevra.users_management", .backgroundClass = ""});
}

}  // namespace tevra::admin::user
