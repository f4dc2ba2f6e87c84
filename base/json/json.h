#pragma once

// JSON values (nlohmann, order-preserving), deep equality and hashing of free JSON values,
// and parse/dump that survive invalid UTF-8.
#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json/json_fwd.h"

namespace base::json::detail {
using StringInput = nlohmann::detail::iterator_input_adapter<std::string::const_iterator>;
using CharInput = nlohmann::detail::iterator_input_adapter<const char*>;
}  // namespace base::json::detail

// The Json class and the containers and helpers every user of it needs are compiled once, in
// json_instances.cpp: implicitly, each of the 400-odd files that include this header generated them again.
extern template class nlohmann::basic_json<nlohmann::ordered_map>;
extern template struct nlohmann::ordered_map<std::string, base::json::Json>;
extern template class std::vector<base::json::Json>;
extern template class nlohmann::detail::serializer<base::json::Json>;
extern template class nlohmann::detail::json_sax_dom_parser<base::json::Json>;
extern template class nlohmann::detail::json_sax_dom_callback_parser<base::json::Json>;
// The parser and its lexer over a std::string and over characters (literals, string_view): what
// Json::parse of a text instantiates.
extern template class nlohmann::detail::lexer<base::json::Json, base::json::detail::StringInput>;
extern template class nlohmann::detail::parser<base::json::Json, base::json::detail::StringInput>;
extern template bool nlohmann::detail::parser<base::json::Json, base::json::detail::StringInput>::sax_parse_internal(
    nlohmann::detail::json_sax_dom_parser<base::json::Json>*);
extern template bool nlohmann::detail::parser<base::json::Json, base::json::detail::StringInput>::sax_parse_internal(
    nlohmann::detail::json_sax_dom_callback_parser<base::json::Json>*);
extern template class nlohmann::detail::lexer<base::json::Json, base::json::detail::CharInput>;
extern template class nlohmann::detail::parser<base::json::Json, base::json::detail::CharInput>;
extern template bool nlohmann::detail::parser<base::json::Json, base::json::detail::CharInput>::sax_parse_internal(
    nlohmann::detail::json_sax_dom_parser<base::json::Json>*);
extern template bool nlohmann::detail::parser<base::json::Json, base::json::detail::CharInput>::sax_parse_internal(
    nlohmann::detail::json_sax_dom_callback_parser<base::json::Json>*);

namespace base::json {

// Raised by parseJsonLenient on text that is not JSON. The message gives the position and the kind of fault but
// never quotes the text: what is parsed may be a stored credential or a server's answer.
class JsonError : public std::runtime_error {
 public:
  explicit JsonError(const std::string& what) : std::runtime_error(what) {}
};

// Deep equality of free JSON values:
// - objects compare order-insensitively (same key set, equal values), arrays element-wise in order;
// - numbers compare numerically across integer, unsigned and floating kinds (1 == 1u == 1.0, -0.0 == 0),
//   and a number never equals a string, a bool or null; NaN equals NaN so that this stays an equivalence;
// - binary values compare bytes and subtype.
bool jsonEquals(const Json& a, const Json& b);

// A hash consistent with jsonEquals: equal values hash equal (object members are combined
// order-insensitively, integral-valued doubles hash as the integer they equal).
std::size_t jsonHash(const Json& value);

// Functors for unordered containers keyed by Json.
struct JsonHasher {
  std::size_t operator()(const Json& value) const { return jsonHash(value); }
};
struct JsonEqualTo {
  bool operator()(const Json& a, const Json& b) const { return jsonEquals(a, b); }
};

// The text with every ill-formed UTF-8 sequence replaced by U+FFFD (one per maximal ill-formed
// subpart, as Unicode recommends); overlong forms, surrogates and code points above U+10FFFF are ill-formed.
std::string toValidUtf8(std::string_view text);

// How deep outside text may nest arrays and objects, for every parse of it (answers, stream frames, stored
// files, plug-in messages). Copying, comparing and writing a Json recurse once per level, so this bound is what
// keeps outside input from reaching a deep stack; deeper text is a JsonError naming it.
inline constexpr int kMaxJsonDepth = 512;

// The one way this program parses JSON text into a Json: invalid UTF-8 (in strings or anywhere) is replaced by
// U+FFFD first instead of failing. Text that is not JSON, or nested deeper than kMaxJsonDepth, raises JsonError,
// whose message quotes nothing of the text. Parsed by simdjson; objects are built in time linear in their size
// (document order kept; a repeated key keeps its last value, in its first place). Readers of wire records parse
// through json_dom.h and read simdjson's DOM directly.
Json parseJsonLenient(std::string_view text);

// The same without an exception: none for text that is not JSON.
std::optional<Json> tryParseJsonLenient(std::string_view text);

// The largest text whose parser buffers the process keeps, as one spare, for the next parse of a large text.
// Fresh buffers cost a large parse about twice simdjson's own time (page faults, unmapping), so a program that
// decodes large answers back to back keeps them; by default only those of texts up to 64 KB are kept, since the
// buffers take about 19 bytes per byte of text and a kiosk decodes its 2 MB fleet answer only every 30 s.
void setKeptParseBytes(std::size_t bytes);
// What the desktop keeps: the alert report pages and a large customer's fleet answer.
inline constexpr std::size_t kDesktopKeptParseBytes = std::size_t{16} << 20;
// Frees the kept spare parser's buffers (tens of megabytes after a large customer's fleet answer), for a moment
// when no large answer comes for a while (a logout). A parse running meanwhile keeps its own and puts it back.
void releaseKeptParser();
// Frees the calling thread's own parser buffers (those of its texts up to 64 KB), for a worker that parsed once
// for a task that comes once (the start-up's translations) and may never parse again.
void releaseThreadParser();
// The largest text the kept spare parser can take without growing (0: none kept). A parse on another thread may
// take or return it at any time, so this is for tests and diagnostics.
std::size_t keptParserCapacity();

// Serializes compactly (indent < 0) or pretty-printed; invalid UTF-8 in strings becomes U+FFFD. Never throws
// for encoding reasons; a value nested deeper than kMaxJsonDepth (built, never parsed: parsing refuses it) is a
// JsonError rather than a stack overflow.
std::string dumpJson(const Json& value, int indent = -1);

}  // namespace base::json
