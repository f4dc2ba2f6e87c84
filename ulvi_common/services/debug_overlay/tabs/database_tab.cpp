/*
 * Lays out the database tab over a DatabaseTabStore that it owns. Button clicks call the store,
 * and the store's observable values come back through reactions in scope_ and through the observed
 * cards, so the handlers do not update widgets themselves. Messages take a separate way, from the
 * store's callback to the host's snack bar. The constructor builds and connects everything first
 * and starts the store last.
 */
#include "ulvi_common/services/debug_overlay/tabs/database_tab.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/frame.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/textview.h>

#include <string>

#include "ulvi_common/presentation/ui/clipboard.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/services/debug_overlay/debug_overlay_builders.h"
#include "ulvi_common/services/debug_overlay/store/database_tab_store.h"

namespace ulvi::debug_overlay {

namespace {

// Snack bars have fewer kinds than there are tones: info and muted both become neutral.
ui::SnackBarKind kindOf(Tone tone) {
  switch (tone) {
    case Tone::success:
      return ui::SnackBarKind::success;
    case Tone::error:
      return ui::SnackBarKind::error;
    case Tone::warning:
      return ui::SnackBarKind::warning;
    default:
      return ui::SnackBarKind::neutral;
  }
}

// The widgets made in the constructor are managed and belong to their containers, while the store
// and the scope belong to the tab. The host is only borrowed: it may be null, and otherwise must
// outlive the tab, since the callbacks keep the raw pointer.
class DatabaseTab final : public Gtk::Box {
 public:
  DatabaseTab(const DebugOverlaySources& sources, ui::OverlayHost* host)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12), store_(sources, [host](const std::string& text, Tone tone) {
          if (host) host->showSnackBar(text, kindOf(tone));
        }) {
    set_name("databaseTab");
    set_border_width(16);
    const std::string storeName = DatabaseTabStore::kStoreName;

    auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* title = Gtk::make_managed<Gtk::Label>("Database/" + storeName + " Statistics");
    title->set_xalign(0);
    title->get_style_context()->add_class("debug-title");
    auto* refresh = iconButton("databaseRefreshButton", "view-refresh-symbolic", "Actualiser les données");
    auto* cleanup = iconButton("databaseCleanupButton", "edit-clear-all-symbolic", "Nettoyage mémoire forcé");
    auto* clear = iconButton("databaseClearButton", "user-trash-symbolic", "Effacer tous les caches");
    clear->get_style_context()->add_class("destructive-action");
    header->pack_start(*title, Gtk::PACK_EXPAND_WIDGET);
    for (auto* b : {refresh, cleanup, clear}) header->pack_start(*b, Gtk::PACK_SHRINK);
    pack_start(*header, Gtk::PACK_SHRINK);

    auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
    // No horizontal scrolling: the cards have to fit the width, which is why the long note below
    // wraps.
    scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    auto* cards = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    scroll->add(*cards);
    pack_start(*scroll, Gtk::PACK_EXPAND_WIDGET);

    // This card is built once from fixed text and is not observed, so its status never changes
    // while the tab exists.
    cards->pack_start(*buildInfoCard(storeName + " Database (Persistant)", "dialog-error-symbolic", "red",
                                     *buildRows({{"Status", "❌ Non initialisé", Tone::error}})),
                      Gtk::PACK_SHRINK);
    // The store is read inside the callback, so that the observed part sees which values the card
    // depends on. Each call makes new widgets, so no pointer to them should be kept outside.
    cards->pack_start(*observedPart("memoryCacheCard",
                                    [this] {
                                      auto* body = buildRows(store_.memoryCardRows());
                                      auto* note = Gtk::make_managed<Gtk::Label>(
                                          "Note: Le cache mémoire a été supprimé car il était redondant avec "
                                          "alert_store.");
                                      note->set_xalign(0);
                                      note->set_line_wrap(true);
                                      note->get_style_context()->add_class("debug-note");
                                      body->pack_start(*note, Gtk::PACK_SHRINK);
                                      return buildInfoCard("Cache Memory (DÉSACTIVÉ)", "dialog-information-symbolic",
                                                           "grey", *body);
                                    }),
                      Gtk::PACK_SHRINK);
    cards->pack_start(*observedPart("fleetCacheCard",
                                    [this] {
                                      auto* body = buildRows(store_.fleetCardRows());
                                      const auto lines = store_.fleetSyncLines();
                                      // The heading is added only together with lines, so an empty
                                      // list leaves no orphaned title.
                                      if (!lines.empty()) {
                                        auto* heading = Gtk::make_managed<Gtk::Label>("Dernières synchronisations:");
                                        heading->set_xalign(0);
                                        heading->get_style_context()->add_class("debug-sync-heading");
                                        body->pack_start(*heading, Gtk::PACK_SHRINK);
                                        for (const auto& line : lines) {
                                          auto* l = Gtk::make_managed<Gtk::Label>(line);
                                          l->set_xalign(0);
                                          l->get_style_context()->add_class("debug-mono-small");
                                          body->pack_start(*l, Gtk::PACK_SHRINK);
                                        }
                                      }
                                      return buildInfoCard("Fleet Cache (Short Polling)", "network-server-symbolic",
                                                           "blue", *body);
                                    }),
                      Gtk::PACK_SHRINK);
    // These two buttons repeat the header's clean-up and clear actions with visible texts; both
    // pairs are connected to the same store methods below and should stay in step.
    auto* actions = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    actions->set_homogeneous(true);
    auto* cleanupAction = iconTextButton("databaseCleanupAction", "Nettoyage Mémoire", "edit-clear-all-symbolic");
    cleanupAction->get_style_context()->add_class("debug-orange-button");
    auto* clearAction = iconTextButton("databaseClearAction", "Effacer Tous Caches", "user-trash-symbolic");
    clearAction->get_style_context()->add_class("destructive-action");
    actions->pack_start(*cleanupAction);
    actions->pack_start(*clearAction);
    cards->pack_start(*buildInfoCard("Actions", "preferences-system-symbolic", "grey", *actions), Gtk::PACK_SHRINK);

    auto* bottom = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* frame = Gtk::make_managed<Gtk::Frame>("Résultats (copiable)");
    auto* resultsScroll = Gtk::make_managed<Gtk::ScrolledWindow>();
    // Equal minimum and maximum fix the height, so longer results scroll instead of pushing the
    // cards up.
    resultsScroll->set_min_content_height(80);  // four lines
    resultsScroll->set_max_content_height(80);
    // Kept as a member because the reaction on resultsText() writes into it later. It is a
    // borrowed pointer: the scrolled window owns the view.
    results_ = ui::named<Gtk::TextView>("databaseResultsField");
    results_->set_editable(false);
    results_->set_monospace(true);
    results_->get_accessible()->set_name("Résultats (copiable)");
    resultsScroll->add(*results_);
    frame->add(*resultsScroll);
    auto* copy = iconButton("databaseCopyButton", "edit-copy-symbolic", "Copier les résultats");
    copy->set_valign(Gtk::ALIGN_CENTER);
    bottom->pack_start(*frame, Gtk::PACK_EXPAND_WIDGET);
    bottom->pack_start(*copy, Gtk::PACK_SHRINK);
    pack_start(*bottom, Gtk::PACK_SHRINK);
    // Comes after all packing, because show_all() reaches only the children present at that
    // moment.
    show_all();

    // The first function reads the store and the second applies the value to the button. The busy
    // look therefore follows the store, whoever started the refresh, and not the click.
    scope_.react([this] { return store_.isRefreshing(); },
                 [refresh](bool busy) { setIconButtonBusy(*refresh, "view-refresh-symbolic", busy); });
    scope_.react([this] { return store_.resultsText(); },
                 [this](const std::string& text) { results_->get_buffer()->set_text(text); });
    // The refresh is started and detached: the click handler returns without waiting for its
    // result, and progress is seen through isRefreshing().
    scope_.connect(refresh->signal_clicked(), [this] { store_.refresh().detach(); });
    scope_.connect(cleanup->signal_clicked(), [this] { store_.forceMemoryCleanup(); });
    scope_.connect(cleanupAction->signal_clicked(), [this] { store_.forceMemoryCleanup(); });
    scope_.connect(clear->signal_clicked(), [this] { store_.clearAllCaches().detach(); });
    scope_.connect(clearAction->signal_clicked(), [this] { store_.clearAllCaches().detach(); });
    scope_.connect(copy->signal_clicked(), [this, host] {
      // Copies the store's text rather than the view's buffer, so a selection in the field plays
      // no part. Copying works without a host too; only the confirmation is dropped.
      ui::Clipboard::current().setText(store_.resultsText());
      if (host) host->showSnackBar("Résultats copiés dans le presse-papiers", ui::SnackBarKind::success);
    });
    // Last on purpose: the reactions and handlers above are in place before the store begins to
    // change its values.
    store_.start();
  }

 private:
  DatabaseTabStore store_;
  Gtk::TextView* results_ = nullptr;
  // Declared last and so destroyed first, before store_ and results_, which its reactions and
  // click handlers use.
  ui::Scope scope_;
};

}  // namespace

// The tab itself is not managed: the caller owns it through the returned pointer.
std::unique_ptr<Gtk::Widget> makeDatabaseTab(const DebugOverlaySources& sources, ui::OverlayHost* host) {
  return std::make_unique<DatabaseTab>(sources, host);
}

}  // namespace ulvi::debug_overlay
