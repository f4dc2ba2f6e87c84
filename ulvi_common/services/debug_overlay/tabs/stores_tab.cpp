/*
 * Builds a scrolling debug page with three parts: the fleet store's state with its organization
 * tree, a data tree of the current organization, and a column of action buttons. The free
 * functions turn store objects into managed GTK widgets, and the tab class places them and handles
 * the clicks. The first two parts go through observedPart, which takes a function that makes the
 * content, while the buttons are made once. Notices and the translation report dialog need the
 * overlay host, which may be null. The refresh action is a coroutine that can outlive the tab, so
 * it checks an alive token before it touches a member.
 */
#include "ulvi_common/services/debug_overlay/tabs/stores_tab.h"

#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/grid.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include <exception>
#include <memory>
#include <stdexcept>
#include <string>

#include "base/async/task.h"
#include "base/rx/batch.h"
#include "ulvi_common/core/localization/karvo_localization_service.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/services/debug_overlay/debug_overlay_builders.h"
#include "ulvi_common/services/debug_overlay/store/debug_overlay_sources.h"
#include "ulvi_common/services/debug_overlay/store/stores_tab_model.h"
#include "ulvi_common/services/debug_overlay/tabs/data_tree_view.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::debug_overlay {

namespace {

// Tones without a case of their own fall through to the grey badge, so a new Tone value still gets
// a valid class.
const char* badgeToneClass(Tone tone) {
  switch (tone) {
    case Tone::success:
      return "debug-badge-green";
    case Tone::error:
      return "debug-badge-red";
    case Tone::warning:
      return "debug-badge-orange";
    case Tone::info:
      return "debug-badge-blue";
    default:
      break;
  }
  return "debug-badge-grey";
}

// Makes a left-aligned label. A null `cls` leaves the label with its default style. The label is
// managed, so the container it is packed into owns it.
Gtk::Label* storesLabel(const std::string& text, const char* cls = nullptr) {
  auto* l = Gtk::make_managed<Gtk::Label>(text);
  l->set_xalign(0);
  if (cls) l->get_style_context()->add_class(cls);
  return l;
}

// Aligning to the start keeps the coloured background as wide as the text; with the default fill
// it would stretch over the whole grid cell.
Gtk::Label* stateBadge(const std::string& text, Tone tone) {
  auto* l = Gtk::make_managed<Gtk::Label>(text);
  l->get_style_context()->add_class("debug-badge");
  l->get_style_context()->add_class(badgeToneClass(tone));
  l->set_halign(Gtk::ALIGN_START);
  return l;
}

// Lays the rooms out in one grid: the headings take row 0 and the first room takes row 1. The
// column numbers in the loop are written by hand and must follow the order of the heading list, so
// a new column means changing both.
Gtk::Widget* roomsTable(const RoomList& rooms) {
  auto* grid = Gtk::make_managed<Gtk::Grid>();
  grid->set_column_spacing(16);
  grid->set_row_spacing(4);
  int column = 0;
  for (const char* head :
       {"Label", "Hostname", "Serial", "Best", "LAN IP", "LAN MAC", "WLAN IP", "WLAN MAC", "Online", "State"})
    grid->attach(*storesLabel(head, "debug-heading"), column++, 0, 1, 1);
  int row = 1;
  for (const auto& room : rooms) {
    const auto mono = [](const std::string& t) { return storesLabel(t, "debug-mono"); };
    // The long texts give way first when the ten columns are wider than the card (the last ones, Online and
    // State, were cut off with no scroll bar in sight): shortened in the middle, whole in their tooltip.
    const auto shortened = [&mono](const std::string& t) {
      auto* l = mono(t);
      l->set_ellipsize(Pango::ELLIPSIZE_MIDDLE);
      l->set_tooltip_text(t);
      return l;
    };
    // Optional texts fall back to "N/A", so an absent value stays visible as such and the cell is
    // not left blank. The addresses further down are passed on as they are, so an empty one gives
    // an empty cell.
    grid->attach(*storesLabel(room->label().value_or("N/A")), 0, row, 1, 1);
    grid->attach(*shortened(room->hostname().value_or("N/A")), 1, row, 1, 1);
    grid->attach(*mono(room->serial().value_or("N/A")), 2, row, 1, 1);
    grid->attach(*shortened(room->apiInstanceUrl().value_or("N/A")), 3, row, 1, 1);
    grid->attach(*mono(room->lan_ip()), 4, row, 1, 1);
    grid->attach(*mono(room->lan_mac()), 5, row, 1, 1);
    grid->attach(*mono(room->wlan_ip()), 6, row, 1, 1);
    grid->attach(*mono(room->wlan_mac()), 7, row, 1, 1);
    // Only the value 1 counts as online; anything else gets the red "Offline" badge.
    const bool online = room->isOnline() == 1;
    grid->attach(*stateBadge(online ? "Online" : "Offline", online ? Tone::success : Tone::error), 8, row, 1, 1);
    // The icon name serves both as the badge text and as the key from which stateTone picks the
    // colour, so the two can't disagree.
    const std::string state(frontIconName(room->frontState().icon));
    grid->attach(*stateBadge(state, stateTone(state)), 9, row, 1, 1);
    ++row;
  }
  auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
  // Scrolls sideways only. The height follows the grid through the natural height, so a long room
  // list makes the page longer and is scrolled by the tab itself, not by a second vertical bar
  // inside the panel.
  scroll->set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_NEVER);
  scroll->set_propagate_natural_height(true);
  scroll->add(*grid);
  return scroll;
}

