// FleetStore: construction and its collaborators' defaults, the plain flag actions, clearing, the minute
// clock, the session listeners and the inactivity stream.
#include "ulvi_common/domain/store/fleet/fleet_store.h"

#include <cstdint>
#include <utility>

#include "base/rx/batch.h"
#include "base/rx/reaction.h"
#include "base/sys/clock.h"
#include "ulvi_common/core/models/observables/model_time.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/fleet/interfaces/fleet_session_interface.h"
#include "ulvi_common/services/user_access_rights_service.h"
#include "ulvi_common/utils/karvo_app.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi {

// ---- construction ----

FleetStore::FleetStore(FleetStoreServices services)
    : services_(std::move(services)),
      scheduler_(services_.scheduler ? *services_.scheduler : base::async::Scheduler::current()),
      currentMinute_(localNow(), "_FleetStore.currentMinute"),
      currentOrganization_([this] { return currentOrganizationCell_.get(); }, "_FleetStore.currentOrganization"),
      allRooms_([this] { return computeAllRooms(); }, "_FleetStore.allRooms"),
      roomsGrouped_([this] { return groupRooms(allRooms_.get()); }, "_FleetStore.roomsGroupedByRoomset"),
      allRoomsSorted_(
          [this] {
            // The groups are joined end to end, so the flat list keeps the order of roomsGrouped_:
            // groups {A: 1, 2} and {B: 3} give 1, 2, 3. A change to the grouping order therefore
            // changes both views alike.
            std::vector<RoomPtr> out;
            for (const auto& g : roomsGrouped_.get()) out.insert(out.end(), g.rooms.begin(), g.rooms.end());
            return out;
          },
          "_FleetStore.allRoomsSorted"),
      inactivityChanges_(scheduler_) {
  // Both defaults must be in place before the setup calls below, because the kiosk-only listener
  // calls isLinuxKiosk without checking that it is set.
  if (!services_.isLinuxKiosk) services_.isLinuxKiosk = [] { return KarvoApp::isLinuxKiosk(); };
  if (!services_.filterAccessibleRoomsets) {
    services_.filterAccessibleRoomsets = [](const std::vector<RoomsetPtr>& list, const User& u) {
      return UserAccessRightsService::filterAccessibleRoomsets(list, u.oid(), u.organizationLabel(), u.rights(),
                                                               u.role(), u.username());
    };
  }
  _setupUserStoreListener();
  _setupOrganizationApiChangeListener();
  _setupRoomsetsObserver();
  _initializeKioskConfigWatcher();
  _startCurrentMinuteTimer();
}

FleetStore::~FleetStore() = default;

std::shared_ptr<User> FleetStore::sessionUser() const {
  // Without a session service the result is null, the same answer as when nobody is logged in, so
  // callers need just one check.
  return services_.session ? services_.session->user() : nullptr;
}

std::shared_ptr<User> FleetStore::sessionKioskUser() const {
  return services_.session ? services_.session->kioskUser() : nullptr;
}

// ---- plain actions ----

void FleetStore::setSp_loading(bool value) {
  base::rx::action("_FleetStore.setSp_loading", [&] { sp_loading_.set(value); });
}

void FleetStore::setCurrentRoom(RoomPtr room) {
  // The lambda moves from the parameter by reference, which relies on the action running it before
  // this method returns.
  base::rx::action("_FleetStore.setCurrentRoom", [&] { currentRoom_.set(std::move(room)); });
}

void FleetStore::markAsNewLogin() {
  base::rx::action("_FleetStore.markAsNewLogin", [&] { isNewLogin_.set(true); });
}

void FleetStore::clearNewLoginFlag() {
  base::rx::action("_FleetStore.clearNewLoginFlag", [&] { isNewLogin_.set(false); });
}

// Switching the mode changes nothing but the flag. The current organization is only peeked at, to
// decide whether the second log line is written.
void FleetStore::setUlvicorePreviewMode(bool enabled) {
  base::rx::action("_FleetStore.setUlvicorePreviewMode", [&] {
    logger().user(std::string("FleetStore: ULVICore Preview Mode ") + (enabled ? "ENABLED" : "DISABLED"));
    ulvicorePreviewModeEnabled_.set(enabled);
    if (!enabled && currentOrganizationCell_.peek())
      logger().user("FleetStore: Preview mode disabled, current organization will reflect real state");
  });
}

// Goes further than deleteAll, which leaves the summaries, the selection cache, the new-login flag
// and the minute clock as they are.
void FleetStore::clearStore() {
  base::rx::action("_FleetStore.clearStore", [&] {
    organizationList_.clear();
    summaries_.clear();
    currentOrganizationCell_.set(nullptr);
    currentRoomset_.set(nullptr);
    currentRoom_.set(nullptr);
    selectedRoomsets_.clear();
    hasExplicitRoomsetSelection_.set(false);
    roomsetSelectionCache_.reset();
    suppressSingleRoomsetReselect_ = false;
    initialized_.set(false);
    isNewLogin_.set(false);
    _stopCurrentMinuteTimer();
  });
}

