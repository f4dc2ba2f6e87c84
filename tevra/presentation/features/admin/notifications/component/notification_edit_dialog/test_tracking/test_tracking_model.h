#pragma once

// TestTrackingModel: follows one test notification on the broker until it ends, for the tracking dialog, which
// only draws it. It polls GET "/notifications/<id>/status" every 2 s (the identifier one percent-encoded path
// segment, the user's JWT for the broker when there is one, never logged) and keeps a clock ticking every 1 s,
// both on the injected Scheduler. Each answer gives the status code, the call statuses seen so far and the
// events of the latest answer; a final code (2, 42, 100 success; 43, 50, 60 failure) stops the polling and the
// stopwatch. Unlike a plain timer-driven poll, no request starts while one is under way, and an answer that
// arrives after a final status changes nothing (a late "in progress" would otherwise undo the end).
//
// Loop thread only.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/async/cancellation.h"
#include "base/async/scheduler.h"
#include "base/async/task.h"
#include "base/json/json.h"
#include "base/rx/computed.h"
#include "base/rx/observable.h"
#include "ulvi_common/domain/usecase/notificationChannel/notification_channel_services.h"

namespace tevra::admin::notifications {

// One line of the timeline. `labelKey` is a translation key; when it is empty `label` is shown as it is (a call
// status without a key). `detail`, when set, follows the label after ": " (the error message).
struct TrackingStep {
  std::string labelKey;
  std::string label;
  std::optional<std::string> detail;
  bool completed = false;
  bool error = false;
  bool active = false;
  friend bool operator==(const TrackingStep&, const TrackingStep&) = default;
};

class TestTrackingModel {
 public:
  static constexpr base::async::Millis kPollPeriod{2000};
  static constexpr base::async::Millis kClockPeriod{1000};
  static constexpr int kInitialStatus = 4;
  // How much of an unreadable payload the error step shows, in characters.
  static constexpr long kPayloadCut = 200;

  // `services`: empty members are the service locator's (broker client and URL, the user JWT, a plain client).
  TestTrackingModel(std::string notificationId, ulvi::usecase::NotificationChannelServices services,
                    base::async::Scheduler& scheduler);
  ~TestTrackingModel();
  TestTrackingModel(const TestTrackingModel&) = delete;
  TestTrackingModel& operator=(const TestTrackingModel&) = delete;

  // Starts the stopwatch, both timers and a first poll at once. Once only.
  void start();
  // Cancels both timers and the request under way and stops the stopwatch (closing the dialog). Idempotent.
  void stop();

  // ---- state (tracked reads) ----
  const std::string& notificationId() const { return notificationId_; }
  int statusCode() const { return statusCode_.get(); }
  bool finished() const { return finished_.get(); }
  const std::optional<std::string>& errorMessage() const { return errorMessage_.get(); }
  const std::vector<std::string>& callStatuses() const { return callStatuses_.get(); }
  const std::vector<base::json::Json>& rawEvents() const { return rawEvents_.get(); }
  const std::string& elapsedText() const { return elapsedText_.get(); }
  bool detailsExpanded() const { return detailsExpanded_.get(); }
  void toggleDetails();
  // The details row shows: a failure code with events.
  bool showsDetails() const;
  // Requests sent so far (one at a time).
  int pollCount() const { return pollCount_; }
  bool pollInFlight() const { return inFlight_; }

  std::vector<TrackingStep> _buildSteps() const;
  std::string _formatRawEvents() const;

  // What a poll does with a 2xx answer's body. False when nothing was applied: an answer after a final status,
  // a body that is no object, or one that cannot be read (logged "[TEST_TRACKING] Parse error: ").
  bool _parseStatusResponse(std::string_view body);

  // "42s" under a minute, else "2m 5s".
  static std::string _formatElapsed(std::chrono::milliseconds elapsed);
  // The translation key of a call status (matched lower-cased); none for another status.
  static std::optional<std::string> _callStatusToTranslationKey(std::string_view callStatus);
  static bool isFinalStatus(int code);
  static bool isSuccessStatus(int code);
  static bool isFailureStatus(int code);

 private:
  base::async::Task<void> _pollStatus();
  void tickClock();
  void finish();
  std::chrono::milliseconds elapsed() const;

  std::string notificationId_;
  ulvi::usecase::NotificationChannelServices services_;
  base::async::Scheduler& scheduler_;

  base::rx::Observable<int> statusCode_{kInitialStatus, "_NotificationTestTrackingDialogState.statusCode"};
  base::rx::Observable<bool> finished_{false, "_NotificationTestTrackingDialogState.finished"};
  base::rx::Observable<std::optional<std::string>> errorMessage_{std::nullopt,
                                                                 "_NotificationTestTrackingDialogState.errorMessage"};
  base::rx::Observable<std::vector<std::string>> callStatuses_{{}, "_NotificationTestTrackingDialogState.callStatuses"};
  base::rx::Observable<std::vector<base::json::Json>> rawEvents_{
      {}, "_NotificationTestTrackingDialogState.rawEvents", base::rx::Notify::Always};
  base::rx::Observable<std::string> elapsedText_{"0s", "_NotificationTestTrackingDialogState.elapsedText"};
  base::rx::Observable<bool> detailsExpanded_{false, "_NotificationTestTrackingDialogState.detailsExpanded"};

  bool started_ = false;
  bool stopped_ = false;
  bool inFlight_ = false;
  int pollCount_ = 0;
  base::async::TimePoint startedAt_{};
  std::optional<base::async::TimePoint> stoppedAt_;
  base::async::TimerHandle pollTimer_;
  base::async::TimerHandle clockTimer_;
  base::async::CancellationSource cancel_;
  // Polls under way hold a weak copy: an answer that comes after the model went touches nothing.
  std::shared_ptr<bool> life_ = std::make_shared<bool>(true);
};

}  // namespace tevra::admin::notifications
