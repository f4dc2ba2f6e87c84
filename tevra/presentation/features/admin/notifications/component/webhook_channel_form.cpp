// The webhook form of the channel properties section: who makes the request, its URL, method, body and
// authentication, each written into the store at once.
#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/textview.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tevra/presentation/features/admin/notifications/component/notification_edit_dialog/store/notification_edit_dialog_store.h"
#include "tevra/presentation/features/admin/notifications/component/notification_form_kit.h"
#include "ulvi_common/presentation/ui/bind.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/presentation/ui/ui_kit.h"
#include "ulvi_common/presentation/widgets/karvo_text_form_field.h"

namespace tevra::admin::notifications {

namespace {

// Each entry is the value written to the store, the tail of the chip's widget name and the
// untranslated label, so "PUT" gives notification_webhook_method_PUT. The array's order is the
// order the chips are built in.
constexpr const char* kMethods[] = {"POST", "GET", "PUT", "PATCH", "DELETE"};

// The store's authentication text as a choice: anything but the two exact names is none.
std::string authenticationChoice(const std::string& stored) {
  // The match is exact, case included: "BearerToken" comes out as "none". The result is only used
  // for the form's own choice; the store keeps its text until a chip is pressed.
  if (stored == "basicAuthentication" || stored == "bearerToken") return stored;
  return "none";
}

// Text fields and the switch are bound to the store and follow it, while the two chip rows work
// from method_ and auth_, copies taken once in the constructor and changed by presses. Only the
// URL's verdict goes out through onValidity_; a problem with the body is shown in the form and not
// reported.
class WebhookChannelForm final : public Gtk::Box {
 public:
  WebhookChannelForm(NotificationEditDialogStore& store, const NotificationSectionsContext& context)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8), store_(store), onValidity_(context.onValidationChanged) {
    set_name("notification_webhook_form");
    // Read before the chips are built, because their selection test compares with it. A stored
    // verb that is not in kMethods matches no chip, and stays in the store until one is pressed.
    method_ = store_.webhookVerb();
    auth_ = authenticationChoice(store_.webhookAuthType());

    // Who makes the request.
    auto* tile = ui::named<Gtk::Box>("notification_webhook_execute_tile", Gtk::ORIENTATION_HORIZONTAL, 12);
    tile->get_style_context()->add_class("notification-switch-tile");
    auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    auto* title = formCaption(ui::tr("admin.notification.webhook.execute"));
    subtitle_ = ui::named<Gtk::Label>("notification_webhook_execute_subtitle");
    subtitle_->set_xalign(0);
    subtitle_->set_line_wrap(true);
    subtitle_->get_style_context()->add_class("dim-label");
    texts->pack_start(*title, Gtk::PACK_SHRINK);
    texts->pack_start(*subtitle_, Gtk::PACK_SHRINK);
    tile->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
    execute_ = ui::customSwitcher("notification_webhook_execute_switch", store_.webhookExecuteFromSensor(),
                                  [this](bool on) { store_.setWebhookExecuteFromSensor(on); });
    ui::asWidget(*execute_).set_valign(Gtk::ALIGN_CENTER);
    ui::asWidget(*execute_).get_accessible()->set_name(ui::tr("admin.notification.webhook.execute"));
    tile->pack_end(ui::asWidget(*execute_), Gtk::PACK_SHRINK);
    pack_start(*tile, Gtk::PACK_SHRINK);
    // The subtitle gets its text only here. A flip of the switch writes the store, and the store's
    // change then sets both the switch and the subtitle, so a change from elsewhere shows up in
    // the same way.
    scope_.react([this] { return store_.webhookExecuteFromSensor(); },
                 [this](bool on) {
                   ui::setSwitcherValue(*execute_, on);
                   subtitle_->set_text(ui::tr(on ? "admin.notification.webhook.execute.sensor"
                                                 : "admin.notification.webhook.execute.cloud"));
                 });

    // URL.
    auto* url = entry(
        ui::tr("admin.notification.webhook.url"), "notification_webhook_url_field",
        [this] { return store_.webhookUrl(); },
        [this](std::string text) {
          // The verdict is taken before the next line moves the text away; afterwards the string's
          // content can't be relied on.
          const bool valid = NotificationEditDialogStore::isValidWebhookUrl(text);
          store_.setWebhookUrl(std::move(text));
          // Never set back to false in this form: once the user has typed, an emptied field counts
          // as an answer and is judged like any other text.
          urlEdited_.set(true);
          // The callback is optional, and calling an empty std::function would throw.
          if (onValidity_) onValidity_(valid);
        });
    url->set_input_purpose(Gtk::INPUT_PURPOSE_URL);
    url->set_placeholder_text("https://hooks.example.org/alerts");  // untranslated: an example address
    urlError_ = errorLine("notification_webhook_url_error");
    pack_start(*urlError_, Gtk::PACK_SHRINK);
    scope_.react(
        [this]() -> std::optional<std::string> {
          const std::string& text = store_.webhookUrl();
          // An untouched empty URL shows no error. Typing "h" and deleting it brings back the
          // empty text, but with urlEdited_ true it now goes on to webhookUrlProblem.
          if (!urlEdited_.get() && text.empty()) return std::nullopt;
          return NotificationEditDialogStore::webhookUrlProblem(text);
        },
        [this](const std::optional<std::string>& problem) {
          // The problem is a translation key, not a finished text, hence the tr call. Without a
          // problem the line is cleared and hidden, so that it takes no room in the form.
          urlError_->set_text(problem ? ui::tr(*problem) : std::string());
          urlError_->set_visible(problem.has_value());
        });

    // Method.
    pack_start(*spaced(formCaption(ui::tr("admin.notification.webhook.method"))), Gtk::PACK_SHRINK);
    std::vector<ChoiceChip> methods;
    for (const char* m : kMethods) methods.push_back({m, std::string("notification_webhook_method_") + m, m, ""});
    auto* methodChips = Gtk::make_managed<ChoiceChips>(
        std::move(methods), [this](const std::string& m) { return m == method_; },
        [this](const std::string& m) {
          // A press on the chip already selected ends here and causes no store write.
          if (m == method_) return;
          // The chips' selection test reads method_, not the store, so both have to change
          // together.
          method_ = m;
          store_.setWebhookVerb(m);
        });
    pack_start(*methodChips, Gtk::PACK_SHRINK);

    // Body.
    auto* bodyCaption = spaced(formCaption(ui::tr("admin.notification.webhook.body")));
    pack_start(*bodyCaption, Gtk::PACK_SHRINK);
    pack_start(*helpLine(ui::tr("admin.notification.webhook.placeholders")), Gtk::PACK_SHRINK);
    // The editor is tied to scope_ and passes each edited text on to the store; the error line
    // below judges the store's text, not the widget's.
    auto* body = boundTextView(
        scope_, "notification_webhook_body_field", [this] { return store_.webhookContent(); },
        [this](const std::string& text) { store_.setWebhookContent(text); });
    body->set_monospace(true);
    body->set_tooltip_text(
        "{\n  \"event\": \"{EVENT_TEXT}\",\n  \"room\": \"{ROOM_LABEL}\",\n  \"organization\": "  // untranslated: data
        "\"{ORGANIZATION_LABEL}\"\n}");
    body->get_accessible()->set_name(ui::tr("admin.notification.webhook.body"));
    pack_start(*framedTextView(*body, 6), Gtk::PACK_SHRINK);
    auto* bodyError = errorLine("notification_webhook_body_error");
    pack_start(*bodyError, Gtk::PACK_SHRINK);
    // There is no edited flag as for the URL: the verdict depends on the stored body alone. The
    // label is captured as a plain pointer, which holds because it is a managed child of this form
    // and scope_ ends before the children go.
    scope_.react([this] { return NotificationEditDialogStore::webhookBodyProblem(store_.webhookContent()); },
                 [bodyError](const std::optional<std::string>& problem) {
                   bodyError->set_text(problem ? ui::tr(*problem) : std::string());
                   bodyError->set_visible(problem.has_value());
                 });

    // Authentication: the other kind's fields hide, their values stay in the store.
    pack_start(*spaced(formCaption(ui::tr("admin.notification.webhook.auth"))), Gtk::PACK_SHRINK);
    authChips_ = Gtk::make_managed<ChoiceChips>(
        std::vector<ChoiceChip>{
            {"none", "notification_webhook_auth_none", ui::tr("admin.notification.webhook.auth.none"), ""},
            {"basicAuthentication", "notification_webhook_auth_basic", "Basic Auth", ""},
            {"bearerToken", "notification_webhook_auth_bearer", "Bearer Token", ""}},
        [this](const std::string& a) { return a == auth_; },
        [this](const std::string& a) {
          if (a == auth_) return;
          // Has to come before showAuthFields, which picks the visible box by auth_.
          auth_ = a;
          store_.setWebhookAuthType(a);
          showAuthFields();
        });
    pack_start(*authChips_, Gtk::PACK_SHRINK);

    basic_ = ui::named<Gtk::Box>("notification_webhook_basic_fields", Gtk::ORIENTATION_VERTICAL, 8);
    entryIn(
        *basic_, ui::tr("admin.notification.webhook.auth.basic_username"), "notification_webhook_basic_username",
        [this] { return store_.webhookBasicUsername(); },
        [this](std::string t) { store_.setWebhookBasicUsername(std::move(t)); })
        ->set_placeholder_text(ui::tr("admin.notification.webhook.auth.username_hint"));
    auto* password = entryIn(
        *basic_, ui::tr("admin.notification.webhook.auth.basic_password"), "notification_webhook_basic_password",
        [this] { return store_.webhookBasicPassword(); },
        [this](std::string t) { store_.setWebhookBasicPassword(std::move(t)); });
    // Masks the characters on screen only; the binding still hands the real text to the store. The
    // input purpose below is a hint to input methods and does not mask by itself.
    password->set_visibility(false);
    password->set_input_purpose(Gtk::INPUT_PURPOSE_PASSWORD);
    password->set_placeholder_text(ui::tr("admin.notification.webhook.auth.password_hint"));
    bearer_ = ui::named<Gtk::Box>("notification_webhook_bearer_fields", Gtk::ORIENTATION_VERTICAL, 8);
    auto* token = entryIn(
        *bearer_, ui::tr("admin.notification.webhook.auth.bearer_token"), "notification_webhook_bearer_token",
        [this] { return store_.webhookBearerToken(); },
        [this](std::string t) { store_.setWebhookBearerToken(std::move(t)); });
    token->set_visibility(false);
    token->set_input_purpose(Gtk::INPUT_PURPOSE_PASSWORD);
    token->set_placeholder_text(ui::tr("admin.notification.webhook.auth.bearer_hint"));
    for (auto* box : {basic_, bearer_}) {
      box->set_margin_top(8);
      // A show_all on a parent would otherwise reveal both groups whatever the choice. The flag
      // also keeps show_all from reaching the children, which is why showAuthFields reveals them
      // itself.
      box->set_no_show_all(true);
      pack_start(*box, Gtk::PACK_SHRINK);
    }
    // Runs only now because it uses both boxes, which are null until the lines above; it applies
    // the choice read from the store at the start.
    showAuthFields();

    // A stored URL reports its verdict at once; an empty one waits for the first edit.
    if (!store_.webhookUrl().empty() && onValidity_)
      onValidity_(NotificationEditDialogStore::isValidWebhookUrl(store_.webhookUrl()));
  }

