/*
 * Builds the GTK page on which a user picks an organization, with its kiosk, preview, recent
 * impersonation, search, sort and health parts. One Context is shared by the whole page; builder
 * functions turn its state into fresh widgets inside ui::Observer, while the selector's own
 * reactions switch between views that are built once. Clicks go the other way: handlers call the
 * store, and the changed state leads to new widgets. The preview switch and the phase chips post
 * their change to the idle loop, since it replaces the widget still emitting. The selector starts
 * the store and disposes of it, so a store serves one selector.
 */
#include "ulvi_common/presentation/features/organization/common_organization_selector.h"

#include <glibmm/main.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>
#include <gtkmm/spinner.h>
#include <gtkmm/switch.h>
#include <gtkmm/togglebutton.h>

#include <any>
#include <utility>
#include <vector>

#include "base/rx/batch.h"
#include "base/rx/observable.h"
#include "ulvi_common/api/karvo_api_service.h"
#include "ulvi_common/core/models/observables/observable_organization_records.h"
#include "ulvi_common/data/sharedpref/token_store.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/auth/interfaces/api_clients_interface.h"
#include "ulvi_common/domain/store/auth/user_store.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/domain/store/impersonation/impersonation_history_store.h"
#include "ulvi_common/presentation/features/organization/impersonate_user_dialog.h"
#include "ulvi_common/presentation/features/organization/store/impersonate_user_dialog_store.h"
#include "ulvi_common/presentation/features/organization/store/organization_order.h"
#include "ulvi_common/presentation/features/organization/store/organization_selector_store.h"
#include "ulvi_common/presentation/ui/cached_svg_icons.h"
#include "ulvi_common/presentation/ui/floating_button_room.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/presentation/widgets/karvo_text_field.h"
#include "ulvi_common/services/debug_overlay/kiosk_reset_dialog.h"
#include "ulvi_common/services/debug_overlay/store/maintenance_access.h"
#include "ulvi_common/utils/source_keys.h"

namespace ulvi::organization {

namespace {

constexpr int kCompactWidth = 600;
constexpr const char* kLogo = "assets/images/v2/karvo_logo.svg";

Gtk::Image* symbolic(const char* name, int size = 16) {
  auto* image = Gtk::make_managed<Gtk::Image>();
  image->set_from_icon_name(name, Gtk::ICON_SIZE_BUTTON);
  image->set_pixel_size(size);
  return image;
}

// `text` with each "{name}" replaced by its value.
std::string withValues(std::string text, std::initializer_list<std::pair<const char*, std::string>> values) {
  // Goes through the pairs in order: "{online} of {total}" with 3 and 8 becomes "3 of 8". A name
  // that does not occur changes nothing, so translations may leave a placeholder out.
  for (const auto& [name, value] : values) {
    const std::string mark = std::string("{") + name + "}";
    // The search resumes behind the inserted value; starting at the same place would loop for ever
    // on a value that contains its own placeholder.
    for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
      text.replace(at, mark.size(), value);
  }
  return text;
}

// A left-aligned label that shortens long text with an ellipsis, so that a long name does not
// widen its card; style adds one style class when given.
Gtk::Label* text(const std::string& value, const char* style = nullptr) {
  auto* label = Gtk::make_managed<Gtk::Label>(value);
  label->set_xalign(0);
  label->set_ellipsize(Pango::ELLIPSIZE_END);
  if (style) label->get_style_context()->add_class(style);
  return label;
}

// _buildCompactInfoRow: an icon in a colour (a style class) and an ellipsized text.
Gtk::Widget* infoRow(const char* key, const char* icon, const std::string& value, const char* colour) {
  // The label has to stay a direct child of the row: organizationTile() collects the card's
  // accessible description by looking for labels exactly one level below a row.
  auto* row = ui::named<Gtk::Box>(key, Gtk::ORIENTATION_HORIZONTAL, 4);
  auto* image = symbolic(icon, 14);
  image->get_style_context()->add_class(colour);
  row->pack_start(*image, Gtk::PACK_SHRINK);
  row->pack_start(*text(value, colour), Gtk::PACK_EXPAND_WIDGET);
  return row;
}

struct PillLook {
  const char* label;
  const char* colour;
};

// Maps the project's phase to a text and a colour. An organization without a project, or whose
// project has no phase, gets the same look as an unknown phase.
PillLook pillLook(const ObservableOrganization& organization) {
  const auto project = organization.onboardingProject();
  if (!project || !project->phase) return {"NOT INIT", "grey"};
  switch (*project->phase) {
    case ulvicore::OnboardingPhase::setup:
      return {"SETUP", "blue"};
    case ulvicore::OnboardingPhase::commissioning:
      return {"COMMISS", "orange"};
    case ulvicore::OnboardingPhase::live:
      return {"LIVE", "green"};
    case ulvicore::OnboardingPhase::archived:
      return {"ARCHIVED", "grey"};
    default:
      return {"NOT INIT", "grey"};
  }
}

// _OnboardingStatusPill: follows its organization; nothing unless it is served by the core server.
Gtk::Widget* onboardingPill(std::shared_ptr<ObservableOrganization> organization) {
  // The pill has an observer of its own and holds the organization by shared_ptr, so it can be
  // rebuilt without building the tile again. An organization that is not migrated yields an empty
  // box, as the observer's function has to return a widget.
  return Gtk::make_managed<ui::Observer>([organization]() -> std::unique_ptr<Gtk::Widget> {
    auto box = std::make_unique<Gtk::Box>();
    if (organization->orgIsMigrated()) {
      const auto look = pillLook(*organization);
      auto* pill = ui::named<Gtk::Label>("onboardingPill", look.label);
      pill->get_style_context()->add_class("onboarding-pill");
      pill->get_style_context()->add_class(look.colour);
      box->pack_start(*pill, Gtk::PACK_SHRINK);
    }
    box->show_all();
    return box;
  });
}

// State shared by the parts of one page. Builder functions run by the observers hold it strongly;
// click handlers take a weak pointer to it or to its store and do nothing when it is gone. tokens
// and api may be null, and the builders that use them test for that.
struct Context {
  std::shared_ptr<OrganizationSelectorStore> store;
  CommonOrganizationSelectorOptions options;
  std::shared_ptr<ApiClientsInterface> clients;
  std::shared_ptr<api::KarvoApiService> api;
  std::shared_ptr<TokenStore> tokens;
  debug_overlay::MaintenanceAccess access;
  debug_overlay::KioskResetDialogStore::Services kioskReset;
  // Written by the selector's size handler, on the idle loop; sortRow() and the controls'
  // orientation follow it.
  base::rx::Observable<bool> compact{false, "CommonOrganizationSelector.compact"};
};

// _OrganizationTile.
Gtk::Widget* organizationTile(const std::shared_ptr<Context>& context,
                              const std::shared_ptr<ObservableOrganization>& organization) {
  auto& store = *context->store;
  const std::string label = organization->organizationLabel();
  const std::string title = store.titleOf(*organization);
  const auto figures = tileFigures(roomsetsOnline(*organization));
  // A plain pointer that is null without statistics. It is used while the tile is built and is not
  // kept by a handler.
  const auto* stats = store.statsFor(label);
  const auto lastOpened = store.lastOpenedFor(label);

  auto* tile = ui::named<Gtk::Button>("organizationTile_" + label);
  tile->get_style_context()->add_class("organization-tile");
  tile->get_accessible()->set_name(title);
  auto* card = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);

  auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  header->pack_start(*onboardingPill(organization), Gtk::PACK_SHRINK);
  header->pack_start(*text(title, "organization-tile-title"), Gtk::PACK_EXPAND_WIDGET);
  if (lastOpened) {
    auto* recent = ui::named<Gtk::Label>("organizationTileRecent", ui::tr("common.organization_selector_recent"));
    recent->get_style_context()->add_class("recent-badge");
    header->pack_start(*recent, Gtk::PACK_SHRINK);
  }
  // Stays null for users without the right, and the null decides at the end whether the bare
  // button or an overlay is returned.
  Gtk::Button* impersonateIcon = nullptr;
  if (store.anyMakerAdmin()) {
    // _ImpersonateOrgIcon.
    auto* impersonate = ui::named<Gtk::Button>("impersonateOrg_" + label);
    impersonate->add(*symbolic("system-users-symbolic", 18));
    impersonate->set_relief(Gtk::RELIEF_NONE);
    impersonate->get_style_context()->add_class("orange");
    impersonate->set_tooltip_text(ui::tr("common.impersonate_org_tooltip"));
    impersonate->get_accessible()->set_name(ui::tr("common.impersonate_org_tooltip"));
    std::weak_ptr<Context> weak = context;
    // label and title are copied because the handler outlives this call. The organization's source
    // is asked of the store at the click, so the dialog starts from the state of that moment.
    impersonate->signal_clicked().connect([weak, label, title] {
      auto c = weak.lock();
      if (!c || !c->options.host) return;
      ImpersonateUserDialogStore::Services services;
      services.clients = c->clients;
      auto dialog =
          std::make_shared<ImpersonateUserDialogStore>(std::move(services), label, title, c->store->sourceOf(label));
      showImpersonateUserDialog(*c->options.host, std::move(dialog), c->store).detach();
    });
    // Over the card rather than in it: a button's content is not exposed to assistive tools, a sibling is.
    impersonate->set_halign(Gtk::ALIGN_END);
    impersonate->set_valign(Gtk::ALIGN_START);
    impersonate->set_margin_top(8);
    impersonate->set_margin_end(8);
    impersonateIcon = impersonate;
    header->set_margin_end(40);  // room for the icon over the card
  }
  card->pack_start(*header, Gtk::PACK_SHRINK);
  const auto customer = organization->erpCustomerName();
  // The label gets a line of its own when the title differs from it; otherwise the same text would
  // stand twice.
  if (title != label) card->pack_start(*text(label, "organization-tile-subtitle"), Gtk::PACK_SHRINK);

