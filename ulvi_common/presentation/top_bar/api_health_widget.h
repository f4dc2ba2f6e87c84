#pragma once

// ApiHealthWidget: the top bar's pill for the current organization's server (maker administrators, wide
// windows), live from the syncer registry's cells.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Gtk {
class Widget;
}
namespace base::rx {
template <class T>
class ObservableList;
}
namespace ulvi::syncer {
class KarvoDataSyncer;
}

namespace ulvi {

class KarvoApp;
// The running edition (default KarvoApp::currentApp).
using CurrentApp = std::function<const KarvoApp*()>;

using SyncerCells = base::rx::ObservableList<std::shared_ptr<syncer::KarvoDataSyncer>>;

// Named "api_health_pill"; its texts are "api_health_label" and "api_health_<n>" (0 to 5, grey form) or
// "api_health_loading" (amber form).
std::unique_ptr<Gtk::Widget> makeApiHealthWidget(const SyncerCells& syncers, std::string url, CurrentApp app = {});
// Over the locator's syncer registry (an empty pill "chargement…" without one).
std::unique_ptr<Gtk::Widget> makeApiHealthWidget(std::string url, CurrentApp app = {});

}  // namespace ulvi