 private:
  // Returns its argument so that it can wrap a caption inside a pack_start call. The margin adds
  // to the form's own spacing: 8 + 8 leaves 16 pixels above the caption.
  static Gtk::Widget* spaced(Gtk::Widget* w) {
    w->set_margin_top(8);
    return w;
  }

  // Packs a caption and a field into the column and binds the field through scope_, so the binding
  // lasts as long as the form's reactions. The field is returned for settings that only some
  // callers need, such as a placeholder or masking.
  Gtk::Entry* entryIn(Gtk::Box& column, const std::string& caption, std::string_view key,
                      std::function<std::string()> text, std::function<void(std::string)> onEdit) {
    auto* label = formCaption(caption);
    column.pack_start(*label, Gtk::PACK_SHRINK);
    auto* field = ulvi::karvoTextFormField(key, {});
    field->set_hexpand(true);
    field->get_accessible()->set_name(caption);
    // Ties the caption to its field for mnemonics and assistive tools, beside the accessible name
    // set above.
    label->set_mnemonic_widget(*field);
    column.pack_start(*field, Gtk::PACK_SHRINK);
    ui::bindText(scope_, *field, std::move(text), std::move(onEdit));
    return field;
  }
  Gtk::Entry* entry(const std::string& caption, std::string_view key, std::function<std::string()> text,
                    std::function<void(std::string)> onEdit) {
    return entryIn(*this, caption, key, std::move(text), std::move(onEdit));
  }

