#include "ulvi_common/services/debug_overlay/tabs/logging_tab.h"

#include <atkmm/object.h>
#include <gdkmm/rgba.h>
#include <glibmm/markup.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/cellrenderertext.h>
#include <gtkmm/grid.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/liststore.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/stack.h>
#include <gtkmm/switch.h>
#include <gtkmm/treeview.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

#include "ulvi_common/core/theme/named_colors.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/ui_kit.h"
#include "ulvi_common/services/debug_overlay/debug_overlay_builders.h"
#include "ulvi_common/services/debug_overlay/store/debug_overlay_sources.h"
#include "ulvi_common/services/debug_overlay/store/logging_tab_store.h"

namespace ulvi::debug_overlay {

namespace {

Gdk::RGBA rgbaOf(theme::Color c) {
  Gdk::RGBA rgba;
  rgba.set_rgba(c.red() / 255.0, c.green() / 255.0, c.blue() / 255.0, c.alpha() / 255.0);
  return rgba;
}

std::string hexOf(theme::Color c) {
  char out[8];
  std::snprintf(out, sizeof out, "#%02x%02x%02x", c.red(), c.green(), c.blue());
  return out;
}

Gtk::Label* loggingLabel(const std::string& text, const char* cls = nullptr) {
  auto* l = Gtk::make_managed<Gtk::Label>(text);
  l->set_xalign(0);
  if (cls) l->get_style_context()->add_class(cls);
  return l;
}

struct LogColumns final : Gtk::TreeModelColumnRecord {
  LogColumns() {
    add(category);
    add(badge);
    add(message);
    add(tone);
  }
  Gtk::TreeModelColumn<Glib::ustring> category;
  Gtk::TreeModelColumn<Glib::ustring> badge;  // "#rrggbb"
  Gtk::TreeModelColumn<Glib::ustring> message;
  Gtk::TreeModelColumn<Gdk::RGBA> tone;
};

class LoggingTab final : public Gtk::Box {
 public:
  LoggingTab(const DebugOverlaySources& sources, ui::OverlayHost* host)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 16),
        store_(sources.logger ? *sources.logger : Logger::instance()),
        host_(host) {
    set_name("loggingTab");
    set_border_width(16);

    auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    header->pack_start(*loggingLabel("Logging Configuration", "debug-title"), Gtk::PACK_EXPAND_WIDGET);
    auto* clear = iconTextButton("loggingClearButton", "Clear Logs", "edit-clear-all-symbolic");
    clear->get_style_context()->add_class("debug-orange-button");
    auto* exportButton = iconTextButton("loggingExportButton", "Export", "document-save-symbolic");
    exportButton->get_style_context()->add_class("debug-green-button");
    header->pack_start(*clear, Gtk::PACK_SHRINK);
    header->pack_start(*exportButton, Gtk::PACK_SHRINK);
    pack_start(*header, Gtk::PACK_SHRINK);

    // Two fifths for the switches, three for the viewer.
    auto* panels = Gtk::make_managed<Gtk::Grid>();
    panels->set_column_homogeneous(true);
    panels->set_column_spacing(16);
    panels->set_vexpand(true);
    auto* categories = categoryPanel();
    auto* viewer = viewerPanel();
    for (auto* panel : {categories, viewer}) panel->set_vexpand(true);
    panels->attach(*categories, 0, 0, 2, 1);
    panels->attach(*viewer, 2, 0, 3, 1);
    pack_start(*panels, Gtk::PACK_EXPAND_WIDGET);
    show_all();

    scope_.connect(clear->signal_clicked(), [this] { notify(store_.clear(), base::async::Millis(1000)); });
    scope_.connect(exportButton->signal_clicked(),
                   [this] { notify(LoggingTabStore::kExportNotice, base::async::Millis(2000)); });
    store_.setOnChange([this](LoggingTabStore::Change change) { follow(change); });
    store_.start();
    fill();
  }

  ~LoggingTab() override {
    store_.setOnChange({});
    scope_.release();
  }

 private:
  void notify(const std::string& text, base::async::Millis duration) {
    if (host_) host_->showSnackBarText(text, ui::SnackBarKind::neutral, duration);
  }

  base::async::Scheduler& scheduler() const { return host_ ? host_->scheduler() : base::async::Scheduler::current(); }
  // On the next turn of the loop, while the tab lives.
  void later(std::function<void()> fn) { scope_.keep(scheduler().after(base::async::Millis(0), std::move(fn))); }

