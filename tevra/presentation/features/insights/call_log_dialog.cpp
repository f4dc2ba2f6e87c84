/*
 * Builds the dialog content that shows how alert loading is doing, and opens it on the overlay
 * host. CallLogView reads the organization once, then fills two lists: the whoami rows, redrawn
 * when an asynchronous probe answers, and the call rows, redrawn whenever the observed call log
 * changes. Both lists are rebuilt from scratch into vectors of owned widgets. What the probe
 * returned is kept in the view's state, so the copy button can write the same facts as text
 * together with the log as it is at that moment.
 */
#include "tevra/presentation/features/insights/call_log_dialog.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>
#include <gtkmm/spinner.h>

#include "tevra/presentation/features/insights/store/call_log_text.h"
#include "tevra/presentation/features/insights/store/loading_progress_model.h"
#include "ulvi_common/api/syncer/sp/alert_call_log.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/presentation/ui/cached_svg_icons.h"
#include "ulvi_common/presentation/ui/clipboard.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/utils/smart_logging_extension.h"

namespace tevra::insights {
namespace {

using ulvi::api::WhoamiResult;
using ulvi::sp::AlertCallRecord;

constexpr const char* kCopied = "insights.call_log.copied";  // a translation key

// The chip colour class of an HTTP status: teal for success, deep orange for refused access, red otherwise.
const char* statusClass(int status) {
  // For example 204 gives status-ok and 403 status-denied, while 304, 404 and 500 all give
  // status-failed.
  if (status >= 200 && status <= 299) return "status-ok";
  if (status == 401 || status == 403) return "status-denied";
  return "status-failed";
}

// The label is managed, so the container it is packed into owns it; a caller must pack it. The
// same holds for line().
Gtk::Label* chip(const std::string& text, const char* cls) {
  auto* l = Gtk::make_managed<Gtk::Label>(text);
  l->get_style_context()->add_class("status-chip");
  l->get_style_context()->add_class(cls);
  return l;
}

Gtk::Label* line(const std::string& text, const char* cls = nullptr) {
  auto* l = Gtk::make_managed<Gtk::Label>(text);
  // halign places the label at the start of its space, and xalign does the same for the text
  // inside a label that is given more width than it needs.
  l->set_halign(Gtk::ALIGN_START);
  l->set_xalign(0);
  if (cls) l->get_style_context()->add_class(cls);
  return l;
}

class CallLogView final : public Gtk::Box {
 public:
  CallLogView(CallLogServices s, std::function<void()> close)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0),
        services_(std::move(s)),
        close_(std::move(close)),
        log_(services_.log ? *services_.log : ulvi::sp::AlertCallLog::instance()) {
    set_name("callLogDialog");
    get_style_context()->add_class("call-log-dialog");
    set_size_request(480, -1);
    // Read once, before the organization row is built from state_. A later change of organization
    // does not alter an open dialog.
    if (services_.organization) {
      auto [label, migrated] = services_.organization();
      state_.organizationLabel = label.empty() ? "—" : label;
      state_.migrated = migrated;
    }

    auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    header->get_style_context()->add_class("call-log-header");
    header->pack_start(*ui::tevraSvgPicture("assets/icons/v2/search.svg", 20, 0xFFFFFFFF), Gtk::PACK_SHRINK);
    auto* title = line(ui::tr("insights.call_log.title"), "call-log-title");
    header->pack_start(*title, Gtk::PACK_EXPAND_WIDGET);
    auto* closeButton = ui::named<Gtk::Button>("callLogCloseButton");
    closeButton->set_relief(Gtk::RELIEF_NONE);
    closeButton->add(*ui::tevraSvgPicture("assets/icons/v2/close.svg", 18, 0xFFFFFFFF));
    closeButton->get_accessible()->set_name(ui::tr("common.dialog.action.close"));
    scope_.connect(closeButton->signal_clicked(), [this] {
      if (close_) close_();
    });
    header->pack_end(*closeButton, Gtk::PACK_SHRINK);
    pack_start(*header, Gtk::PACK_SHRINK);

    auto* org = ui::named<Gtk::Box>("callLogOrganization", Gtk::ORIENTATION_HORIZONTAL, 6);
    org->get_style_context()->add_class("call-log-org");
    org->get_style_context()->add_class(state_.migrated ? "migrated" : "not-migrated");
    org->pack_start(*line(state_.organizationLabel + " — "), Gtk::PACK_SHRINK);
    org->pack_start(
        *ui::tevraSvgPicture(
            state_.migrated ? "assets/icons/v2/check-circle-outline.svg" : "assets/icons/v2/warning-outline.svg", 16),
        Gtk::PACK_SHRINK);
    org->pack_start(*line(ui::tr(state_.migrated ? "insights.call_log.migrated" : "insights.call_log.not_migrated")),
                    Gtk::PACK_SHRINK);
    pack_start(*org, Gtk::PACK_SHRINK);

    auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    body->set_border_width(12);
    body->pack_start(*line(ui::tr("insights.call_log.whoami"), "call-log-heading"), Gtk::PACK_SHRINK);
    whoami_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    body->pack_start(*whoami_, Gtk::PACK_SHRINK);
    body->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
    auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
    // The list never scrolls sideways, so a long text in a row has to wrap or be ellipsized, or it
    // would widen the whole dialog.
    scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    scroller->set_min_content_height(200);
    scroller->set_max_content_height(360);
    // Lets the area grow with its rows between the two limits: it takes 200 pixels when nearly
    // empty, grows up to 360, and scrolls beyond that.
    scroller->set_propagate_natural_height(true);
    calls_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
    scroller->add(*calls_);
    body->pack_start(*scroller, Gtk::PACK_EXPAND_WIDGET);
    body->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
    auto* footer = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    footer_ = ui::named<Gtk::Label>("callLogFooter");
    footer->pack_start(*footer_, Gtk::PACK_SHRINK);
    auto* copy = ui::named<Gtk::Button>("callLogCopyButton");
    copy->set_relief(Gtk::RELIEF_NONE);
    auto* copyContent = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
    copyContent->pack_start(*ui::tevraSvgPicture("assets/icons/v2/link.svg", 16), Gtk::PACK_SHRINK);
    copyContent->pack_start(*Gtk::make_managed<Gtk::Label>(ui::tr("insights.call_log.copy")), Gtk::PACK_SHRINK);
    copy->add(*copyContent);
    copy->get_accessible()->set_name(ui::tr("insights.call_log.copy"));
    scope_.connect(copy->signal_clicked(), [this] { onCopy(); });
    footer->pack_end(*copy, Gtk::PACK_SHRINK);
    body->pack_start(*footer, Gtk::PACK_SHRINK);
    pack_start(*body, Gtk::PACK_EXPAND_WIDGET);

    // These calls need whoami_ and footer_ to exist, so they come after the whole tree is built.
    // At this point state_.whoami is unset and showWhoami draws the spinner.
    showWhoami();
    updateFooter();
    show_all();
    // The first function reads the observable log and the second draws what it returned, so a new
    // call in the log rebuilds the rows. A null list is drawn like an empty one.
    scope_.react(
        [this] { return log_.calls().get(); },
        [this](const ulvi::sp::AlertCallList& list) { showCalls(list ? *list : std::vector<AlertCallRecord>{}); });
    probeTask_ = startProbe();
  }

