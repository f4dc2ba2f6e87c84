#include "ulvi_common/presentation/ui/tevra_popup.h"

#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include "ulvi_common/core/stores/popup_store.h"
#include "ulvi_common/presentation/ui/cached_svg_icons.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace ui {
namespace {

constexpr std::uint32_t kWhite = 0xFFFFFFFF;

const char* classOf(ulvi::TevraPopupType type) {
  switch (type) {
    case ulvi::TevraPopupType::error:
      return "error-popup";
    case ulvi::TevraPopupType::success:
      return "success-popup";
    case ulvi::TevraPopupType::info:
      break;
  }
  return "info-popup";
}

class TevraPopup final : public Gtk::EventBox {
 public:
  TevraPopup(const std::string& shown, ulvi::TevraPopupType type, std::function<void()> onClose) {
    set_name("tevraPopup");
    // A message laid over the page for a moment: a notification to a screen reader.
    get_accessible()->set_role(Atk::ROLE_NOTIFICATION);
    auto style = get_style_context();
    style->add_class("tevra-popup");
    style->add_class(classOf(type));
    set_size_request(200, -1);
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    // The insets are the row's margins: an event box leaves its CSS padding out of its child's place, which
    // drew the text against the card's edge.
    row->set_margin_top(12);
    row->set_margin_bottom(12);
    row->set_margin_start(16);
    row->set_margin_end(16);
    auto* text = named<Gtk::Label>("tevraPopupMessage", shown);
    text->set_line_wrap(true);
    text->set_max_width_chars(36);  // with the close mark and insets: at most 350 wide
    text->set_xalign(0);
    text->get_style_context()->add_class("body-medium");
    auto* close = named<Gtk::Button>("tevraPopupClose");
    close->set_image(*tevraSvgPicture(iconAsset("close"), 20, kWhite));
    close->set_relief(Gtk::RELIEF_NONE);
    close->get_accessible()->set_name(tr("common.dismiss"));  // a picture alone names nothing
    close->set_valign(Gtk::ALIGN_START);
    row->pack_start(*text, Gtk::PACK_EXPAND_WIDGET);
    row->pack_start(*close, Gtk::PACK_SHRINK);
    add(*row);
    show_all();
    scope_.connect(close->signal_clicked(), [onClose = std::move(onClose)] {
      if (onClose) onClose();
    });
  }

 private:
  Scope scope_;
};

}  // namespace

std::unique_ptr<Gtk::Widget> makeTevraPopup(const std::string& messageKey, ulvi::TevraPopupType type,
                                            std::function<void()> onClose) {
  auto popup = std::make_unique<TevraPopup>(tr(messageKey), type, std::move(onClose));
  keepClearOfControls(*popup);  // laid straight over a screen: off its controls, as the bound one is
  return popup;
}

std::unique_ptr<Gtk::Widget> makeBoundTevraPopup(ulvi::PopupStore& store) {
  auto observer = std::make_unique<Observer>([&store]() -> std::unique_ptr<Gtk::Widget> {
    if (store.message().empty()) return nullptr;
    const std::string text = store.messageIsText() ? store.message() : tr(store.message());
    return std::make_unique<TevraPopup>(text, store.type(), [&store] { store.reset(); });
  });
  observer->set_name("tevraPopupLayer");
  // Laid over a screen or a panel, it keeps off their controls (the close mark, the action just pressed).
  keepClearOfControls(*observer);
  return observer;
}

}  // namespace ui
