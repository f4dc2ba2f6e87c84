#include "ulvi_common/presentation/rich_text/html_to_rich_document.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <cctype>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "base/json/document_text.h"

namespace ulvi::rich_text {

namespace {

std::string_view nameOf(const xmlNode* node) {
  return node->name ? std::string_view(reinterpret_cast<const char*>(node->name)) : std::string_view();
}

bool dropsContent(std::string_view name) {
  static constexpr std::string_view kDropped[] = {
      "script", "style",    "iframe",   "object", "title",  "noscript", "template", "svg",   "math",   "applet",
      "frame",  "frameset", "textarea", "select", "button", "canvas",   "audio",    "video", "picture"};
  for (auto dropped : kDropped)
    if (name == dropped) return true;
  return false;
}

// Elements that start and end a block of their own; the others are inline (their text joins the block).
bool isBlock(std::string_view name) {
  static constexpr std::string_view kBlocks[] = {
      "p",        "div",     "blockquote", "pre",   "h1",     "h2",         "h3",      "h4",     "h5",     "h6",
      "li",       "ul",      "ol",         "table", "tr",     "section",    "article", "header", "footer", "address",
      "center",   "dl",      "dt",         "dd",    "figure", "figcaption", "aside",   "nav",    "main",   "form",
      "fieldset", "caption", "thead",      "tbody", "tfoot",  "hr",         "body",    "html"};
  for (auto block : kBlocks)
    if (name == block) return true;
  return false;
}

struct Context {
  BlockKind kind = BlockKind::paragraph;
  int headingLevel = 0;
  bool ordered = false;
  int number = 0;
  int depth = 0;
};

struct ListState {
  bool ordered = false;
  int next = 1;
};

class Builder {
 public:
  RichDocument take() {
    flush();
    return std::move(document_);
  }

  void walk(const xmlNode* node, TextRun style, int level) {
    // The parser's tree is bounded by the input, but deep nesting must not exhaust the stack.
    if (level > 256) return;
    for (const xmlNode* child = node; child; child = child->next) visit(child, style, level);
  }

 private:
  void visit(const xmlNode* node, const TextRun& style, int level) {
    if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
      if (node->content) addText(reinterpret_cast<const char*>(node->content), style);
      return;
    }
    if (node->type != XML_ELEMENT_NODE) return;  // comments, processing instructions, ...
    std::string name(nameOf(node));
    for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (dropsContent(name)) return;
    if (name == "br") {
      addText("\n", style, true);
      return;
    }
    // Void elements: the parser may hang the text that follows them under them; that text is kept.
    if (name == "embed" || name == "input" || name == "meta" || name == "link" || name == "source") {
      walk(node->children, style, level + 1);
      return;
    }
    if (name == "img") {
      if (xmlChar* alt = xmlGetProp(node, reinterpret_cast<const xmlChar*>("alt"))) {
        addText(reinterpret_cast<const char*>(alt), style);
        xmlFree(alt);
      }
      return;
    }
    TextRun inner = style;
    inner.text.clear();
    if (name == "b" || name == "strong") inner.bold = true;
    if (name == "i" || name == "em") inner.italic = true;
    if (name == "u" || name == "ins") inner.underline = true;
    if (name == "s" || name == "strike" || name == "del") inner.strike = true;
    if (name == "code" || name == "tt" || name == "kbd" || name == "samp") inner.code = true;
    if (name == "a") {
      inner.link.reset();
      if (xmlChar* href = xmlGetProp(node, reinterpret_cast<const xmlChar*>("href"))) {
        std::string address(reinterpret_cast<const char*>(href));
        xmlFree(href);
        if (isSafeLinkAddress(address)) inner.link = std::move(address);
      }
    }
    if (name == "td" || name == "th") addText(" ", style);
    if (!isBlock(name)) {
      walk(node->children, inner, level + 1);
      return;
    }
    if (name == "ul" || name == "ol") {
      lists_.push_back(ListState{name == "ol", 1});
      walk(node->children, inner, level + 1);
      lists_.pop_back();
      endBlock();
      return;
    }
    Context next = contexts_.empty() ? Context{} : contexts_.back();
    if (name == "blockquote") {
      next.kind = BlockKind::quote;
    } else if (name == "pre") {
      next.kind = BlockKind::preformatted;
    } else if (name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6') {
      next.kind = BlockKind::heading;
      next.headingLevel = name[1] - '0';
    } else if (name == "li") {
      next.kind = BlockKind::listItem;
      if (!lists_.empty()) {
        next.ordered = lists_.back().ordered;
        next.number = lists_.back().next++;
        next.depth = static_cast<int>(lists_.size()) - 1;
      } else {
        next.ordered = false;
        next.number = 1;
        next.depth = 0;
      }
    } else if (next.kind == BlockKind::heading) {
      next.kind = BlockKind::paragraph;  // a block inside a heading is unusual: plain text
    }
    // A paragraph or division inside a quote, a list item or preformatted text keeps that kind.
    endBlock();
    contexts_.push_back(next);
    walk(node->children, inner, level + 1);
    endBlock();
    contexts_.pop_back();
  }

