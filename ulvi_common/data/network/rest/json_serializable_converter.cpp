/*
 * Turns outgoing bodies into JSON text and answer bytes into decoded values. An answer passes
 * through three steps: beginResponse settles empty, text and date-time answers itself and packs
 * the others into a job, the job parses and decodes without touching the converter, and
 * finishResponse logs, then stores or rethrows the outcome. convertResponse runs them in a row; a
 * caller that wants the middle step on another thread takes them one by one in the same order.
 */
#include "ulvi_common/data/network/rest/json_serializable_converter.h"

#include <glib.h>

#include <algorithm>
#include <cctype>
#include <type_traits>
#include <typeindex>

#include "base/json/json.h"
#include "base/json/json_dom.h"
#include "ulvi_common/data/network/wire/date_time.h"
#include "ulvi_common/data/network/wire/dom_value.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::rest {

namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

struct MediaType {
  std::string type;  // lower case, no parameters
  std::optional<std::string> charset;
};

// Splits the header at semicolons: the first part is the type, and of the later ones just charset
// is kept, the last one winning. For Text/JSON; Charset="UTF-8" the type is text/json and the
// charset UTF-8, its letter case left alone. No header gives an empty type and no charset.
MediaType parseMediaType(const std::optional<std::string>& header) {
  MediaType out;
  if (!header) return out;
  std::string_view rest(*header);
  bool first = true;
  while (true) {
    const std::size_t semicolon = rest.find(';');
    const std::string_view part = trim(rest.substr(0, semicolon));
    if (first) {
      out.type = lower(part);
      first = false;
    } else if (const std::size_t eq = part.find('=');
               eq != std::string_view::npos && lower(trim(part.substr(0, eq))) == "charset") {
      std::string_view value = trim(part.substr(eq + 1));
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
      out.charset = std::string(value);
    }
    if (semicolon == std::string_view::npos) break;
    rest.remove_prefix(semicolon + 1);
  }
  return out;
}

// Latin-1 byte values equal their code points, so one from 0x80 up becomes two UTF-8 bytes: 0xE9
// gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
std::string latin1ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (unsigned char c : bytes) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::string convertCharset(const std::string& bytes, const std::string& charset) {
  const std::string name = lower(charset);
  if (name == "utf-8" || name == "utf8") return base::json::toValidUtf8(bytes);
  if (name == "iso-8859-1" || name == "latin1" || name == "latin-1" || name == "iso8859-1") return latin1ToUtf8(bytes);
  gsize written = 0;
  GError* error = nullptr;
  // Null comes back for bytes that are invalid in the named charset as well as for an unknown
  // name; both end in the UTF-8 reading below.
  gchar* converted =
      g_convert(bytes.data(), static_cast<gssize>(bytes.size()), "UTF-8", charset.c_str(), nullptr, &written, &error);
  if (!converted) {
    if (error) g_error_free(error);
    return base::json::toValidUtf8(bytes);  // an unknown charset: read what is readable
  }
  // Copied by length, since the converted text may hold zero bytes.
  std::string out(converted, written);
  g_free(converted);
  return out;
}

}  // namespace

std::string readAnswerText(const base::net::HttpResponse& answer) {
  const MediaType media = parseMediaType(answer.headers.get("content-type"));
  if (media.charset) return convertCharset(answer.body, *media.charset);
  if (media.type == "application/json") return base::json::toValidUtf8(answer.body);
  return latin1ToUtf8(answer.body);
}

Request JsonSerializableConverter::convertRequest(Request request) const {
  if (!request.body) return request;
  if (!request.headers.has("content-type")) request.headers.add("content-type", "application/json");
  const std::string contentType = request.headers.get("content-type").value_or("");
  if (contentType.find("application/json") != std::string::npos && request.body->kind() == RequestBody::Kind::text) {
    const std::string& text = request.body->content();
    // The text hello does not parse and goes out in double quotes, while 12 parses and stays as it
    // is. An empty text becomes a pair of quotes.
    if (!base::json::Json::accept(text)) request.body = RequestBody::json(base::json::Json(text));
  }
  return request;
}

DynamicResponse JsonSerializableConverter::convertResponse(DynamicResponse response, const AnswerType& answer) const {
  if (auto job = beginResponse(response, answer)) finishResponse(response, job->run());
  return response;
}

