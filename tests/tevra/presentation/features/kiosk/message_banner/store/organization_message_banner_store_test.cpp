// The banner's state over messages held in a list of the test's own, on the manual scheduler and a fixed
// wall clock: which message shows, one impression each, dismissal (and its refusal), the action by type
// with the link rule, and a message whose end passes while it shows.
#include "tevra/presentation/features/kiosk/message_banner/store/organization_message_banner_store.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "base/async/completer.h"
#include "base/async/manual_scheduler.h"
#include "base/rx/observable_list.h"
#include "base/rx/reaction.h"
#include "base/sys/clock.h"
#include "tests/support/drive.h"
#include "ulvi_common/core/models/observables/observable_message.h"

namespace tevra::kiosk::banner {
namespace {

using namespace std::chrono_literals;

// Members are destroyed in reverse order, so the store goes before the list, the recorders, the
// clock and the scheduler that its callbacks use through this.
struct BannerStoreTest : ::testing::Test {
  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler installed{scheduler};
  base::sys::FakeClock clock;
  base::sys::ScopedClock scopedClock{clock};
  base::rx::ObservableList<MessagePtr> messages{"messages"};
  std::vector<std::string> impressions, clicks, dismissals, opened, navigated;
  // Holds the completer of the latest dismissal and stays empty until the first one. A second
  // dismissal started before the first is answered would replace the completer the first is
  // waiting on.
  std::optional<base::async::Completer<void>> pendingDismissal;
  // Read after the completer is answered, so a test may set it before or after it calls dismiss().
  bool refuseDismissal = false;
  bool navigationThrows = false;
  std::vector<Notice> notices;
  std::shared_ptr<OrganizationMessageBannerStore> store;

  void SetUp() override {
    BannerServices s;
    // The list is read at each call, so messages added after create() are seen.
    s.messages = [this] { return messages.toVector(); };
    s.trackImpression = [this](std::string id) -> base::async::Task<void> {
      impressions.push_back(id);
      co_return;
    };
    s.trackClick = [this](std::string id) -> base::async::Task<void> {
      clicks.push_back(id);
      co_return;
    };
    s.dismissMessage = [this](std::string id) -> base::async::Task<void> {
      dismissals.push_back(id);
      // The completer exists before the coroutine suspends, so a test can answer as soon as
      // dismiss() or runAction() has returned.
      pendingDismissal.emplace();
      co_await pendingDismissal->future();
      // Thrown before any message is marked, so a refusal leaves the message undismissed.
      if (refuseDismissal) throw std::runtime_error("HTTP 500");
      for (const auto& m : messages.peek())
        if (m->messageId() == id) m->markDismissed();
    };
    s.navigate = [this](const std::string& path) {
      // Thrown before the path is recorded. The exception's text ends up in the notice, as in
      // "message.navigation_failed: no route /kiosk".
      if (navigationThrows) throw std::runtime_error("no route " + path);
      navigated.push_back(path);
    };
    s.openLink = [this](std::string url) -> base::async::Task<bool> {
      opened.push_back(url);
      co_return true;
    };
    s.scheduler = &scheduler;
    store = OrganizationMessageBannerStore::create(std::move(s));
    store->setNoticeSink([this](const Notice& n) { notices.push_back(n); });
  }

