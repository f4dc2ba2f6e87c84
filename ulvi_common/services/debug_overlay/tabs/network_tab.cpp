#include "ulvi_common/services/debug_overlay/tabs/network_tab.h"

#include <atkmm/object.h>
#include <fmt/format.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/expander.h>
#include <gtkmm/grid.h>
#include <gtkmm/label.h>
#include <gtkmm/revealer.h>
#include <gtkmm/scrolledwindow.h>

#include <set>
#include <string>

#include "base/rx/batch.h"
#include "base/sys/clock.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/services/debug_overlay/debug_overlay_builders.h"
#include "ulvi_common/services/debug_overlay/store/debug_overlay_sources.h"
#include "ulvi_common/services/debug_overlay/store/network_tab_model.h"
#include "ulvi_common/services/network_metrics_service.h"

namespace ulvi::debug_overlay {

namespace {

const char* statusClass(int code) {
  if (code >= 500) return "debug-status-5xx";
  if (code >= 400) return "debug-status-4xx";
  if (code >= 300) return "debug-status-3xx";
  if (code >= 200) return "debug-status-2xx";
  return "debug-status-1xx";
}

Gtk::Label* cell(const std::string& text, bool endpointLevel, bool label) {
  auto* l = Gtk::make_managed<Gtk::Label>(text);
  l->set_xalign(label ? 0.0f : 0.5f);
  // Every cell may shrink to its column: a long URL is cut, never widening the window.
  l->set_ellipsize(Pango::ELLIPSIZE_END);
  l->set_width_chars(1);
  auto style = l->get_style_context();
  style->add_class(label && endpointLevel ? "debug-heading" : "debug-mono-small");
  if (!label && endpointLevel) style->add_class("debug-heading");
  return l;
}

// Ten equal columns: the label over the first three, then the seven figures.
Gtk::Grid* cellsRow(Gtk::Widget& name, const std::vector<Gtk::Widget*>& figures) {
  auto* row = Gtk::make_managed<Gtk::Grid>();
  row->set_column_homogeneous(true);
  row->set_hexpand(true);
  row->attach(name, 0, 0, 3, 1);
  int column = 3;
  for (auto* f : figures) row->attach(*f, column++, 0, 1, 1);
  return row;
}

Gtk::Widget* tableRow(const std::string& label, const MetricsData& m, bool endpointLevel, const char* cls) {
  auto* errors = cell(fmt::format("{:.1f}%", m.errorPercentage), endpointLevel, false);
  if (m.errorPercentage > 10.0) errors->get_style_context()->add_class("debug-tone-error");
  auto* row = cellsRow(
      *cell(label, endpointLevel, true),
      {cell(std::to_string(m.totalRequests), endpointLevel, false),
       cell(fmt::format("{:.1f}", m.requestsPerMinute), endpointLevel, false), errors,
       cell(formatBytes(m.bytesUp), endpointLevel, false), cell(formatBytes(m.bytesDown), endpointLevel, false),
       cell(formatBytes(static_cast<std::int64_t>(m.bytesUpPerMinute)), endpointLevel, false),
       cell(formatBytes(static_cast<std::int64_t>(m.bytesDownPerMinute)), endpointLevel, false)});
  if (cls) row->get_style_context()->add_class(cls);
  return row;
}

// The arrow's column before every row, so that the figures of all levels line up with the header.
constexpr int kArrowWidth = 20;

// A row that folds `children` under it: an arrow (an expander without a child, named for assistive tools), then
// the row over the rest of the width. An expander's own title is only as wide as its natural size, which left
// the inner rows narrower than the header. A click on the row folds it too. `open` holds the keys of the unfolded
// rows, so that a rebuild of the table keeps what the reader opened.
Gtk::Widget* disclosure(Gtk::Widget& row, const std::string& accessibleName, Gtk::Widget& children,
                        const std::string& key, std::set<std::string>& open) {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
  auto* arrow = Gtk::make_managed<Gtk::Expander>();
  arrow->set_size_request(kArrowWidth, -1);
  arrow->get_accessible()->set_name(accessibleName);
  auto* clickable = Gtk::make_managed<Gtk::EventBox>();
  clickable->set_hexpand(true);
  clickable->add(row);
  clickable->signal_button_release_event().connect([arrow](GdkEventButton* e) {
    if (e->button != 1) return false;
    arrow->set_expanded(!arrow->get_expanded());
    return true;
  });
  line->pack_start(*arrow, Gtk::PACK_SHRINK);
  line->pack_start(*clickable, Gtk::PACK_EXPAND_WIDGET);
  auto* revealer = Gtk::make_managed<Gtk::Revealer>();
  revealer->set_transition_type(Gtk::REVEALER_TRANSITION_TYPE_NONE);
  revealer->add(children);
  const bool unfolded = open.count(key) > 0;
  arrow->set_expanded(unfolded);
  revealer->set_reveal_child(unfolded);
  arrow->property_expanded().signal_changed().connect([arrow, revealer, key, &open] {
    const bool v = arrow->get_expanded();
    revealer->set_reveal_child(v);
    if (v) {
      open.insert(key);
    } else {
      open.erase(key);
    }
  });
  box->pack_start(*line, Gtk::PACK_SHRINK);
  box->pack_start(*revealer, Gtk::PACK_SHRINK);
  return box;
}

// Two info rows side by side.
Gtk::Widget* pair(const InfoRow& a, const InfoRow& b) {
  auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  line->set_homogeneous(true);
  line->pack_start(*buildInfoRow(a));
  line->pack_start(*buildInfoRow(b));
  return line;
}

class NetworkTab final : public Gtk::ScrolledWindow {
 public:
  NetworkTab(const DebugOverlaySources& sources, ui::OverlayHost* host)
      : metrics_(sources.networkMetrics ? sources.networkMetrics() : nullptr), host_(host) {
    set_name("networkTab");
    set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 20);
    column->set_border_width(16);
    add(*column);
    column->pack_start(*observedPart("networkGlobalSection", [this] { return globalSection(); }), Gtk::PACK_SHRINK);
    column->pack_start(*observedPart("networkTableSection", [this] { return tableSection(); }), Gtk::PACK_SHRINK);
    // The table follows the endpoint map at most twice a second: the first change after a rebuild schedules the
    // next one half a second later; changes in between ride along.
    if (metrics_) {
      scope_.react(
          [this] {
            // Tracks the whole map (entries added, replaced or removed): each change is a new value.
            (void)metrics_->endpointMetrics().begin();
            return ++changes_;
          },
          [this](std::size_t) {
            if (pendingRebuild_) return;
            pendingRebuild_ = true;
            scope_.keep(scheduler().after(kRebuildDelay, [this] {
              pendingRebuild_ = false;
              tableGeneration_.set(tableGeneration_.peek() + 1);
            }));
          });
    }
    auto* actions = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    auto* all = iconTextButton("networkResetAllButton", "Reset All Metrics", "view-refresh-symbolic");
    all->get_style_context()->add_class("destructive-action");
    auto* paths = iconTextButton("networkResetPathButton", "Reset Path Metrics", "folder-open-symbolic");
    paths->get_style_context()->add_class("debug-orange-button");
    auto* endpoints = iconTextButton("networkResetEndpointButton", "Reset Endpoint Metrics", "insert-link-symbolic");
    endpoints->get_style_context()->add_class("suggested-action");
    for (auto* b : {all, paths, endpoints}) actions->pack_start(*b, Gtk::PACK_SHRINK);
    column->pack_start(*buildSection("Actions", *actions), Gtk::PACK_SHRINK);
    show_all();
    scope_.connect(all->signal_clicked(), [this] {
      if (metrics_) metrics_->reset();
      notify("All network metrics have been reset", ui::SnackBarKind::success);
    });
    scope_.connect(paths->signal_clicked(), [this] {
      if (metrics_) metrics_->clearPathMetrics();
      notify("Path metrics have been reset", ui::SnackBarKind::warning);
    });
    scope_.connect(endpoints->signal_clicked(), [this] {
      if (metrics_) metrics_->clearEndpointMetrics();
      notify("Endpoint metrics have been reset", ui::SnackBarKind::info);
    });
  }

