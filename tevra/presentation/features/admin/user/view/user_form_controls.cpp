/*
 * Implements three form controls: role cards, a language drop-down and a pair of report switches.
 * The factories return plain widget pointers, and the matching set functions cast back to the
 * private class and do nothing for a widget of another kind. In the role and language controls a
 * user's choice is first undone on screen, then reported, and it shows once the owner passes it
 * back through the set function. An updating flag marks changes made by code, so that they are not
 * reported as choices.
 */
#include "tevra/presentation/features/admin/user/view/user_form_controls.h"

#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/label.h>
#include <gtkmm/radiobutton.h>

#include <array>
#include <utility>

#include "tevra/presentation/features/admin/user/store/user_role_keys.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/presentation/ui/ui_kit.h"

namespace tevra::admin::user {

namespace {

// key does two jobs: it is the role key compared and reported, and also the translation key of the
// title. value is used just in widget names.
struct RoleCard {
  const char* value;
  const char* key;
  const char* description;
};
// The order is shared with setPermissions, whose flags are matched by index: Medical, Admin,
// Medical Admin. A new card needs a flag there and room in cards_.
constexpr std::array<RoleCard, 3> kRoleCards{{
    {"Medical", kRoleMedicalKey, "tevra.user_role_medical_description"},
    {"Admin", kRoleAdminKey, "tevra.user_role_admin_description"},
    {"Medical Admin", kRoleMedicalAdminKey, "tevra.user_role_medical_admin_description"},
}};

class RoleOptionsSwitcher final : public Gtk::Box {
 public:
  explicit RoleOptionsSwitcher(RoleOptionsSwitcherOptions options)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12), onChanged_(std::move(options.onChanged)) {
    get_style_context()->add_class("role-options");
    // Outside the visible cards: selected when the key names none of them.
    none_.join_group(none_);
    for (std::size_t i = 0; i < kRoleCards.size(); ++i) {
      const auto& card = kRoleCards[i];
      auto* radio = Gtk::make_managed<Gtk::RadioButton>();
      radio->join_group(none_);
      radio->get_style_context()->add_class("role-option");
      auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
      auto* title = Gtk::make_managed<Gtk::Label>(ui::tr(card.key));
      title->set_xalign(0);
      title->get_style_context()->add_class("title-small");
      auto* description = Gtk::make_managed<Gtk::Label>(ui::tr(card.description));
      description->set_xalign(0);
      description->set_line_wrap(true);
      description->set_max_width_chars(50);
      description->get_style_context()->add_class("dim-label");
      texts->pack_start(*title, Gtk::PACK_SHRINK);
      texts->pack_start(*description, Gtk::PACK_SHRINK);
      radio->add(*texts);
      radio->get_accessible()->set_name(ui::tr(card.key));
      radio->get_accessible()->set_description(ui::tr(card.description));
      radio->signal_toggled().connect([this, i] {
        // GTK emits toggled both for the card switched off and for the one switched on. Clicking
        // Admin while Medical is active brings two signals, and the get_active test lets through
        // just Admin's. updating_ filters out the changes made by show().
        if (updating_ || !cards_[i]->get_active()) return;
        // The owner decides: the card shows what it passes back.
        const std::string chosen = kRoleCards[i].key;
        // The old selection is restored before the choice is reported. The owner may call show()
        // from inside onChanged_, and in the other order this line would undo its answer.
        show(selected_);
        if (onChanged_) onChanged_(chosen);
      });
      cards_[i] = radio;
      pack_start(*radio, Gtk::PACK_SHRINK);
    }
    setPermissions(options.permissions);
    show(options.selectedRole);
  }

  // Setting a radio active emits toggled at once, so updating_ is raised around the changes. An
  // unknown key such as "x" matches no card: the highlight is removed from all three and none_
  // becomes active, while selected_ still keeps the key.
  void show(const std::string& key) {
    selected_ = key;
    updating_ = true;
    bool any = false;
    for (std::size_t i = 0; i < kRoleCards.size(); ++i) {
      const bool on = key == kRoleCards[i].key;
      if (on) cards_[i]->set_active(true);
      any = any || on;
      if (on)
        cards_[i]->get_style_context()->add_class("role-option-selected");
      else
        cards_[i]->get_style_context()->remove_class("role-option-selected");
    }
    if (!any) none_.set_active(true);
    updating_ = false;
  }

