/*
 * Shows and edits the email and push notification settings, as a slide-in panel or as a full page
 * around the same content widget. Both entry points create a store through makeStore(), which
 * starts the load at once, and the content's observer then builds the spinner, the error, the
 * no-organization text or the form from the store's state. Switches, retry and save act on the
 * store one idle turn later, because the change replaces the widget that was clicked. A shared
 * alive flag lets these delayed calls and the running save find out that the view has been closed.
 */
#include "tevra/presentation/features/messaging/notification_preferences_view.h"

#include <glibmm/main.h>
#include <glibmm/markup.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>
#include <gtkmm/spinner.h>
#include <gtkmm/switch.h>

#include "tevra/presentation/features/messaging/store/notification_preferences_store.h"
#include "ulvi_common/api/karvo_api_service.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/presentation/ui/cached_svg_icons.h"
#include "ulvi_common/presentation/ui/karvo_scaffold.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/tevra_dialog_manager.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace tevra::messaging {

namespace {

// Colours have the alpha in the top byte, here fully opaque. The orange is written out a second
// time in the markup of the unsaved notice, so the two have to be changed together.
constexpr std::uint32_t kTeal = 0xFF4CB3B3;
constexpr std::uint32_t kGrey = 0xFF757575;
constexpr std::uint32_t kRed = 0xFFE53935;
constexpr std::uint32_t kOrange = 0xFFF57C00;

void addClass(Gtk::Widget& w, const char* name) { w.get_style_context()->add_class(name); }

// Asks the locator only for the services that were not given. The load runs detached: nobody waits
// for it, and its progress and outcome reach the view through the store.
std::shared_ptr<NotificationPreferencesStore> makeStore(NotificationPreferencesServices services) {
  auto& locator = ulvi::di::ServiceLocator::current();
  if (!services.api) services.api = locator.get<ulvi::api::KarvoApiService>();
  if (!services.fleet) services.fleet = locator.get<ulvi::FleetStore>();
  auto store = NotificationPreferencesStore::create(std::move(services.api), std::move(services.fleet));
  store->loadPreferences().detach();
  return store;
}

// The key becomes the widget's name. Callers that need markup pass an empty text and set the
// markup afterwards; the style class may be null.
Gtk::Label* label(std::string_view key, const std::string& text, const char* cls = nullptr) {
  auto* l = ui::named<Gtk::Label>(key, text);
  l->set_xalign(0);
  l->set_line_wrap(true);
  if (cls) addClass(*l, cls);
  return l;
}

// The state lives in the store and not in the widgets, so each rebuild can throw the widgets away.
// Work that may end after the view has gone holds a copy of alive_ and tests it before using the
// view.
class PreferencesContent final : public Gtk::Box {
 public:
  explicit PreferencesContent(std::shared_ptr<NotificationPreferencesStore> store)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL), store_(std::move(store)), alive_(std::make_shared<bool>(true)) {
    set_name("notificationPreferencesContent");
    observer_ = std::make_unique<ui::Observer>([this] { return build(); });
    pack_start(*observer_, Gtk::PACK_EXPAND_WIDGET);
    show_all();
  }
  // The flag itself outlives the view for as long as a pending callback or save holds a copy, so
  // reading it later stays valid.
  ~PreferencesContent() override { *alive_ = false; }

 private:
  std::unique_ptr<Gtk::Widget> centered(std::unique_ptr<Gtk::Box> box) {
    box->set_halign(Gtk::ALIGN_CENTER);
    box->set_valign(Gtk::ALIGN_CENTER);
    box->show_all();
    return box;
  }

