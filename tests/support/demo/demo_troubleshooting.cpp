#include "tests/support/demo/demo_troubleshooting.h"

#include <algorithm>
#include <map>

#include "tests/support/demo/demo_state.h"
#include "tests/support/demo/demo_tickets.h"
#include "tests/support/demo/demo_wire.h"

namespace tevra::demo {

base::json::Json troubleshootingFacts(DemoState& state, const DemoTickets& tickets,
                                      const std::string& organizationLabel) {
  using base::json::Json;
  Json offline = Json::array(), orientPending = Json::array(), calibratePending = Json::array();
  std::map<std::string, std::string> labelBySerial;
  for (const auto& [oid, room] : state.rooms) {
    if (room.organizationLabel != organizationLabel) continue;
    const ulvicore::Room record = coreRoom(state, room);
    const std::string label = record.label.value_or("");
    if (record.sensor && record.sensor->isOnline && *record.sensor->isOnline != 1) offline.push_back(label);
    if (record.lastInstalledDate && !record.lastOrientedDate) orientPending.push_back(label);
    if (record.lastInstalledDate && record.lastOrientedDate && !record.lastCalibratedDate)
      calibratePending.push_back(label);
    labelBySerial[room.serialNumber] = label;
  }
  Json open = Json::array();
  const Json bySerial = tickets.openBySerial(organizationLabel);
  for (const auto& [serial, ref] : bySerial.items()) {
    const auto room = labelBySerial.find(serial);
    if (room == labelBySerial.end()) continue;
    open.push_back({{"id", ref["Id"]}, {"subject", ref["Subject"]}, {"serial", serial}, {"room", room->second}});
  }
  return Json{{"offline", offline},
              {"orientationPending", orientPending},
              {"calibrationPending", calibratePending},
              {"openTickets", open}};
}

}  // namespace tevra::demo
