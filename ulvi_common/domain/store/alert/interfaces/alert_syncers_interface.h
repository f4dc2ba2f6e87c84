#pragma once

// What the alert store needs of the syncer registry after an organization switch: the running alert syncers,
// each with its server kind and a forced restart, and a way to create them when none runs yet. The syncer
// registry implements it (the syncers sit above the stores) and registers it in the service locator under
// this type; the store looks it up each time it triggers a restart.

#include <memory>
#include <string_view>
#include <vector>

#include "base/async/task.h"

namespace ulvi {

// The server kind of an alert syncer's client; the core server's broker instance counts as UlviCore.
enum class AlertSyncerKind { OpenAPI, UlviCore, Broker };

// "ULVIAPIType.OpenAPI", "ULVIAPIType.UlviCore", "ULVIAPIType.Broker": the kinds as the syncers print them.
constexpr std::string_view toString(AlertSyncerKind kind) {
  switch (kind) {
    case AlertSyncerKind::OpenAPI:
      return "ULVIAPIType.OpenAPI";
    case AlertSyncerKind::UlviCore:
      return "ULVIAPIType.UlviCore";
    case AlertSyncerKind::Broker:
      break;
  }
  return "ULVIAPIType.Broker";
}

class AlertSyncerHandle {
 public:
  virtual ~AlertSyncerHandle() = default;
  virtual AlertSyncerKind kind() const = 0;
  // Drops what the syncer is doing and synchronises the current organization from the start.
  virtual void forceRestartSync() = 0;
};

class AlertSyncersInterface {
 public:
  virtual ~AlertSyncersInterface() = default;
  // The alert syncers in registry order.
  virtual std::vector<std::shared_ptr<AlertSyncerHandle>> alertSyncers() = 0;
  // Creates the syncers for the tokens held.
  virtual base::async::Task<void> initializeSyncers() = 0;
};

}  // namespace ulvi
