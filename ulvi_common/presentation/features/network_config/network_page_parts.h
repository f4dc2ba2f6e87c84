#pragma once

// The network page's read-only parts, each rebuilt by a ui::Observer from the store, and the small pieces
// the page, its Wi-Fi form and the connectivity dialog share.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace Gtk {
class Widget;
class Image;
class Label;
}  // namespace Gtk

namespace ulvi {

class NetworkConfigPageStore;
struct NetworkPageMessage;
struct SavedWiFiConnection;

// A left-aligned wrapping label with the style class `cls` (managed).
Gtk::Label* networkText(const std::string& text, const char* cls = nullptr);
// A theme icon by name at `size` pixels (managed).
Gtk::Image* networkIcon(const char* iconName, int size);
// A section heading with the text of `key` (managed).
Gtk::Widget* heading(std::string_view key);
// A centred wrapping label named `key` (managed).
Gtk::Widget* wrapped(std::string_view key, const std::string& text);
// The text of a page message: the key's text with "{name}", then ": " and the detail.
std::string messageText(const NetworkPageMessage& message);

std::unique_ptr<Gtk::Widget> statusBanner(const NetworkConfigPageStore& store);
std::unique_ptr<Gtk::Widget> interfaceCards(NetworkConfigPageStore& store);
std::unique_ptr<Gtk::Widget> savedProfiles(NetworkConfigPageStore& store,
                                           std::function<void(SavedWiFiConnection)> onDelete);
std::unique_ptr<Gtk::Widget> messageBoxes(const NetworkConfigPageStore& store);

}  // namespace ulvi
