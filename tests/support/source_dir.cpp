#include "tests/support/source_dir.h"

namespace tevra::test {
const char* sourceDir() { return TEVRA_BUILD_SOURCE_DIR; }
}  // namespace tevra::test
