#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/json/json.h"

namespace ulvi {

// One traced API call.
struct ApiTrace {
  std::string id{};  // creation time in ms since the Unix epoch
  std::string operation{};
  std::string apiType{};
  std::string endpoint{};
  base::json::Json requestData = base::json::Json::object();
  int statusCode = 0;
  std::optional<base::json::Json> responseData{};
  std::optional<std::string> errorMessage{};
  std::chrono::system_clock::time_point timestamp{};
  std::optional<std::string> roomOid{};
  std::optional<std::string> organizationLabel{};

  // Keys in field order, the timestamp as local ISO-8601 text, absent values as null.
  base::json::Json toJson() const;
};

// One traced synchronisation event.
struct SyncTrace {
  std::string id{};
  std::string syncType{};
  std::string apiType = "ulvicore";
  std::string operation{};
  base::json::Json data = base::json::Json::object();
  std::chrono::system_clock::time_point timestamp{};
  std::optional<std::string> roomOid{};
  std::optional<std::string> organizationLabel{};
  std::optional<std::string> errorMessage{};

  base::json::Json toJson() const;
};

// What a caller gives to traceApiCall: every field of ApiTrace but the id.
struct ApiCallTrace {
  std::string operation{};
  std::string apiType{};
  std::string endpoint{};
  base::json::Json requestData = base::json::Json::object();
  int statusCode = 0;
  std::optional<base::json::Json> responseData{};
  std::optional<std::string> errorMessage{};
  std::chrono::system_clock::time_point timestamp{};
  std::optional<std::string> roomOid{};
  std::optional<std::string> organizationLabel{};
};

// What a caller gives to traceSyncEvent.
struct SyncEventTrace {
  std::string syncType{};
  std::string operation{};
  base::json::Json data = base::json::Json::object();
  // When given, what `data` is, made only once the trace is printed or read back: data that is costly to make
  // (a masked copy of a raw message) costs nothing while no log and no reader wants it. It must give the same
  // whenever it is called.
  std::function<base::json::Json()> makeData{};
  std::chrono::system_clock::time_point timestamp{};
  std::optional<std::string> roomOid{};
  std::optional<std::string> organizationLabel{};
  std::optional<std::string> errorMessage{};
};

// Records API calls and synchronisation events (the last 1000) and prints each as a framed block in
// the SYNCER category and on the platform's diagnostic log ("ApiTracer", "SyncTracer"). A block is formatted
// only when one of the two would write it.
class ApiTracer {
 public:
  static constexpr std::size_t kCapacity = 1000;

  ApiTracer() = default;
  ApiTracer(const ApiTracer&) = delete;
  ApiTracer& operator=(const ApiTracer&) = delete;

  // The process-wide tracer.
  static ApiTracer& instance();

  void traceApiCall(ApiCallTrace call);
  void traceSyncEvent(SyncEventTrace event);

  // Oldest first.
  std::vector<ApiTrace> traces() const;

  // The printed blocks, for their own sake (each line ends with a line feed).
  static std::string formatApiTrace(const ApiTrace& trace);
  static std::string formatSyncTrace(const SyncTrace& trace);

 private:
  struct Entry {
    ApiTrace trace;
    std::function<base::json::Json()> makeRequestData;  // until read: what trace.requestData is
  };
  void record(ApiTrace trace, std::function<base::json::Json()> makeRequestData = {});

  mutable std::deque<Entry> traces_;  // mutable: a read makes what was left to make
};

}  // namespace ulvi
