/*
 * Checks how a rich-text delta, a list of inserts with attributes, becomes HTML, and how such a
 * delta is read from JSON. Text gathers into a line until a newline ends it; the attributes on the
 * text choose the inline tags, and those on the newline choose between paragraph and list item.
 * deltaFromJson gives the Delta that deltaToHtml takes, and the second test runs the two in that
 * order.
 */
#include "tevra/presentation/features/ticketing/utils/delta_to_html.h"

#include <gtest/gtest.h>

#include "base/json/json.h"

namespace tevra::presentation::features::ticketing {
namespace {

// With no attributes given, the insert is plain text. A "\n" insert made here with a "list"
// attribute formats the line before it.
DeltaInsert text(std::string t, std::map<std::string, DeltaValue> attributes = {}) {
  return {std::move(t), std::move(attributes)};
}
// An insert without text stands for an embedded object. It adds nothing and does not break the
// line: "a", image, "b\n" gives one paragraph "ab".
DeltaInsert image() { return {std::nullopt, {}}; }

TEST(DeltaToHtml, WritesParagraphsListsAndInlineFormatting) {
  // Typed as DeltaValue to hold a real boolean. The string "true" is a different value and does
  // not make text bold.
  const DeltaValue yes = true;
  struct Case {
    const char* name;
    // Neighbouring items of one list kind share a list, which closes when the kind changes, a
    // paragraph follows or the delta ends. An unknown list value gives a paragraph. A last line
    // without a newline is still written, while a final newline adds no empty paragraph after it.
    Delta delta;
    // Tags nest in a fixed order whatever the attributes' order: the link inside strong inside em,
    // and u inside s. An empty paragraph holds a br, an empty list item nothing. Quotes are
    // escaped in an address but not in text. Links stay for http, https and mailto in either case,
    // with the address as written; other addresses leave just their text.
    const char* html;
  } cases[] = {
      {"only the final newline", {text("\n")}, "<p><br></p>"},
      {"empty lines", {text("a\n\n\nb\n")}, "<p>a</p><p><br></p><p><br></p><p>b</p>"},
      {"escaped text", {text("1 < 2 & 3 \"q\"\n")}, "<p>1 &lt; 2 &amp; 3 \"q\"</p>"},
      {"one bold word", {text("a "), text("b", {{"bold", yes}}), text(" c\n")}, "<p>a <strong>b</strong> c</p>"},
      {"nesting",
       {text("w", {{"bold", yes}, {"italic", yes}, {"link", std::string("https://x.org")}}), text("\n")},
       "<p><em><strong><a href=\"https://x.org\">w</a></strong></em></p>"},
      {"underline and strike",
       {text("u", {{"underline", yes}, {"strike", yes}}), text("\n")},
       "<p><s><u>u</u></s></p>"},
      {"bullet list closed before a paragraph",
       {text("one"), text("\n", {{"list", std::string("bullet")}}), text("two"),
        text("\n", {{"list", std::string("bullet")}}), text("three\n")},
       "<ul><li>one</li><li>two</li></ul><p>three</p>"},
      {"ordered then bullet",
       {text("a"), text("\n", {{"list", std::string("ordered")}}), text("b"),
        text("\n", {{"list", std::string("bullet")}})},
       "<ol><li>a</li></ol><ul><li>b</li></ul>"},
      {"empty item", {text("\n", {{"list", std::string("bullet")}})}, "<ul><li></li></ul>"},
      {"other list value", {text("a"), text("\n", {{"list", std::string("checked")}})}, "<p>a</p>"},
      {"three lines in one bold operation",
       {text("x\ny\nz\n", {{"bold", yes}})},
       "<p><strong>x</strong></p><p><strong>y</strong></p><p><strong>z</strong></p>"},
      {"image dropped", {text("a"), image(), text("b\n")}, "<p>ab</p>"},
      {"last line without newline",
       {text("a"), text("\n", {{"list", std::string("bullet")}}), text("tail")},
       "<ul><li>a</li></ul><p>tail</p>"},
      {"list open at the end", {text("a"), text("\n", {{"list", std::string("ordered")}})}, "<ol><li>a</li></ol>"},
      {"ignored attributes",
       {text("h"), text("\n", {{"header", 1.0}}), text("q", {{"color", std::string("#f00")}, {"italic", yes}}),
        text("\n", {{"blockquote", yes}, {"align", std::string("center")}, {"indent", 2.0}})},
       "<p>h</p><p><em>q</em></p>"},
      {"bold not true", {text("b", {{"bold", std::string("true")}}), text("\n")}, "<p>b</p>"},
      {"script address keeps the text only",
       {text("x", {{"link", std::string("javascript:alert(1)")}, {"bold", yes}}), text("\n")},
       "<p><strong>x</strong></p>"},
      {"other unsafe addresses",
       {text("a", {{"link", std::string(" javascript:alert(1)")}}), text("b", {{"link", std::string("JAVASCRIPT:x")}}),
        text("c", {{"link", std::string("data:text/html,<b>")}}), text("d", {{"link", std::string("/relative")}}),
        text("\n")},
       "<p>abcd</p>"},
      {"quoted address",
       {text("x", {{"link", std::string("https://a.b/?q=\"1\"&r=<2>")}}), text("\n")},
       "<p><a href=\"https://a.b/?q=&quot;1&quot;&amp;r=&lt;2&gt;\">x</a></p>"},
      {"mail and plain http",
       {text("m", {{"link", std::string("MailTo:a@b.c")}}), text("h", {{"link", std::string("http://h")}}), text("\n")},
       "<p><a href=\"MailTo:a@b.c\">m</a><a href=\"http://h\">h</a></p>"},
  };
  // The case name is printed on a mismatch, as the HTML alone does not tell which rule failed.
  for (const auto& c : cases) EXPECT_EQ(deltaToHtml(c.delta), c.html) << c.name;
}

TEST(DeltaToHtml, ReadsTheEditorsJsonLeniently) {
  // Two of the five elements are dropped without an exception, and the rest yields only the bold
  // "a". The array under "x" does not disturb the "bold" beside it.
  const auto delta = deltaFromJson(base::json::parseJsonLenient(
      R"([{"insert":"a","attributes":{"bold":true,"x":[1]}},{"insert":{"image":"u"}},{"insert":5},"x",{"insert":"\n"}])"));
  ASSERT_EQ(delta.size(), 3u);
  EXPECT_EQ(deltaToHtml(delta), "<p><strong>a</strong></p>");
  // An object where the array is expected reads as an empty delta.
  EXPECT_TRUE(deltaFromJson(base::json::Json::object()).empty());
}

}  // namespace
}  // namespace tevra::presentation::features::ticketing