  const CallLogState& state() const { return state_; }

 private:
  // Fetches the whoami results and redraws the rows and the footer. The view can be destroyed
  // while the probe is awaited, so the token is taken before the wait, and after it no member may
  // be used until the token has been checked.
  base::async::Task<void> startProbe() {
    if (!services_.probe) co_return;
    auto alive = scope_.token();
    std::vector<WhoamiResult> results;
    try {
      results = co_await services_.probe();
    } catch (const std::exception& e) {
      ulvi::smartPrint(std::string("[CallLog] whoami probe failed: ") + e.what());
    }
    if (!alive) co_return;  // closed while probing: the results are dropped
    state_.whoami = std::move(results);
    showWhoami();
    updateFooter();
  }

  // Draws one of two states: unset results mean the probe has not answered and give a spinner row,
  // while a set list gives one row per result, possibly none.
  void showWhoami() {
    // Destroying the owned rows also takes them out of whoami_, so nothing needs to be removed
    // from the box by hand.
    whoamiRows_.clear();
    if (!state_.whoami) {
      auto* row = own(whoamiRows_, "callLogWhoamiProgress");
      auto* spinner = Gtk::make_managed<Gtk::Spinner>();
      spinner->start();
      row->pack_start(*spinner, Gtk::PACK_SHRINK);
      row->pack_start(*line(ui::tr("insights.call_log.checking")), Gtk::PACK_SHRINK);
      whoami_->pack_start(*row, Gtk::PACK_SHRINK);
    } else {
      for (const auto& r : *state_.whoami) {
        auto* row = own(whoamiRows_, "callLogWhoamiRow");
        const bool ok = r.statusCode >= 200 && r.statusCode <= 299;
        // Success is tested first, then whether a request was made at all. A 200 gets the check,
        // an attempted request answered with 500 the error icon, and a backend that was not asked
        // the radio_off icon with a status-none chip.
        const char* icon = ok ? "assets/icons/v2/check-circle-outline.svg"
                              : (r.attempted ? "assets/icons/v2/error-outline.svg" : "assets/icons/v2/radio_off.svg");
        row->pack_start(*ui::tevraSvgPicture(icon, 16), Gtk::PACK_SHRINK);
        auto* label = line(r.backend);
        // A common minimum width lines up the chips of the different rows.
        label->set_size_request(120, -1);
        row->pack_start(*label, Gtk::PACK_SHRINK);
        row->pack_start(*chip(whoamiStatusText(r), r.attempted ? statusClass(r.statusCode) : "status-none"),
                        Gtk::PACK_SHRINK);
        // An identity that is present but empty counts as none, and the detail text is then
        // dimmed.
        const bool hasIdentity = r.identity && !r.identity->empty();
        auto* detail = line(whoamiDetailText(r), hasIdentity ? "call-log-identity" : "dim-label");
        detail->set_ellipsize(Pango::ELLIPSIZE_END);
        row->pack_start(*detail, Gtk::PACK_EXPAND_WIDGET);
        whoami_->pack_start(*row, Gtk::PACK_SHRINK);
      }
    }
    // Rows made after the constructor's show_all start out hidden, so each rebuild has to show
    // them itself. The same goes for showCalls.
    whoami_->show_all();
  }

