// The call (with its advanced settings), SMS, e-mail and alert-script forms of the channel properties section.
#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/entry.h>
#include <gtkmm/expander.h>
#include <gtkmm/label.h>
#include <gtkmm/textview.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tevra/presentation/features/admin/notifications/component/mapping_table.h"
#include "tevra/presentation/features/admin/notifications/component/notification_edit_dialog/store/notification_edit_dialog_store.h"
#include "tevra/presentation/features/admin/notifications/component/notification_form_kit.h"
#include "tevra/presentation/features/admin/notifications/component/phone_number_field/type_phone_field.h"
#include "ulvi_common/presentation/ui/bind.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/presentation/ui/ui_kit.h"
#include "ulvi_common/presentation/widgets/karvo_text_form_field.h"
#include "ulvi_common/utils/email_address.h"
#include "ulvi_common/utils/trim.h"

namespace tevra::admin::notifications {

namespace {

using Choices = std::vector<std::pair<std::string, std::string>>;

// A drop-down under its label, the label naming it for assistive tools.
Gtk::Widget* labelled(const std::string& label, Gtk::ComboBoxText& combo) {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  auto* caption = Gtk::make_managed<Gtk::Label>(label);
  caption->set_xalign(0);
  caption->get_style_context()->add_class("field-label");
  caption->set_mnemonic_widget(combo);
  combo.get_accessible()->set_name(label);
  box->pack_start(*caption, Gtk::PACK_SHRINK);
  box->pack_start(combo, Gtk::PACK_SHRINK);
  return box;
}

Gtk::Widget* templateLanguageDropdown(ui::Scope& scope, NotificationEditDialogStore& store) {
  const Choices choices = {{"en", ui::tr("common.language.english")},
                           {"fr", ui::tr("common.language.french")},
                           {"nl", ui::tr("common.language.dutch")}};
  auto* combo = choiceDropdown(
      scope, "notification_template_language", choices, [&store] { return store.preferredLanguage(); },
      [&store](const std::string& code) { store.setPreferredLanguage(code); });
  return labelled(ui::tr("template_language"), *combo);
}

Gtk::Widget* phoneField(ui::Scope& scope, NotificationEditDialogStore& store,
                        const NotificationSectionsContext& context) {
  TypePhoneFieldOptions o;
  o.onCountryChanged = context.onCountryChanged;
  o.onPhoneChanged = context.onPhoneChanged;
  o.onValidationChanged = context.onValidationChanged;
  o.initialCountryCode = store.countryCode();
  o.initialPhoneNumber = store.phoneNumber();
  auto* field = typePhoneField("notification_phone_field", std::move(o));
  // The field keeps what is typed while it has the focus; the store's other changes (a country's new prefix)
  // reach it otherwise.
  scope.react(
      [&store] { return std::pair<std::string, std::string>(store.countryCode(), store.phoneNumber()); },
      [field](const std::pair<std::string, std::string>& v) { setTypePhoneFieldInputs(*field, v.first, v.second); });
  return field;
}

class CallChannelForm final : public Gtk::Box {
 public:
  CallChannelForm(NotificationEditDialogStore& store, const NotificationSectionsContext& context)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL), store_(store) {
    set_name("notification_call_form");
    pack_start(*phoneField(scope_, store_, context), Gtk::PACK_SHRINK);
    if (store_.supportsRetries()) {
      auto* retries = choiceDropdown(
          scope_, "notification_call_retries", {{"1", "1"}, {"2", "2"}, {"3", "3"}},
          [this] { return std::to_string(store_.selectedRetries()); },
          [this](const std::string& count) { store_.setSelectedRetries(std::stoi(count)); });
      auto* w = labelled(ui::tr("message_repetitions"), *retries);
      w->set_margin_top(16);
      pack_start(*w, Gtk::PACK_SHRINK);
    }
    auto* title = formCaption(ui::tr("tevra.message_template"));
    title->set_margin_top(24);
    pack_start(*title, Gtk::PACK_SHRINK);
    auto* language = templateLanguageDropdown(scope_, store_);
    language->set_margin_top(16);
    pack_start(*language, Gtk::PACK_SHRINK);
    if (store_.supportsAnsweringMachineDetection()) {
      auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
      row->set_margin_top(24);
      auto* label = Gtk::make_managed<Gtk::Label>(ui::tr("tevra.answering_machine_detection"));
      label->set_xalign(0);
      row->pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
      auto* sw = ui::customSwitcher("notification_call_amd_switch", store_.answeringMachineDetection(),
                                    [this](bool v) { store_.setAnsweringMachineDetection(v); });
      ui::asWidget(*sw).get_accessible()->set_name(label->get_text());
      row->pack_end(ui::asWidget(*sw), Gtk::PACK_SHRINK);
      scope_.react([this] { return store_.answeringMachineDetection(); },
                   [sw](bool v) { ui::setSwitcherValue(*sw, v); });
      pack_start(*row, Gtk::PACK_SHRINK);
    }
  }

