#include "tevra/presentation/features/kiosk/kiosk/view/kiosk_view_model.h"

#include <algorithm>
#include <exception>

#include "base/async/coalesced_timer.h"
#include "base/rx/batch.h"
#include "base/rx/reaction.h"

namespace tevra::kiosk {
namespace {

const char* flag(bool v) { return v ? "true" : "false"; }

// Started and never awaited: a failure only ends that call (the page keeps what the stores hold).
base::async::Task<void> quietly(std::function<base::async::Task<void>()> call, std::function<void(std::string)> log,
                                std::string what) {
  if (!call) co_return;
  try {
    co_await call();
  } catch (const std::exception& e) {
    if (log && !what.empty()) log(what + ": " + e.what());
  } catch (...) {
    if (log && !what.empty()) log(what);
  }
}

}  // namespace

KioskViewModel::KioskViewModel(KioskViewFacts facts, KioskViewActions actions, base::async::Scheduler& scheduler)
    : facts_(std::move(facts)),
      actions_(std::move(actions)),
      scheduler_(scheduler),
      // The grid wins as soon as a group exists, also while a poll runs.
      body_(
          [this] {
            if (facts_.groupCount() > 0) return KioskBody::grid;
            if (loading()) return KioskBody::spinner;
            return graceElapsed_.get() ? KioskBody::empty : KioskBody::spinner;
          },
          "KioskView.body"),
      phase_(
          [this]() -> std::string {
            if (loading()) return "spinner-loading";
            if (facts_.groupCount() > 0) return "grid";
            return graceElapsed_.get() ? "empty-state" : "spinner-grace";
          },
          "KioskView.renderPhase") {}

KioskViewModel::~KioskViewModel() {
  *alive_ = false;
  stop();
}

bool KioskViewModel::loading() const { return facts_.polling() || !facts_.initialized(); }

void KioskViewModel::start() {
  if (started_) return;
  started_ = true;
  if (actions_.startAlertMonitor) actions_.startAlertMonitor();
  quietly(actions_.fetchMessages, {}, {}).detach();
  messages_ = base::async::everyCoalesced(scheduler_, kMessagesRefresh,
                                          [this] { quietly(actions_.fetchMessages, {}, {}).detach(); });
  armGrace();
  // Each time the fleet becomes loaded, the grace starts again: a fleet loaded with no room to show keeps the
  // spinner a while before the page admits it.
  initializedReaction_ = base::rx::reaction([this] { return facts_.initialized(); },
                                            [this](bool loaded) {
                                              if (loaded) armGrace();
                                            },
                                            {.name = "KioskView.initialized"});
  // The phase is logged when it changes only, not on every rebuild.
  phaseLog_ = base::rx::reaction(
      [this] { return std::make_tuple(phase_.get(), facts_.polling(), facts_.initialized(), facts_.groupCount()); },
      [this](const std::tuple<std::string, bool, bool, std::size_t>& v) {
        const auto& [phase, polling, initialized, groups] = v;
        if (lastPhase_ == phase) return;
        lastPhase_ = phase;
        if (actions_.logPerf)
          actions_.logPerf("🕳️ PERF: kiosk render phase → " + phase + " (sp_loading=" + flag(polling) +
                           ", initialized=" + flag(initialized) + ", roomGroups=" + std::to_string(groups) + ")");
      },
      {.fireImmediately = true, .name = "KioskView.phaseLog"});
}

void KioskViewModel::afterFirstFrame() {
  if (!started_ || stopped_) return;
  quietly(actions_.restoreFloatingWindows, {}, {}).detach();
}

void KioskViewModel::stop() {
  if (!started_ || stopped_) return;
  stopped_ = true;
  messages_.cancel();
  grace_.cancel();
  initializedReaction_.dispose();
  phaseLog_.dispose();
  // Also stops the sound.
  if (actions_.stopAlertMonitor) actions_.stopAlertMonitor();
  if (actions_.closeFloatingWindows) actions_.closeFloatingWindows();
}

void KioskViewModel::armGrace() {
  grace_.cancel();
  base::rx::action("KioskView.armGrace", [this] { graceElapsed_.set(false); });
  if (stopped_) return;
  grace_ = scheduler_.after(kEmptyStateGrace, [this, alive = std::weak_ptr<bool>(alive_)] {
    if (alive.expired() || stopped_) return;
    base::rx::action("KioskView.graceElapsed", [this] { graceElapsed_.set(true); });
  });
}

KioskEmptyState KioskViewModel::emptyState() const {
  KioskEmptyState s;
  s.organizationLabel = facts_.organizationLabel();
  if (!facts_.visibleCareUnits().empty()) {
    s.kind = KioskEmptyKind::noSelection;
    s.icon = "filter-off";
    s.titleKey = "tevra.rooms_empty.no_selection_title";
    s.messageKey = "tevra.rooms_empty.no_selection_message";
    s.buttonKey = "tevra.select_all";
  } else if (facts_.fleetNeverLoaded && facts_.fleetNeverLoaded()) {
    s.kind = KioskEmptyKind::loadFailed;
    s.icon = "cloud-off";
    // An answer the kiosk could not read is no network fault: sending the carer to the cable would mislead.
    const bool dataFault = facts_.fleetDataFault && facts_.fleetDataFault();
    s.titleKey = dataFault ? "tevra.rooms_empty.data_fault_title" : "tevra.rooms_empty.load_failed_title";
    s.messageKey = dataFault ? "tevra.rooms_empty.data_fault_message" : "tevra.rooms_empty.load_failed_message";
    s.buttonKey = "tevra.try_again";
  } else if (facts_.fleetDataFault && facts_.fleetDataFault()) {
    // Loaded, but what would fill the grid could not be read: "no room assigned" would send the carer to an
    // administrator for a set-up that exists.
    s.kind = facts_.linuxKiosk ? KioskEmptyKind::kioskNoRooms : KioskEmptyKind::noRooms;
    s.icon = "meeting-room";
    s.titleKey = "tevra.rooms_empty.data_fault_title";
    s.messageKey = "tevra.rooms_empty.data_fault_message";
  } else if (facts_.linuxKiosk) {
    s.kind = KioskEmptyKind::kioskNoRooms;
    s.icon = "meeting-room";
    s.titleKey = "tevra.rooms_empty.kiosk_title";
    s.messageKey = "tevra.rooms_empty.kiosk_message";
  } else {
    s.kind = KioskEmptyKind::noRooms;
    s.icon = "meeting-room";
    s.titleKey = "tevra.rooms_empty.no_rooms_title";
    s.messageKey = "tevra.rooms_empty.no_rooms_message";
  }
  return s;
}

std::vector<std::string> KioskViewModel::unreadCareUnits() const {
  std::vector<std::string> out;
  if (!facts_.unreadCareUnits) return out;
  auto unread = facts_.unreadCareUnits();
  // The units shown are read from every room: only needed, and so only observed, while some unit is unread.
  if (unread.empty()) return out;
  const auto shown = facts_.visibleCareUnits ? facts_.visibleCareUnits() : std::vector<std::string>{};
  for (auto& unit : unread)
    if (std::find(shown.begin(), shown.end(), unit) == shown.end()) out.push_back(std::move(unit));
  return out;
}

void KioskViewModel::pressEmptyStateButton() {
  const auto state = base::rx::untracked([this] { return emptyState(); });
  if (state.kind == KioskEmptyKind::noSelection) {
    if (!actions_.selectCareUnit) return;
    const auto units = base::rx::untracked([this] { return facts_.visibleCareUnits(); });
    base::rx::action("KioskView.selectAll", [&] {
      for (const auto& unit : units) actions_.selectCareUnit(unit);
    });
  } else if (state.kind == KioskEmptyKind::loadFailed) {
    armGrace();
    quietly(actions_.restartSyncers, actions_.logSyncerError, "KioskView: retry fleet load failed").detach();
  }
}

}  // namespace tevra::kiosk