  auto* columns = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  columns->set_homogeneous(false);
  auto* left = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  // The rows from here on are left out when they have nothing to tell: no address, or a count of
  // zero.
  if (const auto url = organization->apiInstanceUrl())
    left->pack_start(*infoRow("organizationTileInstance", "network-server-symbolic",
                              formatInstanceUrl(*url, SourceKeys::current()), "grey"),
                     Gtk::PACK_SHRINK);
  if (figures.visibleRoomsets > 0)
    left->pack_start(*infoRow("organizationTileRoomsets", "view-grid-symbolic",
                              withValues(ui::tr("common.organization_tile.roomsets"),
                                         {{"count", std::to_string(figures.visibleRoomsets)}}),
                              "green"),
                     Gtk::PACK_SHRINK);
  // The total decides, not the online count, so an organization with 8 sensors of which none is
  // online still shows its 0 of 8. A missing percentage is written as 0.
  if (figures.totalSensors > 0)
    left->pack_start(*infoRow("organizationTileSensors", "network-wireless-symbolic",
                              withValues(ui::tr("common.organization_tile.online"),
                                         {{"online", std::to_string(figures.onlineSensors)},
                                          {"total", std::to_string(figures.totalSensors)},
                                          {"percent", std::to_string(figures.onlinePercent.value_or(0))}}),
                              "blue"),
                     Gtk::PACK_SHRINK);
  if (figures.stockSensors > 0)
    left->pack_start(*infoRow("organizationTileStock", "package-x-generic-symbolic",
                              withValues(ui::tr("common.organization_tile.stock"),
                                         {{"count", std::to_string(figures.stockSensors)}}),
                              "orange"),
                     Gtk::PACK_SHRINK);
  columns->pack_start(*left, Gtk::PACK_EXPAND_WIDGET);
  if (stats) {
    auto* right = ui::named<Gtk::Box>("organizationTileAlerts", Gtk::ORIENTATION_VERTICAL, 2);
    for (const auto& line : alertLines(*stats)) right->pack_start(*text(line, "red"), Gtk::PACK_SHRINK);
    columns->pack_start(*right, Gtk::PACK_SHRINK);
    right->set_size_request(180, -1);
  }
  card->pack_start(*columns, Gtk::PACK_SHRINK);
  tile->add(*card);
  // What the card shows, for assistive tools (a button hides its content from them).
  std::string description = label;
  // Reads the texts back from the rows just built, so the description cannot differ from the rows
  // shown. For label "acme" with a roomset row "3 roomsets" and an alert line "2 alerts" it
  // becomes "acme; 3 roomsets; 2 alerts". The casts skip the icons.
  for (auto* child : left->get_children())
    if (auto* row = dynamic_cast<Gtk::Box*>(child))
      for (auto* part : row->get_children())
        if (auto* l = dynamic_cast<Gtk::Label*>(part)) description += "; " + l->get_text();
  // Alert labels sit directly in their box, not in rows, so their lines are taken from the
  // statistics again.
  if (stats)
    for (const auto& line : alertLines(*stats)) description += "; " + line;
  tile->get_accessible()->set_description(description);
  // The handler keeps the organization alive but not the store; a click after the store is gone
  // does nothing.
  std::weak_ptr<OrganizationSelectorStore> weakStore = context->store;
  tile->signal_clicked().connect([weakStore, organization] {
    if (auto s = weakStore.lock()) s->selectOrganization(organization);
  });
  if (!impersonateIcon) return tile;
  // The icon is a sibling above the tile, so a click on it reaches the icon's handler and does not
  // select the organization.
  auto* overlay = ui::named<Gtk::Overlay>("organizationTileCard_" + label);
  overlay->add(*tile);
  overlay->add_overlay(*impersonateIcon);
  return overlay;
}

// _KioskResetSection: the kiosk account and its reset button; nothing without a kiosk user.
std::unique_ptr<Gtk::Widget> kioskSection(const std::shared_ptr<Context>& context) {
  // Returns an empty box in the cases without content, since the observer's function has to return
  // a widget. previewSwitch() and recentRow() follow the same pattern.
  auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  // Takes a copy of the user list, which also covers a missing token store. The first entry is the
  // one shown.
  const auto users = context->tokens ? context->tokens->kioskUsers().values() : std::vector<std::shared_ptr<User>>{};
  if (users.empty() || !users.front()) {
    box->show_all();
    return box;
  }
  const auto& user = *users.front();
  box->set_name("kioskResetSection");
  box->get_style_context()->add_class("kiosk-reset-section");
  box->set_border_width(8);
  auto* title = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  title->pack_start(*symbolic("computer-symbolic", 20), Gtk::PACK_SHRINK);
  title->pack_start(*text(ui::tr("common.kiosk_info"), "organization-tile-title"), Gtk::PACK_SHRINK);
  box->pack_start(*title, Gtk::PACK_SHRINK);
  auto* name = text(ui::tr("common.kiosk_username") + ": " + user.username().value_or("N/A"));
  name->set_name("kioskResetUsername");
  box->pack_start(*name, Gtk::PACK_SHRINK);
  auto* organization = text(ui::tr("common.kiosk_organization") + ": " + user.organizationLabel().value_or("N/A"));
  organization->set_name("kioskResetOrganization");
  box->pack_start(*organization, Gtk::PACK_SHRINK);
  auto* reset = ui::named<Gtk::Button>("kioskResetOpen");
  auto* resetBox = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  resetBox->pack_start(*symbolic("edit-undo-symbolic"), Gtk::PACK_SHRINK);
  resetBox->pack_start(*Gtk::make_managed<Gtk::Label>(ui::tr("common.kiosk_reset_button")), Gtk::PACK_SHRINK);
  reset->add(*resetBox);
  reset->set_halign(Gtk::ALIGN_START);
  // Moving the kiosk account is a maintenance control: the maker's administrators or the debug marker only.
  reset->set_sensitive(context->access.allowed());
  std::weak_ptr<Context> weak = context;
  reset->signal_clicked().connect([weak] {
    auto c = weak.lock();
    // The right is tested again at the click, because the button's sensitivity dates from the time
    // the section was built.
    if (!c || !c->options.host || !c->access.allowed()) return;
    debug_overlay::showKioskResetDialog(*c->options.host, c->kioskReset).detach();
  });
  box->pack_start(*reset, Gtk::PACK_SHRINK);
  box->show_all();
  return box;
}

// _UlviCorePreviewModeSwitch.
std::unique_ptr<Gtk::Widget> previewSwitch(const std::shared_ptr<Context>& context) {
  // Offers the preview mode to Karvo administrators when a fleet store exists. Text, colour and
  // switch position come from one reading of the mode, so they agree with one another.
  auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  const auto& fleet = context->store->fleet();
  if (!fleet || !context->store->isKarvoAdmin()) {
    box->show_all();
    return box;
  }
  const bool on = fleet->ulvicorePreviewModeEnabled();
  box->set_name("previewModePanel");
  box->get_style_context()->add_class(on ? "teal" : "blue");
  box->set_border_width(8);
  box->pack_start(*symbolic("view-reveal-symbolic", 20), Gtk::PACK_SHRINK);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  texts->pack_start(*text(ui::tr("common.ulvicore_preview.title"), "organization-tile-title"), Gtk::PACK_SHRINK);
  texts->pack_start(*text(ui::tr(on ? "common.ulvicore_preview.on" : "common.ulvicore_preview.off"), "dim-label"),
                    Gtk::PACK_SHRINK);
  box->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  auto* toggle = ui::named<Gtk::Switch>("previewModeSwitch");
  // Set before the handler is connected below; the other order would report the initial position
  // as a change made by the user.
  toggle->set_active(on);
  toggle->set_valign(Gtk::ALIGN_CENTER);
  toggle->get_accessible()->set_name(ui::tr("common.ulvicore_preview.title"));
  std::weak_ptr<OrganizationSelectorStore> weak = context->store;
  toggle->property_active().signal_changed().connect([weak, toggle] {
    auto s = weak.lock();
    // Read here and passed by value, since the switch may no longer exist when the idle callback
    // runs.
    const bool value = toggle->get_active();
    // Posted: the switch is rebuilt by the change it makes.
    if (s)
      Glib::signal_idle().connect_once([weak, value] {
        if (auto again = weak.lock()) again->setPreviewMode(value);
      });
  });
  box->pack_end(*toggle, Gtk::PACK_SHRINK);
  box->show_all();
  return box;
}

// _RecentImpersonationsRow: nothing without entries.
std::unique_ptr<Gtk::Widget> recentRow(const std::shared_ptr<Context>& context) {
  // Builds one card per recorded impersonation in a strip that scrolls sideways. The result is an
  // empty box without a history store, for users who are not Karvo administrators and for an empty
  // history.
  auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  const auto& history = context->store->history();
  if (!history || !context->store->isKarvoAdmin()) {
    box->show_all();
    return box;
  }
  const auto entries = history->entries().toVector();
  if (entries.empty()) {
    box->show_all();
    return box;
  }
  box->set_name("recentImpersonations");
  auto* title = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  title->pack_start(*symbolic("document-open-recent-symbolic"), Gtk::PACK_SHRINK);
  title->pack_start(*text(ui::tr("common.recent_impersonations"), "organization-tile-title"), Gtk::PACK_SHRINK);
  box->pack_start(*title, Gtk::PACK_SHRINK);
  auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroll->set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_NEVER);
  auto* strip = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  // Taken once, so the ages on the cards are measured from the same moment.
  const auto now = context->store->nowMicros();
  std::weak_ptr<OrganizationSelectorStore> weak = context->store;
  for (const auto& entry : entries) {
    // _RecentImpersonationCard.
    auto* card = ui::named<Gtk::Button>("recentImpersonation_" + entry.username);
    card->get_style_context()->add_class("recent-impersonation-card");
    card->set_size_request(200, -1);
    // An empty display name is treated like a missing one and gives way to the username; the
    // organization's name below falls back to its label in the same way.
    const std::string name = entry.displayName && !entry.displayName->empty() ? *entry.displayName : entry.username;
    card->get_accessible()->set_name(name);
    auto* lines = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    auto* first = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
    if (entry.role) first->pack_start(*text(roleLabelShort(*entry.role), "role-badge"), Gtk::PACK_SHRINK);
    first->pack_start(*text(name, "organization-tile-title"), Gtk::PACK_EXPAND_WIDGET);
    lines->pack_start(*first, Gtk::PACK_SHRINK);
    lines->pack_start(
        *text(entry.organizationDisplayName && !entry.organizationDisplayName->empty() ? *entry.organizationDisplayName
                                                                                       : entry.organizationLabel),
        Gtk::PACK_SHRINK);
    lines->pack_start(*text(relativeTime(now, entry.impersonatedAt.micros), "dim-label"), Gtk::PACK_SHRINK);
    card->add(*lines);
    // The handler keeps its own copy of the entry, as entries goes away at the end of this
    // function. reImpersonate() returns a task, which detach() leaves to run by itself.
    card->signal_clicked().connect([weak, entry] {
      if (auto s = weak.lock()) s->reImpersonate(entry).detach();
    });
    strip->pack_start(*card, Gtk::PACK_SHRINK);
  }
  scroll->add(*strip);
  box->pack_start(*scroll, Gtk::PACK_SHRINK);
  box->show_all();
  return box;
}

