// ObservableRoom: the optimistic marks and the actions it takes through the use cases.
#include <utility>

#include "base/json/json.h"
#include "base/rx/batch.h"
#include "ulvi_common/core/models/interfaces/get_preview_use_case_interface.h"
#include "ulvi_common/core/models/interfaces/update_detection_settings_use_case_interface.h"
#include "ulvi_common/core/models/interfaces/update_follow_up_enabled_use_case_interface.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/core/models/observables/observable_room_parts.h"
#include "ulvi_common/di/locator/service_locator.h"

namespace ulvi {

using namespace room_parts;

// Defined where Marks is complete: the header only declares it, and deleting an incomplete type
// would not run its destructor.
void ObservableRoom::MarksDeleter::operator()(Marks* marks) const { delete marks; }

// While no marks exist, a reader depends on marksMade_ and is told when they appear. Once they
// exist, the reader depends on the single cell it reads from the result, so a change to one mark
// does not touch readers of another.
const ObservableRoom::Marks* ObservableRoom::marks() const {
  if (!marks_) marksMade_.reportObserved();
  return marks_.get();
}

// Made inside the action that sets the first mark, so its readers hear of it with the mark.
ObservableRoom::Marks& ObservableRoom::makeMarks() {
  if (!marks_) {
    // Stored before the change is reported, so a reader that runs again finds the marks and
    // subscribes to its cell.
    marks_.reset(new Marks());
    marksMade_.reportChanged();
  }
  return *marks_;
}

// False when no mark was ever set; asking does not create the marks.
bool ObservableRoom::alertHandledOptimistically() const {
  const auto* m = marks();
  return m && m->alertHandled.get();
}

void ObservableRoom::markAlertHandledOptimistically() {
  base::rx::action(nameOf("markAlertHandledOptimistically"), [&] { makeMarks().alertHandled.set(true); });
  // The action above has already made the marks, so marks_ can be used directly here and in the
  // callback. This mark lapses to false, whereas those set through setMark lapse to an absent
  // value.
  marks_->alertHandledTimer = base::async::Scheduler::current().after(kMarkLifetime, [this] {
    base::rx::action(nameOf("markAlertHandledOptimistically"), [&] { marks_->alertHandled.set(false); });
  });
}

// Cancels the pending lapse along with the mark. A room without marks stays without them, since
// clearing never calls makeMarks.
void ObservableRoom::clearAlertHandledOptimistically() {
  if (marks_) marks_->alertHandledTimer.cancel();
  base::rx::action(nameOf("clearAlertHandledOptimistically"), [&] {
    if (marks_) marks_->alertHandled.set(false);
  });
}

// Shared by the snooze and detection marks; the two member pointers must name a mark and its own
// timer. The timer callback keeps `action` as a bare pointer, so it must outlive the mark's
// lifetime; callers pass string literals.
void ObservableRoom::setMark(Mark Marks::*mark, base::async::TimerHandle Marks::*timer, bool value,
                             const char* action) {
  base::rx::action(nameOf(action), [&] { (makeMarks().*mark).set(value); });
  // Replacing the handle cancels the previous mark's timer: each mark lives its own full lifetime.
  Mark& held = marks_.get()->*mark;
  // A mark set at 0 s and again at 10 s lapses at 35 s, not 25 s. It lapses to nullopt because
  // false is itself a mark, meaning "shown as off". The reference to the cell stays valid as the
  // marks are made once and never replaced.
  marks_.get()->*timer = base::async::Scheduler::current().after(
      kMarkLifetime, [&held, action] { base::rx::action(nameOf(action), [&] { held.set(std::nullopt); }); });
}

void ObservableRoom::markSnoozedOptimistically(bool snoozed) {
  setMark(&Marks::snoozed, &Marks::snoozedTimer, snoozed, "markSnoozedOptimistically");
}

void ObservableRoom::markDetectionEnabledOptimistically(AlertType type, bool enabled) {
  constexpr const char* name = "markDetectionEnabledOptimistically";
  if (type == AlertType::bedExit) return setMark(&Marks::bedExit, &Marks::bedExitTimer, enabled, name);
  if (type == AlertType::longTermMissing) return setMark(&Marks::ltm, &Marks::ltmTimer, enabled, name);
  if (type == AlertType::noBedReturn) return setMark(&Marks::nbr, &Marks::nbrTimer, enabled, name);
}

// ---- actions through the use cases ----

namespace {
template <class T>
std::shared_ptr<T> useCase() {
  return di::ServiceLocator::current().get<T>();
}
}  // namespace

// Unlike updateDetection, this asks for no instance URL and hands the use case's error text back
// to the caller.
base::async::Task<base::json::Json> ObservableRoom::updateEnabled(bool enable) {
  // The type is never absent here; a room without records still asks (its type reads unknown).
  if (!roomOid()) {
    co_return base::json::Json{{"success", false}, {"error", "Room OID or API instance type is null"}};
  }
  // Named locals: g++ 12 mishandles owning temporaries inside a co_await expression.
  auto uc = useCase<UpdateDetectionSettingsUseCaseInterface>();
  UpdateDetectionSettingsParams params{.room = weak_from_this(), .alertType = AlertType::fall, .enable = enable};
  auto result = co_await uc->execute(std::move(params));
  base::json::Json out = base::json::Json::object();
  out["success"] = result.success;
  // The "error" key is present in either case, as null when the use case reports no error.
  out["error"] = result.error ? base::json::Json(*result.error) : base::json::Json(nullptr);
  out["isEnabled"] = result.isEnabled;
  co_return out;
}

// Common path of the three schedulable detections. A missing identifier or URL gives false without
// a request, and a failed request also gives false, its error text dropped.
base::async::Task<bool> ObservableRoom::updateDetection(AlertType type, bool enable) {
  if (!roomOid() || !apiInstanceUrl()) co_return false;
  auto uc = useCase<UpdateDetectionSettingsUseCaseInterface>();
  // The request holds the room weakly, so it does not keep it alive. Nothing after the await reads
  // a member.
  UpdateDetectionSettingsParams params{.room = weak_from_this(), .alertType = type, .enable = enable};
  auto result = co_await uc->execute(std::move(params));
  co_return result.success;
}

base::async::Task<bool> ObservableRoom::updateBedExitEnabled(bool enable) {
  const bool done = co_await updateDetection(AlertType::bedExit, enable);
  co_return done;
}
base::async::Task<bool> ObservableRoom::updateLTMEnabled(bool enable) {
  const bool done = co_await updateDetection(AlertType::longTermMissing, enable);
  co_return done;
}
base::async::Task<bool> ObservableRoom::updateNoBedReturnEnabled(bool enable) {
  const bool done = co_await updateDetection(AlertType::noBedReturn, enable);
  co_return done;
}

std::weak_ptr<SourceMap<RoomSource>> ObservableRoom::sourceMapRef() {
  // Shares the room's ownership, so the map lives exactly as long as the room.
  auto self = weak_from_this().lock();
  // Empty when no shared pointer owns the room, or its last owner is already gone.
  if (!self) return {};
  // The aliasing constructor points at the map but counts the room: whoever locks the returned
  // weak pointer keeps the whole room alive, not just the map.
  return std::shared_ptr<SourceMap<RoomSource>>(self, &self->records_->sourceRooms);
}

// The identifiers are copied into locals first, so the values checked are the ones sent. From
// getBest only the key is taken, not the record pointer, which a change of the map during the
// request would invalidate.
base::async::Task<bool> ObservableRoom::updateFollowupEnabled(bool enabled) {
  auto oid = roomOid();
  auto url = apiInstanceUrl();
  if (!oid || !url) co_return false;
  UpdateFollowUpEnabledParams params{.roomOid = *oid,
                                     .apiType = apiInstanceType(),
                                     .cache = sourceMapRef(),
                                     .cacheKey = getBest().key.value_or(""),
                                     .apiInstanceUrl = *url,
                                     .enabled = enabled};
  auto uc = useCase<UpdateFollowUpEnabledUseCaseInterface>();
  const bool done = co_await uc->execute(std::move(params));
  co_return done;
}

base::async::Task<bool> ObservableRoom::enableFollowUp() {
  const bool done = co_await updateFollowupEnabled(true);
  co_return done;
}
base::async::Task<bool> ObservableRoom::disableFollowUp() {
  const bool done = co_await updateFollowupEnabled(false);
  co_return done;
}
// The direction is fixed by the value read before the request: if follow-up reads enabled, false
// is sent. The result tells whether the update succeeded, not the new state.
base::async::Task<bool> ObservableRoom::toggleFollowUp() {
  bool done = false;
  if (followup_enabled()) {
    done = co_await disableFollowUp();
  } else {
    done = co_await enableFollowUp();
  }
  co_return done;
}

// An absent result can mean a missing identifier or URL, in which case no request is made, or that
// the use case returned no preview.
base::async::Task<std::optional<std::string>> ObservableRoom::getPreview() {
  auto oid = roomOid();
  auto url = apiInstanceUrl();
  if (!oid || !url) co_return std::nullopt;
  auto uc = useCase<GetPreviewUseCaseInterface>();
  GetPreviewParams params{
      .roomOid = *oid, .apiType = apiInstanceType(), .sourceDTO = sourceMapRef(), .apiInstanceUrl = *url};
  auto preview = co_await uc->execute(std::move(params));
  co_return preview;
}

}  // namespace ulvi
