/*
 * Builds the landing pages for accepting an invitation and for resetting a password, and wires the
 * services their stores call. Both pages share a frame with a centred column and a popup banner,
 * and each view owns its store. State flows one way: reactions copy store values into the widgets,
 * while clicks and submits call the store. A submit copies the field texts, awaits the store and
 * then shows the returned errors under the fields. Each constructor creates its widgets first,
 * then its reactions, and calls the store's open() at the end. Scopes are declared last in their
 * classes so that callbacks stop before the things they use are destroyed.
 */
#include "tevra/presentation/features/sessions/landing_pages.h"

#include <atkmm/object.h>
#include <glibmm/main.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/entry.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/spinner.h>

#include <array>
#include <utility>
#include <vector>

#include "ulvi_common/core/localization/language_store.h"
#include "ulvi_common/core/stores/popup_store.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/usecase/user/invitation_use_cases.h"
#include "ulvi_common/domain/usecase/user/reset_password_use_cases.h"
#include "ulvi_common/presentation/ui/cached_svg_icons.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tevra_popup.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/presentation/widgets/karvo_text_form_field.h"
#include "ulvi_common/services/tracking/event_tracking_mixin.h"

namespace tevra::presentation::features::sessions {

namespace {

using base::async::Task;

// Language codes with the translation keys of their names. The order is the row order in the
// selectors, and the refill in languageSelector pairs names with codes by index.
constexpr std::array<std::pair<const char*, const char*>, 3> kLanguages{{
    {"en", "common.language.english"},
    {"fr", "common.language.french"},
    {"nl", "common.language.dutch"},
}};

// A label showing `key` in the interface language, following its changes.
Gtk::Label* trLabel(ui::Scope& scope, const std::string& name, std::string key) {
  auto* label = ui::named<Gtk::Label>(name);
  // The key is captured by value because the reaction outlives this call.
  scope.react([key] { return ui::tr(key); }, [label](const std::string& text) { label->set_text(text); });
  return label;
}

// The page's frame: the content column centred in a scroller, the popup banner over the top right. The
// column is the whole width (less 24 on each side) below 600, half of it up to 1000 and 30 % beyond.
class LandingFrame : public Gtk::Overlay {
 protected:
  // The popup store is dereferenced below to build the banner, so `popups` must not be null.
  LandingFrame(const std::string& name, std::shared_ptr<ulvi::PopupStore> popups) : popups_(std::move(popups)) {
    set_name(name);
    get_style_context()->add_class("landing-page");
    auto* outer = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    // Empty strip above the scroller. The invitation page puts its language bar here; the reset
    // page leaves it empty.
    top_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    outer->pack_start(*top_, Gtk::PACK_SHRINK);
    auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
    scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    column_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    column_->set_halign(Gtk::ALIGN_CENTER);
    column_->get_style_context()->add_class("landing-column");
    scroller->add(*column_);
    outer->pack_start(*scroller, Gtk::PACK_EXPAND_WIDGET);
    add(*outer);
    // The banner belongs to popup_ and not to the overlay, so it lives until the frame's members
    // are destroyed. As an overlay child it floats over the page and takes no room from the
    // column.
    popup_ = ui::makeBoundTevraPopup(*popups_);
    popup_->set_halign(Gtk::ALIGN_END);
    popup_->set_valign(Gtk::ALIGN_START);
    popup_->set_margin_top(16);
    popup_->set_margin_end(16);
    add_overlay(*popup_);
    frameScope_.connect(signal_size_allocate(), [this](Gtk::Allocation& a) { fitColumn(a.get_width()); });
  }

  void addLogo() {
    auto* logo =
        Gtk::make_managed<Gtk::Image>(ui::CachedSvgIcons::instance().pixbuf("assets/images/v2/karvo_logo.svg", 48));
    logo->set_name("landingLogo");
    logo->set_margin_top(24);
    column_->pack_start(*logo, Gtk::PACK_SHRINK);
  }

  Gtk::Box* top_ = nullptr;
  Gtk::Box* column_ = nullptr;