// The login listener calls this when neither a user nor the kiosk is logged in. The minute clock
// keeps running, so currentMinute stays up to date for the next login.
void FleetStore::deleteAll() {
  base::rx::action("_FleetStore.deleteAll", [&] {
    organizationList_.clear();
    organizationList_.replaceAll({});
    currentOrganizationCell_.set(nullptr);
    currentRoomset_.set(nullptr);
    currentRoom_.set(nullptr);
    selectedRoomsets_.clear();
    hasExplicitRoomsetSelection_.set(false);
    initialized_.set(false);
  });
}

// ---- minute clock ----

void FleetStore::_startCurrentMinuteTimer() {
  const int s = base::sys::localTimeOfDay(base::sys::Clock::current().now()).second;
  // The wait is what is left of the running minute: at second 45 it is 15 s, at second 59 it is 1
  // s, and at second 0 a whole 60 s, so the first update does not fire at once.
  const int wait = 60 - s;
  // The callback holds this token weakly and tests it before touching any member, since alive_
  // goes away with the store. It is copied to a local because reading the member through `this`
  // would already need a living store.
  std::weak_ptr<Alive> alive = alive_;
  firstMinuteDelay_ = scheduler_.after(std::chrono::seconds(wait), [this, alive] {
    if (alive.expired()) return;
    _updateCurrentMinute();
    // The repeating timer starts inside the one-shot, which keeps its ticks near full minutes. The
    // direct update before it covers the first minute, as the repeating timer first fires 60 s
    // later.
    minuteTimer_ = scheduler_.every(std::chrono::seconds(60), [this] { _updateCurrentMinute(); });
  });
  logger().syncer("✅ FleetStore: Current minute timer started (first update in " + std::to_string(wait) + "s)");
}

void FleetStore::_stopCurrentMinuteTimer() {
  // The first-minute one-shot too: left pending, it would start the 60 s clock again after a clear.
  firstMinuteDelay_.cancel();
  minuteTimer_.cancel();
  minuteTimer_ = base::async::TimerHandle();
  logger().syncer("🛑 FleetStore: Current minute timer stopped");
}

void FleetStore::_updateCurrentMinute() {
  base::rx::action("_FleetStore._updateCurrentMinute", [&] { currentMinute_.set(localNow()); });
}

// ---- listeners ----

void FleetStore::_setupUserStoreListener() {
  if (!services_.session) return;
  // The reactions capture a raw pointer. services_ owns the session and is declared before the
  // listener members, so it is destroyed after them.
  auto* session = services_.session.get();
  loginListener_ =
      base::rx::reaction([session] { return session->isLoggedIn(); },
                         [this, session](bool loggedIn) {
                           // The tracked expression reads just the user login; the kiosk login is
                           // looked up when that value changes. A user who logs out while the
                           // kiosk account stays logged in therefore keeps the organizations.
                           if (!loggedIn && !session->isKioskLoggedIn()) {
                             logger().syncer("FleetStore: No user or kiosk logged in, clearing all organizations");
                             deleteAll();
                           }
                         },
                         {.name = "_FleetStore.userStoreLoginListener"});

  struct KioskState {
    bool kioskLoggedIn;
    std::shared_ptr<User> kioskUser;
    std::optional<std::int64_t> role;
  };
  // KioskState has no equality operator, and neverEqual lets the effect run whenever a tracked
  // session value changes, even if the new state looks the same as the last one.
  kioskOnlyListener_ = base::rx::reaction(
      [session] {
        auto u = session->user();
        return KioskState{session->isKioskLoggedIn(), session->kioskUser(), u ? u->role() : std::nullopt};
      },
      [this](const KioskState& s) {
        // A missing role and role 0 both count as no regular user. With the kiosk logged in, no
        // user gives no role and passes, while a user with role 3 stops here. The platform check
        // comes last, so it is asked only when the session state already fits.
        if (s.kioskLoggedIn && s.kioskUser && (!s.role || *s.role == 0) && services_.isLinuxKiosk()) {
          logger().syncer("🔄 FleetStore: Kiosk-only mode detected, reloading visibleRooms from JSON");
          // The reload is a task that the effect cannot wait for, so it is detached and goes on
          // after the effect returns.
          _reloadKioskConfigFromJson().detach();
        }
      },
      {.equals = base::rx::neverEqual, .name = "_FleetStore.kioskOnlyListener"});
}

// ---- inactivity stream ----

void FleetStore::notifyInactivityConfigChanged() {
  // Nothing is sent once the stream is closed. The event carries no data, so a listener learns
  // only that the configuration changed and has to read the new values itself.
  if (!inactivityChanges_.isClosed()) inactivityChanges_.add(std::monostate{});
}

}  // namespace ulvi