  Gtk::Widget* categoryPanel() {
    auto* panel = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    panel->get_style_context()->add_class("debug-section");
    auto* bar = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    bar->pack_start(*Gtk::make_managed<Gtk::Image>("emblem-system-symbolic", Gtk::ICON_SIZE_BUTTON), Gtk::PACK_SHRINK);
    auto* count = ui::named<Gtk::Label>("loggingCategoryCount");
    count->set_xalign(0);
    count->get_style_context()->add_class("debug-heading");
    bar->pack_start(*count, Gtk::PACK_EXPAND_WIDGET);
    auto* allOn = ui::named<Gtk::Button>("loggingAllOnButton", "All On");
    auto* allOff = ui::named<Gtk::Button>("loggingAllOffButton", "All Off");
    for (auto* b : {allOn, allOff}) {
      b->set_relief(Gtk::RELIEF_NONE);
      bar->pack_start(*b, Gtk::PACK_SHRINK);
    }
    panel->pack_start(*bar, Gtk::PACK_SHRINK);
    auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
    scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    scroll->add(*observedPart("loggingCategories", [this] { return categoryRows(); }));
    panel->pack_start(*scroll, Gtk::PACK_EXPAND_WIDGET);

    scope_.react([this] { return store_.categories().size(); },
                 [count](std::size_t n) { count->set_text("Log Categories (" + std::to_string(n) + ")"); });
    scope_.connect(allOn->signal_clicked(), [this] { notify(store_.enableAll(), base::async::Millis(1000)); });
    scope_.connect(allOff->signal_clicked(), [this] { notify(store_.disableAll(), base::async::Millis(1000)); });
    return panel;
  }

  Gtk::Widget* categoryRows() {
    auto* rows = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    for (const auto& [name, on] : store_.categories()) {
      auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
      auto* text = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
      auto* title = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
      title->pack_start(*loggingLabel(name, "debug-log-category"), Gtk::PACK_SHRINK);
      if (store_.isNew(name)) title->pack_start(*loggingLabel("NEW", "debug-new-badge"), Gtk::PACK_SHRINK);
      text->pack_start(*title, Gtk::PACK_SHRINK);
      auto* description = loggingLabel(std::string(logCategoryDescription(name)), "debug-log-description");
      description->set_line_wrap(true);
      text->pack_start(*description, Gtk::PACK_SHRINK);
      row->pack_start(*text, Gtk::PACK_EXPAND_WIDGET);
      auto* toggle = ui::named<Gtk::Switch>("loggingSwitch" + name);
      toggle->set_active(on);
      toggle->set_valign(Gtk::ALIGN_CENTER);
      toggle->get_accessible()->set_name(name);
      const std::string category = name;
      // The rebuild it causes replaces this switch: run it after the signal returns.
      toggle->property_active().signal_changed().connect([this, toggle, category] {
        const bool value = toggle->get_active();
        later([this, category, value] { notify(store_.toggleCategory(category, value), base::async::Millis(1000)); });
      });
      row->pack_start(*toggle, Gtk::PACK_SHRINK);
      rows->pack_start(*row, Gtk::PACK_SHRINK);
    }
    return rows;
  }