  std::unique_ptr<Gtk::Widget> build() {
    // The order of the checks matters: a load in progress comes before an error, so a retry shows
    // the spinner and not the old message, and the form is reached only with an organization to
    // show.
    if (store_->isLoading()) {
      auto box = std::make_unique<Gtk::Box>();
      box->set_name("preferencesLoading");
      auto* spinner = Gtk::make_managed<Gtk::Spinner>();
      spinner->start();
      box->pack_start(*spinner, Gtk::PACK_SHRINK);
      return centered(std::move(box));
    }
    if (const auto& error = store_->errorMessage()) {
      auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
      box->set_name("preferencesError");
      box->pack_start(*ui::tevraSvgPicture(ui::iconAsset("error_icon"), 48, kRed), Gtk::PACK_SHRINK);
      auto* text = label("preferencesErrorText", *error, "error-text");
      // Both settings are needed for centred text: justify lines the wrapped lines up with each
      // other, and xalign moves the whole block away from the left edge that label() gives it.
      text->set_justify(Gtk::JUSTIFY_CENTER);
      text->set_xalign(0.5);
      box->pack_start(*text, Gtk::PACK_SHRINK);
      auto* retry = ui::named<Gtk::Button>("preferencesRetry", ui::tr("common.retry"));
      retry->set_halign(Gtk::ALIGN_CENTER);
      // Repeats the same load that makeStore() starts. It is posted because the spinner will take
      // the place of this button.
      retry->signal_clicked().connect([this] { later([this] { store_->loadPreferences().detach(); }); });
      box->pack_start(*retry, Gtk::PACK_SHRINK);
      return centered(std::move(box));
    }
    const auto organization = store_->currentOrganization();
    if (!organization) {
      auto box = std::make_unique<Gtk::Box>();
      box->set_name("preferencesNoOrganization");
      box->pack_start(*label("preferencesNoOrganizationText", ui::tr("messaging.no_organization_selected")),
                      Gtk::PACK_SHRINK);
      return centered(std::move(box));
    }
    // These two values steer the rest of the form. Saving locks both switches and puts a spinner
    // in the save button; the unsaved notice depends on changed alone, so it can stay visible
    // during a save.
    const bool saving = store_->isSaving();
    const bool changed = store_->hasChanges();

    auto scroll = std::make_unique<Gtk::ScrolledWindow>();
    scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
    column->set_border_width(16);

    auto* orgCard = ui::named<Gtk::Box>("preferencesOrganization", Gtk::ORIENTATION_HORIZONTAL, 12);
    addClass(*orgCard, "preferences-card");
    orgCard->pack_start(*ui::tevraSvgPicture(ui::iconAsset("org-business"), 28, kTeal), Gtk::PACK_SHRINK);
    auto* orgTexts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    orgTexts->pack_start(
        *label("preferencesOrganizationCaption", ui::tr("messaging.managing_preferences_for"), "label-small"),
        Gtk::PACK_SHRINK);
    auto* orgName = label("preferencesOrganizationLabel", "");
    // The name is escaped because it goes into markup: a label such as "A & B" would otherwise be
    // invalid there and not be shown.
    orgName->set_markup("<b>" + Glib::Markup::escape_text(organization->organizationLabel()) + "</b>");
    orgTexts->pack_start(*orgName, Gtk::PACK_SHRINK);
    orgCard->pack_start(*orgTexts, Gtk::PACK_EXPAND_WIDGET);
    column->pack_start(*orgCard, Gtk::PACK_SHRINK);

    column->pack_start(
        *switchCard("preferencesEmail", "messaging.email_notifications", "messaging.email_notifications_description",
                    "notifications_icon", "messaging.enable_email", "messaging.enable_email_subtitle",
                    store_->enableEmailNotifications(), saving, [this](bool v) { store_->setEnableEmail(v); }),
        Gtk::PACK_SHRINK);
    column->pack_start(
        *switchCard("preferencesPush", "messaging.push_notifications", "messaging.push_notifications_description",
                    "notifications_icon", "messaging.enable_push", "messaging.enable_push_subtitle",
                    store_->enablePushNotifications(), saving, [this](bool v) { store_->setEnablePush(v); }),
        Gtk::PACK_SHRINK);

    auto* save = ui::named<Gtk::Button>("preferencesSave");
    addClass(*save, "preferences-save");
    auto* inner = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    inner->set_halign(Gtk::ALIGN_CENTER);
    if (saving) {
      auto* spinner = Gtk::make_managed<Gtk::Spinner>();
      spinner->start();
      inner->pack_start(*spinner, Gtk::PACK_SHRINK);
    } else {
      inner->pack_start(*ui::tevraSvgPicture(ui::iconAsset("check"), 18), Gtk::PACK_SHRINK);
    }
    inner->pack_start(*Gtk::make_managed<Gtk::Label>(ui::tr("common.save_changes")), Gtk::PACK_SHRINK);
    save->add(*inner);
    // The button holds an icon or spinner beside its text instead of a plain label, so its
    // accessible name is set by hand.
    save->get_accessible()->set_name(ui::tr("common.save_changes"));
    // Clickable only with something to save and no save running, which also keeps a second save
    // from starting out of this button during the first.
    save->set_sensitive(changed && !saving);
    save->signal_clicked().connect([this] { later([this] { onSave(); }); });
    column->pack_start(*save, Gtk::PACK_SHRINK);

    if (changed) {
      auto* notice = ui::named<Gtk::Box>("preferencesUnsavedNotice", Gtk::ORIENTATION_HORIZONTAL, 8);
      addClass(*notice, "preferences-unsaved");
      notice->pack_start(*ui::tevraSvgPicture(ui::iconAsset("info-outline"), 18, kOrange), Gtk::PACK_SHRINK);
      auto* text = label("preferencesUnsavedText", "");
      text->set_markup("<span foreground='#F57C00'>" + Glib::Markup::escape_text(ui::tr("messaging.unsaved_changes")) +
                       "</span>");
      notice->pack_start(*text, Gtk::PACK_EXPAND_WIDGET);
      column->pack_start(*notice, Gtk::PACK_SHRINK);
    }
    scroll->add(*column);
    scroll->show_all();
    return scroll;
  }

