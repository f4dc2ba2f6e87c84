#include "launcher/startup_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

namespace launcher {

StartupLog::StartupLog(const std::string& path, Mode mode) {
  // The log lives in /tmp, where anyone may plant a name first, and this program often runs as root: a link is
  // never followed (O_NOFOLLOW; O_NONBLOCK so that a planted FIFO cannot hold start-up), and only a plain file of
  // our own with no other name is written, let alone cleared.
  const int fd =
      ::open(path.c_str(),
             O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | (mode == Mode::kAppend ? O_APPEND : 0), 0600);
  if (fd < 0) return;
  struct stat st {};
  const bool ours = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_nlink == 1;
  if (!ours || ((st.st_mode & 07777) != 0600 && ::fchmod(fd, 0600) != 0) ||
      (mode == Mode::kTruncate && ::ftruncate(fd, 0) != 0)) {
    ::close(fd);
    return;
  }
  file_ = ::fdopen(fd, mode == Mode::kTruncate ? "w" : "a");
  if (!file_) ::close(fd);
}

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
