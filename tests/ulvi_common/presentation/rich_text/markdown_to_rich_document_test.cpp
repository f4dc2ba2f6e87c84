/*
 * Converts short Markdown texts and checks the runs and blocks that come out. Inline cases are
 * flattened by describe() into strings that can be compared in one go; the block case looks at
 * kinds, list numbers and text directly. Raw HTML is expected to come through as literal text.
 */
#include "ulvi_common/presentation/rich_text/markdown_to_rich_document.h"

#include <gtest/gtest.h>

namespace ulvi::rich_text {
namespace {

// The runs of a one-block answer as "text[flags]", flags b (bold), i (italic), c (code), l=<target>.
std::vector<std::string> describe(const RichDocument& document) {
  // Runs of several blocks would end up in one list without a boundary, so this suits single-block
  // inputs.
  std::vector<std::string> out;
  for (const auto& block : document.blocks)
    for (const auto& run : block.runs) {
      // The flags have a fixed order, so a bold italic run reads "bi" whichever marker came first.
      std::string flags = std::string(run.bold ? "b" : "") + (run.italic ? "i" : "") + (run.code ? "c" : "");
      if (run.link) flags += "l=" + *run.link;
      out.push_back(run.text + "[" + flags + "]");
    }
  return out;
}

TEST(MarkdownToRichDocument, InlineFormatsLinksRawHtmlAndImages) {
  // A relative target is kept here, a javascript one is dropped and its text stays. Inline HTML
  // merges with the text around it into one run, and an image leaves its alt text as a plain run.
  const struct {
    const char* markdown;
    std::vector<std::string> runs;
  } cases[] = {
      {"**Bold** and *it*", {"Bold[b]", " and []", "it[i]"}},
      {"Run `tevractl status`", {"Run []", "tevractl status[c]"}},
      {"See [statistics](/insights/statistics)", {"See []", "statistics[l=/insights/statistics]"}},
      {"[help](https://karvo.example/aide)", {"help[l=https://karvo.example/aide]"}},
      {"[bad](javascript:alert(1))", {"bad[]"}},
      {"Hi <script>alert(1)</script> there", {"Hi <script>alert(1)</script> there[]"}},
      {"![a chart](https://e.example/chart.png)", {"a chart[]"}},
  };
  for (const auto& c : cases) EXPECT_EQ(describe(markdownToRichDocument(c.markdown)), c.runs) << c.markdown;
}

TEST(MarkdownToRichDocument, BlocksListsAndRawHtmlBlocks) {
  const RichDocument document = markdownToRichDocument(
      "# Title\n\n1. one\n2. two\n\n- dot\n\n> quoted\n\n<script>x()</script>\n\n```\ncode\n```\n");
  // Heading, two numbered items, a bullet, the quote, the HTML block and the fenced code, whose
  // final newline is not part of its text.
  ASSERT_EQ(document.blocks.size(), 7u);
  EXPECT_EQ(document.blocks[0].kind, BlockKind::heading);
  EXPECT_EQ(document.blocks[0].headingLevel, 1);
  EXPECT_TRUE(document.blocks[1].ordered);
  EXPECT_EQ(document.blocks[2].number, 2);
  EXPECT_EQ(document.blocks[3].kind, BlockKind::listItem);
  EXPECT_FALSE(document.blocks[3].ordered);
  EXPECT_EQ(document.blocks[4].kind, BlockKind::quote);
  EXPECT_EQ(document.blocks[5].text(), "<script>x()</script>");  // a raw HTML block is text
  EXPECT_EQ(document.blocks[6].kind, BlockKind::preformatted);
  EXPECT_EQ(document.blocks[6].text(), "code");
}

}  // namespace
}  // namespace ulvi::rich_text