 private:
  // Computes the column width for a page width, in whole pixels: 500 gives 452, 800 gives 400,
  // 1000 gives 500 and 1200 gives 360.
  void fitColumn(int width) {
    // Not the width classes: a window of exactly 1000 keeps the half-width column.
    const int wanted = width < 600 ? width - 48 : width <= 1000 ? width / 2 : width * 3 / 10;
    // A new size request leads to another allocation, which comes back here. Stopping on an
    // unchanged width ends that circle.
    if (wanted == columnWidth_) return;
    columnWidth_ = wanted;
    // Not inside this allocation: on the next turn.
    Glib::signal_idle().connect_once([column = column_, wanted, alive = frameScope_.token()] {
      // The page may be gone by the time the idle callback runs. The token tells, and `column` is
      // a bare pointer that must not be touched then.
      if (alive) column->set_size_request(wanted, -1);
    });
  }

  std::shared_ptr<ulvi::PopupStore> popups_;  // held here too: the banner goes after the page's store
  // Declared after popups_, so the banner is destroyed before the store it is bound to.
  std::unique_ptr<Gtk::Widget> popup_;
  int columnWidth_ = -1;
  // Declared last and so destroyed first: the size handler, which uses `this`, goes before the
  // other members.
  ui::Scope frameScope_;
};

// A labelled field with its error line under it.
struct FormField {
  Gtk::Entry* entry = nullptr;
  Gtk::Label* error = nullptr;
};

// Packs a caption, an entry and a hidden error line into `into` and returns bare pointers to the
// last two. The container owns the widgets, so the pointers are good only as long as it is.
// `onSubmit` may be left empty.
FormField formField(ui::Scope& scope, Gtk::Box& into, const std::string& key, const std::string& labelKey,
                    const char* icon, bool hidden, std::function<void()> onSubmit = {}) {
  auto* label = trLabel(scope, key + "Label", labelKey);
  label->set_xalign(0);
  into.pack_start(*label, Gtk::PACK_SHRINK);
  ulvi::KarvoTextFormFieldOptions options;
  options.obscureText = hidden;
  options.onSubmit = std::move(onSubmit);
  auto* entry = ulvi::karvoTextFormField(key, std::move(options));
  entry->set_icon_from_icon_name(icon, Gtk::ENTRY_ICON_PRIMARY);
  // The entry gets its caption as accessible name, since the visible caption is a separate label.
  // The reaction keeps it in the interface language.
  scope.react([labelKey] { return ui::tr(labelKey); },
              [entry](const std::string& text) { entry->get_accessible()->set_name(text); });
  into.pack_start(*entry, Gtk::PACK_SHRINK);
  auto* error = ui::named<Gtk::Label>(key + "Error");
  error->get_style_context()->add_class("error");
  error->set_xalign(0);
  // Keeps show_all() on the page from revealing an empty error line; showFieldError decides when
  // it appears.
  error->set_no_show_all(true);
  into.pack_start(*error, Gtk::PACK_SHRINK);
  return {entry, error};
}

// Turns an optional error key into text and passes an absent one through, so that "no error"
// survives the translation. The lookup happens once: an error already on screen keeps its language
// until the next submit.
std::optional<std::string> translated(const std::optional<std::string>& key) {
  if (!key) return std::nullopt;
  return ui::tr(*key);
}

// Shows or clears the error of one field. Absent text hides the line and removes the red style, so
// passing every result through here also wipes the errors of the previous attempt. Presence
// decides, not content: an empty string would still mark the field.
void showFieldError(const FormField& field, const std::optional<std::string>& text) {
  field.error->set_text(text.value_or(""));
  field.error->set_visible(text.has_value());
  auto style = field.entry->get_style_context();
  if (text) {
    style->add_class("error");
  } else {
    style->remove_class("error");
  }
}

// The full-width action button with its spinner while processing.
struct ActionButton {
  Gtk::Button* button = nullptr;
  Gtk::Label* label = nullptr;
  Gtk::Spinner* spinner = nullptr;
};

// Label and spinner share the button's content box, and setProcessing shows one or the other.
ActionButton actionButton(ui::Scope& scope, const std::string& key, const std::string& labelKey) {
  ActionButton out;
  out.button = ui::named<Gtk::Button>(key);
  out.button->get_style_context()->add_class("suggested-action");
  out.button->get_style_context()->add_class("landing-action");
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
  content->set_halign(Gtk::ALIGN_CENTER);
  out.label = trLabel(scope, key + "Label", labelKey);
  out.spinner = Gtk::make_managed<Gtk::Spinner>();
  // Without this, show_all() on the page would show the spinner next to the label before any
  // processing.
  out.spinner->set_no_show_all(true);
  content->pack_start(*out.label, Gtk::PACK_SHRINK);
  content->pack_start(*out.spinner, Gtk::PACK_SHRINK);
  out.button->add(*content);
  // Set on the button itself, so it keeps its accessible name while the label is hidden behind the
  // spinner.
  scope.react([labelKey] { return ui::tr(labelKey); },
              [b = out.button](const std::string& text) { b->get_accessible()->set_name(text); });
  return out;
}

// Swaps the label for the spinner and makes the button insensitive, so clicks do nothing until
// processing ends. The spinner's animation is switched along with its visibility and doesn't run
// while hidden.
void setProcessing(const ActionButton& action, bool processing) {
  action.button->set_sensitive(!processing);
  action.label->set_visible(!processing);
  action.spinner->set_visible(processing);
  action.spinner->property_active() = processing;
}

// Gives the common box style only. The colour class comes from the caller: the invitation page
// swaps info and error, and the reset page gives its refusal box the error class for good.
Gtk::Box* statusBox(const std::string& name) {
  auto* box = ui::named<Gtk::Box>(name, Gtk::ORIENTATION_HORIZONTAL, 8);
  box->get_style_context()->add_class("landing-status");
  return box;
}

// ---- invitation ----

class InvitationLandingPageView final : public LandingFrame {
 public:
  // The base class is initialized before the members, so popupStore() is read while `store` still
  // holds the object; the move into store_ comes after. `store` must not be null.
  explicit InvitationLandingPageView(std::unique_ptr<InvitationLandingStore> store)
      : LandingFrame("invitationLandingPage", store->popupStore()), store_(std::move(store)) {
    // The language bar.
    top_->set_halign(Gtk::ALIGN_END);
    top_->set_margin_top(8);
    top_->set_margin_end(16);
    auto* globe = Gtk::make_managed<Gtk::Image>();
    globe->set_from_icon_name("preferences-desktop-locale-symbolic", Gtk::ICON_SIZE_BUTTON);
    top_->pack_start(*globe, Gtk::PACK_SHRINK);
    // Two selectors show the same choice, one in the bar and one in the form. Both write to the
    // store and are set from it, so they stay equal without knowing each other.
    barLanguage_ = languageSelector("invitationLanguageBar");
    top_->pack_start(*barLanguage_, Gtk::PACK_SHRINK);

    addLogo();
    auto* title = trLabel(scope_, "invitationTitle", "tevra.sessions.invitation.welcome_title");
    title->get_style_context()->add_class("landing-title");
    title->set_line_wrap(true);
    column_->pack_start(*title, Gtk::PACK_SHRINK);
    auto* subtitle = trLabel(scope_, "invitationSubtitle", "tevra.sessions.invitation.welcome_subtitle");
    subtitle->set_line_wrap(true);
    subtitle->set_justify(Gtk::JUSTIFY_CENTER);
    subtitle->get_style_context()->add_class("dim-label");
    column_->pack_start(*subtitle, Gtk::PACK_SHRINK);

    status_ = statusBox("invitationStatus");
    statusText_ = ui::named<Gtk::Label>("invitationStatusText");
    statusText_->set_line_wrap(true);
    status_->pack_start(*statusText_, Gtk::PACK_EXPAND_WIDGET);
    column_->pack_start(*status_, Gtk::PACK_SHRINK);

    form_ = ui::named<Gtk::Box>("invitationForm", Gtk::ORIENTATION_VERTICAL, 4);
    firstName_ = formField(scope_, *form_, "invitationFirstName", "tevra.sessions.invitation.firstname_label",
                           "avatar-default-symbolic", false);
    lastName_ = formField(scope_, *form_, "invitationLastName", "tevra.sessions.invitation.lastname_label",
                          "avatar-default-symbolic", false);
    auto* languageLabel = trLabel(scope_, "invitationLanguageLabel", "tevra.sessions.invitation.language_label");
    languageLabel->set_xalign(0);
    form_->pack_start(*languageLabel, Gtk::PACK_SHRINK);
    formLanguage_ = languageSelector("invitationLanguageField");
    form_->pack_start(*formLanguage_, Gtk::PACK_SHRINK);
    languageError_ = ui::named<Gtk::Label>("invitationLanguageFieldError");
    languageError_->get_style_context()->add_class("error");
    languageError_->set_no_show_all(true);
    form_->pack_start(*languageError_, Gtk::PACK_SHRINK);
    password_ = formField(scope_, *form_, "invitationPassword", "tevra.sessions.invitation.password_label",
                          "dialog-password-symbolic", true);
    // Submitting from the last field runs the same path as the accept button.
    confirmation_ =
        formField(scope_, *form_, "invitationPasswordConfirm", "tevra.sessions.invitation.password_confirm_label",
                  "dialog-password-symbolic", true, [this] { onAccept().detach(); });
    accept_ = actionButton(scope_, "invitationAcceptButton", "tevra.sessions.invitation.accept_button");
    accept_.button->set_margin_top(12);
    scope_.connect(accept_.button->signal_clicked(), [this] { onAccept().detach(); });
    form_->pack_start(*accept_.button, Gtk::PACK_SHRINK);
    // Set before the page's show_all(), so the form stays hidden until the token proves valid
    // while the rest of the page appears.
    form_->set_no_show_all(true);
    column_->pack_start(*form_, Gtk::PACK_SHRINK);

    auto* bottom = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
    bottom->set_halign(Gtk::ALIGN_CENTER);
    bottom->pack_start(*trLabel(scope_, "invitationHaveAccount", "tevra.sessions.invitation.already_have_account"),
                       Gtk::PACK_SHRINK);
    auto* signIn = ui::named<Gtk::Button>("invitationSignIn");
    signIn->set_relief(Gtk::RELIEF_NONE);
    signIn->add(*trLabel(scope_, "invitationSignInLabel", "tevra.sessions.invitation.sign_in"));
    scope_.connect(signIn->signal_clicked(), [this] { store_->signIn(); });
    bottom->pack_start(*signIn, Gtk::PACK_SHRINK);
    column_->pack_start(*bottom, Gtk::PACK_SHRINK);
    show_all();

    // Status box and form exclude each other: the box is there while the token is being checked or
    // has failed, the form once it is valid.
    scope_.react([this] { return store_->tokenValid(); },
                 [this](bool valid) {
                   status_->set_visible(!valid);
                   if (valid) {
                     // show_all() does nothing on a widget that still carries the no-show-all
                     // flag, so the flag must be cleared first.
                     form_->set_no_show_all(false);
                     form_->show_all();
                     languageError_->hide();
                     // show_all() passes over the error lines and the spinner because of their own
                     // flags, but doesn't hide one that is already visible. The explicit hides
                     // make the form start without errors.
                     for (auto* f : {&firstName_, &lastName_, &password_, &confirmation_}) f->error->hide();
                     accept_.spinner->hide();
                   } else {
                     form_->hide();
                   }
                 });
    scope_.react(
        [this] {
          // Gives a pair of "is an error" and text. Without a message it is (false, the translated
          // checking text) in the info style; with the message "X" it is (true, "X") in the error
          // style. Store messages are shown as they come.
          const auto& error = store_->errorMessage();
          return std::make_pair(error.has_value(),
                                error ? *error : ui::tr("tevra.sessions.invitation.validating_token"));
        },
        [this](const std::pair<bool, std::string>& shown) {
          statusText_->set_text(shown.second);
          auto style = status_->get_style_context();
          // Takes off the opposite class first, so the box never carries both styles.
          style->remove_class(shown.first ? "landing-status-info" : "landing-status-error");
          style->add_class(shown.first ? "landing-status-error" : "landing-status-info");
        });
    scope_.react([this] { return store_->selectedLanguage(); },
                 [this](const std::string& code) {
                   for (auto* combo : {barLanguage_, formLanguage_}) {
                     // set_active_id() returns false for a code without a row and leaves the old
                     // row active. Clearing the selection avoids showing a language that isn't the
                     // chosen one.
                     if (!combo->set_active_id(code)) combo->set_active(-1);
                   }
                 });
    scope_.react([this] { return store_->processing(); }, [this](bool on) { setProcessing(accept_, on); });
    // Comes after the reactions, so what opening changes in the store reaches widgets that are
    // already bound.
    store_->open();
  }

