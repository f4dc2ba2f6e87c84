#include "launcher/startup_log.h"

#include <ctime>

namespace launcher {

StartupLog::StartupLog(const std::string& path, Mode mode)
    : file_(std::fopen(path.c_str(), mode == Mode::kTruncate ? "w" : "a")) {}

StartupLog::~StartupLog() { close(); }

void StartupLog::line(const std::string& text) {
  if (!file_) return;
  std::fputs(text.c_str(), file_);
  std::fputc('\n', file_);
  std::fflush(file_);
}

void StartupLog::stamped(const std::string& text) { line("[" + timestamp() + "] " + text); }

void StartupLog::close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

std::string StartupLog::timestamp() {
  const std::time_t now = std::time(nullptr);
  char buf[64];
  if (!ctime_r(&now, buf)) return "";
  std::string s(buf);
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

}  // namespace launcher