  // The defaults make a message the banner can show; a test overrides the scope or title to make
  // one it passes over. The returned pointer is shared with the list, so later setters change the
  // listed message.
  MessagePtr add(const std::string& id, const std::string& scope = "ORGANIZATION",
                 std::optional<std::string> title = std::string("a title")) {
    auto m = std::make_shared<ulvi::ObservableMessage>();
    m->setMessageId(id);
    m->setScopeEntityType(scope);
    m->setTitle(std::move(title));
    messages.push_back(m);
    return m;
  }
  // No message gives an empty string, so a test can compare without a null check.
  std::string shownId() {
    auto m = store->shown();
    return m ? m->messageId() : "";
  }
  // Needs a dismissal already under way, since the optional is dereferenced unchecked. Running the
  // scheduler lets the waiting coroutine finish.
  void answerDismissal() {
    pendingDismissal->complete();
    scheduler.runUntilIdle();
  }
  // Answers a dismissal the action may have started, because the task would otherwise wait on it
  // without end. The isCompleted() check skips a completer left over from an earlier action, which
  // must not be completed twice.
  void act(const MessagePtr& m) {
    auto task = store->runAction(m);
    if (pendingDismissal && !pendingDismissal->isCompleted()) answerDismissal();
    tevra::test::drive(scheduler, task);
  }
};

TEST_F(BannerStoreTest, ShowsTheFirstOrganizationMessageAndReportsEachImpressionOnce) {
  // None of these may show: the first two have other scopes, and the third has a matching scope
  // but an empty title. The scope is matched without regard to case, since both "ORGANIZATION" and
  // "organization" show below.
  add("room", "room");
  add("wing", "roomset");
  add("blank", "organization", std::string());
  EXPECT_EQ(store->shown(), nullptr);
  add("m1");
  add("m2", "organization");
  scheduler.runUntilIdle();
  EXPECT_EQ(shownId(), "m1");
  // Adding m2 behind m1 does not count as a new entrance.
  EXPECT_EQ(store->entrances(), 1u);

  auto closing = store->dismiss("m1");
  EXPECT_EQ(store->shown(), nullptr) << "hidden while the server answers";
  answerDismissal();
  tevra::test::drive(scheduler, closing);
  EXPECT_EQ(shownId(), "m2");
  EXPECT_EQ(store->entrances(), 2u);
  // m2 is reported once it shows, not when it joins the list.
  EXPECT_EQ(impressions, (std::vector<std::string>{"m1", "m2"}));
  EXPECT_TRUE(notices.empty());
}

TEST_F(BannerStoreTest, ARefusedDismissalShowsTheMessageAgainWithARedNotice) {
  add("m1");
  scheduler.runUntilIdle();
  refuseDismissal = true;
  auto closing = store->dismiss("m1");
  EXPECT_EQ(store->shown(), nullptr);
  answerDismissal();
  tevra::test::drive(scheduler, closing);
  EXPECT_EQ(shownId(), "m1");
  EXPECT_EQ(store->entrances(), 2u) << "it slides in again";
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0], (Notice{"message.dismiss_failed", NoticeKind::error, 3000ms, true}));
  // Coming back after a refusal counts as a second entrance but not as a second impression.
  EXPECT_EQ(impressions, (std::vector<std::string>{"m1"}));
}

TEST_F(BannerStoreTest, AMessageWhoseEndPassesLeavesAtTheNextMinute) {
  auto m = add("m1");
  // The end lies 30 seconds ahead, given in microseconds since the epoch.
  m->setExpiresAt(ulvi::wire::DateTime{
      std::chrono::duration_cast<std::chrono::microseconds>((clock.now() + 30s).time_since_epoch()).count(), true});
  add("m2");
  // What the banner's view sees: it follows the store's observable reads.
  std::string seen;
  // The value of seen changes just when this reaction reruns, so the checks below prove that the
  // store announces the change, not merely that shown() would give the right answer if asked.
  auto view = base::rx::autorun([&] { seen = shownId(); });
  scheduler.runUntilIdle();
  EXPECT_EQ(seen, "m1");
  // The wall clock and the scheduler move separately. After 45 seconds the 30-second end has
  // passed on the clock, but m1 stays because the minute's check is not due yet.
  clock.advance(45s);
  scheduler.advance(45s);
  EXPECT_EQ(seen, "m1");
  // This brings the scheduler to 60 seconds, where the check finds m1 expired and m2 takes its
  // place.
  scheduler.advance(15s);
  EXPECT_EQ(seen, "m2");
  EXPECT_EQ(impressions, (std::vector<std::string>{"m1", "m2"}));
}

