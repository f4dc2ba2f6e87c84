#pragma once

// Outside HTML (ticket bodies, which are often forwarded e-mails) read into a RichDocument through libxml2's
// recovering HTML parser, with no network access, keeping only whitelisted markup: p, br, div, span, b and
// strong, i and em, u, s, a, lists, blockquote, pre and code, headings. Script, style, iframe, object, embed
// (and the document head) go with their content; an image becomes its alt text, or nothing, and is never
// fetched; every attribute is dropped except an http, https or mailto href. Other elements keep their text.
// Pure: it can run off the main loop.

#include <string_view>

#include "ulvi_common/presentation/rich_text/rich_document.h"

namespace ulvi::rich_text {

RichDocument htmlToRichDocument(std::string_view html);

// Whether `text` holds a tag start ("<" then a letter, "/", "!" or "?"): text without one is not HTML and is
// better shown as written.
bool looksLikeHtml(std::string_view text);

// HTML when it looks like it, plain text otherwise.
RichDocument richDocumentFromBody(std::string_view body);

}  // namespace ulvi::rich_text
