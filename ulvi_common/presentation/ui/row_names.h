#pragma once

// A flow box's children and a list box's rows take the keyboard focus, yet GTK 3 names them nothing: a screen
// reader reached a figure ("29/30 online") and said only "list item". Once installed, every such child that
// has no name of its own is named, each time it is shown, by the texts of the labels it holds, in order.

#include <string>

namespace Gtk {
class Widget;
}

namespace ui {

// Installs the naming for the whole process; later calls do nothing. Loop thread only.
void nameRowsByTheirTexts();
// The texts of the labels under `widget`, in the order they are laid out, joined by spaces.
std::string textsOf(Gtk::Widget& widget);

}  // namespace ui