  // Builds the card of one setting. The key is a prefix for the names of its parts:
  // "preferencesEmail" gives "preferencesEmailCard", "preferencesEmailRowTitle",
  // "preferencesEmailSwitch" and so on. The onToggle function receives the new value and is
  // expected to write it to the store.
  Gtk::Widget* switchCard(const std::string& key, const char* titleKey, const char* descriptionKey, const char* icon,
                          const char* rowTitleKey, const char* rowSubtitleKey, bool value, bool saving,
                          std::function<void(bool)> onToggle) {
    auto* card = ui::named<Gtk::Box>(key + "Card", Gtk::ORIENTATION_VERTICAL, 8);
    addClass(*card, "preferences-card");
    card->pack_start(*label(key + "Title", ui::tr(titleKey), "title-medium"), Gtk::PACK_SHRINK);
    card->pack_start(*label(key + "Description", ui::tr(descriptionKey), "body-small"), Gtk::PACK_SHRINK);
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    row->pack_start(*ui::tevraSvgPicture(ui::iconAsset(icon), 22, kGrey), Gtk::PACK_SHRINK);
    auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    texts->pack_start(*label(key + "RowTitle", ui::tr(rowTitleKey)), Gtk::PACK_SHRINK);
    texts->pack_start(*label(key + "RowSubtitle", ui::tr(rowSubtitleKey), "body-small"), Gtk::PACK_SHRINK);
    row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
    auto* toggle = ui::named<Gtk::Switch>(key + "Switch");
    // Set before the handler is connected further down. The other way round, showing a stored
    // value of true would count as a toggle by the user and call onToggle at each rebuild.
    toggle->set_active(value);
    toggle->set_valign(Gtk::ALIGN_CENTER);
    toggle->set_sensitive(!saving);
    toggle->get_accessible()->set_name(ui::tr(rowTitleKey));
    toggle->property_active().signal_changed().connect([this, toggle, onToggle] {
      // Read now and passed on by value, since a rebuild may have destroyed the switch by the time
      // the idle call runs.
      const bool v = toggle->get_active();
      later([onToggle, v] { onToggle(v); });
    });
    row->pack_end(*toggle, Gtk::PACK_SHRINK);
    card->pack_start(*row, Gtk::PACK_SHRINK);
    return card;
  }

  // Starts the save and returns at once. The coroutine is a lambda without captures that takes its
  // data as parameters: parameters are copied into the coroutine's frame, while captures would
  // vanish with the temporary lambda at the first suspension.
  void onSave() {
    auto store = store_;
    auto alive = alive_;
    [](std::shared_ptr<NotificationPreferencesStore> store, std::shared_ptr<bool> alive,
       PreferencesContent* self) -> base::async::Task<void> {
      // The view may be closed during this wait. The store is held by the coroutine's own pointer,
      // but self is a raw pointer and may be used only after the alive test below.
      const bool ok = co_await store->savePreferences();
      if (!ok || !*alive) co_return;  // a failure shows in the content; a closed view shows nothing
      if (auto* host = ui::OverlayHost::of(*self))
        host->showSnackBar("messaging.preferences_saved", ui::SnackBarKind::success);
    }(std::move(store), std::move(alive), this)
                                        .detach();
  }

