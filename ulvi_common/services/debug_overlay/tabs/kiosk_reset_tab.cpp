#include "ulvi_common/services/debug_overlay/tabs/kiosk_reset_tab.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include <utility>

#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/services/debug_overlay/debug_overlay_builders.h"
#include "ulvi_common/services/debug_overlay/store/debug_overlay_sources.h"
#include "ulvi_common/services/debug_overlay/store/kiosk_reset_tab_store.h"

namespace ulvi::debug_overlay {

namespace {

Gtk::Label* resetTabLabel(const std::string& text, const char* cssClass = nullptr) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  label->set_line_wrap(true);
  if (cssClass) label->get_style_context()->add_class(cssClass);
  return label;
}

// The run holds the store, so a tab closed meanwhile leaves it whole until the run ends.
base::async::Task<void> runKioskReset(std::shared_ptr<KioskResetTabStore> store) {
  co_await store->performKioskReset();
}

class KioskResetTab final : public Gtk::ScrolledWindow {
 public:
  explicit KioskResetTab(const DebugOverlaySources& sources)
      : store_(std::make_shared<KioskResetTabStore>(sources.kioskReset ? sources.kioskReset()
                                                                       : KioskResetTabStore::Services{})) {
    set_name("kioskResetTab");
    set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
    column->set_border_width(16);
    add(*column);

    auto* titleRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    titleRow->pack_start(*Gtk::make_managed<Gtk::Image>("edit-undo-symbolic", Gtk::ICON_SIZE_LARGE_TOOLBAR),
                         Gtk::PACK_SHRINK);
    titleRow->pack_start(*resetTabLabel("Kiosk Reset", "debug-title"), Gtk::PACK_SHRINK);
    column->pack_start(*titleRow, Gtk::PACK_SHRINK);

    column->pack_start(
        *observedPart("kioskResetStatus",
                      [this] {
                        auto* rows = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
                        for (const auto& row : store_->statusRows())
                          rows->pack_start(*resetTabLabel(row.label + ": " + row.value), Gtk::PACK_SHRINK);
                        return buildInfoCard("Status du Kiosk", "dialog-information-symbolic", "blue", *rows);
                      }),
        Gtk::PACK_SHRINK);

    auto* warning = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
    warning->pack_start(*resetTabLabel("This action will:"), Gtk::PACK_SHRINK);
    for (const char* line : {"• Reset kiosk to \"karvo\" organization", "• Wipe all local data",
                             "• Reset configuration settings", "• Logout current user"})
      warning->pack_start(*resetTabLabel(line), Gtk::PACK_SHRINK);
    button_ = iconTextButton("kioskResetButton", "Remettre en Stock", "edit-undo-symbolic");
    button_->get_style_context()->add_class("destructive-action");
    warning->pack_start(*button_, Gtk::PACK_SHRINK);
    column->pack_start(*buildInfoCard("Remise en Stock", "dialog-warning-symbolic", "red", *warning), Gtk::PACK_SHRINK);

    // The button follows the run and the viewer's access.
    column->pack_start(*observedPart("kioskResetButtonState",
                                     [this] {
                                       const bool running = store_->isResetting();
                                       setIconTextButton(*button_, running ? "Remise en cours..." : "Remettre en Stock",
                                                         "edit-undo-symbolic", running);
                                       button_->set_sensitive(store_->canReset());
                                       if (!running && !store_->canReset())
                                         button_->set_tooltip_text("Maintenance access required");
                                       return Gtk::make_managed<Gtk::Box>();
                                     }),
                       Gtk::PACK_SHRINK);

    column->pack_start(*observedPart("kioskResetResult",
                                     [this]() -> Gtk::Widget* {
                                       const std::string& status = store_->resetStatus();
                                       if (status.empty()) return Gtk::make_managed<Gtk::Box>();
                                       auto* label = resetTabLabel(status);
                                       label->set_name("kioskResetResult");
                                       auto* box = Gtk::make_managed<Gtk::Box>();
                                       box->get_style_context()->add_class(
                                           store_->statusIsError() ? "debug-card-red" : "debug-card-green");
                                       box->set_border_width(12);
                                       box->pack_start(*label);
                                       return box;
                                     }),
                       Gtk::PACK_SHRINK);
    show_all();
    scope_.connect(button_->signal_clicked(), [this] { runKioskReset(store_).detach(); });
  }

 private:
  std::shared_ptr<KioskResetTabStore> store_;
  Gtk::Button* button_ = nullptr;
  ui::Scope scope_;
};

}  // namespace

std::unique_ptr<Gtk::Widget> makeKioskResetTab(const DebugOverlaySources& sources) {
  return std::make_unique<KioskResetTab>(sources);
}

}  // namespace ulvi::debug_overlay