  void showCalls(const std::vector<AlertCallRecord>& calls) {
    // Destroys every old row, so no pointer to one may be kept between two rebuilds.
    callRows_.clear();
    if (calls.empty()) {
      auto* empty = own(callRows_, "callLogEmpty");
      empty->set_margin_top(24);
      empty->pack_start(*Gtk::make_managed<Gtk::Label>(ui::tr("insights.call_log.empty")), Gtk::PACK_EXPAND_WIDGET);
      calls_->pack_start(*empty, Gtk::PACK_SHRINK);
    }
    for (std::size_t i = 0; i < calls.size(); ++i) {
      const auto& c = calls[i];
      auto* entry = own(callRows_, "callLogEntry");
      // own() makes horizontal rows with a spacing of 8; an entry stacks its lines instead, so
      // both are changed here.
      entry->set_orientation(Gtk::ORIENTATION_VERTICAL);
      entry->set_spacing(2);
      // The first entry gets no divider, so lines appear only between entries.
      if (i > 0) entry->get_style_context()->add_class("divided");
      entry->set_margin_top(4);
      entry->set_margin_bottom(4);
      auto* first = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
      first->pack_start(*line(callTimeText(c), "tabular"), Gtk::PACK_SHRINK);
      first->pack_start(*chip(std::to_string(c.statusCode), statusClass(c.statusCode)), Gtk::PACK_SHRINK);
      auto* backend = line(backendName(c.baseUrl, services_.backends));
      backend->set_ellipsize(Pango::ELLIPSIZE_END);
      first->pack_start(*backend, Gtk::PACK_EXPAND_WIDGET);
      first->pack_end(*line(std::to_string(c.elapsedMs) + " ms"), Gtk::PACK_SHRINK);
      entry->pack_start(*first, Gtk::PACK_SHRINK);
      entry->pack_start(*line(alertCountText(c)), Gtk::PACK_SHRINK);
      // The endpoint goes through maskCredentials before it reaches the label, and so does the
      // error text below.
      auto* url = line(maskCredentials(c.endpoint), "call-log-url");
      url->set_line_wrap(true);
      // A URL may offer no spaces to break at, so it wraps at any character. The limit of two
      // lines works only together with wrapping and ellipsizing, and the 60 characters bound the
      // width the label asks for.
      url->set_line_wrap_mode(Pango::WRAP_CHAR);
      url->set_lines(2);
      url->set_ellipsize(Pango::ELLIPSIZE_END);
      url->set_max_width_chars(60);
      entry->pack_start(*url, Gtk::PACK_SHRINK);
      if (c.error) {
        auto* error = line(maskCredentials(*c.error), "call-log-error");
        error->set_ellipsize(Pango::ELLIPSIZE_END);
        entry->pack_start(*error, Gtk::PACK_SHRINK);
      }
      calls_->pack_start(*entry, Gtk::PACK_SHRINK);
    }
    calls_->show_all();
  }

