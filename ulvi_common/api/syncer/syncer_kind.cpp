#include "ulvi_common/api/syncer/syncer_kind.h"

#include <algorithm>
#include <array>

namespace ulvi::syncer {
namespace {

// Any short-polling syncer holds a URL against a second fleet syncer, so a fleet syncer never joins an alert
// or user syncer of the same server after them.
constexpr std::array kAnyShortPolling{SyncerKind::OldApiSPFleet, SyncerKind::UlvicoreSPFleet, SyncerKind::REVozodi,
                                      SyncerKind::SPUserAndNotificationChannel};
constexpr std::array kAlerts{SyncerKind::REVozodi};
constexpr std::array kUsers{SyncerKind::SPUserAndNotificationChannel};
constexpr std::array kStreams{SyncerKind::UlviCoreSSE, SyncerKind::OldApiSSE};
// A core stream on the same URL does not block the kiosk stream: on a kiosk the logistic server has both.
constexpr std::array kKioskStreams{SyncerKind::UlviCoreKioskSSE, SyncerKind::OldApiSSE};

const std::array<SyncerFamily, 7> kFamilies{{
    {SyncerKind::OldApiSPFleet, "OldApiSPFleet", true, false, kAnyShortPolling, true},
    {SyncerKind::UlvicoreSPFleet, "UlvicoreSPFleet", true, false, kAnyShortPolling, true},
    {SyncerKind::REVozodi, "REVozodi", true, false, kAlerts, false},
    {SyncerKind::SPUserAndNotificationChannel, "SPUserAndNotificationChannel", true, false, kUsers, false},
    {SyncerKind::OldApiSSE, "OldApiSSE", false, true, kStreams, false},
    {SyncerKind::UlviCoreSSE, "UlviCoreSSE", false, true, kStreams, false},
    {SyncerKind::UlviCoreKioskSSE, "UlviCoreKioskSSE", false, true, kKioskStreams, false},
}};

}  // namespace

const SyncerFamily& familyOf(SyncerKind kind) { return kFamilies.at(static_cast<std::size_t>(kind)); }

std::string_view typeNameOf(SyncerKind kind) { return familyOf(kind).typeName; }

bool blocks(SyncerKind held, SyncerKind adding) {
  const auto& list = familyOf(adding).blockedBy;
  return std::find(list.begin(), list.end(), held) != list.end();
}

}  // namespace ulvi::syncer
