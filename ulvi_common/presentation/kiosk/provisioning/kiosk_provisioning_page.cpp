/*
 * Shows a spinner, login form, organization list or automatic offer, according to the store's
 * state, with an error box below. User input goes to the store, and reactions bring its state back
 * into the widgets. Provisioning runs as a detached coroutine; for the organization list, the
 * store also gets a callback that opens a confirm dialog. A label returned by the store starts the
 * success message and the delayed move to "/kiosk". These coroutines can outlive the page, so each
 * takes a token from the scope before waiting and tests it before using the page again.
 */
#include "ulvi_common/presentation/kiosk/provisioning/kiosk_provisioning_page.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/spinner.h>

#include <any>
#include <utility>

#include "base/async/scheduler.h"
#include "base/rx/batch.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/auth/interfaces/session_router_interface.h"
#include "ulvi_common/presentation/kiosk/provisioning/kiosk_organization_selection_view.h"
#include "ulvi_common/presentation/kiosk/provisioning/kiosk_provisioning_texts.h"
#include "ulvi_common/presentation/kiosk/provisioning/store/kiosk_provisioning_service.h"
#include "ulvi_common/presentation/kiosk/provisioning/store/kiosk_provisioning_session.h"
#include "ulvi_common/presentation/kiosk/provisioning/store/kiosk_provisioning_store.h"
#include "ulvi_common/presentation/ui/cached_svg_icons.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tevra_dialog_manager.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/presentation/widgets/karvo_text_form_field.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi {
namespace {

constexpr std::string_view kLogo = "assets/icons/v2/karvo_logo.svg";
constexpr int kFormWidth = 400;
constexpr base::async::Millis kLeaveDelay{2000};

enum class Shown { progress, login, selection, automatic };

// The 48-character limit caps the width the label asks for, so a long sentence wraps rather than
// widening the column.
Gtk::Label* text(const std::string& value, const char* cls = nullptr) {
  auto* label = Gtk::make_managed<Gtk::Label>(value);
  label->set_line_wrap(true);
  label->set_justify(Gtk::JUSTIFY_CENTER);
  label->set_max_width_chars(48);
  if (cls) label->get_style_context()->add_class(cls);
  return label;
}

// Starts without text: showFieldError fills and shows it when the store reports an error for that
// field.
Gtk::Label* fieldError(std::string_view key) {
  auto* label = ui::named<Gtk::Label>(key);
  label->set_xalign(0);
  label->get_style_context()->add_class("error");
  return label;
}

// The question before a move; true only on "Confirm".
std::unique_ptr<Gtk::Widget> confirmContent(ui::DialogHandle handle, const std::string& label) {
  // `handle` is copied into both click handlers, so each button can close the dialog after this
  // function has returned. The bool passed to close is the answer that confirm() waits for.
  auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
  box->get_style_context()->add_class("confirm-dialog");
  auto* title = ui::named<Gtk::Label>("kioskProvisioningConfirmTitle", ui::tr("kiosk.provisioning.confirm.title"));
  title->get_style_context()->add_class("title-large");
  auto* message = ui::named<Gtk::Label>("kioskProvisioningConfirmMessage",
                                        fillIn(ui::tr("kiosk.provisioning.confirm.text"), "label", label));
  message->set_line_wrap(true);
  message->set_max_width_chars(56);
  auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  buttons->set_halign(Gtk::ALIGN_END);
  auto* cancel = ui::named<Gtk::Button>("cancelButton", ui::tr("kiosk.provisioning.confirm.cancel"));
  auto* confirm = ui::named<Gtk::Button>("confirmButton", ui::tr("kiosk.provisioning.confirm.confirm"));
  confirm->get_style_context()->add_class("suggested-action");
  // The handle does nothing once the dialog closed, so the buttons need no scope.
  cancel->signal_clicked().connect([handle] { handle.close(false); });
  confirm->signal_clicked().connect([handle] { handle.close(true); });
  buttons->pack_start(*cancel, Gtk::PACK_SHRINK);
  buttons->pack_start(*confirm, Gtk::PACK_SHRINK);
  box->pack_start(*title, Gtk::PACK_SHRINK);
  box->pack_start(*message, Gtk::PACK_SHRINK);
  box->pack_end(*buttons, Gtk::PACK_SHRINK);
  return box;
}

class KioskProvisioningPage final : public Gtk::Box {
 public:
  KioskProvisioningPage(std::shared_ptr<KioskProvisioningStore> store, KioskProvisioningPageOptions options)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL), store_(std::move(store)), options_(std::move(options)) {
    set_name("kioskProvisioningPage");
    auto* bar = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
    bar->get_style_context()->add_class("top-bar");
    auto* title = ui::named<Gtk::Label>("kioskProvisioningTitle", ui::tr("kiosk.provisioning.title"));
    title->get_style_context()->add_class("screen-title");
    title->set_margin_top(12);
    title->set_margin_bottom(12);
    bar->set_center_widget(*title);
    pack_start(*bar, Gtk::PACK_SHRINK);

    auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
    scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
    column->set_halign(Gtk::ALIGN_CENTER);
    column->set_valign(Gtk::ALIGN_CENTER);
    column->set_border_width(24);
    column->set_size_request(kFormWidth, -1);
    scroll->add(*column);
    pack_start(*scroll, Gtk::PACK_EXPAND_WIDGET);

    progress_ = ui::named<Gtk::Spinner>("kioskProvisioningProgress");
    progress_->set_size_request(48, 48);
    column->pack_start(*progress_, Gtk::PACK_SHRINK);
    // Has to run before the hide list and the field reactions below, which use the entry and the
    // error labels it creates.
    login_ = buildLogin();
    column->pack_start(*login_, Gtk::PACK_SHRINK);
    selection_ = makeKioskOrganizationSelectionView(*store_, [this] { onProvision().detach(); });
    column->pack_start(*selection_, Gtk::PACK_SHRINK);
    automatic_ = buildAutomatic();
    column->pack_start(*automatic_, Gtk::PACK_SHRINK);

    errorBox_ = ui::named<Gtk::Box>("kioskProvisioningErrorBox", Gtk::ORIENTATION_VERTICAL, 8);
    errorBox_->get_style_context()->add_class("error-box");
    auto* error = ui::named<Gtk::Label>("kioskProvisioningError");
    error->set_line_wrap(true);
    error->get_style_context()->add_class("error");
    auto* retry = ui::named<Gtk::Button>("kioskProvisioningRetryButton", ui::tr("kiosk.provisioning.retry"));
    errorBox_->pack_start(*error, Gtk::PACK_SHRINK);
    errorBox_->pack_start(*retry, Gtk::PACK_SHRINK);
    column->pack_start(*errorBox_, Gtk::PACK_SHRINK);
    show_all();
    // The order matters: show_all first shows the children inside the sections, and no_show_all
    // then stops a later show_all of the page from revealing what the reactions hid. Set earlier,
    // it would also keep show_all out of those sections and leave their children hidden.
    for (Gtk::Widget* w : std::initializer_list<Gtk::Widget*>{progress_, login_, selection_.get(), automatic_,
                                                              errorBox_, retry, emailError_, passwordError_})
      w->set_no_show_all(true);

    scope_.connect(retry->signal_clicked(), [this] { store_->loadOrganizations().detach(); });
    scope_.react(
        [this] {
          // Loading is tested first, so the spinner replaces the other sections during a load even
          // after login. With loading false and adminLoggedIn true, the result is `selection` if
          // makerAdmin is true and `automatic` if it is false.
          if (store_->loading()) return Shown::progress;
          if (!store_->adminLoggedIn()) return Shown::login;
          return store_->makerAdmin() ? Shown::selection : Shown::automatic;
        },
        [this](Shown shown) {
          progress_->set_visible(shown == Shown::progress);
          if (shown == Shown::progress) {
            progress_->start();
          } else {
            progress_->stop();
          }
          login_->set_visible(shown == Shown::login);
          selection_->set_visible(shown == Shown::selection);
          automatic_->set_visible(shown == Shown::automatic);
        });
    scope_.react(
        [this]() -> std::optional<std::string> {
          // An earlier error stays hidden while a load runs, and shows again afterwards only if
          // the store still holds one.
          if (store_->loading() || !store_->error()) return std::nullopt;
          return provisioningText(*store_->error());
        },
        [this, error](const std::optional<std::string>& message) {
          errorBox_->set_visible(message.has_value());
          error->set_text(message.value_or(std::string()));
        });
    // Only a failed load offers the retry button; other errors fill the same box without it.
    scope_.react([this] { return store_->loadFailed(); }, [retry](bool failed) { retry->set_visible(failed); });
    scope_.react([this] { return store_->fieldErrors(); },
                 [this](const KioskProvisioningFieldErrors& errors) {
                   showFieldError(*emailError_, errors.email);
                   showFieldError(*passwordError_, errors.password);
                 });
    scope_.react([this] { return store_->passwordVisible(); },
                 [this](bool visible) {
                   password_->set_visibility(visible);
                   password_->set_icon_from_icon_name(visible ? "view-reveal-symbolic" : "view-conceal-symbolic",
                                                      Gtk::ENTRY_ICON_SECONDARY);
                 });
    // Name and organization are read as one pair, so a change to either refreshes all four widgets
    // that show them.
    scope_.react(
        [this] { return std::make_pair(store_->userName(), store_->userOrganization()); },
        [this](const std::pair<std::string, std::string>& who) {
          automaticUser_->set_text(who.first);
          automaticOrganization_->set_text(
              fillIn(ui::tr("kiosk.provisioning.automatic.organization"), "label", who.second));
          automaticText_->set_text(fillIn(ui::tr("kiosk.provisioning.automatic.text"), "label", who.second));
          automaticButton_->set_label(fillIn(ui::tr("kiosk.provisioning.automatic.button"), "label", who.second));
        });
    // Comes last: the reactions above already exist, so whatever open() changes in the store
    // reaches the widgets.
    store_->open();
  }

