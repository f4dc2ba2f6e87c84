#pragma once

// The support chat's floating panel and its button, over the one ChatStore. The panel shows the welcome view
// (starter prompts, recent conversations) or the active conversation with its Markdown bubbles and typing row,
// the input row and the close confirmation with its rating; the button opens it and shows the unread badge.
// Both act only through the store, the router and the browser given in ChatLinkTargets.

#include <functional>
#include <memory>
#include <string>

namespace Gtk {
class Widget;
}
namespace base::async {
class Scheduler;
}
namespace ulvi {
class ChatStore;
}

namespace tevra::presentation::features::chat {

// Where a tapped link goes: an in-app location to the router (replacing the shown one), an http or https
// address to the browser.
struct ChatLinkTargets {
  std::function<void(const std::string& location)> route;
  std::function<void(const std::string& url)> browser;
};

// The panel ("chatPanel"); it hides itself while the chat is closed. Its size and place are the caller's
// (chatPanelGeometry). `scheduler` null: Scheduler::current().
std::unique_ptr<Gtk::Widget> makeChatPanel(ulvi::ChatStore& store, ChatLinkTargets links,
                                           base::async::Scheduler* scheduler = nullptr);

// The floating button ("chatFloatingButton") with its badge ("chatUnreadBadge"); hidden while the chat is open.
std::unique_ptr<Gtk::Widget> makeChatFloatingButton(ulvi::ChatStore& store);

}  // namespace tevra::presentation::features::chat
