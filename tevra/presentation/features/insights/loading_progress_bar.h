#pragma once

// LoadingProgressBar: the alert-sync chip at the start of the events toolbar. While the current
// organization's alerts arrive it shows received out of announced (a thin progress line and a text); then how
// many events the list holds. Maker administrators get the progress per server in its tooltip. Three quick taps
// open the call-log dialog; nothing on screen hints at it.

#include <functional>
#include <memory>

namespace Gtk {
class Widget;
}
namespace base::async {
class Scheduler;
}
namespace ulvi {
class AlertStore;
class UserStore;
namespace di {
class ServiceLocator;
}
}  // namespace ulvi

namespace tevra::insights {

struct LoadingProgressServices {
  std::shared_ptr<ulvi::AlertStore> alerts;
  // isKarvoAdmin gives the tooltip; none: no tooltip.
  std::shared_ptr<ulvi::UserStore> users;
  // Opens the call-log dialog over `context`'s window; default: showCallLogDialog with the locator's services.
  std::function<void(Gtk::Widget& context)> openCallLog{};
  base::async::Scheduler* scheduler = nullptr;  // the tap window's timer; none: the current one

  static LoadingProgressServices fromLocator(ulvi::di::ServiceLocator& locator);
};

// Named "loadingProgressBar" (the tap zone); its parts "loadingProgressDone", "loadingProgressLoading",
// "loadingProgressLine" and "loadingProgressText".
std::unique_ptr<Gtk::Widget> makeLoadingProgressBar(LoadingProgressServices services);

}  // namespace tevra::insights
