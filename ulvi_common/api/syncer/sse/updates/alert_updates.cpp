// Detection results of alerts (core stream only). They change the status of an alert already held; new
// alerts reach the alert store through alert polling.
#include <string>

#include "base/json/json.h"
#include "ulvi_common/api/syncer/sp/open_api_alert_conversion.h"
#include "ulvi_common/api/syncer/sse/updates/stream_updates.h"
#include "ulvi_common/core/models/observables/observable_alert.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::sse {

using base::json::Json;
using updates_detail::textMember;

void StreamUpdates::ProcessAlert(const Json& message) {
  if (side_ == StreamSide::Kiosk) return;  // the kiosk stream drops alert messages
  Logger::instance().sse("SSE - ULVICORE - ProcessAlert");
  try {
    if (!message.is_object()) return;
    const auto oid = textMember(message, "oid");
    auto body = message.find("data");
    if (body == message.end() || body->is_null()) body = message.find("payload");
    if (!oid || body == message.end() || body->is_null()) return;
    const auto detection = textMember(*body, "detection");
    if (!detection) return;
    // The same reading of a detection as alert polling gives, so a live result and the next poll agree.
    const auto status = sp::mapDetectionToStatus(detection);
    const auto captureOID = textMember(*body, "captureOID");
    const auto list = alerts();
    for (const auto& alert : list->items()) {
      if (!alert || (alert->id() != *oid && (!captureOID || alert->id() != *captureOID))) continue;
      if (alert->status() != status) {
        // Moves the alert's revision: a full fetch running meanwhile does not put its older copy back over it.
        alert->setStatus(status);
        Logger::instance().sse("SSE - ULVICORE - ProcessAlert - updated alert " + *oid + " status to " + status);
      }
      return;
    }
  } catch (...) {
    Logger::instance().sseError("SSE - ULVICORE - ProcessAlert error", std::current_exception());
  }
}

}  // namespace ulvi::sse
