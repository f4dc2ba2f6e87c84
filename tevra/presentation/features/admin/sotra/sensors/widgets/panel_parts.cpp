#include "tevra/presentation/features/admin/sotra/sensors/widgets/panel_parts.h"

#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/spinner.h>

#include <utility>

#include "ulvi_common/presentation/ui/bind.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace tevra::admin::sotra {

Gtk::Label* panelText(const std::string& text, const char* cls) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  label->set_line_wrap(true);
  if (cls) label->get_style_context()->add_class(cls);
  return label;
}

Gtk::Box* panelActions() {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  row->set_halign(Gtk::ALIGN_END);
  return row;
}

Gtk::Button* panelConfirm(ui::Scope& scope, std::string_view key, const std::string& textKey, const char* iconName,
                          std::function<bool()> enabled, std::function<bool()> busy, std::function<void()> onPressed) {
  auto* button = ui::named<Gtk::Button>(key);
  button->get_style_context()->add_class("suggested-action");
  auto* inner = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  auto* icon = Gtk::make_managed<Gtk::Image>();
  icon->set_from_icon_name(iconName, Gtk::ICON_SIZE_BUTTON);
  auto* spinner = Gtk::make_managed<Gtk::Spinner>();
  spinner->set_no_show_all(true);
  inner->pack_start(*icon, Gtk::PACK_SHRINK);
  inner->pack_start(*spinner, Gtk::PACK_SHRINK);
  inner->pack_start(*Gtk::make_managed<Gtk::Label>(ui::tr(textKey)), Gtk::PACK_SHRINK);
  button->add(*inner);
  button->get_accessible()->set_name(ui::tr(textKey));
  scope.connect(button->signal_clicked(), std::move(onPressed));
  ui::bind(scope, button->property_sensitive(), std::move(enabled));
  scope.react(std::move(busy), [icon, spinner](bool b) {
    icon->set_visible(!b);
    spinner->set_visible(b);
    if (b) {
      spinner->start();
    } else {
      spinner->stop();
    }
  });
  return button;
}

ui::DialogOptions panelPlacement(const char* barrier) {
  ui::DialogOptions options;
  options.placement = ulvi::DialogPlacement::centred;
  options.fitContent = true;
  options.barrierLabel = barrier;
  return options;
}

Gtk::Box* panelDialogHeader(const char* iconName, const std::string& title, const char* closeName,
                            const std::string& closeLabel, ui::DialogHandle handle, const char* iconClass) {
  auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto* icon = Gtk::make_managed<Gtk::Image>();
  icon->set_from_icon_name(iconName, Gtk::ICON_SIZE_LARGE_TOOLBAR);
  if (iconClass) icon->get_style_context()->add_class(iconClass);
  header->pack_start(*icon, Gtk::PACK_SHRINK);
  auto* label = Gtk::make_managed<Gtk::Label>(title);
  label->set_xalign(0);
  label->get_style_context()->add_class("title-medium");
  header->pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
  auto* close = ui::named<Gtk::Button>(closeName);
  auto* closeIcon = Gtk::make_managed<Gtk::Image>();
  closeIcon->set_from_icon_name("window-close-symbolic", Gtk::ICON_SIZE_BUTTON);
  close->set_image(*closeIcon);
  close->set_relief(Gtk::RELIEF_NONE);
  close->get_accessible()->set_name(closeLabel);
  close->signal_clicked().connect([handle] { handle.close(); });
  handle.onPopAttempt([handle] { handle.close(); });
  header->pack_end(*close, Gtk::PACK_SHRINK);
  return header;
}

}  // namespace tevra::admin::sotra
