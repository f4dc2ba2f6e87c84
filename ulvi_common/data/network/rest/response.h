#pragma once

#include <any>
#include <optional>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "base/net/http_client.h"

namespace ulvi::rest {

// A successful answer whose decoded value is not of the operation's answer type (a number or an array
// where a record is expected, a record where a list is expected, a date that does not parse).
class RestTypeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What an operation completes with. A status outside 200..299 is no failure of the operation: `body` is
// absent and `error` holds the raw answer text. A 2xx answer with an empty text has neither. An answer that
// an interceptor made itself (without sending) has its status and text and neither body nor error.
template <class T>
struct Response {
  base::net::HttpResponse http;  // status, reason, headers, the raw bytes and the URL that answered
  std::string bodyString;        // the answer read as text (charset of the content type)
  std::optional<T> body;
  std::optional<std::string> error;

  int statusCode() const { return http.status; }
  const base::net::Headers& headers() const { return http.headers; }
  bool isSuccessful() const { return http.status >= 200 && http.status <= 299; }
};

// The response as it passes through the chain, its body not yet of a static type.
using DynamicResponse = Response<std::any>;

// The answer kinds an operation can have.
enum class AnswerKind {
  none,      // the answer's text only; nothing decoded
  text,      // the raw text is the body (std::string)
  dateTime,  // the text without double quotes, parsed as ulvi::wire::DateTime
  record,    // a record read by the reader registered in generatedMapping
  list,      // a JSON array of records, null elements dropped (std::vector<T>)
  rawJson,   // the parsed JSON value (base::json::Json), null elements of arrays dropped
};

// The answer type handed down the chain with its element type (what the decoder decodes each value as).
struct AnswerType {
  AnswerKind kind = AnswerKind::none;
  std::type_index element = typeid(void);
  std::string elementName;
  // For list answers: builds the std::vector<T> from decoded elements (each a T in an any); throws
  // RestTypeError when one is not a T.
  std::any (*makeList)(std::vector<std::any>&& elements) = nullptr;

  static AnswerType none() { return {}; }
  static AnswerType text();
  static AnswerType dateTime();
  static AnswerType rawJson();
};

}  // namespace ulvi::rest
