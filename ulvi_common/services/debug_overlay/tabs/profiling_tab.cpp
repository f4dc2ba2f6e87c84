/*
 * Builds the profiling page of the debug overlay as one vertical box: a header with two buttons, a
 * scrolling middle part and a copy section at the bottom. Data comes from the tab's store:
 * content() turns its summary and active steps into cards, while two reactions carry its loading
 * flag to the refresh button and its report text to the text view. Button clicks go the other way,
 * into the store. The constructor makes the widgets first, then the reactions and click handlers,
 * and asks for the first refresh last.
 */
#include "ulvi_common/services/debug_overlay/tabs/profiling_tab.h"

#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/expander.h>
#include <gtkmm/image.h>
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
#include "ulvi_common/services/debug_overlay/store/debug_overlay_sources.h"
#include "ulvi_common/services/debug_overlay/store/profiling_tab_store.h"
#include "ulvi_common/utils/auth_performance_profiler.h"

namespace ulvi::debug_overlay {

namespace {

using base::json::Json;

// GTK centres label text by default, hence the zero alignment. `cls` may be null, which leaves the
// label with no extra style class.
Gtk::Label* plainLabel(const std::string& text, const char* cls = nullptr) {
  auto* l = Gtk::make_managed<Gtk::Label>(text);
  l->set_xalign(0);
  if (cls) l->get_style_context()->add_class(cls);
  return l;
}

// Reads one field of a summary entry as display text. An absent or null field gives an empty
// string, a string is returned without its JSON quotes, and other values are serialised, so a
// count of 3 becomes "3".
std::string member(const Json& r, const char* key) {
  const auto it = r.find(key);
  if (it == r.end() || it->is_null()) return {};
  return it->is_string() ? it->get<std::string>() : it->dump();
}

// `fine` breaks out to the final return, so a value outside the enumerators also gets the OK icon
// instead of running off the end of the function.
const char* levelIcon(StepLevel level) {
  switch (level) {
    case StepLevel::slow:
      return "dialog-warning-symbolic";
    case StepLevel::watched:
      return "dialog-information-symbolic";
    case StepLevel::fine:
      break;
  }
  return "emblem-ok-symbolic";
}

// Same split as levelIcon(). A new level needs a case in both, or its icon and its colour will
// disagree.
const char* levelClass(StepLevel level) {
  switch (level) {
    case StepLevel::slow:
      return "debug-tone-error";
    case StepLevel::watched:
      return "debug-tone-warning";
    case StepLevel::fine:
      break;
  }
  return "debug-tone-success";
}

// The label takes the spare width, which pushes the value to the right edge. A null `cls` leaves
// the value in the plain heading style.
Gtk::Widget* metricRow(const std::string& label, const std::string& value, const char* cls) {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  row->pack_start(*plainLabel(label, "debug-tone-muted"), Gtk::PACK_EXPAND_WIDGET);
  auto* v = plainLabel(value, "debug-heading");
  if (cls) v->get_style_context()->add_class(cls);
  row->pack_end(*v, Gtk::PACK_SHRINK);
  return row;
}

// The reactions and handlers capture `this` or raw pointers to child widgets, so they must not run
// once the tab is gone.
class ProfilingTab final : public Gtk::Box {
 public:
  // Without a profiler in `sources` the store works on the process-wide AuthPerformanceProfiler
  // instance. `host` may be null: the buttons then still do their work, but without a notice.
  ProfilingTab(const DebugOverlaySources& sources, ui::OverlayHost* host)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 16),
        store_(sources.profiler ? *sources.profiler : AuthPerformanceProfiler::instance()),
        host_(host) {
    set_name("profilingTab");
    set_border_width(16);
    auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    header->pack_start(*plainLabel("Profiling des Performances", "debug-title"), Gtk::PACK_EXPAND_WIDGET);
    auto* refresh = iconButton("profilingRefreshButton", "view-refresh-symbolic", "Actualiser");
    auto* reset = iconButton("profilingResetButton", "edit-clear-all-symbolic", "Réinitialiser");
    header->pack_start(*refresh, Gtk::PACK_SHRINK);
    header->pack_start(*reset, Gtk::PACK_SHRINK);
    pack_start(*header, Gtk::PACK_SHRINK);

    auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
    // No horizontal scrolling: the content must fit the tab's width, and just the height overflows
    // into a scrollbar.
    scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    scroll->add(*observedPart("profilingContent", [this] { return content(); }));
    pack_start(*scroll, Gtk::PACK_EXPAND_WIDGET);

    auto* copySection = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    copySection->get_style_context()->add_class("debug-section");
    auto* copyHead = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    copyHead->pack_start(*Gtk::make_managed<Gtk::Image>("edit-copy-symbolic", Gtk::ICON_SIZE_BUTTON), Gtk::PACK_SHRINK);
    copyHead->pack_start(*plainLabel("Copier les résultats", "debug-heading"), Gtk::PACK_EXPAND_WIDGET);
    auto* copy = iconTextButton("profilingCopyButton", "Copier", "edit-copy-symbolic");
    copy->get_style_context()->add_class("debug-green-button");
    copyHead->pack_end(*copy, Gtk::PACK_SHRINK);
    copySection->pack_start(*copyHead, Gtk::PACK_SHRINK);
    auto* box = Gtk::make_managed<Gtk::ScrolledWindow>();
    // Six lines where there is room, three at least: at 120 px whatever the height, the tab came out taller
    // than the overlay on an 800 px kiosk screen (its footer past the window's bottom).
    box->set_min_content_height(60);
    box->set_max_content_height(120);
    // Without this the box would stay at its minimum height and the maximum would have no effect.
    // With it, a short report takes 60 px, a longer one grows with its text up to 120 px, and
    // beyond that it scrolls.
    box->set_propagate_natural_height(true);
    results_ = ui::named<Gtk::TextView>("profilingResultsField");
    results_->set_editable(false);
    results_->set_monospace(true);
    // The caption above is not tied to the text view, so a screen reader needs the name given
    // here.
    results_->get_accessible()->set_name("Résultats de profilage");
    box->add(*results_);
    copySection->pack_start(*box, Gtk::PACK_SHRINK);
    copySection->pack_start(*plainLabel("Copiez ce texte et partagez-le pour analyser les performances", "debug-note"),
                            Gtk::PACK_SHRINK);
    pack_start(*copySection, Gtk::PACK_SHRINK);
    show_all();

    // The first lambda reads the value from the store and the second applies it. `refresh` is a
    // child of this box, so the raw pointer is good for as long as the tab's widgets exist.
    scope_.react([this] { return store_.isLoading(); },
                 [refresh](bool busy) { setIconButtonBusy(*refresh, "view-refresh-symbolic", busy); });
    // set_text() replaces the whole buffer, so a selection made by hand in the old text is lost on
    // a change.
    scope_.react([this] { return store_.resultsText(); },
                 [this](const std::string& text) { results_->get_buffer()->set_text(text); });
    scope_.connect(refresh->signal_clicked(), [this] { store_.refresh(); });
    scope_.connect(reset->signal_clicked(), [this] {
      store_.reset();
      if (host_) host_->showSnackBar("Profilage réinitialisé", ui::SnackBarKind::success);
    });
    // The report is generated again at the click instead of being read back from the text view, so
    // the copy does not depend on what the field shows.
    scope_.connect(copy->signal_clicked(), [this] {
      ui::Clipboard::current().setText(store_.generateResultsText());
      if (host_)
        host_->showSnackBar("Résultats copiés dans le presse-papiers !", ui::SnackBarKind::success,
                            base::async::Millis(2000));
    });
    // Comes after the reactions are in place, so that they can pick up the loading flag and the
    // text this call changes.
    store_.refresh();
  }

