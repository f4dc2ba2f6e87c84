/*
 * Shows the syncer registry as a block of global counts followed by one card per syncer. Values
 * are not pushed into the labels: each label gets a small function that reads the syncer or the
 * registry, and a binding in a scope keeps the label on its result. Each card has its own scope,
 * so its bindings end with it, while the tab's scope holds the global counts. The card list is
 * made through observedPart and built untracked, so changes inside a syncer update labels and
 * leave the cards in place.
 */
#include "ulvi_common/services/debug_overlay/tabs/syncers_tab.h"

#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "base/json/json.h"
#include "base/rx/batch.h"
#include "ulvi_common/api/syncer/karvo_data_syncer.h"
#include "ulvi_common/api/syncer/karvo_data_syncer_store.h"
#include "ulvi_common/presentation/ui/bind.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/services/debug_overlay/debug_overlay_builders.h"
#include "ulvi_common/services/debug_overlay/store/debug_overlay_sources.h"
#include "ulvi_common/services/debug_overlay/store/syncers_tab_model.h"

namespace ulvi::debug_overlay {

namespace {

using syncer::KarvoDataSyncer;
using Text = std::function<std::string()>;

// Tones other than success and info share the muted class. bindTone removes classes by name, so a
// class added here must be added to its list as well.
const char* syncerToneClass(Tone tone) {
  switch (tone) {
    case Tone::success:
      return "debug-tone-success";
    case Tone::info:
      return "debug-tone-blue";
    default:
      break;
  }
  return "debug-tone-muted";
}

// Keeps the tone class of `widget` on `tone()`.
void bindTone(ui::Scope& scope, Gtk::Widget& widget, std::function<Tone()> tone) {
  // The reaction holds `widget` by reference, so the widget must live until the scope is released.
  scope.react(std::move(tone), [&widget](Tone t) {
    auto style = widget.get_style_context();
    // All three classes are removed before one is added, so the widget carries a single tone.
    // Without this, going from success to info would leave both classes on it.
    for (const char* cls : {"debug-tone-success", "debug-tone-blue", "debug-tone-muted"}) style->remove_class(cls);
    style->add_class(syncerToneClass(t));
  });
}

// "label:" in a 120-pixel column, then the value in monospace, bound to `value`.
Gtk::Widget* boundRow(ui::Scope& scope, const std::string& label, Text value) {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  row->set_margin_bottom(8);
  auto* name = Gtk::make_managed<Gtk::Label>(label + ":");
  name->set_xalign(0);
  // The fixed width lines the values up below each other; -1 leaves the height to the label.
  name->set_size_request(120, -1);
  name->get_style_context()->add_class("debug-row-label");
  auto* v = Gtk::make_managed<Gtk::Label>();
  v->set_xalign(0);
  // Selectable, so that a value can be copied out of the overlay.
  v->set_selectable(true);
  v->set_line_wrap(true);
  v->get_style_context()->add_class("debug-mono");
  ui::bind(scope, v->property_label(), std::move(value));
  row->pack_start(*name, Gtk::PACK_SHRINK);
  row->pack_start(*v, Gtk::PACK_EXPAND_WIDGET);
  return row;
}

// Puts two bound rows side by side in equal halves, so the second column starts at the same place
// on each line whatever the length of the texts.
Gtk::Box* boundPair(ui::Scope& scope, const std::string& a, Text av, const std::string& b, Text bv) {
  auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  line->set_homogeneous(true);
  line->pack_start(*boundRow(scope, a, std::move(av)));
  line->pack_start(*boundRow(scope, b, std::move(bv)));
  return line;
}

// The cast cuts off the fraction and doesn't round: 2900 ms gives "2s" and 900 ms gives "0s".
std::string wholeSeconds(syncer::SyncDuration d) {
  return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(d).count()) + "s";
}

// One syncer's card. Its labels follow the syncer's cells; lines that exist only in some states are hidden
// until then. The bindings live as long as the card.
class SyncerCard final : public Gtk::Box {
 public:
  // `syncer` must not be null, as it is used at once. The bindings capture the raw pointer `s`,
  // which stays valid because `syncer_` holds a share for the card's whole life.
  explicit SyncerCard(std::shared_ptr<KarvoDataSyncer> syncer)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0), syncer_(std::move(syncer)) {
    auto* s = syncer_.get();
    set_name("syncerCard");
    get_style_context()->add_class("debug-syncer-card");
    set_margin_bottom(16);
    // Captures only the pointer, so it can be copied into several bindings. The dot, the status
    // word and the "Status" line all use it and so can't show different states.
    const auto status = [s] { return syncerStatus(s->isActive(), s->isInitialized()); };

    auto* first = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    first->set_margin_bottom(8);
    auto* dot = Gtk::make_managed<Gtk::Label>("●");
    dot->get_style_context()->add_class("debug-status-dot");
    bindTone(scope_, *dot, [status] { return status().tone; });
    auto* title = ui::named<Gtk::Label>("syncerTitle", syncerTitle(s->typeName(), s->api().url));
    title->set_xalign(0);
    title->set_ellipsize(Pango::ELLIPSIZE_END);
    title->get_style_context()->add_class("debug-syncer-title");
    auto* state = ui::named<Gtk::Label>("syncerStatus");
    state->get_style_context()->add_class("debug-row-label");
    ui::bind(scope_, state->property_label(), [status] { return status().text; });
    bindTone(scope_, *state, [status] { return status().tone; });
    first->pack_start(*dot, Gtk::PACK_SHRINK);
    first->pack_start(*title, Gtk::PACK_EXPAND_WIDGET);
    first->pack_end(*state, Gtk::PACK_SHRINK);
    pack_start(*first, Gtk::PACK_SHRINK);

    line(
        "Status", [status] { return status().text; }, "Type", [s] { return apiTypeText(s->api().type); });
    line(
        "Initialized", [s] { return boolText(s->isInitialized()); }, "Has Error",
        [s] { return boolText(s->hasError()); });
    line(
        "Messages reçus", [s] { return std::to_string(s->received_count()); }, "Données reçues",
        [s] { return s->receivedStr(); });
    // A default time stands for "never happened": the lines with the last SP or SSE time stay
    // hidden until that time is later than this.
    const auto epoch = syncer::SyncTime{};
    // Read once while the card is built. It decides whether the SP lines exist at all, so enabling
    // this later doesn't add them to an existing card; the same goes for the SSE block.
    if (s->sp_enabled()) {
      line(
          "SP Position", [s] { return std::to_string(s->sp_position()) + "/" + std::to_string(kSpPositionMaximum); },
          "SP Delay", [s] { return std::to_string(s->sp_delay()) + "ms"; });
      line(
          "SP Loading", [s] { return boolText(s->sp_loading()); }, "SP Latence",
          [s] {
            return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(s->sp_lastDuration()).count()) +
                   "ms";
          });
      shownWhen(line(
                    "SP Dernier", [s] { return formatTimeAgo(s->now() - s->sp_last()); }, "SP Depuis",
                    [s] { return wholeSeconds(s->sp_lastSince()); }),
                [s, epoch] { return s->sp_last() > epoch; });
    }
    if (s->sse_enabled()) {
      line(
          "SSE Status", [s] { return std::string(syncer::toString(s->sse_status())); }, "SSE Enabled",
          [s] { return boolText(s->sse_enabled()); });
      shownWhen(line(
                    "SSE Dernier", [s] { return formatTimeAgo(s->now() - s->sse_last()); }, "SSE Depuis",
                    [s] { return wholeSeconds(s->sse_lastSince()); }),
                [s, epoch] { return s->sse_last() > epoch; });
    }
    // Gives zero when there has been no successful sync. The lines using it are hidden then, but
    // their bindings still run, so the empty optional must not be dereferenced.
    const auto since = [s] {
      const auto last = s->lastSuccessfulSync();
      return last ? s->now() - *last : std::chrono::system_clock::duration{};
    };
    shownWhen(line(
                  "Last sync", [since] { return formatTimeAgo(since()); }, "Next sync",
                  [since] { return calculateNextSync(since()); }),
              [s] { return s->lastSuccessfulSync().has_value(); });
  }

  // Ends the bindings while the labels they write to still exist; the child widgets go only later,
  // in the base class.
  ~SyncerCard() override { scope_.release(); }

 private:
  // Returns the packed line so that shownWhen can take it over when it should appear in some
  // states only.
  Gtk::Box* line(const std::string& a, Text av, const std::string& b, Text bv) {
    auto* l = boundPair(scope_, a, std::move(av), b, std::move(bv));
    pack_start(*l, Gtk::PACK_SHRINK);
    return l;
  }

  void shownWhen(Gtk::Widget* widget, std::function<bool()> shown) {
    scope_.react(std::move(shown), [widget](bool v) {
      // The flag keeps a hidden line hidden when the tab calls show_all() on the whole tree. It
      // must be cleared before show_all() below, which does nothing on a widget that still has it
      // set.
      widget->set_no_show_all(!v);
      if (v) {
        widget->show_all();
      } else {
        widget->hide();
      }
    });
  }

  // Declared before the scope, so it is destroyed after it and the bindings don't outlast the
  // syncer they read.
  std::shared_ptr<KarvoDataSyncer> syncer_;
  ui::Scope scope_;
};

