#include "ulvi_common/presentation/login/widgets/pin_login_dialog.h"

#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/spinner.h>

#include <any>

#include "ulvi_common/presentation/login/store/pin_login_store.h"
#include "ulvi_common/presentation/login/widgets/pin_field.h"
#include "ulvi_common/presentation/ui/bind.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace ulvi {
namespace {

class PinLoginView final : public Gtk::Box {
 public:
  explicit PinLoginView(std::shared_ptr<PinLoginStore> store)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 16), store_(std::move(store)) {
    set_name("pinLoginDialog");
    get_style_context()->add_class("pin-dialog");
    set_size_request(400, -1);
    PinLoginStore& s = *store_;

    auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    header->get_style_context()->add_class("pin-dialog-header");
    header->pack_start(*ui::named<Gtk::Label>("pinLoginTitle", ui::tr("auth.pin.login.title")), Gtk::PACK_SHRINK);
    auto* subtitle = ui::named<Gtk::Label>(
        "pinLoginSubtitle", fillPlaceholders(ui::tr("auth.pin.login.subtitle"), {{"username", s.username()}}));
    // A longer sentence (French, Dutch) around a long address wraps inside the panel, the address too.
    subtitle->set_line_wrap(true);
    subtitle->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
    subtitle->set_max_width_chars(40);
    subtitle->set_justify(Gtk::JUSTIFY_CENTER);
    header->pack_start(*subtitle, Gtk::PACK_SHRINK);
    pack_start(*header, Gtk::PACK_SHRINK);

    field_ = pinField(
        scope_, "pinLoginField", [&s] { return s.pin(); }, [&s](const std::string& t) { return s.setText(t); });
    field_->get_accessible()->set_name(ui::tr("auth.pin.login.title"));
    pack_start(*field_, Gtk::PACK_SHRINK);
    pack_start(*pinDots(scope_, "pinLoginDots", [&s] { return s.pin().size(); }), Gtk::PACK_SHRINK);
    auto* error = ui::named<Gtk::Label>("pinLoginError");
    error->get_style_context()->add_class("error");
    error->set_line_wrap(true);
    error->set_no_show_all(true);
    pack_start(*error, Gtk::PACK_SHRINK);

    auto* validate = ui::named<Gtk::Button>("pinLoginValidateButton");
    validate->get_style_context()->add_class("suggested-action");
    auto* label = Gtk::make_managed<Gtk::Label>(ui::tr("auth.pin.login.validate"));
    auto* spinner = Gtk::make_managed<Gtk::Spinner>();
    auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
    content->set_halign(Gtk::ALIGN_CENTER);
    content->pack_start(*label, Gtk::PACK_SHRINK);
    content->pack_start(*spinner, Gtk::PACK_SHRINK);
    spinner->set_no_show_all(true);
    validate->add(*content);
    pack_start(*validate, Gtk::PACK_SHRINK);
    auto* usePassword =
        ui::named<Gtk::Button>("pinLoginUsePasswordButton", ui::tr("auth.pin.login.use_password_instead"));
    usePassword->set_relief(Gtk::RELIEF_NONE);
    pack_start(*usePassword, Gtk::PACK_SHRINK);
    show_all();

    scope_.connect(validate->signal_clicked(), [&s] { s.validate().detach(); });
    scope_.connect(field_->signal_activate(), [&s] { s.validate().detach(); });
    scope_.connect(usePassword->signal_clicked(), [&s] { s.cancel(); });
    ui::bind(scope_, validate->property_sensitive(), [&s] { return s.canValidate(); });
    ui::bind(scope_, usePassword->property_sensitive(), [&s] { return !s.isVerifying(); });
    scope_.react([&s] { return s.isVerifying(); },
                 [label, spinner](bool busy) {
                   label->set_visible(!busy);
                   spinner->set_visible(busy);
                   if (busy) {
                     spinner->start();
                   } else {
                     spinner->stop();
                   }
                 });
    ui::bindClass(scope_, *field_, "error", [&s] { return s.errorMessage().has_value(); });
    scope_.react([&s] { return s.errorMessage(); },
                 [error](const std::optional<PinMessage>& m) {
                   error->set_visible(m.has_value());
                   error->set_text(m ? messageText(*m) : std::string());
                 });
    scope_.react([&s] { return s.focusRequests(); },
                 [this](int n) {
                   if (n > 0) field_->grab_focus();
                 });
    field_->grab_focus();
  }

 private:
  std::shared_ptr<PinLoginStore> store_;
  Gtk::Entry* field_ = nullptr;
  ui::Scope scope_;  // last: reactions and connections go first
};

}  // namespace

std::unique_ptr<Gtk::Widget> makePinLoginView(std::shared_ptr<PinLoginStore> store) {
  return std::make_unique<PinLoginView>(std::move(store));
}

base::async::Task<std::optional<base::crypto::SecureString>> showPinLoginDialog(ui::OverlayHost& host,
                                                                                std::string username,
                                                                                LoginHistoryStore& history,
                                                                                PinAttemptLimiter& limiter) {
  auto handle = std::make_shared<ui::DialogHandle>();
  PinLoginCallbacks callbacks;
  callbacks.onPinValidated = [handle](const std::string& password) {
    handle->close(std::make_shared<base::crypto::SecureString>(password));
  };
  callbacks.onCancel = [handle] { handle->close(); };
  auto store =
      std::make_shared<PinLoginStore>(std::move(username), history, limiter, std::move(callbacks), host.scheduler());
  ui::DialogOptions options;
  options.width = 400;
  // Named, not a temporary of the co_await expression (g++ 12 destroys such temporaries twice).
  ui::DialogBuilder build = [handle, store](ui::DialogHandle h) {
    *handle = h;
    return makePinLoginView(store);
  };
  store.reset();
  std::any result = co_await host.openDialog(std::move(build), std::move(options));
  std::optional<base::crypto::SecureString> password;
  if (auto* held = std::any_cast<std::shared_ptr<base::crypto::SecureString>>(&result); held && *held)
    password = **held;
  co_return password;
}

}  // namespace ulvi
