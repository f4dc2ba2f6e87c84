/*
 * Checks when a message is active, how a new server record is merged into it, and how impressions
 * are counted. The clock stands at the start of 2026, so expiry times one second to either side
 * decide the activity cases. The merge test applies two records in a row and separates what the
 * server replaces from local state, such as dismissal and clicks, that must survive.
 */
#include "ulvi_common/core/models/observables/observable_message.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "base/rx/reaction.h"
#include "base/sys/clock.h"

namespace ulvi {
namespace {

using namespace std::chrono_literals;

struct MessageTest : ::testing::Test {
  base::sys::FakeClock clock;  // 2026-01-01T00:00:00Z
  base::sys::ScopedClock scoped{clock};
  ObservableMessage msg;
};

TEST_F(MessageTest, ActivityOfCounterAndPlainMessages) {
  // The category is compared without regard to case. A counter message with a counter of 0 or none
  // is inactive, whereas other messages ignore the counter. Expiry comes on top: a counter of 3
  // with a past expiry is still inactive.
  struct Case {
    std::optional<std::string> category;
    std::optional<std::int64_t> counter;
    const char* expiresAt;
    bool active;
  } cases[] = {
      {"CounterInfo", 0, nullptr, false},
      {"counterinfo", std::nullopt, nullptr, false},
      {"COUNTERINFO", 1, nullptr, true},
      {"CounterInfo", 3, "2025-12-31T23:59:59Z", false},
      {"banner", std::nullopt, nullptr, true},
      {std::nullopt, std::nullopt, "2026-01-01T00:00:01Z", true},
      {std::nullopt, std::nullopt, "2025-12-31T23:59:59Z", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.category.value_or("<none>") + " " + (c.expiresAt ? c.expiresAt : "-"));
    ObservableMessage m;
    m.setMessageCategory(c.category);
    m.setCounterValue(c.counter);
    m.setExpiresAt(c.expiresAt ? wire::parseDateTime(c.expiresAt) : std::nullopt);
    // Times in this format sort as text, so "2025-12-31T23:59:59Z" is below "2026" and
    // "2026-01-01T00:00:01Z" is not. The pointer test comes first because a string must not be
    // built from null.
    EXPECT_EQ(m.isExpired(), c.expiresAt && std::string(c.expiresAt) < "2026");
    EXPECT_EQ(m.isActive(), c.active);
    // Dismissal overrides the rest, also for the rows that were active a line earlier.
    m.markDismissed();
    EXPECT_FALSE(m.isActive());
  }
}

TEST_F(MessageTest, UpdateKeepsLocalStateAndMissingValues) {
  ulvicore::MessageDto first{.id = "m-1",
                             .category = "CounterInfo",
                             .severity = 2,
                             .title = "T",
                             .scopeEntityType = "Organization",
                             .scopeEntityId = "North",
                             .counterValue = 4,
                             .unwatchedAlertIds = {"a", "b"}};
  msg.updateFromMessageDto(first, "https://core.test");
  EXPECT_EQ(msg.messageId(), "m-1");
  EXPECT_EQ(msg.organizationLabel(), "North");
  EXPECT_EQ(msg.sourceUrl(), "https://core.test");
  ASSERT_TRUE(msg.lastFetchedAt());
  // The fetch time is kept as a local wall-clock time.
  EXPECT_FALSE(msg.lastFetchedAt()->utc);

  msg.markDismissed();
  msg.incrementClickCount();
  const auto dismissedAt = msg.dismissedAt();
  ASSERT_TRUE(dismissedAt);

  // Held by reference across the update on purpose. The update has to empty this same list,
  // because replacing it would cut off whoever is holding it.
  const auto& ids = msg.unwatchedAlertIds();
  int runs = 0;
  auto watch = base::rx::autorun([&] {
    (void)msg.title();
    (void)msg.messageCode();
    ++runs;
  });
  // A record without an id, counter, dismissal time or alert list.
  msg.updateFromMessageDto(ulvicore::MessageDto{.messageCode = "C", .scopeEntityType = "roomset"}, "https://core.test");
  // The run on creation is the first, so the update accounts for just one more.
  EXPECT_EQ(runs, 2);  // one change for the whole update
  EXPECT_EQ(msg.messageId(), "m-1");
  EXPECT_EQ(msg.title(), "T");
  EXPECT_EQ(msg.counterValue(), 4);
  // The label follows the scope of the latest record, so a roomset scope empties it, while the
  // missing title and counter keep their old values.
  EXPECT_EQ(msg.organizationLabel(), "");
  EXPECT_TRUE(msg.isDismissed());
  EXPECT_EQ(msg.dismissedAt(), dismissedAt);
  EXPECT_EQ(msg.clickCount(), 1);
  EXPECT_TRUE(ids.empty());
  EXPECT_EQ(&ids, &msg.unwatchedAlertIds());
}

TEST_F(MessageTest, CountersBestRecordAndText) {
  msg.setFirstImpressionAt(wire::parseDateTime("2025-12-01T00:00:00Z"));
  msg.incrementImpressionCount();
  msg.incrementImpressionCount();
  EXPECT_EQ(msg.impressionCount(), 2);
  EXPECT_EQ(msg.firstImpressionAt(), wire::parseDateTime("2025-12-01T00:00:00Z"));
  // Counting impressions leaves both impression times alone; they are set separately.
  EXPECT_EQ(msg.lastImpressionAt(), std::nullopt);
  EXPECT_EQ(msg.bestSourceDTO(), std::nullopt);
  msg.SourceDTO_Message().set("x", ulvicore::MessageDto{.id = "1"});
  msg.SourceDTO_Message().set("y", ulvicore::MessageDto{.id = "2"});
  // With two records stored, the one under "x", which was added first, is chosen.
  EXPECT_EQ(msg.bestSourceDTO()->id, "1");
  const auto text = msg.toString();
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 49);
  EXPECT_TRUE(text.ends_with("organizationLabel: \n    "));
}

}  // namespace
}  // namespace ulvi
