#pragma once

#include <filesystem>
#include <memory>

namespace Gtk {
class Widget;
class Window;
}  // namespace Gtk
namespace base::async {
class Scheduler;
}

namespace ui::gallery {

struct AdminKitReports;

// One window that shows each shared element: buttons, sections, switches, the footer, every icon, user
// colours, popups, toasts, snack bars and dialogs.
class Gallery {
 public:
  explicit Gallery(base::async::Scheduler& scheduler);
  ~Gallery();
  Gtk::Window& window();
  // Each step adds overlays (toasts and popups, a side dialog, a centred dialog) and writes a PNG of the
  // window into `folder`; gives the files written.
  int shoot(const std::filesystem::path& folder);
  // The page of the administration form kit in place of the first one.
  void showAdminKitPage();
  AdminKitReports& adminKitReports();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ui::gallery
