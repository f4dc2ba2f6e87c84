#pragma once

#include <stdexcept>
#include <string>

namespace base::storage {

// A failure of base/storage. The message names the path and the cause, never the content.
class StorageError : public std::runtime_error {
 public:
  enum class Kind {
    Other,
    ReadOnly,  // read-only file system or no write permission: the app may go on without this store
    Full,      // no space left (or quota exceeded)
    Corrupt,   // the stored data could not be read back
  };

  explicit StorageError(const std::string& what, Kind kind = Kind::Other) : std::runtime_error(what), kind_(kind) {}

  Kind kind() const noexcept { return kind_; }
  bool readOnly() const noexcept { return kind_ == Kind::ReadOnly; }
  bool full() const noexcept { return kind_ == Kind::Full; }

  // The kind an errno value stands for (EROFS/EACCES/EPERM: ReadOnly, ENOSPC/EDQUOT: Full).
  static Kind kindOfErrno(int error) noexcept;

 private:
  Kind kind_;
};

}  // namespace base::storage
