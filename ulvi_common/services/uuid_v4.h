#pragma once

#include <string>

namespace ulvi {

// A random (version 4) UUID in its canonical lower-case text form, from the system's secure random source.
std::string randomUuidV4();

}  // namespace ulvi
