#pragma once

// ChatOverlay: the layer the root view lays over every routed page. While the chat is available (not a kiosk
// machine, a user logged in, not a kiosk login, a current organization, a ChatStore registered) it holds the
// floating button and the panel; it records the shown location in the store on each route change, so that a
// message tells support where the user was.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "tevra/presentation/features/chat/chat_widget.h"

namespace Gtk {
class Widget;
}
namespace ui {
class Navigator;
}
namespace ulvi {
class CurrentOrganizationInterface;
class UserStoreInterface;
}  // namespace ulvi
namespace ulvi::di {
class ServiceLocator;
}
namespace ui {
class PanelController;
}

namespace tevra::presentation::features::chat {

struct ChatOverlayOptions {
  ulvi::di::ServiceLocator* locator = nullptr;  // none: ServiceLocator::current()
  std::optional<bool> linuxKiosk;               // none: KarvoApp::isLinuxKiosk()
  // Who is logged in, the current organization and the open dialogs; none: the locator's UserStore, FleetStore
  // and PanelController. Their tracked reads rebuild the layer.
  std::shared_ptr<ulvi::UserStoreInterface> session;
  std::shared_ptr<ulvi::CurrentOrganizationInterface> organization;
  std::shared_ptr<ui::PanelController> panels;
  // The shown location (the router's), recorded when the layer comes and on each route change of `navigator`.
  std::function<std::string()> currentLocation;
  ui::Navigator* navigator = nullptr;
  // In-app locations go to `links.route` (the router); web addresses to `links.browser`, by default UrlLauncher.
  ChatLinkTargets links;
  base::async::Scheduler* scheduler = nullptr;
};

std::unique_ptr<Gtk::Widget> makeChatOverlay(std::unique_ptr<Gtk::Widget> page, ChatOverlayOptions options = {});

}  // namespace tevra::presentation::features::chat
