/*
 * Builds lines byte by byte in partial_, which together with afterCR_ carries over from one push
 * to the next; an unterminated last line comes out only through finish.
 */
#include "base/net/line_splitter.h"

#include "base/net/errors.h"

namespace base::net {

std::vector<std::string> LineSplitter::push(std::string_view chunk) {
  std::vector<std::string> lines;
  for (char c : chunk) {
    if (afterCR_) {
      afterCR_ = false;
      // With the chunks "a\r" and "\nb", the first gives "a" and this skips the "\n", which would
      // otherwise add an empty line.
      if (c == '\n') continue;
    }
    if (c == '\r' || c == '\n') {
      afterCR_ = c == '\r';
      lines.push_back(std::move(partial_));
      partial_.clear();
    } else {
      // Tested before appending, so a line of exactly maxLineBytes_ still passes.
      if (partial_.size() >= maxLineBytes_) {
        partial_.clear();
        afterCR_ = false;
        throw HttpLineTooLongError("event stream: a line longer than " + std::to_string(maxLineBytes_) + " bytes");
      }
      partial_.push_back(c);
    }
  }
  return lines;
}

std::optional<std::string> LineSplitter::finish() {
  afterCR_ = false;
  if (partial_.empty()) return std::nullopt;
  std::string last = std::move(partial_);
  partial_.clear();
  return last;
}

}  // namespace base::net