 private:
  NotificationEditDialogStore& store_;
  ui::Scope scope_;  // last
};

// ---- advanced call settings ----

constexpr const char* kInherited = "inherited";

std::string minutesText(std::int64_t seconds) {
  if (seconds >= 3600 && seconds % 3600 == 0) return std::to_string(seconds / 3600) + " h";
  return std::to_string(seconds / 60) + " min";
}

// The choices of one setting: the inherited one first, then the values in order.
Choices numberChoices(const std::string& inherited, const std::vector<std::int64_t>& values, bool minutes) {
  Choices out{{kInherited, inherited}};
  for (std::int64_t v : values)
    out.emplace_back(std::to_string(v), v == 0 ? ui::tr("no_retry") : minutesText(minutes ? v * 60 : v));
  return out;
}

// The id of a stored value among the choices; a value outside them shows as inherited (and stays stored).
std::string idOf(const std::optional<std::int64_t>& value, const Choices& choices) {
  if (!value) return kInherited;
  const std::string id = std::to_string(*value);
  for (const auto& c : choices)
    if (c.first == id) return id;
  return kInherited;
}

std::optional<std::int64_t> valueOf(const std::string& id) {
  if (id == kInherited) return std::nullopt;
  return std::stoll(id);
}

class CallAdvancedSettings final : public Gtk::Expander {
 public:
  explicit CallAdvancedSettings(NotificationEditDialogStore& store)
      : Gtk::Expander(ui::tr("advanced_settings")), store_(store) {
    set_name("notification_call_advanced");
    set_expanded(false);
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
    column->set_margin_top(8);
    const std::string inherited = ui::tr("default_inherited");

    auto delay = std::make_shared<Choices>(
        numberChoices(inherited + " (2 min)", {0, 60, 120, 300, 600, 900, 1800, 2700, 3600}, false));
    column->pack_start(*dropdown(
                           "notification_call_delay", ui::tr("call_delay_between_calls"), delay,
                           [this] { return store_.callRetryDelayChoice(); },
                           [this](std::optional<std::int64_t> v) { store_.setCallRetryDelayChoice(v); }),
                       Gtk::PACK_SHRINK);
    auto timeframe = std::make_shared<Choices>(
        numberChoices(inherited + " (8 h)", {900, 1800, 2700, 3600, 7200, 10800, 14400, 21600, 28800, 43200}, false));
    column->pack_start(*dropdown(
                           "notification_call_timeframe", ui::tr("call_max_retry_duration"), timeframe,
                           [this] { return store_.callMaxTimeframeSeconds(); },
                           [this](std::optional<std::int64_t> v) { store_.setCallMaxTimeframeSeconds(v); }),
                       Gtk::PACK_SHRINK);
    auto burst = std::make_shared<Choices>(numberChoices(inherited + " (30 min)", {0, 15, 30, 45, 60, 120}, true));
    column->pack_start(*dropdown(
                           "notification_call_burst", ui::tr("call_burst_renotify"), burst,
                           [this] { return store_.burstRenotifyMinutes(); },
                           [this](std::optional<std::int64_t> v) { store_.setBurstRenotifyMinutes(v); }),
                       Gtk::PACK_SHRINK);
    const std::string onEnd = ui::tr("call_auto_ack.on_campaign_end");
    const Choices ack = {
        {kInherited, inherited + " (" + onEnd + ")"}, {"true", onEnd}, {"false", ui::tr("call_auto_ack.never")}};
    auto* ackCombo = choiceDropdown(
        scope_, "notification_call_auto_ack", ack,
        [this]() -> std::string {
          const auto v = store_.autoAcknowledgeOnCampaignEnd();
          return !v ? kInherited : *v ? "true" : "false";
        },
        [this](const std::string& id) {
          store_.setAutoAcknowledgeOnCampaignEnd(id == kInherited ? std::nullopt : std::optional<bool>(id == "true"));
        });
    column->pack_start(*labelled(ui::tr("call_auto_ack"), *ackCombo), Gtk::PACK_SHRINK);
    add(*column);
  }

