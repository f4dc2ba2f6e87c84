// The orientation conversation's machine messages: what is one and what stays a plain chat text, the defaults of
// a sparse guidance or frame, the writers' key order, and the room's subject and prefix.
#include "ulvi_common/services/orientation_message.h"

#include <gtest/gtest.h>

#include "base/json/json.h"

namespace ulvi {
namespace {

// Checks parsing, defaults and writing of the messages against one fixed instant. Each parse
// receives it as the current time, so values derived from "now" can be compared exactly and no
// test depends on the real clock.
const wire::DateTime kNow{1'780'000'000'000'000, true};

TEST(OrientationMessageTest, TextsThatAreNoMachineMessage) {
  // In the last three texts a field is present with the wrong type, and that refuses the whole
  // message. Only an absent field falls back to its default.
  for (const char* text : {
           "",
           "bonjour",
           "__ORIENT::guidance::{}",            // the prefix in another case
           "__orient::frame",                   // no second "::"
           "__orient::frame::{not json",        // not JSON
           "__orient::guidance::[1,2]",         // not an object
           "__orient::hint::{}",                // another kind
           "__orient::guidance::{\"note\":3}",  // a number as the note
           "__orient::guidance::{\"intensity\":\"high\"}",
           "__orient::frame::{\"pngBase64\":12}",
       })
    EXPECT_FALSE(OrientationMessage::tryParse(text, kNow)) << text;
}

TEST(OrientationMessageTest, AnEmptyGuidanceTakesTheDefaults) {
  const auto parsed = OrientationMessage::tryParse("__orient::guidance::{}", kNow);
  ASSERT_TRUE(parsed);
  const auto& g = std::get<OrientationGuidance>(*parsed);
  EXPECT_EQ(g.direction, OrientationDirection::up);
  EXPECT_EQ(g.intensity, 0.5);
  EXPECT_TRUE(g.active);
  // The default expiry counts from the time passed in: 5'000'000 microseconds, so five seconds
  // after kNow.
  EXPECT_EQ(g.expiresAt, (wire::DateTime{kNow.micros + 5'000'000, true}));
  EXPECT_FALSE(g.note);
}

TEST(OrientationMessageTest, AGuidanceReadsItsFieldsAndAnUnknownDirectionIsUp) {
  // The two raw literals join into one text. The note contains "::" itself, so only the first two
  // separators may split the message and the rest has to reach the JSON parser whole.
  const auto parsed =
      OrientationMessage::tryParse(R"(__orient::guidance::{"direction":"tiltLeft","intensity":0.8,"active":false,)"
                                   R"("expiresAt":"2026-05-01T10:00:00Z","note":"un peu::plus"})",
                                   kNow);
  ASSERT_TRUE(parsed);
  const auto& g = std::get<OrientationGuidance>(*parsed);
  EXPECT_EQ(g.direction, OrientationDirection::tiltLeft);
  EXPECT_EQ(g.intensity, 0.8);
  EXPECT_FALSE(g.active);
  EXPECT_EQ(g.expiresAt, *wire::parseDateTime("2026-05-01T10:00:00Z"));
  EXPECT_EQ(g.note, "un peu::plus");
  // An unknown name is still a string, so the message is accepted and the direction falls back; a
  // value of another type would be refused.
  const auto odd = OrientationMessage::tryParse(R"(__orient::guidance::{"direction":"sideways"})", kNow);
  ASSERT_TRUE(odd);
  EXPECT_EQ(std::get<OrientationGuidance>(*odd).direction, OrientationDirection::up);
}

TEST(OrientationMessageTest, AFrameWithoutCaptureTimeIsStampedWithTheTimeOfParsing) {
  const auto parsed = OrientationMessage::tryParse(R"(__orient::frame::{"pngBase64":"iVBORw0KGgo="})", kNow);
  ASSERT_TRUE(parsed);
  const auto& f = std::get<OrientationFrame>(*parsed);
  EXPECT_EQ(f.pngBase64, "iVBORw0KGgo=");
  EXPECT_EQ(f.capturedAt, kNow);
}

TEST(OrientationMessageTest, WritersKeepTheirKeyOrderAndReadBack) {
  OrientationGuidance g;
  g.direction = OrientationDirection::rotateCcw;
  g.intensity = 0.3;
  g.expiresAt = *wire::parseDateTime("2026-05-01T10:00:05Z");
  // Compares the text, because comparing parsed objects would not show a change of key order. The
  // unset note leaves no key at all, and the time gains milliseconds: 10:00:05Z is written as
  // 10:00:05.000Z.
  EXPECT_EQ(base::json::dumpJson(g.toJson()),
            R"({"direction":"rotateCcw","intensity":0.3,"active":true,"expiresAt":"2026-05-01T10:00:05.000Z"})");
  // Set only after the text check, so that the round trip covers the optional key too.
  g.note = "encore";
  EXPECT_EQ(OrientationGuidance::fromJson(g.toJson(), kNow), g);
  OrientationFrame f{"AAAA", *wire::parseDateTime("2026-05-01T10:00:00Z")};
  EXPECT_EQ(base::json::dumpJson(f.toJson()), R"({"pngBase64":"AAAA","capturedAt":"2026-05-01T10:00:00.000Z"})");
  // The capture time is present in the JSON, so it must come back as written and not be replaced
  // by kNow.
  EXPECT_EQ(OrientationFrame::fromJson(f.toJson(), kNow), f);
}

TEST(OrientationMessageTest, TheSubjectBeginsWithTheRoomsPrefix) {
  EXPECT_EQ(OrientationSubject::build("Org", "Room 1", "R1"), "[orientation:R1] Room 1 @ Org");
  EXPECT_EQ(OrientationSubject::prefixFor("R1"), "[orientation:R1]");
  // rfind with position 0 can match only at the very start, so 0 means "begins with" and anything
  // else gives npos. The closing bracket is part of the prefix, which keeps R1 from matching a
  // room such as R12.
  EXPECT_EQ(OrientationSubject::build("Org", "Room 1", "R1").rfind(OrientationSubject::prefixFor("R1"), 0), 0u);
}

}  // namespace
}  // namespace ulvi