 private:
  // `key` is a translation key, not finished text. No value both hides the label and clears it, so
  // an old message cannot show up again.
  static void showFieldError(Gtk::Label& label, const std::optional<std::string>& key) {
    label.set_visible(key.has_value());
    label.set_text(key ? ui::tr(*key) : std::string());
  }

  Gtk::Box* buildLogin() {
    auto* box = ui::named<Gtk::Box>("kioskProvisioningLogin", Gtk::ORIENTATION_VERTICAL, 12);
    auto* logo = ui::named<Gtk::Image>("kioskProvisioningLogo");
    // Without the asset the image stays empty and the rest of the form is built as usual.
    if (ui::CachedSvgIcons::exists(kLogo))
      logo->set(ui::CachedSvgIcons::instance().pixbuf(kLogo, 120, 32, std::nullopt));
    box->pack_start(*logo, Gtk::PACK_SHRINK);
    box->pack_start(*text(ui::tr("kiosk.provisioning.title"), "title-large"), Gtk::PACK_SHRINK);
    box->pack_start(
        *text(ui::tr("kiosk.provisioning.login.intro") + "\n\n" + ui::tr("kiosk.provisioning.login.instruction")),
        Gtk::PACK_SHRINK);

    auto* login = ui::named<Gtk::Button>("kioskProvisioningLoginButton", ui::tr("kiosk.provisioning.login.button"));
    login->get_style_context()->add_class("suggested-action");
    KarvoTextFormFieldOptions email;
    email.onSubmit = [this] { onLogin(); };
    email_ = karvoTextFormField("kioskProvisioningEmailField", std::move(email));
    email_->set_placeholder_text(ui::tr("kiosk.provisioning.login.email"));
    email_->set_input_purpose(Gtk::INPUT_PURPOSE_EMAIL);
    email_->set_icon_from_icon_name("mail-unread-symbolic", Gtk::ENTRY_ICON_PRIMARY);
    emailError_ = fieldError("kioskProvisioningEmailError");
    KarvoTextFormFieldOptions password;
    password.obscureText = true;
    password.onSubmit = [this] { onLogin(); };
    password_ = karvoTextFormField("kioskProvisioningPasswordField", std::move(password));
    password_->set_placeholder_text(ui::tr("kiosk.provisioning.login.password"));
    password_->set_icon_from_icon_name("changes-prevent-symbolic", Gtk::ENTRY_ICON_PRIMARY);
    // The eye at the end of the field is a pointer target only: keyboard focus skips it.
    password_->set_icon_tooltip_text(ui::tr("kiosk.provisioning.login.show_password"), Gtk::ENTRY_ICON_SECONDARY);
    // The entry also has an icon at its start, and a click on that one arrives here too, so the
    // position is checked. The handler changes only the store; the passwordVisible reaction then
    // updates the entry and its icon.
    scope_.connect(password_->signal_icon_release(), [this](Gtk::EntryIconPosition position, const GdkEventButton*) {
      if (position == Gtk::ENTRY_ICON_SECONDARY) store_->togglePasswordVisible();
    });
    passwordError_ = fieldError("kioskProvisioningPasswordError");
    for (Gtk::Widget* w : std::initializer_list<Gtk::Widget*>{email_, emailError_, password_, passwordError_, login})
      box->pack_start(*w, Gtk::PACK_SHRINK);
    scope_.connect(login->signal_clicked(), [this] { onLogin(); });
    return box;
  }

