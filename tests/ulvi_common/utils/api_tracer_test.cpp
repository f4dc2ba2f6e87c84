/*
 * Checks what a traced API call or sync event leaves behind: a stored trace, a log entry in the
 * "SYNCER" category and a diagnostic with a name and a level. The fixture catches the diagnostics
 * through a replaced sink and takes timestamps from the base fixture's clock, which makes ids and
 * times predictable. Further tests cover the exact text block, the limit on stored traces and the
 * JSON key order.
 */
#include "ulvi_common/utils/api_tracer.h"

#include <gtest/gtest.h>

#include "tests/ulvi_common/utils/foundation_fixture.h"
#include "ulvi_common/utils/diagnostic_log.h"
#include "ulvi_common/utils/local_iso_time.h"

namespace ulvi::test {
namespace {

using base::json::Json;

// The sink's message text is dropped, since the tests compare it through the log history instead.
struct Diagnostic {
  std::string name;
  int level;
};

class ApiTracerTest : public FoundationTest {
 protected:
  ApiTracerTest() {
    // The sink is shared state outside the fixture and this lambda holds `this`, so the former
    // sink is kept to be put back.
    previousSink_ = setDiagnosticLogSink([this](std::string_view name, int level, std::string_view) {
      diagnostics.push_back({std::string(name), level});
    });
  }
  // Runs before the members are destroyed, so no diagnostic can reach a `diagnostics` list that is
  // already gone.
  ~ApiTracerTest() override { setDiagnosticLogSink(std::move(previousSink_)); }

  // Leaves the response, error, room and organization unset, so that tests can see how missing
  // values are shown.
  ApiCallTrace call(int status) {
    return ApiCallTrace{.operation = "updateDetection",
                        .apiType = "ulvicore",
                        .endpoint = "/room/settings",
                        .requestData = Json{{"roomOid", "r1"}, {"bedExit", true}},
                        .statusCode = status,
                        .timestamp = clock.now()};
  }

  ApiTracer tracer;
  std::vector<Diagnostic> diagnostics;

