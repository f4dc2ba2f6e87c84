/*
 * Shows how far the alerts have loaded as a chip with two faces, one for loading with a progress
 * line and one for done. Counts from the alert store go through LoadingProgressModel, and a
 * reaction writes its result into the widgets. A primary-button tap leads to the call log, and
 * admins also get a tooltip with the counts by source. Both stores are optional, so each use
 * checks for null first.
 */
#include "tevra/presentation/features/insights/loading_progress_bar.h"

#include <gtkmm/box.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/progressbar.h>
#include <gtkmm/tooltip.h>

#include "tevra/presentation/features/insights/call_log_dialog.h"
#include "tevra/presentation/features/insights/store/loading_progress_model.h"
#include "ulvi_common/api/whoami_probe.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/alert/alert_store.h"
#include "ulvi_common/domain/store/auth/user_store.h"
#include "ulvi_common/presentation/ui/cached_svg_icons.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace tevra::insights {
namespace {

// Copies the map into plain pairs in its iteration order, the form in which makeTooltip passes
// both per-source counts to sourceProgress.
std::vector<std::pair<std::string, std::int64_t>> entries(
    const base::rx::ObservableMap<std::string, std::int64_t>& map) {
  std::vector<std::pair<std::string, std::int64_t>> out;
  for (const auto& [k, v] : map) out.emplace_back(k, v);
  return out;
}

// Replaces every occurrence of token. The search resumes after the inserted value, so a value that
// itself contains the token can't loop forever: "{0} of {1}" with "{0}" set to "5" gives "5 of
// {1}", and a second call fills "{1}". The token must not be empty, because find would then match
// at every position.
std::string replaced(std::string text, std::string_view token, const std::string& value) {
  for (auto at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size()))
    text.replace(at, token.size(), value);
  return text;
}

class LoadingProgressBar final : public Gtk::EventBox {
 public:
  // The tap zone's scheduler is read from services_, not from s, which has already been moved
  // from. This relies on services_ being declared before tapZone_, as members are initialized in
  // declaration order.
  explicit LoadingProgressBar(LoadingProgressServices s)
      : services_(std::move(s)),
        tapZone_([this] { onTrigger(); },
                 services_.scheduler ? *services_.scheduler : base::async::Scheduler::current()) {
    set_name("loadingProgressBar");
    // Without a visible window the event box still receives button presses but paints no
    // background behind the chip.
    set_visible_window(false);
    add_events(Gdk::BUTTON_PRESS_MASK);
    get_accessible()->set_name(ui::tr("tevra.events_progress_name"));

    auto* chip = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
    done_ = ui::named<Gtk::Box>("loadingProgressDone", Gtk::ORIENTATION_HORIZONTAL, 6);
    done_->get_style_context()->add_class("progress-chip");
    done_->get_style_context()->add_class("done");
    done_->pack_start(*ui::tevraSvgPicture("assets/icons/v2/check-circle-outline.svg", 16, 0xFF4CB3B3),
                      Gtk::PACK_SHRINK);
    doneText_ = ui::named<Gtk::Label>("loadingProgressDoneText");
    done_->pack_start(*doneText_, Gtk::PACK_SHRINK);
    loading_ = ui::named<Gtk::Box>("loadingProgressLoading", Gtk::ORIENTATION_HORIZONTAL, 8);
    loading_->get_style_context()->add_class("progress-chip");
    line_ = ui::named<Gtk::ProgressBar>("loadingProgressLine");
    line_->set_size_request(120, 3);
    line_->set_valign(Gtk::ALIGN_CENTER);
    loading_->pack_start(*line_, Gtk::PACK_SHRINK);
    text_ = ui::named<Gtk::Label>("loadingProgressText");
    text_->set_ellipsize(Pango::ELLIPSIZE_END);
    text_->set_max_width_chars(28);
    loading_->pack_start(*text_, Gtk::PACK_SHRINK);
    chip->pack_start(*done_, Gtk::PACK_SHRINK);
    chip->pack_start(*loading_, Gtk::PACK_SHRINK);
    add(*chip);
    show_all();
    // Set only after show_all, which would otherwise skip both faces and leave their children
    // hidden. From here on a show_all from a parent can't reveal both at once; the reaction below
    // alone picks the visible one.
    done_->set_no_show_all(true);
    loading_->set_no_show_all(true);

    scope_.connect(signal_button_press_event(), [this](GdkEventButton* e) {
      // GTK sends a double click as two plain presses plus a GDK_2BUTTON_PRESS; the type check
      // drops the extra event, so the zone gets two taps, not three. Returning false lets the
      // press travel on to parent widgets.
      if (e->button == 1 && e->type == GDK_BUTTON_PRESS) tapZone_.tap();
      return false;
    });
    scope_.react(
        [this] {
          LoadingProgressInput in;
          if (services_.alerts) {
            in.expected = services_.alerts->totalAlertsExpected();
            in.received = services_.alerts->totalAlertsReceived();
            in.globalProgress = services_.alerts->globalLoadingProgress();
            in.listed = services_.alerts->filteredAlertCount();
          } else {
            // With no alert store there is nothing to wait for, so progress counts as complete.
            in.globalProgress = 1;
          }
          return LoadingProgressModel::of(in);
        },
        [this](const LoadingProgressModel& m) {
          done_->set_visible(m.done);
          loading_->set_visible(!m.done);
          // The hidden face's label is emptied, so the text stands in just one of them; the
          // accessible description carries it in either state.
          doneText_->set_text(m.done ? m.text : std::string());
          text_->set_text(m.done ? std::string() : m.text);
          line_->set_fraction(m.progress);
          get_accessible()->set_description(m.text);
        });
    // GTK emits query-tooltip only while has-tooltip is set, so this switch alone keeps the source
    // counts from non-admins. A missing user store counts as not admin.
    scope_.react([this] { return services_.users && services_.users->isKarvoAdmin(); },
                 [this](bool admin) { set_has_tooltip(admin); });
    scope_.connect(signal_query_tooltip(), [this](int, int, bool, const Glib::RefPtr<Gtk::Tooltip>& tooltip) {
      tooltip->set_custom(*makeTooltip());
      return true;
    });
  }

