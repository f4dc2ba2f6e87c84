/*
 * Builds the kiosk set-up login page as one scrolled GTK window and ties it to a
 * KioskSetupLoginStore. The constructor lays out the widgets, binds them to the store, starts the
 * store and lastly takes the on-screen keyboard's submit key. State flows from the store into the
 * widgets through reactions held by a Scope: errors, loading, password visibility and the network.
 * Input flows back as calls on the store; the connect button, both fields' submit callbacks and
 * the on-screen key all end in the same login().
 */
#include "tevra/presentation/features/home/admin_invitation_screen.h"

#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/spinner.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "tevra/presentation/features/home/home_texts.h"
#include "tevra/presentation/features/home/store/kiosk_setup_login_store.h"
#include "ulvi_common/presentation/ui/bind.h"
#include "ulvi_common/presentation/ui/cached_svg_icons.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/presentation/ui/ui_kit.h"
#include "ulvi_common/presentation/widgets/karvo_text_form_field.h"
#include "ulvi_common/presentation/widgets/virtual_keyboard/virtual_keyboard_service.h"
#include "ulvi_common/presentation/widgets/virtual_keyboard_text_field.h"

namespace tevra::home {

namespace {

// `cls` may be null for a label without a style class; the check keeps a null pointer from being
// turned into a class name.
Gtk::Label* text(std::string_view key, const std::string& value, const char* cls) {
  auto* label = ui::named<Gtk::Label>(key, value);
  label->set_line_wrap(true);
  label->set_xalign(0);
  if (cls) label->get_style_context()->add_class(cls);
  return label;
}

// The image is managed, so the container it is packed into owns it and callers need not keep the
// pointer.
Gtk::Image* svg(const char* asset, int size, std::optional<std::uint32_t> color = std::nullopt) {
  return Gtk::make_managed<Gtk::Image>(ui::CachedSvgIcons::instance().pixbuf(asset, size, color));
}

// An error key's text under a field, hidden while there is none.
void bindFieldError(ui::Scope& scope, Gtk::Label& label, std::function<std::optional<std::string>()> error) {
  // Without this, a show_all() on a parent would reveal the label although there is no error.
  label.set_no_show_all(true);
  scope.react(std::move(error), [&label](const std::optional<std::string>& key) {
    label.set_visible(key.has_value());
    // With no key the text is emptied as well as hidden, so an old message cannot come back with
    // the label.
    label.set_text(key ? ui::tr(*key) : std::string());
  });
}

// The widget pointers below are borrowed: the widgets belong to the containers they are packed
// into. form() fills them, so it has to run before bindState(), which dereferences them.
class AdminInvitationScreen final : public Gtk::ScrolledWindow {
 public:
  AdminInvitationScreen(std::shared_ptr<KioskSetupLoginStore> store, AdminInvitationOptions options)
      : store_(std::move(store)), options_(std::move(options)) {
    set_name("adminInvitationScreen");
    get_style_context()->add_class("home-setup-page");
    // No horizontal scrolling, so the window has to be as wide as the column; a vertical bar
    // appears only when the column is taller than the window.
    set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
    column->set_halign(Gtk::ALIGN_CENTER);
    column->set_valign(Gtk::ALIGN_CENTER);
    // Asks for at least 400 in width; -1 leaves the height to the content.
    column->set_size_request(400, -1);
    column->set_margin_top(32);
    column->set_margin_bottom(32);
    column->pack_start(*logo(true), Gtk::PACK_SHRINK);
    column->pack_start(*text("adminInvitationTitle", ui::tr("tevra.kiosk.configuration_required"), "screen-title"),
                       Gtk::PACK_SHRINK);
    column->pack_start(*text("adminInvitationDescription", ui::tr("tevra.kiosk.configuration_description"), nullptr),
                       Gtk::PACK_SHRINK);
    column->pack_start(*form(), Gtk::PACK_SHRINK);
    column->pack_start(*information(), Gtk::PACK_SHRINK);
    column->pack_start(*ui::copyrightFooter("adminInvitationFooter"), Gtk::PACK_SHRINK);
    add(*column);
    // Comes before bindState(), which marks the error labels, the error box and the spinner as
    // no-show-all. Here the whole tree becomes visible, the error box's children included;
    // afterwards a show_all() would pass over the marked widgets.
    show_all();
    bindState();
    // Started after the bindings are in place, so that what the start changes in the store finds
    // its reactions already set up.
    store_->start();
    // The on-screen keyboard's submit key logs in, as the button does, for as long as this screen lives.
    submit_ = ulvi::VirtualKeyboardService::instance().setOnSubmit([this] { login(); });
  }

