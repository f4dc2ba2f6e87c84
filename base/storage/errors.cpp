/*
 * Sorts errno values into StorageError kinds; a value without a case, 0 included, comes back as
 * Other.
 */
#include "base/storage/errors.h"

#include <cerrno>

namespace base::storage {

StorageError::Kind StorageError::kindOfErrno(int error) noexcept {
  switch (error) {
    case EROFS:
    case EACCES:
    case EPERM:
      return Kind::ReadOnly;
    case ENOSPC:
    case EDQUOT:
      return Kind::Full;
    default:
      return Kind::Other;
  }
}

}  // namespace base::storage
