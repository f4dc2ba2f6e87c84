/*
 * Shows the state of one server as a small pill: a coloured dot, a label and either a spinner or
 * six figures. buildPill() makes the whole pill from the current syncers, and the Observer runs it
 * again when what it read changes. The two factories differ in where the syncers come from: handed
 * in by the caller, or found through the service locator.
 */
#include "ulvi_common/presentation/top_bar/api_health_widget.h"

#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/spinner.h>

#include "base/rx/observable_list.h"
#include "ulvi_common/api/syncer/karvo_data_syncer.h"
#include "ulvi_common/api/syncer/karvo_data_syncer_store.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/presentation/top_bar/store/api_health_model.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/utils/karvo_app.h"

namespace ulvi {

namespace {

const char* dotClass(ApiHealthColor c) {
  switch (c) {
    case ApiHealthColor::purple:
      return "dot-purple";
    case ApiHealthColor::teal:
      return "dot-teal";
    case ApiHealthColor::orange:
      return "dot-orange";
    case ApiHealthColor::grey:
      return "dot-grey";
  }
  // Reached only by a value outside the cases above.
  return "dot-grey";
}

// The pill of one state; rebuilt whole by the observer (it is small).
std::unique_ptr<Gtk::Widget> buildPill(const SyncerCells* syncers, const std::string& url, const CurrentApp& app) {
  auto pill = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  pill->set_name("api_health_pill");
  pill->get_style_context()->add_class("api-health-pill");
  // An empty function cannot be called, so the running edition is asked for directly when none was
  // given. A given one is called at each rebuild.
  const auto server = apiHealthServer(url, app ? app() : KarvoApp::currentApp());
  auto* dot = Gtk::make_managed<Gtk::Box>();
  dot->set_size_request(10, 10);
  // Without it the box would stretch to the pill's height and the dot would not stay round.
  dot->set_valign(Gtk::ALIGN_CENTER);
  dot->get_style_context()->add_class("status-dot");
  dot->get_style_context()->add_class(dotClass(server.color));
  pill->pack_start(*dot, Gtk::PACK_SHRINK);
  pill->pack_start(*ui::named<Gtk::Label>("api_health_label", server.label + ": "), Gtk::PACK_SHRINK);
  std::optional<ApiHealthFigures> figures;
  // No list of syncers and no figures for this url end in the same loading form.
  if (syncers) figures = apiHealthFigures(syncers->toVector(), url);
  if (!figures) {
    pill->get_style_context()->add_class("loading");
    auto* spinner = Gtk::make_managed<Gtk::Spinner>();
    spinner->start();
    pill->pack_start(*spinner, Gtk::PACK_SHRINK);
    pill->pack_start(*ui::named<Gtk::Label>("api_health_loading", ui::tr("common.api_health.loading")),
                     Gtk::PACK_SHRINK);
  } else {
    // The three arrays go by the same index, so an entry is added or moved in all of them and in
    // the loop's bound. Index 1 is the position: "api_health_1", class "timeline", at least 50
    // pixels wide.
    const std::string texts[] = {figures->latency,     figures->position,     figures->pollReceived,
                                 figures->lastMessage, figures->messageCount, figures->streamReceived};
    const char* classes[] = {"sync", "timeline", "download", "stream", "messages", "stream-volume"};
    const int widths[] = {80, 50, 60, 60, 50, 60};
    for (int i = 0; i < 6; ++i) {
      auto* l = ui::named<Gtk::Label>("api_health_" + std::to_string(i), texts[i]);
      // A minimum only: short figures leave the pill's width unchanged, a longer text still widens
      // it.
      l->set_size_request(widths[i], -1);
      l->set_xalign(0);
      l->get_style_context()->add_class("monospace");
      l->get_style_context()->add_class(classes[i]);
      pill->pack_start(*l, Gtk::PACK_SHRINK);
    }
  }
  pill->show_all();
  return pill;
}

}  // namespace

// The list is captured by reference and must outlive the widget; the url and the function are kept
// in the builder.
std::unique_ptr<Gtk::Widget> makeApiHealthWidget(const SyncerCells& syncers, std::string url, CurrentApp app) {
  return std::make_unique<ui::Observer>(
      [&syncers, url, app = std::move(app)] { return buildPill(&syncers, url, app); });
}

std::unique_ptr<Gtk::Widget> makeApiHealthWidget(std::string url, CurrentApp app) {
  auto registry = di::ServiceLocator::current().tryGet<syncer::KarvoDataSyncerStore>();
  // Built once without an Observer, so this pill stays in its loading form.
  if (!registry) return buildPill(nullptr, url, app);
  // The registry is a process-wide singleton: it outlives the pill.
  return makeApiHealthWidget(registry->syncers(), std::move(url), std::move(app));
}

}  // namespace ulvi
