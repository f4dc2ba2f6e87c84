/*
 * Holds the chat's rules that need no widget: sizes, badge text, link kinds, availability,
 * animation curves and the panel's own state. The free functions depend only on their arguments.
 * ChatPanelState spaces out typing notices and carries a rating from showCloseConfirmation()
 * through the setters to close(), which returns what is to be sent.
 */
#include "tevra/presentation/features/chat/state/chat_panel_state.h"

#include <glib.h>

#include <algorithm>
#include <cmath>

#include "base/async/scheduler.h"

namespace tevra::presentation::features::chat {

ChatPanelGeometry chatPanelGeometry(double windowWidth, double windowHeight) {
  if (windowWidth < 500) {
    // A 400 by 800 window gives a panel of 384 by 600; at a height of 300 the lower bound lifts
    // 225 to 300.
    return ChatPanelGeometry{.width = windowWidth - 16,
                             .height = std::clamp(0.75 * windowHeight, 300.0, 700.0),
                             .right = 8,
                             .bottom = 8,
                             .left = 8,
                             .compact = true};
  }
  return ChatPanelGeometry{.width = 400, .height = 560, .right = 24, .bottom = 24, .left = 0, .compact = false};
}

std::optional<std::string> chatBadgeText(int unread) {
  if (unread <= 0) return std::nullopt;
  if (unread >= 100) return "99+";
  return std::to_string(unread);
}

ChatLinkAction classifyChatLink(std::string_view target) {
  if (target.empty()) return ChatLinkAction::none;
  // Checked first, because a path has no scheme and would fail the URI test below.
  if (target.front() == '/') return ChatLinkAction::route;
  const std::string text(target);
  if (!g_uri_is_valid(text.c_str(), G_URI_FLAGS_NONE, nullptr)) return ChatLinkAction::none;
  char* scheme = g_uri_parse_scheme(text.c_str());
  if (!scheme) return ChatLinkAction::none;
  // Schemes ignore case, so "HTTPS" must count as https. The lambda copies the string before
  // g_free() releases it.
  const std::string lower = [&] {
    std::string s(scheme);
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
  }();
  g_free(scheme);
  return lower == "http" || lower == "https" ? ChatLinkAction::browser : ChatLinkAction::none;
}

// The first matching reason wins: a logged-out user without an organization gets loggedOut.
ChatUnavailable chatAvailability(const ChatAvailabilityInputs& in) {
  if (in.kioskMachine) return ChatUnavailable::kioskMachine;
  if (!in.loggedIn) return ChatUnavailable::loggedOut;
  if (in.kioskLoggedIn) return ChatUnavailable::kioskLogin;
  if (!in.hasOrganization) return ChatUnavailable::noOrganization;
  if (!in.hasChatStore) return ChatUnavailable::noStore;
  return ChatUnavailable::none;
}

double typingTextOpacity(double value) { return 0.4 + 0.6 * std::clamp(value, 0.0, 1.0); }

double typingDotRise(double value, int dot) {
  double phase = std::fmod(value - 0.33 * dot, 1.0);
  // fmod keeps the sign of a negative value, so the later dots are wrapped into the cycle. At
  // value 0.5 the dots rise by 2, 0.68 and 0.64.
  if (phase < 0) phase += 1.0;
  phase = std::clamp(phase, 0.0, 1.0);
  if (phase >= 0.5) phase = 1.0 - phase;
  return 4.0 * phase;
}

ChatPanelState::ChatPanelState(base::async::Scheduler* scheduler)
    : scheduler_(scheduler ? *scheduler : base::async::Scheduler::current()) {}

bool ChatPanelState::onTextChanged() {
  const auto now = scheduler_.now();
  if (lastTypingNotice_) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now - *lastTypingNotice_).count();
    // The cast drops fractions, so 2.9 seconds still count as 2 and the next notice comes after 3.
    // A refused call leaves the time unchanged, so steady typing is still reported.
    if (seconds <= 2) return false;
  }
  lastTypingNotice_ = now;
  return true;
}

void ChatPanelState::showCloseConfirmation() {
  rating_ = 0;
  comment_.clear();
  confirmationShown_ = true;
}

void ChatPanelState::cancelCloseConfirmation() { confirmationShown_ = false; }

void ChatPanelState::setRating(int stars) {
  if (stars >= 1 && stars <= 5) rating_ = stars;
}

ChatPanelState::CloseRequests ChatPanelState::close() {
  confirmationShown_ = false;
  CloseRequests out;
  // Without a rating the comment is dropped too. A blank comment is left unset, others are
  // trimmed.
  if (rating_ <= 0) return out;
  out.rating = rating_;
  const auto first = comment_.find_first_not_of(" \t\n\r\f\v");
  if (first != std::string::npos) {
    const auto last = comment_.find_last_not_of(" \t\n\r\f\v");
    out.comment = comment_.substr(first, last - first + 1);
  }
  return out;
}

}  // namespace tevra::presentation::features::chat
