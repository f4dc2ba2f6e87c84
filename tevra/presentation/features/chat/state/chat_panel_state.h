#pragma once

// The support chat panel's state and rules without GTK: the close confirmation with its rating and comment,
// the typing-notice throttle on the Scheduler's clock, the close sequence's requests, what a link in a message
// does, the panel's size and place in the window, the floating button's badge and the typing animations'
// phases. The panel and the overlay read these; the chat store does the talking.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace base::async {
class Scheduler;
}

namespace tevra::presentation::features::chat {

// Where the panel stands, in logical pixels, from the window's bottom-right corner.
struct ChatPanelGeometry {
  double width = 0;
  double height = 0;
  double right = 0;
  double bottom = 0;
  double left = 0;  // for the compact layout only: the panel spans the window less 8 on each side
  bool compact = false;
  friend bool operator==(const ChatPanelGeometry&, const ChatPanelGeometry&) = default;
};
// Below 500 wide: the window's width less 16, three quarters of its height within 300..700, 8 from the edges;
// else 400 × 560, 24 from the right and bottom edges.
ChatPanelGeometry chatPanelGeometry(double windowWidth, double windowHeight);

// The unread badge: none for 0 (or less), the number up to 99, "99+" from 100.
std::optional<std::string> chatBadgeText(int unread);

// What a tap on a link in a message does: "/…" routes inside the application (and closes the panel); an http or
// https address opens the browser; anything else (no target, mailto:, an address that is no URI) does nothing.
enum class ChatLinkAction { none, route, browser };
ChatLinkAction classifyChatLink(std::string_view target);

// Whether the chat exists over the pages, tested in this order: not a kiosk machine, a user logged in, not a
// kiosk login, a current organization, a chat store registered.
struct ChatAvailabilityInputs {
  bool kioskMachine = false;
  bool loggedIn = false;
  bool kioskLoggedIn = false;
  bool hasOrganization = false;
  bool hasChatStore = false;
};
enum class ChatUnavailable { none, kioskMachine, loggedOut, kioskLogin, noOrganization, noStore };
// `none`: available; otherwise the first condition that fails.
ChatUnavailable chatAvailability(const ChatAvailabilityInputs& in);

// The pulsing status text's opacity (0.4 to 1) and a typing dot's rise (0 to 2 logical pixels) for a controller
// value in 0..1; dot i runs a third of a cycle after dot i - 1.
double typingTextOpacity(double value);
double typingDotRise(double value, int dot);

// The panel's own state: the close confirmation and the typing notices.
class ChatPanelState {
 public:
  // `scheduler` null: Scheduler::current().
  explicit ChatPanelState(base::async::Scheduler* scheduler = nullptr);

  // A change of the message field's text: true when a typing notice goes out now (the first change, or one
  // whole seconds more than 2 after the last notice); it then counts as sent.
  bool onTextChanged();

  // The close confirmation: shown with no star and an empty comment.
  void showCloseConfirmation();
  void cancelCloseConfirmation();  // hidden; the rating and comment are kept until the next showing
  bool closeConfirmationShown() const { return confirmationShown_; }
  void setRating(int stars);  // 1 to 5; other values are ignored
  int rating() const { return rating_; }
  void setComment(std::string comment) { comment_ = std::move(comment); }
  const std::string& comment() const { return comment_; }

  // What "close" sends, in order: a rating (with the trimmed comment, none when empty) only with a star, then
  // the closing. Hides the confirmation.
  struct CloseRequests {
    std::optional<int> rating;
    std::optional<std::string> comment;
    friend bool operator==(const CloseRequests&, const CloseRequests&) = default;
  };
  CloseRequests close();

 private:
  base::async::Scheduler& scheduler_;
  std::optional<std::chrono::steady_clock::time_point> lastTypingNotice_;
  bool confirmationShown_ = false;
  int rating_ = 0;
  std::string comment_;
};

}  // namespace tevra::presentation::features::chat
