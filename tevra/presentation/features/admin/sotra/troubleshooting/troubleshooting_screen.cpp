/*
 * Builds the troubleshooting page: a scrolled column holding a heading and the sensor
 * notifications section, both driven by one store. The factory picks the store, from the options
 * or made over the locator's services, and hands it to the screen, which shares it with the
 * section. The screen starts the store once its widgets stand and disposes it when it is
 * destroyed.
 */
#include "tevra/presentation/features/admin/sotra/troubleshooting/troubleshooting_screen.h"

#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include <utility>

#include "tevra/presentation/features/admin/sotra/troubleshooting/model/sensor_notifications.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/presentation/ui/karvo_scaffold.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace tevra::admin::sotra::troubleshooting {
namespace {

class TroubleshootingScreen final : public Gtk::Box {
 public:
  TroubleshootingScreen(std::shared_ptr<SensorNotificationsStore> store, SensorNotificationsSectionOptions options)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL), store_(std::move(store)) {
    set_name("troubleshootingScreen");
    auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
    scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
    body->set_margin_top(16);
    body->set_margin_bottom(24);
    body->set_margin_start(24);
    body->set_margin_end(24);
    auto* heading = ui::named<Gtk::Label>("troubleshootingTitle", ui::tr("sotra.drawer.troubleshooting"));
    heading->set_xalign(0);
    heading->get_style_context()->add_class("troubleshooting-title");
    body->pack_start(*heading, Gtk::PACK_SHRINK);
    // The store is copied in, not moved: the screen still needs its own reference to start and
    // dispose it.
    section_ = makeSensorNotificationsSection(store_, std::move(options));
    body->pack_start(*section_, Gtk::PACK_SHRINK);
    scroll->add(*body);
    pack_start(*scroll, Gtk::PACK_EXPAND_WIDGET);
    // Started only after the section has been made on the same store, so the section is in place
    // before loading begins.
    store_->start();
    show_all();
  }

  // Runs before the members go, so the section still exists while the store is disposed. A store
  // handed in through the options ends here too.
  ~TroubleshootingScreen() override { store_->dispose(); }

 private:
  std::shared_ptr<SensorNotificationsStore> store_;
  std::unique_ptr<Gtk::Widget> section_;
  ui::Scope scope_;  // last
};

}  // namespace

std::unique_ptr<Gtk::Widget> makeTroubleshootingScreen(ulvi::di::ServiceLocator& locator,
                                                       TroubleshootingScreenOptions options) {
  auto store = options.store
                   ? options.store
                   : SensorNotificationsStore::create(SensorNotificationsStore::Services::fromLocator(locator));
  auto screen = std::make_unique<TroubleshootingScreen>(std::move(store), std::move(options.section));
  // Only the section's options were moved out above, so frame can still be read here.
  if (!options.frame) return screen;
  return ui::makeKarvoScaffold(std::move(screen), {.title = "sotra.drawer.troubleshooting", .backgroundClass = ""});
}

}  // namespace tevra::admin::sotra::troubleshooting