 private:
  Gtk::Widget* dropdown(std::string_view key, const std::string& label, std::shared_ptr<Choices> choices,
                        std::function<std::optional<std::int64_t>()> value,
                        std::function<void(std::optional<std::int64_t>)> write) {
    auto* combo = choiceDropdown(
        scope_, key, *choices, [value, choices] { return idOf(value(), *choices); },
        [write](const std::string& id) { write(valueOf(id)); });
    return labelled(label, *combo);
  }

  NotificationEditDialogStore& store_;
  ui::Scope scope_;  // last
};

class SmsChannelForm final : public Gtk::Box {
 public:
  SmsChannelForm(NotificationEditDialogStore& store, const NotificationSectionsContext& context)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL), store_(store) {
    set_name("notification_sms_form");
    pack_start(*phoneField(scope_, store_, context), Gtk::PACK_SHRINK);
    auto* title = formCaption(ui::tr("tevra.message_template"));
    title->set_margin_top(24);
    pack_start(*title, Gtk::PACK_SHRINK);
    auto* language = templateLanguageDropdown(scope_, store_);
    language->set_margin_top(16);
    language->set_margin_bottom(24);
    pack_start(*language, Gtk::PACK_SHRINK);
  }

 private:
  NotificationEditDialogStore& store_;
  ui::Scope scope_;  // last
};

// ---- e-mail ----

// A one-line field bound to the store, its label above it naming it.
Gtk::Entry* storeEntry(ui::Scope& scope, Gtk::Box& column, const std::string& caption, std::string_view key,
                       std::function<std::string()> text, std::function<void(std::string)> onEdit) {
  auto* label = formCaption(caption);
  column.pack_start(*label, Gtk::PACK_SHRINK);
  auto* entry = ulvi::karvoTextFormField(key, {});
  entry->set_hexpand(true);
  entry->get_accessible()->set_name(caption);
  label->set_mnemonic_widget(*entry);
  column.pack_start(*entry, Gtk::PACK_SHRINK);
  ui::bindText(scope, *entry, std::move(text), std::move(onEdit));
  return entry;
}

