/*
 * Builds a form field from a label, an optional icon, an entry, an error icon and a message, and
 * offers presets that fix some of its options. An edit goes from the entry to onEdited, which
 * updates the message, tells the caller and then judges the error icon again. Message and icon
 * have separate sources: the field's validator gives the message, the caller's isValid the icon.
 * Callers hold the field as a plain Gtk::Widget and reach its entry through fieldEntry.
 */
#include "tevra/presentation/features/admin/user/flexible_input_text_field.h"

#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/entry.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include <stdexcept>
#include <utility>

#include "ulvi_common/presentation/ui/cached_svg_icons.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/presentation/widgets/karvo_text_form_field.h"

namespace tevra::admin::user {
namespace {

constexpr int kIconSize = 20;

// Purposes and hints only advise input methods such as on-screen keyboards; they reject no text.
// The password purpose does not hide what is typed either, which is why obscureText is a separate
// option.
void setInputKind(Gtk::Entry& entry, FieldValidationType type) {
  switch (type) {
    case FieldValidationType::email:
      entry.set_input_purpose(Gtk::INPUT_PURPOSE_EMAIL);
      entry.set_input_hints(Gtk::INPUT_HINT_NO_SPELLCHECK);  // no corrections in an address
      break;
    case FieldValidationType::emailWithLength:
      entry.set_input_purpose(Gtk::INPUT_PURPOSE_EMAIL);
      break;
    case FieldValidationType::passwordWithBackendValidation:
      entry.set_input_purpose(Gtk::INPUT_PURPOSE_PASSWORD);
      break;
    case FieldValidationType::required:
    case FieldValidationType::none:
      entry.set_input_purpose(Gtk::INPUT_PURPOSE_FREE_FORM);
      break;
  }
}

class FlexibleInputTextField final : public Gtk::Box {
 public:
  // `options` has been moved from once the body runs, so everything below reads `options_`.
  FlexibleInputTextField(std::string_view key, FlexibleInputTextFieldOptions options)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 4), options_(std::move(options)) {
    const std::string k(key);
    set_name(k);
    get_style_context()->add_class("flexible-field");
    label_ = ui::named<Gtk::Label>(k + "Label", fieldLabelText(options_.label));
    label_->set_xalign(0);
    label_->get_style_context()->add_class("field-label");
    if (!options_.labelClass.empty()) label_->get_style_context()->add_class(options_.labelClass);
    pack_start(*label_, Gtk::PACK_SHRINK);

    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    row->get_style_context()->add_class("flexible-field-box");
    if (options_.iconAsset) {
      auto* icon =
          ui::named<Gtk::Image>(k + "Icon", ui::CachedSvgIcons::instance().pixbuf(*options_.iconAsset, kIconSize));
      row->pack_start(*icon, Gtk::PACK_SHRINK);
    }
    ulvi::KarvoTextFormFieldOptions field;
    const FieldValidationType type = options_.validationType;
    // Reads the callback through `this` on each validation; the entry is a child of this box, and
    // `options_` lives as long as the box.
    field.validator = [this, type](const std::string& text) {
      return validateField(type, text, options_.onValidityChanged);
    };
    field.onChanged = [this](const std::string& text) { onEdited(text); };
    field.nextFocus = options_.nextFocus;
    field.enabled = options_.enabled;
    field.obscureText = options_.obscureText;
    entry_ = ulvi::karvoTextFormField(k + "Entry", std::move(field));
    entry_->set_hexpand(true);
    // Enter in this field does not press the window's default button.
    entry_->set_activates_default(false);
    setInputKind(*entry_, type);
    entry_->get_accessible()->set_name(fieldLabelText(options_.label));
    label_->set_mnemonic_widget(*entry_);
    row->pack_start(*entry_, Gtk::PACK_EXPAND_WIDGET);
    errorIcon_ = ui::named<Gtk::Image>(
        k + "ErrorIcon", ui::CachedSvgIcons::instance().pixbuf("assets/icons/v2/error_icon.svg", kIconSize));
    // Keeps the show_all() below, or one on a parent, from revealing the icon; updateErrorIcon
    // alone decides whether it shows.
    errorIcon_->set_no_show_all(true);
    row->pack_start(*errorIcon_, Gtk::PACK_SHRINK);
    pack_start(*row, Gtk::PACK_SHRINK);

    error_ = ui::named<Gtk::Label>(k + "Error");
    error_->set_xalign(0);
    error_->set_line_wrap(true);
    error_->get_style_context()->add_class("field-error");
    // Like the error icon, the message stays hidden through show_all() until onEdited has an error
    // to show.
    error_->set_no_show_all(true);
    if (validates(type)) {
      // The message's line is kept while there is none: the fields below stay where the pointer aims.
      auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
      line->get_style_context()->add_class("field-message-line");
      line->pack_start(*error_, Gtk::PACK_SHRINK);
      pack_start(*line, Gtk::PACK_SHRINK);
    } else {
      // This type is never validated, so the label stays hidden and takes no room.
      pack_start(*error_, Gtk::PACK_SHRINK);
    }
    if (!options_.enabled) get_style_context()->add_class("disabled");

    // Filled before the reactions: the starting text is no user edit and validates nothing.
    seeding_ = true;
    entry_->set_text(options_.text);
    seeding_ = false;
    show_all();
    if (options_.isValid) {
      // The value passed to the reaction is ignored: updateErrorIcon asks isValid again and also
      // weighs the type and the text.
      scope_.react([this] { return options_.isValid(); }, [this](bool) { updateErrorIcon(); });
    } else {
      // Without isValid the field counts as valid, so the error icon never shows, even beside an
      // error message.
      updateErrorIcon();
    }
    scope_.connect(entry_->signal_focus_in_event(), [this](GdkEventFocus*) {
      setFloating(true);
      // False lets the event go on to the other focus handlers.
      return false;
    });
    scope_.connect(entry_->signal_focus_out_event(), [this](GdkEventFocus*) {
      setFloating(false);
      return false;
    });
  }

