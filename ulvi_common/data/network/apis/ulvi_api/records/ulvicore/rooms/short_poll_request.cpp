#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/short_poll_request.h"

#include "ulvi_common/data/network/wire/record_definition.h"

namespace ulvicore {

ULVI_WIRE_FIELDS(GetSSEUrlRequest, {"fingerprint", &GetSSEUrlRequest::fingerprint},
                 {"organizationLabel", &GetSSEUrlRequest::organizationLabel}, {"tool", &GetSSEUrlRequest::tool})

ULVI_WIRE_FIELDS(GetSSEUrlAnswer, {"wka", &GetSSEUrlAnswer::wka}, {"ska", &GetSSEUrlAnswer::ska},
                 {"affinity", &GetSSEUrlAnswer::affinity}, {"url", &GetSSEUrlAnswer::url, ulvi::wire::secret})

ULVI_WIRE_FIELDS(ShortPollRequest, {"roomsetList", &ShortPollRequest::roomsetList}, {"user", &ShortPollRequest::user},
                 {"augmented", &ShortPollRequest::augmented},
                 {"organizationLabel", &ShortPollRequest::organizationLabel})

ShortPollRequest ShortPollRequest::full(std::optional<std::string> organizationLabel) {
  return {.augmented = true, .organizationLabel = std::move(organizationLabel)};
}

ShortPollRequest ShortPollRequest::incremental(const std::vector<Roomset>& lastRoomsets,
                                               std::optional<std::string> organizationLabel) {
  std::vector<RoomsetVersion> versions;
  versions.reserve(lastRoomsets.size());
  for (const Roomset& roomset : lastRoomsets) versions.push_back(RoomsetVersion::of(roomset));
  return incremental(std::move(versions), std::move(organizationLabel));
}

ShortPollRequest ShortPollRequest::incremental(std::vector<RoomsetVersion> versions,
                                               std::optional<std::string> organizationLabel) {
  return {.roomsetList = std::move(versions), .organizationLabel = std::move(organizationLabel)};
}

}  // namespace ulvicore
