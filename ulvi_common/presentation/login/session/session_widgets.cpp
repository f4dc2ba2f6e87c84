#include "ulvi_common/presentation/login/session/session_widgets.h"

#include <gtkmm/image.h>

#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/styles.h"

namespace ulvi {

namespace {

// The logo pictures are not among the compiled resources yet: the image keeps the logo's place and look
// through its style classes.
class BrandLogo final : public Gtk::Image {
 public:
  explicit BrandLogo(bool white) {
    auto style = get_style_context();
    style->add_class("brand-logo");
    if (white) style->add_class("brand-logo-white");
    signal_hierarchy_changed().connect([this](Gtk::Widget*) { fit(); });
  }

 private:
  void fit() {
    const double width = ui::contextWidth(*this);
    const auto size = ui::widthClass(width);
    const int w = size == ui::WidthClass::sizeM   ? static_cast<int>(width * 0.45)
                  : size == ui::WidthClass::sizeL ? static_cast<int>(width * 0.2)
                                                  : 240;
    set_size_request(w, w / 4);
  }
};

}  // namespace

Gtk::Widget* brandLogo(std::string_view key, bool white) { return ui::named<BrandLogo>(key, white); }

}  // namespace ulvi
