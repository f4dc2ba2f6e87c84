/*
 * Checks the rules behind the chat panel by plain calls, then the state object that the panel
 * keeps. The rule tests compare a returned value with a literal and need neither widgets nor a
 * clock. The state tests lead one ChatPanelState through a series of calls, since what it answers
 * depends on the calls before: the typing test also moves a manual clock, while the closing test
 * builds the state without one.
 */
#include "tevra/presentation/features/chat/state/chat_panel_state.h"

#include <gtest/gtest.h>

#include "base/async/manual_scheduler.h"

namespace tevra::presentation::features::chat {
namespace {

using namespace std::chrono_literals;

TEST(ChatPanelRules, LinksGeometryAndBadge) {
  // The upper-case HTTP row keeps the scheme comparison blind to case. The mailto and javascript
  // rows show that having a scheme is not enough for a link to be opened.
  const struct {
    const char* target;
    ChatLinkAction action;
  } links[] = {
      {"/insights/statistics", ChatLinkAction::route},   {"https://karvo.example/aide", ChatLinkAction::browser},
      {"HTTP://karvo.example", ChatLinkAction::browser}, {"mailto:support@karvo.example", ChatLinkAction::none},
      {"javascript:alert(1)", ChatLinkAction::none},     {"", ChatLinkAction::none},
      {"not a uri at all", ChatLinkAction::none},
  };
  for (const auto& l : links) EXPECT_EQ(classifyChatLink(l.target), l.action) << l.target;

  // The compact width is the window's less both margins: 499 - 8 - 8 = 483. The height of 600 is
  // three quarters of 800; the next two heights hit the bounds, 300 below and 700 above.
  EXPECT_EQ(chatPanelGeometry(499, 800),
            (ChatPanelGeometry{.width = 483, .height = 600, .right = 8, .bottom = 8, .left = 8, .compact = true}));
  EXPECT_EQ(chatPanelGeometry(499, 200).height, 300);
  EXPECT_EQ(chatPanelGeometry(499, 2000).height, 700);
  // 500 is the first width that is no longer compact.
  EXPECT_EQ(chatPanelGeometry(500, 800),
            (ChatPanelGeometry{.width = 400, .height = 560, .right = 24, .bottom = 24, .left = 0, .compact = false}));

  EXPECT_EQ(chatBadgeText(0), std::nullopt);
  EXPECT_EQ(chatBadgeText(99), "99");
  EXPECT_EQ(chatBadgeText(100), "99+");
}

TEST(ChatPanelRules, AvailabilityInTheOverlaysOrder) {
  const ChatAvailabilityInputs desktop{
      .kioskMachine = false, .loggedIn = true, .kioskLoggedIn = false, .hasOrganization = true, .hasChatStore = true};
  EXPECT_EQ(chatAvailability(desktop), ChatUnavailable::none);
  const struct {
    void (*change)(ChatAvailabilityInputs&);
    ChatUnavailable reason;
  } cases[] = {
      {[](ChatAvailabilityInputs& in) { in.kioskMachine = true; }, ChatUnavailable::kioskMachine},
      {[](ChatAvailabilityInputs& in) { in.loggedIn = false; }, ChatUnavailable::loggedOut},
      {[](ChatAvailabilityInputs& in) { in.kioskLoggedIn = true; }, ChatUnavailable::kioskLogin},
      {[](ChatAvailabilityInputs& in) { in.hasOrganization = false; }, ChatUnavailable::noOrganization},
      {[](ChatAvailabilityInputs& in) { in.hasChatStore = false; }, ChatUnavailable::noStore},
  };
  // Each case changes a fresh copy of the passing inputs, so exactly one condition fails at a
  // time.
  for (const auto& c : cases) {
    ChatAvailabilityInputs in = desktop;
    c.change(in);
    EXPECT_EQ(chatAvailability(in), c.reason);
  }
  // The order: a kiosk machine wins over everything else that fails.
  EXPECT_EQ(chatAvailability(ChatAvailabilityInputs{.kioskMachine = true,
                                                    .loggedIn = false,
                                                    .kioskLoggedIn = true,
                                                    .hasOrganization = false,
                                                    .hasChatStore = false}),
            ChatUnavailable::kioskMachine);
}

TEST(ChatPanelRules, TypingAnimationPhases) {
  EXPECT_DOUBLE_EQ(typingTextOpacity(0), 0.4);
  EXPECT_DOUBLE_EQ(typingTextOpacity(1), 1.0);
  EXPECT_DOUBLE_EQ(typingDotRise(0, 0), 0);
  EXPECT_DOUBLE_EQ(typingDotRise(0.25, 0), 1.0);
  // The rise is a triangle: 4 x 0.49 = 1.96 on the way up, a peak of 2 at half a cycle, then down
  // again to 1 at 0.75.
  EXPECT_NEAR(typingDotRise(0.49, 0), 1.96, 1e-9);
  EXPECT_NEAR(typingDotRise(0.5, 0), 2.0, 1e-9);
  EXPECT_NEAR(typingDotRise(0.75, 0), 1.0, 1e-9);
  EXPECT_NEAR(typingDotRise(0.33, 1), 0, 1e-9);  // a third of a cycle behind
  // Dot 2 lags by 0.66, and a negative phase wraps round: 0.1 - 0.66 + 1 = 0.44.
  EXPECT_NEAR(typingDotRise(0.1, 2), typingDotRise(0.44, 0), 1e-9);
}

TEST(ChatPanelState, TypingNoticesAtMostEveryThreeSeconds) {
  base::async::ManualScheduler clock;
  ChatPanelState state(&clock);
  std::vector<bool> sent;
  auto elapsed = 0ms;
  // The times count from the start, but advance() takes a step, hence the difference. A refused
  // notice does not restart the wait: 2900 is refused, yet 3000 passes; 5900 is then only 2900
  // after the last one sent.
  for (auto at : {0ms, 1000ms, 2900ms, 3000ms, 5900ms, 6000ms}) {
    clock.advance(at - elapsed);
    elapsed = at;
    sent.push_back(state.onTextChanged());
  }
  EXPECT_EQ(sent, (std::vector<bool>{true, false, false, true, false, true}));
}

TEST(ChatPanelState, CloseSendsARatingOnlyWithAStar) {
  ChatPanelState state;
  state.showCloseConfirmation();
  EXPECT_TRUE(state.closeConfirmationShown());
  state.setRating(4);
  state.setComment("  ");
  EXPECT_EQ(state.close(), (ChatPanelState::CloseRequests{.rating = 4, .comment = std::nullopt}));
  EXPECT_FALSE(state.closeConfirmationShown());

  state.showCloseConfirmation();  // a new showing starts without star or comment
  EXPECT_EQ(state.rating(), 0);
  state.setComment("  merci ");
  state.setRating(9);  // ignored
  // With the 9 ignored the rating is still 0, so the comment is dropped along with it and the
  // request is empty.
  EXPECT_EQ(state.close(), ChatPanelState::CloseRequests{});

  state.showCloseConfirmation();
  state.setRating(5);
  state.setComment(" top ");
  state.cancelCloseConfirmation();  // kept until the next showing
  EXPECT_EQ(state.rating(), 5);
  EXPECT_EQ(state.close(), (ChatPanelState::CloseRequests{.rating = 5, .comment = "top"}));
}

}  // namespace
}  // namespace tevra::presentation::features::chat