// One roomset as a panel: a heading, then its room table or a note. A roomset without a label is
// headed by its oid, so the panel can still be told apart.
Gtk::Widget* roomsetPanel(const ObservableRoomset& roomset) {
  auto* panel = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
  panel->get_style_context()->add_class("debug-roomset-panel");
  auto* head = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  head->pack_start(*Gtk::make_managed<Gtk::Image>("folder-symbolic", Gtk::ICON_SIZE_BUTTON), Gtk::PACK_SHRINK);
  head->pack_start(*storesLabel(roomset.label().value_or(roomset.oid()), "debug-heading"), Gtk::PACK_EXPAND_WIDGET);
  panel->pack_start(*head, Gtk::PACK_SHRINK);
  // Read once into a local, so the null check, the count and the table all use the same list. A
  // null list and an empty one lead to the same note.
  const auto rooms = roomset.rooms();
  if (rooms && !rooms->empty()) {
    panel->pack_start(*storesLabel("Rooms (" + std::to_string(rooms->size()) + "):"), Gtk::PACK_SHRINK);
    panel->pack_start(*roomsTable(*rooms), Gtk::PACK_SHRINK);
  } else {
    panel->pack_start(*storesLabel("No rooms in this roomset", "debug-note"), Gtk::PACK_SHRINK);
  }
  return panel;
}

// Goes from the organization to its roomsets and on to their rooms through roomsetPanel. A missing
// organization or an empty roomset list becomes an info row, so the section keeps its title in
// each case. Exceptions are not caught here; stateSections turns them into its error section.
Gtk::Widget* organizationTree(const FleetStore& store) {
  auto* rows = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
  const auto org = store.currentOrganization();
  if (!org) {
    rows->pack_start(*buildInfoRow({"Status", "No organization selected"}), Gtk::PACK_SHRINK);
    return buildSection("Organization Tree", *rows);
  }
  rows->pack_start(*buildInfoRow({"Organization", org->organizationLabel()}), Gtk::PACK_SHRINK);
  const auto roomsets = org->roomSets();
  if (roomsets && !roomsets->empty()) {
    rows->pack_start(*storesLabel("Roomsets (" + std::to_string(roomsets->size()) + "):", "debug-heading"),
                     Gtk::PACK_SHRINK);
    for (const auto& roomset : *roomsets) rows->pack_start(*roomsetPanel(*roomset), Gtk::PACK_SHRINK);
  } else {
    rows->pack_start(*buildInfoRow({"Roomsets", "No roomsets available"}), Gtk::PACK_SHRINK);
  }
  return buildSection("Organization Tree", *rows);
}

