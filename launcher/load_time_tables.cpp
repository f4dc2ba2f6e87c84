#include "launcher/load_time_tables.h"

#include <elf.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace launcher {
namespace {

#ifndef DT_RELR
constexpr ElfW(Sxword) DT_RELR = 36;
constexpr ElfW(Sxword) DT_RELRSZ = 35;
#endif

struct Found {
  std::vector<AddressRange> pages;
};

int collect(dl_phdr_info* info, std::size_t, void* data) {
  auto& found = *static_cast<Found*>(data);
  std::vector<LoadedSegment> segments;
  const ElfW(Dyn)* dynamic = nullptr;
  for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    if (ph.p_type == PT_LOAD) {
      const std::uintptr_t begin = info->dlpi_addr + ph.p_vaddr;
      segments.push_back({{begin, begin + ph.p_memsz}, (ph.p_flags & PF_W) != 0});
    } else if (ph.p_type == PT_DYNAMIC) {
      dynamic = reinterpret_cast<const ElfW(Dyn)*>(info->dlpi_addr + ph.p_vaddr);
    }
  }
  if (!dynamic) return 0;
  // glibc turns some of these entries into addresses where the dynamic section is writable; the rest hold offsets.
  const auto address = [&](std::uintptr_t value) { return value >= info->dlpi_addr ? value : info->dlpi_addr + value; };
  std::uintptr_t at[3] = {};  // the relocations with addends, without, and packed relative ones
  std::size_t size[3] = {};
  std::uintptr_t symbolsBegin = UINTPTR_MAX, strings = 0;
  std::size_t stringsSize = 0;
  for (const ElfW(Dyn)* d = dynamic; d->d_tag != DT_NULL; ++d) {
    switch (d->d_tag) {
      case DT_TEXTREL:
        return 0;
      case DT_FLAGS:
        if (d->d_un.d_val & DF_TEXTREL) return 0;
        break;
      case DT_RELA:
        at[0] = address(d->d_un.d_ptr);
        break;
      case DT_RELASZ:
        size[0] = d->d_un.d_val;
        break;
      case DT_REL:
        at[1] = address(d->d_un.d_ptr);
        break;
      case DT_RELSZ:
        size[1] = d->d_un.d_val;
        break;
      case DT_RELR:
        at[2] = address(d->d_un.d_ptr);
        break;
      case DT_RELRSZ:
        size[2] = d->d_un.d_val;
        break;
      case DT_SYMTAB:
      case DT_HASH:
      case DT_GNU_HASH:
      case DT_VERSYM:
        symbolsBegin = std::min(symbolsBegin, address(d->d_un.d_ptr));
        break;
      case DT_STRTAB:
        strings = address(d->d_un.d_ptr);
        break;
      case DT_STRSZ:
        stringsSize = d->d_un.d_val;
        break;
      default:
        break;
    }
  }
  std::vector<AddressRange> tables;
  for (int i = 0; i < 3; ++i)
    if (at[i] && size[i]) tables.push_back({at[i], at[i] + size[i]});
  // The symbol tables, their hash tables and versions up to the end of the names: both GNU ld and lld put them
  // side by side. Mostly read while the libraries are bound; a later lookup maps again the pages it reads.
  if (strings && stringsSize && symbolsBegin < strings) tables.push_back({symbolsBegin, strings + stringsSize});
  const auto pages = droppablePages(segments, tables, static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)));
  found.pages.insert(found.pages.end(), pages.begin(), pages.end());
  return 0;
}

}  // namespace

std::vector<AddressRange> droppablePages(std::span<const LoadedSegment> segments, std::span<const AddressRange> tables,
                                         std::size_t pageSize) {
  std::vector<AddressRange> pages;
  for (const AddressRange& table : tables) {
    const std::uintptr_t begin = (table.begin + pageSize - 1) / pageSize * pageSize;
    const std::uintptr_t end = table.end / pageSize * pageSize;
    if (begin >= end) continue;
    // A page of a writable segment may hold what the program wrote; a table outside every segment is not one.
    for (const LoadedSegment& segment : segments) {
      if (table.begin >= segment.range.begin && table.end <= segment.range.end) {
        if (!segment.writable) pages.push_back({begin, end});
        break;
      }
    }
  }
  return pages;
}

std::size_t dropLoadTimeTables() {
  Found found;
  dl_iterate_phdr(collect, &found);
  std::size_t dropped = 0;
  for (const AddressRange& range : found.pages) {
    if (::madvise(reinterpret_cast<void*>(range.begin), range.end - range.begin, MADV_DONTNEED) == 0)
      dropped += range.end - range.begin;
  }
  return dropped;
}

}  // namespace launcher
