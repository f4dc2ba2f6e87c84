#pragma once

// InfoBlock: a collapsible card. Its header (icon, bold title in the accent colour, an arrow up when
// expanded) toggles the content below; collapsing only hides the content, so it keeps its state. Expanded at
// first. Named "infoBlock", its header "infoBlockHeader".
#include <memory>
#include <string>

namespace Gtk {
class Widget;
}

namespace ulvi::shell_widgets {

// `accentClass`: the style class that colours the title (e.g. "accent-deep-purple").
std::unique_ptr<Gtk::Widget> makeInfoBlock(const std::string& title, const std::string& iconName,
                                           const std::string& accentClass, std::unique_ptr<Gtk::Widget> content);

}  // namespace ulvi::shell_widgets
