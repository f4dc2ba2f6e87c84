#include "plugins/bluetooth_test_rig.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "tests/support/drive.h"

namespace plugins {
namespace {

struct RigFolder {
  RigFolder() {
    char tmpl[] = "/tmp/tevra-rig-XXXXXX";
    path = ::mkdtemp(tmpl);
    ::chmod(path.c_str(), 0700);
  }
  ~RigFolder() { std::filesystem::remove_all(path); }
  std::string path;
};

struct EnvVar {
  EnvVar(const char* name, const char* value) : name_(name) { g_setenv(name, value, TRUE); }
  ~EnvVar() { g_unsetenv(name_); }
  const char* name_;
};

TEST(BluetoothTestRigTest, OnlyTheSwitchAndWellFormedValuesTurnTheRigOn) {
  RigFolder folder;
  EXPECT_TRUE(isPrivateFolder(folder.path));
  EXPECT_TRUE(isUnixPathBusAddress("unix:path=/tmp/rig/bus"));
  for (const char* bad : {"unix:abstract=x", "tcp:host=1.2.3.4,port=1", "unix:path=/a,guid=1", "unix:path=rel",
                          "unix:path=/a;tcp:host=h"})
    EXPECT_FALSE(isUnixPathBusAddress(bad)) << bad;

  {
    // Without the switch nothing is read.
    EnvVar bus("TEVRA_TEST_BLUEZ_BUS", "unix:path=/tmp/rig/bus");
    EnvVar dir("TEVRA_TEST_RFCOMM_DIR", folder.path.c_str());
    auto o = testRigOptionsFromEnvironment();
    EXPECT_FALSE(o.bus);
    EXPECT_FALSE(o.connector);
  }
  EnvVar on("TEVRA_TEST_SERVER", "1");
  {
    EnvVar bus("TEVRA_TEST_BLUEZ_BUS", "unix:path=/tmp/rig/bus");
    EnvVar dir("TEVRA_TEST_RFCOMM_DIR", folder.path.c_str());
    auto o = testRigOptionsFromEnvironment();
    EXPECT_TRUE(o.bus);
    EXPECT_TRUE(o.connector);
    ASSERT_TRUE(o.hasRfcomm);
    EXPECT_TRUE(o.hasRfcomm());
  }
  {
    // A folder others may enter, or a bus of another kind: ignored.
    ::chmod(folder.path.c_str(), 0755);
    EnvVar bus("TEVRA_TEST_BLUEZ_BUS", "tcp:host=10.0.0.1,port=4000");
    EnvVar dir("TEVRA_TEST_RFCOMM_DIR", folder.path.c_str());
    auto o = testRigOptionsFromEnvironment();
    EXPECT_FALSE(o.bus);
    EXPECT_FALSE(o.connector);
    ::chmod(folder.path.c_str(), 0700);
  }
}

TEST(BluetoothTestRigTest, TheConnectorReachesTheSensorsSocketByItsAddress) {
  RigFolder folder;
  const std::string path = rigSocketPath(folder.path, "aa:bb:cc:dd:ee:01");
  EXPECT_EQ(path, folder.path + "/AA:BB:CC:DD:EE:01.sock");
  EXPECT_EQ(rigSocketPath(folder.path, "../../etc/x"), folder.path + "/EC.sock") << "no path parts";
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un sa{};
  sa.sun_family = AF_UNIX;
  std::strcpy(sa.sun_path, path.c_str());
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
  ASSERT_EQ(::listen(listener, 1), 0);
  auto connector = makeUnixSocketRfcommConnector(folder.path);
  const int fd = tevra::test::driveGlib(connector->connect("aa:bb:cc:dd:ee:01"));
  ASSERT_GE(fd, 0);
  const char hello[] = "auth\r\n";
  const int peer = ::accept(listener, nullptr, nullptr);
  ASSERT_GE(peer, 0);
  ASSERT_EQ(::write(peer, hello, 6), 6);
  char buf[8] = {};
  ssize_t n = -1;
  for (int i = 0; i < 100 && n < 0; ++i) {
    n = ::read(fd, buf, sizeof buf);
    if (n < 0) ::usleep(1000);
  }
  EXPECT_EQ(std::string(buf, n > 0 ? static_cast<std::size_t>(n) : 0), "auth\r\n");
  ::close(peer);
  ::close(fd);
  ::close(listener);
  try {
    (void)tevra::test::driveGlib(connector->connect("aa:bb:cc:dd:ee:02"));
    FAIL() << "nobody listens there";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()).rfind("connect: ", 0), 0u) << e.what();
  }
}

}  // namespace
}  // namespace plugins
