#pragma once

// Whole-file writes whose disk half runs on a thread of its own, so that the writer does not wait for the disk.
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/storage/atomic_file.h"

namespace base::storage {

// write() prepares an atomic write at once (atomic_file.h: it throws StorageError as atomicWrite does when the
// file system refuses the contents, and then nothing changed) and leaves its sync and rename to the thread, in
// the order given. A write for a path whose earlier write still waits replaces that one: the file need only
// reach its last contents. A reader or a crash meanwhile sees the old file or the new one, never a mix. What
// fails on the thread (a failed sync or rename, the old file left) is kept for takeFailures().
// Thread-safe; the thread starts with the first write and the destructor finishes what waits.
class WriteBehind {
 public:
  WriteBehind() = default;
  ~WriteBehind();
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;

  void write(const std::filesystem::path& path, std::string_view contents, unsigned mode = 0600);
  // Returns once every write given before it is finished (or has failed).
  void flush();
  // Flushes, then writes whole on the caller's thread from now on (atomicWrite): for the process's end, after
  // which no thread of its own may still be working.
  void writeThrough();
  // What failed on the thread since the last call, one line each (the path and the cause, never the content).
  std::vector<std::string> takeFailures();

 private:
  void run();

  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<PreparedWrite> waiting_;
  std::vector<std::string> failures_;
  bool busy_ = false, stopping_ = false, through_ = false;
  std::thread thread_;
};

}  // namespace base::storage