 private:
  // Creates one language selector bound to the store. Its callbacks read store_, so it may be
  // called only once that member is set, which holds in the constructor's body.
  Gtk::ComboBoxText* languageSelector(const std::string& key) {
    auto* combo = ui::named<Gtk::ComboBoxText>(key);
    // The connection is shared with the refill reaction below, which has to block it for a moment.
    auto changed = std::make_shared<sigc::connection>(combo->signal_changed().connect([this, combo] {
      const std::string id = combo->get_active_id();
      // Keeps a programmatic change from echoing back. When the store moves to "fr" and the
      // selector follows, the id equals the store's value and nothing is called; a cleared
      // selection has an empty id and is ignored too.
      if (!id.empty() && id != store_->selectedLanguage()) store_->chooseLanguage(id);
    }));
    scope_.keep(*changed);
    // The names follow the interface language; refilling is no choice of the person's.
    scope_.react(
        [] {
          std::vector<std::string> names;
          for (const auto& entry : kLanguages) names.push_back(ui::tr(entry.second));
          return names;
        },
        [this, combo, changed](const std::vector<std::string>& names) {
          changed->block();
          combo->remove_all();
          for (std::size_t i = 0; i < kLanguages.size(); ++i) combo->append(kLanguages[i].first, names[i]);
          // remove_all() dropped the active row, so the selection is restored from the store while
          // the handler is still blocked.
          if (!combo->set_active_id(store_->selectedLanguage())) combo->set_active(-1);
          changed->unblock();
        });
    scope_.react([] { return ui::tr("tevra.sessions.invitation.language_label"); },
                 [combo](const std::string& text) { combo->get_accessible()->set_name(text); });
    return combo;
  }

