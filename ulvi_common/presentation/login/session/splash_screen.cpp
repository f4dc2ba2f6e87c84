#include "ulvi_common/presentation/login/session/splash_screen.h"

#include <gtkmm/eventbox.h>

#include "ulvi_common/presentation/login/session/session_widgets.h"

namespace ulvi {

std::unique_ptr<Gtk::Widget> makeSplashScreen() {
  // An event box: a plain container draws no background of its own.
  auto page = std::make_unique<Gtk::EventBox>();
  page->set_name("splashScreen");
  page->get_style_context()->add_class("splash-screen");
  auto* logo = brandLogo("splashLogo", true);
  logo->set_halign(Gtk::ALIGN_CENTER);
  logo->set_valign(Gtk::ALIGN_CENTER);
  page->add(*logo);
  page->show_all();
  return page;
}

}  // namespace ulvi