  // A handler's change rebuilds the widget whose handler runs: the change waits for the next loop turn.
  template <class F>
  void later(F fn) {
    // The idle source belongs to the main loop and not to the view, so it can fire after the view
    // is destroyed. The copied flag then makes it skip fn, whose captured this would dangle.
    Glib::signal_idle().connect_once([alive = alive_, fn = std::move(fn)] {
      if (*alive) fn();
    });
  }

  // Shared, so that a save still running keeps the store after the view has closed.
  std::shared_ptr<NotificationPreferencesStore> store_;
  std::shared_ptr<bool> alive_;
  // Declared last and so destroyed first, before the store that its builder reads.
  std::unique_ptr<ui::Observer> observer_;
};

}  // namespace

// Does not start a load itself: the caller passes a store on which loadPreferences() has been
// called, as makeStore() does.
std::unique_ptr<Gtk::Widget> makeNotificationPreferencesContent(std::shared_ptr<NotificationPreferencesStore> store) {
  return std::make_unique<PreferencesContent>(std::move(store));
}

std::unique_ptr<Gtk::Widget> makeNotificationPreferencesPanel(ui::DialogHandle dialog,
                                                              NotificationPreferencesServices services) {
  auto panel = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  panel->set_name("notificationPreferencesPanel");
  panel->set_size_request(420, -1);
  auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  header->set_border_width(16);
  auto* title = label("preferencesTitle", ui::tr("messaging.notification_preferences"), "title-large");
  header->pack_start(*title, Gtk::PACK_EXPAND_WIDGET);
  auto* close = ui::named<Gtk::Button>("preferencesClose");
  close->set_relief(Gtk::RELIEF_NONE);
  close->add(*ui::tevraSvgPicture(ui::iconAsset("close"), 20));
  close->get_accessible()->set_name(ui::tr("common.close"));
  // The handle is captured by value, as the button outlives this call.
  close->signal_clicked().connect([dialog] { dialog.close(); });
  header->pack_end(*close, Gtk::PACK_SHRINK);
  panel->pack_start(*header, Gtk::PACK_SHRINK);
  panel->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
  // release() gives up the unique_ptr's ownership and manage() hands it to the panel, which then
  // destroys the content with itself.
  panel->pack_start(*Gtk::manage(makeNotificationPreferencesContent(makeStore(std::move(services))).release()),
                    Gtk::PACK_EXPAND_WIDGET);
  panel->show_all();
  return panel;
}

// Does nothing when the context has no overlay host. The builder keeps the services and passes on
// a copy, so each panel it builds gets a store of its own and a fresh load.
void openNotificationPreferencesPanel(Gtk::Widget& context, NotificationPreferencesServices services) {
  auto* host = ui::OverlayHost::of(context);
  if (!host) return;
  ui::TevraDialogManager::showSlideDialog(
      *host,
      [services = std::move(services)](ui::DialogHandle dialog) {
        return makeNotificationPreferencesPanel(dialog, services);
      },
      "NotificationPreferences")
      .detach();
}

// The page counterpart of the panel: the same content with a new store, but without a header or
// close button of its own.
std::unique_ptr<Gtk::Widget> makeNotificationPreferencesScreen(NotificationPreferencesServices services) {
  auto page = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  page->set_name("notificationPreferencesScreen");
  addClass(*page, "preferences-page");
  page->pack_start(*Gtk::manage(makeNotificationPreferencesContent(makeStore(std::move(services))).release()),
                   Gtk::PACK_EXPAND_WIDGET);
  page->show_all();
  // In the shell's frame as the other pages: its top bar carries the title, its drawer leads on.
  return ui::makeKarvoScaffold(std::move(page), {.title = "messaging.notification_preferences", .backgroundClass = ""});
}

}  // namespace tevra::messaging
