/*
 * Gives each kiosk test a fresh temporary machine root and a filled environment, and removes the
 * root afterwards.
 */
#include "tests/ulvi_common/services/kiosk/kiosk_fixture.h"

#include <stdlib.h>

#include <stdexcept>

namespace ulvi::test {
namespace {

std::filesystem::path makeRoot() {
  std::string tmpl = (std::filesystem::path(::testing::TempDir()) / "tevra-kiosk-XXXXXX").string();
  // Replaces the X's in place, so `tmpl` then holds the path of the created folder.
  if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return tmpl;
}

}  // namespace

KioskTest::KioskTest() : root_(makeRoot()), paths_(root_) {
  env_.set("HOME", "/home/test");
  env_.set("ENABLE_SMART_PRINT", "true");
  for (auto category : Logger::kFixedCategories) env_.set("ENABLE_LOG_" + std::string(category), "true");
}

KioskTest::~KioskTest() {
  std::error_code ec;
  // The error_code overload does not throw on file errors, which would end the program from a
  // destructor.
  std::filesystem::remove_all(root_, ec);
}

std::string KioskTest::printed() const {
  std::string out;
  for (const auto& l : lines_) out += l + "\n";
  return out;
}

}  // namespace ulvi::test
