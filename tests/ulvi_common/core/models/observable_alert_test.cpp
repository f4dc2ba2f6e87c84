/*
 * Checks what an alert derives from its fields: visibility in the event list, listable types,
 * capture id, review state, client hiding and text. The tests build their alerts through
 * alertWith, which varies the status, moderation result and type and keeps the rest fixed. Results
 * are compared with a table or with the values an autorun recorded, which also shows that the
 * setters notify dependents.
 */
#include "ulvi_common/core/models/observables/observable_alert.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/rx/reaction.h"

namespace ulvi {
namespace {

std::shared_ptr<ObservableAlert> alertWith(std::optional<std::string> status, std::optional<bool> moderation,
                                           AlertType type = AlertType::fall) {
  return std::make_shared<ObservableAlert>(AlertInit{.apiType = ApiType::ulvicore,
                                                     .id = "a-1",
                                                     .instanceUrl = "https://core.test",
                                                     .status = std::move(status),
                                                     .type = type,
                                                     .moderationResult = moderation});
}

TEST(ObservableAlertTest, VisibilityInEventList) {
  // Status matching is exact and case-sensitive. "UN" and "Unknown" stay hidden until moderation
  // is true, while lower-case "unknown" and "fa" match no rule and are shown, as is an absent
  // status. "FA" and "HIDDEN" are hidden even when moderation is true.
  struct Case {
    std::optional<std::string> status;
    std::optional<bool> moderation;
    bool visible;
  } cases[] = {
      {"FA", true, false},
      {"False Alert", std::nullopt, false},
      {"HIDDEN", true, false},
      {"PREC", std::nullopt, false},
      {"RISK", false, false},
      {"UN", std::nullopt, false},
      {"UN", false, false},
      {"UN", true, true},
      {"Unknown", std::nullopt, false},
      {"Unknown", true, true},
      {"unknown", std::nullopt, true},
      {"fa", std::nullopt, true},
      {std::nullopt, std::nullopt, true},
      {"VA", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status.value_or("<absent>"));
    EXPECT_EQ(alertWith(c.status, c.moderation)->isVisibleInEventList(), c.visible);
  }
}

TEST(ObservableAlertTest, VisibilityFollowsStatusAndModeration) {
  auto alert = alertWith("UN", std::nullopt);
  std::vector<bool> seen;
  // The body runs once on creation and again after a change to something it read. "UN" without
  // moderation records false, a true moderation result records true, and "FA" records false again.
  auto watch = base::rx::autorun([&] { seen.push_back(alert->isVisibleInEventList()); });
  alert->setModerationResult(true);
  alert->setStatus("FA");
  EXPECT_EQ(seen, (std::vector<bool>{false, true, false}));
}

TEST(ObservableAlertTest, ListableTypes) {
  // Walks the whole set of types, so a newly added type is expected not to be listable until the
  // expression below names it.
  for (auto type : AlertType::values()) {
    const bool listable = type == AlertType::bedExit || type == AlertType::fall || type == AlertType::longTermMissing ||
                          type == AlertType::noBedReturn;
    EXPECT_EQ(alertWith("VA", true, type)->isListableType(), listable) << type.toString();
  }
}

TEST(ObservableAlertTest, CaptureIdAndVideoFollowTheCoreCapture) {
  auto alert = alertWith("UN", true);
  EXPECT_FALSE(alert->hasVideo());
  EXPECT_FALSE(alert->videoAvailable());
  // Without a core capture the alert's own id stands in as the capture id; the video follows the
  // same fallback.
  EXPECT_EQ(alert->captureId(), "a-1");
  std::vector<std::string> videos;
  auto watch = base::rx::autorun([&] { videos.push_back(alert->video()); });
  alert->setUlvicoreCaptureId("cap-9");
  EXPECT_EQ(alert->captureId(), "cap-9");
  EXPECT_EQ(videos, (std::vector<std::string>{"a-1", "cap-9"}));
}

TEST(ObservableAlertTest, Reviewing) {
  // Reviewing needs both an exact "Unconfirmed" or "UN" and a moderation result of true. An absent
  // result counts as no.
  struct Case {
    const char* status;
    std::optional<bool> moderation;
    bool reviewing;
  } cases[] = {{"Unconfirmed", true, true},   {"UN", true, true},           {"Unconfirmed", std::nullopt, false},
               {"Unconfirmed", false, false}, {"UNCONFIRMED", true, false}, {"Unknown", true, false}};
  for (const auto& c : cases) EXPECT_EQ(alertWith(c.status, c.moderation)->isReviewing(), c.reviewing) << c.status;
}

TEST(ObservableAlertTest, ClientHidingTypeNameAndText) {
  auto alert = alertWith("VA", std::nullopt, AlertType::orientationChange);
  // The presence of this time hides the alert, not its value, so a default one is enough. Clearing
  // it shows the alert again although the name of the hider is still set.
  alert->setClientHiddenAt(wire::DateTime{});
  alert->setClientHiddenBy("carer@x");
  EXPECT_TRUE(alert->isClientHidden());
  alert->setClientHiddenAt(std::nullopt);
  EXPECT_FALSE(alert->isClientHidden());
  EXPECT_EQ(alert->getTypeString(), "Orientation Change");
  const auto text = alert->toString();
  // Pins the number of line breaks, so adding or dropping a line of the text fails here.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 35);
  EXPECT_TRUE(text.ends_with("isVisibleInEventList: true\n    "));
  EXPECT_EQ(toString(AlertStatus::noBedReturn), "AlertStatus.noBedReturn");
}

}  // namespace
}  // namespace ulvi