class EmailChannelForm final : public Gtk::Box {
 public:
  EmailChannelForm(NotificationEditDialogStore& store, const NotificationSectionsContext& context)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8), store_(store), onValidity_(context.onValidationChanged) {
    set_name("notification_email_form");
    auto* recipient = storeEntry(
        scope_, *this, ui::tr("admin.notification.email.recipient"), "notification_email_form_recipient_field",
        [this] { return store_.emailRecipient(); }, [this](std::string text) { onRecipient(std::move(text)); });
    recipient->set_input_purpose(Gtk::INPUT_PURPOSE_EMAIL);
    recipient->set_placeholder_text("alerts@care-home.example");  // untranslated: an example address
    error_ = errorLine("notification_email_form_recipient_error");
    pack_start(*error_, Gtk::PACK_SHRINK);
    auto* subject = storeEntry(
        scope_, *this, ui::tr("admin.notification.email.subject"), "notification_email_form_subject_field",
        [this] { return store_.emailSubject(); },
        [this](std::string text) { store_.setEmailSubject(std::move(text)); });
    subject->set_placeholder_text(ui::tr("admin.notification.email.subject_hint"));
    subject->set_margin_bottom(8);
    auto* bodyCaption = formCaption(ui::tr("admin.notification.email.body"));
    pack_start(*bodyCaption, Gtk::PACK_SHRINK);
    pack_start(*helpLine(ui::tr("admin.notification.email.placeholders")), Gtk::PACK_SHRINK);
    auto* body = boundTextView(
        scope_, "notification_email_form_body_field", [this] { return store_.emailBody(); },
        [this](const std::string& text) { store_.setEmailBody(text); });
    body->set_tooltip_text(ui::tr("admin.notification.email.body_hint"));
    body->get_accessible()->set_name(bodyCaption->get_text());
    pack_start(*framedTextView(*body, 6), Gtk::PACK_SHRINK);
    // Shown once the recipient was typed in, or when a stored one is not an address.
    scope_.react(
        [this] {
          const std::string address = ulvi::trimmed(store_.emailRecipient());
          return (edited_.get() || !address.empty()) && !ulvi::isValidEmailAddress(address);
        },
        [this](bool invalid) {
          error_->set_text(invalid ? ui::tr("tevra.invalid_email_error") : std::string());
          error_->set_visible(invalid);
        });
  }

 private:
  void onRecipient(std::string text) {
    const bool valid = ulvi::isValidEmailAddress(ulvi::trimmed(text));
    store_.setEmailRecipient(std::move(text));
    edited_.set(true);
    if (onValidity_) onValidity_(valid);
  }

  NotificationEditDialogStore& store_;
  std::function<void(bool)> onValidity_;
  base::rx::Observable<bool> edited_{false, "EmailChannelForm.edited"};
  Gtk::Label* error_ = nullptr;
  ui::Scope scope_;  // last
};

// ---- alert script ----

constexpr const char* kScriptHint =
    "#!/bin/bash\n"
    "# Your script here\n"
    "echo \"Alert detected: $ALERT_TYPE_STR in $ROOM_LABEL\"\n"
    "curl -X POST \"$STATUS_CALLBACK_URL\" -d '{\"status\": \"completed\"}'";