// _ApiStatsWidget: whether a client was built for each server (no request).
std::unique_ptr<Gtk::Widget> apiHealth(const std::shared_ptr<Context>& context) {
  auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  box->set_name("apisHealth");
  box->get_style_context()->add_class("apis-health");
  box->pack_start(*text(ui::tr("common.api_health.title"), "organization-tile-title"), Gtk::PACK_SHRINK);
  // Without the service the three flags stay false, and the rows appear as absent rather than
  // being left out.
  bool openapi = false, logistic = false, broker = false;
  if (const auto& api = context->api) {
    (void)api->clients().size();
    openapi = api->openapi() != nullptr;
    logistic = api->logistic() != nullptr;
    broker = api->ulvicoreClient(api->activeBrokerUrl()) != nullptr;
  }
  for (const auto& [name, present] :
       {std::pair{"OpenAPI", openapi}, std::pair{"Logistic", logistic}, std::pair{"Broker", broker}}) {
    auto* row = ui::named<Gtk::Box>(std::string("apiHealth") + name, Gtk::ORIENTATION_HORIZONTAL, 4);
    auto* dot = Gtk::make_managed<Gtk::Label>();
    dot->set_markup(present ? "<span foreground=\"#2e7d32\">●</span>" : "<span foreground=\"#c62828\">●</span>");
    // Says in words what the dot's colour tells, so the state does not depend on colour alone.
    dot->set_tooltip_text(ui::tr(present ? "common.api_health.present" : "common.api_health.absent"));
    row->pack_start(*dot, Gtk::PACK_SHRINK);
    row->pack_start(*text(name), Gtk::PACK_SHRINK);
    box->pack_start(*row, Gtk::PACK_SHRINK);
  }
  box->show_all();
  return box;
}

