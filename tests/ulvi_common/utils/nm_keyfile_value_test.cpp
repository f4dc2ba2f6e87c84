// NetworkManager keyfile values written by the one writer and read back by GLib's key-file reader (the format
// NetworkManager's own reader is built on), with NetworkManager's SSID rules on top.
#include "ulvi_common/utils/nm_keyfile_value.h"

#include <gtest/gtest.h>

#include <string>

namespace ulvi::nm_keyfile {
namespace {

using Fault = Writer::Fault;

struct Case {
  const char* name;
  std::string value;
  std::optional<Fault> ssidFault{};  // as an SSID
  std::optional<Fault> textFault{};  // as a connection id or a password
};

TEST(NmKeyfileValue, EveryValueReadsBackAsTypedOrIsRefused) {
  const Case cases[] = {
      {"plain", "Care-Net"},
      {"backslash", R"(Care\Net\)"},
      {"an escape look-alike", R"(a\sb\n\;c)"},
      {"leading and trailing spaces", "  Care Net  "},
      {"a tab at either end", "\tCare\t"},
      {"quotes", R"("Care" 'Net')"},
      {"semicolons", "a;b;"},
      {"digits and semicolons", "1;2;3;"},
      {"a byte list with blanks", " 12 ; 7;"},
      {"equals and brackets", "[wifi]=x#y"},
      {"non-ASCII", "Résidence Élan ✓"},
      {"32 bytes", std::string(32, 'x')},
      {"33 bytes", std::string(33, 'x'), Fault::ssidTooLong},
      {"a newline", "Care\nNet", Fault::unwritable, Fault::unwritable},
      {"a carriage return", "Care\rNet", Fault::unwritable, Fault::unwritable},
      {"not UTF-8", "Caf\xe9", Fault::unwritable, Fault::unwritable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Writer w;
    w.group("connection").text("id", c.value).fixed("type", "wifi");
    w.group("wifi").fixed("mode", "infrastructure").ssid("ssid", c.value);
    w.group("wifi-security").fixed("key-mgmt", "wpa-psk").text("psk", c.value);
    const auto failure = w.failure();
    const auto expected = c.textFault ? c.textFault : c.ssidFault;
    if (expected) {
      ASSERT_TRUE(failure);
      EXPECT_EQ(failure->fault, *expected);
      EXPECT_EQ(failure->key, c.textFault ? "id" : "ssid");
      continue;
    }
    ASSERT_FALSE(failure) << failure->key;
    const auto reader = Reader::load(w.keyfile());
    ASSERT_TRUE(reader) << w.keyfile();
    EXPECT_EQ(reader->value("connection", "id"), c.value) << w.keyfile();
    EXPECT_EQ(reader->value("wifi-security", "psk"), c.value);
    EXPECT_EQ(reader->ssid(), c.value) << w.keyfile();
    // Each value is on its own line: nothing typed adds a key or a group.
    EXPECT_EQ(reader->value("wifi", "mode"), "infrastructure");
    EXPECT_EQ(reader->value("wifi-security", "key-mgmt"), "wpa-psk");
  }
}

// What NetworkManager makes of values another writer put there: the old byte-list form, an escaped ';', two
// backslashes written raw (one is left), blanks around a value (dropped unless escaped), and an escape GLib
// does not know (kept as written; GLib's error beside it is freed, which the sanitizer run checks).
TEST(NmKeyfileValue, TheReaderFollowsNetworkManager) {
  const auto reader = Reader::load(
      "[wifi]\nssid=72;101;121;\n[a]\nssid=x\\\\;y\n[b]\nssid=a\\\\b\n[c]\nssid= \\sx \n[d]\nssid=a\\;b\npsk=\\q\n");
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->ssid(), "Hey");
  EXPECT_EQ(reader->ssid("a"), "x;y");
  EXPECT_EQ(reader->ssid("b"), "a\\b");
  EXPECT_EQ(reader->value("c", "ssid").value_or("?").substr(0, 2), " x");
  EXPECT_EQ(reader->ssid("d"), "a;b");
  EXPECT_EQ(reader->value("d", "psk"), "\\q");
  EXPECT_EQ(reader->value("wifi", "missing"), std::nullopt);
  EXPECT_FALSE(Reader::load("no group here\n"));
}

}  // namespace
}  // namespace ulvi::nm_keyfile
