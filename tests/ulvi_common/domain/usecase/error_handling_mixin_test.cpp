// The error-code extraction shared by the use cases, and how a failed answer is reported.
#include "ulvi_common/domain/usecase/error_handling_mixin.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/json/json.h"
#include "tests/ulvi_common/domain/usecase/use_case_fixture.h"

namespace ulvi::usecase {
namespace {

using base::json::Json;

// Runs each body through both extractions. Text is first read as JSON and counts only if it holds
// a map; a code that is itself text is not converted, so "7005" in quotes gives nothing.
TEST(ExtractErrorCode, ReadsAnIntegerCodeOfAMapOrOfJsonText) {
  struct Case {
    const char* name;
    Json body;
    std::optional<std::int64_t> strict;   // the pattern's rule: integers only
    std::optional<std::int64_t> lenient;  // the detection switches' rule: any number
  };
  // The two rules part at 1013.0: it is stored as a floating-point number, so the strict one gives
  // nothing and the lenient one 1013. 1e30 is a number too, but lies above the 64-bit limit of
  // about 9.2e18, so both give nothing instead of a wrapped value.
  const std::vector<Case> cases = {
      {"map", Json{{"code", 7005}}, 7005, 7005},
      {"JSON text", Json(R"({"code":1013,"message":"expired"})"), 1013, 1013},
      {"plain text", Json("Bad Gateway"), std::nullopt, std::nullopt},
      {"empty text", Json(""), std::nullopt, std::nullopt},
      {"list", Json::array({Json{{"code", 1}}}), std::nullopt, std::nullopt},
      {"code as text", Json{{"code", "7005"}}, std::nullopt, std::nullopt},
      {"code as text in JSON text", Json(R"({"code":"7005"})"), std::nullopt, std::nullopt},
      {"fractional code", Json{{"code", 1013.0}}, std::nullopt, 1013},
      {"no code", Json{{"message", "x"}}, std::nullopt, std::nullopt},
      {"null", Json(), std::nullopt, std::nullopt},
      {"JSON text of a list", Json("[1,2]"), std::nullopt, std::nullopt},
      {"code beyond 64 bits", Json{{"code", 1e30}}, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ErrorHandlingMixin::extractErrorCode(c.body), c.strict) << c.name;
    EXPECT_EQ(ErrorHandlingMixin::extractNumericErrorCode(c.body), c.lenient) << c.name;
    // Text bodies also go through the overload for raw text, which has to agree with the one for
    // JSON values.
    if (c.body.is_string()) {
      const auto& text = c.body.get_ref<const std::string&>();
      EXPECT_EQ(ErrorHandlingMixin::extractErrorCode(std::string_view(text)), c.strict) << c.name;
    }
  }
}

class ReportFailedAnswer : public test::UseCaseTest {};

TEST_F(ReportFailedAnswer, ShowsTheCodeElseTheServerPopupAndNamesTheStatus) {
  // The code 7005 picks the popup, while the returned message names the HTTP status 404.
  EXPECT_EQ(ErrorHandlingMixin::reportFailedAnswer(404, R"({"code":7005})"), "API returned status 404");
  EXPECT_EQ(shownPopup(), "user.error.not_found");
  EXPECT_EQ(ErrorHandlingMixin::reportFailedAnswer(500, ""), "API returned status 500");
  // Empty text has no code, so the general server popup is shown.
  EXPECT_EQ(shownPopup(), "common.error.server");
  // 199 and 300 fall outside success.
  EXPECT_FALSE(ErrorHandlingMixin::isSuccessStatus(199));
  EXPECT_TRUE(ErrorHandlingMixin::isSuccessStatus(200));
  EXPECT_TRUE(ErrorHandlingMixin::isSuccessStatus(299));
  EXPECT_FALSE(ErrorHandlingMixin::isSuccessStatus(300));
}

}  // namespace
}  // namespace ulvi::usecase
