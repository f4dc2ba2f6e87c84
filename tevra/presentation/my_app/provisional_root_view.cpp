/*
 * Builds a centred vertical box holding two styled labels, the program's name above its version,
 * and returns it as a plain Gtk::Widget, so callers depend neither on the concrete class nor on
 * gtkmm's box and label headers.
 */
#include "tevra/presentation/my_app/provisional_root_view.h"

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include "tevra/app_info.h"
#include "ulvi_common/presentation/ui/named.h"

namespace tevra::presentation::my_app {
namespace {

class ProvisionalRootView final : public Gtk::Box {
 public:
  ProvisionalRootView() : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8) {
    set_name("provisionalRoot");
    get_style_context()->add_class("tevra-background");
    set_valign(Gtk::ALIGN_CENTER);
    set_halign(Gtk::ALIGN_CENTER);
    auto* name = ui::named<Gtk::Label>("appName", std::string(kAppName));
    name->get_style_context()->add_class("display-medium");
    auto* version = ui::named<Gtk::Label>("appVersion", std::string(kAppVersion));
    version->get_style_context()->add_class("title-medium");
    version->get_style_context()->add_class("secondary-text");
    pack_start(*name, Gtk::PACK_SHRINK);
    pack_start(*version, Gtk::PACK_SHRINK);
    // GTK 3 creates boxes and labels hidden, so without this call the view would stay blank even
    // after its window is shown.
    show_all();
  }
};

}  // namespace

std::unique_ptr<Gtk::Widget> makeProvisionalRootView() { return std::make_unique<ProvisionalRootView>(); }

}  // namespace tevra::presentation::my_app
