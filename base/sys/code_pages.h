#pragma once

#include <cstddef>

namespace base::sys {

// Unmaps the resident pages of the read-only segments (code, constants, unwind tables) of the loaded object
// that holds `address`, the program or one of its libraries. The pages stay in the kernel's page cache and
// come back at their next read, a minor fault, so nothing the object does changes: only what the start
// touched and nothing reads again stops counting in the process's resident set. Writable segments, with the
// relocated tables in them, are left alone. Does nothing under a tracer (its breakpoints are private copies
// of code pages) or for an object with text relocations. Returns the bytes of address range advised, 0 when
// none.
std::size_t releaseReadOnlyPages(const void* address);

}  // namespace base::sys
