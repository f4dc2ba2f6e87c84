#pragma once

// Where this build put the probe library, the bundle and the screenshots. Only build_paths.cpp is compiled with
// the paths, so the test files are the same in every clone and hit another clone's compiler cache.
namespace tevra::test {
const char* probeAppPath();
const char* bundleDirPath();
const char* screenshotDirPath();
}  // namespace tevra::test
