#pragma once

// The small controls many screens share. Each factory gives a managed widget named with `key` (its test
// key); texts are translation keys.
#include <functional>
#include <string>
#include <string_view>

namespace Gtk {
class Button;
class Widget;
}  // namespace Gtk

namespace ui {

// KarvoButton: the filled primary button, 56 high; disabled while `onPressed` is empty.
Gtk::Button* karvoButton(std::string_view key, std::string_view textKey, std::function<void()> onPressed);
// KarvoTextButton: a link-style text button.
Gtk::Button* karvoTextButton(std::string_view key, std::string_view textKey, std::function<void()> onPressed);
// TevraButton: the flat button filled in the accent colour, its icon ("assets/icons/v2/<name>.svg", none for
// no icon) before its label; insensitive while `onPressed` is empty. While busy a spinner stands in place of
// the label and a press does nothing.
Gtk::Button* tevraButton(std::string_view key, std::string_view textKey, std::string_view iconAsset,
                         std::function<void()> onPressed);
void setTevraButtonBusy(Gtk::Button& button, bool busy);
bool tevraButtonBusy(const Gtk::Button& button);
// DialogSection: a titled white block (radius 20, inset 24) holding `child` (managed, taken over).
Gtk::Widget* dialogSection(std::string_view key, std::string_view titleKey, Gtk::Widget& child);

// Shows a part hidden at first (no_show_all) with what it holds: show_all stops at a widget with no_show_all,
// so the part's children would stay hidden; children with a no_show_all of their own stay as they are.
void revealChildren(Gtk::Widget& part);

// CustomSwitcher: the 60 x 34 on/off switch. It shows the value it is given and holds none of its own: a
// click calls `onToggle` with the other value, and the parent passes the new value back through setValue.
class CustomSwitcher;
CustomSwitcher* customSwitcher(std::string_view key, bool value, std::function<void(bool)> onToggle);
void setSwitcherValue(CustomSwitcher& switcher, bool value);
bool switcherValue(const CustomSwitcher& switcher);
Gtk::Widget& asWidget(CustomSwitcher& switcher);

// The version text of a package: "v" + version, then "+" + build number unless it is empty or "0".
std::string versionText(const std::string& version, const std::string& buildNumber);
// The current local year as decimal text ("2026"), from the wall clock.
std::string currentYear();
// The copyright line: the copyright sign, the current year and the operator's copyright statement.
std::string copyrightLine();
// CopyrightFooter: the copyright line with the year and the application version, looked up once
// ("v?.?.?" when the lookup fails). Its label for the version is "copyrightFooterVersion".
Gtk::Widget* copyrightFooter(std::string_view key);

}  // namespace ui
