/*
 * Turns a delta into HTML in one pass, with a Converter that collects formatted pieces into a line
 * and writes the line out at each newline. Inline formats come from the operation that holds the
 * text, but the kind of line comes from the operation that holds its newline. Text is escaped
 * before tags are put around it, and the Converter adds its input unchanged, so pieces must reach
 * it already escaped.
 */
#include "tevra/presentation/features/ticketing/utils/delta_to_html.h"

#include <cctype>
#include <string_view>

#include "base/json/json.h"

namespace tevra::presentation::features::ticketing {

namespace {

using Attributes = std::map<std::string, DeltaValue>;

// Each character is handled once, so the ampersands added here are not escaped again. Bytes of
// multi-byte UTF-8 characters never equal these three ASCII signs and pass through.
std::string escapeText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Quotes are replaced after escapeText; the other way round, the ampersand of "&quot;" would
// itself be escaped. Single quotes stay, so the value must stand between double quotes.
std::string escapeAttribute(std::string_view text) {
  std::string out;
  for (char c : escapeText(text)) {
    if (c == '"') {
      out += "&quot;";
    } else {
      out += c;
    }
  }
  return out;
}

// Only a real boolean counts: the text "true" or the number 1 leaves the format off.
bool isTrue(const Attributes& attributes, const std::string& name) {
  const auto it = attributes.find(name);
  return it != attributes.end() && std::holds_alternative<bool>(it->second) && std::get<bool>(it->second);
}

// The pointer leads into the map and holds only while the map is unchanged. It is null for a
// missing attribute or one that is not a text.
const std::string* textOf(const Attributes& attributes, const std::string& name) {
  const auto it = attributes.find(name);
  if (it == attributes.end()) return nullptr;
  return std::get_if<std::string>(&it->second);
}

// Holds finished HTML in out_, the unfinished line in line_ and the tag name of the open list, if
// any, in openList_. At most one list is open at a time.
class Converter {
 public:
  // Ends the current line as a list item, or as a paragraph when listType is null. Neighbouring
  // items of one type share a list; a paragraph or the other type closes it first. An empty
  // paragraph gets a line break, since browsers give a bare one no height.
  void flushLine(const char* listType) {
    std::string line = std::move(line_);
    // A moved-from string has no guaranteed content, so it is emptied explicitly for the next
    // line.
    line_.clear();
    if (!listType) {
      closeList();
      out_ += line.empty() ? "<p><br></p>" : "<p>" + line + "</p>";
      return;
    }
    if (!openList_ || *openList_ != listType) {
      closeList();
      out_ += std::string("<") + listType + ">";
      openList_ = listType;
    }
    out_ += "<li>" + line + "</li>";
  }

  void append(const std::string& piece) { line_ += piece; }

  // Text after the last newline becomes a paragraph; a document ending in a newline gets no extra
  // one. The result is moved out, so call this once, at the end.
  std::string finish() {
    if (!line_.empty()) flushLine(nullptr);
    closeList();
    return std::move(out_);
  }

 private:
  void closeList() {
    if (!openList_) return;
    out_ += *openList_ == "ol" ? "</ol>" : "</ul>";
    openList_.reset();
  }

  std::string out_;
  std::string line_;
  std::optional<std::string> openList_;
};

// The link is innermost and strike-through outermost, a fixed nesting that keeps the tags properly
// paired. A refused address drops the anchor but keeps the text.
std::string formatted(std::string_view piece, const Attributes& attributes) {
  std::string html = escapeText(piece);
  if (const std::string* link = textOf(attributes, "link"); link && isSafeLinkAddress(*link)) {
    html = "<a href=\"" + escapeAttribute(*link) + "\">" + html + "</a>";
  }
  if (isTrue(attributes, "bold")) html = "<strong>" + html + "</strong>";
  if (isTrue(attributes, "italic")) html = "<em>" + html + "</em>";
  if (isTrue(attributes, "underline")) html = "<u>" + html + "</u>";
  if (isTrue(attributes, "strike")) html = "<s>" + html + "</s>";
  return html;
}

const char* listTypeOf(const Attributes& attributes) {
  const std::string* list = textOf(attributes, "list");
  if (!list) return nullptr;
  if (*list == "ordered") return "ol";
  if (*list == "bullet") return "ul";
  return nullptr;
}

}  // namespace

bool isSafeLinkAddress(const std::string& address) {
  const auto colon = address.find(':');
  if (colon == std::string::npos) return false;
  std::string scheme = address.substr(0, colon);
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return scheme == "http" || scheme == "https" || scheme == "mailto";
}

// For example, "Milk" followed by "\n" with list "bullet" gives a one-item ul. One text may hold
// several lines: "a\nb" ends the line "a", and "b" waits for a later newline or for finish.
std::string deltaToHtml(const Delta& delta) {
  Converter converter;
  for (const DeltaInsert& op : delta) {
    if (!op.text) continue;  // an embed ends no line
    const std::string_view text = *op.text;
    std::size_t start = 0;
    while (true) {
      const std::size_t newline = text.find('\n', start);
      const std::string_view piece =
          text.substr(start, newline == std::string_view::npos ? text.npos : newline - start);
      if (!piece.empty()) converter.append(formatted(piece, op.attributes));
      if (newline == std::string_view::npos) break;
      converter.flushLine(listTypeOf(op.attributes));
      start = newline + 1;
    }
  }
  return converter.finish();
}

// An embedded object stays in the delta as an item without text, which deltaToHtml then skips. All
// numbers, whole ones included, are stored as double.
Delta deltaFromJson(const base::json::Json& json) {
  Delta delta;
  if (!json.is_array()) return delta;
  for (const auto& op : json) {
    if (!op.is_object()) continue;
    const auto insert = op.find("insert");
    if (insert == op.end()) continue;
    DeltaInsert item;
    if (insert->is_string()) {
      item.text = insert->get<std::string>();
    } else if (!insert->is_object()) {
      continue;
    }
    if (const auto attributes = op.find("attributes"); attributes != op.end() && attributes->is_object()) {
      for (const auto& [name, value] : attributes->items()) {
        if (value.is_null()) {
          item.attributes[name] = std::monostate{};
        } else if (value.is_boolean()) {
          item.attributes[name] = value.get<bool>();
        } else if (value.is_number()) {
          item.attributes[name] = value.get<double>();
        } else if (value.is_string()) {
          item.attributes[name] = value.get<std::string>();
        }
      }
    }
    delta.push_back(std::move(item));
  }
  return delta;
}

}  // namespace tevra::presentation::features::ticketing