  // Sends the form to the store and shows what comes back. The button click and the last field's
  // submit both start it detached, so it has to watch the page's lifetime itself.
  Task<void> onAccept() {
    // Taken before the await. The page can be destroyed while the store works, and after that
    // neither `this` nor the widgets may be used.
    auto alive = scope_.token();
    InvitationLandingStore::Form form{firstName_.entry->get_text(), lastName_.entry->get_text(),
                                      password_.entry->get_text(), confirmation_.entry->get_text()};
    auto accepting = store_->accept(std::move(form));
    const auto errors = co_await std::move(accepting);
    if (!alive) co_return;
    // All fields are updated on every attempt, so a corrected field loses its error even when
    // another one still fails. The store's errors are translation keys here.
    showFieldError(firstName_, translated(errors.firstName));
    showFieldError(lastName_, translated(errors.lastName));
    showFieldError(password_, translated(errors.password));
    showFieldError(confirmation_, translated(errors.confirmation));
    // The language field is a combo box and not an entry, so showFieldError doesn't fit and its
    // line is set by hand.
    languageError_->set_text(translated(errors.language).value_or(""));
    languageError_->set_visible(errors.language.has_value());
  }

  // Declared before scope_, so the store outlives the reactions that read it.
  std::unique_ptr<InvitationLandingStore> store_;
  Gtk::ComboBoxText* barLanguage_ = nullptr;
  Gtk::ComboBoxText* formLanguage_ = nullptr;
  Gtk::Box* status_ = nullptr;
  Gtk::Label* statusText_ = nullptr;
  Gtk::Box* form_ = nullptr;
  FormField firstName_, lastName_, password_, confirmation_;
  Gtk::Label* languageError_ = nullptr;
  ActionButton accept_;
  // Destroyed first, which ends the token and the callbacks holding `this` while the store and the
  // widget pointers are still there.
  ui::Scope scope_;  // last
};

// ---- password reset ----

class ResetPasswordLandingPageView final : public LandingFrame {
 public:
  // Lays out three alternatives in one column: checking, refused and the form. The validation
  // reaction below shows one of them at a time. As on the invitation page, the popup store is read
  // before `store` is moved, and `store` must not be null.
  explicit ResetPasswordLandingPageView(std::unique_ptr<ResetPasswordLandingStore> store)
      : LandingFrame("resetPasswordLandingPage", store->popupStore()), store_(std::move(store)) {
    checking_ = statusBox("resetChecking");
    auto* spinner = Gtk::make_managed<Gtk::Spinner>();
    spinner->property_active() = true;
    checking_->pack_start(*spinner, Gtk::PACK_SHRINK);
    checking_->pack_start(*trLabel(scope_, "resetCheckingText", "tevra.sessions.status.validating_token"),
                          Gtk::PACK_SHRINK);
    checking_->set_margin_top(48);
    column_->pack_start(*checking_, Gtk::PACK_SHRINK);

    refused_ = statusBox("resetRefused");
    refused_->get_style_context()->add_class("landing-status-error");
    refusedText_ = ui::named<Gtk::Label>("resetRefusedText");
    refusedText_->set_line_wrap(true);
    refused_->pack_start(*refusedText_, Gtk::PACK_EXPAND_WIDGET);
    refused_->set_margin_top(48);
    column_->pack_start(*refused_, Gtk::PACK_SHRINK);

    form_ = ui::named<Gtk::Box>("resetForm", Gtk::ORIENTATION_VERTICAL, 4);
    // The logo sits inside the form here, so it appears together with it and not during the check
    // or after a refusal.
    addLogoTo(*form_);
    auto* title = trLabel(scope_, "resetTitle", "auth.login.reset_password_title");
    title->get_style_context()->add_class("landing-title");
    form_->pack_start(*title, Gtk::PACK_SHRINK);
    auto* description = trLabel(scope_, "resetDescription", "auth.login.reset_password_description");
    description->set_line_wrap(true);
    description->get_style_context()->add_class("dim-label");
    form_->pack_start(*description, Gtk::PACK_SHRINK);
    password_ = literalField(*form_, "resetNewPassword", ui::tr("sessions.reset.new_password"), {});
    confirmation_ = literalField(*form_, "resetConfirmPassword", ui::tr("sessions.reset.confirm_password"),
                                 [this] { onReset().detach(); });
    // The icon only asks the store to toggle. The reaction on the store's flag then changes the
    // entry, so the field can't drift from the stored state. Each field has its own flag.
    revealIcon(password_.entry, [this] { store_->toggleNewPasswordRevealed(); });
    revealIcon(confirmation_.entry, [this] { store_->toggleConfirmationRevealed(); });
    resetButton_ = actionButton(scope_, "resetPasswordButton", "auth.login.reset_password_button");
    resetButton_.button->set_margin_top(12);
    scope_.connect(resetButton_.button->signal_clicked(), [this] { onReset().detach(); });
    form_->pack_start(*resetButton_.button, Gtk::PACK_SHRINK);
    auto* bottom = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
    bottom->set_halign(Gtk::ALIGN_CENTER);
    bottom->pack_start(*trLabel(scope_, "resetRemember", "auth.login.remember_password"), Gtk::PACK_SHRINK);
    auto* signIn = ui::named<Gtk::Button>("resetSignIn");
    signIn->set_relief(Gtk::RELIEF_NONE);
    signIn->add(*trLabel(scope_, "resetSignInLabel", "auth.login.button.sign_in"));
    scope_.connect(signIn->signal_clicked(), [this] { store_->signIn(); });
    bottom->pack_start(*signIn, Gtk::PACK_SHRINK);
    form_->pack_start(*bottom, Gtk::PACK_SHRINK);
    column_->pack_start(*form_, Gtk::PACK_SHRINK);
    show_all();
    // Set after the first show_all(), which has already made the boxes' children visible. From
    // here on a show_all() from outside can't bring back a box that the reaction has hidden.
    for (auto* w : std::initializer_list<Gtk::Widget*>{checking_, refused_, form_}) w->set_no_show_all(true);

    scope_.react(
        [this] {
          const auto& v = store_->validation();
          // Reduces the validation to a state and a text: 0 for no result yet, 1 for refused, 2
          // for valid. An invalid result with the message "X" gives (1, "X") and shows the refusal
          // box with that text; without a message the text is empty.
          return std::make_pair(v ? (v->isValid ? 2 : 1) : 0, v && v->errorMessage ? *v->errorMessage : std::string());
        },
        [this](const std::pair<int, std::string>& shown) {
          checking_->set_visible(shown.first == 0);
          refusedText_->set_text(shown.second);
          refused_->set_visible(shown.first == 1);
          if (shown.first == 2) {
            // The flag is lifted just for this call, since show_all() would otherwise skip the
            // form, and is put back at once.
            form_->set_no_show_all(false);
            form_->show_all();
            form_->set_no_show_all(true);
            // Starts the form without error lines and with the button's label in place of the
            // spinner.
            password_.error->hide();
            confirmation_.error->hide();
            resetButton_.spinner->hide();
          } else {
            form_->hide();
          }
        });
    scope_.react([this] { return store_->newPasswordRevealed(); }, [this](bool on) { reveal(password_.entry, on); });
    scope_.react([this] { return store_->confirmationRevealed(); },
                 [this](bool on) { reveal(confirmation_.entry, on); });
    scope_.react([this] { return store_->processing(); }, [this](bool on) { setProcessing(resetButton_, on); });
    // Last step, when the reactions on validation, reveal flags and processing are in place.
    store_->open();
  }

