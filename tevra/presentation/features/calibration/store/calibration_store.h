#pragma once

// CalibrationStore: the state of one calibration dialog. The points an installer places on the sensor's live
// picture (fractions of the image view), the picture kept fresh by fetching frames from the broker's core
// server back to back (at most one request in flight; a pause or a submission holds the loop), the calibration
// sent to the server, and one more frame fetched as the result. It lives as long as its dialog, which owns it
// through a shared pointer that running tasks hold: `reset` stops the loop, and what arrives later is dropped.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/cancellation.h"
#include "base/async/scheduler.h"
#include "base/async/task.h"
#include "base/rx/computed.h"
#include "base/rx/observable.h"
#include "base/rx/observable_list.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/calibration.h"

namespace tevra::calibration {

enum class CalibrationPointType { floorIn, floorOut, bedIn, bedOut, anchor };

inline constexpr CalibrationPointType kCalibrationPointTypes[] = {
    CalibrationPointType::floorIn, CalibrationPointType::floorOut, CalibrationPointType::bedIn,
    CalibrationPointType::bedOut, CalibrationPointType::anchor};

// The type's name in the interface language ("Floor IN", "Floor OUT", "Bed IN", "Bed OUT", "Anchor" in English).
std::string pointTypeLabel(CalibrationPointType type);
// Fully opaque ARGB.
std::uint32_t pointTypeColour(CalibrationPointType type);
// "CalibrationPointType.floorIn", ...
std::string pointTypeText(CalibrationPointType type);

// One placed point; `x` and `y` change in place when it is dragged.
struct CalibrationPoint {
  double x = 0;
  double y = 0;
  CalibrationPointType type = CalibrationPointType::floorIn;
  std::string label;
};
using PointPtr = std::shared_ptr<CalibrationPoint>;
using Bytes = std::vector<std::uint8_t>;
// A frame's encoded bytes; a new frame is a new object, so views key their decoding by identity.
using ImagePtr = std::shared_ptr<const Bytes>;

// One answer of the broker: its status, raw body text and error body (none when it gave none).
struct BrokerAnswer {
  int status = 0;
  std::string body;
  std::optional<std::string> error;
};

struct CalibrationServices {
  // None: no broker client. A thrown exception is a transport failure.
  std::function<bool()> hasBroker;
  std::function<base::async::Task<BrokerAnswer>(std::string roomOid)> preview;
  std::function<base::async::Task<BrokerAnswer>(std::string roomOid, ulvicore::PostCalibrationRequest body)> calibrate;
  // PUT /admin/entities/enriched/rooms/{oid} with the room's environment type.
  std::function<base::async::Task<BrokerAnswer>(std::string roomOid, std::string environment)> setEnvironment;
  base::async::Scheduler* scheduler = nullptr;  // none: Scheduler::current()
  // KarvoApiService.broker of the locator: POST /room/{oid}/sync-preview and /room/{oid}/calibrate, PUT
  // /admin/entities/enriched/rooms/{oid}.
  static CalibrationServices fromLocator();
};

// The request body of the points: the first floor IN and bed IN points also as `floor` and `bed`; an area
// without points is left out; `no_bed` always.
ulvicore::PostCalibrationRequest buildCalibrationRequest(const std::vector<PointPtr>& points, bool noBed);

// The frame of a preview answer: status 200–299, a non-empty JSON object body whose data.binary is standard
// Base64 text of at most `maxTextBytes`; throws std::runtime_error with the reason otherwise.
ImagePtr previewFrameOf(const BrokerAnswer& answer, std::size_t maxTextBytes = 8u * 1024 * 1024);

// The text form a dialog shows of a failure ("Exception: " and the message for the store's own).
std::string calibrationFailureText(const std::exception& e);

class CalibrationStore : public std::enable_shared_from_this<CalibrationStore> {
 public:
  static std::shared_ptr<CalibrationStore> create(CalibrationServices services = CalibrationServices::fromLocator());