  Gtk::Widget* viewerPanel() {
    auto* panel = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    panel->get_style_context()->add_class("debug-log-viewer");
    auto* bar = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    bar->pack_start(*Gtk::make_managed<Gtk::Image>("utilities-terminal-symbolic", Gtk::ICON_SIZE_BUTTON),
                    Gtk::PACK_SHRINK);
    bar->pack_start(*loggingLabel("Live Logs", "debug-log-title"), Gtk::PACK_EXPAND_WIDGET);
    bar->pack_start(*loggingLabel("Auto-scroll", "debug-log-switch-label"), Gtk::PACK_SHRINK);
    autoScroll_ = ui::customSwitcher("loggingAutoScroll", store_.autoScroll(), [this](bool v) {
      store_.setAutoScroll(v);
      ui::setSwitcherValue(*autoScroll_, v);
    });
    ui::asWidget(*autoScroll_).get_accessible()->set_name("Auto-scroll");
    bar->pack_start(ui::asWidget(*autoScroll_), Gtk::PACK_SHRINK);
    panel->pack_start(*bar, Gtk::PACK_SHRINK);

    list_ = ui::named<Gtk::Stack>("loggingViewer");
    auto* empty = ui::named<Gtk::Label>("loggingEmpty", LoggingTabStore::kNoLogs);
    empty->get_style_context()->add_class("debug-tone-muted");
    empty->set_line_wrap(true);
    list_->add(*empty, "empty");

    model_ = Gtk::ListStore::create(columns_);
    tree_ = ui::named<Gtk::TreeView>("loggingEntries");
    tree_->set_model(model_);
    tree_->set_headers_visible(false);
    tree_->set_enable_search(false);
    tree_->get_selection()->set_mode(Gtk::SELECTION_NONE);
    tree_->get_accessible()->set_name("Live Logs");
    tree_->get_style_context()->add_class("debug-log-list");

    auto* badge = Gtk::make_managed<Gtk::CellRendererText>();
    badge->property_foreground() = "#ffffff";
    badge->property_weight() = Pango::WEIGHT_BOLD;
    badge->property_size_points() = 9;
    badge->property_yalign() = 0;
    badge->property_ypad() = 1;
    auto* badgeColumn = Gtk::make_managed<Gtk::TreeViewColumn>("Category");
    badgeColumn->pack_start(*badge, false);
    // The category's colour behind its text only (a cell background would fill the whole wrapped row).
    badgeColumn->set_cell_data_func(*badge, [this, badge](Gtk::CellRenderer*, const Gtk::TreeModel::iterator& it) {
      const Glib::ustring category = (*it)[columns_.category];
      const Glib::ustring colour = (*it)[columns_.badge];
      badge->property_markup() =
          "<span background=\"" + colour + "\"> " + Glib::Markup::escape_text(category) + " </span>";
    });
    tree_->append_column(*badgeColumn);

    message_ = Gtk::make_managed<Gtk::CellRendererText>();
    message_->property_family() = "monospace";
    message_->property_size_points() = 11;
    message_->property_wrap_mode() = Pango::WRAP_WORD_CHAR;
    message_->property_wrap_width() = 400;
    message_->property_ypad() = 1;
    auto* messageColumn = Gtk::make_managed<Gtk::TreeViewColumn>("Message");
    messageColumn->pack_start(*message_, true);
    messageColumn->add_attribute(message_->property_text(), columns_.message);
    messageColumn->add_attribute(message_->property_foreground_rgba(), columns_.tone);
    messageColumn->set_expand(true);
    tree_->append_column(*messageColumn);
    // Messages wrap at the width the viewer has.
    scope_.connect(tree_->signal_size_allocate(), [this, badgeColumn](Gtk::Allocation& a) {
      const int width = std::max(100, a.get_width() - badgeColumn->get_width() - 8);
      if (message_->property_wrap_width() == width) return;
      message_->property_wrap_width() = width;
      later([this] { tree_->columns_autosize(); });
    });

    scroll_ = Gtk::make_managed<Gtk::ScrolledWindow>();
    scroll_->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    scroll_->add(*tree_);
    list_->add(*scroll_, "entries");
    panel->pack_start(*list_, Gtk::PACK_EXPAND_WIDGET);
    return panel;
  }

  void append(const LogEntry& entry) {
    auto row = *model_->append();
    const auto category = logCategoryOf(entry);
    row[columns_.category] = category;
    row[columns_.badge] = hexOf(theme::namedColor(logCategoryColor(category)));
    row[columns_.message] = logMessageOf(entry);
    row[columns_.tone] = rgbaOf(theme::namedColor(entry.isError ? theme::NamedColor::red : theme::NamedColor::green));
  }

  void fill() {
    model_->clear();
    for (const auto& entry : store_.entries()) append(entry);
    showList();
    if (store_.autoScroll()) scrollTimer_ = ui::afterNextFrame(scheduler(), [this] { scrollToEnd(); });
  }

  void showList() { list_->set_visible_child(store_.entries().empty() ? "empty" : "entries"); }

  void follow(LoggingTabStore::Change change) {
    switch (change) {
      case LoggingTabStore::Change::reset:
        fill();
        return;
      case LoggingTabStore::Change::removedFirst:
        if (!model_->children().empty()) model_->erase(model_->children().begin());
        return;
      case LoggingTabStore::Change::appended:
        append(store_.entries().back());
        showList();
        if (store_.autoScroll()) scrollTimer_ = ui::afterNextFrame(scheduler(), [this] { scrollToEnd(); });
        return;
    }
  }

  void scrollToEnd() {
    const auto n = model_->children().size();
    if (n == 0) return;
    tree_->scroll_to_row(Gtk::TreePath(std::to_string(n - 1)));
  }

  LoggingTabStore store_;
  ui::OverlayHost* host_;
  LogColumns columns_;
  Glib::RefPtr<Gtk::ListStore> model_;
  Gtk::TreeView* tree_ = nullptr;
  Gtk::CellRendererText* message_ = nullptr;
  Gtk::ScrolledWindow* scroll_ = nullptr;
  Gtk::Stack* list_ = nullptr;
  ui::CustomSwitcher* autoScroll_ = nullptr;
  base::async::TimerHandle scrollTimer_;
  ui::Scope scope_;
};

}  // namespace

std::unique_ptr<Gtk::Widget> makeLoggingTab(const DebugOverlaySources& sources, ui::OverlayHost* host) {
  return std::make_unique<LoggingTab>(sources, host);
}

}  // namespace ulvi::debug_overlay
