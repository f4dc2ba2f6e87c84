#include "tevra/presentation/features/admin/sotra/sensors/widgets/bt_tool_parts.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/spinner.h>

#include "tevra/presentation/features/admin/sotra/sensors/widgets/model/diagnose_sensor_store.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/auth/interfaces/session_router_interface.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace tevra::admin::sotra {

Gtk::Button* btToolButton(const char* name, const std::string& text, const char* icon, bool spinner) {
  auto* button = ui::named<Gtk::Button>(name);
  auto* inner = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  if (spinner) {
    auto* s = Gtk::make_managed<Gtk::Spinner>();
    s->start();
    inner->pack_start(*s, Gtk::PACK_SHRINK);
  } else if (icon) {
    auto* i = Gtk::make_managed<Gtk::Image>();
    i->set_from_icon_name(icon, Gtk::ICON_SIZE_BUTTON);
    inner->pack_start(*i, Gtk::PACK_SHRINK);
  }
  inner->pack_start(*Gtk::make_managed<Gtk::Label>(text), Gtk::PACK_SHRINK);
  button->add(*inner);
  button->get_accessible()->set_name(text);
  return button;
}

Gtk::Widget* btToolTitle(const char* iconName, const std::string& titleKey) {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto* icon = Gtk::make_managed<Gtk::Image>();
  icon->set_from_icon_name(iconName, Gtk::ICON_SIZE_LARGE_TOOLBAR);
  icon->get_style_context()->add_class("tone-teal");
  row->pack_start(*icon, Gtk::PACK_SHRINK);
  auto* title = Gtk::make_managed<Gtk::Label>(ui::tr(titleKey));
  title->set_xalign(0);
  title->get_style_context()->add_class("title-medium");
  row->pack_start(*title, Gtk::PACK_EXPAND_WIDGET);
  return row;
}

Gtk::Widget* btToolSubtitle(const ulvi::ObservableRoom& room) {
  const auto serial = room.serial();
  const bool hasSerial = serial && !serial->empty();
  std::string text = room.label() && !room.label()->empty() ? *room.label() : hasSerial ? *serial : "—";
  if (hasSerial) text += " · " + *serial;
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  label->get_style_context()->add_class("secondary-text");
  return label;
}

std::string keyOrText(const std::string& text) { return text.rfind("sotra.", 0) == 0 ? ui::tr(text) : text; }

std::string noticeText(const ToolNotice& notice) {
  if (!notice.key) return notice.arg + notice.suffix;
  auto text = ui::tr(*notice.key);
  if (const auto at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, notice.arg);
  return text + notice.suffix;
}

void showToolNotice(ui::OverlayHost& host, const ToolNotice& notice) {
  ui::SnackBarKind kind = ui::SnackBarKind::success;
  switch (notice.tone) {
    case NoticeTone::teal:
      kind = ui::SnackBarKind::success;
      break;
    case NoticeTone::red:
      kind = ui::SnackBarKind::error;
      break;
    case NoticeTone::deepOrange:
    case NoticeTone::amber:
      kind = ui::SnackBarKind::warning;
      break;
  }
  host.showSnackBarText(noticeText(notice), kind, base::async::Millis(notice.millis));
  if (!notice.openTicket) return;
  if (auto router = ulvi::di::ServiceLocator::current().tryGet<ulvi::SessionRouterInterface>())
    router->go("/admin/ticketing/" + std::to_string(*notice.openTicket));
}

}  // namespace tevra::admin::sotra
