/*
 * Builds the GTK side of the phone field: a country button, an entry, a state icon and one message
 * line, with the country picker as a dialog. A keystroke goes from the entry to the model, and
 * showState then redraws the icon, message and border from the model's answers. A pick runs
 * through the pickCountry coroutine, which updates the button first, then the model, then the
 * state. Text the model sets itself comes back through onTextSet, with writing_ keeping it from
 * being read as typing. The free functions at the end give callers a plain Gtk::Widget and find
 * the class again by a cast.
 */
#include "tevra/presentation/features/admin/notifications/component/phone_number_field/type_phone_field.h"

#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>
#include <gtkmm/window.h>
#include <unicode/locid.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "base/async/task.h"
#include "tevra/presentation/features/admin/notifications/component/phone_number_field/flag_images.h"
#include "tevra/presentation/features/admin/notifications/component/phone_number_field/model/countries.h"
#include "tevra/presentation/features/admin/notifications/component/phone_number_field/model/phone_field_model.h"
#include "ulvi_common/presentation/ui/cached_svg_icons.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tevra_dialog_manager.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/presentation/widgets/karvo_text_field.h"
#include "ulvi_common/utils/karvo_app.h"

namespace tevra::admin::notifications {
namespace {

constexpr std::uint32_t kNavy = 0xFF102444;
constexpr std::uint32_t kGreen = 0xFF2E7D32;
constexpr int kFlagWidth = 32;
// Country names stay English whatever language ui::tr gives, both in the picker's rows and in the
// accessible name of the country button.
constexpr const char* kPickerLanguage = "en";

// The picker: a search over the offered countries and their rows, sorted by the English name. A tap closes it
// with the country's code.
class CountryPickerDialog final : public Gtk::Box {
 public:
  // `selected` only marks a row; it does not scroll to it or narrow the list. The first fill()
  // runs with an empty search_.
  CountryPickerDialog(ui::DialogHandle handle, std::string selected, int width, int height, bool kiosk)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 20), handle_(std::move(handle)), selected_(std::move(selected)) {
    set_name("countryPicker");
    get_style_context()->add_class("country-picker");
    set_size_request(width, height);
    auto* label = Gtk::make_managed<Gtk::Label>(ui::tr("admin.search"));
    label->set_xalign(0);
    label->get_style_context()->add_class("field-label");
    ulvi::KarvoTextFieldOptions search;
    search.onChanged = [this](const std::string& text) {
      search_ = text;
      fill();
    };
    auto* field = ulvi::karvoTextField("countryPickerSearch", std::move(search), kiosk);
    field->set_placeholder_text(ui::tr("admin.search"));
    field->set_icon_from_pixbuf(ui::CachedSvgIcons::instance().pixbuf("assets/icons/v2/search.svg", 18, kNavy));
    field->get_accessible()->set_name(ui::tr("admin.search"));
    label->set_mnemonic_widget(*field);
    auto* top = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    top->pack_start(*label, Gtk::PACK_SHRINK);
    top->pack_start(*field, Gtk::PACK_SHRINK);
    pack_start(*top, Gtk::PACK_SHRINK);
    scroller_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    scroller_.add(list_);
    pack_start(scroller_, Gtk::PACK_EXPAND_WIDGET);
    fill();
    show_all();
  }

 private:
  // Rows are replaced only on a search edit, never from inside their own click.
  void fill() {
    // The rows are not managed widgets, so destroying them here also takes them out of list_; no
    // separate remove is needed.
    rows_.clear();
    const auto& offered = favouriteCountries();
    for (const auto& country : pickerCountries(offered, offered, search_, kPickerLanguage)) {
      // Dividers go into rows_ as well, so that clear() takes them away with the rows. Three
      // countries give five entries: row, divider, row, divider, row.
      if (!rows_.empty()) {
        auto divider = std::make_unique<Gtk::Separator>();
        list_.pack_start(*divider, Gtk::PACK_SHRINK);
        rows_.push_back(std::move(divider));
      }
      auto row = std::make_unique<Gtk::Button>();
      row->set_name("countryPickerRow:" + country.code);
      row->set_relief(Gtk::RELIEF_NONE);
      row->get_style_context()->add_class("country-row");
      if (country.code == selected_) row->get_style_context()->add_class("selected");
      auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
      line->pack_start(*Gtk::make_managed<Gtk::Image>(flagImage(country.code, kFlagWidth)), Gtk::PACK_SHRINK);
      auto* name = Gtk::make_managed<Gtk::Label>(country.localizedName(kPickerLanguage));
      name->set_xalign(0);
      name->set_ellipsize(Pango::ELLIPSIZE_END);
      line->pack_start(*name, Gtk::PACK_EXPAND_WIDGET);
      auto* dial = Gtk::make_managed<Gtk::Label>("+" + country.dialCode);
      dial->get_style_context()->add_class("country-dial-code");
      line->pack_end(*dial, Gtk::PACK_SHRINK);
      row->add(*line);
      row->get_accessible()->set_name(country.localizedName(kPickerLanguage));
      // The handle and the code are captured by value: `country` is a reference that ends with its
      // turn of the loop, while the click comes much later. The code is closed with as a
      // std::string, the type pickCountry casts the result to.
      row->signal_clicked().connect([handle = handle_, code = country.code] { handle.close(code); });
      // Packed before the move on the next line, since `row` is empty afterwards.
      list_.pack_start(*row, Gtk::PACK_SHRINK);
      rows_.push_back(std::move(row));
    }
    list_.show_all();
  }

