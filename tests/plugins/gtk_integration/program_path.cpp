/*
 * Turns the TEVRA_PROGRAM macro, when defined, into a C string.
 */
#include "tests/plugins/gtk_integration/program_path.h"

namespace tevra::test {
const char* tevraProgramPath() {
#ifdef TEVRA_PROGRAM
  return TEVRA_PROGRAM;
#else
  return nullptr;
#endif
}
}  // namespace tevra::test
