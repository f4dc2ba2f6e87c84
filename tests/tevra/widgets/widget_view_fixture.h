#pragma once

// A real window on the display for the keyboard and floating-window views: virtual time on a manual
// scheduler, a kiosk machine (marker file under a temporary root) and input synthesized through GDK's test
// helpers at the widgets' real places.
#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "base/async/manual_scheduler.h"
#include "base/sys/machine_paths.h"
#include "tests/support/function_ref.h"
#include "ulvi_common/constants/package_info.h"

namespace ulvi::test {

class WidgetViewTest : public ::testing::Test {
 protected:
  WidgetViewTest();
  ~WidgetViewTest() override;

  // Puts `content` in the window, shows it and waits until it has the window's size.
  void show(std::unique_ptr<Gtk::Widget> content);
  // Runs what is due on the manual scheduler and GTK's pending work, until both are idle.
  void settle();
  // Iterates the loop (and the scheduler's due work) until `done`; false when the bound passed.
  bool waitFor(tevra::test::FunctionRef<bool()> done);
  // The widget's top-left corner in the window, or (-1, -1) when it is not laid out.
  std::pair<int, int> placeOf(Gtk::Widget& widget);

  // A press and release at the centre of `widget`.
  void click(Gtk::Widget& widget);
  // A press at the centre of `widget`, `steps` motions adding up to (dx, dy), and the release.
  void drag(Gtk::Widget& widget, int dx, int dy, int steps = 4);
  // `notches` turns of the mouse wheel down over the centre of `widget`.
  void scrollDown(Gtk::Widget& widget, int notches);

  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler installed{scheduler};
  std::filesystem::path root;
  std::unique_ptr<base::sys::MachinePaths> paths;
  std::unique_ptr<base::sys::ScopedMachinePaths> scopedPaths;
  FakePackageInfoSource package{PackageInfo{"tevra", "tevra", "1.2.3", "42"}};
  ScopedPackageInfoSource scopedPackage{package};
  std::unique_ptr<Gtk::Window> window;
  std::unique_ptr<Gtk::Widget> content;
  static constexpr int kWidth = 1280;
  static constexpr int kHeight = 800;

 private:
  void button(int x, int y, GdkEventType type);
  void motion(Gtk::Widget& pressed, int x, int y);
  std::pair<int, int> centreOf(Gtk::Widget& widget);
};

}  // namespace ulvi::test
