#pragma once

// Markdown (the support chat's messages) read into a RichDocument through cmark's CommonMark parser:
// paragraphs, headings, quotes, lists, code blocks, emphasis, strong text, inline code and links. Raw HTML is
// shown as the literal text it is; an image shows its alt text and is never loaded. A link keeps an in-app
// location ("/…") or an http, https or mailto address; any other target leaves plain text. Pure.

#include <string_view>

#include "ulvi_common/presentation/rich_text/rich_document.h"

namespace ulvi::rich_text {

RichDocument markdownToRichDocument(std::string_view markdown);

}  // namespace ulvi::rich_text
