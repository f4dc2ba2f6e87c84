/*
 * Shows the permissions the application asks for, each with its state or a button to grant it.
 * `DisclaimerScreen` keeps no state of its own about them: requirements, busy flag and error are
 * read from the shared store, and the list, the error box and the buttons' sensitivity follow it.
 * A click goes to the store, whose changes then come back as a rebuilt list or a message. Of the
 * two factories, one makes the store over the shared secure storage and passes it to the other,
 * which takes a ready store.
 */
#include "tevra/presentation/my_app/modern_permission_disclaimer_screen.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/frame.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>
#include <gtkmm/spinner.h>

#include "base/async/scheduler.h"
#include "tevra/presentation/my_app/permission_disclaimer/modern_permission_disclaimer_store.h"
#include "ulvi_common/presentation/ui/bind.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/security/karvo_secure_storage.h"
#include "ulvi_common/utils/karvo_app.h"
#include "ulvi_common/utils/karvo_editions.h"

namespace tevra::presentation::my_app {

namespace {

using ulvi::PermissionRequirement;
using ulvi::PermissionType;

// Used for widget names, not for display. Everything but push notifications gives "bluetooth", so
// a new permission type needs its own case, or its row would share those names.
const char* typeName(PermissionType type) {
  return type == PermissionType::pushNotifications ? "pushNotifications" : "bluetooth";
}

// The name of the current application, or the Tevra edition's while none is set.
std::string appName() {
  const ulvi::KarvoApp* app = ulvi::KarvoApp::currentApp();
  return app ? app->appName() : ulvi::Tevra::instance().appName();
}

// Replaces each "{appName}" in a translated text: with the name "Tevra", "{appName} needs access"
// has its first 9 characters replaced and becomes "Tevra needs access". A text without the
// placeholder comes back unchanged.
std::string withAppName(std::string text) {
  static constexpr std::string_view kPlaceholder = "{appName}";
  for (auto at = text.find(kPlaceholder); at != std::string::npos; at = text.find(kPlaceholder, at))
    text.replace(at, kPlaceholder.size(), appName());
  return text;
}

// A centred, wrapping label. An empty `key` leaves it without a widget name, and a null `style`
// adds no class. It is managed, so the caller packs it or takes ownership.
Gtk::Label* label(const std::string& key, const std::string& text, const char* style) {
  auto* l = key.empty() ? Gtk::make_managed<Gtk::Label>(text) : ui::named<Gtk::Label>(key, text);
  l->set_line_wrap(true);
  l->set_justify(Gtk::JUSTIFY_CENTER);
  if (style) l->get_style_context()->add_class(style);
  return l;
}

class DisclaimerScreen final : public Gtk::Box {
 public:
  explicit DisclaimerScreen(std::shared_ptr<ModernPermissionDisclaimerStore> store)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 16), store_(std::move(store)) {
    set_name("permissionsDisclaimer");
    get_style_context()->add_class("permission-disclaimer");
    set_border_width(24);
    pack_start(*label("disclaimerTitle", withAppName(ui::tr("common.permission.disclaimer.title")), "screen-title"),
               Gtk::PACK_SHRINK);
    pack_start(*label("disclaimerSubtitle", ui::tr("common.permission.disclaimer.subtitle"), nullptr),
               Gtk::PACK_SHRINK);
    // The observer runs `buildList()` again when the store values read in it change, so no other
    // code here has to update the rows.
    list_ = std::make_unique<ui::Observer>([this] { return buildList(); });
    pack_start(*list_, Gtk::PACK_EXPAND_WIDGET);

    auto* errorBox = ui::named<Gtk::Box>("disclaimerError", Gtk::ORIENTATION_HORIZONTAL, 8);
    errorBox->get_style_context()->add_class("error-box");
    auto* errorText = ui::named<Gtk::Label>("disclaimerErrorText");
    errorText->get_style_context()->add_class("error");
    errorBox->pack_start(*Gtk::make_managed<Gtk::Label>("⚠"), Gtk::PACK_SHRINK);
    errorBox->pack_start(*errorText, Gtk::PACK_EXPAND_WIDGET);
    pack_start(*errorBox, Gtk::PACK_SHRINK);

    auto* settings = ui::named<Gtk::Button>("openSettingsButton", ui::tr("common.permission.disclaimer.open_settings"));
    settings->get_style_context()->add_class("suggested-action");
    pack_start(*settings, Gtk::PACK_SHRINK);
    // Nothing in this system closes the application from here.
    auto* exit = ui::named<Gtk::Button>("exitAppButton", ui::tr("common.permission.disclaimer.exit_app"));
    exit->set_relief(Gtk::RELIEF_NONE);
    pack_start(*exit, Gtk::PACK_SHRINK);

    // Must come before the next line: once the error box is excluded from `show_all()`, its icon
    // and text would be skipped too and stay hidden when the box appears.
    show_all();
    // From here on only the reaction below decides whether the box is visible; a later
    // `show_all()` on a parent cannot bring it up empty.
    errorBox->set_no_show_all(true);
    scope_.react([this] { return store_->error(); },
                 [errorBox, errorText](const std::optional<ModernPermissionDisclaimerStore::Error>& error) {
                   errorBox->set_visible(error.has_value());
                   // An error with a key is translated; one without shows its own text as it is.
                   if (error) errorText->set_text(error->key.empty() ? error->text : ui::tr(error->key));
                 });
    // Both lower buttons are insensitive while the store is busy, as the authorize buttons are.
    ui::bind(scope_, settings->property_sensitive(), [this] { return !store_->isBusy(); });
    ui::bind(scope_, exit->property_sensitive(), [this] { return !store_->isBusy(); });
    scope_.connect(settings->signal_clicked(), [this] { store_->openAppSettings().detach(); });
  }

