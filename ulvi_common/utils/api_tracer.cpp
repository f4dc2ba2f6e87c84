/*
 * Keeps a bounded history of API calls and synchronisation events and prints each one to the
 * SYNCER log and the diagnostic log when those want it. Both trace methods stamp an id, ask the
 * two outputs whether they will write, build the text only if one will, and store the trace
 * through record(). Synchronisation events are stored in the form of API traces, so traces()
 * returns one merged history. Costly event data can stay unmade until it is printed or read back.
 * The history has no lock of its own, so calls must not overlap across threads.
 */
#include "ulvi_common/utils/api_tracer.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "base/sys/clock.h"
#include "ulvi_common/utils/diagnostic_log.h"
#include "ulvi_common/utils/local_iso_time.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi {
namespace {

using base::json::Json;

// Two traces made in the same millisecond get the same id, so it is no unique key.
std::string nowId() {
  using namespace std::chrono;
  return std::to_string(duration_cast<milliseconds>(base::sys::Clock::current().now().time_since_epoch()).count());
}

Json orNull(const std::optional<std::string>& v) { return v ? Json(*v) : Json(nullptr); }
std::string orNA(const std::optional<std::string>& v) { return v ? *v : "N/A"; }

std::string upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

}  // namespace

Json ApiTrace::toJson() const {
  Json j = Json::object();
  j["id"] = id;
  j["operation"] = operation;
  j["apiType"] = apiType;
  j["endpoint"] = endpoint;
  j["requestData"] = requestData;
  j["statusCode"] = statusCode;
  j["responseData"] = responseData ? *responseData : Json(nullptr);
  j["errorMessage"] = orNull(errorMessage);
  j["timestamp"] = formatLocalIso8601(timestamp);
  j["roomOid"] = orNull(roomOid);
  j["organizationLabel"] = orNull(organizationLabel);
  return j;
}

Json SyncTrace::toJson() const {
  Json j = Json::object();
  j["id"] = id;
  j["syncType"] = syncType;
  j["apiType"] = apiType;
  j["operation"] = operation;
  j["data"] = data;
  j["timestamp"] = formatLocalIso8601(timestamp);
  j["roomOid"] = orNull(roomOid);
  j["organizationLabel"] = orNull(organizationLabel);
  j["errorMessage"] = orNull(errorMessage);
  return j;
}

ApiTracer& ApiTracer::instance() {
  // Allocated and not deleted, so the tracer stays usable while other static objects are destroyed
  // at exit.
  static ApiTracer* process = new ApiTracer();
  return *process;
}

void ApiTracer::record(ApiTrace trace, std::function<Json()> makeRequestData) {
  // Dropping the oldest entry before adding keeps the history at kCapacity: the 1001st trace
  // pushes out the first.
  if (traces_.size() >= kCapacity) traces_.pop_front();
  traces_.push_back(Entry{std::move(trace), std::move(makeRequestData)});
}

std::vector<ApiTrace> ApiTracer::traces() const {
  std::vector<ApiTrace> out;
  out.reserve(traces_.size());
  for (auto& entry : traces_) {
    // The exchange empties the stored function before calling it, so each one runs at most once.
    // Its result stays in the entry, and later reads copy it from there.
    if (entry.makeRequestData) entry.trace.requestData = std::exchange(entry.makeRequestData, nullptr)();
    out.push_back(entry.trace);
  }
  return out;
}

std::string ApiTracer::formatApiTrace(const ApiTrace& t) {
  std::string s;
  s += "🔍 API TRACE [" + t.operation + "]\n";
  s += "├─ API: " + t.apiType + "\n";
  s += "├─ Endpoint: " + t.endpoint + "\n";
  s += "├─ Status: " + std::to_string(t.statusCode) + "\n";
  s += "├─ Room: " + orNA(t.roomOid) + "\n";
  s += "├─ Org: " + orNA(t.organizationLabel) + "\n";
  s += "├─ Request: " + t.requestData.dump() + "\n";
  s += "├─ Response: " + (t.responseData ? t.responseData->dump() : std::string("N/A")) + "\n";
  s += "└─ Error: " + orNA(t.errorMessage) + "\n";
  return s;
}

