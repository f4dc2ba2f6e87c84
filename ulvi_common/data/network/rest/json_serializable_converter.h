#pragma once

#include "ulvi_common/data/network/rest/custom_json_decoder.h"
#include "ulvi_common/data/network/rest/request.h"
#include "ulvi_common/data/network/rest/response.h"

namespace ulvi::rest {

// The client's converter: writes request bodies as JSON and turns successful answers into decoded values.
// Each service makes its own instance over its own decoder; the behaviour is the same for all three.
class JsonSerializableConverter {
 public:
  explicit JsonSerializableConverter(const CustomJsonDecoder& decoder) : decoder_(&decoder) {}
  virtual ~JsonSerializableConverter() = default;

  // The body encoder (requests with a body only): adds "content-type: application/json" unless the request
  // has a content type (any letter case); with a JSON content type, text that parses as JSON is sent
  // unchanged and any other text becomes a JSON string; records were written by their writers.
  Request convertRequest(Request request) const;

  // A successful answer (status 200..299) to its decoded value: an empty text gives neither body nor error;
  // a text answer is the raw text; a date-time answer is parsed without its double quotes; anything else
  // is parsed as JSON (text that does not parse is logged and decoded as a JSON string) and decoded with
  // the answer's element type. Throws RestTypeError when the result is not of the answer's type.
  DynamicResponse convertResponse(DynamicResponse response, const AnswerType& answer) const;

  const CustomJsonDecoder& decoder() const { return *decoder_; }

 private:
  const CustomJsonDecoder* decoder_;
};

// The answer bytes as text: UTF-8 for "application/json" without a charset, the declared charset when
// there is one, ISO-8859-1 otherwise. Bytes that do not convert become U+FFFD.
std::string readAnswerText(const base::net::HttpResponse& answer);

}  // namespace ulvi::rest
