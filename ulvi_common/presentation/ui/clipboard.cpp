/*
 * Chooses where copied text goes: current() gives the installed clipboard, or else one shared
 * object that writes to the display's.
 */
#include "ulvi_common/presentation/ui/clipboard.h"

#include <gtkmm/clipboard.h>

namespace ui {
namespace {

class DisplayClipboard final : public Clipboard {
 public:
  void setText(const std::string& text) override {
    if (auto c = Gtk::Clipboard::get(GDK_SELECTION_CLIPBOARD)) c->set_text(text);
  }
};

// Not owned: whoever installs a clipboard must replace it here before destroying it.
Clipboard* installed = nullptr;

}  // namespace

Clipboard::~Clipboard() = default;

Clipboard& Clipboard::current() {
  static DisplayClipboard display;
  return installed ? *installed : display;
}

Clipboard* Clipboard::setCurrent(Clipboard* c) {
  Clipboard* previous = installed;
  installed = c;
  return previous;
}

}  // namespace ui