  // Creates a named row, stores its ownership in rows and returns a plain pointer for packing.
  // That pointer is valid until the vector is cleared.
  static Gtk::Box* own(std::vector<std::unique_ptr<Gtk::Widget>>& rows, const char* key) {
    auto row = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    row->set_name(key);
    // Taken before the move, after which row is null.
    auto* raw = row.get();
    rows.push_back(std::move(row));
    return raw;
  }

  // Counted when the dialog is built and when the probe answers, as the list shown may have grown since.
  void updateFooter() {
    const auto list = log_.calls().peek();
    footer_->set_text(callLogFooter(list ? list->size() : 0, log_.isFull()));
  }

  // Copies the log as it is at the press, which may hold more calls than the footer counted.
  // Before the probe has answered, state_.whoami is still unset in what callLogText receives.
  void onCopy() {
    const auto list = log_.calls().peek();
    const auto text = callLogText(state_, list ? *list : std::vector<AlertCallRecord>{}, services_.backends);
    (services_.clipboard ? *services_.clipboard : ui::Clipboard::current()).setText(text);
    // Only the confirmation needs an overlay host; the text is on the clipboard either way.
    if (auto* host = ui::OverlayHost::of(*this)) host->showSnackBar(kCopied, ui::SnackBarKind::warning);
  }

  CallLogServices services_;
  std::function<void()> close_;
  ulvi::sp::AlertCallLog& log_;
  CallLogState state_;
  // Rebuilt whole (at most 100 calls): owned here, since removing a managed child does not free it.
  std::vector<std::unique_ptr<Gtk::Widget>> whoamiRows_;
  std::vector<std::unique_ptr<Gtk::Widget>> callRows_;
  Gtk::Box* whoami_ = nullptr;
  Gtk::Box* calls_ = nullptr;
  Gtk::Label* footer_ = nullptr;
  // Stands before scope_, so on destruction the scope goes first and its token is already dead
  // when the task is released.
  base::async::Task<void> probeTask_;
  ui::Scope scope_;
};

}  // namespace

CallLogServices CallLogServices::fromLocator(ulvi::di::ServiceLocator& locator) {
  CallLogServices s;
  s.probe = [] { return ulvi::api::probeWhoamiAllBackends(); };
  auto fleet = locator.tryGet<ulvi::FleetStore>();
  // The store is captured by shared pointer, so the function stays usable after the locator is
  // gone. Having no store and having no current organization give the same answer: a dash, not
  // migrated.
  s.organization = [fleet]() -> std::pair<std::string, bool> {
    const auto org = fleet ? fleet->currentOrganization() : nullptr;
    if (!org) return {"—", false};
    return {org->organizationLabel(), org->orgIsMigrated()};
  };
  s.backends = ulvi::api::whoamiBackends();
  return s;
}

std::unique_ptr<Gtk::Widget> makeCallLogView(CallLogServices services, std::function<void()> close) {
  return std::make_unique<CallLogView>(std::move(services), std::move(close));
}

void showCallLogDialog(Gtk::Widget& context, CallLogServices services) {
  auto* host = ui::OverlayHost::of(context);
  // Without an overlay host the call does nothing, and no probe is started.
  if (!host) return;
  ui::DialogOptions options;
  options.fitContent = true;
  options.barrierLabel = "CallLog";
  // The builder owns the services, since it may run after this function has returned. It hands the
  // view a copy, and the close function keeps its own copy of the dialog handle.
  auto build = [services = std::move(services)](ui::DialogHandle handle) -> std::unique_ptr<Gtk::Widget> {
    return makeCallLogView(services, [handle] { handle.close(); });
  };
  host->openDialog(std::move(build), options).detach();
}

}  // namespace tevra::insights