  bool isLoading() const { return isLoading_.get(); }
  bool isSubmitting() const { return isSubmitting_.get(); }
  std::optional<std::string> errorMessage() const { return errorMessage_.get(); }
  std::optional<std::string> successMessage() const { return successMessage_.get(); }
  ImagePtr previewImage() const { return previewImage_.get(); }
  ImagePtr calibratedImage() const { return calibratedImage_.get(); }
  const base::rx::ObservableList<PointPtr>& points() const { return points_; }
  // Bumped on every move of a point (the list itself does not change then).
  std::uint64_t pointsRevision() const { return pointsRevision_.get(); }
  std::optional<CalibrationPointType> selectedPointType() const { return selectedPointType_.get(); }
  bool noBed() const { return noBed_.get(); }
  bool isPaused() const { return isPaused_.get(); }
  std::optional<base::async::Millis> lastFetchDuration() const { return lastFetchDuration_.get(); }
  // The scheduler's time of the latest frame.
  std::optional<base::async::TimePoint> lastFrameAt() const { return lastFrameAt_.get(); }

  std::vector<PointPtr> pointsOf(CalibrationPointType type) const;
  PointPtr anchorPoint() const;
  bool canSubmit() const { return canSubmit_.get(); }
  // Never set here and never sent; `reset` clears it.
  std::optional<int> requestId() const { return requestId_; }
  // The preview's image type; fixed and not sent.
  static constexpr int imageType() { return 14; }
  // For debugging: each value as "name: value", joined by ",\n", in declaration order, then the computed ones.
  std::string toString() const;

  // The first frame, then the refresh loop (started once; a later successful load while it runs starts none).
  base::async::Task<void> loadPreviewImage(std::string roomOid);
  // True when the server accepted the calibration.
  base::async::Task<bool> submitCalibration(std::string roomOid);
  const CalibrationServices& services() const { return services_; }
  // The clock of lastFrameAt.
  base::async::Scheduler& scheduler() const { return scheduler_; }
  void addPoint(double x, double y);
  void updatePointPosition(const PointPtr& point, double x, double y);
  void removePoint(const PointPtr& point);
  void clearPoints();
  void setSelectedPointType(std::optional<CalibrationPointType> type);
  void toggleNoBed();
  void togglePause();
  void reset();

 private:
  explicit CalibrationStore(CalibrationServices services);
  base::async::Task<void> refreshLoop(std::string roomOid);
  base::async::Task<void> silentRefresh(const std::string& roomOid);
  void storeFrame(ImagePtr frame, base::async::TimePoint startedAt);

  CalibrationServices services_;
  base::async::Scheduler& scheduler_;
  bool refreshStopped_ = true;
  std::uint64_t generation_ = 0;
  // Cancelled by reset: wakes a loop idling in its pause, so that it lets go of the store at once instead of at
  // the next pass (which never comes once the scheduler is gone).
  base::async::CancellationSource refreshPause_;
  std::optional<int> requestId_;  // bumped by reset: a loop or answer of an older generation is dropped

  base::rx::Observable<bool> isLoading_{false, "_CalibrationStore.isLoading"};
  base::rx::Observable<bool> isSubmitting_{false, "_CalibrationStore.isSubmitting"};
  base::rx::Observable<std::optional<std::string>> errorMessage_{std::nullopt, "_CalibrationStore.errorMessage"};
  base::rx::Observable<std::optional<std::string>> successMessage_{std::nullopt, "_CalibrationStore.successMessage"};
  base::rx::Observable<ImagePtr> previewImage_{nullptr, "_CalibrationStore.previewImage"};
  base::rx::Observable<ImagePtr> calibratedImage_{nullptr, "_CalibrationStore.calibratedImage"};
  base::rx::ObservableList<PointPtr> points_{"_CalibrationStore.points"};
  base::rx::Observable<std::uint64_t> pointsRevision_{0, "_CalibrationStore.pointsRevision"};
  base::rx::Observable<std::optional<CalibrationPointType>> selectedPointType_{std::nullopt,
                                                                               "_CalibrationStore.selectedPointType"};
  base::rx::Observable<bool> noBed_{false, "_CalibrationStore.noBed"};
  base::rx::Observable<bool> isPaused_{false, "_CalibrationStore.isPaused"};
  base::rx::Observable<std::optional<base::async::Millis>> lastFetchDuration_{std::nullopt,
                                                                              "_CalibrationStore.lastFetchDuration"};
  base::rx::Observable<std::optional<base::async::TimePoint>> lastFrameAt_{std::nullopt,
                                                                           "_CalibrationStore.lastFrameAt"};
  base::rx::Computed<bool> canSubmit_;
};

}  // namespace tevra::calibration
