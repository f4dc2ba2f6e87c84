#include "launcher/load_time_tables.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {
using launcher::AddressRange;
using launcher::LoadedSegment;

constexpr std::size_t kPage = 4096;

TEST(LoadTimeTables, OnlyWholePagesOfTablesInReadOnlySegments) {
  const std::vector<LoadedSegment> segments = {
      {{0x10000, 0x20000}, false},  // headers, dynamic symbols, relocations
      {{0x20000, 0x30000}, false},  // code
      {{0x30000, 0x38000}, true},   // data
  };
  struct Case {
    const char* what;
    AddressRange table;
    std::vector<AddressRange> pages;
  };
  const std::vector<Case> cases = {
      {"aligned", {0x11000, 0x14000}, {{0x11000, 0x14000}}},
      {"the pages it shares with its neighbours are kept", {0x11010, 0x14010}, {{0x12000, 0x14000}}},
      {"less than a page", {0x11010, 0x11ff0}, {}},
      {"in a writable segment", {0x31000, 0x34000}, {}},
      {"across two segments", {0x1e000, 0x22000}, {}},
      {"outside every segment", {0x40000, 0x44000}, {}},
      {"empty", {0x11000, 0x11000}, {}},
  };
  for (const Case& c : cases) {
    const std::vector<AddressRange> tables = {c.table};
    EXPECT_EQ(launcher::droppablePages(segments, tables, kPage), c.pages) << c.what;
  }
}

// Resident kilobytes of this process's file mappings.
long residentFileKb() {
  std::ifstream in("/proc/self/status");
  std::string key;
  long kb = 0;
  while (in >> key) {
    if (key == "RssFile:") in >> kb;
    in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
  }
  return kb;
}

TEST(LoadTimeTables, TheTablesLeaveThisProcessAndWhatTheySetStays) {
  const long before = residentFileKb();
  // This test program links libstdc++ and GTK, whose relocation tables span many pages.
  const std::size_t dropped = launcher::dropLoadTimeTables();
  EXPECT_GT(dropped, 64 * kPage);
  EXPECT_GE(before - residentFileKb(), static_cast<long>(dropped / 1024 / 2));
  // Virtual calls and other libraries' functions and data through the GOT still reach what the tables named.
  std::function<std::string(int)> f = [](int n) { return std::to_string(n); };
  EXPECT_EQ(f(42) + std::string(" and more"), "42 and more");
}

}  // namespace
