// The tracking of a test notification against the loopback broker on virtual time (a scripted run to a failure,
// one request at a time, late answers dropped), the answer reader's rules on single answers, the elapsed text,
// and the test configuration's choices.

#include "tevra/presentation/features/admin/notifications/component/notification_edit_dialog/test_tracking/test_tracking_model.h"

#include <gtest/gtest.h>

#include <deque>

#include "base/net/soup_http_client.h"
#include "tests/ulvi_common/domain/usecase/user/account_use_case_fixture.h"
#include "tevra/presentation/features/admin/notifications/component/notification_edit_dialog/store/notification_edit_dialog_store.h"
#include "tevra/presentation/features/admin/notifications/component/notification_edit_dialog/test_tracking/notification_test_config.h"

namespace tevra::admin::notifications {
namespace {

using base::json::Json;
using tevra::test::RecordedRequest;
using tevra::test::Reply;
using namespace std::chrono_literals;

// The "abc" in the path is the notification id that the tests hand to the model, so the loopback
// server counts a poll only when the model builds this exact path from it.
constexpr const char* kStatusPath = "/broker/notifications/abc/status";

// Flattens steps to "name:state" texts so that a whole list compares in one assertion. A
// translation key is cut after its last dot, and a key without a dot stays whole because npos + 1
// wraps to 0. A step without a key uses its plain label.
std::vector<std::string> labels(const std::vector<TrackingStep>& steps) {
  std::vector<std::string> out;
  for (const auto& s : steps) {
    // The order of the tests matters when several flags are set: error wins over active, and
    // active over completed.
    std::string state = s.error ? "error" : s.active ? "active" : s.completed ? "done" : "pending";
    out.push_back((s.labelKey.empty() ? s.label : s.labelKey.substr(s.labelKey.rfind('.') + 1)) + ":" + state);
  }
  return out;
}

// The payload is JSON text held inside a JSON string, so the reader has to parse a second time to
// reach the call status.
std::string ringing(int status) {
  return Json{
      {"data",
       {{"status", status}, {"events", {{{"payload", R"({"data":{"CallStatus":"ringing"}})"}, {"created_at", "t1"}}}}}}}
      .dump();
}

class TestTrackingModelTest : public ulvi::usecase::test::AccountUseCaseTest {
 protected:
  ulvi::usecase::NotificationChannelServices services() {
    ulvi::usecase::NotificationChannelServices s;
    s.servers = source(allServers());
    // Only the broker's URL gets a token. Asking with another server's URL would give none, and
    // the Authorization check below would fail.
    s.userJwt = [this](const std::string& url) -> std::optional<std::string> {
      if (url == brokerUrl) return std::string("jwt-abc");
      return std::nullopt;
    };
    s.http = [] {
      base::net::SoupHttpClientOptions options;
      // A proxy configured on the test machine must not come between the client and the loopback
      // server.
      options.useSystemProxy = false;
      return std::make_shared<base::net::SoupHttpClient>(options);
    };
    return s;
  }
  // The status answers in turn; the last one again after the script ends.
  void script(std::deque<Reply> replies) {
    // The handler runs once per request and pops a reply only while another remains. With three
    // replies, requests 1 to 3 get one each and request 4 gets the third again. The list must not
    // be empty, since front() needs an element.
    replies_ = std::move(replies);
    server.route("GET", kStatusPath, [this](const RecordedRequest&) {
      Reply r = replies_.front();
      if (replies_.size() > 1) replies_.pop_front();
      return r;
    });
  }
  std::size_t polls() const { return server.requestsTo(kStatusPath).size(); }
  // Virtual time does not move the real loopback traffic, so after each advance the tests pump the
  // main loop until the answer has been handled. It must run before the model's state is read.
  void settle(TestTrackingModel& model) {
    pumpUntil([&] { return !model.pollInFlight(); });
  }

