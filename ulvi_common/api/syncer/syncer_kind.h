#pragma once

// The seven syncer classes the registry knows, and the family rule of each: which syncers already in the
// list for the same base URL keep a new one from being added. The registry adds by this table, so a new
// syncer class is one row here and one constructor in the registry's factory table.

#include <span>
#include <string_view>

namespace ulvi::syncer {

enum class SyncerKind {
  OldApiSPFleet,                 // open API fleet short polling
  UlvicoreSPFleet,               // core-server fleet short polling
  REVozodi,                      // alert short polling
  SPUserAndNotificationChannel,  // user and notification-channel short polling
  OldApiSSE,                     // open API event stream
  UlviCoreSSE,                   // core-server event stream
  UlviCoreKioskSSE,              // kiosk event stream
};

struct SyncerFamily {
  SyncerKind kind;
  std::string_view typeName;  // the class name, as diagnostics show it
  bool shortPolling;          // created with short polling on
  bool eventStream;           // created with the event stream on
  // A syncer of one of these kinds with the same base URL blocks the addition.
  std::span<const SyncerKind> blockedBy;
  // Counted by the readiness wait and the status summary as critical.
  bool critical;
};

const SyncerFamily& familyOf(SyncerKind kind);
std::string_view typeNameOf(SyncerKind kind);
// True when a syncer of `held` for a URL keeps one of `adding` from being added for it.
bool blocks(SyncerKind held, SyncerKind adding);

}  // namespace ulvi::syncer
