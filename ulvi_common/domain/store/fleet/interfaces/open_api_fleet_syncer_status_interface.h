#pragma once

// What the kiosk init phase asks of the syncer registry: whether its open-API fleet short-polling syncer (the
// first syncer of type OldApiSPFleet among the registry's syncers) exists and has loaded its organizations
// once. The registry implements it and is registered in the service locator under this type; the fleet
// store looks it up at each check, and a missing registration leaves the phase as it was.

namespace ulvi {

class OpenApiFleetSyncerStatusInterface {
 public:
  virtual ~OpenApiFleetSyncerStatusInterface() = default;
  // False when the registry holds no such syncer.
  virtual bool isOpenApiFleetSyncerInitialized() const = 0;
};

}  // namespace ulvi