  std::deque<Reply> replies_;
};

TEST_F(TestTrackingModelTest, FollowsATestToItsFailureAndThenStopsPolling) {
  // 6 + 300 characters, most of them two bytes long.
  std::string accents;
  for (int i = 0; i < 300; ++i) accents += "é";
  // The text is 306 characters but 606 bytes. A cut at 200 characters keeps "Refus " and 194
  // accents, which is why the expected detail takes 2 * 194 bytes of them.
  const std::string payload = "Refus " + accents;
  script({Reply::json(R"({"data":{"status":4,"events":[]}})"), Reply::json(ringing(1)),
          Reply::json(Json{{"status", 50}, {"events", {{{"payload", payload}, {"isError", true}}}}}.dump())});
  TestTrackingModel model("abc", services(), scheduler);
  model.start();
  settle(model);
  ASSERT_EQ(polls(), 1u);
  const RecordedRequest first = server.requestsTo(kStatusPath).front();
  EXPECT_EQ(first.headers.get("Authorization"), "Bearer jwt-abc");
  EXPECT_EQ(first.headers.get("Accept"), "application/json");
  // Status 4 with no events leaves the processing step active; the next answer, with status 1 and
  // a ringing event, completes it and adds a step.
  EXPECT_EQ(labels(model._buildSteps()), (std::vector<std::string>{"created:done", "processing:active"}));

  scheduler.advance(2s);
  settle(model);
  EXPECT_EQ(model.statusCode(), 1);
  EXPECT_EQ(labels(model._buildSteps()), (std::vector<std::string>{"created:done", "processing:done", "ringing:done"}));
  EXPECT_FALSE(model.showsDetails());

  scheduler.advance(2s);
  settle(model);
  EXPECT_TRUE(model.finished());
  const auto steps = model._buildSteps();
  EXPECT_EQ(labels(steps),
            (std::vector<std::string>{"created:done", "processing:done", "ringing:done", "error:error"}));
  // Cut to 200 characters, not bytes, and marked as cut.
  EXPECT_EQ(steps.back().detail, "Refus " + accents.substr(0, 2 * 194) + "...");
  EXPECT_TRUE(model.showsDetails());
  EXPECT_EQ(model.rawEvents().size(), 1u);
  // The raw view keeps the payload uncut, unlike the step's detail. The two spaces before the line
  // break surround nothing because this event has no created_at.
  EXPECT_EQ(model._formatRawEvents(), "Event 1 [ERROR]  \n  " + payload + "\n");
  // The clock follows the scheduler: two advances of two seconds, whatever real time the requests
  // took.
  EXPECT_EQ(model.elapsedText(), "4s");

  // The polling and the stopwatch stopped with the final answer; a late answer changes nothing.
  scheduler.advance(10s);
  settle(model);
  EXPECT_EQ(polls(), 3u);
  EXPECT_EQ(model.elapsedText(), "4s");
  // Handing the reader an answer directly stands for one that arrives after the end. It returns
  // false and the final code 50 stays.
  EXPECT_FALSE(model._parseStatusResponse(ringing(1)));
  EXPECT_EQ(model.statusCode(), 50);
  EXPECT_TRUE(model.finished());
  // The bearer token must stay out of the log.
  EXPECT_FALSE(logged("jwt-abc"));
}

TEST_F(TestTrackingModelTest, NoPollStartsWhileOneIsUnderWayAndErrorsChangeNothing) {
  std::function<void()> release;
  Reply held = Reply::json(ringing(1));
  // The server hands over a callback instead of answering, and the request stays open until the
  // test calls it.
  held.hold = [&](std::function<void()> r) { release = std::move(r); };
  script({held, Reply::json("{}", 500), Reply::json(R"({"data":{"status":2,"events":[]}})")});
  TestTrackingModel model("abc", services(), scheduler);
  model.start();
  // The request has to reach the server before time moves on, otherwise the count below could
  // still be zero.
  pumpUntil([&] { return static_cast<bool>(release); });
  scheduler.advance(6s);  // three ticks while the first answer is held
  // Ticks that find a request open are skipped, not queued: no burst of polls follows the release.
  EXPECT_EQ(polls(), 1u);
  release();
  settle(model);
  EXPECT_EQ(model.callStatuses(), std::vector<std::string>{"ringing"});

  scheduler.advance(2s);  // a 500: logged, nothing changes
  settle(model);
  EXPECT_EQ(polls(), 2u);
  EXPECT_EQ(model.statusCode(), 1);
  EXPECT_TRUE(logged("[TEST_TRACKING] Poll error: status=500"));

  scheduler.advance(2s);
  settle(model);
  EXPECT_TRUE(model.finished());
  // The completed step comes from the final status 2 alone, since no event reported a completed
  // call. The ringing step stays although this last answer has an empty event list.
  EXPECT_EQ(labels(model._buildSteps()),
            (std::vector<std::string>{"created:done", "processing:done", "ringing:done", "completed:done"}));

  // Closing while a request is under way drops its answer.
  TestTrackingModel closed("abc", services(), scheduler);
  closed.start();
  closed.stop();
  pumpUntil([&] { return !closed.pollInFlight(); });
  // The script now repeats its last reply, which carries status 2. Still seeing 4, the code a
  // fresh model starts with, shows that the answer was dropped.
  EXPECT_EQ(closed.statusCode(), 4);
}

// One answer after another on a fresh model each row: what the reader keeps and drops.
TEST_F(TestTrackingModelTest, ReaderRules) {
  struct Row {
    const char* name;
    // These pointers do not own their text. The strings built below must outlive the table because
    // some rows point into them through c_str().
    std::vector<const char*> answers;
    int status;
    // An empty list means that the row does not check the steps, whereas the call statuses are
    // compared for every row.
    std::vector<std::string> steps;
    std::vector<std::string> callStatuses;
  };
  // The two events differ on purpose: "payload" with the status under "data", then "Payload" with
  // the status at the top level. The "completed once" row needs the reader to accept both shapes.
  const std::string ring = R"({"payload":"{\"data\":{\"CallStatus\":\"ringing\"}}"})";
  const std::string done = R"({"Payload":"{\"CallStatus\":\"completed\"}"})";
  const std::string both = R"({"status":2,"events":[)" + ring + "," + done + "]}";
  const std::string ringOnly = R"({"status":7,"events":[)" + ring + "]}";
  const std::vector<Row> rows{
      {"data unwrapped, success",
       {R"({"data":{"status":2,"events":[]}})"},
       2,
       {"created:done", "processing:done", "completed:done"},
       {}},
      {"a status as text is dropped", {R"({"status":"2"})"}, 4, {"created:done", "processing:active"}, {}},
      {"a missing status keeps the last one", {R"({"status":7})", R"({"events":[]})"}, 7, {}, {}},
      {"an empty call-status list keeps those shown",
       {ringOnly.c_str(), R"({"status":7,"events":[]})"},
       7,
       {},
       {"ringing"}},
      {"completed once",
       {both.c_str()},
       2,
       {"created:done", "processing:done", "ringing:done", "completed:done"},
       {"ringing", "completed"}},
      {"an answer that is no object", {"[1,2]", R"({"data":"x"})"}, 4, {}, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // No services are needed because start() is not called and the answers go straight to the
    // reader.
    TestTrackingModel model("abc", {}, scheduler);
    // A row's answers go to the same model in order, so a later answer can show what is kept from
    // an earlier one.
    for (const char* answer : row.answers) model._parseStatusResponse(answer);
    EXPECT_EQ(model.statusCode(), row.status);
    if (!row.steps.empty()) {
      EXPECT_EQ(labels(model._buildSteps()), row.steps);
    }
    EXPECT_EQ(model.callStatuses(), row.callStatuses);
  }
  EXPECT_TRUE(logged("[TEST_TRACKING] Parse error: "));

  // The failure's message: the answer's own field first, else the first payload that names one.
  TestTrackingModel failed("abc", {}, scheduler);
  // The answer has no errorMessage of its own. The first payload is an array and names no error,
  // so the second supplies "Bad number", which is preferred to its general "Call failed" message.
  failed._parseStatusResponse(
      R"({"status":60,"events":[{"payload":"[1]"},{"payload":"{\"result\":{\"error\":\"Bad number\",)"
      R"(\"message\":\"Twilio 21211\",\"suggestion\":\"Check it\"},\"message\":\"Call failed\",)"
      R"(\"data\":{\"To\":\"+32470\"}}","created_at":"2026-01-02T03:04:05Z"}]})");
  EXPECT_EQ(failed._buildSteps().back().detail, std::optional<std::string>("Bad number"));
  EXPECT_EQ(failed._formatRawEvents(),
            "Event 1  \n  [1]\n\nEvent 2  2026-01-02T03:04:05Z\n  Call failed\n  Error: Bad number\n"
            "  Detail: Twilio 21211\n  Suggestion: Check it\n  To: +32470\n");
  TestTrackingModel named("abc", {}, scheduler);
  named._parseStatusResponse(R"({"status":43,"errorMessage":"Quota exceeded","events":[]})");
  EXPECT_EQ(named._buildSteps().back().detail, std::optional<std::string>("Quota exceeded"));
  // The message came with the answer and the event list is empty, so there is nothing to open as
  // details.
  EXPECT_FALSE(named.showsDetails());
}

