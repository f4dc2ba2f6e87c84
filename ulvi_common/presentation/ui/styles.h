#pragma once

#include <functional>

#include "ulvi_common/core/theme/width_class.h"

namespace Gtk {
class Widget;
}

namespace ui {

// Installs the program's stylesheets (start.css, tevra.css, kiosk.css, compiled into the library) on the
// default screen at application priority. Once per process; later calls do nothing. Needs a display.
void loadStyles();
// Only what the first screen (the splash) needs: start.css. GTK builds a stylesheet's selector tree in time
// quadratic in its rules (tevra.css's 950 take 20-35 ms), so the program's start loads these first and the rest
// with loadStylesOnceShown.
void loadStartStyles();
// loadStyles on the turn after the first frame painted while `root`, a child of `container`, is shown there
// (the splash), or after `latest` if no such frame comes. Needs a display.
// `warmUp`, when given, runs with the window on the turn after the styles' own warm-up.
void loadStylesOnceShown(Gtk::Widget& container, const char* root, int latestMs,
                         std::function<void(Gtk::Widget& window)> warmUp = {});

// The window of `widget` shows the kiosk presentation (class "kiosk") or not.
void setKioskPresentation(Gtk::Widget& window, bool kiosk);

// Puts exactly one width class ("size-m" ... "size-xxl") on `widget` for `width`.
void applyWidthClass(Gtk::Widget& widget, double width);
// Keeps the width class of `window` up to date with its allocated width, for the window's life.
void trackWidthClass(Gtk::Widget& window);

using theme::WidthClass;

// The width class of `width` (below 600, below 1000, below 1200, wider). A width that is not a number counts
// as the widest, as a `width < 600` test reads it.
inline WidthClass widthClass(double width) { return theme::widthClassOf(width).value_or(WidthClass::sizeXXl); }

// The width of the area `context` lives in: its window's width, else the default screen's.
double contextWidth(const Gtk::Widget& context);

}  // namespace ui
