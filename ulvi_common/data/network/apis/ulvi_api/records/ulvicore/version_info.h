#pragma once

// The newest published version for a platform (capitalised keys; PublishedAt stays the server's text), and
// the empty record of the room preview answer, whose callers read the raw answer themselves.
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/ulvicore_record.h"

namespace ulvicore {

struct VersionInfo {
  std::optional<std::string> version{};
  std::optional<std::string> buildNumber{};
  std::optional<std::string> branch{};
  std::optional<std::string> tag{};
  std::optional<std::string> publishedAt{};
  std::optional<std::string> platform{};
  ULVI_WIRE_RECORD(VersionInfo)
};

// Spelt as the server spells it. Reads any object as the empty record and writes {}.
struct IImageReponse {
  ULVI_WIRE_RECORD(IImageReponse)
};

using ULVIResponseVersionInfo = Envelope<std::optional<VersionInfo>>;
using ULVIResponseIImageReponse = Envelope<std::optional<IImageReponse>>;

}  // namespace ulvicore

// The envelopes' members are compiled once, in version_info.cpp.
extern template struct ulvi::wire::Envelope<std::optional<ulvicore::VersionInfo>>;
extern template struct ulvi::wire::Envelope<std::optional<ulvicore::IImageReponse>>;
