#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace base::net {

// Cuts a byte stream that arrives in arbitrary chunks into lines (terminators removed).
// "\n", "\r\n" and a lone "\r" each end a line; a "\r" that ends one chunk and the "\n" that
// starts the next are one line break. A line ending in "\r" is given at once, not held back
// to see what follows. A line is bounded: one that grows past the maximum without a break throws
// HttpLineTooLongError (the stream should then be dropped). Pure: no I/O, no loop.
class LineSplitter {
 public:
  // 8 MiB: far above any event-stream line the servers send, far below what hurts.
  static constexpr std::size_t kDefaultMaxLineBytes = std::size_t{8} << 20;

  explicit LineSplitter(std::size_t maxLineBytes = kDefaultMaxLineBytes) : maxLineBytes_(maxLineBytes) {}

  // The lines `chunk` completed, in order (empty lines included). Throws HttpLineTooLongError when
  // the unfinished line passes the maximum; what was held is dropped.
  std::vector<std::string> push(std::string_view chunk);
  // The last line when the stream ended without a terminator; the splitter starts afresh.
  std::optional<std::string> finish();

 private:
  std::size_t maxLineBytes_;
  std::string partial_;
  bool afterCR_ = false;  // the last byte seen was '\r': a following '\n' belongs to it
};

}  // namespace base::net
