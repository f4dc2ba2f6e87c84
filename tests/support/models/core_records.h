#pragma once

// Test models served by one core-server instance: the records a fixture sets on organizations, roomsets and
// rooms. Out of line and shared, so that a fixture does not compile the records' maps and members itself.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace ulvi {
class ObservableOrganization;
class ObservableRoom;
class ObservableRoomset;
}  // namespace ulvi

namespace ulvi::test {

// The organization's ERP record under `source`, and its own record too when `withServerRecord`.
void serveCoreOrganization(ObservableOrganization& o, const std::string& source, bool readyToMigrate,
                           bool withServerRecord);
// The roomset's record (`oid`, `label`) under `source`; the roomset joins `o`'s roomsets and references.
void serveCoreRoomset(ObservableOrganization& o, const std::shared_ptr<ObservableRoomset>& rs,
                      const std::string& source, const std::string& oid, std::optional<std::string> label);
// The room's record (`oid` as label and oid, `position`) under `source`; the room joins `o`'s rooms and the
// references of `o` and, when given, `rs`.
void serveCoreRoom(ObservableOrganization& o, ObservableRoomset* rs, const std::shared_ptr<ObservableRoom>& r,
                   const std::string& source, const std::string& oid, std::optional<std::int64_t> position,
                   std::optional<std::string> label = std::nullopt);

}  // namespace ulvi::test
