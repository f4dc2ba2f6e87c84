#include "karvo_bluetooth/print.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "base/sys/environment.h"
#include "base/sys/machine_paths.h"

namespace karvo_bluetooth {
namespace {

PrintSink& sinkSlot() {
  static PrintSink sink;
  return sink;
}

bool envTrue(std::string_view name) {
  auto v = base::sys::Environment::current().get(name);
  if (!v) return false;
  std::string s = *v;
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s == "true";
}

}  // namespace

void printLine(std::string_view line) {
  if (auto& sink = sinkSlot()) {
    sink(line);
    return;
  }
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

PrintSink setPrintSink(PrintSink sink) {
  auto previous = std::move(sinkSlot());
  sinkSlot() = std::move(sink);
  return previous;
}

bool tracesEnabled() {
  try {
    if (envTrue("ENABLE_SMART_PRINT")) return true;
    std::error_code ec;
    return std::filesystem::exists(base::sys::MachinePaths::current().resolve("/root/.karvo_debug"), ec) && !ec;
  } catch (...) {
    return false;
  }
}

bool contentTracesEnabled() { return tracesEnabled() && envTrue("TEVRA_BT_TRACE_CONTENT"); }

}  // namespace karvo_bluetooth