 private:
  // Builds the login card from top to bottom and returns it for the constructor to pack. Texts
  // that depend on the store are left empty here and filled in by the reactions of bindState().
  Gtk::Widget* form() {
    auto* card = ui::named<Gtk::Box>("adminInvitationForm", Gtk::ORIENTATION_VERTICAL, 12);
    card->get_style_context()->add_class("home-card");
    card->pack_start(*text("adminInvitationLoginTitle", ui::tr("tevra.kiosk.login"), "section-title"),
                     Gtk::PACK_SHRINK);
    card->pack_start(*text("adminInvitationLoginDescription", ui::tr("tevra.kiosk.login_description"), "dim-label"),
                     Gtk::PACK_SHRINK);

    auto* emailLabel = text("adminInvitationEmailLabel", ui::tr("tevra.kiosk.email"), nullptr);
    card->pack_start(*emailLabel, Gtk::PACK_SHRINK);
    ulvi::KarvoTextFormFieldOptions emailOptions;
    emailOptions.onSubmit = [this] { login(); };
    email_ = ulvi::karvoTextFormField("adminInvitationEmail", std::move(emailOptions));
    email_->set_placeholder_text(ui::tr("tevra.kiosk.email_hint"));
    // Only a hint to input methods about the text to expect: it neither filters nor checks the
    // address. A complaint about it arrives through the store's emailError().
    email_->set_input_purpose(Gtk::INPUT_PURPOSE_EMAIL);
    email_->set_icon_from_icon_name("avatar-default-symbolic", Gtk::ENTRY_ICON_PRIMARY);
    // The fields are named by the labels above them, for a screen reader as for a person.
    emailLabel->set_mnemonic_widget(*email_);
    email_->get_accessible()->set_name(ui::tr("tevra.kiosk.email"));
    card->pack_start(*email_, Gtk::PACK_SHRINK);
    emailError_ = text("adminInvitationEmailError", "", "error");
    card->pack_start(*emailError_, Gtk::PACK_SHRINK);

    auto* passwordLabel = text("adminInvitationPasswordLabel", ui::tr("tevra.kiosk.password"), nullptr);
    card->pack_start(*passwordLabel, Gtk::PACK_SHRINK);
    auto* passwordRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
    ulvi::VirtualKeyboardTextFieldOptions passwordOptions;
    passwordOptions.onSubmit = [this] { login(); };
    password_ = Gtk::make_managed<ulvi::VirtualKeyboardTextField>(std::move(passwordOptions));
    password_->set_name("adminInvitationPassword");
    password_->set_placeholder_text(ui::tr("tevra.kiosk.password_hint"));
    // Drawn in place of each character only while the entry's visibility is off; the
    // showPassword() reaction switches that.
    password_->set_invisible_char(U'•');
    password_->set_icon_from_pixbuf(ui::CachedSvgIcons::instance().pixbuf("assets/icons/v2/lock_icon.svg", 16),
                                    Gtk::ENTRY_ICON_PRIMARY);
    passwordLabel->set_mnemonic_widget(*password_);
    password_->get_accessible()->set_name(ui::tr("tevra.kiosk.password"));
    passwordRow->pack_start(*password_, Gtk::PACK_EXPAND_WIDGET);
    // Has no picture yet: the showPassword() reaction sets the icon together with the password's
    // visibility.
    eye_ = ui::named<Gtk::Button>("adminInvitationShowPassword");
    eye_->set_can_focus(false);  // skipped by focus traversal
    eye_->set_relief(Gtk::RELIEF_NONE);
    passwordRow->pack_start(*eye_, Gtk::PACK_SHRINK);
    card->pack_start(*passwordRow, Gtk::PACK_SHRINK);
    passwordError_ = text("adminInvitationPasswordError", "", "error");
    card->pack_start(*passwordError_, Gtk::PACK_SHRINK);

    // For an error of the login as a whole, apart from the two labels that belong to a single
    // field.
    errorBox_ = ui::named<Gtk::Box>("adminInvitationErrorBox", Gtk::ORIENTATION_HORIZONTAL, 8);
    errorBox_->get_style_context()->add_class("home-error-box");
    errorBox_->pack_start(*svg("assets/icons/v2/error-outline.svg", 20), Gtk::PACK_SHRINK);
    errorText_ = text("adminInvitationErrorText", "", nullptr);
    errorBox_->pack_start(*errorText_, Gtk::PACK_EXPAND_WIDGET);
    card->pack_start(*errorBox_, Gtk::PACK_SHRINK);

    connect_ = ui::named<Gtk::Button>("adminInvitationConnect");
    connect_->get_style_context()->add_class("suggested-action");
    // Label and spinner share the button's content box so that one can take the other's place
    // while the store is loading.
    auto* connectContent = Gtk::make_managed<Gtk::Box>();
    connectContent->set_halign(Gtk::ALIGN_CENTER);
    connectLabel_ = Gtk::make_managed<Gtk::Label>(ui::tr("tevra.kiosk.connect"));
    connectSpinner_ = ui::named<Gtk::Spinner>("adminInvitationConnectProgress");
    connectContent->pack_start(*connectLabel_, Gtk::PACK_SHRINK);
    connectContent->pack_start(*connectSpinner_, Gtk::PACK_SHRINK);
    connect_->add(*connectContent);
    card->pack_start(*connect_, Gtk::PACK_SHRINK);

    network_ = ui::named<Gtk::Button>("adminInvitationNetwork");
    network_->get_style_context()->add_class("home-network-button");
    auto* networkContent = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    networkContent->set_halign(Gtk::ALIGN_CENTER);
    // Icon and label start out blank; the networkConnected() reaction supplies both.
    networkIcon_ = Gtk::make_managed<Gtk::Image>();
    networkLabel_ = ui::named<Gtk::Label>("adminInvitationNetworkLabel");
    networkContent->pack_start(*networkIcon_, Gtk::PACK_SHRINK);
    networkContent->pack_start(*networkLabel_, Gtk::PACK_SHRINK);
    network_->add(*networkContent);
    card->pack_start(*network_, Gtk::PACK_SHRINK);
    return card;
  }

