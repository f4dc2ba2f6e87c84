#include "base/net/line_splitter.h"

#include <gtest/gtest.h>

#include "base/net/errors.h"

using base::net::LineSplitter;

namespace {
struct Split {
  std::vector<std::string> lines;
  std::optional<std::string> last;
};
Split run(const std::vector<std::string>& chunks) {
  LineSplitter s;
  Split out;
  for (const auto& c : chunks)
    for (auto& l : s.push(c)) out.lines.push_back(l);
  out.last = s.finish();
  return out;
}
}  // namespace

TEST(LineSplitter, Table) {
  struct Case {
    std::vector<std::string> chunks;
    std::vector<std::string> lines;
    std::optional<std::string> last;
  };
  const Case cases[] = {
      {{}, {}, std::nullopt},
      {{"a\nb\n"}, {"a", "b"}, std::nullopt},
      {{"a\r\nb\r\n"}, {"a", "b"}, std::nullopt},
      {{"a\rb\r"}, {"a", "b"}, std::nullopt},
      {{"a\r", "\nb\n"}, {"a", "b"}, std::nullopt},  // CR | LF across chunks is one break
      {{"a\r", "", "\nb"}, {"a"}, "b"},              // even with an empty chunk between
      {{"a\n\r"}, {"a", ""}, std::nullopt},          // LF then CR: two breaks
      {{"a\r\r\n"}, {"a", ""}, std::nullopt},
      {{"\n\n"}, {"", ""}, std::nullopt},
      {{"da", "ta: x", "\r", "\r", "\n"}, {"data: x", ""}, std::nullopt},
      {{"tail"}, {}, "tail"},
  };
  for (const auto& c : cases) {
    auto got = run(c.chunks);
    EXPECT_EQ(got.lines, c.lines);
    EXPECT_EQ(got.last, c.last);
  }
}

TEST(LineSplitter, EverySplitOfAPayload) {
  const std::string payload = "data: a\r\ndata: b\n\rdata: c\r";
  const std::vector<std::string> expected = {"data: a", "data: b", "", "data: c"};
  for (std::size_t i = 0; i <= payload.size(); ++i) {
    auto got = run({payload.substr(0, i), payload.substr(i)});
    EXPECT_EQ(got.lines, expected) << "split at " << i;
    EXPECT_EQ(got.last, std::nullopt);
  }
  std::vector<std::string> bytes;
  for (char c : payload) bytes.emplace_back(1, c);
  EXPECT_EQ(run(bytes).lines, expected);
}

TEST(LineSplitter, FinishStartsAfresh) {
  LineSplitter s;
  EXPECT_TRUE(s.push("x\r").size() == 1);
  EXPECT_EQ(s.finish(), std::nullopt);
  // The CR was forgotten: this LF is a break of its own.
  EXPECT_EQ(s.push("\n"), std::vector<std::string>{""});
}

TEST(LineSplitter, AnUnfinishedLinePastTheBoundThrows) {
  struct Case {
    std::vector<std::string> chunks;
    bool throws;
  };
  // Bound of 4 bytes per line; terminators do not count.
  const Case cases[] = {
      {{"abcd\n"}, false},  {{"abcd\r\nabcd"}, false}, {{"ab", "cd", "\r", "\n"}, false},
      {{"abcde"}, true},    {{"abc", "de\n"}, true},  // the bound holds across chunks
      {{"a\nabcde"}, true},
  };
  for (const auto& c : cases) {
    LineSplitter s(4);
    bool threw = false;
    try {
      for (const auto& chunk : c.chunks) (void)s.push(chunk);
    } catch (const base::net::HttpLineTooLongError&) {
      threw = true;
    }
    EXPECT_EQ(threw, c.throws) << ::testing::PrintToString(c.chunks);
  }
  // What was held is dropped: the splitter goes on with the next line.
  LineSplitter s(4);
  EXPECT_THROW((void)s.push("abcdef"), base::net::HttpBodyTooLargeError);
  EXPECT_EQ(s.push("\nok\n"), (std::vector<std::string>{"", "ok"}));
}
