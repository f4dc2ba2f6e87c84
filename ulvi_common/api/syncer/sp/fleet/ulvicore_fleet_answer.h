#pragma once

// What a core server's short-poll answer decodes to, apart from the syncer so that the decoding
// (sp_ulvicore_fleet_decode.cpp) and its benchmarks need no syncer headers.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/roomset.h"

namespace ulvi::syncer {

// What one short-poll answer decodes to (the worker's part): the roomsets that read, and what did not.
struct UlvicoreFleetAnswer {
  // Each roomset whose own members read, holding the rooms that read.
  std::vector<ulvicore::Roomset> roomsets;
  // Beside each roomset, a print of each room's text (a hash of it, in the roomset's room order), or none when the
  // roomset was not read whole: the merge leaves a room whose text and held record are as it last wrote them.
  std::vector<std::vector<std::uint64_t>> roomPrints;
  // The oids of the roomsets whose own members did not read: still in the answer, so their held records stay
  // and a full poll's cleanup counts them as answered.
  std::vector<std::string> skippedRoomsetOids;
  // The labels (care units) of the roomsets left out whose label could be read, in answer order.
  std::vector<std::string> skippedRoomsetLabels;
  // A roomset left out whose oid could not be read either: a full poll's cleanup cannot tell which it was.
  bool skippedWithoutOid = false;
  // One line per record left out: its path in the answer and the fault, never the value.
  std::vector<std::string> skipped;
  // One line per optional flag of the wrong type, read as absent: its record's path, the member and the fault.
  std::vector<std::string> absentFlags;
  // Set when the answer as a whole did not read (not JSON, `data` or its list of the wrong type); then nothing
  // else is set.
  std::optional<std::string> error;
};

// Decodes an answer text: `data.roomsetList`, each element a core Roomset, read record by record: a roomset
// or room that does not read is left out (and named in `skipped`), the rest kept. No `data` or no list: no
// roomsets and no error. Pure, for the worker.
UlvicoreFleetAnswer decodeUlvicoreShortPollAnswer(std::string_view text);

}  // namespace ulvi::syncer
