#include "ulvi_common/presentation/login/widgets/login_text_fields.h"

#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include <memory>

#include "ulvi_common/domain/store/login/fields_validator_store.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/presentation/widgets/karvo_text_form_field.h"

namespace ulvi {
namespace {

using Rule = FieldsValidatorStore::Error (FieldsValidatorStore::*)(std::string_view);

LoginTextField makeField(ui::Scope& scope, std::string_view key, FieldsValidatorStore& validator,
                         LoginTextFieldOptions options, bool password) {
  LoginTextField field;
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  box->get_style_context()->add_class("login-field");
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  // Validation follows the person's input; the form's submit runs it too.
  auto validateNow = std::make_shared<std::function<bool()>>();
  KarvoTextFormFieldOptions o;
  if (password) {
    o.onSubmit = options.onSubmit;
  } else if (Gtk::Widget* next = options.nextFocus) {
    // The e-mail field's Enter moves on to the next field when it can take the focus, and submits only
    // when it cannot.
    o.onSubmit = [next, submit = options.onSubmit] {
      if (next->get_can_focus() && next->is_sensitive() && next->is_visible()) {
        next->grab_focus();
      } else if (submit) {
        submit();
      }
    };
  } else {
    o.onSubmit = options.onSubmit;
  }
  o.obscureText = password;
  o.onChanged = [validateNow, onChanged = options.onChanged](const std::string& text) {
    if (*validateNow) (*validateNow)();
    if (onChanged) onChanged(text);
  };
  Gtk::Entry* entry = karvoTextFormField(key, std::move(o));
  entry->set_placeholder_text(ui::tr(options.labelKey));
  // The placeholder is not the field's accessible name; a screen reader (or a test) finds it by its label.
  entry->get_accessible()->set_name(ui::tr(options.labelKey));
  entry->set_icon_from_icon_name(password ? "dialog-password-symbolic" : "avatar-default-symbolic",
                                 Gtk::ENTRY_ICON_PRIMARY);
  if (password) {
    entry->set_input_purpose(Gtk::INPUT_PURPOSE_PASSWORD);
    entry->set_activates_default(false);
  } else {
    entry->set_input_purpose(Gtk::INPUT_PURPOSE_EMAIL);
  }
  row->pack_start(*entry, Gtk::PACK_EXPAND_WIDGET);
  if (password) {
    auto* toggle = ui::named<Gtk::Button>(std::string(key) + "_visibility");
    toggle->set_relief(Gtk::RELIEF_NONE);
    toggle->set_can_focus(false);
    auto* eye = Gtk::make_managed<Gtk::Image>("view-conceal-symbolic", Gtk::ICON_SIZE_BUTTON);
    toggle->set_image(*eye);
    toggle->get_accessible()->set_name(ui::tr("auth.login.button.toggle_password"));
    scope.connect(toggle->signal_clicked(), [entry, eye] {
      const bool visible = !entry->get_visibility();
      entry->set_visibility(visible);
      eye->set_from_icon_name(visible ? "view-reveal-symbolic" : "view-conceal-symbolic", Gtk::ICON_SIZE_BUTTON);
    });
    row->pack_start(*toggle, Gtk::PACK_SHRINK);
  }
  box->pack_start(*row, Gtk::PACK_SHRINK);
  auto* message = ui::named<Gtk::Label>(std::string(key) + "_error");
  message->get_style_context()->add_class("error-text");
  message->get_style_context()->add_class("label-small");
  message->set_halign(Gtk::ALIGN_START);
  message->set_line_wrap(true);
  message->set_no_show_all(true);
  box->pack_start(*message, Gtk::PACK_SHRINK);

  const Rule rule =
      password ? &FieldsValidatorStore::validateLoginPasswordField : &FieldsValidatorStore::validateEmailField;
  *validateNow = [&validator, rule, entry, message] {
    const FieldsValidatorStore::Error error = (validator.*rule)(entry->get_text().raw());
    message->set_text(error ? loginFieldMessage(*error) : std::string());
    message->set_visible(error.has_value());
    return !error.has_value();
  };
  // The error mark behind the entry follows the validity the rules reported.
  scope.react([&validator, password] { return password ? validator.isPasswordValid() : validator.isEmailValid(); },
              [entry](bool valid) {
                if (valid) {
                  entry->unset_icon(Gtk::ENTRY_ICON_SECONDARY);
                } else {
                  entry->set_icon_from_icon_name("dialog-error-symbolic", Gtk::ENTRY_ICON_SECONDARY);
                }
              });
  field.widget = box;
  field.entry = entry;
  field.validate = [validateNow] { return (*validateNow)(); };
  return field;
}

}  // namespace

std::string loginFieldMessage(const std::string& key) {
  std::string text = ui::tr(key);
  if (key == FieldsValidatorStore::kFieldPasswordMinLength) {
    const auto at = text.find("{count}");
    if (at != std::string::npos) text.replace(at, 7, std::to_string(FieldsValidatorStore::kMinPasswordLength));
  }
  return text;
}

LoginTextField emailTextField(ui::Scope& scope, std::string_view key, FieldsValidatorStore& validator,
                              LoginTextFieldOptions options) {
  if (options.labelKey.empty()) options.labelKey = "auth.login.field.user_email";
  return makeField(scope, key, validator, std::move(options), false);
}

LoginTextField passwordTextField(ui::Scope& scope, std::string_view key, FieldsValidatorStore& validator,
                                 LoginTextFieldOptions options) {
  if (options.labelKey.empty()) options.labelKey = "auth.login.field.user_password";
  return makeField(scope, key, validator, std::move(options), true);
}

}  // namespace ulvi
