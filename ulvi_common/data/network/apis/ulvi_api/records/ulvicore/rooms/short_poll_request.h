#pragma once

// The start of a live connection to a core-server instance: the event-stream token request and its answer
// (also the kiosk's), and the fleet short-poll request built from the versions of the held roomsets.
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/roomset.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/user_version.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/ulvicore_record.h"

namespace ulvicore {

// Body of POST /short-polling/spsseurl. Sent only; all three keys always written, fingerprint empty.
struct GetSSEUrlRequest {
  std::string fingerprint{};
  std::string organizationLabel{};
  std::string tool{};  // the edition's event-stream tool name
  ULVI_WIRE_RECORD(GetSSEUrlRequest)
};

// Answer of POST /short-polling/spsseurl and GET /kiosk/sseurl, as a bare record (no envelope). `url` is
// the stream token, masked in the text form.
struct GetSSEUrlAnswer {
  std::optional<std::int64_t> wka{};
  std::optional<std::int64_t> ska{};  // keep-alive period in milliseconds
  std::optional<std::string> affinity{};
  std::optional<std::string> url{};
  ULVI_WIRE_RECORD(GetSSEUrlAnswer)
};

// Body of POST /short-polling. Sent only: roomsetList and user always written, the others when set.
struct ShortPollRequest {
  std::vector<RoomsetVersion> roomsetList{};
  UserVersion user{};
  std::optional<bool> augmented{};
  std::optional<std::string> organizationLabel{};

  // A full poll: no versions, augmented.
  static ShortPollRequest full(std::optional<std::string> organizationLabel);
  // An incremental poll: the versions of the roomsets, rooms and stays of the last answer, in its order.
  static ShortPollRequest incremental(const std::vector<Roomset>& lastRoomsets,
                                      std::optional<std::string> organizationLabel);
  // The same from the versions alone (`RoomsetVersion::of` of each roomset), which is all a poller keeps.
  static ShortPollRequest incremental(std::vector<RoomsetVersion> versions,
                                      std::optional<std::string> organizationLabel);
  ULVI_WIRE_RECORD(ShortPollRequest)
};

}  // namespace ulvicore