// Rethrows the stored exception to get at its type, as an exception_ptr gives no direct access to
// the message. `e` must not be null, since rethrowing a null pointer is undefined. Things thrown
// that don't derive from std::exception come back as "unknown error".
std::string errorText(std::exception_ptr e) {
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& x) {
    return x.what();
  } catch (...) {
  }
  return "unknown error";
}

// The translation report: the missing keys with the places that asked for them, "Fermer" and "Afficher dans la
// console" (which prints the report, empties the collector and says so).
void openTranslationReport(ui::OverlayHost& host, KarvoLocalizationService& localization,
                           const KarvoLocalizationService::MissingKeysStats& stats) {
  // The title and lines are worked out here and copied into the dialog's builder, because `stats`
  // is a local of the caller and may be gone when the builder or a button handler runs.
  const auto title = translationReportTitle(stats.totalMissing);
  const auto lines = translationReportLines(stats);
  ui::DialogOptions options;
  options.fitContent = true;
  options.barrierLabel = "TranslationReport";
  ui::OverlayHost* hostPtr = &host;
  KarvoLocalizationService* service = &localization;
  // The host and the service are captured as plain pointers, so both must outlive the dialog. The
  // result is detached: nobody waits for the dialog to close, and the buttons do their work in
  // their own handlers.
  host.openDialog(
          [title, lines, hostPtr, service](ui::DialogHandle handle) -> std::unique_ptr<Gtk::Widget> {
            auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
            box->set_name("translationReportDialog");
            box->set_border_width(24);
            box->pack_start(*storesLabel(title, "debug-title"), Gtk::PACK_SHRINK);
            box->pack_start(*storesLabel("Clés manquantes détectées :"), Gtk::PACK_SHRINK);
            auto* list = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
            for (const auto& key : lines) {
              list->pack_start(*storesLabel(key.key, "debug-heading"), Gtk::PACK_SHRINK);
              for (const auto& place : key.places)
                list->pack_start(*storesLabel(place, "debug-report-place"), Gtk::PACK_SHRINK);
            }
            auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
            scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
            // The list takes its natural height up to 420 pixels and scrolls beyond that, so a
            // short report gives a small dialog and a long one leaves the buttons in view.
            scroll->set_propagate_natural_height(true);
            scroll->set_max_content_height(420);
            scroll->set_min_content_width(480);
            scroll->add(*list);
            box->pack_start(*scroll, Gtk::PACK_EXPAND_WIDGET);
            auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
            buttons->set_halign(Gtk::ALIGN_END);
            auto* close = ui::named<Gtk::Button>("translationReportClose", "Fermer");
            auto* print = ui::named<Gtk::Button>("translationReportPrint", "Afficher dans la console");
            print->get_style_context()->add_class("suggested-action");
            buttons->pack_start(*close, Gtk::PACK_SHRINK);
            buttons->pack_start(*print, Gtk::PACK_SHRINK);
            box->pack_start(*buttons, Gtk::PACK_SHRINK);
            close->signal_clicked().connect([handle] { handle.close(); });
            // The handle is captured by value, so each button keeps its own copy after the builder
            // has returned. The report is printed first, then the dialog closes, and the notice
            // comes last so that it isn't shown beneath an open dialog.
            print->signal_clicked().connect([handle, hostPtr, service] {
              service->printReportAndReset();
              handle.close();
              hostPtr->showSnackBarText("Rapport affiché dans la console et collecteur réinitialisé",
                                        ui::SnackBarKind::info);
            });
            box->show_all();
            return box;
          },
          options)
      .detach();
}