 private:
  void notify(const std::string& text, ui::SnackBarKind kind) {
    if (host_) host_->showSnackBar(text, kind);
  }

  Gtk::Widget* globalSection() {
    auto* rows = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    if (!metrics_) return buildSection("Global Network Metrics", *buildRows({{"No data", "No network recorder"}}));
    const auto& m = *metrics_;
    rows->pack_start(*pair({"Total Requests", std::to_string(m.totalRequests())},
                           {"Total Responses", std::to_string(m.totalResponses())}),
                     Gtk::PACK_SHRINK);
    rows->pack_start(*pair({"Total Errors", std::to_string(m.totalErrors())},
                           {"Hit Rate", fmt::format("{:.1f}%", m.globalHitRate())}),
                     Gtk::PACK_SHRINK);
    rows->pack_start(*pair({"Data Up", formatBytes(m.totalBytesUp())}, {"Data Down", formatBytes(m.totalBytesDown())}),
                     Gtk::PACK_SHRINK);
    rows->pack_start(
        *pair({"Uptime", formatUptime(m.uptime())}, {"Throughput", fmt::format("{:.1f} B/s", m.averageThroughput())}),
        Gtk::PACK_SHRINK);
    if (const auto first = m.firstRequestTime()) {
      const auto last = m.lastRequestTime().value_or(base::sys::Clock::current().now());
      rows->pack_start(
          *pair({"First Request", formatShortDateTime(*first)}, {"Last Request", formatShortDateTime(last)}),
          Gtk::PACK_SHRINK);
    }
    return buildSection("Global Network Metrics", *rows);
  }