  // Fixed content with no reaction behind it, which is why no pointer to its widgets is kept.
  Gtk::Widget* information() {
    auto* box = ui::named<Gtk::Box>("adminInvitationInformation", Gtk::ORIENTATION_HORIZONTAL, 12);
    box->get_style_context()->add_class("home-info-box");
    box->pack_start(*svg("assets/icons/v2/info-outline.svg", 24, 0xFFFFFFFF), Gtk::PACK_SHRINK);
    auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    texts->pack_start(*text("adminInvitationInformationTitle", ui::tr("tevra.kiosk.information"), "section-title"),
                      Gtk::PACK_SHRINK);
    texts->pack_start(*text("adminInvitationInformationText", ui::tr("tevra.kiosk.information_description"), nullptr),
                      Gtk::PACK_SHRINK);
    box->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
    return box;
  }

  // In each reaction the first function reads the store and the second applies the value it
  // returned to the widgets. The readers hold a plain reference to the store, which store_ keeps
  // alive for them.
  void bindState() {
    KioskSetupLoginStore& s = *store_;
    bindFieldError(scope_, *emailError_, [&s] { return s.emailError(); });
    bindFieldError(scope_, *passwordError_, [&s] { return s.passwordError(); });
    errorBox_->set_no_show_all(true);
    // Key and detail are watched as one pair, so a new detail under the same key also rewrites the
    // message.
    scope_.react([&s] { return std::make_pair(s.errorKey(), s.errorDetail()); },
                 [this](const std::pair<std::optional<std::string>, std::string>& error) {
                   errorBox_->set_visible(error.first.has_value());
                   // Without an error the box is just hidden; its label keeps the previous text,
                   // which the next error overwrites.
                   if (!error.first) return;
                   std::string message = ui::tr(*error.first);
                   // A key reading "Login failed" with the detail "timeout" gives "Login failed:
                   // timeout"; an empty detail adds no colon.
                   if (!error.second.empty()) message += ": " + error.second;
                   errorText_->set_text(message);
                   errorBox_->show_all();
                 });
    // The icon shows the present state, not what a click would do: "view-reveal-symbolic" while
    // the password can be read.
    scope_.react([&s] { return s.showPassword(); },
                 [this](bool shown) {
                   password_->set_visibility(shown);
                   eye_->set_image_from_icon_name(shown ? "view-reveal-symbolic" : "view-conceal-symbolic");
                 });
    connectSpinner_->set_no_show_all(true);
    // While the store is loading, neither button takes clicks, so a second click cannot start
    // another login or open the network configuration halfway through.
    scope_.react([&s] { return s.isLoading(); },
                 [this](bool loading) {
                   connect_->set_sensitive(!loading);
                   network_->set_sensitive(!loading);
                   connectLabel_->set_visible(!loading);
                   connectSpinner_->set_visible(loading);
                   // Started and stopped along with its visibility, so that no animation runs in a
                   // hidden spinner.
                   if (loading) {
                     connectSpinner_->start();
                   } else {
                     connectSpinner_->stop();
                   }
                 });
    scope_.react([&s] { return s.networkConnected(); },
                 [this](bool connected) {
                   networkIcon_->set_from_icon_name(
                       connected ? "network-wireless-symbolic" : "network-wireless-offline-symbolic",
                       Gtk::ICON_SIZE_BUTTON);
                   networkLabel_->set_text(
                       ui::tr(connected ? "tevra.kiosk.network_settings" : "tevra.kiosk.no_network_configure"));
                 });
    // "offline" is the inverse of networkConnected(), while "blinking" follows a flag of its own
    // in the store, so the button can carry either class, both or neither.
    ui::bindClass(scope_, *network_, "offline", [&s] { return !s.networkConnected(); });
    ui::bindClass(scope_, *network_, "blinking", [&s] { return s.blinking(); });
    // The click handlers are connected through the same scope as the reactions, since they capture
    // `this` too.
    scope_.connect(eye_->signal_clicked(), [this] { store_->toggleShowPassword(); });
    scope_.connect(connect_->signal_clicked(), [this] { login(); });
    scope_.connect(network_->signal_clicked(), [this] {
      // Tested at the click because calling an empty std::function throws std::bad_function_call.
      if (options_.openNetworkConfig) options_.openNetworkConfig();
    });
  }

