// The kiosk page against the demonstration server while the server misbehaves: one row per fault. Each row saves
// a detection switch and shows an alert before the fault; during it, the carer takes that alert in charge from
// its card and the server raises falls; once it lifted, what must hold is checked: the kiosk reported the
// take-in-charge as the server had it (a refusal gives the alert back on the card with a message); every fall
// raised during the fault is in the store and on the grid within one poll period, by alert id; a take-in-charge
// after the fault reaches the server; the switch saved before it is still on the server and in the store. The
// process living through it is the test reaching its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "tests/faults/support/kiosk_demo_fixture.h"
#include "tests/support/demo/demo_server.h"
#include "tests/support/net/fake_server.h"
#include "tevra/presentation/features/kiosk/kiosk/model/sensor_card_model.h"
#include "ulvi_common/api/syncer/sp/fleet/sp_ulvicore_fleet.h"
#include "ulvi_common/core/models/observables/observable_room_records.h"
#include "ulvi_common/core/stores/popup_store.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/room.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/utils/karvo_app.h"

namespace tevra::faults {
namespace {

using base::async::Millis;
using tevra::demo::DemoFault;
using tevra::demo::FaultKind;

struct FaultRow {
  const char* name;
  FaultKind kind;
  Millis duration;
  // The server refuses calls meanwhile: a take-in-charge made then fails and says so, with this cause.
  bool refuses = false;
  const char* cause = "";
};

void PrintTo(const FaultRow& row, std::ostream* os) { *os << row.name; }

constexpr Millis kFault{20'000};

const FaultRow kRows[] = {
    {"StopAndRestart", FaultKind::stopped, kFault, true, "common.failure.unreachable"},
    {"HeadsHeld", FaultKind::holdHeads, kFault},
    {"BodiesCutMidWay", FaultKind::cutBodies, kFault},
    {"MalformedJson", FaultKind::malformedJson, kFault},
    {"HugeBodies", FaultKind::hugeBodies, kFault},
    {"UnauthorizedStorm", FaultKind::unauthorized, kFault, true, "common.failure.signed_out"},
    {"ServerErrorBursts", FaultKind::serverErrors, kFault, true, "common.failure.refused"},
    {"StreamSilent", FaultKind::streamSilent, kFault},
    {"StreamDroppedMidEvent", FaultKind::streamDropMidEvent, kFault},
    {"StreamRepeated", FaultKind::streamRepeat, kFault},
    {"StreamReordered", FaultKind::streamReorder, kFault},
    {"ServerClockAhead", FaultKind::clockAhead, kFault},
};

class NetFaultTest : public KioskDemoTest, public testing::WithParamInterface<FaultRow> {
 protected:
  // Polls every 8 s: each fault spans two of them and still ends within a minute of virtual time.
  NetFaultTest() { fastPolls = Millis(8'000); }

  // A poll the server holds counts as settled until its hold has passed: only virtual time lets it go.
  bool settled() override {
    if (!core->sp_loading()) {
      pollsSeen_ = polls();
      heldUntil_.reset();
      return true;
    }
    if (!holding()) return false;
    const auto now = scheduler_.now();
    if (!heldUntil_ && polls() > pollsSeen_) heldUntil_ = now + hold_;
    return heldUntil_ && now < *heldUntil_;
  }

  std::size_t polls() { return server->brokerServer().requestsTo("/short-polling").size(); }
  bool holding() const {
    for (const auto& f : server->activeFaults())
      if (f.kind == FaultKind::holdHeads) return true;
    return false;
  }

  // New falls from the server's own scenario (written and pushed to the streams as the live scenario does) until
  // one lands in a shown tilleuls room; gives the tilleuls alert ids raised.
  std::vector<std::string> raiseFalls() {
    std::vector<std::string> ids;
    for (int attempt = 0; attempt < 20 && ids.empty(); ++attempt) {
      const std::size_t before = server->state().alerts.size();
      server->raiseNextFall();
      for (std::size_t i = before; i < server->state().alerts.size(); ++i) {
        const auto& a = server->state().alerts[i];
        if (a.organizationLabel == "tilleuls" && shownRoom(a.roomOid)) ids.push_back(a.id);
      }
    }
    return ids;
  }

  std::shared_ptr<ulvi::ObservableRoom> shownRoom(const std::string& oid) {
    for (const auto& group : fleet->roomsGroupedByRoomset())
      for (const auto& room : group.rooms)
        if (room->oid() == oid) return room;
    return nullptr;
  }

  // The alert is in the store (a core record of its room holds it, the room in alert) and its card shows it.
  bool alertShown(const std::string& alertId) {
    const auto* alert = server->state().alert(alertId);
    if (!alert) return false;
    const auto room = shownRoom(alert->roomOid);
    if (!room || !tevra::kiosk::isAlertStatus(room->getAlertStatus())) return false;
    bool held = false;
    for (const auto& [url, record] : room->SourceDTO_Rooms()) {
      const auto* core = std::get_if<ulvicore::Room>(&record);
      if (!core) continue;
      for (const auto& admission : core->admissionList)
        if (admission.alert && admission.alert->oid == alertId) held = true;
    }
    return held && cardShowsAlert(*room);
  }

  std::vector<std::string> missing(const std::vector<std::string>& ids) {
    std::vector<std::string> out;
    for (const auto& id : ids)
      if (!alertShown(id)) out.push_back(id);
    return out;
  }

  Millis hold_{10'000};

 private:
  std::size_t pollsSeen_ = 0;
  std::optional<base::async::TimePoint> heldUntil_;
};

TEST_P(NetFaultTest, NothingRaisedOrSavedDuringTheFaultIsLost) {
  const FaultRow& row = GetParam();
  signInAndPoll();
  startEventStream();
  showKioskPage();
  quietTheServer();

  // Saved before the fault: bed-exit detection switched on a quiet room, as its switch does.
  const auto saved = quietShownRoom();
  ASSERT_TRUE(saved);
  const std::string savedOid = *saved->oid();
  const bool bedExit = !server->state().room(savedOid)->bedExitDetection;
  {
    auto switching = saved->updateBedExitEnabled(bedExit);
    pumpUntil([&] { return switching.isReady(); });
    ASSERT_TRUE(switching.get());
  }
  ASSERT_EQ(server->state().room(savedOid)->bedExitDetection, bedExit);

  // Shown before the fault: a fall the carer will try to take in charge while the server refuses.
  const auto& shown =
      server->state().raiseAlert(*quietShownRoom({savedOid})->oid(), tevra::demo::Condition::fall, kDemoNow);
  const std::string shownAlert = shown.id;
  const auto shownRoom = this->shownRoom(shown.roomOid);
  ASSERT_TRUE(waitVirtual([&] { return alertShown(shownAlert); }, pollPeriod()));

  DemoFault fault;
  fault.kind = row.kind;
  fault.duration = row.duration;
  hold_ = fault.hold;
  server->applyFault(fault);
  ASSERT_EQ(server->activeFaults().size(), 1u);

  // Taken in charge from its card during the fault: the kiosk says what the server did. A refusal gives the
  // alert back on the card at once, with a message; a success is one the server recorded.
  takeInChargeFromCard(*shownRoom);
  ASSERT_TRUE(waitVirtual([&] { return !snackBarKey().empty(); }, hold_ + Millis(5'000)));
  const std::string said = snackBarKey();
  const bool accepted = said == "kiosk.alert.acknowledge.success";
  if (!accepted) {
    // One message: what was not done (unless the server may have done it), then why.
    const auto space = said.rfind(' ');
    const std::string cause = space == std::string::npos ? said : said.substr(space + 1);
    EXPECT_TRUE(translated(cause)) << said;
    if (space != std::string::npos) EXPECT_EQ(said.substr(0, space), "kiosk.alert.acknowledge.not_done");
  }
  if (row.refuses) {
    EXPECT_EQ(said, std::string("kiosk.alert.acknowledge.not_done ") + row.cause);
  }
  if (accepted) {
    EXPECT_TRUE(server->state().alert(shownAlert)->handledAt.has_value());
  } else {
    EXPECT_FALSE(shownRoom->alertHandledOptimistically());
    EXPECT_TRUE(cardShowsAlert(*shownRoom));
  }
  if (!popups->message().empty()) {
    EXPECT_TRUE(translated(popups->message())) << popups->message();
  }
  if (row.refuses) {
    EXPECT_FALSE(server->state().alert(shownAlert)->handledAt);
  }

  std::vector<std::string> raised = raiseFalls();
  passVirtual(row.duration / 4);
  for (const auto& id : raiseFalls()) raised.push_back(id);
  ASSERT_FALSE(raised.empty());
  ASSERT_TRUE(waitVirtual([&] { return server->activeFaults().empty(); }, row.duration));

  // Within one poll period of the fault's end, every fall it hid is in the store and on its card, and the alert
  // taken in charge during it shows as the server has it.
  EXPECT_TRUE(waitVirtual([&] { return missing(raised).empty(); }, pollPeriod()))
      << "missing " << ::testing::PrintToString(missing(raised));
  const bool handled = server->state().alert(shownAlert)->handledAt.has_value();
  EXPECT_TRUE(waitVirtual([&] { return alertShown(shownAlert) != handled; }, pollPeriod())) << handled;

  // After the fault a card takes its alert in charge, and the server records it.
  const auto* fall = server->state().alert(raised.front());
  const auto fallRoom = this->shownRoom(fall->roomOid);
  ASSERT_TRUE(fallRoom && cardShowsAlert(*fallRoom));
  takeInChargeFromCard(*fallRoom);
  pumpUntil([&] { return snackBarKey() == "kiosk.alert.acknowledge.success"; });
  EXPECT_TRUE(server->state().alert(raised.front())->handledAt.has_value());

  // What was saved before the fault is still there, on the server and in the store.
  EXPECT_EQ(server->state().room(savedOid)->bedExitDetection, bedExit);
  passVirtual(pollPeriod());
  EXPECT_EQ(saved->bedexit_enabled(), bedExit);
  EXPECT_EQ(server->state().room(savedOid)->bedExitDetection, bedExit);
}

INSTANTIATE_TEST_SUITE_P(Faults, NetFaultTest, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<FaultRow>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tevra::faults
