#include "base/sys/code_pages.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

namespace {

// Read-only, relocated and writable data of this program, read again after its pages are released.
constexpr std::array<int, 4> kTable{3, 1, 4, 1};
const char* const kNames[] = {"first", "second"};  // pointers the loader relocated
int counter = 0;

struct Shape {
  virtual ~Shape() = default;
  virtual int sides() const = 0;
};
struct Square : Shape {
  int sides() const override { return 4; }
};

int twice(int n) { return 2 * n; }

TEST(ReleaseReadOnlyPages, TheProgramRunsOnWithItsDataAsBefore) {
  counter = 41;
  std::unique_ptr<Shape> shape = std::make_unique<Square>();
  EXPECT_GT(base::sys::releaseReadOnlyPages(reinterpret_cast<const void*>(&twice)), 0u);
  // Code and constants come back from the file; the relocated vtables and pointers and the written data were
  // never released.
  EXPECT_EQ(twice(21), 42);
  EXPECT_EQ(kTable[2], 4);
  EXPECT_EQ(std::string(kNames[1]), "second");
  EXPECT_EQ(shape->sides(), 4);
  EXPECT_EQ(++counter, 42);
  // A second time is as harmless.
  EXPECT_GT(base::sys::releaseReadOnlyPages(&kTable), 0u);
  EXPECT_EQ(twice(kTable[0]), 6);
}

TEST(ReleaseReadOnlyPages, AnAddressOutsideEveryLoadedObjectReleasesNothing) {
  auto heap = std::make_unique<int>(7);
  int stack = 0;
  EXPECT_EQ(base::sys::releaseReadOnlyPages(heap.get()), 0u);
  EXPECT_EQ(base::sys::releaseReadOnlyPages(&stack), 0u);
  EXPECT_EQ(*heap, 7);
}

}  // namespace