  ui::DialogHandle handle_;
  std::string selected_;
  std::string search_;
  Gtk::ScrolledWindow scroller_;
  Gtk::Box list_{Gtk::ORIENTATION_VERTICAL, 0};
  // Owns the rows and dividers. Declared after list_, so they are destroyed while their container
  // still exists.
  std::vector<std::unique_ptr<Gtk::Widget>> rows_;
};

// Fills in the first occurrence only; a text without the placeholder comes back unchanged. "a
// {number} b" with the value "+32" becomes "a +32 b", so a translation may put the number
// anywhere.
std::string replaced(std::string text, std::string_view placeholder, const std::string& value) {
  const auto at = text.find(placeholder);
  if (at != std::string::npos) text.replace(at, placeholder.size(), value);
  return text;
}

// The country part of ICU's default locale: "BE" for nl_BE, an empty string for a plain nl. The
// model maps it through its own rules.
std::string localeCountry() { return icu::Locale::getDefault().getCountry(); }

// Holds no number or validity of its own: what it shows of them is read from the model in
// showState, which has to run after each call that may change the model.
class TypePhoneField final : public Gtk::Box {
 public:
  // The order matters. The entry's callback is connected before the model exists, which is why it
  // and showState test model_. The model comes next, then its text and country are shown, and
  // showState runs after show_all to settle which of the optional widgets are visible.
  TypePhoneField(std::string_view key, TypePhoneFieldOptions options, bool kiosk)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 4), key_(key), options_(std::move(options)), kiosk_(kiosk) {
    set_name(key_);
    get_style_context()->add_class("phone-field");
    auto* description = Gtk::make_managed<Gtk::Label>(ui::tr("tevra.phone_number_description"));
    description->set_xalign(0);
    description->set_line_wrap(true);
    description->get_style_context()->add_class("field-description");
    pack_start(*description, Gtk::PACK_SHRINK);
    auto* label = ui::named<Gtk::Label>(key_ + "Label", ui::tr(options_.label));
    label->set_xalign(0);
    label->get_style_context()->add_class("field-label");
    pack_start(*label, Gtk::PACK_SHRINK);

    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    row_ = row;
    row->get_style_context()->add_class("phone-field-box");
    country_ = ui::named<Gtk::Button>(key_ + "Country");
    country_->get_style_context()->add_class("phone-country-button");
    auto* inside = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
    inside->pack_start(*Gtk::make_managed<Gtk::Image>(
                           ui::CachedSvgIcons::instance().pixbuf("assets/icons/v2/arrow-drop-down.svg", 18, kNavy)),
                       Gtk::PACK_SHRINK);
    inside->pack_start(flag_, Gtk::PACK_SHRINK);
    inside->pack_start(dial_, Gtk::PACK_SHRINK);
    country_->add(*inside);
    row->pack_start(*country_, Gtk::PACK_SHRINK);

    ulvi::KarvoTextFieldOptions text;
    // Also reached when setEntryText changes the entry. writing_ is true then, so the model's own
    // text is not handed back to it as a user's edit.
    text.onChanged = [this](const std::string& value) {
      if (!writing_ && model_) model_->onUserEdited(value);
      showState();
    };
    text.layout = ulvi::VirtualKeyboardLayout::numeric;
    entry_ = ulvi::karvoTextField(key_ + "Entry", std::move(text), kiosk_);
    entry_->set_placeholder_text(ui::tr("tevra.phone_number_hint"));
    entry_->set_input_purpose(Gtk::INPUT_PURPOSE_PHONE);
    entry_->set_hexpand(true);
    entry_->get_accessible()->set_name(ui::tr(options_.label));
    label->set_mnemonic_widget(*entry_);
    row->pack_start(*entry_, Gtk::PACK_EXPAND_WIDGET);
    state_.set_name(key_ + "State");
    // Keeps the icon out of show_all; its visibility belongs to showState alone. The same holds
    // for the two message labels below.
    state_.set_no_show_all(true);
    row->pack_start(state_, Gtk::PACK_SHRINK);
    pack_start(*row, Gtk::PACK_SHRINK);

    // One line under the number, kept whether it shows the error, the number as it will be dialled or
    // nothing: the fields below do not move while the person types.
    auto* message = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
    message->get_style_context()->add_class("field-message-line");
    invalid_ = ui::named<Gtk::Label>(key_ + "Invalid", ui::tr("tevra.phone_number_invalid"));
    invalid_->set_xalign(0);
    invalid_->get_style_context()->add_class("field-error");
    invalid_->set_no_show_all(true);
    message->pack_start(*invalid_, Gtk::PACK_SHRINK);
    dialled_ = ui::named<Gtk::Label>(key_ + "Dialled");
    dialled_->set_xalign(0);
    dialled_->get_style_context()->add_class("field-description");
    dialled_->set_no_show_all(true);
    message->pack_start(*dialled_, Gtk::PACK_SHRINK);
    pack_start(*message, Gtk::PACK_SHRINK);

    PhoneFieldCallbacks callbacks{options_.onCountryChanged, options_.onPhoneChanged, options_.onValidationChanged};
    // The model parses the initial number and reports in its constructor, so the owner's callbacks
    // can run here, before typePhoneField has returned the widget to them.
    model_ = std::make_unique<PhoneFieldModel>(options_.initialCountryCode, options_.initialPhoneNumber,
                                               std::move(callbacks), readPhoneNumber, localeCountry());
    model_->onTextSet = [this](const std::string& value) { setEntryText(value); };
    // onTextSet was still empty while the constructor parsed, so the first text has to be fetched
    // by hand.
    setEntryText(model_->text());
    buttonCountry_ = model_->buttonCountryCode();
    showCountry();
    show_all();
    showState();
    scope_.connect(country_->signal_clicked(), [this] { (void)pickCountry(); });
  }

