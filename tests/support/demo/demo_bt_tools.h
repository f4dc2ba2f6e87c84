#pragma once

// The demonstration's side of the sensor tools over Bluetooth: the logs a sensor's "logs all" verb gives (a
// JSON text of a few MiB, journal lines of its five services, warnings in one), and the broker's two ticket
// endpoints fed by those tools: a Bluetooth diagnostic creates a ticket or enriches the serial's open one, a
// log file creates one with an analysis. Both keep the file as an attachment of the ticket.

#include <cstdint>
#include <string>

#include "base/json/json.h"

namespace tevra::demo {

class DemoTickets;
struct DemoUser;

// About `approxBytes` of JSON: {"hostname", "generatedAt", "services": {name: [lines]}}.
std::string demoSensorLogs(const std::string& hostname, std::int64_t nowSeconds,
                           std::size_t approxBytes = 3u * 1024 * 1024);

// The organization label the body's sensor context names ("orgLabel" or "OrgLabel"), else empty.
std::string demoBtTicketOrganization(const base::json::Json& body);

// POST /ticketing/tickets/from-bt-diagnostic: {"TicketId", "Enriched"}. Throws std::invalid_argument for a
// body that is not an object with a file.
base::json::Json demoTicketFromBtDiagnostic(DemoTickets& tickets, const std::string& organizationLabel,
                                            const DemoUser& author, const base::json::Json& body,
                                            std::int64_t nowMicros);
// POST /ticketing/tickets/from-bluetooth-logs: {"TicketId", "Analysis": {"Summary", "Severity"}}; the
// severity is "warn" when a line of the logs is a warning, else "info".
base::json::Json demoTicketFromBluetoothLogs(DemoTickets& tickets, const std::string& organizationLabel,
                                             const DemoUser& author, const base::json::Json& body,
                                             std::int64_t nowMicros);

}  // namespace tevra::demo
