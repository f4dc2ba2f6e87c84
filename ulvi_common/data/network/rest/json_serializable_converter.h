#pragma once

#include <cstddef>
#include <exception>
#include <optional>
#include <string>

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

  // The JSON part of convertResponse, apart so that a large answer is decoded off the loop (RestClient does
  // so above kBackgroundDecodeBytes). `run` is pure: it reads the text with the readers looked up on the loop
  // and touches nothing else, so it may run on a worker; what it raises waits in the result, so that the
  // loop logs first and then rethrows, as convertResponse does.
  struct JsonAnswerJob {
    std::string text;
    AnswerType answer;
    CustomJsonDecoder::Readers readers;
    struct Result {
      std::any body;
      std::string parseFailure;  // empty: the text parsed
      std::size_t bytes = 0;
      std::exception_ptr error;
    };
    Result run() const;
  };
  // Clears the body and error; decodes inline what is not JSON (none when that finished the response).
  std::optional<JsonAnswerJob> beginResponse(DynamicResponse& response, const AnswerType& answer) const;
  // On the loop: logs a text that did not parse, then sets the body or rethrows.
  void finishResponse(DynamicResponse& response, JsonAnswerJob::Result result) const;

  const CustomJsonDecoder& decoder() const { return *decoder_; }

 private:
  const CustomJsonDecoder* decoder_;
};

// JSON answers larger than this are parsed and read into records on a worker, the records handed back on the
// loop; smaller ones decode inline, where the hand-off would cost more than it frees the loop.
inline constexpr std::size_t kBackgroundDecodeBytes = 256 * 1024;

// The answer bytes as text: UTF-8 for "application/json" without a charset, the declared charset when
// there is one, ISO-8859-1 otherwise. Bytes that do not convert become U+FFFD.
std::string readAnswerText(const base::net::HttpResponse& answer);

}  // namespace ulvi::rest
