#pragma once

#include <fstream>
#include <string>

namespace tevra::test {

// Whether a file whose path contains `library` is mapped into this process (a library loaded, or not yet).
inline bool libraryMapped(const char* library) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.find(library) != std::string::npos) return true;
  return false;
}

}  // namespace tevra::test