class AlertScriptChannelForm final : public Gtk::Box {
 public:
  AlertScriptChannelForm(NotificationEditDialogStore& store, const NotificationSectionsContext& context)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8), store_(store), onValidity_(context.onValidationChanged) {
    set_name("notification_script_form");
    auto* caption = formCaption(ui::tr("admin.notification.script.title"));
    pack_start(*caption, Gtk::PACK_SHRINK);
    pack_start(*helpLine(ui::tr("admin.notification.script.variables")), Gtk::PACK_SHRINK);
    // The text goes to the store as typed (never trimmed, never logged).
    script_ = boundTextView(
        scope_, "notification_script_field", [this] { return store_.scriptContent(); },
        [this](const std::string& text) {
          store_.setScriptContent(text);
          edited_.set(true);
          if (onValidity_) onValidity_(!ulvi::trimmed(text).empty());
        });
    script_->set_monospace(true);
    script_->get_style_context()->add_class("notification-script");
    script_->get_accessible()->set_name(caption->get_text());
    pack_start(*framedTextView(*script_, 15), Gtk::PACK_SHRINK);
    hint_ = ui::named<Gtk::Label>("notification_script_hint");
    hint_->set_xalign(0);
    hint_->set_line_wrap(true);
    hint_->get_style_context()->add_class("dim-label");
    hint_->get_style_context()->add_class("notification-script-hint");
    hint_->set_no_show_all(true);
    pack_start(*hint_, Gtk::PACK_SHRINK);
    error_ = errorLine("notification_script_error");
    pack_start(*error_, Gtk::PACK_SHRINK);
    allow_ =
        ui::named<Gtk::CheckButton>("notification_script_allow_admin", ui::tr("admin.notification.script.allow_admin"));
    allow_->set_no_show_all(true);
    pack_start(*allow_, Gtk::PACK_SHRINK);
    ui::bindActive(
        scope_, *allow_, [this] { return store_.allowAdminScriptEdit(); },
        [this](bool on) { store_.setAllowAdminScriptEdit(on); });

    // The serials and their room labels are read once for the form (the store computes them at each read).
    auto serials = std::make_shared<const std::vector<std::string>>(store_.availableRoomSerials());
    auto labels = std::make_shared<const std::map<std::string, std::string>>(store_.serialToLabelMap());
    auto* tables = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
    tables->set_margin_top(24);
    tables->pack_start(*mappingTable(alertCodeTable(store_)), Gtk::PACK_SHRINK);
    tables->pack_start(*mappingTable(externalRefIntTable(store_, serials, labels)), Gtk::PACK_SHRINK);
    tables->pack_start(*mappingTable(externalRefStrTable(store_, serials, labels)), Gtk::PACK_SHRINK);
    pack_start(*tables, Gtk::PACK_SHRINK);

    scope_.react(
        [this] {
          return std::tuple<bool, bool, bool>(store_.canEditScript(), ulvi::trimmed(store_.scriptContent()).empty(),
                                              edited_.get());
        },
        [this](const std::tuple<bool, bool, bool>& state) {
          const auto [canEdit, blank, edited] = state;
          script_->set_sensitive(canEdit);
          script_->set_editable(canEdit);
          hint_->set_text(canEdit ? std::string(kScriptHint) : ui::tr("admin.notification.script.restricted"));
          hint_->set_visible(!canEdit || blank);
          allow_->set_visible(canEdit);
          const bool showError = edited && blank;
          error_->set_text(showError ? ui::tr("admin.notification.script_required_error") : std::string());
          error_->set_visible(showError);
        });
  }

 private:
  NotificationEditDialogStore& store_;
  std::function<void(bool)> onValidity_;
  base::rx::Observable<bool> edited_{false, "AlertScriptChannelForm.edited"};
  Gtk::TextView* script_ = nullptr;
  Gtk::Label* hint_ = nullptr;
  Gtk::Label* error_ = nullptr;
  Gtk::CheckButton* allow_ = nullptr;
  ui::Scope scope_;  // last
};

}  // namespace

Gtk::Widget* callChannelForm(NotificationEditDialogStore& store, const NotificationSectionsContext& context) {
  return Gtk::make_managed<CallChannelForm>(store, context);
}
Gtk::Widget* callAdvancedSettings(NotificationEditDialogStore& store) {
  return Gtk::make_managed<CallAdvancedSettings>(store);
}
Gtk::Widget* smsChannelForm(NotificationEditDialogStore& store, const NotificationSectionsContext& context) {
  return Gtk::make_managed<SmsChannelForm>(store, context);
}
Gtk::Widget* emailChannelForm(NotificationEditDialogStore& store, const NotificationSectionsContext& context) {
  return Gtk::make_managed<EmailChannelForm>(store, context);
}
Gtk::Widget* alertScriptChannelForm(NotificationEditDialogStore& store, const NotificationSectionsContext& context) {
  return Gtk::make_managed<AlertScriptChannelForm>(store, context);
}

}  // namespace tevra::admin::notifications
