#pragma once

// The repository root of the build, for tests that read the tree (translation tables, fixtures, assets).
// Only source_dir.cpp is compiled with the path, so the other test files are the same in every clone and hit
// the compiler cache of another one.
namespace tevra::test {
const char* sourceDir();
}  // namespace tevra::test

#define TEVRA_SOURCE_DIR (::tevra::test::sourceDir())