TEST_F(TestTrackingModelTest, ElapsedTextAndTheClock) {
  // Below a minute only seconds are shown; above it both parts are, so 125 seconds give 2 minutes
  // and 5 seconds.
  EXPECT_EQ(TestTrackingModel::_formatElapsed(42s), "42s");
  EXPECT_EQ(TestTrackingModel::_formatElapsed(59s), "59s");
  EXPECT_EQ(TestTrackingModel::_formatElapsed(61s), "1m 1s");
  EXPECT_EQ(TestTrackingModel::_formatElapsed(125s), "2m 5s");
  // Without a broker client nothing is asked; the clock still runs, and stops with the dialog.
  TestTrackingModel model("abc", {.servers = [] { return ulvi::usecase::AccountServers{}; }}, scheduler);
  model.start();
  scheduler.advance(61s);
  EXPECT_EQ(model.elapsedText(), "1m 1s");
  EXPECT_EQ(model.pollCount(), 0);
  model.stop();
  scheduler.advance(5s);
  EXPECT_EQ(model.elapsedText(), "1m 1s");
}

TEST(NotificationTestConfigTest, AlertKindsAndRoomsOffered) {
  // Kind 7 has no alert to send: alone it gives an empty list, and among the five kinds below it
  // leaves four options.
  EXPECT_TRUE(_buildAlertOptions({7}).empty());
  const auto alerts = _buildAlertOptions({6, 3, 0, 7, 4});
  ASSERT_EQ(alerts.size(), 4u);
  EXPECT_EQ(alerts[0], (AlertOption{"admin.notification.test_config.fall", 5}));
  EXPECT_EQ(alerts[1].code, 11);
  EXPECT_EQ(alerts[2].code, 100);
  EXPECT_EQ(alerts[3].code, 3);
  EXPECT_EQ(initialAlertChoice(alerts), std::optional<std::size_t>(0));

  auto room = [](std::string id, std::string label) { return std::make_shared<Room>(Room{id, label, false}); };
  auto a = std::make_shared<CareUnit>();
  a->id = "A";
  a->rooms = {room("r1", "Beta"), room("r2", "alpha")};
  auto b = std::make_shared<CareUnit>();
  b->id = "B";
  b->rooms = {room("r3", "Alpha"), room("r4", "Gamma"), room("r2", "alpha (again)")};
  // Unit A brings r1 and r2, and the single choices add r3. Room r2 is also chosen singly and
  // listed in unit B, yet it appears once, under unit A's name. Room r4 is in neither choice and
  // stays out.
  const auto rooms = _buildRoomOptions({"A"}, {"r3", "r2"}, {a, b});
  std::vector<std::string> names;
  for (const auto& r : rooms) names.push_back(r.name);
  // The order is by character code, so capitals come first: "Alpha", "Beta", then "alpha".
  EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "Beta", "alpha"}));
  // Three rooms leave the choice to the user, while a single room is chosen beforehand.
  EXPECT_EQ(initialRoomChoice(rooms), std::nullopt);
  EXPECT_EQ(initialRoomChoice(_buildRoomOptions({}, {"r4"}, {a, b})), std::optional<std::size_t>(0));
}

}  // namespace
}  // namespace tevra::admin::notifications