  // The focus is asked here because the model knows no widgets. While the person types, an owner
  // that passes back the number just reported does not rewrite the text under the cursor.
  void setInputs(const std::string& countryCode, const std::string& phoneNumber) {
    model_->onInputsChanged(countryCode, phoneNumber, entry_->has_focus());
    showState();
  }

  const std::string& buttonCountry() const { return buttonCountry_; }

 private:
  // Runs on after the click handler has returned. The token is taken before the first suspension,
  // as `this` may be gone at the resume and must not be touched until the token has been tested.
  base::async::Task<void> pickCountry() {
    auto alive = scope_.token();
    auto* host = ui::OverlayHost::of(*this);
    if (!host) co_return;
    const int screenW = std::max(1, host->get_allocated_width());
    const int screenH = std::max(1, host->get_allocated_height());
    // Multiplied before the division, since 8 / 10 alone is 0 in integers. A host of 1280 by 800
    // gives 1024, cut to 500, and 480; one of 320 by 480 gives 256, raised to 300, and 288, raised
    // to 400.
    const int width = std::clamp(screenW * 8 / 10, 300, 500);
    const int height = std::clamp(screenH * 6 / 10, 400, 600);
    // Focus elsewhere in the window is left alone. Once the entry has lost it, inputs from the
    // owner are no longer ignored by the model while the picker is open.
    if (auto* top = dynamic_cast<Gtk::Window*>(get_toplevel()); top && entry_->has_focus()) top->unset_focus();
    // Copied to locals so that the builder captures values and not `this`.
    const std::string selected = buttonCountry_;
    const bool kiosk = kiosk_;
    // Named, not temporaries of the awaited call: g++ 12 destroys those twice.
    ui::DialogBuilder build = [selected, width, height,
                               kiosk](ui::DialogHandle handle) -> std::unique_ptr<Gtk::Widget> {
      return std::make_unique<CountryPickerDialog>(std::move(handle), selected, width, height, kiosk);
    };
    auto shown = ui::TevraDialogManager::showCenteredDialog(*host, std::move(build), "CountryPickerDialog");
    std::any result = co_await shown;
    if (!alive) co_return;  // the form went while the picker was open
    // The pointer form of any_cast gives null, not an exception, when the result is empty or of
    // another type. The country and the number then stay as they were.
    const auto* code = std::any_cast<std::string>(&result);
    if (!code) co_return;
    // Set before the model is told, so an owner that asks for the button's country from within its
    // callback already gets the new one.
    buttonCountry_ = *code;
    showCountry();
    model_->onCountryPicked(*code);
    showState();
  }