// One sort button. base names the unreversed order of the family, since the direction is held by
// the store; icon and tooltip are an icon name and a translation key. compact tells whether the
// button stays on a narrow page.
struct SortFamily {
  SortType base;
  const char* icon;
  const char* tooltip;
  bool compact;
};

// The buttons appear in this order. A compact page shows the first four and drops the event count.
constexpr SortFamily kSortFamilies[] = {
    {SortType::recent, "document-open-recent-symbolic", "common.organization_sort.recent", true},
    {SortType::alphabetical, "view-sort-ascending-symbolic", "common.organization_sort.alphabetical", true},
    {SortType::sensorCount, "network-wireless-symbolic", "common.organization_sort.sensors", true},
    {SortType::alertCount, "dialog-warning-symbolic", "common.organization_sort.alerts", true},
    {SortType::eventCount, "x-office-calendar-symbolic", "common.organization_sort.events", false},
};

// One filter chip: the phase it switches, the translation key of its text, and the widget name.
struct PhaseChip {
  PhaseFilter phase;
  const char* label;
  const char* key;
};

constexpr PhaseChip kPhaseChips[] = {
    {PhaseFilter::none, "sotra.setup.phase.none", "phaseChipNone"},
    {PhaseFilter::setup, "sotra.setup.phase.setup", "phaseChipSetup"},
    {PhaseFilter::commissioning, "sotra.setup.phase.commissioning", "phaseChipCommissioning"},
    {PhaseFilter::live, "sotra.setup.phase.live", "phaseChipLive"},
    {PhaseFilter::archived, "sotra.setup.phase.archived", "phaseChipArchived"}};