class SyncersTab final : public Gtk::ScrolledWindow {
 public:
  explicit SyncersTab(const DebugOverlaySources& sources) : registry_(sources.syncers) {
    set_name("syncersTab");
    set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 20);
    column->set_border_width(16);
    add(*column);

    auto* global = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
    // Makes a text function for one key of the registry's status. The lookup happens on each call,
    // so the label follows the registry. A null registry or an unknown key reads "0"; a found
    // value is shown as its JSON text, so the number 3 reads "3".
    const auto count = [this](const char* key) -> Text {
      return [this, key] {
        if (!registry_) return std::string("0");
        const auto status = registry_->syncersStatus();
        const auto it = status.find(key);
        return it == status.end() ? std::string("0") : it->dump();
      };
    };
    global->pack_start(*boundPair(scope_, "Total Syncers", count("total"), "Active Syncers", count("active")),
                       Gtk::PACK_SHRINK);
    global->pack_start(*boundPair(scope_, "Critical Syncers", count("critical"), "Ready Syncers", count("ready")),
                       Gtk::PACK_SHRINK);
    global->pack_start(
        *boundPair(scope_, "Initialized Syncers", count("initialized"), "Syncers with Errors", count("errors")),
        Gtk::PACK_SHRINK);
    auto* globalSection = buildSection("Global Status", *global);
    globalSection->set_name("syncersGlobalSection");
    column->pack_start(*globalSection, Gtk::PACK_SHRINK);
    // Cards are made again only when the registry's list changes; their labels follow their syncer.
    column->pack_start(*observedPart("syncersListSection", [this] { return listSection(); }), Gtk::PACK_SHRINK);
    show_all();
  }

  ~SyncersTab() override { scope_.release(); }

 private:
  // The list is copied before the untracked block, so this part depends on the registry's list. A
  // null registry leaves the section with its title and no cards.
  Gtk::Widget* listSection() {
    std::vector<std::shared_ptr<KarvoDataSyncer>> list;
    if (registry_)
      for (const auto& s : registry_->syncers()) list.push_back(s);
    auto* cards = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
    // The card constructor reads syncer state such as sp_enabled(). Tracked, those reads would
    // make the whole list be rebuilt when one of them changes.
    base::rx::untracked([&] {
      for (auto& s : list) cards->pack_start(*Gtk::make_managed<SyncerCard>(s), Gtk::PACK_SHRINK);
    });
    return buildSection("Individual Syncers", *cards);
  }

  std::shared_ptr<syncer::KarvoDataSyncerStore> registry_;
  ui::Scope scope_;
};

}  // namespace

// The card is managed, so the caller must put it into a container, which then owns it. `syncer`
// must not be null.
Gtk::Widget* makeSyncerCard(std::shared_ptr<KarvoDataSyncer> syncer) {
  return Gtk::make_managed<SyncerCard>(std::move(syncer));
}

// The host is left unnamed because this tab shows no notices or dialogs.
std::unique_ptr<Gtk::Widget> makeSyncersTab(const DebugOverlaySources& sources, ui::OverlayHost*) {
  return std::make_unique<SyncersTab>(sources);
}

}  // namespace ulvi::debug_overlay
