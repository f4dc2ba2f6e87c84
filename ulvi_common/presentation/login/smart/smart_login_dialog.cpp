/*
 * Shows the remembered users and signs someone in by pattern, by badge, with new credentials, or
 * with the password already checked in this opening. Each route ends in succeed(), which
 * showSmartLoginDialog turns into the dialog's boolean result. The store from the deps holds the
 * list, the selection and the loading and error state; the view mirrors it through reactions and
 * resets it when destroyed. The dialog can close while a coroutine is waiting, so the coroutines
 * take a scope token before their first await and test it before touching the view again.
 */
#include "ulvi_common/presentation/login/smart/smart_login_dialog.h"

#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/flowbox.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/spinner.h>

#include <any>
#include <regex>

#include "base/async/broadcast.h"
#include "base/json/json.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/login/login_history_store.h"
#include "ulvi_common/presentation/login/smart/pattern_login_screen.h"
#include "ulvi_common/presentation/login/smart/store/badge_login.h"
#include "ulvi_common/presentation/login/smart/store/pattern_login_flow.h"
#include "ulvi_common/presentation/login/smart/store/smart_login_session.h"
#include "ulvi_common/presentation/login/smart/store/smart_pattern_login_store.h"
#include "ulvi_common/presentation/login/smart/user_removal_dialog.h"
#include "ulvi_common/presentation/login/store/badge_reader.h"
#include "ulvi_common/presentation/login/store/pin_message.h"
#include "ulvi_common/presentation/ui/bind.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/presentation/ui/ui_kit.h"
#include "ulvi_common/presentation/widgets/karvo_text_field.h"
#include "ulvi_common/presentation/widgets/virtual_keyboard/virtual_keyboard_service.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi {
namespace {

constexpr base::async::Millis kAdminCloseDelay{500};
// How long a tile must be held before the press counts as a request to remove the user.
constexpr base::async::Millis kLongPress{500};

// Cuts blanks at both ends. For "  ab " the first kept index is 2 and the last is 3, so the length
// is 3 - 2 + 1 = 2. A text of blanks alone returns early, because substr would throw on npos.
std::string trimmed(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

bool looksLikeEmail(const std::string& s) {
  static const std::regex pattern(R"(^[^@\s]+@[^@\s]+\.[^@\s]+$)");
  return std::regex_match(s, pattern);
}

class SmartLoginView final : public Gtk::Box {
 public:
  // Builds the widgets, connects them, starts listening for badges and the keyboard, and loads the
  // users last. The scheduler from the deps wins over the host's when one is given.
  SmartLoginView(ui::OverlayHost& host, SmartLoginDialogDeps deps, SmartLoginDialogCallbacks callbacks)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 16),
        host_(host),
        deps_(std::move(deps)),
        callbacks_(std::move(callbacks)),
        scheduler_(deps_.scheduler ? *deps_.scheduler : host.scheduler()) {
    set_name("smartLoginDialog");
    get_style_context()->add_class("pattern-dialog");
    set_size_request(600, -1);
    // The store must be given and must outlive the view: the handlers below keep this reference,
    // and the destructor still calls the store.
    SmartPatternLoginStore& s = *deps_.store;

    // Header.
    auto* bar = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
    auto* backArrow = ui::named<Gtk::Button>("smartLoginBackButton");
    backArrow->set_image_from_icon_name("go-previous-symbolic");
    backArrow->get_accessible()->set_name(ui::tr("common.profile_menu.back"));
    auto* close = ui::named<Gtk::Button>("smartLoginCloseButton");
    close->set_image_from_icon_name("window-close-symbolic");
    close->get_accessible()->set_name(ui::tr("common.dialog.close"));  // an icon alone names nothing
    bar->pack_start(*backArrow, Gtk::PACK_SHRINK);
    bar->pack_end(*close, Gtk::PACK_SHRINK);
    pack_start(*bar, Gtk::PACK_SHRINK);
    auto* title = ui::named<Gtk::Label>("smartLoginTitle", ui::tr("common.smart_login.title"));
    title->get_style_context()->add_class("screen-title");
    pack_start(*title, Gtk::PACK_SHRINK);
    pack_start(*ui::named<Gtk::Label>("smartLoginSubtitle", ui::tr("common.smart_login.subtitle")), Gtk::PACK_SHRINK);
    // Read once for this opening. The same answer decides both the badge hint and whether the view
    // listens for insertions.
    const bool reader = deps_.reader && deps_.reader->hasReader();
    if (reader)
      pack_start(*ui::named<Gtk::Label>("smartLoginBadgeHint", ui::tr("auth.badge.or_insert_badge")), Gtk::PACK_SHRINK);

    // Body.
    auto* spinner = ui::named<Gtk::Spinner>("smartLoginSpinner");
    spinner->set_no_show_all(true);
    pack_start(*spinner, Gtk::PACK_SHRINK);

    auto* selection = ui::named<Gtk::Box>("smartLoginUserSelection", Gtk::ORIENTATION_VERTICAL, 12);
    selection->pack_start(*Gtk::make_managed<Gtk::Label>(ui::tr("common.users.with_pattern")), Gtk::PACK_SHRINK);
    auto* gridScroller = Gtk::make_managed<Gtk::ScrolledWindow>();
    gridScroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    // Together with the propagated natural height, this lets the list grow with its rows up to 200
    // and scroll beyond that, which keeps the new user button in reach.
    gridScroller->set_max_content_height(200);
    gridScroller->set_propagate_natural_height(true);
    grid_ = ui::named<Gtk::FlowBox>("smartLoginUserGrid");
    // Equal minimum and maximum give four columns for any number of users.
    grid_->set_max_children_per_line(4);
    grid_->set_min_children_per_line(4);
    grid_->set_row_spacing(16);
    grid_->set_column_spacing(16);
    // The tiles handle their own clicks and markSelected() styles the chosen one, so the flow
    // box's own selection is turned off.
    grid_->set_selection_mode(Gtk::SELECTION_NONE);
    grid_->set_homogeneous(true);
    gridScroller->add(*grid_);
    selection->pack_start(*gridScroller, Gtk::PACK_SHRINK);
    auto* empty = ui::named<Gtk::Label>("smartLoginNoUsers", ui::tr("common.users.no_pattern_users"));
    empty->set_no_show_all(true);
    selection->pack_start(*empty, Gtk::PACK_SHRINK);
    auto* addUser = ui::named<Gtk::Button>("smartLoginNewUserButton", ui::tr("admin.user.new"));
    selection->pack_start(*addUser, Gtk::PACK_SHRINK);
    selection->set_no_show_all(true);
    pack_start(*selection, Gtk::PACK_EXPAND_WIDGET);

    auto* form = ui::named<Gtk::Box>("smartLoginNewUserForm", Gtk::ORIENTATION_VERTICAL, 12);
    auto* formBar = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* formBack = ui::named<Gtk::Button>("smartLoginFormBackButton");
    formBack->set_image_from_icon_name("go-previous-symbolic");
    formBack->get_accessible()->set_name(ui::tr("common.profile_menu.back"));
    formBar->pack_start(*formBack, Gtk::PACK_SHRINK);
    auto* formTitle = Gtk::make_managed<Gtk::Label>(ui::tr("admin.user.new"));
    formTitle->get_style_context()->add_class("bold");
    formBar->pack_start(*formTitle, Gtk::PACK_SHRINK);
    form->pack_start(*formBar, Gtk::PACK_SHRINK);
    // The application's text field: on a kiosk, focusing it raises the on-screen keyboard.
    username_ = karvoTextField("smartLoginUsernameField");
    username_->set_placeholder_text(ui::tr("auth.login.field.user_email"));
    username_->set_input_purpose(Gtk::INPUT_PURPOSE_EMAIL);
    username_->get_accessible()->set_name(ui::tr("auth.login.field.user_email"));
    form->pack_start(*username_, Gtk::PACK_SHRINK);
    usernameError_ = fieldError("smartLoginUsernameError");
    form->pack_start(*usernameError_, Gtk::PACK_SHRINK);
    auto* passwordRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
    KarvoTextFieldOptions passwordOptions;
    passwordOptions.obscureText = true;
    password_ = karvoTextField("smartLoginPasswordField", std::move(passwordOptions));
    password_->set_placeholder_text(ui::tr("auth.login.field.user_password"));
    password_->set_input_purpose(Gtk::INPUT_PURPOSE_PASSWORD);
    password_->get_accessible()->set_name(ui::tr("auth.login.field.user_password"));
    passwordRow->pack_start(*password_, Gtk::PACK_EXPAND_WIDGET);
    auto* eye = ui::named<Gtk::Button>("smartLoginPasswordVisibility");
    eye->set_image_from_icon_name("view-conceal-symbolic");
    // A click on the eye then leaves the focus, and the typing, in the password field.
    eye->set_can_focus(false);
    passwordRow->pack_start(*eye, Gtk::PACK_SHRINK);
    form->pack_start(*passwordRow, Gtk::PACK_SHRINK);
    passwordError_ = fieldError("smartLoginPasswordError");
    form->pack_start(*passwordError_, Gtk::PACK_SHRINK);
    auto* error = fieldError("smartLoginError");
    error->get_style_context()->add_class("error-box");
    form->pack_start(*error, Gtk::PACK_SHRINK);
    auto* signIn = ui::named<Gtk::Button>("smartLoginSignInButton", ui::tr("auth.login.button.sign_in"));
    signIn->get_style_context()->add_class("suggested-action");
    form->pack_start(*signIn, Gtk::PACK_SHRINK);
    form->set_no_show_all(true);
    pack_start(*form, Gtk::PACK_EXPAND_WIDGET);

    // Actions: they sign in with the password checked in this opening, so they show only once there is one.
    auto* actions = ui::named<Gtk::Box>("smartLoginActions", Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* ignore = ui::named<Gtk::Button>("smartLoginIgnoreButton", ui::tr("common.dialog.action.ignore"));
    ignore->set_relief(Gtk::RELIEF_NONE);
    auto* proceed = ui::named<Gtk::Button>("smartLoginContinueButton", ui::tr("auth.pattern.continue_with_pattern"));
    proceed->get_style_context()->add_class("suggested-action");
    // The button has a flag of its own because it can stay hidden while the rest of the row is
    // shown.
    proceed->set_no_show_all(true);
    actions->pack_start(*ignore, Gtk::PACK_SHRINK);
    actions->pack_end(*proceed, Gtk::PACK_SHRINK);
    actions->set_no_show_all(true);
    pack_start(*actions, Gtk::PACK_SHRINK);
    show_all();

    scope_.connect(backArrow->signal_clicked(), [this] { cancel(); });
    scope_.connect(close->signal_clicked(), [this] { cancel(); });
    scope_.connect(addUser->signal_clicked(), [&s] { s.setShowNewUserForm(true); });
    scope_.connect(formBack->signal_clicked(), [&s] { s.setShowNewUserForm(false); });
    scope_.connect(eye->signal_clicked(), [this, eye] {
      password_->set_visibility(!password_->get_visibility());
      // The icon shows the present state, so it is chosen after the visibility was flipped.
      eye->set_image_from_icon_name(password_->get_visibility() ? "view-reveal-symbolic" : "view-conceal-symbolic");
    });
    // Each edit goes straight to the store. Marking the field as touched comes before validate(),
    // so the first keystroke already shows this field's message while the other field stays quiet.
    scope_.connect(username_->signal_changed(), [this, &s] {
      s.setNewUsername(username_->get_text());
      touchedUser_ = true;
      validate();
    });
    scope_.connect(password_->signal_changed(), [this, &s] {
      s.setNewPassword(password_->get_text());
      touchedPassword_ = true;
      validate();
    });
    scope_.connect(username_->signal_activate(), [this] { password_->grab_focus(); });
    scope_.connect(password_->signal_activate(), [this] { handleNewUserLogin().detach(); });
    scope_.connect(signIn->signal_clicked(), [this] { handleNewUserLogin().detach(); });
    // The store's task is handed to finishWith(), which gives both buttons the same ending.
    scope_.connect(ignore->signal_clicked(), [this] { finishWith(deps_.store->skipPatternAndLogin()).detach(); });
    scope_.connect(proceed->signal_clicked(), [this] { finishWith(deps_.store->performRealLogin()).detach(); });

    // Shows exactly one of three: the spinner while loading, otherwise the form or the user
    // selection. For (false, true) that is the form; for (true, true) it is still the spinner.
    scope_.react([&s] { return std::make_pair(s.isLoading(), s.showNewUserForm()); },
                 [spinner, selection, form](std::pair<bool, bool> v) {
                   spinner->set_visible(v.first);
                   if (v.first)
                     spinner->start();
                   else
                     spinner->stop();
                   selection->set_visible(!v.first && !v.second);
                   form->set_visible(!v.first && v.second);
                   if (!v.first && !v.second) ui::revealChildren(*selection);
                   if (!v.first && v.second) ui::revealChildren(*form);
                 });
    scope_.react([&s] { return s.availableUsers().items(); },
                 [this, empty](const std::vector<UserLoginRecord>& users) {
                   empty->set_visible(users.empty());
                   rebuildTiles(users);
                 });
    // The value itself is ignored, since markSelected() reads the selection from the store.
    scope_.react([&s] { return s.selectedUser(); }, [this](const std::optional<UserLoginRecord>&) { markSelected(); });
    // An empty list turns into the form after this frame.
    scope_.react([&s] { return s.availableUsers().empty() && !s.showNewUserForm() && !s.isLoading(); },
                 [this](bool toForm) {
                   if (!toForm) return;
                   // Between posting and running, the list may have filled or the form may have
                   // opened, so both are read again. The handle is kept so that the destructor can
                   // cancel the call.
                   emptyToForm_ = scheduler_.post([this] {
                     if (deps_.store->availableUsers().peek().empty() && !deps_.store->showNewUserForm())
                       deps_.store->setShowNewUserForm(true);
                   });
                 });
    scope_.react([&s] { return s.errorMessage(); },
                 [error](const std::optional<std::string>& e) {
                   error->set_visible(e.has_value());
                   error->set_text(e.value_or(""));
                 });
    scope_.react([&s] { return s.isLoading(); }, [signIn](bool busy) { signIn->set_sensitive(!busy); });
    // Ignore needs a verified password; continue also needs a pattern to go on with. For (true,
    // false) the row shows with ignore alone.
    scope_.react([&s] { return std::make_pair(s.hasVerifiedPassword(), s.canProceedWithPattern()); },
                 [actions, proceed](std::pair<bool, bool> v) {
                   actions->set_visible(v.first);
                   if (v.first) ui::revealChildren(*actions);
                   proceed->set_visible(v.first && v.second);
                 });
    // A maker administrator signed in by the credential check: success half a second later.
    scope_.react([&s] { return s.adminKarvoConnected(); },
                 [this](bool connected) {
                   if (!connected) {
                     successScheduled_ = false;
                     return;
                   }
                   // A repeated true leaves the running timer alone, so the delay is not
                   // stretched. A false in between clears the flag, and the next true then
                   // replaces the old timer.
                   if (successScheduled_) return;
                   successScheduled_ = true;
                   adminClose_.cancel();
                   adminClose_ = scheduler_.after(kAdminCloseDelay, [this] { succeed(); });
                 });

    if (reader) {
      badgeSubscription_ = deps_.reader->listenForInsertions([this](const std::string& uid) {
        // An insertion that arrives while another is being handled, here or by the busy badge
        // service, is dropped and not queued.
        if (processingBadge_) return;
        if (deps_.badgeServiceBusy && deps_.badgeServiceBusy()) return;
        handleBadgeInserted(uid).detach();
      });
    }
    // The on-screen keyboard's Enter signs the new user in, as the password field's does.
    keyboardSubmit_ = VirtualKeyboardService::instance().setOnSubmit([this] {
      if (deps_.store->showNewUserForm()) handleNewUserLogin().detach();
    });
    // Comes last so that the reactions are in place when the loading state and the list change.
    deps_.store->loadAvailableUsers().detach();
  }

  // Stops everything that could call back into the view before its members go. The scope is
  // released before the store is reset, since the reset changes values the reactions watch and
  // they would otherwise run on a view being destroyed.
  ~SmartLoginView() override {
    keyboardSubmit_.reset();
    tilePress_.cancel();
    adminClose_.cancel();
    emptyToForm_.cancel();
    badgeSubscription_.cancel();
    scope_.release();
    deps_.store->reset();
  }

 private:
  static Gtk::Label* fieldError(const char* key) {
    auto* label = ui::named<Gtk::Label>(key);
    label->get_style_context()->add_class("error");
    label->set_line_wrap(true);
    label->set_no_show_all(true);
    return label;
  }

  // An empty text hides the label, so a valid field leaves no gap in the form.
  static void show(Gtk::Label* label, const std::string& text) {
    label->set_text(text);
    label->set_visible(!text.empty());
  }

  // Field checks once a field was touched (all of them when submitting); true when both are valid.
  bool validate(bool all = false) {
    const std::string name = username_->get_text();
    const std::string password = password_->get_text();
    std::string nameError, passwordError;
    if (name.empty())
      nameError = ui::tr("auth.login.error.field_required");
    else if (!looksLikeEmail(trimmed(name)))
      nameError = ui::tr("auth.login.error.field_valid_email");
    if (password.empty())
      passwordError = ui::tr("auth.login.error.field_required");
    else if (password.size() < 6)
      passwordError = fillPlaceholders(ui::tr("auth.login.error.password_min_length"), {{"count", "6"}});
    show(usernameError_, all || touchedUser_ ? nameError : "");
    show(passwordError_, all || touchedPassword_ ? passwordError : "");
    return nameError.empty() && passwordError.empty();
  }

  void rebuildTiles(const std::vector<UserLoginRecord>& users) {
    // The flow box wraps each tile in a child of its own, which outlived the tile: the users' second load
    // left an empty first place, and her tile moved one place right between two openings.
    for (auto& entry : tiles_) {
      // The tile belongs to tiles_, so it is taken out of its wrapper first and the wrapper then
      // leaves the grid. The list is cleared only afterwards, because get_parent() needs the tiles
      // alive.
      auto* wrapper = entry.second->get_parent();
      if (!wrapper) continue;
      static_cast<Gtk::Container*>(wrapper)->remove(*entry.second);
      grid_->remove(*wrapper);
    }
    tiles_.clear();
    for (std::size_t i = 0; i < users.size(); ++i) {
      // A copy, because the handlers below outlive the list passed in.
      const UserLoginRecord record = users[i];
      auto tile = std::make_unique<Gtk::Button>();
      tile->set_name("smartLoginUserTile_" + record.username);
      tile->set_relief(Gtk::RELIEF_NONE);
      tile->get_style_context()->add_class("user-tile");
      auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
      const std::string display = patternDisplayName(record.username);
      // Going through Glib::ustring takes the first character and not the first byte: "élodie"
      // gives "É". A name with nothing before its "@" gives an empty avatar.
      auto* avatar =
          Gtk::make_managed<Gtk::Label>(display.empty() ? "" : Glib::ustring(display).substr(0, 1).uppercase());
      avatar->get_style_context()->add_class("user-avatar");
      box->pack_start(*avatar, Gtk::PACK_SHRINK);
      if (record.hasBadge) {
        auto* marker = Gtk::make_managed<Gtk::Label>();
        marker->set_name("smartLoginBadgeMarker");
        marker->get_style_context()->add_class("badge-marker");
        box->pack_start(*marker, Gtk::PACK_SHRINK);
      }
      auto* name = Gtk::make_managed<Gtk::Label>(display);
      // Ellipsis and the limit of 12 characters keep one long name from widening every column of
      // the homogeneous grid.
      name->set_ellipsize(Pango::ELLIPSIZE_END);
      name->set_max_width_chars(12);
      box->pack_start(*name, Gtk::PACK_SHRINK);
      tile->add(*box);
      // A button holding a box takes no name from its labels: the user's name is what a screen reader reads.
      tile->get_accessible()->set_name(display);
      // A long press asks to remove the user; the release that ends it is no tap.
      scope_.keep(tile->signal_button_press_event().connect(
          [this, record](GdkEventButton*) {
            // Clears what a long press may have left behind when its release fell outside the tile
            // and no click followed.
            longPressed_ = false;
            // Released after 200 ms, the timer is cancelled and the click is a tap. Held for 600
            // ms, the timer fires at 500, sets the flag and starts the removal, and the click that
            // follows only clears the flag.
            tilePress_ = scheduler_.after(kLongPress, [this, record] {
              longPressed_ = true;
              removeUser(record).detach();
            });
            return false;
          },
          false));
      scope_.keep(tile->signal_button_release_event().connect(
          [this](GdkEventButton*) {
            tilePress_.cancel();
            return false;
          },
          false));
      scope_.connect(tile->signal_clicked(), [this, record] {
        if (longPressed_) {
          longPressed_ = false;
          return;
        }
        onTileTapped(record);
      });
      tile->show_all();
      grid_->add(*tile);
      // From here tiles_ owns the button, while the grid merely displays it.
      tiles_.push_back({record, std::move(tile)});
    }
    // New tiles carry no style yet, and an unchanged selection would not trigger its own reaction.
    markSelected();
  }

  // Compares username and organization label together, so the same username in two organizations
  // marks just one tile. Without a selection every tile loses the class.
  void markSelected() {
    const auto& selected = deps_.store->selectedUser();
    for (auto& [record, tile] : tiles_) {
      const bool on =
          selected && selected->username == record.username && selected->organizationLabel == record.organizationLabel;
      if (on)
        tile->get_style_context()->add_class("selected");
      else
        tile->get_style_context()->remove_class("selected");
    }
  }

  // A pattern goes before a badge: a user with both gets the pattern screen. With a badge alone a
  // hint asks for it, and with neither the tap does nothing.
  void onTileTapped(const UserLoginRecord& record) {
    if (record.hasPattern) {
      deps_.store->setSelectedUser(record);
      openPatternEntry(record).detach();
    } else if (record.hasBadge) {
      host_.showSnackBar(ui::tr("auth.badge.insert_to_login"), ui::SnackBarKind::neutral);
    }
  }

  // Takes the record by value because the tile it came from can be rebuilt while the confirmation
  // is open. The token goes along as stillShown, so the removal can tell whether this view still
  // exists.
  base::async::Task<void> removeUser(UserLoginRecord record) {
    auto alive = scope_.token();
    UserRemovalDeps deps;
    deps.store = deps_.store;
    deps.session = deps_.session;
    deps.history = deps_.history;
    deps.reader = deps_.reader;
    deps.badgeServiceBusy = deps_.badgeServiceBusy;
    deps.stillShown = [alive] { return static_cast<bool>(alive); };
    // Named, not a temporary of the co_await expression (g++ 12 destroys such temporaries twice).
    auto removal = removeUserWithConfirmation(host_, std::move(record), std::move(deps));
    co_await removal;
  }

  // Opens the pattern screen over this dialog, on the view's own scheduler. A false result leaves
  // the dialog as it is, ready for another choice.
  base::async::Task<void> openPatternEntry(UserLoginRecord record) {
    auto alive = scope_.token();
    PatternLoginDeps deps;
    deps.store = deps_.store;
    deps.session = deps_.session;
    deps.history = deps_.history;
    deps.reader = deps_.reader;
    deps.badgeServiceBusy = deps_.badgeServiceBusy;
    deps.scheduler = &scheduler_;
    const bool ok = co_await showPatternLoginScreen(host_, record.username, record.organizationLabel, deps);
    if (!alive) co_return;
    if (ok) succeed();
  }

  // Signs a new user in, in a fixed order: check the credentials, offer the pattern set-up, log
  // in, then record the login. The offer comes before the login, while this dialog is still open.
  // The local password copy is wiped on each return after the credential check and right after the
  // login call.
  base::async::Task<void> handleNewUserLogin() {
    auto alive = scope_.token();
    SmartPatternLoginStore& s = *deps_.store;
    // The button is greyed out while loading, but Enter in the password field or on the on-screen
    // keyboard still gets here, so loading is tested again.
    if (s.isLoading() || !validate(true)) co_return;
    const std::string username = trimmed(username_->get_text());
    std::string password = trimmed(password_->get_text());
    // Six blanks pass the length check in validate() and are empty once trimmed; they stop here.
    if (username.empty() || password.empty()) co_return;
    // Replaces the raw text stored at each keystroke, so that the check runs on the same trimmed
    // values as the login below.
    s.setNewUsername(username);
    s.setNewPassword(password);
    const bool allowed = co_await s.loginWithCredentials();
    if (!alive || !allowed) {
      wipe(password);
      co_return;
    }
    // Her credentials are in: the on-screen keyboard would only cover what comes next (the pattern offer).
    VirtualKeyboardService::instance().hideKeyboard();
    if (deps_.offerPatternSetup) {
      co_await deps_.offerPatternSetup(host_, username, password);
      if (!alive) {
        wipe(password);
        co_return;
      }
    }
    logger().user("SmartPatternLoginDialog: Pattern setup done, now logging in...");
    co_await deps_.session->login(username, password, "*");
    wipe(password);
    if (!alive) co_return;
    logger().user(std::string("SmartPatternLoginDialog: Login completed, isLoggedIn=") +
                  (deps_.session->isLoggedIn() ? "true" : "false"));
    if (auto user = deps_.session->user(); user && deps_.session->isLoggedIn()) {
      // Read again at this point because the offer above may just have stored a pattern, and the
      // history flag should reflect it.
      auto pattern = co_await deps_.history->getStoredPattern(username);
      if (!alive) co_return;
      LoginHistoryFlags flags;
      flags.hasPassword = true;
      flags.hasPattern = pattern.has_value();
      co_await deps_.history->recordLogin(*user, flags);
      if (!alive) co_return;
      logger().user(std::string("SmartPatternLoginDialog: User recorded in loginHistory after login (hasPattern=") +
                    (flags.hasPattern ? "true" : "false") + ")");
    }
    succeed();
  }

  // Awaits one of the store's login tasks. On false the dialog stays open, and any error the store
  // sets appears through its reaction.
  base::async::Task<void> finishWith(base::async::Task<bool> login) {
    auto alive = scope_.token();
    const bool ok = co_await std::move(login);
    if (!alive) co_return;
    if (ok) succeed();
  }

  base::async::Task<void> handleBadgeInserted(std::string uid) {
    auto alive = scope_.token();
    // Set before the first suspension, so a second insertion during the login is dropped. It is
    // cleared only after the token test, because the member is gone if the view is.
    processingBadge_ = true;
    const BadgeLoginResult result =
        co_await loginWithBadge(*deps_.history, *deps_.session, std::move(uid), "SmartPatternLoginDialog: ");
    if (!alive) co_return;
    processingBadge_ = false;
    if (result == BadgeLoginResult::loggedIn) {
      succeed();
      co_return;
    }
    // An unregistered badge is an ordinary answer and shows as neutral; other failures show as
    // errors.
    host_.showSnackBar(ui::tr(badgeLoginMessageKey(result)),
                       result == BadgeLoginResult::notRegistered ? ui::SnackBarKind::neutral : ui::SnackBarKind::error);
  }

  void cancel() {
    // Calls a copy of the callback. It closes the dialog, which may destroy this view and
    // callbacks_ while the function is still running. succeed() does the same.
    if (auto cb = callbacks_.onCancel) cb();
  }
  void succeed() {
    if (auto cb = callbacks_.onLoginSuccess) cb();
  }

  ui::OverlayHost& host_;
  SmartLoginDialogDeps deps_;
  SmartLoginDialogCallbacks callbacks_;
  base::async::Scheduler& scheduler_;
  Gtk::FlowBox* grid_ = nullptr;
  Gtk::Entry* username_ = nullptr;
  Gtk::Entry* password_ = nullptr;
  Gtk::Label* usernameError_ = nullptr;
  Gtk::Label* passwordError_ = nullptr;
  bool touchedUser_ = false;
  bool touchedPassword_ = false;
  bool successScheduled_ = false;
  bool processingBadge_ = false;
  // Set by the long press timer; cleared by the next press or by the click that ends the long one.
  bool longPressed_ = false;
  // Owns the tile buttons, each beside the record it stands for, so that markSelected() can
  // compare without reading widget names.
  std::vector<std::pair<UserLoginRecord, std::unique_ptr<Gtk::Button>>> tiles_;
  base::async::TimerHandle adminClose_;
  base::async::TimerHandle emptyToForm_;
  base::async::TimerHandle tilePress_;
  base::async::Subscription badgeSubscription_;
  VirtualKeyboardSubmitToken keyboardSubmit_;
  ui::Scope scope_;  // last: reactions and connections go first
};

}  // namespace

std::unique_ptr<Gtk::Widget> makeSmartLoginView(ui::OverlayHost& host, SmartLoginDialogDeps deps,
                                                SmartLoginDialogCallbacks callbacks) {
  return std::make_unique<SmartLoginView>(host, std::move(deps), std::move(callbacks));
}

// Opens the view as a modal dialog and returns true only after a login. The callbacks share a
// handle that is empty until the builder assigns it, and both close the dialog with a bool.
base::async::Task<bool> showSmartLoginDialog(ui::OverlayHost& host, SmartLoginDialogDeps deps) {
  auto handle = std::make_shared<ui::DialogHandle>();
  SmartLoginDialogCallbacks callbacks;
  callbacks.onLoginSuccess = [handle] { handle->close(true); };
  callbacks.onCancel = [handle] { handle->close(false); };
  ui::DialogOptions options;
  options.width = 600;
  // Named, not a temporary of the co_await expression (g++ 12 destroys such temporaries twice).
  ui::DialogBuilder build = [handle, deps, callbacks, &host](ui::DialogHandle h) -> std::unique_ptr<Gtk::Widget> {
    *handle = h;
    return makeDialogScroller(makeSmartLoginView(host, deps, callbacks), host.get_allocated_height());
  };
  std::any result = co_await host.openDialog(std::move(build), std::move(options));
  // A dialog closed in another way carries no bool; the cast then gives null and the result is
  // false.
  const bool* ok = std::any_cast<bool>(&result);
  co_return ok&&* ok;
}

}  // namespace ulvi
