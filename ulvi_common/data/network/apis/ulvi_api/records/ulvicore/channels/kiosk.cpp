#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/kiosk.h"

#include "ulvi_common/data/network/wire/record_definition.h"

namespace ulvicore {

ULVI_WIRE_FIELDS(KioskDiscoverRequest, {"duid", &KioskDiscoverRequest::duid}, {"ip", &KioskDiscoverRequest::ip},
                 {"hostname", &KioskDiscoverRequest::hostname}, {"macAddress", &KioskDiscoverRequest::macAddress},
                 {"firmwareVersion", &KioskDiscoverRequest::firmwareVersion},
                 {"version", &KioskDiscoverRequest::version}, {"hardware", &KioskDiscoverRequest::hardware},
                 {"ipWan", &KioskDiscoverRequest::ipWan}, {"publicIp", &KioskDiscoverRequest::publicIp},
                 {"macAddressWan", &KioskDiscoverRequest::macAddressWan},
                 {"serialNumber", &KioskDiscoverRequest::serialNumber},
                 {"kernelVersion", &KioskDiscoverRequest::kernelVersion})

ULVI_WIRE_FIELDS(PostKioskEventRequest, {"fingerprint", &PostKioskEventRequest::fingerprint},
                 {"action", &PostKioskEventRequest::action}, {"path", &PostKioskEventRequest::path},
                 {"data", &PostKioskEventRequest::data})

ULVI_WIRE_FIELDS(BashCommandArguments, {"author", &BashCommandArguments::author},
                 {"command", &BashCommandArguments::command}, {"maximumDelay", &BashCommandArguments::maximumDelay})

ULVI_WIRE_FIELDS(PostKioskBashResultRequest, {"date", &PostKioskBashResultRequest::date},
                 {"enddate", &PostKioskBashResultRequest::enddate}, {"command", &PostKioskBashResultRequest::command},
                 {"stdout", &PostKioskBashResultRequest::stdOut}, {"stderr", &PostKioskBashResultRequest::stdErr},
                 {"exitcode", &PostKioskBashResultRequest::exitcode}, {"author", &PostKioskBashResultRequest::author},
                 {"result", &PostKioskBashResultRequest::result}, {"status", &PostKioskBashResultRequest::status},
                 {"currentFolder", &PostKioskBashResultRequest::currentFolder})

ULVI_WIRE_REGISTER(ULVIResponsePostKioskBashResultRequest)

}  // namespace ulvicore

template struct ulvi::wire::Envelope<std::optional<ulvicore::PostKioskBashResultRequest>>;