 private:
  DiagnosticLogSink previousSink_;
};

TEST_F(ApiTracerTest, CallBlockShowsEveryFieldOrNA) {
  auto full = call(200);
  full.responseData = Json{{"ok", true}};
  full.errorMessage = "late";
  full.roomOid = "r1";
  full.organizationLabel = "Maple House";
  // The trace is filled by position, so its values must follow the order of the fields. The
  // expected text also fixes the key order of the request: "roomOid" was inserted before "bedExit"
  // and must stay first.
  EXPECT_EQ(ApiTracer::formatApiTrace(ApiTrace{"1", full.operation, full.apiType, full.endpoint, full.requestData, 200,
                                               full.responseData, full.errorMessage, full.timestamp, full.roomOid,
                                               full.organizationLabel}),
            "🔍 API TRACE [updateDetection]\n"
            "├─ API: ulvicore\n"
            "├─ Endpoint: /room/settings\n"
            "├─ Status: 200\n"
            "├─ Room: r1\n"
            "├─ Org: Maple House\n"
            "├─ Request: {\"roomOid\":\"r1\",\"bedExit\":true}\n"
            "├─ Response: {\"ok\":true}\n"
            "└─ Error: late\n");

  // The same kind of call without the optional values: each of them must still have its line, with
  // N/A in it.
  tracer.traceApiCall(call(200));
  const auto trace = tracer.traces().back();
  const std::string block = ApiTracer::formatApiTrace(trace);
  EXPECT_NE(block.find("├─ Room: N/A\n├─ Org: N/A\n"), std::string::npos);
  EXPECT_NE(block.find("├─ Response: N/A\n└─ Error: N/A\n"), std::string::npos);
  // The id is the clock's time in milliseconds since the epoch, written as a decimal number.
  EXPECT_EQ(
      trace.id,
      std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(clock.now().time_since_epoch()).count()));
}

TEST_F(ApiTracerTest, FailedStatusesLogAsErrorsAndAreRecordedWhenSilent) {
  // Log entries of this category are expected only with the switch on.
  env.set("ENABLE_LOG_SYNCER", "true");
  // Each row holds the status, whether the entry is an error, and the diagnostic level. The border
  // lies between 399, still a success at level 800, and 400, an error at level 1000.
  const std::vector<std::tuple<int, bool, int>> cases{
      {200, false, 800}, {399, false, 800}, {400, true, 1000}, {404, true, 1000}, {500, true, 1000}};
  for (const auto& [status, isError, level] : cases) {
    SCOPED_TRACE(status);
    // Both lists are emptied for each status so that "exactly one entry" holds per call; the
    // stored traces are left to pile up for the count at the end.
    log.clearLogHistory();
    diagnostics.clear();
    tracer.traceApiCall(call(status));
    ASSERT_EQ(log.logHistory().size(), 1u);
    EXPECT_EQ(log.logHistory()[0].category, "SYNCER");
    EXPECT_EQ(log.logHistory()[0].isError, isError);
    ASSERT_EQ(diagnostics.size(), 1u);
    EXPECT_EQ(diagnostics[0].name, "ApiTracer");
    EXPECT_EQ(diagnostics[0].level, level);
  }
  // Silencing the category stops the log entry but not the recording: five statuses from the table
  // and this 404 make six stored traces.
  log.setCategoryStatus("SYNCER", false);
  log.clearLogHistory();
  tracer.traceApiCall(call(404));
  EXPECT_TRUE(log.logHistory().empty());
  EXPECT_EQ(tracer.traces().size(), cases.size() + 1);
}

TEST_F(ApiTracerTest, SyncEventsAreAlsoRecordedAsCalls) {
  env.set("ENABLE_LOG_SYNCER", "true");
  // This event has no error message, and the next one has; that alone decides between status 200
  // and 500 in the call recorded for it.
  tracer.traceSyncEvent(SyncEventTrace{.syncType = "room",
                                       .operation = "patch",
                                       .data = Json{{"oid", "r1"}},
                                       .timestamp = clock.now(),
                                       .roomOid = "r1"});
  tracer.traceSyncEvent(SyncEventTrace{.syncType = "room",
                                       .operation = "patch",
                                       .data = Json::object(),
                                       .timestamp = clock.now(),
                                       .errorMessage = "decode failed"});
  const auto traces = tracer.traces();
  ASSERT_EQ(traces.size(), 2u);
  // The operation joins sync type and operation, "room" and "patch" to "room_patch", and the
  // endpoint is "sync_" with the type.
  EXPECT_EQ(traces[0].operation, "room_patch");
  EXPECT_EQ(traces[0].endpoint, "sync_room");
  EXPECT_EQ(traces[0].apiType, "ulvicore");
  EXPECT_EQ(traces[0].statusCode, 200);
  EXPECT_EQ(traces[0].roomOid, "r1");
  EXPECT_EQ(traces[1].statusCode, 500);
  EXPECT_EQ(traces[1].errorMessage, "decode failed");

  // The log holds the sync form of the event, with the type in capitals in its title, and not the
  // block of the call recorded beside it.
  const auto history = log.logHistory();
  EXPECT_EQ(history[0].message,
            "🔄 SYNC TRACE [ROOM]\n├─ API: ulvicore\n├─ Operation: patch\n├─ Room: r1\n├─ Org: N/A\n"
            "├─ Data: {\"oid\":\"r1\"}\n└─ Error: N/A\n");
  EXPECT_FALSE(history[0].isError);
  EXPECT_TRUE(history[1].isError);
  // Two events give two diagnostics, so recording an event as a call sends no diagnostic of its
  // own.
  ASSERT_EQ(diagnostics.size(), 2u);
  EXPECT_EQ(diagnostics[0].name, "SyncTracer");
  // Sync events use levels twice as high as calls: 1600 instead of 800 for a success and 2000
  // instead of 1000 for an error.
  EXPECT_EQ(diagnostics[0].level, 1600);
  EXPECT_EQ(diagnostics[1].level, 2000);
}

TEST_F(ApiTracerTest, KeepsTheLastThousandTraces) {
  // One trace more than the limit: adding "op1001" pushes out "op1", so the list runs from "op2"
  // to "op1001", oldest first.
  for (int i = 1; i <= 1001; ++i) {
    auto c = call(200);
    c.operation = "op" + std::to_string(i);
    tracer.traceApiCall(std::move(c));
  }
  const auto traces = tracer.traces();
  ASSERT_EQ(traces.size(), 1000u);
  EXPECT_EQ(traces.front().operation, "op2");
  EXPECT_EQ(traces.back().operation, "op1001");
}

TEST_F(ApiTracerTest, JsonFormsKeepKeyOrderAndNulls) {
  tracer.traceApiCall(call(201));
  const Json j = tracer.traces().back().toJson();
  std::vector<std::string> keys;
  // Iteration follows the order in which the keys were inserted, so the comparison fails if a
  // field is moved as well as if one is missing.
  for (const auto& [k, v] : j.items()) keys.push_back(k);
  EXPECT_EQ(keys,
            (std::vector<std::string>{"id", "operation", "apiType", "endpoint", "requestData", "statusCode",
                                      "responseData", "errorMessage", "timestamp", "roomOid", "organizationLabel"}));
  // A missing value is written as null and its key is kept, so the set of keys is the same for
  // each trace.
  EXPECT_TRUE(j["responseData"].is_null());
  EXPECT_TRUE(j["organizationLabel"].is_null());
  EXPECT_EQ(j["timestamp"], formatLocalIso8601(clock.now()));

  // Filled by position: the room and the error message are absent and the organization is "Org".
  // All nine keys must appear even so.
  SyncTrace s{"7", "fleet", "ulvicore", "poll", Json::object(), clock.now(), std::nullopt, "Org", std::nullopt};
  // The list is used a second time and must not keep the keys of the API trace.
  keys.clear();
  const Json sj = s.toJson();
  for (const auto& [k, v] : sj.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "syncType", "apiType", "operation", "data", "timestamp", "roomOid",
                                            "organizationLabel", "errorMessage"}));
}

}  // namespace
}  // namespace ulvi::test
