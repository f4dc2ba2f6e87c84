/*
 * Parses Markdown with cmark and flattens the resulting tree into the block list of a
 * RichDocument. One walk goes down the block nodes, carrying the shape (kind, depth, number) that
 * enclosing quotes and lists give to the text inside; a second goes down the inline nodes,
 * carrying the text style. Text enters the document only between open() and close(). The text is
 * copied, so the result does not depend on the tree once that is freed.
 */
#include "ulvi_common/presentation/rich_text/markdown_to_rich_document.h"

#include <cmark.h>

#include <memory>
#include <string>

namespace ulvi::rich_text {

namespace {

// Freeing a cmark node frees its descendants too, so only the root is ever owned.
struct NodeFree {
  void operator()(cmark_node* node) const { cmark_node_free(node); }
};

// cmark keeps ownership of the literal and returns null for nodes that have none, so the text is
// copied and null becomes an empty string.
std::string literalOf(cmark_node* node) {
  const char* text = cmark_node_get_literal(node);
  return text ? text : "";
}

// The emptiness test guards front(), which must not be called on an empty string.
bool keptLink(const std::string& url) { return (!url.empty() && url.front() == '/') || isSafeLinkAddress(url); }

class MarkdownReader {
 public:
  RichDocument take() { return std::move(document_); }

  void blocks(cmark_node* parent, const RichBlock& shape, int level) {
    if (level > 128) return;  // the parser bounds nesting too; the stack stays small either way
    // Items count up from the list's own start: a list written from 3 gives 3, 4, 5. Under a
    // parent that is not a list the value goes unused.
    int number = cmark_node_get_list_start(parent);
    for (cmark_node* node = cmark_node_first_child(parent); node; node = cmark_node_next(node)) {
      // Each child starts from a fresh copy of the shape, so a heading's kind or an item's number
      // does not leak to its siblings. Two paragraphs in item 3 both become list item blocks
      // numbered 3.
      RichBlock next = shape;
      next.runs.clear();
      switch (cmark_node_get_type(node)) {
        case CMARK_NODE_PARAGRAPH:
          open(next);
          inlines(node, TextRun{}, level);
          close();
          break;
        case CMARK_NODE_HEADING:
          next.kind = BlockKind::heading;
          next.headingLevel = cmark_node_get_heading_level(node);
          open(next);
          inlines(node, TextRun{}, level);
          close();
          break;
        case CMARK_NODE_BLOCK_QUOTE:
          // A quote inside a list item stays a list item, keeping its number and depth.
          if (next.kind != BlockKind::listItem) next.kind = BlockKind::quote;
          blocks(node, next, level + 1);
          break;
        case CMARK_NODE_LIST: {
          RichBlock list = next;
          // A list directly in a quote or at the top starts at depth 0; one inside an item of
          // depth 0 gets depth 1.
          list.depth = shape.kind == BlockKind::listItem ? shape.depth + 1 : 0;
          blocks(node, list, level + 1);
          break;
        }
        case CMARK_NODE_ITEM: {
          next.kind = BlockKind::listItem;
          next.ordered = cmark_node_get_list_type(parent) == CMARK_ORDERED_LIST;
          next.number = number++;
          blocks(node, next, level + 1);
          break;
        }
        case CMARK_NODE_CODE_BLOCK:
        case CMARK_NODE_HTML_BLOCK: {
          // Raw HTML is text like any other: never markup.
          std::string text = literalOf(node);
          while (!text.empty() && text.back() == '\n') text.pop_back();
          // A code block changes the kind even inside a list or quote, while raw HTML keeps the
          // surrounding one.
          next.kind = cmark_node_get_type(node) == CMARK_NODE_CODE_BLOCK ? BlockKind::preformatted : next.kind;
          open(next);
          TextRun run;
          run.code = next.kind == BlockKind::preformatted;
          add(std::move(text), run);
          close();
          break;
        }
        default:
          break;  // thematic breaks and the like
      }
    }
  }

 private:
  void inlines(cmark_node* parent, const TextRun& style, int level) {
    if (level > 256) return;
    for (cmark_node* node = cmark_node_first_child(parent); node; node = cmark_node_next(node)) {
      TextRun inner = style;
      switch (cmark_node_get_type(node)) {
        case CMARK_NODE_TEXT:
        case CMARK_NODE_HTML_INLINE:  // shown as written
          add(literalOf(node), style);
          break;
        case CMARK_NODE_CODE:
          inner.code = true;
          add(literalOf(node), inner);
          break;
        case CMARK_NODE_SOFTBREAK:
          add(" ", style);
          break;
        case CMARK_NODE_LINEBREAK:
          add("\n", style);
          break;
        case CMARK_NODE_EMPH:
          inner.italic = true;
          inlines(node, inner, level + 1);
          break;
        case CMARK_NODE_STRONG:
          inner.bold = true;
          inlines(node, inner, level + 1);
          break;
        case CMARK_NODE_LINK: {
          const char* url = cmark_node_get_url(node);
          // Cleared first, so a link whose address is not kept still shows its text, only without
          // a target.
          inner.link.reset();
          if (url && keptLink(url)) inner.link = std::string(url);
          inlines(node, inner, level + 1);
          break;
        }
        case CMARK_NODE_IMAGE:
          inner.link.reset();  // its text only: the image is never loaded
          inlines(node, inner, level + 1);
          break;
        default:
          inlines(node, style, level + 1);
          break;
      }
    }
  }

  void open(const RichBlock& shape) {
    document_.blocks.push_back(shape);
    open_ = true;
  }
  void close() {
    // A block that received no text, such as an empty heading, is removed again.
    if (open_ && document_.blocks.back().runs.empty()) document_.blocks.pop_back();
    open_ = false;
  }
  void add(std::string text, const TextRun& style) {
    if (!open_ || text.empty()) return;
    auto& runs = document_.blocks.back().runs;
    TextRun run = style;
    run.text = std::move(text);
    // Neighbours of equal style are joined: "one", a soft break and "two" arrive as three pieces
    // and end as the single run "one two".
    if (!runs.empty() && runs.back().sameStyle(run))
      runs.back().text += run.text;
    else
      runs.push_back(std::move(run));
  }

  RichDocument document_;
  bool open_ = false;
};

}  // namespace

RichDocument markdownToRichDocument(std::string_view markdown) {
  // The length is passed along, so the view need not end in a NUL.
  std::unique_ptr<cmark_node, NodeFree> root(cmark_parse_document(markdown.data(), markdown.size(), CMARK_OPT_DEFAULT));
  if (!root) return plainTextDocument(markdown);
  MarkdownReader reader;
  reader.blocks(root.get(), RichBlock{}, 0);
  return reader.take();
}

}  // namespace ulvi::rich_text