  // Only lays the widgets out: the user, organization, text and button label stay empty until the
  // reaction on userName and userOrganization fills them.
  Gtk::Box* buildAutomatic() {
    auto* box = ui::named<Gtk::Box>("kioskProvisioningAutomatic", Gtk::ORIENTATION_VERTICAL, 12);
    auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    auto* icon = Gtk::make_managed<Gtk::Image>();
    icon->set_from_icon_name("avatar-default-symbolic", Gtk::ICON_SIZE_DIALOG);
    auto* who = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    who->pack_start(*text(ui::tr("kiosk.provisioning.automatic.connected"), "title-bold"), Gtk::PACK_SHRINK);
    automaticUser_ = ui::named<Gtk::Label>("kioskProvisioningAutomaticUser");
    automaticOrganization_ = ui::named<Gtk::Label>("kioskProvisioningAutomaticOrganization");
    who->pack_start(*automaticUser_, Gtk::PACK_SHRINK);
    who->pack_start(*automaticOrganization_, Gtk::PACK_SHRINK);
    header->pack_start(*icon, Gtk::PACK_SHRINK);
    header->pack_start(*who, Gtk::PACK_EXPAND_WIDGET);
    box->pack_start(*header, Gtk::PACK_SHRINK);
    auto* info = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    info->get_style_context()->add_class("info-box");
    info->pack_start(*text(ui::tr("kiosk.provisioning.automatic.title"), "title-bold"), Gtk::PACK_SHRINK);
    automaticText_ = ui::named<Gtk::Label>("kioskProvisioningAutomaticText");
    automaticText_->set_line_wrap(true);
    info->pack_start(*automaticText_, Gtk::PACK_SHRINK);
    box->pack_start(*info, Gtk::PACK_SHRINK);
    automaticButton_ = ui::named<Gtk::Button>("kioskProvisioningAutomaticButton");
    automaticButton_->get_style_context()->add_class("suggested-action");
    box->pack_start(*automaticButton_, Gtk::PACK_SHRINK);
    scope_.connect(automaticButton_->signal_clicked(), [this] { onProvisionAutomatically().detach(); });
    return box;
  }

