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

}  // namespace
}  // namespace ulvi