// Rebuilt as a whole by its observer when the state it reads changes, so the buttons need no
// update code: selection, direction and chips are set once while building.
std::unique_ptr<Gtk::Widget> sortRow(const std::shared_ptr<Context>& context) {
  auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  box->set_name("organizationSortRow");
  auto& store = *context->store;
  // Read with get(), which is tracked, so that crossing the width limit rebuilds the row; the size
  // handler reads the same value with peek().
  const bool compact = context->compact.get();
  std::weak_ptr<OrganizationSelectorStore> weak = context->store;
  for (const auto& family : kSortFamilies) {
    if (compact && !family.compact) continue;
    // _SortButton: the family's icon and its direction (both ways when not selected).
    const bool selected = store.isSortSelected(family.base);
    // Drops the first nine characters of the type's name. substr() throws for a shorter name, so a
    // new sort type needs a name of at least that length.
    auto* button = ui::named<Gtk::Button>(std::string("sortButton_") + sortTypeName(family.base).substr(9));
    button->get_style_context()->add_class("sort-button");
    if (selected) button->get_style_context()->add_class("selected");
    auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 2);
    content->pack_start(*symbolic(family.icon, 18), Gtk::PACK_SHRINK);
    // Three states: a family that is not selected shows both directions, the selected one points
    // down when reversed and up otherwise. The tooltip below makes the same choice and has to stay
    // in step.
    const char* direction = !selected                  ? "object-flip-vertical-symbolic"
                            : isReversed(store.sort()) ? "go-down-symbolic"
                                                       : "go-up-symbolic";
    auto* arrow = symbolic(direction, 12);
    arrow->set_name("sortDirection");
    arrow->set_tooltip_text(ui::tr(!selected                  ? "common.organization_sort.unfold"
                                   : isReversed(store.sort()) ? "common.organization_sort.down"
                                                              : "common.organization_sort.up"));
    content->pack_start(*arrow, Gtk::PACK_SHRINK);
    button->add(*content);
    button->set_tooltip_text(ui::tr(family.tooltip));
    button->get_accessible()->set_name(ui::tr(family.tooltip));
    const SortType base = family.base;
    button->signal_clicked().connect([weak, base] {
      if (auto s = weak.lock()) s->toggleSort(base);
    });
    box->pack_start(*button, Gtk::PACK_SHRINK);
  }
  if (store.isKarvoAdmin()) {
    box->pack_start(*Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_VERTICAL), Gtk::PACK_SHRINK);
    const auto& phases = store.phases();
    for (const auto& chip : kPhaseChips) {
      auto* toggle = ui::named<Gtk::ToggleButton>(chip.key, ui::tr(chip.label));
      toggle->get_style_context()->add_class("filter-chip");
      // Must come before signal_toggled() is connected. set_active(true) emits the signal, so a
      // handler in place would switch the phase off again after the row is built.
      toggle->set_active(phases.count(chip.phase) > 0);
      const PhaseFilter phase = chip.phase;
      toggle->signal_toggled().connect([weak, phase] {
        // Posted because the change rebuilds this row and would destroy the chip while it is still
        // emitting its signal. The store is locked on the later turn, when it may be gone.
        Glib::signal_idle().connect_once([weak, phase] {
          if (auto s = weak.lock()) s->togglePhase(phase);
        });
      });
      box->pack_start(*toggle, Gtk::PACK_SHRINK);
    }
    if (!phases.empty()) {
      auto* clear = ui::named<Gtk::Button>("phaseChipClear");
      auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 2);
      content->pack_start(*symbolic("edit-clear-symbolic", 14), Gtk::PACK_SHRINK);
      content->pack_start(*Gtk::make_managed<Gtk::Label>(ui::tr("common.organization_phase_clear")), Gtk::PACK_SHRINK);
      clear->add(*content);
      clear->signal_clicked().connect([weak] {
        if (auto s = weak.lock()) s->clearPhases();
      });
      box->pack_start(*clear, Gtk::PACK_SHRINK);
    }
  }
  box->show_all();
  return box;
}

// Adds a tile per organization in the order the store returns them, or an icon with a hint when
// the list is empty.
std::unique_ptr<Gtk::Widget> organizationList(const std::shared_ptr<Context>& context) {
  const auto organizations = context->store->listedOrganizations();
  auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  if (organizations.empty()) {
    box->set_name("organizationSelectorEmpty");
    box->pack_start(*symbolic("edit-find-symbolic", 64), Gtk::PACK_SHRINK);
    auto* none = Gtk::make_managed<Gtk::Label>(ui::tr("common.organization_selector_none_found"));
    none->get_style_context()->add_class("screen-title");
    box->pack_start(*none, Gtk::PACK_SHRINK);
    box->pack_start(*Gtk::make_managed<Gtk::Label>(ui::tr("common.organization_selector_none_found_hint")),
                    Gtk::PACK_SHRINK);
  } else {
    box->set_name("organizationSelectorList");
    for (const auto& organization : organizations)
      box->pack_start(*organizationTile(context, organization), Gtk::PACK_SHRINK);
  }
  box->show_all();
  return box;
}

Gtk::Widget* logo(int height) {
  auto* image = Gtk::make_managed<Gtk::Image>(ui::CachedSvgIcons::instance().pixbuf(kLogo, height));
  image->set_name("organizationSelectorLogo");
  return image;
}

