/*
 * Reads and writes whole files with POSIX calls and reports failures as StorageError, its kind
 * taken from errno. A write makes the folder first, fills a temporary file beside the target and
 * swaps it in by rename, while TempFile cleans up if a step in between throws. injectedWriteError
 * is asked before a folder, a probe or a temporary file is created, and a nonzero errno from it is
 * handled like a failure of the real call.
 */
#include "base/storage/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/storage/errors.h"
#include "base/storage/write_fault.h"

namespace base::storage {

namespace {

// Takes the errno by value, because building the message may itself change errno.
[[noreturn]] void fail(const std::string& what, const std::filesystem::path& path, int error) {
  throw StorageError(what + " '" + path.string() + "': " + std::strerror(error), StorageError::kindOfErrno(error));
}

// Closes and removes the temporary file unless released.
class TempFile {
 public:
  TempFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~TempFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  // Closes now and reports the errno of close (0 when fine).
  int close() {
    const int rc = ::close(fd_);
    // Marked closed even when close failed, so that the destructor does not close a number that
    // may already belong to another file.
    fd_ = -1;
    return rc == 0 ? 0 : errno;
  }
  // For use after the rename: the temporary name is gone by then, and the destructor must not
  // unlink it.
  void release() { path_.clear(); }

 private:
  int fd_;
  std::string path_;
};

}  // namespace

void ensureDirectory(const std::filesystem::path& dir) {
  if (dir.empty()) return;
  struct stat st {};
  if (::stat(dir.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return;
    fail("cannot create folder", dir, ENOTDIR);
  }
  if (errno != ENOENT) fail("cannot create folder", dir, errno);
  const auto parent = dir.parent_path();
  // With only `a` present, `a/b/c` recurses to `a/b` and then `a`, and the folders are made on the
  // way back. The comparison stops at the root, which is its own parent; a relative path ends at
  // the empty one.
  if (parent != dir) ensureDirectory(parent);
  if (const int error = injectedWriteError(dir)) fail("cannot create folder", dir, error);
  // Another process may have made the folder since the stat, hence EEXIST is accepted.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) fail("cannot create folder", dir, errno);
}

void probeWritableFolder(const std::filesystem::path& folder) {
  ensureDirectory(folder);
  if (const int error = injectedWriteError(folder)) fail("cannot write in", folder, error);
  std::string name = ((folder.empty() ? std::filesystem::path(".") : folder) / ".probe-XXXXXX").string();
  const int fd = ::mkstemp(name.data());
  if (fd < 0) fail("cannot write in", folder, errno);
  const bool written = ::write(fd, "test", 4) == 4;
  // Saved before close and unlink, which may overwrite errno.
  const int error = errno;
  ::close(fd);
  ::unlink(name.c_str());
  if (!written) fail("cannot write in", folder, error);
}

void atomicWrite(const std::filesystem::path& path, std::string_view contents, unsigned mode) {
  if (!path.has_filename()) throw StorageError("cannot write '" + path.string() + "': not a file path");
  auto dir = path.parent_path();
  ensureDirectory(dir);
  // A bare file name has no parent; `.` then serves for the temporary file and for the folder
  // sync.
  if (dir.empty()) dir = ".";
  if (const int error = injectedWriteError(path)) fail("cannot write", path, error);

  // Built by appending: g++ 12 at -O3 reports a false -Wrestrict overlap for "." + name + suffix.
  std::string tempName = ".";
  tempName += path.filename().string();
  tempName += ".tmp-XXXXXX";
  std::string name = (dir / tempName).string();
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) fail("cannot write", path, errno);
  TempFile temp(fd, name);

  // fchmod is not subject to the umask, and it runs before any content is in the file.
  if (::fchmod(fd, static_cast<mode_t>(mode)) != 0) fail("cannot write", path, errno);
  std::size_t done = 0;
  // A write may take only part: if 4096 of 10000 bytes went out, the next round offers the
  // remaining 5904.
  while (done < contents.size()) {
    const ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("cannot write", path, errno);
    }
    done += static_cast<std::size_t>(n);
  }
  // Must come before the rename, or a crash could leave the new name on a file whose data never
  // reached the disk.
  if (::fsync(fd) != 0) fail("cannot write (sync)", path, errno);
  if (const int error = temp.close(); error != 0) fail("cannot write (close)", path, error);
  if (::rename(temp.path().c_str(), path.c_str()) != 0) fail("cannot replace", path, errno);
  temp.release();

  // Makes the rename itself durable. Best effort: the new content is already what readers see, so a failure
  // here must not be reported as a failed write.
  const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    (void)::fsync(dirFd);
    ::close(dirFd);
  }
}

void narrowToOwnerOnly(const std::filesystem::path& path) noexcept {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  const mode_t mode = st.st_mode & 07777;
  // Nothing outside owner read and write is set, so there is nothing to take off. Execute bits
  // count as outside: 0755 becomes 0600.
  if ((mode & ~static_cast<mode_t>(0600)) == 0) return;
  (void)::chmod(path.c_str(), mode & 0600);
}

std::optional<std::string> readFileIfExists(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return std::nullopt;
    fail("cannot read", path, errno);
  }
  std::string out;
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      fail("cannot read", path, error);
    }
    if (n == 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return out;
}

}  // namespace base::storage