  // The store keeps itself alive for the login; the page reads the outcome through its reactions.
  void onLogin() { store_->loginAsAdmin(email_->get_text(), password_->get_text()).detach(); }

  // A refusal in the form of a task. With it the callback in onProvision can stay a plain lambda:
  // as a coroutine it would read its captures from a closure that may be gone after a suspension.
  static base::async::Task<bool> declined() { co_return false; }

  // `label` is taken by value because the coroutine can outlast the caller's string; the dialog
  // builder keeps its own copy for the same reason.
  base::async::Task<bool> confirm(std::string label) {
    auto alive = scope_.token();
    // Without an overlay nobody can be asked, and returning false makes that count as a refusal
    // rather than as consent.
    auto* host = ui::OverlayHost::of(*this);
    if (!host) {
      Logger::instance().userError("KioskProvisioningPage: no overlay to ask for confirmation");
      co_return false;
    }
    ui::DialogOptions options;
    options.placement = DialogPlacement::centred;
    options.barrierLabel = "KioskProvisioningConfirm";
    // Named, not temporaries of the await: g++ 12 destroys those twice in a coroutine.
    ui::DialogBuilder build = [label](ui::DialogHandle h) { return confirmContent(h, label); };
    auto asking = host->openDialog(std::move(build), std::move(options));
    const std::any answer = co_await asking;
    // Only the answer is read after the await: the page may be gone.
    const bool* yes = std::any_cast<bool>(&answer);
    // Three cases end in false: the page has gone, the answer holds no bool and `yes` is null, or
    // Cancel stored false. The null test must come before the dereference. A stored true with the
    // page still there gives true.
    co_return alive&& yes&&* yes;
  }