// The tab widget. It shares ownership of the fleet store but only refers to the logger, the
// localization service and the host, which must therefore live longer than the tab.
class StoresTab final : public Gtk::ScrolledWindow {
 public:
  // A source without a logger or localization service falls back to the global instance, so those
  // two references are valid in either case. The fleet store and the host have no fallback and may
  // be null, which is why the methods below test them.
  StoresTab(const DebugOverlaySources& sources, ui::OverlayHost* host)
      : fleet_(sources.fleetStore),
        logger_(sources.logger ? *sources.logger : Logger::instance()),
        localization_(sources.localization ? *sources.localization : KarvoLocalizationService::instance()),
        host_(host) {
    set_name("storesTab");
    set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 20);
    column->set_border_width(16);
    add(*column);
    column->pack_start(*observedPart("storesStateSection", [this] { return stateSections(); }), Gtk::PACK_SHRINK);
    column->pack_start(*observedPart("storesDataTreeSection", [this] { return dataTreeSection(); }), Gtk::PACK_SHRINK);
    column->pack_start(*actionsSection(), Gtk::PACK_SHRINK);
    show_all();
  }

  // Released at the start of destruction, while the members and the child widgets still exist, so
  // that no click handler or pending refresh acts on a half-destroyed tab.
  ~StoresTab() override { scope_.release(); }

 private:
  // The store's state and the organization tree under it; a failure of either shows in their place.
  Gtk::Widget* stateSections() {
    try {
      // A null store is thrown as an error to share the catch below, which shows one error section
      // with the message. As the organization tree is built in the same block, a failure there
      // replaces the store state rows too.
      if (!fleet_) throw std::runtime_error("no fleet store");
      auto* both = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 20);
      both->pack_start(*buildSection("Store State", *buildRows(storeStateRows(*fleet_))), Gtk::PACK_SHRINK);
      both->pack_start(*organizationTree(*fleet_), Gtk::PACK_SHRINK);
      return both;
    } catch (const std::exception& e) {
      return buildSection("Store State (Error)",
                          *buildRows({{"Status", "Error loading store data", Tone::error}, {"Error", e.what()}}));
    }
  }

  Gtk::Widget* dataTreeSection() {
    auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
    // Read outside the untracked block below, so the part still depends on the current
    // organization while the reads made in building the tree are left out. A null store and a
    // store without an organization show the same text.
    const auto org = fleet_ ? fleet_->currentOrganization() : nullptr;
    if (!org) {
      body->pack_start(*storesLabel("No organization loaded", "debug-tone-muted"), Gtk::PACK_SHRINK);
    } else {
      // Made again only when the current organization changes: a rebuild would fold every open node.
      base::rx::untracked([&] {
        try {
          body->pack_start(*makeDataTreeView(*org), Gtk::PACK_SHRINK);
        } catch (const std::exception& e) {
          body->pack_start(*storesLabel(std::string("Error loading data tree: ") + e.what(), "debug-tone-error"),
                           Gtk::PACK_SHRINK);
        }
      });
    }
    return buildSection("Data Tree View", *body);
  }

  // Builds the buttons from a small table, so a new action needs one more row and a method without
  // parameters.
  Gtk::Widget* actionsSection() {
    auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    struct Action {
      const char* key;
      const char* label;
      const char* icon;
      const char* cls;
      void (StoresTab::*run)();
    };
    for (const auto& a :
         {Action{"storesRefreshButton", "Refresh stores", "view-refresh-symbolic", "debug-blue-button",
                 &StoresTab::refreshStores},
          Action{"storesClearCacheButton", "Clear cache", "edit-clear-all-symbolic", "debug-orange-button",
                 &StoresTab::clearCache},
          Action{"storesDetailedLogsButton", "Detailed logs", "view-list-symbolic", "debug-green-button",
                 &StoresTab::showDetailedLogs},
          Action{"storesTranslationReportButton", "Translation Report", "preferences-desktop-locale-symbolic",
                 "debug-purple-button", &StoresTab::showTranslationReport}}) {
      auto* b = iconTextButton(a.key, a.label, a.icon);
      b->get_style_context()->add_class(a.cls);
      b->set_hexpand(true);
      // The member pointer is copied into the handler because `a` refers to the temporary table,
      // which is gone once the loop ends. `this` stays valid for the handler as the connection
      // belongs to the scope.
      scope_.connect(b->signal_clicked(), [this, run = a.run] { (this->*run)(); });
      buttons->pack_start(*b, Gtk::PACK_SHRINK);
    }
    return buildSection("Store Actions", *buttons);
  }

  // Without a host the message is dropped silently, so callers need no check of their own. Notices
  // stay for 4 seconds unless the caller gives another time, as the refresh error does with 5.
  void notify(const std::string& text, ui::SnackBarKind kind,
              base::async::Millis duration = base::async::Millis(4000)) {
    if (host_) host_->showSnackBarText(text, kind, duration);
  }

  // Hands the coroutine its own share of the store and an alive token, then lets it run on without
  // waiting, so the click handler returns at once.
  void refreshStores() { refreshBody(fleet_, scope_.token()).detach(); }

  // Waits for the fleet store without holding the tab: after the wait, nothing is touched once the tab is gone.
  base::async::Task<void> refreshBody(std::shared_ptr<FleetStore> fleet, ui::AliveToken alive) {
    Logger& log = logger_;
    log.debug("Starting store refresh...");
    // The failure is kept and reported only after the alive check, because reporting uses the host
    // through `this`. A failed wait on a tab that is gone therefore ends quietly, like a
    // successful one.
    std::exception_ptr failure;
    try {
      if (!fleet) throw std::runtime_error("no fleet store");
      co_await fleet->waitForOrganizations();
    } catch (...) {
      failure = std::current_exception();
    }
    if (!alive) co_return;
    if (failure) {
      const auto text = errorText(failure);
      log.debugError("Error refreshing stores: " + text);
      notify("Error refreshing stores: " + text, ui::SnackBarKind::error, base::async::Millis(5000));
      co_return;
    }
    log.debug("Store refresh completed successfully");
    notify("Stores refreshed successfully", ui::SnackBarKind::success);
  }

  void clearCache() { notify("Cache cleared (feature to be implemented)", ui::SnackBarKind::neutral); }
  void showDetailedLogs() { notify("Detailed logs (feature to be implemented)", ui::SnackBarKind::neutral); }

  // With no missing key only a notice appears; otherwise the dialog opens, provided there is a
  // host. An exception derived from std::exception becomes an error notice and doesn't escape into
  // the GTK signal handler.
  void showTranslationReport() {
    try {
      const auto stats = localization_.getMissingKeysStats();
      if (stats.totalMissing == 0) {
        notify("✅ Aucune clé de traduction manquante !", ui::SnackBarKind::success);
        return;
      }
      if (host_) openTranslationReport(*host_, localization_, stats);
    } catch (const std::exception& e) {
      notify(std::string("Erreur lors de l'affichage du rapport: ") + e.what(), ui::SnackBarKind::error);
    }
  }

  std::shared_ptr<FleetStore> fleet_;
  Logger& logger_;
  KarvoLocalizationService& localization_;
  ui::OverlayHost* host_;
  // Declared last, so it is destroyed before the members that its handlers use.
  ui::Scope scope_;
};

}  // namespace

// The caller owns the returned tab. `sources` itself is read only during construction, but the
// logger and localization service it points to must stay alive as long as the tab.
std::unique_ptr<Gtk::Widget> makeStoresTab(const DebugOverlaySources& sources, ui::OverlayHost* host) {
  return std::make_unique<StoresTab>(sources, host);
}

}  // namespace ulvi::debug_overlay
