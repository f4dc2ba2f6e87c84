// Outside text made fit for a label: cut by characters, never inside one, and valid UTF-8.
#include "ulvi_common/utils/label_text.h"

#include <gtest/gtest.h>

#include <string>

namespace ulvi {
namespace {

TEST(LabelText, CutsLongTextByCharactersAndMendsBadBytes) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t max;
    std::string expected;
  };
  const Case cases[] = {
      {"short", "Chambre 201", 20, "Chambre 201"},
      {"exactly the bound", "abcde", 5, "abcde"},
      {"one over", "abcdef", 5, "abcde…"},
      {"accents count once", "ééééé€", 5, "ééééé…"},
      {"four-byte characters", "😀😀😀", 2, "😀😀…"},
      {"ill-formed bytes", "Caf\xe9", 10, "Caf\xEF\xBF\xBD"},
      {"empty", "", 5, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(labelText(c.text, c.max), c.expected) << c.name;
  // A megabyte-long title is cut, and only its head is read.
  const std::string huge(1 << 20, 'x');
  EXPECT_EQ(labelText(huge), std::string(kLabelTextMax, 'x') + "…");
  EXPECT_EQ(labelText(std::string(1 << 20, '\xe9'), 3), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD…");
}

TEST(LabelText, BodiesGetABreakOpportunityInEveryLongRun) {
  const std::string z = "\u200B";
  const std::string longest(kUnbrokenRunMax, 'x');
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"ordinary words", "Rounds start at 22:00", "Rounds start at 22:00"},
      {"a run of the bound", longest, longest},
      {"a longer run", longest + longest + "xx", longest + z + longest + z + "xx"},
      {"a space starts a new run", longest + " " + longest, longest + " " + longest},
      {"counted by characters", std::string(kUnbrokenRunMax + 4, 'a') + "é",
       std::string(kUnbrokenRunMax, 'a') + z + "aaaaé"},
      {"a break of its own", longest + z + longest, longest + z + longest},
  };
  for (const auto& c : cases) EXPECT_EQ(bodyText(c.text), c.expected) << c.name;
  // A megabyte without a break is cut to the body bound, with its breaks.
  const std::string body = bodyText(std::string(1 << 20, 'x'));
  EXPECT_EQ(body.substr(body.size() - std::string("…").size()), "…");
  std::size_t characters = 0, breaks = 0;
  for (std::size_t at = 0; (at = body.find('x', at)) != std::string::npos; ++at) ++characters;
  for (std::size_t at = 0; (at = body.find(z, at)) != std::string::npos; at += z.size()) ++breaks;
  EXPECT_EQ(characters, kBodyTextMax);
  EXPECT_EQ(breaks, kBodyTextMax / kUnbrokenRunMax);  // the ellipsis ends the last run
}

}  // namespace
}  // namespace ulvi
