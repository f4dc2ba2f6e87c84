#pragma once

// Widgets that left the window, destroyed a slice per low-priority idle turn instead of in the turn they left: a
// list's built rows (each with its accessible objects, each telling a screen reader it went) held the loop
// 50-80 ms in the turn their page went. A widget is let go later only when nothing in it can still act: it is out
// of every window (no input reaches it, no screen reader walks to it) and every widget of ours in it (a class
// derived from a gtkmm one) said how it stops (onStop); anything else is destroyed at once, as before.
#include <gtkmm/widget.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace ui {

// What stops `widget` (its reactions, subscriptions, timers) when it is let go later; empty: it holds none (its
// handlers answer input only). A widget of ours without one is never let go later.
void onStop(Gtk::Widget& widget, std::function<void()> stop);

// True when every widget of ours in `widget` (itself included) said how it stops.
bool stoppable(Gtk::Widget& widget);

// Lets `widget` go: when stoppable, its stops run, it leaves its parent and is destroyed on a later turn; else
// it is destroyed now.
void letGo(std::unique_ptr<Gtk::Widget> widget);

// Widgets already stopped and out of every window, destroyed later (a few milliseconds' worth a turn).
void letGoLater(std::vector<std::unique_ptr<Gtk::Widget>> widgets);

// How many widgets wait to be destroyed.
std::size_t widgetsLettingGo();

// Destroys every waiting widget now (tests; a window torn down with its widgets).
void letGoNow();

}  // namespace ui