  bool preformatted() const { return !contexts_.empty() && contexts_.back().kind == BlockKind::preformatted; }

  void addText(const std::string& raw, const TextRun& style, bool lineBreak = false) {
    std::string text;
    if (lineBreak || preformatted()) {
      text = raw;
    } else {
      // White space collapses to one space, and none at the start of a block or after a line break.
      bool space = open_ && !open_->runs.empty() &&
                   (open_->runs.back().text.empty() || open_->runs.back().text.back() == ' ' ||
                    open_->runs.back().text.back() == '\n');
      if (!open_) space = true;
      for (char c : raw) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
          if (!space) text += ' ';
          space = true;
        } else {
          text += c;
          space = false;
        }
      }
      if (text.empty()) return;
    }
    if (!open_) {
      const Context context = contexts_.empty() ? Context{} : contexts_.back();
      RichBlock block;
      block.kind = context.kind;
      block.headingLevel = context.headingLevel;
      block.ordered = context.ordered;
      block.number = context.number;
      block.depth = context.depth;
      document_.blocks.push_back(std::move(block));
      open_ = &document_.blocks.back();
      // A list item split by an inner block continues without a second number.
    }
    TextRun run = style;
    run.text = std::move(text);
    if (!open_->runs.empty() && open_->runs.back().sameStyle(run))
      open_->runs.back().text += run.text;
    else
      open_->runs.push_back(std::move(run));
  }

  void endBlock() { flush(); }

  // Closes the open block: trailing white space goes, and a block with no text is dropped.
  void flush() {
    if (!open_) return;
    RichBlock& block = *open_;
    open_ = nullptr;
    if (block.kind != BlockKind::preformatted) {
      while (!block.runs.empty()) {
        auto& last = block.runs.back().text;
        while (!last.empty() && (last.back() == ' ' || last.back() == '\n')) last.pop_back();
        if (!last.empty()) break;
        block.runs.pop_back();
      }
      while (!block.runs.empty()) {
        auto& first = block.runs.front().text;
        std::size_t skip = 0;
        while (skip < first.size() && (first[skip] == ' ' || first[skip] == '\n')) ++skip;
        first.erase(0, skip);
        if (!first.empty()) break;
        block.runs.erase(block.runs.begin());
      }
    }
    if (block.runs.empty()) document_.blocks.pop_back();
  }

  RichDocument document_;
  RichBlock* open_ = nullptr;  // the last block of document_ while text may still join it
  std::vector<Context> contexts_;
  std::vector<ListState> lists_;
};

struct DocFree {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

}  // namespace

bool looksLikeHtml(std::string_view text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '<') continue;
    const unsigned char next = static_cast<unsigned char>(text[i + 1]);
    if (std::isalpha(next) || next == '/' || next == '!' || next == '?') return true;
  }
  return false;
}

RichDocument htmlToRichDocument(std::string_view body) {
  if (body.empty() || body.size() > static_cast<std::size_t>(INT_MAX)) return {};
  // libxml2 ends the document at a NUL and drops other controls with what follows them: each becomes U+FFFD
  // first, so the rest of the body is read.
  const std::string html = base::json::toDocumentText(body);
  if (html.size() > static_cast<std::size_t>(INT_MAX)) return {};
  const int options = HTML_PARSE_NONET | HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING;
  std::unique_ptr<xmlDoc, DocFree> doc(
      htmlReadMemory(html.data(), static_cast<int>(html.size()), nullptr, "UTF-8", options));
  if (!doc) return plainTextDocument(html);
  Builder builder;
  builder.walk(xmlDocGetRootElement(doc.get()), TextRun{}, 0);
  return builder.take();
}

RichDocument richDocumentFromBody(std::string_view body) {
  return looksLikeHtml(body) ? htmlToRichDocument(body) : plainTextDocument(base::json::toDocumentText(body));
}

}  // namespace ulvi::rich_text
