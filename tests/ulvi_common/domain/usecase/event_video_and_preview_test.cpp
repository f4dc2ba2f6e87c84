// The event video lookup across server instances and the sensor preview, against the loopback server.
#include <gtest/gtest.h>

#include "base/json/json.h"
#include "base/sys/environment.h"
#include "tests/ulvi_common/domain/usecase/fleet_use_case_fixture.h"
#include "tests/ulvi_common/utils/foundation_fixture.h"
#include "ulvi_common/core/models/observables/observable_alert.h"
#include "ulvi_common/domain/usecase/alert/get_video_url_use_case.h"
#include "ulvi_common/domain/usecase/sensor/get_preview_use_case.h"
#include "ulvi_common/services/error_display_service.h"

namespace ulvi::usecase {
namespace {

using base::json::Json;
using tevra::test::Reply;
using Instance = GetVideoUrlUseCase::Instance;

// Fixture with all three servers on the loopback server, where whoami answers but no video route
// exists until a test adds one.
class EventVideoTest : public test::FleetUseCaseTest {
 protected:
  // The identifier "u 1" contains a space on purpose, so that its encoding can be seen in the
  // video URL. The core instances send it under data.user, the open API directly in data.
  EventVideoTest() {
    registerCoreClient(brokerUrl);
    for (const std::string prefix : {"/core", "/broker"})
      server.route("GET", prefix + "/user/whoami", Reply::json(R"({"data":{"user":{"oid":"u 1"}}})"));
    server.route("GET", "/open/user/whoami", Reply::json(R"({"data":{"oid":"u 1"}})"));
  }
  // Returned by value, so a test can switch a flag in its copy without touching what the lookup
  // sees.
  VideoServers servers() const {
    return {.editionActive = true,
            .brokerEnabled = true,
            .brokerUrl = brokerUrl,
            .logisticUrl = coreUrl,
            .openapiUrl = openUrl};
  }
  // The URL decides which instance is asked first; an empty one means that the alert names none.
  std::shared_ptr<ObservableAlert> alertOn(const std::string& url) {
    return std::make_shared<ObservableAlert>(AlertInit{.apiType = ApiType::ulvicore, .id = "A1", .instanceUrl = url});
  }
  GetVideoUrlUseCase lookup{[this] { return servers(); }};
};

// The names are expected in the order in which the instances would be asked.
struct InstanceCase {
  const char* name;
  bool edition;
  std::string alertUrl;
  std::vector<std::string> names;
};

// The alert's own URL comes first as "Original", and the configured entry with the same URL is
// left out: for coreUrl three names remain, not four. An unknown URL is put in front of all three.
// Without the edition only the alert's own is left.
TEST_F(EventVideoTest, TheInstanceListStartsWithTheAlertsOwnAndNamesEachUrlOnce) {
  const InstanceCase cases[] = {
      {"own logistic", true, coreUrl, {"Original (Logistic)", "ULVICore Broker", "OpenAPI"}},
      {"no own URL", true, "", {"ULVICore Broker", "ULVICore Logistic", "OpenAPI"}},
      {"another instance",
       true,
       "https://x.test",
       {"Original (https://x.test)", "ULVICore Broker", "ULVICore Logistic", "OpenAPI"}},
      {"no edition", false, coreUrl, {"Original"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = servers();
    s.editionActive = c.edition;
    std::vector<std::string> names;
    for (const auto& i : GetVideoUrlUseCase::instancesFor(ApiType::ulvicore, c.alertUrl, s)) names.push_back(i.name);
    EXPECT_EQ(names, c.names);
  }
}

// With no video route set, the lookup has to go through the whole list. A video that is merely
// missing gives an error text but no popup.
TEST_F(EventVideoTest, EveryInstanceIsAskedInTurnBeforeTheVideoCountsAsUnavailable) {
  auto result = run(lookup.execute({alertOn(coreUrl)}));
  EXPECT_FALSE(result.success);
  EXPECT_EQ(result.error, "Video file not available");
  EXPECT_EQ(shownPopup(), "");
  std::vector<std::string> asked;
  // The server also records the whoami requests, so only the report paths are compared.
  for (const auto& r : server.requests())
    if (r.path.find("/report/") != std::string::npos) asked.push_back(r.path);
  EXPECT_EQ(asked, (std::vector<std::string>{"/core/report/videourl/A1", "/broker/report/videourl/A1",
                                             "/open/report/videourlng/A1"}));
}

TEST_F(EventVideoTest, TheAnswerEnrichesOnlyWhatItCarriesAndTheUrlIsEncoded) {
  // The alert has no URL of its own, so the broker is asked first; its video ends the search and
  // core is never asked.
  server.route("GET", "/broker/report/videourl/A1", Reply::json(R"({"data":{"videoUrl":"t/1 x","alertDetails":{
                   "twilioList":[{"sid":"CA1"}],"handled_by":"nurse","handledCode":"3",
                   "date":"2026-03-02T09:00:00Z"}}})"));
  auto alert = alertOn("");
  alert->setSnoozedBy("carer");
  alert->setEndedBy("night");
  auto result = run(lookup.execute({alert}));
  ASSERT_TRUE(result.success) << result.error.value_or("");
  // The slash in "t/1 x" becomes %2F and stays within one path segment; both spaces become %20.
  EXPECT_EQ(result.videoUrl, brokerUrl + "/report/video/t%2F1%20x?o=u%201");
  EXPECT_EQ(alert->twilioList()->size(), 1u);
  EXPECT_EQ(alert->handledBy(), "nurse");
  // The answer sends the code as the text "3", which is read as a number.
  EXPECT_EQ(alert->handledCode(), 3);
  EXPECT_EQ(wire::formatDateTime(alert->date()), "2026-03-02T09:00:00.000Z");
  // Keys the answer leaves out keep what the alert had.
  EXPECT_EQ(alert->snoozedBy(), "carer");
  EXPECT_EQ(alert->endedBy(), "night");
  EXPECT_TRUE(server.requestsTo("/core/report/videourl/A1").empty());
}

// Each instance falls short differently: a body that is not JSON, an empty URL, and a whoami
// refused with 401. The text reported is that of the last instance asked.
TEST_F(EventVideoTest, AnInstanceThatFailsMakesTheLastMessageAndThePopup) {
  server.route("GET", "/core/report/videourl/A1", Reply::text("not json"));
  server.route("GET", "/broker/report/videourl/A1", Reply::json(R"({"data":{"videoUrl":""}})"));
  server.route("GET", "/open/user/whoami", Reply::json("{}", 401));
  auto result = run(lookup.execute({alertOn(coreUrl)}));
  EXPECT_FALSE(result.success);
  // The open API had no user identifier: no URL from it, the last message.
  EXPECT_EQ(result.error, "No video URL from OpenAPI");
  // A failing instance does raise a popup, unlike one that has no video.
  EXPECT_NE(shownPopup(), "");
}

// The video URL works as a key to the video, so the log may tell of the failure but not repeat the
// answer.
TEST_F(EventVideoTest, AnAnswerThatDoesNotDecodeIsLoggedWithoutItsAddress) {
  base::sys::FakeEnvironment env;
  // Printing is switched on for this test; with no output the search for the URL would prove
  // nothing.
  env.set("ENABLE_SMART_PRINT", "true");
  base::sys::ScopedEnvironment printing(env);
  ulvi::test::CapturedConsole console;
  server.route("GET", "/open/report/videourlng/A1",
               Reply::json(R"({"data":{"videoUrl":"capability-7f3e","alertDetails":"not a record"}})"));
  auto result = run(lookup.execute({alertOn("")}));  // the core instances have no video: the open API's turn
  EXPECT_FALSE(result.success);
  // Requires the failure line to be present, since an empty log would pass the check in the loop.
  bool said = false;
  for (const auto& line : console.lines()) {
    EXPECT_EQ(line.find("capability-7f3e"), std::string::npos) << line;
    said = said || line.find("did not decode") != std::string::npos;
  }
  EXPECT_TRUE(said) << "the failure is still logged";
}

// With denied set, an exception is expected in place of a value, and preview is not looked at.
struct PreviewCase {
  int status;
  const char* body;
  std::optional<std::string> preview;
  bool denied;
  bool popup;
};

using SensorPreviewTest = test::FleetUseCaseTest;

// An empty body or a binary that is not text gives no preview and no popup. 403 is thrown to the
// caller with its code and without a popup; 500 gives no preview but shows one.
TEST_F(SensorPreviewTest, ThePreviewThroughTheRoom) {
  locator.registerSingleton<GetPreviewUseCaseInterface>(std::make_shared<GetPreviewUseCase>());
  const PreviewCase cases[] = {
      {200, R"({"data":{"binary":"aGVsbG8="}})", "aGVsbG8=", false, false},
      {200, "", std::nullopt, false, false},
      {200, R"({"data":{"binary":7}})", std::nullopt, false, false},
      {403, R"({"code":4031})", std::nullopt, true, false},
      {500, R"({"code":2001})", std::nullopt, false, true},
  };
  auto room = coreRoom("R1");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.status) + " " + c.body);
    // Clears the popup of the row before, so that each row is judged by its own.
    ErrorDisplayService::resetForTesting();
    server.route("POST", "/core/room/R1/sync-preview", Reply::json(c.body, c.status));
    auto task = room->getPreview();
    // The answer comes over a real loopback connection, so events must be pumped until the task is
    // done.
    pumpUntil([&] { return task.isReady(); });
    if (c.denied) {
      try {
        // get() rethrows what the task threw; the next line is reached only if nothing was thrown.
        task.get();
        ADD_FAILURE() << "no PreviewAccessDeniedException";
      } catch (const PreviewAccessDeniedException& e) {
        EXPECT_EQ(e.statusCode, 403);
        EXPECT_EQ(e.errorCode, 4031);
      }
    } else {
      EXPECT_EQ(task.get(), c.preview);
    }
    EXPECT_EQ(!shownPopup().empty(), c.popup);
  }
  // The request must carry an empty JSON object, not an empty body.
  EXPECT_EQ(Json::parse(server.requests()[0].body), Json::object());
}

}  // namespace
}  // namespace ulvi::usecase
