#pragma once

// The kiosk machine's announcement and usage events, and the shell command run on a room's sensor with its
// outcome. Only the outcome is read; the three others are sent only.
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/ulvicore_record.h"

namespace ulvicore {

// Body of PUT /kiosk/discover, filled from the machine's device information; every key optional.
struct KioskDiscoverRequest {
  std::optional<std::string> duid{};
  std::optional<std::string> ip{};
  std::optional<std::string> hostname{};
  std::optional<std::string> macAddress{};
  std::optional<std::string> firmwareVersion{};
  std::optional<std::string> version{};
  std::optional<std::string> hardware{};
  std::optional<std::string> ipWan{};
  std::optional<std::string> publicIp{};
  std::optional<std::string> macAddressWan{};
  std::optional<std::string> serialNumber{};
  std::optional<std::string> kernelVersion{};
  ULVI_WIRE_RECORD(KioskDiscoverRequest)
};

// Body of POST /kiosk/ev: one usage event.
struct PostKioskEventRequest {
  std::optional<std::string> fingerprint{};
  std::string action{};
  std::string path{};
  std::string data{};
  ULVI_WIRE_RECORD(PostKioskEventRequest)
};

// Body of POST /room/{id}/bcmd. maximumDelay is passed through in the server's unit.
struct BashCommandArguments {
  std::string author{};
  std::string command{};
  std::optional<std::int64_t> maximumDelay{};
  ULVI_WIRE_RECORD(BashCommandArguments)
};

// The outcome of a command on a sensor. "enddate" and "exitcode" are lower case.
struct PostKioskBashResultRequest {
  std::optional<DateTime> date{};
  std::optional<DateTime> enddate{};
  std::optional<std::string> command{};
  std::optional<std::string> stdOut{};  // "stdout", a macro name in <cstdio>
  std::optional<std::string> stdErr{};  // "stderr"
  std::optional<std::int64_t> exitcode{};
  std::optional<std::string> author{};
  std::optional<std::string> result{};
  std::optional<std::int64_t> status{};
  std::optional<std::string> currentFolder{};
  ULVI_WIRE_RECORD(PostKioskBashResultRequest)
};

using ULVIResponsePostKioskBashResultRequest = Envelope<std::optional<PostKioskBashResultRequest>>;

}  // namespace ulvicore

// The envelopes' members are compiled once, in kiosk.cpp.
extern template struct ulvi::wire::Envelope<std::optional<ulvicore::PostKioskBashResultRequest>>;
