#pragma once

// The maker administrators' list of every organization: the broker instance's organization report, the open
// API's organization report and the logistic instance's organization names, asked at once and merged into one
// list of light entries, with the progress of each server reported to an optional observer.

#include <functional>
#include <memory>
#include <vector>

#include "base/async/task.h"
#include "ulvi_common/domain/store/auth/interfaces/karvo_data_syncer_store_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/organization_summary.h"
#include "ulvi_common/utils/source_keys.h"

namespace ulvi {
class ApiClientsInterface;
}

namespace ulvi::usecase {

class FetchOrganizationsForAdminUseCase {
 public:
  // The progress entries {"name", "url", "status", "elapsedMs"}, logistic, broker, open API (a server
  // without client has none); each call gets copies.
  using StatusCallback = KarvoDataSyncerStoreInterface::StatusCallback;

  struct Options {
    // The edition's server base URLs; default SourceKeys::current.
    std::function<SourceKeys()> serverKeys;
  };

  explicit FetchOrganizationsForAdminUseCase(std::shared_ptr<ApiClientsInterface> clients, Options options = {});

  // Never throws and shows no popup; gives the empty list when nothing could be read (also when neither the
  // broker nor the open API has a client: the logistic names alone list nothing, and no progress is
  // reported). The observer hears every server "waiting" at once, then every 250 ms the waiting ones with
  // their growing "elapsedMs", and each server's "ready" (2xx) or "error" as it answers. One server's failure
  // only empties its own contribution; an entry without a label is skipped (logged) and the others merge.
  // Merge: the broker's entries whose source is "ulvicore" or that the open API does not list, in broker
  // order, then the open API's entries, except those the broker lists with source "ulvicore"; an open API
  // entry takes the logistic "erpPartnerName" of its label as display name.
  base::async::Task<std::vector<OrganizationSummary>> execute(StatusCallback onStatusUpdate = {});

 private:
  std::shared_ptr<ApiClientsInterface> clients_;
  Options options_;
};

}  // namespace ulvi::usecase