 private:
  // Built afresh at each showing, from the values of that moment.
  Gtk::Widget* makeTooltip() {
    // Without an alert store the box holds just the title.
    auto* box = ui::named<Gtk::Box>("loadingProgressTooltip", Gtk::ORIENTATION_VERTICAL, 2);
    auto* title = Gtk::make_managed<Gtk::Label>(ui::tr("tevra.events_progress_by_source"));
    title->get_style_context()->add_class("tooltip-title");
    title->set_halign(Gtk::ALIGN_START);
    title->set_margin_bottom(8);
    box->pack_start(*title, Gtk::PACK_SHRINK);
    if (services_.alerts) {
      const auto lines =
          sourceProgress(entries(services_.alerts->totalAlertsExpectedBySource()),
                         entries(services_.alerts->totalAlertsReceivedBySource()), ulvi::api::whoamiBackends());
      for (const auto& line : lines) {
        auto* l = Gtk::make_managed<Gtk::Label>(line.text());
        l->set_halign(Gtk::ALIGN_START);
        box->pack_start(*l, Gtk::PACK_SHRINK);
      }
      auto* total =
          Gtk::make_managed<Gtk::Label>(replaced(replaced(ui::tr("tevra.events_progress_total"), "{0}",
                                                          std::to_string(services_.alerts->totalAlertsReceived())),
                                                 "{1}", std::to_string(services_.alerts->totalAlertsExpected())));
      total->get_style_context()->add_class("tooltip-title");
      total->set_halign(Gtk::ALIGN_START);
      total->set_margin_top(8);
      box->pack_start(*total, Gtk::PACK_SHRINK);
    }
    // GTK 3 widgets start hidden, so the labels must be shown here or the tooltip would come up
    // without text.
    box->show_all();
    return box;
  }

  // An openCallLog callback takes precedence; otherwise the dialog's services are looked up at the
  // moment of the tap, not when the bar is built.
  void onTrigger() {
    if (services_.openCallLog)
      services_.openCallLog(*this);
    else
      showCallLogDialog(*this, CallLogServices::fromLocator(ulvi::di::ServiceLocator::current()));
  }

  LoadingProgressServices services_;
  Gtk::Box* done_ = nullptr;
  Gtk::Label* doneText_ = nullptr;
  Gtk::Box* loading_ = nullptr;
  Gtk::ProgressBar* line_ = nullptr;
  Gtk::Label* text_ = nullptr;
  TapZone tapZone_;
  // Declared last and so destroyed first, while the services and tap zone its callbacks use still
  // exist.
  ui::Scope scope_;
};

}  // namespace

// Fills in just the two stores, either of which may be null; the scheduler and openCallLog keep
// their defaults.
LoadingProgressServices LoadingProgressServices::fromLocator(ulvi::di::ServiceLocator& locator) {
  LoadingProgressServices s;
  s.alerts = locator.tryGet<ulvi::AlertStore>();
  s.users = locator.tryGet<ulvi::UserStore>();
  return s;
}

std::unique_ptr<Gtk::Widget> makeLoadingProgressBar(LoadingProgressServices services) {
  return std::make_unique<LoadingProgressBar>(std::move(services));
}

}  // namespace tevra::insights