std::optional<JsonSerializableConverter::JsonAnswerJob> JsonSerializableConverter::beginResponse(
    DynamicResponse& response, const AnswerType& answer) const {
  // Cleared first, so that a response which ends early or throws carries no earlier value.
  response.body.reset();
  response.error.reset();
  if (response.bodyString.empty()) return std::nullopt;
  switch (answer.kind) {
    case AnswerKind::none:
      return std::nullopt;
    case AnswerKind::text:
      response.body = response.bodyString;
      return std::nullopt;
    case AnswerKind::dateTime: {
      std::string text = response.bodyString;
      text.erase(std::remove(text.begin(), text.end(), '"'), text.end());
      const auto parsed = ulvi::wire::parseDateTime(text);
      if (!parsed) throw RestTypeError("the answer is not a date and time: " + text);
      response.body = *parsed;
      return std::nullopt;
    }
    case AnswerKind::record:
    case AnswerKind::list:
    case AnswerKind::rawJson:
      break;
  }
  const std::string contentType = response.http.headers.get("content-type").value_or("");
  JsonAnswerJob job;
  // An exact, case-sensitive match: a header with a parameter such as a charset fails it and keeps
  // bodyString. On a match the raw bytes are read as UTF-8, which readAnswerText does not do for
  // application/vnd.api+json without a charset.
  job.text = contentType == "application/json" || contentType == "application/vnd.api+json"
                 ? base::json::toValidUtf8(response.http.body)
                 : response.bodyString;
  job.answer = answer;
  // Looked up here and not in run, because the shared reader map belongs to the loop thread and
  // run may be on a worker.
  job.readers = decoder_->readersFor(answer);
  return job;
}

namespace {

bool isArrayValue(const base::json::Json& value) { return value.is_array(); }
bool isArrayValue(const ulvi::wire::DomValue& value) { return value.element.is_array(); }
const char* typeNameOf(const base::json::Json& value) { return value.type_name(); }
const char* typeNameOf(const ulvi::wire::DomValue& value) { return base::json::typeName(value.element); }

// One body for both parsed forms; the small overloads above hide how each tells its kind. Raw JSON
// answers pass through without a type check.
template <class V>
std::any decodeChecked(const CustomJsonDecoder::Readers& readers, const V& value, const AnswerType& answer) {
  std::any decoded;
  if constexpr (std::is_same_v<V, ulvi::wire::DomValue>) {
    decoded = CustomJsonDecoder::decodeDom(readers, value, answer);
  } else {
    decoded = CustomJsonDecoder::decode(readers, value, answer);
  }
  // An empty any reports the type void, so it fails here just like a value of another type.
  if (answer.kind == AnswerKind::record && std::type_index(decoded.type()) != answer.element) {
    throw RestTypeError(std::string("expected a ") + answer.elementName + " object, got a JSON " + typeNameOf(value));
  }
  if (answer.kind == AnswerKind::list && !isArrayValue(value)) {
    throw RestTypeError(std::string("expected a list of ") + answer.elementName + ", got a JSON " + typeNameOf(value));
  }
  return decoded;
}

}  // namespace

JsonSerializableConverter::JsonAnswerJob::Result JsonSerializableConverter::JsonAnswerJob::run() const {
  Result out;
  out.bytes = text.size();
  try {
    std::optional<base::json::ParsedJson> parsed;
    try {
      parsed.emplace(text);
    } catch (const std::exception& e) {
      // The parser's "last read" excerpt is answer content (possibly a token): it stays out of the log.
      std::string reason = e.what();
      if (const std::size_t cut = reason.find("; last read"); cut != std::string::npos) reason.resize(cut);
      // Must not be empty: finishResponse takes an empty parseFailure to mean that the text
      // parsed.
      out.parseFailure = reason.empty() ? "invalid JSON" : reason;
    }
    if (!parsed) {
      // The unparsed text stands in as a JSON string. Where a list was asked for, the check in
      // decodeChecked then raises an error, and finishResponse still logs the parse failure before
      // it.
      out.body = decodeChecked(readers, base::json::Json(text), answer);
    } else if (parsed->hasDom()) {
      out.body = decodeChecked(readers, ulvi::wire::DomValue{parsed->dom()}, answer);
    } else {
      out.body = decodeChecked(readers, parsed->json(), answer);
    }
  } catch (...) {
    // Caught here so that a decoding error crosses threads as data, together with any parseFailure
    // already noted.
    out.error = std::current_exception();
  }
  return out;
}

void JsonSerializableConverter::finishResponse(DynamicResponse& response, JsonAnswerJob::Result result) const {
  if (!result.parseFailure.empty()) {
    ulvi::Logger::instance().apiError(
        "JSON answer of " + std::to_string(result.bytes) + " bytes does not parse; decoding its text",
        result.parseFailure);
  }
  // On an error the body stays empty, as beginResponse left it.
  if (result.error) std::rethrow_exception(result.error);
  response.body = std::move(result.body);
}

}  // namespace ulvi::rest