  base::async::Task<void> onProvision() {
    auto alive = scope_.token();
    // The store may call this after the page has gone, so the token is tested before `this` is
    // used; a page that is gone counts as declined.
    KioskProvisioningStore::Confirm ask = [this, alive](std::string label) {
      if (!alive) return declined();
      return confirm(std::move(label));
    };
    auto provisioning = store_->provisionKiosk(std::move(ask));
    const auto moved = co_await provisioning;
    // The code below uses the page again, so the coroutine leaves here if the page went during the
    // wait; the provisioning call itself has already finished.
    if (!alive) co_return;
    if (moved) onMoved(*moved);
  }

  // This path passes no confirm callback, so the page asks nothing before the move.
  base::async::Task<void> onProvisionAutomatically() {
    auto alive = scope_.token();
    const auto moved = co_await store_->provisionKioskToCurrentOrganization();
    if (!alive) co_return;
    if (moved) onMoved(*moved);
  }

  // The success line, then "/kiosk" 2 s later while the page is still shown.
  void onMoved(const std::string& label) {
    if (auto* host = ui::OverlayHost::of(*this)) {
      // The snack bar is opened with the bare key, and its label is then overwritten with the
      // filled-in text, because the message names the organization.
      host->showSnackBar("kiosk.provisioning.success", ui::SnackBarKind::success);
      if (auto* bar = host->snackBar()) {
        // Relies on the bar being a Gtk::Bin with a label as its direct child; with another layout
        // a cast gives null and the first text stays.
        if (auto* container = dynamic_cast<Gtk::Bin*>(bar); container && container->get_child())
          if (auto* line = dynamic_cast<Gtk::Label*>(container->get_child()))
            line->set_text(fillIn(ui::tr("kiosk.provisioning.success"), "label", label));
      }
    }
    auto& scheduler = options_.scheduler ? *options_.scheduler : base::async::Scheduler::current();
    // The timer copies `navigate` instead of capturing the page. scope_ keeps the timer, so a page
    // destroyed within the 2000 ms takes it along and no navigation follows.
    scope_.keep(scheduler.after(kLeaveDelay, [navigate = options_.navigate] {
      if (navigate) navigate("/kiosk");
    }));
  }

  // Declared before selection_, whose view refers to the store: members are destroyed in reverse
  // order, so the view goes first.
  std::shared_ptr<KioskProvisioningStore> store_;
  KioskProvisioningPageOptions options_;
  Gtk::Spinner* progress_ = nullptr;
  Gtk::Box* login_ = nullptr;
  // Not managed, unlike the widgets held by raw pointers here, so the page itself must own it.
  std::unique_ptr<Gtk::Widget> selection_;
  Gtk::Box* automatic_ = nullptr;
  Gtk::Box* errorBox_ = nullptr;
  Gtk::Entry* email_ = nullptr;
  Gtk::Entry* password_ = nullptr;
  Gtk::Label* emailError_ = nullptr;
  Gtk::Label* passwordError_ = nullptr;
  Gtk::Label* automaticUser_ = nullptr;
  Gtk::Label* automaticOrganization_ = nullptr;
  Gtk::Label* automaticText_ = nullptr;
  Gtk::Button* automaticButton_ = nullptr;
  ui::Scope scope_;  // last: reactions, connections and the leave timer go first
};

}  // namespace

std::unique_ptr<Gtk::Widget> makeKioskProvisioningPage(std::shared_ptr<KioskProvisioningStore> store,
                                                       KioskProvisioningPageOptions options) {
  // Navigation supplied by the caller is kept. The default looks the router up when it is called,
  // not when the page is built, and does nothing if it finds none.
  if (!options.navigate) {
    options.navigate = [](const std::string& location) {
      if (auto router = di::ServiceLocator::current().tryGet<SessionRouterInterface>()) router->go(location);
    };
  }
  return std::make_unique<KioskProvisioningPage>(std::move(store), std::move(options));
}

std::unique_ptr<Gtk::Widget> makeKioskProvisioningPage() {
  auto& locator = di::ServiceLocator::current();
  // Must come before the locator.get below, which asks for the provisioning service.
  registerKioskProvisioningService(locator);
  auto store = std::make_shared<KioskProvisioningStore>(makeLocatorProvisioningSession(locator),
                                                        locator.get<KioskProvisioningService>());
  return makeKioskProvisioningPage(std::move(store));
}

}  // namespace ulvi
