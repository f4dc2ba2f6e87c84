#pragma once

#include <cstdio>
#include <string>

namespace launcher {

// The launcher's start-up log: plain lines, each flushed at once, in a file of mode 0600. A file that cannot be
// opened, and a name that is a link or someone else's file (never written nor truncated), turn every write into
// nothing; start-up goes on without it.
class StartupLog {
 public:
  enum class Mode { kTruncate, kAppend };
  StartupLog(const std::string& path, Mode mode);
  ~StartupLog();
  StartupLog(const StartupLog&) = delete;
  StartupLog& operator=(const StartupLog&) = delete;

  bool isOpen() const { return file_ != nullptr; }
  void line(const std::string& text);
  // "[<local time in ctime form>] text".
  void stamped(const std::string& text);
  void close();

  // The local date and time as ctime writes it, without its line feed (24 characters).
  static std::string timestamp();

 private:
  std::FILE* file_ = nullptr;
};

}  // namespace launcher