  // A card that may not be chosen is insensitive and drawn at half opacity, yet show() can still
  // select it, so a role the administrator cannot assign is still displayed.
  void setPermissions(const UserAdminPermissions& p) {
    const std::array<bool, 3> enabled{p.canChooseMedical, p.canChooseAdmin, p.canChooseMedicalAdmin};
    for (std::size_t i = 0; i < kRoleCards.size(); ++i) {
      cards_[i]->set_sensitive(enabled[i]);
      cards_[i]->set_opacity(enabled[i] ? 1.0 : 0.5);
    }
  }

  // Names use the untranslated value, so they do not change with the language: key
  // "user_edit_dialog_role" gives "user_edit_dialog_role:Admin" for the second card.
  void nameCards(std::string_view key) {
    for (std::size_t i = 0; i < kRoleCards.size(); ++i)
      cards_[i]->set_name(std::string(key) + ":" + kRoleCards[i].value);
  }

 private:
  std::function<void(const std::string&)> onChanged_;
  // Not packed, so not seen. A radio group drops its active button only when another takes over,
  // and this one takes over when no card fits.
  Gtk::RadioButton none_;
  std::array<Gtk::RadioButton*, 3> cards_{};
  std::string selected_;
  bool updating_ = false;
};

// The codes are the combo's row ids, so a normalised code must equal one of them for show() to
// select its row.
constexpr std::array<std::pair<const char*, const char*>, 3> kLanguages{{
    {"en", "common.language.english"},
    {"fr", "common.language.french"},
    {"nl", "common.language.dutch"},
}};

class LanguageDropdownView final : public Gtk::Box {
 public:
  LanguageDropdownView(const std::string& code, std::function<void(const std::string&)> onChanged, bool showLabel)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 6), onChanged_(std::move(onChanged)) {
    if (showLabel) {
      auto* label = Gtk::make_managed<Gtk::Label>(ui::tr("preferred_language"));
      label->set_xalign(0);
      label->get_style_context()->add_class("field-label");
      pack_start(*label, Gtk::PACK_SHRINK);
    }
    for (const auto& [value, key] : kLanguages) combo_->append(value, ui::tr(key));
    combo_->get_accessible()->set_name(ui::tr("preferred_language"));
    pack_start(*combo_, Gtk::PACK_SHRINK);
    show(code);
    combo_->signal_changed().connect([this] {
      if (updating_) return;
      const std::string chosen = combo_->get_active_id();
      if (chosen.empty()) return;
      // Copied first because show() assigns shown_ from its argument. With "en" shown and "fr"
      // picked, the combo returns to "en", onChanged_ gets "fr", and the row changes when the
      // owner calls show("fr").
      const std::string shown = shown_;
      show(shown);  // the owner passes the choice back
      if (onChanged_) onChanged_(chosen);
    });
  }

  void show(const std::string& code) {
    // shown_ keeps the code as given and the combo gets the normalised one, so putting the old
    // value back after a pick does not lose the original code.
    shown_ = code;
    updating_ = true;
    combo_->set_active_id(LanguageDropdown::normalize(code));
    updating_ = false;
  }

  Gtk::ComboBoxText* combo() { return combo_; }

 private:
  std::function<void(const std::string&)> onChanged_;
  Gtk::ComboBoxText* combo_ = Gtk::make_managed<Gtk::ComboBoxText>();
  std::string shown_;
  bool updating_ = false;
};

