// The whitelisting HTML reader on any body: it never fails, and what it keeps holds no script's text, no image
// source and no link other than an http, https or mailto address.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ulvi_common/presentation/rich_text/html_to_rich_document.h"

namespace {

// How often `mark` stands in the document's texts.
std::size_t occurrences(const ulvi::rich_text::RichDocument& document, std::string_view mark) {
  std::size_t n = 0;
  for (const auto& block : document.blocks)
    for (const auto& run : block.runs)
      for (auto at = run.text.find(mark); at != std::string::npos; at = run.text.find(mark, at + mark.size())) ++n;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  // A marker inside a script, and an image source, that must never come out as text or link. They come first:
  // after the body, an unclosed tag or attribute of the body would make them the parser's text (an unquoted
  // attribute value may hold "<"), as a browser would show them too.
  const std::string html =
      "<script>FUZZ_SCRIPT_MARK</script><img src=\"http://e.example/FUZZ_IMG\">" + std::string(body);
  const auto document = ulvi::rich_text::htmlToRichDocument(html);
  // The body may spell a marker itself, also in ways the reader rightly turns into it (a character reference,
  // a control character the reader drops): the body read alone says how often; any more is the prefix leaking.
  const auto alone = ulvi::rich_text::htmlToRichDocument(std::string(body));
  if (occurrences(document, "FUZZ_SCRIPT_MARK") > occurrences(alone, "FUZZ_SCRIPT_MARK")) std::abort();
  if (occurrences(document, "FUZZ_IMG") > occurrences(alone, "FUZZ_IMG")) std::abort();
  for (const auto& block : document.blocks)
    for (const auto& run : block.runs)
      if (run.link && !ulvi::rich_text::isSafeLinkAddress(*run.link)) std::abort();
  (void)ulvi::rich_text::richDocumentFromBody(body);
  return 0;
}