  // Equal text is skipped, which leaves the cursor where it is. The flag spans just the set_text
  // call, because GTK emits the change signal inside it.
  void setEntryText(const std::string& value) {
    if (!entry_ || entry_->get_text() == value) return;
    writing_ = true;
    entry_->set_text(value);
    writing_ = false;
  }

  void showCountry() {
    flag_.set(flagImage(buttonCountry_, kFlagWidth));
    // A code without a row in the country table is still shown: its dial code comes from
    // dialCodeOf and the code itself serves as the accessible name.
    const Country* country = countryByCode(buttonCountry_);
    dial_.set_text("+" + (country ? country->dialCode : dialCodeOf(buttonCountry_)));
    country_->get_accessible()->set_name(country ? country->localizedName(kPickerLanguage) : buttonCountry_);
  }

  // Three cases. No complete number: no icon and no message. "0470 12 34 56" for Belgium: the
  // check mark and the dialled form. A number that cannot be read as one of the country: the error
  // icon, the error text and the red border. The two labels never show together, since the dialled
  // form is empty while the number is not valid.
  void showState() {
    if (!model_) return;
    const bool hasNumber = !model_->fullPhoneNumber().empty();
    state_.set_visible(hasNumber);
    if (hasNumber) {
      state_.set(model_->isValid()
                     ? ui::CachedSvgIcons::instance().pixbuf("assets/icons/v2/check-circle-outline.svg", 20, kGreen)
                     : ui::CachedSvgIcons::instance().pixbuf("assets/icons/v2/error_icon.svg", 20));
    }
    invalid_->set_visible(model_->showsInvalid());
    const std::string& dialled = model_->dialledNumber();
    dialled_->set_visible(!dialled.empty());
    if (!dialled.empty()) {
      dialled_->set_text(replaced(ui::tr("tevra.phone_number_dialled"), "{number}", dialled));
      dialled_->get_accessible()->set_name(dialled_->get_text());
    }
    auto style = row_->get_style_context();
    if (model_->showsInvalid())
      style->add_class("error");
    else
      style->remove_class("error");
  }

  std::string key_;
  TypePhoneFieldOptions options_;
  bool kiosk_;
  std::unique_ptr<PhoneFieldModel> model_;
  // Taken from the model once, at construction; after that a pick is what changes it.
  std::string buttonCountry_;
  bool writing_ = false;
  Gtk::Box* row_ = nullptr;
  Gtk::Button* country_ = nullptr;
  Gtk::Image flag_;
  Gtk::Label dial_;
  Gtk::Entry* entry_ = nullptr;
  Gtk::Image state_;
  Gtk::Label* invalid_ = nullptr;
  Gtk::Label* dialled_ = nullptr;
  // Declared last, so it is destroyed first, while the members its handlers use still exist.
  ui::Scope scope_;
};

// Throws for any widget that typePhoneField did not make. The const_cast lets the reading and the
// writing function share this lookup.
TypePhoneField& fieldOf(const Gtk::Widget& widget) {
  auto* field = dynamic_cast<const TypePhoneField*>(&widget);
  if (!field) throw std::invalid_argument("not a TypePhoneField");
  return const_cast<TypePhoneField&>(*field);
}

}  // namespace

Gtk::Widget* typePhoneField(std::string_view key, TypePhoneFieldOptions options) {
  // Takes the kiosk setting from the running app; the other overload lets the caller fix it.
  return typePhoneField(key, std::move(options), ulvi::KarvoApp::isLinuxKiosk());
}

Gtk::Widget* typePhoneField(std::string_view key, TypePhoneFieldOptions options, bool kiosk) {
  // Managed: the container it is added to deletes it.
  return Gtk::make_managed<TypePhoneField>(key, std::move(options), kiosk);
}

void setTypePhoneFieldInputs(Gtk::Widget& field, const std::string& countryCode, const std::string& phoneNumber) {
  fieldOf(field).setInputs(countryCode, phoneNumber);
}

std::string typePhoneFieldButtonCountry(const Gtk::Widget& field) { return fieldOf(field).buttonCountry(); }

}  // namespace tevra::admin::notifications
