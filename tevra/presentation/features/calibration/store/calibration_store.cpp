/*
 * Turns points placed on a live picture into a calibration request and keeps that picture current.
 * loadPreviewImage comes first: its first good frame starts refreshLoop, which calls silentRefresh
 * again and again until reset. submitCalibration builds its body with buildCalibrationRequest,
 * sends it and then asks for a result frame; loading, refreshing and submitting share
 * previewFrameOf for decoding. Load and refresh compare refreshStopped_ or generation_ after an
 * await to learn that a reset took place meanwhile. Server calls go through the functions in
 * CalibrationServices, which fromLocator binds to the broker.
 */
#include "tevra/presentation/features/calibration/store/calibration_store.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "base/async/combinators.h"
#include "base/async/errors.h"
#include "base/crypto/encoding.h"
#include "base/json/json.h"
#include "base/rx/batch.h"
#include "ulvi_common/api/karvo_api_service.h"
#include "ulvi_common/core/localization/localization_extension.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/admin_room.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/room.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/version_info.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/di/locator/service_locator.h"

namespace tevra::calibration {

namespace {

using base::async::Millis;
using base::async::Task;

// How long refreshLoop sleeps when it had nothing to fetch, so lifting a pause is noticed after at
// most about a quarter of a second.
constexpr Millis kIdlePass{250};

// A failure of the store's own making: its text form is "Exception: " and the message, as the dialog shows it.
class CalibrationFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The type decides the form: a CalibrationFailure gets the prefix, while other exceptions, such as
// the oversized frame's plain runtime_error in previewFrameOf, appear as their bare what().
std::string failureText(const std::exception& e) {
  if (dynamic_cast<const CalibrationFailure*>(&e)) return std::string("Exception: ") + e.what();
  return e.what();
}

bool successful(int status) { return status >= 200 && status <= 299; }

// Copies the values out of the point, so a request already built does not follow a later drag.
// `relative` marks the numbers as fractions, not pixels.
ulvicore::CalibrationObjectCoordinates coordinatesOf(const CalibrationPoint& p) {
  return ulvicore::CalibrationObjectCoordinates{.relative = true, .x = p.x, .y = p.y};
}

BrokerAnswer answerOf(int status, std::string body, std::optional<std::string> error) {
  return BrokerAnswer{status, std::move(body), std::move(error)};
}

}  // namespace

// The switch has no default, so a compiler can warn when a new enumerator is not handled. The
// anchor breaks out to the final return, which also gives the function a value on the path after
// the switch.
std::string pointTypeLabel(CalibrationPointType type) {
  switch (type) {
    case CalibrationPointType::floorIn:
      return ulvi::tr("calibration.point.floor_in");
    case CalibrationPointType::floorOut:
      return ulvi::tr("calibration.point.floor_out");
    case CalibrationPointType::bedIn:
      return ulvi::tr("calibration.point.bed_in");
    case CalibrationPointType::bedOut:
      return ulvi::tr("calibration.point.bed_out");
    case CalibrationPointType::anchor:
      break;
  }
  return ulvi::tr("calibration.point.anchor");
}

std::uint32_t pointTypeColour(CalibrationPointType type) {
  switch (type) {
    case CalibrationPointType::floorIn:
      return 0xFF6C2EBF;
    case CalibrationPointType::floorOut:
      return 0xFFAFBF2E;
    case CalibrationPointType::bedIn:
      return 0xFF2EBF30;
    case CalibrationPointType::bedOut:
      return 0xFFAF57A1;
    case CalibrationPointType::anchor:
      break;
  }
  return 0xFFCED334;
}

// Fixed text for toString, independent of the interface language, unlike pointTypeLabel.
std::string pointTypeText(CalibrationPointType type) {
  switch (type) {
    case CalibrationPointType::floorIn:
      return "CalibrationPointType.floorIn";
    case CalibrationPointType::floorOut:
      return "CalibrationPointType.floorOut";
    case CalibrationPointType::bedIn:
      return "CalibrationPointType.bedIn";
    case CalibrationPointType::bedOut:
      return "CalibrationPointType.bedOut";
    case CalibrationPointType::anchor:
      break;
  }
  return "CalibrationPointType.anchor";
}

// The lambdas hold the service, not the broker, and ask for the broker on each call. One that
// appears or goes away after the store was built is therefore noticed without building new
// services.
CalibrationServices CalibrationServices::fromLocator() {
  auto api = ulvi::di::ServiceLocator::current().tryGet<ulvi::api::KarvoApiService>();
  CalibrationServices s;
  s.hasBroker = [api] { return api && api->broker(); };
  s.preview = [api](std::string roomOid) -> Task<BrokerAnswer> {
    // Checked here as well as through hasBroker, since the broker can be gone between that test
    // and this call. The throw surfaces when the task is awaited, inside the caller's try block.
    auto broker = api ? api->broker() : nullptr;
    if (!broker) throw CalibrationFailure(ulvi::tr("calibration.error.no_broker"));
    auto asking = broker->roomRoomOidSyncPreviewPost(std::move(roomOid), ulvicore::AskPreviewEvaluationData{});
    auto answer = co_await std::move(asking);
    co_return answerOf(answer.statusCode(), std::move(answer.bodyString), std::move(answer.error));
  };
  s.calibrate = [api](std::string roomOid, ulvicore::PostCalibrationRequest body) -> Task<BrokerAnswer> {
    auto broker = api ? api->broker() : nullptr;
    if (!broker) throw CalibrationFailure(ulvi::tr("calibration.error.no_broker"));
    auto sending = broker->roomRoomOidCalibratePost(std::move(roomOid), std::move(body));
    auto answer = co_await std::move(sending);
    co_return answerOf(answer.statusCode(), std::move(answer.bodyString), std::move(answer.error));
  };
  s.setEnvironment = [api](std::string roomOid, std::string environment) -> Task<BrokerAnswer> {
    auto broker = api ? api->broker() : nullptr;
    if (!broker) throw CalibrationFailure(ulvi::tr("calibration.error.no_broker"));
    auto sending = broker->adminEntitiesEnrichedRoomsRoomIdPut(
        std::move(roomOid), ulvicore::AdminRoomUpdateDto{.sensorSettingsEnvironmentType = std::move(environment)});
    auto answer = co_await std::move(sending);
    co_return answerOf(answer.statusCode(), std::move(answer.bodyString), std::move(answer.error));
  };
  return s;
}

std::string calibrationFailureText(const std::exception& e) { return failureText(e); }

// With floor IN points A and B and one bed OUT point C, `floor` holds A, `floorPoints` holds A and
// B, `negBedPoints` holds C, and `bed`, `bedPoints`, `negFloorPoints` and `anchorPoint` stay
// unset.
ulvicore::PostCalibrationRequest buildCalibrationRequest(const std::vector<PointPtr>& points, bool noBed) {
  auto of = [&](CalibrationPointType type) {
    // Keeps the order of `points`, which is what makes front() below the earliest placed point of
    // its type.
    std::vector<ulvicore::CalibrationObjectCoordinates> out;
    for (const auto& p : points)
      if (p && p->type == type) out.push_back(coordinatesOf(*p));
    return out;
  };
  auto listOrNone = [](std::vector<ulvicore::CalibrationObjectCoordinates> v)
      -> std::optional<std::vector<ulvicore::CalibrationObjectCoordinates>> {
    if (v.empty()) return std::nullopt;
    return v;
  };
  ulvicore::PostCalibrationRequest body;
  const auto floor = of(CalibrationPointType::floorIn);
  const auto bed = of(CalibrationPointType::bedIn);
  if (!floor.empty()) body.floor = ulvicore::CalibrationObjectData{floor.front()};
  if (!bed.empty()) body.bed = ulvicore::CalibrationObjectData{bed.front()};
  body.bedPoints = listOrNone(bed);
  body.floorPoints = listOrNone(floor);
  body.negBedPoints = listOrNone(of(CalibrationPointType::bedOut));
  body.negFloorPoints = listOrNone(of(CalibrationPointType::floorOut));
  // Takes the first anchor and stops. addPoint admits a single one, but this function accepts
  // whatever list it is handed.
  for (const auto& p : points)
    if (p && p->type == CalibrationPointType::anchor) {
      body.anchorPoint = coordinatesOf(*p);
      break;
    }
  body.noBed = noBed;
  return body;
}

// A status of 200 with the body {"data":{"binary":"QUJD"}} gives a three-byte frame. For a failed
// status the error body goes into the message, or the word "null" when there was none.
ImagePtr previewFrameOf(const BrokerAnswer& answer, std::size_t maxTextBytes) {
  if (!successful(answer.status) || answer.body.empty())
    throw CalibrationFailure(ulvi::tr("calibration.error.load") + ": " + answer.error.value_or("null"));
  const auto json = base::json::parseJsonLenient(answer.body);
  // json.end() stands for "no data" when the root is not an object; the test below checks the root
  // first, then the iterator, and dereferences it last.
  const auto data = json.is_object() ? json.find("data") : json.end();
  if (!json.is_object() || data == json.end() || !data->is_object())
    throw CalibrationFailure(ulvi::tr("calibration.error.answer"));
  const auto binary = data->find("binary");
  if (binary == data->end() || !binary->is_string()) throw CalibrationFailure(ulvi::tr("calibration.error.answer"));
  // A reference, so a text of several megabytes is not copied. It points into `json`, which must
  // outlive the decoding below.
  const auto& text = binary->get_ref<const std::string&>();
  // Frames come from outside: a text over the bound is refused before anything is decoded.
  if (text.size() > maxTextBytes)
    throw std::runtime_error("preview frame over " + std::to_string(maxTextBytes) + " bytes");
  // Base64 turns four characters into three bytes, so the default bound of 8 MiB of text limits a
  // decoded frame to 6 MiB. A text exactly at the bound is still accepted.
  return std::make_shared<const Bytes>(base::crypto::base64Decode(text));
}

std::shared_ptr<CalibrationStore> CalibrationStore::create(CalibrationServices services) {
  // Plain `new` because std::make_shared cannot reach the private constructor. The store has to be
  // owned by a shared_ptr, since its tasks call shared_from_this.
  return std::shared_ptr<CalibrationStore>(new CalibrationStore(std::move(services)));
}

// scheduler_ is initialised from the member services_, as the parameter has been moved from by
// then; this relies on services_ being declared before scheduler_. The scheduler is bound once, so
// a null pointer means the one current at construction.
CalibrationStore::CalibrationStore(CalibrationServices services)
    : services_(std::move(services)),
      scheduler_(services_.scheduler ? *services_.scheduler : base::async::Scheduler::current()),
      canSubmit_(
          [this] {
            // The lambda reads members through `this`; canSubmit_ is declared after them, so it is
            // built last and destroyed first. OUT points and the anchor do not count: a lone floor
            // IN point gives false until noBed is switched on or a bed IN point is added.
            bool floor = false, bed = false;
            for (const auto& p : points_) {
              floor = floor || p->type == CalibrationPointType::floorIn;
              bed = bed || p->type == CalibrationPointType::bedIn;
            }
            return floor && (noBed_.get() || bed);
          },
          "_CalibrationStore.canSubmit") {}

std::vector<PointPtr> CalibrationStore::pointsOf(CalibrationPointType type) const {
  std::vector<PointPtr> out;
  for (const auto& p : points_)
    if (p->type == type) out.push_back(p);
  return out;
}

// Gives null when no anchor is placed; addPoint uses that to refuse a second one.
PointPtr CalibrationStore::anchorPoint() const {
  for (const auto& p : points_)
    if (p->type == CalibrationPointType::anchor) return p;
  return nullptr;
}

// Both callers wrap this in an action, so picture, duration and time are written as one change.
void CalibrationStore::storeFrame(ImagePtr frame, base::async::TimePoint startedAt) {
  // Read once so that the duration and the frame time agree: a request started at 1000 ms and
  // stored at 1250 ms gives 250 ms and a frame time of 1250 ms.
  const auto now = scheduler_.now();
  previewImage_.set(std::move(frame));
  lastFetchDuration_.set(std::chrono::duration_cast<Millis>(now - startedAt));
  lastFrameAt_.set(now);
}

Task<void> CalibrationStore::loadPreviewImage(std::string roomOid) {
  // Keeps the store alive while the coroutine is suspended, as the code after the await still uses
  // its members.
  auto self = shared_from_this();
  // Remembered before the await and compared after it; reset raises generation_, so a difference
  // means this load belongs to an earlier session.
  const auto generation = generation_;
  base::rx::action("_CalibrationStore.loadPreviewImage", [&] {
    isLoading_.set(true);
    errorMessage_.set(std::nullopt);
  });
  const auto startedAt = scheduler_.now();
  std::optional<std::string> failure;
  ImagePtr frame;
  try {
    // The function object is tested before it is called, because calling an empty std::function
    // throws std::bad_function_call and would hide the proper message.
    if (!services_.hasBroker || !services_.hasBroker())
      throw CalibrationFailure(ulvi::tr("calibration.error.no_broker"));
    auto asking = services_.preview(roomOid);
    const auto answer = co_await std::move(asking);
    frame = previewFrameOf(answer);
  } catch (const std::exception& e) {
    // Only noted here and shown further down, after the generation check, so that a failure
    // arriving after a reset is dropped just like a late frame.
    failure = ulvi::tr("calibration.error.load_image") + ": " + failureText(e);
  }
  // A reset while the first frame was on its way: the dialog is gone.
  if (generation != generation_) co_return;
  // Clears isLoading_ in the same action as the outcome. On failure the earlier picture stays, and
  // no loop is started below.
  base::rx::action("_CalibrationStore.loadPreviewImage", [&] {
    if (failure) {
      errorMessage_.set(failure);
    } else {
      storeFrame(frame, startedAt);
    }
    isLoading_.set(false);
  });
  if (!failure && refreshStopped_) {
    // Cleared before the loop is launched: its condition tests this flag, and a second load
    // finishing later finds it false and starts no second loop.
    refreshStopped_ = false;
    refreshLoop(std::move(roomOid)).detach();
  }
}

// Runs detached, so nobody awaits it; it ends through its own condition or through the cancelled
// pause. Each request is awaited before the next pass, which keeps the loop to one request at a
// time.
Task<void> CalibrationStore::refreshLoop(std::string roomOid) {
  auto self = shared_from_this();
  const auto generation = generation_;
  // Taken once at the start, so this loop stays tied to the source that the next reset cancels,
  // not to the fresh one put in its place.
  const auto stopped = refreshPause_.token();
  // The flag alone is not enough. If a loop of generation 0 waits for a frame while reset runs and
  // a new load clears the flag again, it would carry on beside the new loop; seeing generation 1
  // ends it.
  while (!refreshStopped_ && generation == generation_) {
    bool waited = false;
    if (!isPaused_.peek() && !isSubmitting_.peek() && services_.hasBroker && services_.hasBroker()) {
      auto refreshing = silentRefresh(roomOid);
      co_await std::move(refreshing);
      waited = true;
    }
    // A pass that waited for nothing (paused, submitting, no broker) gives the loop back for a while.
    if (!waited) {
      try {
        auto pause = base::async::delay(kIdlePass, stopped, scheduler_);
        co_await std::move(pause);
      } catch (const base::async::CancelledError&) {
        co_return;  // reset
      }
    }
  }
}

// The reference is good across the await because it names refreshLoop's own parameter, and that
// coroutine stays suspended until this one finishes. The loop's `self` likewise keeps the store
// alive here.
Task<void> CalibrationStore::silentRefresh(const std::string& roomOid) {
  if (isSubmitting_.peek() || isPaused_.peek()) co_return;
  const auto generation = generation_;
  // Taken before the request, so lastFetchDuration covers the round trip and the decoding.
  const auto startedAt = scheduler_.now();
  ImagePtr frame;
  try {
    auto asking = services_.preview(roomOid);
    const auto answer = co_await std::move(asking);
    frame = previewFrameOf(answer);
  } catch (const std::exception&) {
    co_return;  // the previous frame stays; the loop goes on
  }
  // Pause and submission are not tested again here: a frame already on its way when either begins
  // is still stored.
  if (refreshStopped_ || generation != generation_) co_return;
  base::rx::action("_CalibrationStore.silentRefresh", [&] { storeFrame(frame, startedAt); });
}

// Returns false with errorMessage_ set when sending fails. Once the server has accepted, the
// answer is true whatever becomes of the result picture.
Task<bool> CalibrationStore::submitCalibration(std::string roomOid) {
  auto self = shared_from_this();
  // Raised before the first await, so the refresh loop starts no new request from here on, and
  // messages from an earlier attempt vanish at once.
  base::rx::action("_CalibrationStore.submitCalibration", [&] {
    isSubmitting_.set(true);
    errorMessage_.set(std::nullopt);
    successMessage_.set(std::nullopt);
  });
  std::optional<std::string> failure;
  try {
    if (!services_.hasBroker || !services_.hasBroker())
      throw CalibrationFailure(ulvi::tr("calibration.error.no_broker"));
    // The body is built in full before the await, so points moved or removed while the request is
    // under way do not change what is sent.
    auto sending = services_.calibrate(roomOid, buildCalibrationRequest(points_.peek(), noBed_.peek()));
    const auto answer = co_await std::move(sending);
    if (!successful(answer.status))
      throw CalibrationFailure(ulvi::tr("calibration.error.submit") + ": " + answer.error.value_or("null"));
  } catch (const std::exception& e) {
    failure = ulvi::tr("calibration.error.submit") + ": " + failureText(e);
  }
  if (failure) {
    base::rx::action("_CalibrationStore.submitCalibration", [&] {
      errorMessage_.set(failure);
      isSubmitting_.set(false);
    });
    co_return false;
  }
  // Set before the result picture is requested, so the confirmation does not wait for that second
  // round trip.
  successMessage_.set(ulvi::tr("calibration.sent"));
  // The result picture, fetched while still submitting so that the loop does not compete with it.
  ImagePtr result;
  try {
    if (services_.hasBroker && services_.hasBroker()) {
      auto asking = services_.preview(roomOid);
      const auto answer = co_await std::move(asking);
      result = previewFrameOf(answer);
    }
  } catch (const std::exception&) {
  }
  base::rx::action("_CalibrationStore.submitCalibration", [&] {
    // Without a new picture the previous calibratedImage_ stays. Its catch above stays silent
    // because the calibration itself has already been accepted.
    if (result) calibratedImage_.set(result);
    isSubmitting_.set(false);
  });
  co_return true;
}

// `x` and `y` are stored as given, without clamping; a caller that wants them within 0..1 does
// that beforehand, as fractionAt can.
void CalibrationStore::addPoint(double x, double y) {
  base::rx::action("_CalibrationStore.addPoint", [&] {
    const auto type = selectedPointType_.peek();
    // Without a selected type a tap places nothing and shows no error.
    if (!type) return;
    if (*type == CalibrationPointType::anchor && anchorPoint()) {
      errorMessage_.set(ulvi::tr("calibration.error.one_anchor"));
      return;
    }
    // Counted before the new point is added, so numbering starts at 0 for each type: with two
    // floor IN points present, the next label ends in 2.
    const auto n = std::count_if(points_.peek().begin(), points_.peek().end(),
                                 [&](const PointPtr& p) { return p->type == *type; });
    points_.push_back(std::make_shared<CalibrationPoint>(
        CalibrationPoint{x, y, *type, pointTypeLabel(*type) + " " + std::to_string(n)}));
  });
}

void CalibrationStore::updatePointPosition(const PointPtr& point, double x, double y) {
  // A null point is ignored and leaves the revision alone, so a drag that hit nothing causes no
  // update.
  if (!point) return;
  base::rx::action("_CalibrationStore.updatePointPosition", [&] {
    point->x = x;
    point->y = y;
    // The coordinates are plain fields of a shared object, and writing them notifies nobody; this
    // bump is what tells observers to redraw.
    pointsRevision_.set(pointsRevision_.peek() + 1);
  });
}

void CalibrationStore::removePoint(const PointPtr& point) {
  base::rx::action("_CalibrationStore.removePoint", [&] { points_.remove(point); });
}

// Also drops the selection, so the next tap places nothing until a type is chosen again. The noBed
// flag, messages and pictures are kept.
void CalibrationStore::clearPoints() {
  base::rx::action("_CalibrationStore.clearPoints", [&] {
    points_.clear();
    selectedPointType_.set(std::nullopt);
  });
}

void CalibrationStore::setSelectedPointType(std::optional<CalibrationPointType> type) {
  base::rx::action("_CalibrationStore.setSelectedPointType", [&] { selectedPointType_.set(type); });
}

void CalibrationStore::toggleNoBed() {
  base::rx::action("_CalibrationStore.toggleNoBed", [&] {
    const bool on = !noBed_.peek();
    noBed_.set(on);
    // Switching the flag off ends here: bed points removed when it was switched on do not come
    // back and have to be placed anew.
    if (!on) return;
    points_.removeWhere([](const PointPtr& p) {
      return p->type == CalibrationPointType::bedIn || p->type == CalibrationPointType::bedOut;
    });
    // A bed type left selected would place bed points into a calibration that says there is no bed.
    const auto selected = selectedPointType_.peek();
    if (selected == CalibrationPointType::bedIn || selected == CalibrationPointType::bedOut)
      selectedPointType_.set(std::nullopt);
  });
}

// Takes effect at the loop's next pass. The loop itself keeps running and idles in kIdlePass steps
// until the flag is cleared.
void CalibrationStore::togglePause() {
  base::rx::action("_CalibrationStore.togglePause", [&] { isPaused_.set(!isPaused_.peek()); });
}

// Returns the store to a state from which loadPreviewImage can start afresh.
void CalibrationStore::reset() {
  base::rx::action("_CalibrationStore.reset", [&] {
    // Both marks are needed: the flag lets the next load start a loop, and the new generation
    // turns away loads and refreshes still waiting for an answer.
    refreshStopped_ = true;
    ++generation_;
    points_.clear();
    selectedPointType_.set(std::nullopt);
    noBed_.set(false);
    requestId_.reset();
    previewImage_.set(nullptr);
    calibratedImage_.set(nullptr);
    errorMessage_.set(std::nullopt);
    successMessage_.set(std::nullopt);
    isLoading_.set(false);
    isSubmitting_.set(false);
    isPaused_.set(false);
    lastFetchDuration_.set(std::nullopt);
    lastFrameAt_.set(std::nullopt);
  });
  // Last: the woken loop ends here and may drop what holds the store; a later load's loop gets a fresh source.
  std::exchange(refreshPause_, {}).cancel();
}

namespace {

std::string describeBytes(const ImagePtr& image) { return image ? std::to_string(image->size()) + " bytes" : "null"; }

std::string describePoints(const std::vector<PointPtr>& points) {
  std::ostringstream out;
  out << '[';
  for (std::size_t i = 0; i < points.size(); ++i)
    out << (i ? ", " : "") << points[i]->label << " (" << points[i]->x << ", " << points[i]->y << ')';
  out << ']';
  return out.str();
}

}  // namespace

// Reads the fields with peek and searches points and anchor itself, instead of going through the
// public accessors, which use get.
std::string CalibrationStore::toString() const {
  std::ostringstream out;
  out << std::boolalpha;
  // Works on an optional duration of any unit and prints its count unconverted; the " ms" holds
  // because lastFetchDuration_ is stored in Millis.
  const auto ms = [](const auto& d) { return d ? std::to_string(d->count()) + " ms" : std::string("null"); };
  const auto& points = points_.peek();
  const auto frameAt = lastFrameAt_.peek();
  const auto anchor = std::find_if(points.begin(), points.end(),
                                   [](const PointPtr& p) { return p->type == CalibrationPointType::anchor; });
  out << "isLoading: " << isLoading_.peek() << ",\n"
      << "isSubmitting: " << isSubmitting_.peek() << ",\n"
      << "errorMessage: " << errorMessage_.peek().value_or("null") << ",\n"
      << "successMessage: " << successMessage_.peek().value_or("null") << ",\n"
      << "previewImage: " << describeBytes(previewImage_.peek()) << ",\n"
      << "calibratedImage: " << describeBytes(calibratedImage_.peek()) << ",\n"
      << "points: " << describePoints(points) << ",\n"
      << "selectedPointType: "
      << (selectedPointType_.peek() ? pointTypeText(*selectedPointType_.peek()) : std::string("null")) << ",\n"
      << "noBed: " << noBed_.peek() << ",\n"
      << "requestId: " << (requestId_ ? std::to_string(*requestId_) : std::string("null")) << ",\n"
      << "imageType: " << imageType() << ",\n"
      << "isPaused: " << isPaused_.peek() << ",\n"
      << "lastFetchDuration: " << ms(lastFetchDuration_.peek()) << ",\n"
      << "lastFrameAt: "
      << (frameAt
              ? std::to_string(std::chrono::duration_cast<base::async::Millis>(frameAt->time_since_epoch()).count()) +
                    " ms"
              : std::string("null"))
      << ",\n";
  // The anchor is left out on purpose: it has its own line below and no entry in `names`.
  for (auto t : {CalibrationPointType::floorIn, CalibrationPointType::floorOut, CalibrationPointType::bedIn,
                 CalibrationPointType::bedOut}) {
    std::vector<PointPtr> of;
    for (const auto& p : points)
      if (p->type == t) of.push_back(p);
    // Indexed by the enumerator's value, floorIn 0 to bedOut 3, so the order here must follow
    // CalibrationPointType; reordering the enum alone would swap the printed names.
    static const char* const names[] = {"floorInPoints", "floorOutPoints", "bedInPoints", "bedOutPoints"};
    out << names[static_cast<int>(t)] << ": " << describePoints(of) << ",\n";
  }
  // The iterator is dereferenced only after the comparison with end(), and the single anchor is
  // wrapped in a one-element list to reuse describePoints.
  out << "anchorPoint: " << (anchor == points.end() ? std::string("null") : describePoints({*anchor})) << ",\n"
      << "canSubmit: " << canSubmit_.get();
  return out.str();
}

}  // namespace tevra::calibration
