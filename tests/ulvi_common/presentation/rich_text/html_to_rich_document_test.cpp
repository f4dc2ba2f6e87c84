/*
 * Feeds small HTML bodies to the converter and compares the resulting blocks, runs and plain text.
 * Most checks go through plainText(), which joins blocks with a newline; formats and links are
 * read from the runs of a block. Bodies of unknown form enter through richDocumentFromBody, which
 * also accepts text without tags.
 */
#include "ulvi_common/presentation/rich_text/html_to_rich_document.h"

#include <gtest/gtest.h>

#include <chrono>

#include "tests/support/net/fake_server.h"

namespace ulvi::rich_text {
namespace {

TEST(HtmlToRichDocument, DropsActiveContentWithItsText) {
  // The elements vanish together with their content, so "ab" closes up without a gap. In the last
  // case the script is not closed and swallows the rest, and the space left after "bold" is
  // trimmed.
  const struct {
    const char* html;
    const char* text;
  } cases[] = {
      {"<script>alert('x')</script>x", "x"},
      {"<p>a<style>p{color:red}</style>b</p>", "ab"},
      {"<iframe src='https://e.example'>inner</iframe><p>kept</p>", "kept"},
      {"<object data='x.swf'>fallback</object><embed src='y'>z", "z"},
      {"<html><head><title>T</title></head><body><p>body</p></body></html>", "body"},
      {"<p>unclosed <b>bold <script>document.cookie", "unclosed bold"},
  };
  for (const auto& c : cases) EXPECT_EQ(htmlToRichDocument(c.html).plainText(), c.text) << c.html;
}

TEST(HtmlToRichDocument, ImageShowsItsAltTextAndIsNeverFetched) {
  tevra::test::FakeServer server;
  // The wildcard answers any GET path, so a fetch of either image would be recorded.
  server.route("GET", "/*", tevra::test::Reply::text("png"));
  const std::string html = "<p>before <img src=\"" + server.url("/pixel.png") + "\" alt=\"chart\"> after</p>" +
                           "<img src=\"" + server.url("/no-alt.png") + "\">";
  const RichDocument document = htmlToRichDocument(html);
  // Waits up to 200 ms for a first request, so one sent in the background would be noticed too;
  // false means that none came.
  EXPECT_FALSE(server.waitForRequests(1, std::chrono::milliseconds(200)));
  EXPECT_TRUE(server.requests().empty());
  // The second image has no alt text and adds nothing, not even an empty line.
  EXPECT_EQ(document.plainText(), "before chart after");
}

TEST(HtmlToRichDocument, KeepsOnlySafeLinks) {
  const RichDocument document = htmlToRichDocument(
      "<p><a href=\"javascript:alert(1)\">js</a> <a href=\"https://karvo.example/x\" onclick=\"x()\">web</a> "
      "<a href=\"MAILTO:a@b.example\">mail</a> <a href=\"data:text/html,x\">data</a> <a "
      "href=\"/relative\">rel</a></p>");
  ASSERT_EQ(document.blocks.size(), 1u);
  // A rejected target costs the run its link but not its text.
  EXPECT_EQ(document.plainText(), "js web mail data rel");
  std::vector<std::string> links;
  for (const auto& run : document.blocks[0].runs)
    if (run.link) links.push_back(run.text + "=" + *run.link);
  // The https and mailto targets survive; javascript, data and relative ones do not. The scheme is
  // compared without regard to case, and the target is kept as written.
  EXPECT_EQ(links, (std::vector<std::string>{"web=https://karvo.example/x", "mail=MAILTO:a@b.example"}));
}

TEST(HtmlToRichDocument, ReadsBlocksAndInlineFormats) {
  const RichDocument document = htmlToRichDocument(
      "<h2>Title</h2><p>Hello <strong>bold</strong> <em>it</em> <u>u</u> <s>s</s> <code>c</code><br>next</p>"
      "<blockquote><p>quoted</p></blockquote><ol><li>one</li><li>two</li></ol><ul><li>dot</li></ul>"
      "<pre>a  b\n c</pre><div>  spaced   out  </div>");
  // Heading, paragraph, quote, three list items, preformatted text and the div: the p inside the
  // blockquote adds no block of its own.
  ASSERT_EQ(document.blocks.size(), 8u);
  EXPECT_EQ(document.blocks[0].kind, BlockKind::heading);
  EXPECT_EQ(document.blocks[0].headingLevel, 2);
  // The spaces between the formatted words are runs of their own, so the formatted ones sit at the
  // odd indexes 1 to 9.
  const auto& runs = document.blocks[1].runs;
  EXPECT_EQ(document.blocks[1].text(), "Hello bold it u s c\nnext");
  EXPECT_TRUE(runs[1].bold);
  EXPECT_EQ(runs[1].text, "bold");
  EXPECT_TRUE(runs[3].italic);
  EXPECT_TRUE(runs[5].underline);
  EXPECT_TRUE(runs[7].strike);
  EXPECT_TRUE(runs[9].code);
  EXPECT_EQ(document.blocks[2].kind, BlockKind::quote);
  EXPECT_EQ(document.blocks[3].kind, BlockKind::listItem);
  EXPECT_TRUE(document.blocks[3].ordered);
  EXPECT_EQ(document.blocks[4].number, 2);
  EXPECT_FALSE(document.blocks[5].ordered);
  // Preformatted text keeps its spaces and line break, while the div below is collapsed and
  // trimmed.
  EXPECT_EQ(document.blocks[6].text(), "a  b\n c");
  EXPECT_EQ(document.blocks[7].text(), "spaced out");
}

TEST(HtmlToRichDocument, BodyWithoutTagsIsPlainTextAndEntitiesAreDecodedInHtml) {
  // Without tags each line becomes a block, and a lone "<" or ">" stays text.
  EXPECT_EQ(richDocumentFromBody("line one\nline two").blocks.size(), 2u);
  EXPECT_EQ(richDocumentFromBody("a < b and c > d").plainText(), "a < b and c > d");
  EXPECT_EQ(richDocumentFromBody("<p>Tom &amp; Jerry &lt;3</p>").plainText(), "Tom & Jerry <3");
  EXPECT_TRUE(htmlToRichDocument("").empty());
}

// libxml2 ends a document at a NUL: the text after one was lost, and a body starting with one read as nothing.
TEST(HtmlToRichDocument, ControlCharactersDoNotCutTheBody) {
  using namespace std::string_literals;
  // The html is a std::string built with the s suffix, because a char pointer would end at the
  // NUL. The last literal is split because "\x01b" would be read as one longer escape.
  const struct {
    std::string html;
    const char* text;
  } cases[] = {
      {"<p>before</p>\0<p>after</p>"s, "before\n\uFFFD\nafter"},
      {"\0<p>x</p>"s, "\uFFFD\nx"},
      {"<p>a\x01"
       "b\x1f"
       "c</p>"s,
       "a\uFFFDb\uFFFDc"},
  };
  for (const auto& c : cases) EXPECT_EQ(htmlToRichDocument(c.html).plainText(), c.text) << c.text;
  // The path for bodies without tags needs the same replacement.
  EXPECT_EQ(richDocumentFromBody("plain\0text"s).plainText(), "plain\uFFFDtext");
}

}  // namespace
}  // namespace ulvi::rich_text