  // At most one box shows: "none" equals neither kind, so both hide. Hiding touches neither the
  // entries nor the store.
  void showAuthFields() {
    for (auto [box, kind] : {std::pair{basic_, "basicAuthentication"}, std::pair{bearer_, "bearerToken"}}) {
      // auth_ is a std::string, so this compares characters and not the addresses of the literals.
      const bool on = auth_ == kind;
      box->set_visible(on);
      if (on) ui::revealChildren(*box);
    }
  }

  // Held by reference and used by every callback, so the store has to outlive the form.
  NotificationEditDialogStore& store_;
  std::function<void(bool)> onValidity_;
  std::string method_;
  std::string auth_;
  // An observable and not a plain bool, so that the URL's error reaction runs again when the first
  // edit sets it.
  base::rx::Observable<bool> urlEdited_{false, "WebhookChannelForm.urlEdited"};
  ui::CustomSwitcher* execute_ = nullptr;
  Gtk::Label* subtitle_ = nullptr;
  Gtk::Label* urlError_ = nullptr;
  ChoiceChips* authChips_ = nullptr;
  Gtk::Box* basic_ = nullptr;
  Gtk::Box* bearer_ = nullptr;
  // Members are destroyed in reverse order, so being last ends the reactions and bindings first,
  // while urlEdited_ and the other fields they read still exist. A new field belongs above it.
  ui::Scope scope_;  // last
};

}  // namespace

// The form is a managed widget: the container the caller packs it into takes ownership and deletes
// it.
Gtk::Widget* webhookChannelForm(NotificationEditDialogStore& store, const NotificationSectionsContext& context) {
  return Gtk::make_managed<WebhookChannelForm>(store, context);
}

}  // namespace tevra::admin::notifications
