/*
 * Binds the open API's Sensor record to its JSON keys through one table that pairs every key with
 * the member holding its value.
 */
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/rooms/sensor.h"

#include "ulvi_common/data/network/wire/record_definition.h"

namespace openapi {

// The compiler cannot check the key strings against the server, while a wrong member name stops
// the build. Case matters in the keys: the mobile4G ones have a capital G, responseTime4g has a
// small one, and the administration's AdminSensorInfoDto writes mobile4gIp where this record has
// mobile4GIp.
ULVI_WIRE_FIELDS(Sensor, {"duid", &Sensor::duid}, {"macAddress", &Sensor::macAddress},
                 {"algoVersion", &Sensor::algoVersion}, {"algoTracking", &Sensor::algoTracking},
                 {"hardware", &Sensor::hardware}, {"ip", &Sensor::ip}, {"ipWan", &Sensor::ipWan},
                 {"macAddressWan", &Sensor::macAddressWan}, {"serialNumber", &Sensor::serialNumber},
                 {"kernelVersion", &Sensor::kernelVersion}, {"publicIp", &Sensor::publicIp},
                 {"defaultRoutingDevice", &Sensor::defaultRoutingDevice}, {"wanSsid", &Sensor::wanSsid},
                 {"wanSignal", &Sensor::wanSignal}, {"wanSecurity", &Sensor::wanSecurity},
                 {"wanChannel", &Sensor::wanChannel}, {"wanFreq", &Sensor::wanFreq}, {"wanRate", &Sensor::wanRate},
                 {"mobile4GIp", &Sensor::mobile4GIp}, {"mobile4GIpTamsel", &Sensor::mobile4GIpTamsel},
                 {"mobile4GStatus", &Sensor::mobile4GStatus}, {"mobile4GICCID", &Sensor::mobile4GICCID},
                 {"mobile4GIMSI", &Sensor::mobile4GIMSI}, {"mobile4GModemData", &Sensor::mobile4GModemData},
                 {"mobile4GSimData", &Sensor::mobile4GSimData}, {"mobile4GBearerData", &Sensor::mobile4GBearerData},
                 {"responseTimeLan", &Sensor::responseTimeLan}, {"responseTimeWlan", &Sensor::responseTimeWlan},
                 {"responseTime4g", &Sensor::responseTime4g}, {"ulvicore", &Sensor::ulvicore})

}  // namespace openapi