// Unlike the two controls above, this one passes the switch callbacks straight on and does not put
// an old value back itself.
class ReportTypeSectionView final : public Gtk::Box {
 public:
  ReportTypeSectionView(std::string_view key, bool weekly, bool monthly, std::function<void(bool)> onWeekly,
                        std::function<void(bool)> onMonthly)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12) {
    auto* heading = Gtk::make_managed<Gtk::Label>(ui::tr("tevra.report_type"));
    heading->set_xalign(0);
    heading->get_style_context()->add_class("title-small");
    pack_start(*heading, Gtk::PACK_SHRINK);
    weekly_ = switchTile(std::string(key) + ":weekly", "tevra.receive_weekly_report", weekly, std::move(onWeekly));
    monthly_ = switchTile(std::string(key) + ":monthly", "tevra.receive_monthly_report", monthly, std::move(onMonthly));
  }

  void setValues(bool weekly, bool monthly) {
    ui::setSwitcherValue(*weekly_, weekly);
    ui::setSwitcherValue(*monthly_, monthly);
  }

 private:
  // _SwitchTile: the label on the left (two lines at most), the switch on the right.
  ui::CustomSwitcher* switchTile(const std::string& key, const char* labelKey, bool value,
                                 std::function<void(bool)> onChanged) {
    auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    auto* label = Gtk::make_managed<Gtk::Label>(ui::tr(labelKey));
    label->set_xalign(0);
    label->set_line_wrap(true);
    // The line limit takes effect only together with wrapping and ellipsizing, which are set here
    // too.
    label->set_lines(2);
    label->set_ellipsize(Pango::ELLIPSIZE_END);
    line->pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
    auto* switcher = ui::customSwitcher(key, value, std::move(onChanged));
    // The visible label is a separate widget, so the switch gets the text as its own accessible
    // name.
    ui::asWidget(*switcher).get_accessible()->set_name(ui::tr(labelKey));
    ui::asWidget(*switcher).set_valign(Gtk::ALIGN_CENTER);
    line->pack_end(ui::asWidget(*switcher), Gtk::PACK_SHRINK);
    pack_start(*line, Gtk::PACK_SHRINK);
    return switcher;
  }

  ui::CustomSwitcher* weekly_ = nullptr;
  ui::CustomSwitcher* monthly_ = nullptr;
};

}  // namespace

Gtk::Widget* roleOptionsSwitcher(std::string_view key, RoleOptionsSwitcherOptions options) {
  auto* switcher = Gtk::make_managed<RoleOptionsSwitcher>(std::move(options));
  switcher->set_name(std::string(key));
  switcher->nameCards(key);
  return switcher;
}

void setRoleOptionsSelected(Gtk::Widget& switcher, const std::string& roleKey) {
  if (auto* s = dynamic_cast<RoleOptionsSwitcher*>(&switcher)) s->show(roleKey);
}

// Permissions can change after building; the selection is left as it is.
void setRoleOptionsPermissions(Gtk::Widget& switcher, const UserAdminPermissions& permissions) {
  if (auto* s = dynamic_cast<RoleOptionsSwitcher*>(&switcher)) s->setPermissions(permissions);
}

std::string LanguageDropdown::normalize(std::string_view code) { return normalizeLanguageCode(code); }

Gtk::Widget* languageDropdown(std::string_view key, const std::string& code,
                              std::function<void(const std::string&)> onChanged, bool showLabel) {
  auto* dropdown = Gtk::make_managed<LanguageDropdownView>(code, std::move(onChanged), showLabel);
  dropdown->set_name(std::string(key));
  // The box has the plain key and the combo inside it a suffix, for example
  // "user_edit_dialog_languageCombo".
  dropdown->combo()->set_name(std::string(key) + "Combo");
  return dropdown;
}

void setLanguageDropdownValue(Gtk::Widget& dropdown, const std::string& code) {
  if (auto* d = dynamic_cast<LanguageDropdownView*>(&dropdown)) d->show(code);
}

Gtk::Widget* reportTypeSection(std::string_view key, bool weekly, bool monthly, std::function<void(bool)> onWeekly,
                               std::function<void(bool)> onMonthly) {
  auto* section =
      Gtk::make_managed<ReportTypeSectionView>(key, weekly, monthly, std::move(onWeekly), std::move(onMonthly));
  section->set_name(std::string(key));
  return section;
}

// Both switches are written, so the caller must pass the current value of the one that did not
// change.
void setReportTypeValues(Gtk::Widget& section, bool weekly, bool monthly) {
  if (auto* s = dynamic_cast<ReportTypeSectionView*>(&section)) s->setValues(weekly, monthly);
}

}  // namespace tevra::admin::user