 private:
  // Builds a new column on each call, from one of two shapes: a centred placeholder, or up to two
  // cards. The placeholder needs both sources to be empty; with no summary but one running step,
  // the result is a single "Étapes en cours (1)" card.
  Gtk::Widget* content() {
    const auto& summary = store_.summary();
    const auto& steps = store_.activeSteps();
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 24);
    // A summary that is not a JSON object, such as null, counts as no data.
    if ((!summary.is_object() || summary.empty()) && steps.empty()) {
      column->set_valign(Gtk::ALIGN_CENTER);
      auto* icon = Gtk::make_managed<Gtk::Image>();
      icon->set_from_icon_name("alarm-symbolic", Gtk::ICON_SIZE_DIALOG);
      icon->set_pixel_size(64);
      column->pack_start(*icon, Gtk::PACK_SHRINK);
      auto* none = plainLabel(ProfilingTabStore::kNoData, "debug-tone-muted");
      none->set_xalign(0.5);
      column->pack_start(*none, Gtk::PACK_SHRINK);
      auto* hint = plainLabel("Exécutez une authentification pour voir les données", "debug-tone-muted");
      hint->set_xalign(0.5);
      column->pack_start(*hint, Gtk::PACK_SHRINK);
      return column;
    }
    if (!steps.empty()) {
      auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
      for (const auto& step : steps) {
        auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
        row->pack_start(*Gtk::make_managed<Gtk::Image>("alarm-symbolic", Gtk::ICON_SIZE_BUTTON), Gtk::PACK_SHRINK);
        row->pack_start(*plainLabel(step, "debug-row-label"), Gtk::PACK_SHRINK);
        // A step for which the store has no elapsed time still gets its row, just without the
        // figure.
        if (auto elapsed = store_.elapsedText(step)) {
          auto* e = plainLabel(*elapsed, "debug-heading");
          e->get_style_context()->add_class("debug-tone-warning");
          row->pack_start(*e, Gtk::PACK_SHRINK);
        }
        body->pack_start(*row, Gtk::PACK_SHRINK);
      }
      column->pack_start(*buildInfoCard("Étapes en cours (" + std::to_string(steps.size()) + ")",
                                        "media-playback-start-symbolic", "orange", *body),
                         Gtk::PACK_SHRINK);
    }
    // The is_object() test also guards the loop below, since it.key() has a meaning for object
    // entries alone.
    if (summary.is_object() && !summary.empty()) {
      auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
      for (auto it = summary.begin(); it != summary.end(); ++it) {
        const auto& r = it.value();
        // The last duration stays text throughout: stepLevel() takes this string, and the same
        // string is shown in the header and in the first metric row. A missing "last" therefore
        // passes an empty string on.
        const auto last = member(r, "last");
        const auto level = stepLevel(last);
        auto* title = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
        auto* icon = Gtk::make_managed<Gtk::Image>(levelIcon(level), Gtk::ICON_SIZE_BUTTON);
        icon->get_style_context()->add_class(levelClass(level));
        title->pack_start(*icon, Gtk::PACK_SHRINK);
        auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
        auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
        line->pack_start(*plainLabel(it.key(), "debug-row-label"), Gtk::PACK_SHRINK);
        auto* lastLabel = plainLabel(last, "debug-heading");
        lastLabel->get_style_context()->add_class(levelClass(level));
        line->pack_start(*lastLabel, Gtk::PACK_SHRINK);
        texts->pack_start(*line, Gtk::PACK_SHRINK);
        texts->pack_start(*plainLabel(member(r, "description"), "debug-tone-muted"), Gtk::PACK_SHRINK);
        title->pack_start(*texts, Gtk::PACK_SHRINK);
        auto* expander = Gtk::make_managed<Gtk::Expander>();
        // The header is a widget rather than a text label, so the expander has no caption of its
        // own to announce; the step's key is set as its accessible name for that reason.
        expander->set_label_widget(*title);
        expander->get_accessible()->set_name(it.key());
        auto* metrics = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
        metrics->set_margin_start(28);
        // Two tones here against three in the header: a watched step has the warning class up
        // there and the success class in this row.
        metrics->pack_start(*metricRow("Dernière exécution", last,
                                       level == StepLevel::slow ? "debug-tone-error" : "debug-tone-success"),
                            Gtk::PACK_SHRINK);
        metrics->pack_start(*metricRow("Moyenne", member(r, "average"), "debug-tone-blue"), Gtk::PACK_SHRINK);
        metrics->pack_start(*metricRow("Nombre d'exécutions", member(r, "count"), "debug-tone-muted"),
                            Gtk::PACK_SHRINK);
        // Minimum and maximum are optional, and an absent, null or empty value drops the row. The
        // average and count rows above stay in place, with a blank value if the field is missing.
        if (!member(r, "min").empty())
          metrics->pack_start(*metricRow("Minimum", member(r, "min"), "debug-tone-success"), Gtk::PACK_SHRINK);
        if (!member(r, "max").empty())
          metrics->pack_start(*metricRow("Maximum", member(r, "max"), "debug-tone-error"), Gtk::PACK_SHRINK);
        expander->add(*metrics);
        body->pack_start(*expander, Gtk::PACK_SHRINK);
      }
      column->pack_start(*buildInfoCard("Résumé des performances (" + std::to_string(summary.size()) + ")",
                                        "utilities-system-monitor-symbolic", "blue", *body),
                         Gtk::PACK_SHRINK);
    }
    return column;
  }

  ProfilingTabStore store_;
  ui::OverlayHost* host_;
  // Owned by the widget tree, not by this pointer. Set in the constructor before the reaction that
  // writes to it is registered.
  Gtk::TextView* results_ = nullptr;
  // Declared last, hence destroyed first, while the store and pointers its callbacks use are still
  // there. Keep new members above it.
  ui::Scope scope_;
};

}  // namespace

// Returning the base type keeps ProfilingTab private to this translation unit.
std::unique_ptr<Gtk::Widget> makeProfilingTab(const DebugOverlaySources& sources, ui::OverlayHost* host) {
  return std::make_unique<ProfilingTab>(sources, host);
}

}  // namespace ulvi::debug_overlay