 private:
  // Returns either a single label, when nothing is required, or a card with one row per
  // requirement. It reads the requirements and the busy flag through the store, which makes the
  // list follow both.
  std::unique_ptr<Gtk::Widget> buildList() {
    const auto& requirements = store_->requirements();
    const bool busy = store_->isBusy();
    if (requirements.empty()) {
      auto empty = std::unique_ptr<Gtk::Label>(
          label("", ui::tr("common.permission.disclaimer.no_permissions_required"), "dim-label"));
      empty->set_name("disclaimerNoPermissions");
      empty->show();
      return empty;
    }
    auto card = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    card->set_name("disclaimerRequirements");
    card->get_style_context()->add_class("card");
    bool first = true;
    for (const auto& requirement : requirements) {
      // Separators go between rows only: three requirements give two of them.
      if (!first) card->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
      first = false;
      card->pack_start(*buildRow(requirement, busy), Gtk::PACK_SHRINK);
    }
    card->show_all();
    return card;
  }

  // An accepted requirement ends in a check mark and has no button. The others get an authorize
  // button, and as `busy` holds for the whole store, one running request puts a spinner on all of
  // them.
  Gtk::Widget* buildRow(const PermissionRequirement& r, bool busy) {
    const std::string type = typeName(r.type);
    auto* row = ui::named<Gtk::Box>(std::string("permissionRow_") + type, Gtk::ORIENTATION_HORIZONTAL, 12);
    auto* icon = Gtk::make_managed<Gtk::Label>(r.icon);
    icon->set_size_request(48, 48);
    icon->get_style_context()->add_class("permission-icon");
    if (r.accepted) icon->get_style_context()->add_class("accepted");
    row->pack_start(*icon, Gtk::PACK_SHRINK);
    auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    auto* title = Gtk::make_managed<Gtk::Label>(ui::tr(r.titleKey));
    title->set_halign(Gtk::ALIGN_START);
    title->get_style_context()->add_class("title");
    auto* description = Gtk::make_managed<Gtk::Label>(ui::tr(r.descriptionKey));
    description->set_halign(Gtk::ALIGN_START);
    description->set_line_wrap(true);
    description->get_style_context()->add_class("dim-label");
    texts->pack_start(*title, Gtk::PACK_SHRINK);
    texts->pack_start(*description, Gtk::PACK_SHRINK);
    row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
    if (r.accepted) {
      auto* mark = ui::named<Gtk::Label>(std::string("acceptedMark_") + type, "✓");
      mark->get_style_context()->add_class("success");
      row->pack_start(*mark, Gtk::PACK_SHRINK);
      return row;
    }
    auto* button = ui::named<Gtk::Button>(std::string("authorizeButton_") + type);
    if (busy) {
      auto* spinner = Gtk::make_managed<Gtk::Spinner>();
      spinner->start();
      button->add(*spinner);
    } else {
      button->set_label(ui::tr("common.permission.disclaimer.authorize"));
    }
    button->set_sensitive(!busy);
    button->get_style_context()->add_class("suggested-action");
    // Copied, because `r` refers into the store's list and the click comes long after this call.
    const PermissionType requested = r.type;
    // Started on the next turn: the request rebuilds the rows, this button among them, which must not happen
    // inside its own click. The store, not the row, carries the request.
    button->signal_clicked().connect([store = store_, requested] {
      base::async::Scheduler::current()
          .post([store, requested] { store->requestPermission(requested).detach(); })
          .detach();
    });
    row->pack_start(*button, Gtk::PACK_SHRINK);
    return row;
  }

  std::shared_ptr<ModernPermissionDisclaimerStore> store_;
  // Declared after `store_` and so destroyed before it: its builder reads the store.
  std::unique_ptr<ui::Observer> list_;
  // Destroyed first, so its reactions and bindings go before the list and the store they rely on.
  ui::Scope scope_;  // last
};

}  // namespace

// `onAllAccepted` is handed to the store; the screen itself never calls it.
std::unique_ptr<Gtk::Widget> makeModernPermissionDisclaimerScreen(std::function<void()> onAllAccepted) {
  auto service = std::make_shared<ulvi::PermissionService>(ulvi::KarvoSecureStorage::shared());
  return makeModernPermissionDisclaimerScreen(
      ModernPermissionDisclaimerStore::create(std::move(service), std::move(onAllAccepted)));
}

// For a caller that has its own store. It must not be null, as the screen reads it without a
// check.
std::unique_ptr<Gtk::Widget> makeModernPermissionDisclaimerScreen(
    std::shared_ptr<ModernPermissionDisclaimerStore> store) {
  return std::make_unique<DisclaimerScreen>(std::move(store));
}

}  // namespace tevra::presentation::my_app
