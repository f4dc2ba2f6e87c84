#pragma once

// A test seam for the machine faults a kiosk meets at night (a read-only or full file system), which a test
// cannot cause for real: chmod does not stop root, and tmpfs mounts may be refused. While a rule holds, every
// write base/storage makes under the rule's folder fails with the rule's errno, as the kernel would fail it.
// Nothing is installed by default, and then nothing is checked.
#include <filesystem>
#include <functional>
#include <optional>

namespace base::storage {

struct WriteFault {
  std::filesystem::path folder;  // absolute; the folder itself and everything under it
  int error = 0;                 // EROFS, ENOSPC, ...
};

// Asked before every write, so a test can switch the fault while the program runs.
using WriteFaultSource = std::function<std::optional<WriteFault>()>;

// Installs `source` (empty: none) for the process.
void setWriteFaultSource(WriteFaultSource source);

// The errno a write of `path` must fail with, 0 when none.
int injectedWriteError(const std::filesystem::path& path);

// A source read from a control file on every call: no file (or an unreadable one) is no fault; a file holding
// "EROFS <folder>" or "ENOSPC <folder>" is that fault.
WriteFaultSource controlFileWriteFaults(std::filesystem::path controlFile);

}  // namespace base::storage
