#pragma once

// The desktop's save-file dialog (GtkFileChooserNative, so a portal's when there is one), asking before an
// existing file is picked.

#include <memory>
#include <string>

#include "ulvi_common/utils/export/save_file_flow.h"

namespace Gtk {
class Widget;
}

namespace ui {

// A dialog over the window `context` is in (none: no parent), opened in chooserStartFolder().
std::shared_ptr<ulvi::file_export::SaveDialog> makeSaveFileDialog(Gtk::Widget& context);

// Where the program's file choosers open: the user's Documents folder, else Downloads, else the home folder
// (never the program's working folder); empty when none of them exists.
std::string chooserStartFolder();

}  // namespace ui
