#pragma once

// What the two history dialogs share: the header row, the window menu, the loading box (the Bluetooth
// status panel over the held client, else the backend spinner), the error and empty lines, and the size.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tevra/presentation/features/admin/sotra/sensors/widgets/model/sensor_health_store.h"

namespace Gtk {
class Box;
class Button;
class Widget;
}  // namespace Gtk
namespace ui {
class Scope;
}

namespace tevra::admin::sotra {

struct HistoryHeader {
  Gtk::Box* row = nullptr;
  Gtk::Button* refresh = nullptr;
  Gtk::Button* close = nullptr;
  Gtk::Box* badgeSlot = nullptr;  // before the close button
};
// Icon, title, window menu (`onWindow` on a choice), refresh, free space, badge slot, close.
HistoryHeader historyHeader(ui::Scope& scope, const std::string& prefix, const char* icon, const std::string& title,
                            const std::vector<HistoryWindow>& windows, std::function<int()> current,
                            std::function<void(int)> onWindow);
// The body's precedence: loading, error, empty, content. `content` is shown as it is (not rebuilt). `owner`
// keeps `fetch` alive for the body's own children, which go after the view's members.
Gtk::Widget* historyBody(ui::Scope& scope, const std::string& prefix, std::shared_ptr<const void> owner,
                         const HistoryFetch& fetch, const std::string& loadingKey, const std::string& emptyKey,
                         std::function<bool()> empty, Gtk::Widget* content);
// The screen less 32 in each direction, at most `maxW` × `maxH`.
std::pair<int, int> historyDialogSize(int maxW, int maxH);

}  // namespace tevra::admin::sotra
