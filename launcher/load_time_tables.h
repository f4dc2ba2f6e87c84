#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace launcher {

// An address range [begin, end) of this process.
struct AddressRange {
  std::uintptr_t begin = 0;
  std::uintptr_t end = 0;
  bool operator==(const AddressRange&) const = default;
};

// A loaded segment of a shared object or of the program.
struct LoadedSegment {
  AddressRange range;
  bool writable = false;
};

// The whole pages of each table that lie in one read-only segment: pages the program never wrote, so dropping
// them from its mappings loses nothing (a later read maps them again from the file).
std::vector<AddressRange> droppablePages(std::span<const LoadedSegment> segments, std::span<const AddressRange> tables,
                                         std::size_t pageSize);

// The dynamic linker reads a library's relocation tables once, when it loads the library, and most of its symbol
// tables while it binds the libraries that use it; their pages then stay mapped for the life of the process.
// Drops them from this process's mappings for every object loaded so far, except those whose code was relocated
// in place (a later symbol lookup maps again what it reads). Returns the bytes dropped.
std::size_t dropLoadTimeTables();

}  // namespace launcher
