/*
 * Finds the loaded object that holds an address and tells the kernel to drop its resident
 * read-only pages. The entry point first rules out a tracer, then walks the loaded objects with a
 * callback that shares a search record with it. The callback matches the address, checks for text
 * relocations and only then advises segment by segment, adding up the bytes.
 */
#include "base/sys/code_pages.h"

#include <elf.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>

namespace base::sys {
namespace {

bool traced() {
  std::ifstream status("/proc/self/status");
  // The number follows the 10-character label, and stoi skips the blank before it. If the file
  // cannot be opened, the loop never runs and the answer is false.
  for (std::string line; std::getline(status, line);)
    if (line.rfind("TracerPid:", 0) == 0) return std::stoi(line.substr(10)) != 0;
  return false;
}

struct Search {
  std::uintptr_t address = 0;
  std::size_t advised = 0;
  bool found = false;
};

bool hasTextRelocations(const dl_phdr_info& info) {
  for (int i = 0; i < info.dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info.dlpi_phdr[i];
    if (ph.p_type != PT_DYNAMIC) continue;
    // The dynamic table has no count here; its DT_NULL entry ends the walk. Linkers may mark text
    // relocations by either the old tag or the flag bit, so both are tested.
    for (auto* d = reinterpret_cast<const ElfW(Dyn)*>(info.dlpi_addr + ph.p_vaddr); d->d_tag != DT_NULL; ++d) {
      if (d->d_tag == DT_TEXTREL) return true;
      if (d->d_tag == DT_FLAGS && (d->d_un.d_val & DF_TEXTREL)) return true;
    }
  }
  return false;
}

// Returning 0 moves dl_iterate_phdr on to the next object; 1 stops it, once the holder is found.
int visit(dl_phdr_info* info, std::size_t, void* data) {
  auto& search = *static_cast<Search*>(data);
  bool holds = false;
  for (int i = 0; i < info->dlpi_phnum && !holds; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    const std::uintptr_t start = info->dlpi_addr + ph.p_vaddr;
    holds = ph.p_type == PT_LOAD && search.address >= start && search.address < start + ph.p_memsz;
  }
  if (!holds) return 0;
  search.found = true;
  // Relocated code pages are private copies; dropped, they would be read back from the file
  // without their relocations.
  if (hasTextRelocations(*info)) return 1;
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    // A writable segment holds the relocated pointers (its read-only part after relocation included): those
    // pages are the process's own copies and would come back unrelocated.
    if (ph.p_type != PT_LOAD || (ph.p_flags & PF_W)) continue;
    // Whole pages inside the segment only: a page shared with a writable neighbour stays.
    const std::uintptr_t begin = (info->dlpi_addr + ph.p_vaddr + page - 1) & ~(page - 1);
    // The start rounds up and the end down: with 4096-byte pages, 0x1200 to 0x5300 gives 0x2000 to
    // 0x5000, so 0x3000 bytes. A segment without a whole page gives end <= begin and is skipped.
    const std::uintptr_t end = (info->dlpi_addr + ph.p_vaddr + ph.p_filesz) & ~(page - 1);
    if (end <= begin) continue;
    if (madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED) == 0) search.advised += end - begin;
  }
  return 1;
}

}  // namespace

std::size_t releaseReadOnlyPages(const void* address) {
  if (traced()) return 0;
  Search search;
  search.address = reinterpret_cast<std::uintptr_t>(address);
  dl_iterate_phdr(&visit, &search);
  return search.advised;
}

}  // namespace base::sys
