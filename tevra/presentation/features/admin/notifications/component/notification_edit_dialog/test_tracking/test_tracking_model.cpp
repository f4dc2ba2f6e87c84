/*
 * Follows a test notification by repeated status requests and turns the answers into timeline
 * steps and a plain text of the raw events. start() sets up one timer that polls and one that
 * refreshes the elapsed text. A 2xx answer passes from _pollStatus to _parseStatusResponse, which
 * publishes it in the observables that _buildSteps and _formatRawEvents read. A final status leads
 * to finish(), which ends the polling but leaves the clock timer; stop(), also run by the
 * destructor, ends both and cancels the request. The flags finished_, stopped_ and inFlight_
 * decide whether a poll may begin.
 */
#include "tevra/presentation/features/admin/notifications/component/notification_edit_dialog/test_tracking/test_tracking_model.h"

#include <glib.h>

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "base/net/http_client.h"
#include "base/net/url.h"
#include "base/rx/batch.h"
#include "ulvi_common/domain/usecase/user/account_servers.h"
#include "ulvi_common/utils/logger.h"

namespace tevra::admin::notifications {

namespace {

using base::json::Json;

void trackingLog(const std::string& line) { ulvi::Logger::instance().debug("[TEST_TRACKING] " + line); }

// The first of the keys whose value is present and not null.
const Json* memberOf(const Json& object, std::initializer_list<const char*> keys) {
  if (!object.is_object()) return nullptr;
  // A null counts as absent, so {"status": null, "Status": 42} yields 42. The returned pointer
  // points into the object passed in and is valid only while that object lives unchanged.
  for (const char* key : keys) {
    auto it = object.find(key);
    if (it != object.end() && !it->is_null()) return &*it;
  }
  return nullptr;
}

// A text member; a present value of another type is a reading error.
std::optional<std::string> textMember(const Json& object, std::initializer_list<const char*> keys) {
  const Json* value = memberOf(object, keys);
  if (!value) return std::nullopt;
  // Where this throw ends up depends on the caller: for a member of the answer itself the whole
  // answer is dropped, for a member inside an event payload the cut payload text becomes the
  // error.
  if (!value->is_string()) throw std::runtime_error("a text member holds another type");
  return value->get<std::string>();
}

// A value as the details show it: a text as it is, anything else written as JSON.
std::string shown(const Json& value) {
  return value.is_string() ? value.get<std::string>() : base::json::dumpJson(value);
}

// Accepts a payload sent either as an object or as a text holding one; a list, a number or
// unreadable text gives nothing.
std::optional<Json> decodedObject(const Json& payload) {
  if (payload.is_object()) return payload;
  if (!payload.is_string() || payload.get_ref<const std::string&>().empty()) return std::nullopt;
  auto decoded = base::json::tryParseJsonLenient(payload.get_ref<const std::string&>());
  if (decoded && decoded->is_object()) return decoded;
  return std::nullopt;
}

// The first `kPayloadCut` characters (not bytes) and "..." when there were more.
std::string cutPayload(const std::string& text) {
  // The GLib calls below require valid UTF-8, so the text is repaired before it is counted or cut.
  // A text of 200 characters comes back whole; one of 201 becomes its first 200 plus "...".
  const std::string valid = base::json::toValidUtf8(text);
  if (g_utf8_strlen(valid.c_str(), static_cast<gssize>(valid.size())) <= TestTrackingModel::kPayloadCut) return valid;
  gchar* head = g_utf8_substring(valid.c_str(), 0, TestTrackingModel::kPayloadCut);
  std::string out(head);
  g_free(head);
  return out + "...";
}

std::string lowered(std::string_view text) {
  std::string out(text);
  // The unsigned char parameter matters: std::tolower is undefined for negative values, which
  // bytes above 127 would give where char is signed.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

}  // namespace

TestTrackingModel::TestTrackingModel(std::string notificationId, ulvi::usecase::NotificationChannelServices services,
                                     base::async::Scheduler& scheduler)
    : notificationId_(std::move(notificationId)), services_(std::move(services)), scheduler_(scheduler) {}

TestTrackingModel::~TestTrackingModel() { stop(); }

void TestTrackingModel::start() {
  if (started_) return;
  started_ = true;
  startedAt_ = scheduler_.now();
  clockTimer_ = scheduler_.every(kClockPeriod, [this] { tickClock(); });
  pollTimer_ = scheduler_.every(kPollPeriod, [this] { _pollStatus().detach(); });
  // The timer first fires after a full period, so this call spares the dialog a wait of 2 s for
  // its first status.
  _pollStatus().detach();
}

void TestTrackingModel::stop() {
  if (stopped_) return;
  // Set before the cancel below, so that a poll resumed by it finds the flag and returns without
  // logging the cancellation as an error.
  stopped_ = true;
  pollTimer_ = {};
  clockTimer_ = {};
  // An end time already set by finish() is kept; closing the dialog later does not lengthen the
  // measured time.
  if (started_ && !stoppedAt_) stoppedAt_ = scheduler_.now();
  cancel_.cancel();
}

void TestTrackingModel::toggleDetails() { detailsExpanded_.set(!detailsExpanded_.peek()); }

bool TestTrackingModel::showsDetails() const { return isFailureStatus(statusCode()) && !rawEvents().empty(); }

bool TestTrackingModel::isSuccessStatus(int code) { return code == 2 || code == 42 || code == 100; }
bool TestTrackingModel::isFailureStatus(int code) { return code == 43 || code == 50 || code == 60; }
// Every other code, the initial 4 included, means the test is still running and polling goes on.
bool TestTrackingModel::isFinalStatus(int code) { return isSuccessStatus(code) || isFailureStatus(code); }

std::chrono::milliseconds TestTrackingModel::elapsed() const {
  if (!started_) return std::chrono::milliseconds(0);
  const auto end = stoppedAt_ ? *stoppedAt_ : scheduler_.now();
  return std::chrono::duration_cast<std::chrono::milliseconds>(end - startedAt_);
}

void TestTrackingModel::tickClock() { elapsedText_.set(_formatElapsed(elapsed())); }

void TestTrackingModel::finish() {
  // The clock keeps ticking, on a stopped stopwatch: the elapsed text stays where the test ended.
  pollTimer_ = {};
  if (!stoppedAt_) stoppedAt_ = scheduler_.now();
}

// Fractions of a second are dropped and minutes are not split into hours: 1999 ms gives "1s", 125
// s gives "2m 5s", 3600 s gives "60m 0s".
std::string TestTrackingModel::_formatElapsed(std::chrono::milliseconds elapsed) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
  const auto minutes = seconds / 60;
  if (minutes == 0) return std::to_string(seconds) + "s";
  return std::to_string(minutes) + "m " + std::to_string(seconds - 60 * minutes) + "s";
}

std::optional<std::string> TestTrackingModel::_callStatusToTranslationKey(std::string_view callStatus) {
  const std::string s = lowered(callStatus);
  if (s == "ringing" || s == "queued") return "admin.notification.test_tracking.ringing";
  if (s == "in-progress") return "admin.notification.test_tracking.in_progress";
  if (s == "completed") return "admin.notification.test_tracking.completed";
  if (s == "failed" || s == "busy" || s == "no-answer" || s == "canceled")
    return "admin.notification.test_tracking.error";
  return std::nullopt;
}

base::async::Task<void> TestTrackingModel::_pollStatus() {
  // A tick that finds a request under way is dropped, not queued. If the request sent at 0 s is
  // answered at 5 s, the ticks at 2 s and 4 s do nothing and the next request leaves at 6 s.
  if (finished_.peek() || stopped_ || inFlight_) co_return;
  // The poll is detached and can outlive the model. This local copy stays readable after the wait,
  // when touching any member, even inFlight_, would be invalid if the model is gone; so it is
  // checked first on both the normal and the exception path.
  std::weak_ptr<bool> life = life_;
  try {
    const ulvi::usecase::NotificationChannelServices services = ulvi::usecase::resolvedServices(services_);
    const ulvi::usecase::AccountServers servers = ulvi::usecase::serversFrom(services.servers);
    if (!servers.broker || servers.brokerUrl.empty()) co_return;  // no broker client: nothing to ask
    base::net::HttpRequest request;
    request.method = "GET";
    request.url = base::net::joinUrl(servers.brokerUrl,
                                     "/notifications/" + base::net::encodePathSegment(notificationId_) + "/status");
    request.headers = {{"Accept", "application/json"}, {"Content-Type", "application/json"}};
    if (auto jwt = services.userJwt(servers.brokerUrl); jwt && !jwt->empty()) {
      request.headers.emplace_back("Authorization", "Bearer " + *jwt);
      request.sensitiveHeaders = {"Authorization"};
    }
    request.cancel = cancel_.token();
    // Nothing suspends between the check at the top and this line, so on the one loop thread two
    // polls cannot both pass.
    inFlight_ = true;
    ++pollCount_;
    auto sending = services.http()->send(std::move(request));
    const base::net::HttpResponse answer = co_await sending;
    if (life.expired()) co_return;  // the dialog went meanwhile
    inFlight_ = false;
    if (stopped_) co_return;
    // A refused answer ends only this poll: the status stays as it was and the next tick asks
    // again.
    if (answer.status < 200 || answer.status > 299) {
      trackingLog("Poll error: status=" + std::to_string(answer.status) + " body=" + answer.body);
      co_return;
    }
    _parseStatusResponse(answer.body);
  } catch (...) {
    if (life.expired()) co_return;
    inFlight_ = false;
    if (stopped_) co_return;  // cancelled by the close
    std::string what = "unknown error";
    try {
      // Rethrows the exception being handled just to reach its message; anything not derived from
      // std::exception keeps the default text.
      throw;
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
    }
    trackingLog("Poll exception: " + what);
  }
}

bool TestTrackingModel::_parseStatusResponse(std::string_view body) {
  if (finished_.peek()) return false;  // a final status stands: later answers are late ones
  try {
    Json decoded = base::json::parseJsonLenient(body);
    // The fields may sit at the top level or under "data": both {"status": 42} and {"data":
    // {"status": 42}} read as 42. A null "data" leaves the outer object in use.
    Json object = decoded;
    if (decoded.is_object()) {
      auto data = decoded.find("data");
      if (data != decoded.end() && !data->is_null()) object = *data;
    }
    if (!object.is_object()) return false;
    std::string keys;
    for (auto it = object.begin(); it != object.end(); ++it) keys += (keys.empty() ? "" : ", ") + it.key();
    trackingLog("data keys: [" + keys + "]");

    // Starts from the current code, so an answer without a status keeps it instead of resetting
    // it.
    int status = statusCode_.peek();
    if (const Json* code = memberOf(object, {"status", "Status"})) {
      if (!code->is_number_integer()) throw std::runtime_error("the status is not an integer");
      status = code->get<int>();
    }
    std::vector<Json> events;
    if (const Json* list = memberOf(object, {"events", "Events"})) {
      if (!list->is_array()) throw std::runtime_error("the events are not a list");
      events.assign(list->begin(), list->end());
    }
    trackingLog("status=" + std::to_string(status) + ", events count=" + std::to_string(events.size()));

    // Keeps the order of first appearance and compares the exact text, so "ringing" twice gives
    // one entry while "Ringing" and "ringing" give two.
    std::vector<std::string> callStatuses;
    std::vector<Json> rawEvents;
    for (const Json& event : events) {
      if (!event.is_object()) continue;
      rawEvents.push_back(event);
      const Json* payload = memberOf(event, {"payload", "Payload"});
      if (!payload || !payload->is_string() || payload->get_ref<const std::string&>().empty()) continue;
      auto decodedPayload = base::json::tryParseJsonLenient(payload->get_ref<const std::string&>());
      if (!decodedPayload || !decodedPayload->is_object()) continue;
      // When the payload has an object under "data", the call status is looked up only there; the
      // payload's own level is used otherwise.
      const Json* data = memberOf(*decodedPayload, {"data"});
      const Json* callStatus =
          data && data->is_object() ? memberOf(*data, {"CallStatus"}) : memberOf(*decodedPayload, {"CallStatus"});
      if (!callStatus || !callStatus->is_string()) continue;
      const std::string text = callStatus->get<std::string>();
      if (std::find(callStatuses.begin(), callStatuses.end(), text) == callStatuses.end()) callStatuses.push_back(text);
    }

    std::optional<std::string> error;
    // Sources are tried from the most specific: the answer's own texts first, and the event
    // payloads only when those give nothing or an empty text.
    if (isFailureStatus(status)) {
      error = textMember(object, {"errorMessage"});
      if (!error) error = textMember(object, {"error"});
      if (!error) error = textMember(object, {"message"});
      if (!error || error->empty()) {
        for (const Json& event : events) {
          const Json* payload = event.is_object() ? memberOf(event, {"payload", "Payload"}) : nullptr;
          if (!payload || !payload->is_string() || payload->get_ref<const std::string&>().empty()) continue;
          const std::string& text = payload->get_ref<const std::string&>();
          try {
            const Json decodedPayload = base::json::parseJsonLenient(text);
            if (!decodedPayload.is_object()) continue;
            // Within a payload the nested result comes before the payload's own message, and the
            // first text found ends the search.
            if (const Json* result = memberOf(decodedPayload, {"result"}); result && result->is_object()) {
              error = textMember(*result, {"error"});
              if (!error) error = textMember(*result, {"message"});
              if (error) break;
            }
            error = textMember(decodedPayload, {"message"});
            if (!error) error = textMember(decodedPayload, {"Message"});
            if (!error) error = textMember(decodedPayload, {"error"});
            if (error) break;
          } catch (const std::exception&) {
            // Not JSON, or a message that is no text: the payload itself says what went wrong.
            error = cutPayload(text);
          }
        }
      }
    }

    // All reading that can throw lies above, so a malformed answer leaves the previous state whole
    // rather than half updated.
    base::rx::Batch batch;
    statusCode_.set(status);
    finished_.set(isFinalStatus(status));
    // An answer without call statuses keeps the earlier ones on the timeline, whereas a non-empty
    // list replaces them. The raw events are replaced each time, even by an empty list.
    if (!callStatuses.empty()) callStatuses_.set(std::move(callStatuses));
    rawEvents_.set(std::move(rawEvents));
    if (error && !error->empty()) errorMessage_.set(std::move(error));
    if (finished_.peek()) finish();
    return true;
  } catch (const std::exception& e) {
    trackingLog(std::string("Parse error: ") + e.what());
    return false;
  }
}

// Steps run in time order: created, processing, the call statuses, then the outcome. Status 42
// with "ringing" and "completed" gives four steps, because the call's own "completed" already
// stands for the outcome; with "ringing" alone the closing step is added here.
std::vector<TrackingStep> TestTrackingModel::_buildSteps() const {
  const int status = statusCode();
  const bool done = finished();
  std::vector<TrackingStep> steps;
  steps.push_back({"admin.notification.test_tracking.created", {}, std::nullopt, true, false, false});
  TrackingStep processing{"admin.notification.test_tracking.processing", {}, std::nullopt, false, false, false};
  // Any code other than the initial one shows that processing is over, even if the test has not
  // ended.
  if (status != kInitialStatus)
    processing.completed = true;
  else if (!done)
    processing.active = true;
  steps.push_back(processing);
  bool completedShown = false;
  for (const auto& callStatus : callStatuses()) {
    TrackingStep step;
    if (auto key = _callStatusToTranslationKey(callStatus))
      step.labelKey = *key;
    else
      step.label = callStatus;
    step.completed = true;
    steps.push_back(std::move(step));
    if (lowered(callStatus) == "completed") completedShown = true;
  }
  if (isSuccessStatus(status) && !completedShown) {
    steps.push_back({"admin.notification.test_tracking.completed", {}, std::nullopt, true, false, false});
  } else if (isFailureStatus(status)) {
    steps.push_back({"admin.notification.test_tracking.error", {}, errorMessage(), true, true, false});
  }
  return steps;
}

std::string TestTrackingModel::_formatRawEvents() const {
  std::string out;
  int n = 0;
  for (const Json& event : rawEvents()) {
    // Each event already ends with a line break, so this one leaves a blank line between two
    // events.
    if (n > 0) out += "\n";
    ++n;
    out += "Event " + std::to_string(n);
    if (const Json* isError = memberOf(event, {"isError", "IsError"}); isError && isError->is_boolean() && *isError)
      out += " [ERROR]";
    out += "  ";
    if (const Json* created = memberOf(event, {"created_at", "Created_at"})) out += shown(*created);
    out += "\n";
    const Json* payload = memberOf(event, {"payload", "Payload"});
    const std::optional<Json> object = payload ? decodedObject(*payload) : std::nullopt;
    if (object) {
      std::string message;
      if (const Json* m = memberOf(*object, {"message", "Message"})) message = shown(*m);
      if (!message.empty()) out += "  " + message + "\n";
      if (const Json* result = memberOf(*object, {"result"}); result && result->is_object()) {
        auto line = [&](const char* title, std::initializer_list<const char*> keys, bool unlessMessage) {
          const Json* value = memberOf(*result, keys);
          if (!value) return;
          const std::string text = shown(*value);
          // The detail is left out when it repeats the message printed just above; the other lines
          // are left out only when empty.
          if (text.empty() || (unlessMessage && text == message)) return;
          out += std::string("  ") + title + ": " + text + "\n";
        };
        line("Error", {"error", "Error"}, false);      // untranslated: the raw events, as copied
        line("Detail", {"message", "Message"}, true);  // untranslated: the raw events, as copied
        line("Suggestion", {"suggestion"}, false);     // untranslated: the raw events, as copied
        line("Stack", {"stacktrace"}, false);          // untranslated: the raw events, as copied
      }
      if (const Json* data = memberOf(*object, {"data"}); data && data->is_object())
        for (auto it = data->begin(); it != data->end(); ++it) out += "  " + it.key() + ": " + shown(*it) + "\n";
    } else if (payload && payload->is_string() && !payload->get_ref<const std::string&>().empty()) {
      // A text that is not a JSON object is printed in full, without the cut used for the error
      // step.
      out += "  " + payload->get<std::string>() + "\n";
    }
  }
  return out;
}

}  // namespace tevra::admin::notifications
