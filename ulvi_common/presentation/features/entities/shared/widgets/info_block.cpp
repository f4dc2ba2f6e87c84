#include "ulvi_common/presentation/features/entities/shared/widgets/info_block.h"

#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/scope.h"

namespace ulvi::shell_widgets {
namespace {

class InfoBlock final : public Gtk::Box {
 public:
  InfoBlock(const std::string& title, const std::string& iconName, const std::string& accentClass,
            std::unique_ptr<Gtk::Widget> content)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8), content_(std::move(content)) {
    set_name("infoBlock");
    get_style_context()->add_class("info-block");
    auto* header = ui::named<Gtk::Button>("infoBlockHeader");
    header->set_relief(Gtk::RELIEF_NONE);
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* icon = Gtk::make_managed<Gtk::Image>();
    icon->set_from_icon_name(iconName, Gtk::ICON_SIZE_LARGE_TOOLBAR);
    icon->get_style_context()->add_class(accentClass);
    auto* label = Gtk::make_managed<Gtk::Label>(title);
    label->set_xalign(0);
    label->get_style_context()->add_class("semibold");
    label->get_style_context()->add_class(accentClass);
    arrow_ = Gtk::make_managed<Gtk::Image>();
    row->pack_start(*icon, Gtk::PACK_SHRINK);
    row->pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
    row->pack_end(*arrow_, Gtk::PACK_SHRINK);
    header->add(*row);
    header->get_accessible()->set_name(title);
    pack_start(*header, Gtk::PACK_SHRINK);
    pack_start(*content_, Gtk::PACK_EXPAND_WIDGET);
    show_all();
    content_->set_no_show_all(true);
    apply();
    scope_.connect(header->signal_clicked(), [this] {
      expanded_ = !expanded_;
      apply();
    });
  }

 private:
  void apply() {
    content_->set_visible(expanded_);
    arrow_->set_from_icon_name(expanded_ ? "pan-up-symbolic" : "pan-down-symbolic", Gtk::ICON_SIZE_MENU);
  }

  std::unique_ptr<Gtk::Widget> content_;
  Gtk::Image* arrow_ = nullptr;
  bool expanded_ = true;
  ui::Scope scope_;  // last
};

}  // namespace

std::unique_ptr<Gtk::Widget> makeInfoBlock(const std::string& title, const std::string& iconName,
                                           const std::string& accentClass, std::unique_ptr<Gtk::Widget> content) {
  return std::make_unique<InfoBlock>(title, iconName, accentClass, std::move(content));
}

}  // namespace ulvi::shell_widgets