TEST_F(BannerStoreTest, ActionsByType) {
  // An empty notice means that no notice at all may appear, not that it goes unchecked.
  const struct Case {
    const char* type;
    const char* data;
    std::vector<std::string> opened;
    std::vector<std::string> navigated;
    std::optional<Notice> notice;
  } cases[] = {
      {"external_link", "https://example.com/news", {"https://example.com/news"}, {}, std::nullopt},
      {"URL", "mailto:care@example.com", {"mailto:care@example.com"}, {}, std::nullopt},
      {"url",
       "file:///etc/passwd",
       {},
       {},
       Notice{"message.link_failed: file:///etc/passwd", NoticeKind::warning, 3000ms}},
      {"external_link", "not a link", {}, {}, Notice{"message.invalid_link: not a link", NoticeKind::error, 3000ms}},
      {"navigate", "/insights/alert-list", {}, {"/insights/alert-list"}, std::nullopt},
      {"navigate", "", {}, {}, std::nullopt},
      {"refresh", "x", {}, {}, Notice{"message.refreshing", NoticeKind::plain, 2000ms, true}},
      {"custom", "c1", {}, {}, Notice{"message.custom_action: c1", NoticeKind::plain, 2000ms}},
      {"Other", "d", {}, {}, Notice{"Action: other - d", NoticeKind::plain, 2000ms}},
  };
  // The messages of earlier cases stay in the list. That does not matter, because runAction() is
  // handed the message itself and does not depend on which one is showing.
  for (const auto& c : cases) {
    opened.clear();
    navigated.clear();
    notices.clear();
    clicks.clear();
    auto m = add(std::string("m-") + c.type + c.data);
    m->setActionType(std::string(c.type));
    m->setActionData(std::string(c.data));
    act(m);
    // The click is counted even when the link is refused or there is nothing to navigate to.
    EXPECT_EQ(clicks.size(), 1u) << c.type << " " << c.data;
    EXPECT_EQ(opened, c.opened) << c.type << " " << c.data;
    EXPECT_EQ(navigated, c.navigated) << c.type << " " << c.data;
    if (c.notice) {
      ASSERT_EQ(notices.size(), 1u) << c.type << " " << c.data;
      EXPECT_EQ(notices[0], *c.notice);
    } else {
      EXPECT_TRUE(notices.empty()) << c.type << " " << c.data;
    }
  }
  // The type is matched without regard to case here too. A URL action gets the default label
  // although it opens links just as external_link does.
  EXPECT_EQ(actionLabelKey(std::string("URL")), "message.action.default");
  EXPECT_EQ(actionLabelKey(std::string("External_Link")), "message.action.open");
}

TEST_F(BannerStoreTest, DismissOnActionDismissesFirstAndARefusalStopsTheAction) {
  auto m = add("m1");
  m->setActionType(std::string("navigate"));
  m->setActionData(std::string("/kiosk"));
  m->setDismissOnAction(true);
  refuseDismissal = true;
  // The dismissal is refused, so the one notice is about that and the navigation is not tried.
  act(m);
  EXPECT_EQ(dismissals, (std::vector<std::string>{"m1"}));
  EXPECT_TRUE(navigated.empty());
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].text, "message.dismiss_failed");

  refuseDismissal = false;
  notices.clear();
  navigationThrows = true;
  // The same message can be acted on again after the refusal. Now the dismissal succeeds and the
  // navigation fails, which does not bring the message back.
  act(m);
  EXPECT_TRUE(m->isDismissed());
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0], (Notice{"message.navigation_failed: no route /kiosk", NoticeKind::warning, 3000ms}));
}

TEST(SeverityLook, UnknownSeveritiesLookLikeInformation) {
  EXPECT_EQ(severityLook(4).color, 0xFFB71C1Cu);
  EXPECT_EQ(severityLook(2).styleClass, "banner-warning");
  // Values below and above the known range fall back to level 0 instead of failing.
  for (std::int64_t s : {-1, 0, 5, 7}) {
    EXPECT_EQ(severityLook(s).level, 0) << s;
    EXPECT_EQ(severityLook(s).iconAsset, "assets/icons/v2/info-outline.svg") << s;
  }
}

}  // namespace
}  // namespace tevra::kiosk::banner
