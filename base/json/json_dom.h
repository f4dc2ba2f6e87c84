#pragma once

// Outside JSON text parsed once by simdjson, and the free Json values built from its DOM. Heavy (simdjson.h):
// include it only from the .cpp files that read a DOM, never from a header others include.
#include <simdjson.h>

#include <memory>
#include <string_view>

#include "base/json/json.h"

namespace base::json {

// One parse of outside text, under kMaxJsonDepth. Almost always simdjson's DOM. simdjson refuses a few texts
// that nlohmann's reader has always taken (an integer beyond 64 bits, a leading byte-order mark); those are
// read by nlohmann into a Json instead, so what is accepted neither widens nor narrows.
//
// Neither copyable nor movable: the DOM may live in this thread's reusable parser, so a ParsedJson is used
// where it was made (a worker parses and reads in one job).
class ParsedJson {
 public:
  // Throws JsonError, as parseJsonLenient does.
  explicit ParsedJson(std::string_view text);
  ~ParsedJson();
  ParsedJson(const ParsedJson&) = delete;
  ParsedJson& operator=(const ParsedJson&) = delete;

  bool hasDom() const { return hasDom_; }
  // Only when hasDom().
  simdjson::dom::element dom() const { return root_; }
  // Only when !hasDom().
  const Json& json() const { return json_; }
  // The value as a Json, whichever way it was read; the ParsedJson is spent.
  Json takeJson();

  // A parser with its padded copy of the text (json_dom.cpp).
  struct Slot;

 private:
  static Slot* takeSpare();
  static Slot& threadSlot();
  friend void releaseThreadParser();
  void release();

  Slot* slot_ = nullptr;
  bool ownsSlot_ = false;  // a spare slot (returned when done), else this thread's reused one
  simdjson::dom::element root_;
  Json json_;
  bool hasDom_ = false;
};

// The free value of a DOM element: objects keep document order and a repeated key keeps its last value in its
// first place (as nlohmann's reader does), in time linear in the size. Recurses once per level: DOM values of
// outside text are never deeper than kMaxJsonDepth.
Json buildJson(simdjson::dom::element element);

// nlohmann's name of the element's JSON type ("object", "array", "string", "number", "boolean", "null"), so
// that errors read the same whichever value they were about.
const char* typeName(simdjson::dom::element element);

}  // namespace base::json