 private:
  void addLogoTo(Gtk::Box& box) {
    auto* logo =
        Gtk::make_managed<Gtk::Image>(ui::CachedSvgIcons::instance().pixbuf("assets/images/v2/karvo_logo.svg", 48));
    logo->set_name("landingLogo");
    logo->set_margin_top(24);
    box.pack_start(*logo, Gtk::PACK_SHRINK);
  }

  // Like formField, but takes finished text in place of a key: the caption and the accessible name
  // are set once and not bound to the interface language. The entry always starts obscured, and
  // the returned pointers belong to `into`.
  FormField literalField(Gtk::Box& into, const std::string& key, const std::string& label,
                         std::function<void()> onSubmit) {
    auto* caption = ui::named<Gtk::Label>(key + "Label", label);
    caption->set_xalign(0);
    into.pack_start(*caption, Gtk::PACK_SHRINK);
    ulvi::KarvoTextFormFieldOptions options;
    options.obscureText = true;
    options.onSubmit = std::move(onSubmit);
    auto* entry = ulvi::karvoTextFormField(key, std::move(options));
    entry->set_icon_from_icon_name("dialog-password-symbolic", Gtk::ENTRY_ICON_PRIMARY);
    entry->get_accessible()->set_name(label);
    into.pack_start(*entry, Gtk::PACK_SHRINK);
    auto* error = ui::named<Gtk::Label>(key + "Error");
    error->get_style_context()->add_class("error");
    error->set_xalign(0);
    error->set_no_show_all(true);
    into.pack_start(*error, Gtk::PACK_SHRINK);
    return {entry, error};
  }

