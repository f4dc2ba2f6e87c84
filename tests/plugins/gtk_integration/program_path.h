#pragma once

// The built program, or null when this build has none. Only program_path.cpp is compiled with the path, so the
// test files are the same in every clone and hit another clone's compiler cache.
namespace tevra::test {
const char* tevraProgramPath();
}  // namespace tevra::test
