#pragma once

// The rich-text editor's document (its delta: insert operations of text or of an embedded object, each with
// optional attributes) as the HTML the ticketing system takes: paragraphs, ordered and bullet lists, bold,
// italic, underline, strike-through and links, with the text escaped. Everything else the editor can express
// is written as plain paragraphs or dropped. A link keeps its text, but only an http, https or mailto address
// becomes an href: any other scheme (javascript:, data:, ...) or a relative address is left out, so no script
// reaches the ticketing system through a reply.

#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/json/json_fwd.h"

namespace tevra::presentation::features::ticketing {

// An attribute's value as the editor gives it (indentation levels are numbers, colours texts, ...).
using DeltaValue = std::variant<std::monostate, bool, double, std::string>;

struct DeltaInsert {
  std::optional<std::string> text;  // none: an embed (an image, ...), which is dropped
  std::map<std::string, DeltaValue> attributes;

  friend bool operator==(const DeltaInsert&, const DeltaInsert&) = default;
};

using Delta = std::vector<DeltaInsert>;

// Pure; never fails.
std::string deltaToHtml(const Delta& delta);

// The editor's JSON form, [{"insert": "text" | {embed}, "attributes": {...}}, ...], read leniently: an
// operation whose insert is neither a text nor an object is left out, as are attribute values of other
// types than null, true/false, a number or a text; a value that is not an array gives an empty document.
Delta deltaFromJson(const base::json::Json& json);

// Whether `address` may be written as a link's href: it starts with "http:", "https:" or "mailto:" (any case).
bool isSafeLinkAddress(const std::string& address);

}  // namespace tevra::presentation::features::ticketing
