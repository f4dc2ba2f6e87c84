// The machine fixture of this folder's tests (the suite builds the *_test.cpp files of the folder).
#include "machine_fixture.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <stdexcept>

namespace ulvi::test {
namespace {

std::filesystem::path makeRoot() {
  std::string tmpl = (std::filesystem::path(::testing::TempDir()) / "tevra-machine-XXXXXX").string();
  if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return tmpl;
}

}  // namespace

MachineTest::MachineTest() : root_(makeRoot()), paths_(root_) {
  env_.set("HOME", "/home/test");
  env_.set("ENABLE_SMART_PRINT", "true");
  for (auto category : Logger::kFixedCategories) env_.set("ENABLE_LOG_" + std::string(category), "true");
}

MachineTest::~MachineTest() {
  std::error_code ec;
  std::filesystem::remove_all(root_, ec);
}

std::filesystem::path MachineTest::write(std::string_view path, std::string_view content, unsigned mode) {
  auto real = paths_.resolve(path);
  std::filesystem::create_directories(real.parent_path());
  std::ofstream(real, std::ios::binary | std::ios::trunc) << content;
  ::chmod(real.c_str(), mode);
  return real;
}

std::string MachineTest::printed() const {
  std::string out;
  for (const auto& l : lines_) out += l + "\n";
  return out;
}

}  // namespace ulvi::test
