/*
 * Checks how named values of different types are turned into text and joined, in the comma form
 * and in the plain line form.
 */
#include "ulvi_common/utils/debug_dump.h"

#include <gtest/gtest.h>

namespace ulvi {
namespace {

TEST(DebugDumpTest, WritesOneNameAndValueALineJoinedByACommaAndALineBreak) {
  const std::optional<std::string> absent;
  // Text is written without quotes, a list in square brackets and an empty optional as null, while
  // a filled optional shows its value. `line` takes text that is already formatted.
  const DebugDump dump = DebugDump()
                             .add("label", std::string("12"))
                             .add("enabled", true)
                             .add("count", std::int64_t{-3})
                             .add("ratio", 0.5)
                             .add("days", std::vector<std::string>{"mon", "tue"})
                             .add("oid", absent)
                             .add("limit", std::optional<int>(7))
                             .line("state", "FrontRoomState(icon: 1)");
  // The separator stands between entries only, so the last one has no comma.
  const std::string lines =
      "label: 12,\nenabled: true,\ncount: -3,\nratio: 0.5,\ndays: [mon, tue],\noid: null,\nlimit: 7,\n"
      "state: FrontRoomState(icon: 1)";
  EXPECT_EQ(dump.text(), lines);
  // The block form is the same text followed by a line break and four spaces.
  EXPECT_EQ(dump.block(), lines + "\n    ");
  EXPECT_EQ(DebugDump().add("name", "text").text(), "name: text");
  // Without entries the text is empty, with no stray separator.
  EXPECT_EQ(DebugDump().text(), "");
  // The stores' form: one value a line, no comma.
  EXPECT_EQ(DebugDump::lines().add("message", "m").add("shown", false).text(), "message: m\nshown: false");
}

}  // namespace
}  // namespace ulvi
