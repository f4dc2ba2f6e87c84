#pragma once

// The core server's answer to the video request of an alert's capture: the video token and the alert as
// the report service knows it, with the records of the calls and messages its notifications produced.
// The video lookup writes the envelope back with toJson() and reads data.videoUrl, data.alertDetails and
// alertDetails.twilioList from that object, so the writers are a contract. Not the open API's namesake.
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/ulvicore_record.h"

namespace ulvicore {

struct VideoUrlAlertDetails {
  std::optional<std::string> id{};
  std::optional<std::string> date{};  // held as received, not parsed
  std::optional<std::int64_t> type{};
  std::optional<std::string> room{};
  std::optional<std::string> roomset{};
  std::optional<std::string> roomOID{};
  std::optional<std::string> organizationLabel{};
  std::optional<std::string> validation{};
  std::optional<bool> moderationResult{};  // "moderation_result", the record's one snake-case key
  std::optional<std::string> detection{};
  std::optional<bool> hasVideo{};
  std::optional<bool> videoAvailable{};
  std::optional<bool> isTest{};
  std::optional<std::string> fallId{};
  std::vector<JsonValue> twilioList{};  // each call or message record unchanged; "twilio_list" is not read
  ULVI_WIRE_RECORD(VideoUrlAlertDetails)
};

struct VideoUrlNGResponse {
  // The capture's video token, from which the playable address is built; empty or absent: no video. It
  // grants access to the video, so the text form (and any log) shows it masked.
  std::optional<std::string> videoUrl{};
  std::optional<VideoUrlAlertDetails> alertDetails{};
  ULVI_WIRE_RECORD(VideoUrlNGResponse)
};

using ULVIResponseVideoUrlNGResponse = Envelope<std::optional<VideoUrlNGResponse>>;

}  // namespace ulvicore

// The envelopes' members are compiled once, in video_url.cpp.
extern template struct ulvi::wire::Envelope<std::optional<ulvicore::VideoUrlNGResponse>>;