// The page itself. Its constructor creates three views, the waiting spinner, the single
// organization and the list, and reactions held by scope_ show one of them at a time. The
// observers inside the list view rebuild their own part, so the search field and the scrolled
// column keep their state while the tiles change.
class CommonOrganizationSelector final : public Gtk::Box {
 public:
  // The order matters: the widgets are built, show_all() makes them visible, the reactions then
  // hide what does not apply, and the store is started last.
  explicit CommonOrganizationSelector(std::shared_ptr<Context> context)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL), context_(std::move(context)) {
    set_name("commonOrganizationSelector");
    get_style_context()->add_class("organization-selector");

    // No organization yet: a spinner alone.
    auto* waiting = ui::named<Gtk::Spinner>("organizationSelectorWaiting");
    waiting->start();
    waiting->set_valign(Gtk::ALIGN_CENTER);
    pack_start(*waiting, Gtk::PACK_EXPAND_WIDGET);

    // One organization: the logo, a spinner and the loading text.
    auto* single = ui::named<Gtk::Box>("organizationSelectorSingle", Gtk::ORIENTATION_VERTICAL, 16);
    single->set_valign(Gtk::ALIGN_CENTER);
    single->pack_start(*logo(96), Gtk::PACK_SHRINK);
    auto* singleSpinner = Gtk::make_managed<Gtk::Spinner>();
    singleSpinner->start();
    single->pack_start(*singleSpinner, Gtk::PACK_SHRINK);
    single->pack_start(*Gtk::make_managed<Gtk::Label>(ui::tr("common.organization_selector_loading")),
                       Gtk::PACK_SHRINK);
    pack_start(*single, Gtk::PACK_EXPAND_WIDGET);

    auto* scroll = ui::named<Gtk::ScrolledWindow>("organizationSelectorScroll");
    scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    column->set_border_width(16);
    column->pack_start(*logo(64), Gtk::PACK_SHRINK);
    auto c = context_;
    // Decided once, at construction, so a page outside the Linux kiosk has no kiosk section at
    // all, not an empty one.
    if (c->options.linuxKiosk)
      column->pack_start(*Gtk::make_managed<ui::Observer>([c] { return kioskSection(c); }), Gtk::PACK_SHRINK);
    column->pack_start(*Gtk::make_managed<ui::Observer>([c] { return previewSwitch(c); }), Gtk::PACK_SHRINK);
    column->pack_start(*Gtk::make_managed<ui::Observer>([c] { return recentRow(c); }), Gtk::PACK_SHRINK);

    auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    auto* titles = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    auto* title = ui::named<Gtk::Label>("organizationSelectorTitle", c->options.title);
    title->get_style_context()->add_class("screen-title");
    titles->pack_start(*title, Gtk::PACK_SHRINK);
    titles->pack_start(*Gtk::make_managed<Gtk::Label>(c->options.subtitle), Gtk::PACK_SHRINK);
    header->pack_start(*titles, Gtk::PACK_EXPAND_WIDGET);
    header->pack_end(*Gtk::make_managed<ui::Observer>([c] { return apiHealth(c); }), Gtk::PACK_SHRINK);
    column->pack_start(*header, Gtk::PACK_SHRINK);

    controls_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* search = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    search->pack_start(*symbolic("edit-find-symbolic", 18), Gtk::PACK_SHRINK);
    KarvoTextFieldOptions searchOptions;
    std::weak_ptr<OrganizationSelectorStore> weak = c->store;
    searchOptions.onChanged = [weak](const std::string& value) {
      if (auto s = weak.lock()) s->setQuery(value);
    };
    field_ = karvoTextField("organizationSelectorSearch", std::move(searchOptions));
    field_->set_placeholder_text(ui::tr("common.organization_selector_search"));
    field_->get_accessible()->set_name(ui::tr("common.organization_selector_search"));
    search->pack_start(*field_, Gtk::PACK_EXPAND_WIDGET);
    auto* clear = ui::named<Gtk::Button>("organizationSelectorSearchClear");
    clear->add(*symbolic("edit-clear-symbolic"));
    clear->get_accessible()->set_name(ui::tr("common.organization_phase_clear"));  // the search's own "Clear"
    // Keeps show_all() from revealing the button while the query is empty; the query reaction
    // below sets its visibility.
    clear->set_no_show_all(true);
    search->pack_start(*clear, Gtk::PACK_SHRINK);
    controls_->pack_start(*search, Gtk::PACK_EXPAND_WIDGET);
    auto* sorts = Gtk::make_managed<Gtk::ScrolledWindow>();
    sorts->set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_NEVER);
    sorts->set_min_content_height(44);
    sorts->add(*Gtk::make_managed<ui::Observer>([c] { return sortRow(c); }));
    controls_->pack_start(*sorts, Gtk::PACK_EXPAND_WIDGET);
    column->pack_start(*controls_, Gtk::PACK_SHRINK);

    column->pack_start(*Gtk::make_managed<ui::Observer>([c] { return organizationList(c); }), Gtk::PACK_SHRINK);
    scroll->add(*column);
    pack_start(*scroll, Gtk::PACK_EXPAND_WIDGET);
    // The page has no bottom bar: the list ends above the floating button's strip (the support chat's), so the
    // button never covers a tile.
    auto* buttonStrip = ui::named<Gtk::Box>("organizationSelectorButtonStrip");
    // Left out of show_all() for the same reason as the clear button: a height of 0 must leave no
    // strip.
    buttonStrip->set_no_show_all(true);
    pack_end(*buttonStrip, Gtk::PACK_SHRINK);
    // Has to run before the view reaction sets no_show_all on the three views. With that flag set
    // earlier, GTK would pass over them and their contents would stay hidden.
    show_all();
    // The strip takes the height of the floating button's room: 0 hides it, 56 would reserve 56
    // pixels.
    scope_.react([] { return ui::floatingButtonRoom().get().height; },
                 [buttonStrip](int height) {
                   buttonStrip->set_size_request(-1, height);
                   buttonStrip->set_visible(height > 0);
                 });

    // The store is told directly as well, so the query is cleared even if the field does not
    // report a change made by code.
    scope_.connect(clear->signal_clicked(), [this] {
      field_->set_text("");
      if (context_->store) context_->store->setQuery("");
    });
    scope_.react([c] { return !c->store->query().empty(); }, [clear](bool shown) { clear->set_visible(shown); });
    scope_.react(
        [c] {
          // Maps the count to a view: 0 waits, 1 loads, and 2 or more list. Counts of 5 and 6 both
          // give 2, so further organizations do not change the view.
          const auto count = c->store->organizationCount();
          return count == 0 ? 0 : count == 1 ? 1 : 2;
        },
        [waiting, single, scroll](int view) {
          // A show_all from the page's owner must not bring the other two back.
          for (Gtk::Widget* w : {static_cast<Gtk::Widget*>(waiting), static_cast<Gtk::Widget*>(single),
                                 static_cast<Gtk::Widget*>(scroll)})
            w->set_no_show_all(true);
          waiting->set_visible(view == 0);
          single->set_visible(view == 1);
          scroll->set_visible(view == 2);
        });
    scope_.react([c] { return c->compact.get(); },
                 [this](bool compact) {
                   controls_->set_orientation(compact ? Gtk::ORIENTATION_VERTICAL : Gtk::ORIENTATION_HORIZONTAL);
                 });
    // The impersonation's modal progress, closed when it ends.
    scope_.react([c] { return c->store->impersonating(); },
                 [this](bool busy) {
                   if (!context_->options.host) return;
                   if (!busy) {
                     progress_.close();
                     return;
                   }
                   ui::DialogOptions options;
                   options.fitContent = true;
                   context_->options.host
                       ->openDialog(
                           [this](ui::DialogHandle handle) -> std::unique_ptr<Gtk::Widget> {
                             // Keeps the handle that closes the dialog, both when the
                             // impersonation ends and when the page is destroyed.
                             progress_ = handle;
                             auto spinner = std::make_unique<Gtk::Spinner>();
                             spinner->set_name("impersonationProgress");
                             spinner->set_size_request(48, 48);
                             spinner->start();
                             spinner->show();
                             return spinner;
                           },
                           options)
                       .detach();
                 });
    // Watches the counter, not the text: two failures in a row with the same message raise it from
    // 1 to 2, and the second is shown too.
    scope_.react([c] { return c->store->failureCount(); },
                 [this](std::uint64_t count) {
                   // Read untracked, so the text does not become a second trigger besides the
                   // counter.
                   const auto failure = base::rx::untracked([&] { return context_->store->failure(); });
                   if (count == 0 || !failure || !context_->options.host) return;
                   context_->options.host->showSnackBarText(*failure, ui::SnackBarKind::error);
                 });
    scope_.connect(signal_size_allocate(), [this](Gtk::Allocation& allocation) {
      const bool compact = allocation.get_width() < kCompactWidth;
      // Allocations come often; this returns unless the limit of 600 was crossed.
      if (compact == context_->compact.peek()) return;
      // Not inside the allocation: the rows it changes are rebuilt on the next turn.
      Glib::signal_idle().connect_once([weak = std::weak_ptr<Context>(context_), compact] {
        if (auto c = weak.lock()) c->compact.set(compact);
      });
    });
    // Comes last, so that changes made by start() reach the reactions connected above.
    context_->store->start();
  }

  ~CommonOrganizationSelector() override {
    // The reactions go first, because their functions use this object and must not run if closing
    // the dialog or disposing of the store changes state. The context still holds the store at
    // this point.
    scope_.release();
    progress_.close();
    context_->store->dispose();
  }

 private:
  // Declared first and therefore destroyed last, after the scope and its reactions.
  std::shared_ptr<Context> context_;
  Gtk::Box* controls_ = nullptr;
  Gtk::Entry* field_ = nullptr;
  ui::DialogHandle progress_;
  ui::Scope scope_;
};

}  // namespace

