#pragma once

// The kiosk's visible-roomsets file as the fleet store uses it in kiosk-only mode: what it last loaded, the
// writes and deletion, the watching and the change stream. `KioskRoomsetConfigService` implements it and is
// registered in the service locator under this type and under the reader half.

#include <optional>
#include <string>
#include <vector>

#include "base/async/broadcast.h"
#include "base/async/task.h"
#include "base/json/json_fwd.h"
#include "ulvi_common/data/network/wire/date_time.h"
#include "ulvi_common/domain/store/fleet/interfaces/kiosk_roomset_config_reader_interface.h"

namespace ulvi {

// One roomset entry of the file.
struct KioskRoomsetConfig {
  std::optional<std::string> openapiId;
  std::optional<std::string> ulvicoreId;
  std::string label = "Unknown";
  bool visible = true;

  // The open-API identifier, else the core-server one.
  std::optional<std::string> oid() const { return openapiId ? openapiId : ulvicoreId; }

  // Absent or null members take their defaults; a value of another type throws std::runtime_error.
  static KioskRoomsetConfig fromJson(const base::json::Json& json);
  // All four members, null where absent.
  base::json::Json toJson() const;

  friend bool operator==(const KioskRoomsetConfig&, const KioskRoomsetConfig&) = default;
};

class KioskRoomsetConfigInterface : public KioskRoomsetConfigReaderInterface {
 public:
  // Loads the file once, then checks it every 5 s for changes. Never fails.
  virtual base::async::Task<void> startWatching() = 0;
  // The identifiers of the visible entries, after each load, each save and when the file disappears (empty).
  virtual base::async::Broadcast<std::vector<std::string>>& configChanges() = 0;
  // Rewrites the file with these entries; a failure reaches the caller.
  virtual base::async::Task<void> saveConfiguration(std::string organizationLabel,
                                                    std::vector<KioskRoomsetConfig> roomsets) = 0;
  // The entries as last loaded or saved; none when no file is known.
  virtual std::optional<std::vector<KioskRoomsetConfig>> getCachedRoomsets() const = 0;
  // The identifiers of the visible entries; none when no file is known.
  virtual std::optional<std::vector<std::string>> getCachedRoomsetOids() const = 0;
  // When the file was first written (local time), as held; none when unknown.
  virtual std::optional<wire::DateTime> initialCreatedAt() const = 0;
};

}  // namespace ulvi