  // The reveal button at the field's end: an icon, so the focus skips it from field to field.
  void revealIcon(Gtk::Entry* entry, std::function<void()> toggle) {
    scope_.connect(entry->signal_icon_press(),
                   [toggle = std::move(toggle)](Gtk::EntryIconPosition position, const GdkEventButton*) {
                     // The entry has two icons and both raise this signal. The lock at the start
                     // is decoration; only a press on the one at the end toggles.
                     if (position == Gtk::ENTRY_ICON_SECONDARY) toggle();
                   });
  }

  // Applies the store's flag to the entry: true shows the characters with the open eye, false
  // hides them with the crossed one. The first run also puts the icon there, as literalField sets
  // just the primary one.
  static void reveal(Gtk::Entry* entry, bool revealed) {
    entry->set_visibility(revealed);
    entry->set_icon_from_icon_name(revealed ? "view-reveal-symbolic" : "view-conceal-symbolic",
                                   Gtk::ENTRY_ICON_SECONDARY);
  }

  // Same course as onAccept on the invitation page, started by the button or by submitting the
  // confirmation field.
  Task<void> onReset() {
    auto alive = scope_.token();
    ResetPasswordLandingStore::Form form{password_.entry->get_text(), confirmation_.entry->get_text()};
    auto resetting = store_->reset(std::move(form));
    const auto errors = co_await std::move(resetting);
    // Checked before any widget is touched, since the page may have been destroyed during the
    // await.
    if (!alive) co_return;
    // These errors go on screen as the store returned them, without the key lookup of the
    // invitation page. An absent error clears its field.
    showFieldError(password_, errors.password);
    showFieldError(confirmation_, errors.confirmation);
  }