std::unique_ptr<Gtk::Widget> makeCommonOrganizationSelector(di::ServiceLocator& locator,
                                                            std::shared_ptr<OrganizationSelectorStore> store,
                                                            CommonOrganizationSelectorOptions options) {
  // The store must not be null, as the selector's constructor uses it at once. Services are
  // fetched with tryGet(), and a missing one gives a null pointer: apiHealth() then shows absent
  // clients and kioskSection() stays empty.
  auto context = std::make_shared<Context>();
  context->store = std::move(store);
  context->options = std::move(options);
  context->clients = locator.tryGet<ApiClientsInterface>();
  context->api = locator.tryGet<api::KarvoApiService>();
  context->tokens = locator.tryGet<TokenStore>();
  auto users = locator.tryGet<UserStore>();
  // Asks for the user at the time of the check, so a change of login is taken into account. The
  // weak pointer keeps this function from prolonging the life of the user store.
  context->access.user = [weak = std::weak_ptr<UserStore>(users)]() -> std::shared_ptr<User> {
    auto u = weak.lock();
    return u ? u->user() : nullptr;
  };
  context->kioskReset = debug_overlay::KioskResetDialogStore::Services::fromLocator(locator);
  return std::make_unique<CommonOrganizationSelector>(std::move(context));
}

}  // namespace ulvi::organization