  Gtk::Widget* tableSection() {
    (void)tableGeneration_.get();
    std::vector<std::pair<std::string, EndpointMetrics>> records;
    if (metrics_)
      base::rx::untracked([&] {
        for (const auto& [key, value] : metrics_->endpointMetrics()) records.emplace_back(key, value);
      });
    if (records.empty()) return buildSection("Network Table", *buildRows({{"No data", "No requests recorded yet"}}));
    const auto uptime = base::rx::untracked([&] { return metrics_->uptime(); });
    auto* table = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    std::vector<Gtk::Widget*> heads;
    for (const char* h : {"Total Req", "Req/min", "Error %", "Data Up", "Data Down", "Up/min", "Down/min"})
      heads.push_back(cell(h, true, false));
    auto* header = cellsRow(*cell("Name", true, true), heads);
    header->get_style_context()->add_class("debug-table-header");
    // The arrows' column stands before every row's name.
    header->set_margin_start(kArrowWidth);
    table->pack_start(*header, Gtk::PACK_SHRINK);
    for (const auto& endpoint : organizeDataByApiEndpoint(records)) {
      auto* paths = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
      for (const auto& path : endpoint.paths) {
        const auto figures = metricsOf(path, uptime);
        auto* inside = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
        for (const auto& [code, count] : path.statusCodes) {
          auto* under = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
          for (const auto& [key, record] : path.records)
            if (record.statusCodes.count(code)) under->pack_start(*endpointRow(key, record, uptime), Gtk::PACK_SHRINK);
          const std::string title = fmt::format("    HTTP {} ({} requests)", code, count);
          inside->pack_start(*disclosure(*tableRow(title, figures, false, statusClass(code)), trimmedLeft(title),
                                         *under, endpoint.name + " " + path.key + " " + std::to_string(code), open_),
                             Gtk::PACK_SHRINK);
        }
        for (const auto& [key, record] : path.records)
          inside->pack_start(*endpointRow(key, record, uptime), Gtk::PACK_SHRINK);
        paths->pack_start(*disclosure(*tableRow("  " + path.key, figures, false, "debug-path-row"), path.key, *inside,
                                      endpoint.name + " " + path.key, open_),
                          Gtk::PACK_SHRINK);
      }
      table->pack_start(*disclosure(*tableRow(endpoint.name, metricsOf(endpoint, uptime), true, "debug-endpoint-row"),
                                    endpoint.name, *paths, endpoint.name, open_),
                        Gtk::PACK_SHRINK);
    }
    return buildSection("Network Table (Expandable Rows)", *table);
  }

  static std::string trimmedLeft(const std::string& s) {
    const auto at = s.find_first_not_of(' ');
    return at == std::string::npos ? s : s.substr(at);
  }

  Gtk::Widget* endpointRow(const std::string& key, const EndpointMetrics& record,
                           std::optional<std::chrono::milliseconds> uptime) {
    // No arrow of its own: it keeps the arrows' column so that its figures line up too.
    auto* row = tableRow("      " + urlOfKey(key), metricsOf(std::vector<const EndpointMetrics*>{&record}, uptime),
                         false, "debug-url-row");
    row->set_margin_start(kArrowWidth);
    return row;
  }

  static constexpr base::async::Millis kRebuildDelay{500};
  base::async::Scheduler& scheduler() const { return host_ ? host_->scheduler() : base::async::Scheduler::current(); }

  NetworkMetricsService* metrics_;
  ui::OverlayHost* host_;
  std::size_t changes_ = 0;
  bool pendingRebuild_ = false;
  std::set<std::string> open_;  // the unfolded rows' keys, kept across rebuilds
  base::rx::Observable<int> tableGeneration_{0, "_NetworkTabState.tableGeneration"};
  ui::Scope scope_;
};

}  // namespace

std::unique_ptr<Gtk::Widget> makeNetworkTab(const DebugOverlaySources& sources, ui::OverlayHost* host) {
  return std::make_unique<NetworkTab>(sources, host);
}

}  // namespace ulvi::debug_overlay
