#pragma once

// A formatted text reduced to what the screens draw: blocks (paragraphs, headings, quotes, preformatted text,
// list items) of inline runs (bold, italic, underline, strike-through, code, a link). It holds no markup, no
// attributes and nothing to fetch, so whatever made it (outside HTML, an editor) cannot make a view run a script
// or load an image.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ulvi::rich_text {

struct TextRun {
  std::string text;  // UTF-8; "\n" for a line break inside the block
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike = false;
  bool code = false;
  std::optional<std::string> link;  // an http, https or mailto address (Markdown: also an in-app "/…")

  bool sameStyle(const TextRun& other) const {
    return bold == other.bold && italic == other.italic && underline == other.underline && strike == other.strike &&
           code == other.code && link == other.link;
  }
  friend bool operator==(const TextRun&, const TextRun&) = default;
};

enum class BlockKind { paragraph, heading, quote, preformatted, listItem };

struct RichBlock {
  BlockKind kind = BlockKind::paragraph;
  int headingLevel = 0;  // 1 to 6 for a heading
  bool ordered = false;  // a list item of a numbered list
  int number = 0;        // its number in that list, from 1
  int depth = 0;         // list nesting, 0 for the outermost list
  std::vector<TextRun> runs;

  std::string text() const;
  friend bool operator==(const RichBlock&, const RichBlock&) = default;
};

struct RichDocument {
  std::vector<RichBlock> blocks;

  // The blocks' texts, one per line.
  std::string plainText() const;
  bool empty() const { return blocks.empty(); }
  friend bool operator==(const RichDocument&, const RichDocument&) = default;
};

// Every line of `text` a paragraph of its own, shown as written (blank lines kept).
RichDocument plainTextDocument(std::string_view text);

// Whether `address` may be followed: it starts with "http:", "https:" or "mailto:" (any case), after leading
// white space is removed.
bool isSafeLinkAddress(std::string_view address);

}  // namespace ulvi::rich_text
