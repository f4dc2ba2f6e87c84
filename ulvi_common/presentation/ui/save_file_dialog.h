#pragma once

// The desktop's save-file dialog (GtkFileChooserNative, so a portal's when there is one), asking before an
// existing file is picked.

#include <memory>

#include "ulvi_common/utils/export/save_file_flow.h"

namespace Gtk {
class Widget;
}

namespace ui {

// A dialog over the window `context` is in (none: no parent).
std::shared_ptr<ulvi::file_export::SaveDialog> makeSaveFileDialog(Gtk::Widget& context);

}  // namespace ui