  // Reads both fields at the moment of the call and passes the text on as typed, empty or
  // untrimmed. The task is detached, so nothing here waits for its outcome: success, failure and
  // progress show only through the store's state.
  void login() { store_->login(email_->get_text(), password_->get_text()).detach(); }

  // Shared ownership keeps the store alive for the references that bindState() captures.
  std::shared_ptr<KioskSetupLoginStore> store_;
  AdminInvitationOptions options_;
  Gtk::Entry* email_ = nullptr;
  Gtk::Label* emailError_ = nullptr;
  Gtk::Entry* password_ = nullptr;
  Gtk::Label* passwordError_ = nullptr;
  Gtk::Button* eye_ = nullptr;
  Gtk::Box* errorBox_ = nullptr;
  Gtk::Label* errorText_ = nullptr;
  Gtk::Button* connect_ = nullptr;
  Gtk::Label* connectLabel_ = nullptr;
  Gtk::Spinner* connectSpinner_ = nullptr;
  Gtk::Button* network_ = nullptr;
  Gtk::Image* networkIcon_ = nullptr;
  Gtk::Label* networkLabel_ = nullptr;
  ulvi::VirtualKeyboardSubmitToken submit_;
  // Declared last so that it is destroyed first: the reactions end while store_ and the pointers
  // they use still exist, and before the base class takes down the widgets.
  ui::Scope scope_;
};

}  // namespace

// `store` must not be null, as the constructor binds to it and starts it at once. Returning the
// base type lets the screen's class stay private to this file.
std::unique_ptr<Gtk::Widget> makeAdminInvitationScreen(std::shared_ptr<KioskSetupLoginStore> store,
                                                       AdminInvitationOptions options) {
  return std::make_unique<AdminInvitationScreen>(std::move(store), std::move(options));
}

}  // namespace tevra::home
