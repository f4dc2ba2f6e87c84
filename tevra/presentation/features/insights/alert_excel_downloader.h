#pragma once

// AlertExcelDownloader: the alert XLSX download of the events toolbar, with its messages as snack bars on
// the page's overlay, one after the other (where a file saved in Downloads went, then success). And the
// toolbar row that holds the alert-sync chip and, off kiosks, the download control.

#include <functional>
#include <memory>
#include <vector>

#include "base/async/task.h"

namespace Gtk {
class Widget;
}
namespace ulvi {
class AlertStore;
class ObservableAlert;
class UserStore;
namespace di {
class ServiceLocator;
}
namespace file_export {
class SaveDialog;
}
}  // namespace ulvi

namespace tevra::insights {

struct LoadingProgressServices;

class AlertExcelDownloader {
 public:
  // `context`: a widget of the page (its overlay shows the messages); `dialog`: none, the desktop's.
  explicit AlertExcelDownloader(Gtk::Widget& context, std::shared_ptr<ulvi::file_export::SaveDialog> dialog = {});
  ~AlertExcelDownloader();
  AlertExcelDownloader(const AlertExcelDownloader&) = delete;
  AlertExcelDownloader& operator=(const AlertExcelDownloader&) = delete;

  // Never throws; ends with a success or an error message. The messages outlive the downloader.
  base::async::Task<void> downloadXls(std::vector<std::shared_ptr<ulvi::ObservableAlert>> alerts);

 private:
  struct Messages;
  std::shared_ptr<Messages> messages_;
  std::shared_ptr<ulvi::file_export::SaveDialog> dialog_;
};

struct EventsToolbarServices {
  std::shared_ptr<ulvi::AlertStore> alerts;
  std::shared_ptr<ulvi::UserStore> users;
  bool isLinuxKiosk = false;  // KarvoApp::isLinuxKiosk
  double width = 1280;        // the window's width: below 400 the download control is an icon button
  // The save dialog of a download; none: the desktop's.
  std::function<std::shared_ptr<ulvi::file_export::SaveDialog>(Gtk::Widget& context)> saveDialog{};
  // The alerts a download exports, read at the press; none: AlertStore::filteredAlerts.
  std::function<std::vector<std::shared_ptr<ulvi::ObservableAlert>>()> listed{};
  // The chip's own services; none: the locator's.
  std::function<LoadingProgressServices()> progress{};

  static EventsToolbarServices fromLocator(ulvi::di::ServiceLocator& locator, double width);
};

// The toolbar row, named "eventsToolbar": the alert-sync chip, then at the right end the download control
// ("eventsDownloadButton"), shown only off kiosk machines while no kiosk account is logged in.
std::unique_ptr<Gtk::Widget> makeEventsToolbar(EventsToolbarServices services);

}  // namespace tevra::insights
