#include "ulvi_common/utils/console.h"

#include <cstdio>

namespace ulvi {
namespace {
ConsoleSink& slot() {
  static ConsoleSink sink;
  return sink;
}
}  // namespace

void printLine(std::string_view line) {
  if (auto& sink = slot()) {
    sink(line);
    return;
  }
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  // Kiosk logs are read live (journal, remote shell): never leave a line in the buffer.
  std::fflush(stdout);
}

ConsoleSink setConsoleSink(ConsoleSink sink) {
  auto previous = std::move(slot());
  slot() = std::move(sink);
  return previous;
}

}  // namespace ulvi
