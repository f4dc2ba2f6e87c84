/*
 * Small helpers shared by the home screens: filling marks in translated texts, a snack bar with a
 * ready-made text, and the logo.
 */
#include "tevra/presentation/features/home/home_texts.h"

#include <gtkmm/bin.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include "ulvi_common/presentation/ui/cached_svg_icons.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/overlay_host.h"

namespace tevra::home {

std::string fill(std::string text, const std::vector<std::pair<std::string, std::string>>& values) {
  for (const auto& [name, value] : values) {
    const std::string mark = "{" + name + "}";
    // The search resumes behind the inserted value, so a value containing its own mark cannot
    // loop: "{a}" with a = "x{a}" ends as "x{a}". Marks without a value stay in the text.
    for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
      text.replace(at, mark.size(), value);
  }
  return text;
}

// Errors stay for 5 seconds, successes for 3, which leaves more time to read what went wrong.
void showTextSnackBar(ui::OverlayHost& host, const std::string& key, const std::string& text, bool success) {
  host.showSnackBar(key, success ? ui::SnackBarKind::success : ui::SnackBarKind::error,
                    base::async::Millis(success ? 3000 : 5000));
  // The host shows the key's text; the filled one replaces it.
  if (auto* bar = dynamic_cast<Gtk::Bin*>(host.snackBar()))
    if (auto* label = dynamic_cast<Gtk::Label*>(bar->get_child())) label->set_text(text);
}

Gtk::Widget* logo(bool light) {
  // The logo's view box is 240 x 64: 120 wide is 32 high.
  auto pixbuf = light ? ui::CachedSvgIcons::instance().pixbuf("assets/icons/v2/karvo_logo.svg", 32, 0xFFFFFFFF)
                      : ui::CachedSvgIcons::instance().pixbuf("assets/icons/v2/karvo_logo.svg", 32);
  return ui::named<Gtk::Image>("homeLogo", pixbuf);
}

}  // namespace tevra::home
