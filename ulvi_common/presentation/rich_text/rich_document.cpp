/*
 * Splits plain text into paragraph blocks, joins blocks back into text, and tells by its scheme
 * whether a link address may be followed.
 */
#include "ulvi_common/presentation/rich_text/rich_document.h"

#include <cctype>

namespace ulvi::rich_text {

std::string RichBlock::text() const {
  std::string out;
  for (const auto& run : runs) out += run.text;
  return out;
}

std::string RichDocument::plainText() const {
  std::string out;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    if (i) out += '\n';
    out += blocks[i].text();
  }
  return out;
}

RichDocument plainTextDocument(std::string_view text) {
  RichDocument document;
  std::size_t start = 0;
  // The bound includes text.size(), so text that ends in a newline gets a last empty paragraph:
  // "a\n" gives "a" and an empty one, and empty text gives one empty block.
  while (start <= text.size()) {
    const auto end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    RichBlock block;
    if (!line.empty()) {
      TextRun run;
      run.text = std::string(line);
      block.runs.push_back(std::move(run));
    }
    document.blocks.push_back(std::move(block));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return document;
}

bool isSafeLinkAddress(std::string_view address) {
  while (!address.empty() && std::isspace(static_cast<unsigned char>(address.front()))) address.remove_prefix(1);
  const auto colon = address.find(':');
  if (colon == std::string_view::npos) return false;
  std::string scheme;
  for (char c : address.substr(0, colon)) scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return scheme == "http" || scheme == "https" || scheme == "mailto";
}

}  // namespace ulvi::rich_text