  Gtk::Entry& entry() { return *entry_; }

 private:
  // The order matters: the caller's onChanged may change what isValid reads, so the icon is
  // updated after it.
  void onEdited(const std::string& text) {
    // This also keeps the caller's onChanged from hearing of the starting text.
    if (seeding_) return;
    if (validates(options_.validationType)) {
      // An error is a translation key, none means the text passed. On a pass the label is hidden
      // and emptied, so no old message remains.
      const auto error = ulvi::validateTextFormField(*entry_);
      error_->set_visible(error.has_value());
      error_->set_text(error ? ui::tr(*error) : std::string());
    }
    if (options_.onChanged) options_.onChanged(text);
    updateErrorIcon();
  }

  // Needs a validated type, a failing isValid and some text. With isValid false, "a" shows the
  // icon and an empty entry does not, so an untouched field is not marked as wrong.
  void updateErrorIcon() {
    const bool valid = options_.isValid ? options_.isValid() : true;
    errorIcon_->set_visible(validates(options_.validationType) && !valid && !entry_->get_text().empty());
  }

  void setFloating(bool focused) {
    auto style = label_->get_style_context();
    // An empty class name means the label does not change with focus, as in simpleInputField.
    if (options_.floatingLabelClass.empty()) return;
    if (focused)
      style->add_class(options_.floatingLabelClass);
    else
      style->remove_class(options_.floatingLabelClass);
  }

  FlexibleInputTextFieldOptions options_;
  Gtk::Label* label_ = nullptr;
  Gtk::Entry* entry_ = nullptr;
  Gtk::Image* errorIcon_ = nullptr;
  Gtk::Label* error_ = nullptr;
  bool seeding_ = false;
  // Declared last and so destroyed first: its reaction and focus handlers use the members above.
  ui::Scope scope_;
};

}  // namespace

// A dot marks a translation key: "sotra.drawer.troubleshooting" is translated, "email" is returned
// as it stands. A literal label must therefore contain no dot.
std::string fieldLabelText(const std::string& label) {
  return label.find('.') != std::string::npos ? ui::tr(label) : label;
}

Gtk::Widget* flexibleInputTextField(std::string_view key, FlexibleInputTextFieldOptions options) {
  return Gtk::make_managed<FlexibleInputTextField>(key, std::move(options));
}

// `field` must be the very widget flexibleInputTextField or a preset returned; a parent, or the
// entry itself, throws.
Gtk::Entry& fieldEntry(Gtk::Widget& field) {
  auto* flexible = dynamic_cast<FlexibleInputTextField*>(&field);
  if (!flexible) throw std::invalid_argument("not a FlexibleInputTextField");
  return flexible->entry();
}

// Never null: a wrong widget throws, as in fieldEntry.
Gtk::Widget* fieldEntryWidget(Gtk::Widget& field) { return &fieldEntry(field); }

// Overwrites the caller's type, label, icon, enabled and obscureText. The field is read-only to
// the user, so its content is the caller's `text`; the remaining options pass through.
Gtk::Widget* emailInputFieldWithLengthValidation(std::string_view key, FlexibleInputTextFieldOptions options) {
  options.validationType = FieldValidationType::emailWithLength;
  options.label = "email";
  options.iconAsset = "assets/icons/v2/user_icon.svg";
  options.enabled = false;
  options.obscureText = false;
  return flexibleInputTextField(key, std::move(options));
}

// The widget name is fixed, so two of these fields in one window would share it. Any nextFocus the
// caller set is dropped.
Gtk::Widget* emailInputFieldNoIcon(FlexibleInputTextFieldOptions options) {
  options.validationType = FieldValidationType::email;
  options.label = "email";
  options.iconAsset.reset();
  options.enabled = true;
  options.obscureText = false;
  options.nextFocus = nullptr;
  return flexibleInputTextField("user_invite_dialog_email_field", std::move(options));
}

// Keeps the caller's label but drops its nextFocus, icon, enabled and obscureText settings.
Gtk::Widget* passwordInputFieldWithBackendValidation(std::string_view key, FlexibleInputTextFieldOptions options) {
  options.validationType = FieldValidationType::passwordWithBackendValidation;
  options.iconAsset = "assets/icons/v2/lock_icon.svg";
  options.enabled = true;
  options.obscureText = true;
  options.nextFocus = nullptr;
  return flexibleInputTextField(key, std::move(options));
}

// Clearing both classes leaves the label in the plain field style, focused or not; the validation
// type remains the caller's.
Gtk::Widget* simpleInputField(std::string_view key, FlexibleInputTextFieldOptions options) {
  options.labelClass.clear();
  options.floatingLabelClass.clear();
  return flexibleInputTextField(key, std::move(options));
}

// Changes nothing in the options: the caller supplies the validation type as well as the label
// classes.
Gtk::Widget* requiredInputFieldWithStyles(std::string_view key, FlexibleInputTextFieldOptions options) {
  return flexibleInputTextField(key, std::move(options));
}

}  // namespace tevra::admin::user
