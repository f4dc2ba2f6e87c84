/*
 * Hands the paths the build defines as macros to the launcher tests.
 */
#include "tests/launcher/build_paths.h"

namespace tevra::test {
const char* probeAppPath() { return TEVRA_PROBE_APP; }
const char* bundleDirPath() { return TEVRA_BUNDLE_DIR; }
const char* screenshotDirPath() { return TEVRA_SCREENSHOT_DIR; }
}  // namespace tevra::test