std::string ApiTracer::formatSyncTrace(const SyncTrace& t) {
  std::string s;
  s += "🔄 SYNC TRACE [" + upper(t.syncType) + "]\n";
  s += "├─ API: " + t.apiType + "\n";
  s += "├─ Operation: " + t.operation + "\n";
  s += "├─ Room: " + orNA(t.roomOid) + "\n";
  s += "├─ Org: " + orNA(t.organizationLabel) + "\n";
  s += "├─ Data: " + t.data.dump() + "\n";
  s += "└─ Error: " + orNA(t.errorMessage) + "\n";
  return s;
}

void ApiTracer::traceApiCall(ApiCallTrace call) {
  // The values are positional and must follow the field order of ApiTrace. The id comes from the
  // clock now, while the timestamp is the caller's.
  ApiTrace trace{nowId(),
                 std::move(call.operation),
                 std::move(call.apiType),
                 std::move(call.endpoint),
                 std::move(call.requestData),
                 call.statusCode,
                 std::move(call.responseData),
                 std::move(call.errorMessage),
                 call.timestamp,
                 std::move(call.roomOid),
                 std::move(call.organizationLabel)};
  // The status code alone decides this: a call with status 200 and an error message is logged as a
  // normal one.
  const bool failed = trace.statusCode >= 400;
  const bool toLog = logger().isCategoryEnabled("SYNCER");
  const bool toDiagnostics = diagnosticLogWanted("ApiTracer");
  // The text must be built before record() takes the trace, whose strings are moved away by then.
  const std::string text = toLog || toDiagnostics ? formatApiTrace(trace) : std::string();
  record(std::move(trace));
  if (toLog) {
    if (failed) {
      logger().syncerError(text);
    } else {
      logger().syncer(text);
    }
  }
  if (toDiagnostics) diagnosticLog("ApiTracer", failed ? 1000 : 800, text);
}

void ApiTracer::traceSyncEvent(SyncEventTrace event) {
  SyncTrace sync{nowId(),
                 std::move(event.syncType),
                 "ulvicore",
                 std::move(event.operation),
                 std::move(event.data),
                 event.timestamp,
                 std::move(event.roomOid),
                 std::move(event.organizationLabel),
                 std::move(event.errorMessage)};
  // An error message that is present but empty still marks the event as failed.
  const bool failed = sync.errorMessage.has_value();
  const bool toLog = logger().isCategoryEnabled("SYNCER");
  const bool toDiagnostics = diagnosticLogWanted("SyncTracer");
  // What nobody prints is made when the history is read, if ever.
  auto makeData = std::move(event.makeData);
  // An output will print the data, so it is made now and replaces whatever the caller put in
  // `data`. The exchange leaves makeData empty, so the history gets the finished value and does
  // not make it again.
  if (makeData && (toLog || toDiagnostics)) sync.data = std::exchange(makeData, nullptr)();
  // Fits the event into an API trace: syncType "room" with operation "join" becomes operation
  // "room_join" at endpoint "sync_room", with 500 or 200 chosen from `failed`. If makeData is
  // still set, an empty object holds the place until traces() fills it. The fields are copied, not
  // moved, because formatSyncTrace still needs them below.
  record(ApiTrace{sync.id, sync.syncType + "_" + sync.operation, "ulvicore", "sync_" + sync.syncType,
                  makeData ? Json::object() : sync.data, failed ? 500 : 200, std::nullopt, sync.errorMessage,
                  sync.timestamp, sync.roomOid, sync.organizationLabel},
         std::move(makeData));
  if (!toLog && !toDiagnostics) return;
  const std::string text = formatSyncTrace(sync);
  if (toLog) {
    if (failed) {
      logger().syncerError(text);
    } else {
      logger().syncer(text);
    }
  }
  if (toDiagnostics) diagnosticLog("SyncTracer", failed ? 2000 : 1600, text);
}

}  // namespace ulvi
