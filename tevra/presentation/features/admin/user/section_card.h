#pragma once

// SectionCard: one titled section of an administration dialog, in a white bordered card over the whole
// width: the title, the subtitle when there is one, then the content.

#include <optional>
#include <string>
#include <string_view>

namespace Gtk {
class Widget;
}

namespace tevra::admin::user {

// Texts come translated. `child` is managed and taken over; the card is managed and named `key`.
Gtk::Widget* sectionCard(std::string_view key, const std::string& title, const std::optional<std::string>& subtitle,
                         Gtk::Widget& child);

}  // namespace tevra::admin::user