  std::unique_ptr<ResetPasswordLandingStore> store_;
  Gtk::Box* checking_ = nullptr;
  Gtk::Box* refused_ = nullptr;
  Gtk::Label* refusedText_ = nullptr;
  Gtk::Box* form_ = nullptr;
  FormField password_, confirmation_;
  ActionButton resetButton_;
  // Destroyed before the store and the widget pointers, which its reactions and click handlers use
  // through `this`.
  ui::Scope scope_;  // last
};

// Gives the stores a lookup function. It resolves the key at every call, so a text requested after
// a language change comes in the new language.
std::function<std::string(std::string_view)> translator() {
  return [](std::string_view key) { return ui::tr(key); };
}

}  // namespace

// The page takes over the store, and the caller owns the page. Opening happens in the constructor,
// so the store's work starts here and not when the page is first shown.
std::unique_ptr<Gtk::Widget> makeInvitationLandingPage(std::unique_ptr<InvitationLandingStore> store) {
  return std::make_unique<InvitationLandingPageView>(std::move(store));
}

std::unique_ptr<Gtk::Widget> makeResetPasswordLandingPage(std::unique_ptr<ResetPasswordLandingStore> store) {
  return std::make_unique<ResetPasswordLandingPageView>(std::move(store));
}

// Collects the store's services from the locator. A use case that isn't registered is replaced by
// a new one, so check and accept are always set. The popup store has no such replacement and is
// passed on as found.
std::unique_ptr<InvitationLandingStore> makeInvitationLandingStore(ulvi::di::ServiceLocator& locator,
                                                                   std::optional<std::string> token,
                                                                   std::function<void(const std::string&)> navigate) {
  InvitationLandingStore::Services services;
  services.navigate = std::move(navigate);
  services.translate = translator();
  services.popups = locator.tryGet<ulvi::PopupStore>();
  auto check = locator.tryGet<ulvi::usecase::CheckInvitationUsecase>();
  if (!check) check = std::make_shared<ulvi::usecase::CheckInvitationUsecase>();
  // The shared pointer is captured by value, so the use case lives as long as the store's
  // function, even if the locator lets go of it.
  services.check = [check](ulvi::usecase::CheckInvitationParams p) { return check->execute(std::move(p)); };
  auto accept = locator.tryGet<ulvi::usecase::AcceptInvitationUsecase>();
  if (!accept) accept = std::make_shared<ulvi::usecase::AcceptInvitationUsecase>();
  services.accept = [accept](ulvi::usecase::AcceptInvitationParams p) { return accept->execute(std::move(p)); };
  // Without a registered language store changeLanguage stays an empty function; calling an empty
  // std::function throws, so it has to be tested first.
  if (auto languages = locator.tryGet<ulvi::LanguageStore>()) {
    services.changeLanguage = [languages](std::string code) { return languages->changeLanguage(std::move(code)); };
  }
  return std::make_unique<InvitationLandingStore>(std::move(token), std::move(services));
}

// Works like makeInvitationLandingStore, with the instance passed along beside the token and event
// tracking in place of the language change. Both optionals reach the store unchanged, including
// when they are empty.
std::unique_ptr<ResetPasswordLandingStore> makeResetPasswordLandingStore(
    ulvi::di::ServiceLocator& locator, std::optional<std::string> token, std::optional<std::string> instance,
    std::function<void(const std::string&)> navigate) {
  ResetPasswordLandingStore::Services services;
  services.navigate = std::move(navigate);
  services.translate = translator();
  services.popups = locator.tryGet<ulvi::PopupStore>();
  auto check = locator.tryGet<ulvi::usecase::CheckResetPasswordUsecase>();
  if (!check) check = std::make_shared<ulvi::usecase::CheckResetPasswordUsecase>();
  services.check = [check](ulvi::usecase::CheckResetPasswordParams p) { return check->execute(std::move(p)); };
  auto reset = locator.tryGet<ulvi::usecase::ResetPasswordExecUsecase>();
  if (!reset) reset = std::make_shared<ulvi::usecase::ResetPasswordExecUsecase>();
  services.reset = [reset](ulvi::usecase::ResetPasswordExecParams p) { return reset->execute(std::move(p)); };
  // One tracker is shared by the four functions below, so clicks and errors go to the same object
  // that `open` initialized and `close` disposes. It lives until the last of these functions is
  // gone.
  auto tracking = std::make_shared<ulvi::EventTrackingMixin>();
  services.tracking.open = [tracking](std::string screen) { tracking->initEventTracking(std::move(screen)); };
  services.tracking.close = [tracking] { tracking->dispose(); };
  services.tracking.buttonClick = [tracking](std::string button) { tracking->trackButtonClick(std::move(button)); };
  services.tracking.error = [tracking](std::string type, std::string message) {
    tracking->trackError(std::move(type), std::move(message));
  };
  return std::make_unique<ResetPasswordLandingStore>(std::move(token), std::move(instance), std::move(services));
}

}  // namespace tevra::presentation::features::sessions
