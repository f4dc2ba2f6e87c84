#include "ulvi_common/security/machine_based_key.h"

#include "tests/base/storage/storage_test_util.h"

namespace {

using MachineKey = tevra::test::TempDirTest;

TEST_F(MachineKey, FromTheTrimmedMachineIdElseTheHostName) {
  struct Case {
    const char* name;
    std::optional<std::string> machineId;  // none: no file
    const char* expected;
  };
  const std::vector<Case> cases{
      {"short hash is padded with zeros", "abc", "9635400000000000"},
      {"white space around the id is ignored", "  abc\n", "9635400000000000"},
      {"a real id wraps modulo 2^31", "4f1c9a7e2b3d4c5e8f90a1b2c3d4e5f6\n", "1587919839000000"},
      {"UTF-8 bytes are hashed", "\xc3\xa9", "6214000000000000"},
      {"an empty file hashes the empty text", "", "0000000000000000"},
      {"no file: the host name is hashed", std::nullopt, "1363737427000000"},
  };
  const auto path = dir() / "machine-id";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(path);
    if (c.machineId) writeRaw(path, *c.machineId);
    const auto key = ulvi::machineBasedKey(path, "kiosk-ward3");
    EXPECT_EQ(key, c.expected);
    EXPECT_EQ(key, ulvi::machineBasedKey(path, "kiosk-ward3")) << "stable across starts";
  }
  // An unreadable id (here a folder) counts as none.
  std::filesystem::remove(path);
  std::filesystem::create_directory(path);
  EXPECT_EQ(ulvi::machineBasedKey(path, "kiosk-ward3"), "1363737427000000");
}

}  // namespace
