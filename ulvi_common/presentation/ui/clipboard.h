#pragma once

// The clipboard that "copy" buttons write to: the display's CLIPBOARD selection, or a stand-in a test
// installs and reads back.

#include <string>

namespace ui {

class Clipboard {
 public:
  virtual ~Clipboard();
  virtual void setText(const std::string& text) = 0;

  // The installed clipboard, else the default display's.
  static Clipboard& current();
  // Installs `c` (nullptr restores the display's) and returns the previous one.
  static Clipboard* setCurrent(Clipboard* c);
};

}  // namespace ui
