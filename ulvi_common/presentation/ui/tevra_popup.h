#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ulvi_common/core/stores/tevra_popup_type.h"

namespace Gtk {
class Widget;
}
namespace ulvi {
class PopupStore;
}

namespace ui {

// TevraPopup: a raised card (200 to 350 wide) in the colour of its type, with the text of `messageKey`
// wrapped over as many lines as it needs and a close mark (key "tevraPopupClose") that calls `onClose`.
std::unique_ptr<Gtk::Widget> makeTevraPopup(const std::string& messageKey, ulvi::TevraPopupType type,
                                            std::function<void()> onClose);

// The popup of a screen's store: shown while the message is not empty, following message and type; its
// close mark resets the store. Lay it over the page near the top right (OverlayHost::addPopup does).
std::unique_ptr<Gtk::Widget> makeBoundTevraPopup(ulvi::PopupStore& store);

}  // namespace ui
