// Reading nmcli's terse output and building its commands.
#include "ulvi_common/domain/entity/network/nmcli_parser.h"

#include <gtest/gtest.h>

#include <vector>

namespace ulvi {
namespace {

using Fields = std::vector<std::string>;

// A backslash makes the next character literal, whatever it is, so `\n` gives the letter n and not
// a line feed. Pairs are consumed left to right: in `a\\:b` the two backslashes become one, and
// the colon after them still separates. A lone backslash at the end is kept. Fields are one more
// than separators, so "::" gives three and an empty line gives one empty field.
TEST(NmcliParser, SplitTerseUnescapesEveryBackslashPair) {
  const struct {
    const char* line;
    Fields fields;
  } cases[] = {
      {R"(a\:b:c)", {"a:b", "c"}},
      {R"(a\\:b)", {"a\\", "b"}},
      {"x\\", {"x\\"}},
      {"::", {"", "", ""}},
      {R"(\n)", {"n"}},
      {"", {""}},
      // The Wi-Fi scan's lines.
      {R"(*:AA\:BB\:CC:Cafe\: free:Infra)", {"*", "AA:BB:CC", "Cafe: free", "Infra"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(NmcliParser::splitTerse(c.line), c.fields);
  }
}

// Six lines go in and three come out. "single" and the blank line have no separator, and ":u-3:…"
// has an empty name. "lonely:" has just enough, its missing fields reading as empty.
TEST(NmcliParser, ConnectionListSkipsShortAndNamelessLines) {
  // The first line ends in "\r\n", and the carriage return must not stay on "activated". The last
  // line shows that leading spaces belong to the name and that a sixth field is dropped.
  const auto list = NmcliParser::parseConnectionList(
      "Home:u-1:802-11-wireless:wlan0:activated\r\n"
      "lonely:\n"
      "single\n"
      ":u-3:ethernet::\n"
      "   \n"
      "  Wired\\: 1:u-2:802-3-ethernet:::extra\n");
  // Stops the test here on a wrong count, as the indexing below would read past the end.
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0], (NmConnection{"Home", "u-1", "802-11-wireless", "wlan0", "activated"}));
  EXPECT_EQ(list[1], (NmConnection{"lonely", "", "", "", ""}));
  EXPECT_EQ(list[2], (NmConnection{"  Wired: 1", "u-2", "802-3-ethernet", "", ""}));
}

// The key ends at the first colon and the rest is the value, so `fe80::1` survives unescaped and
// `fd00\:\:42` comes out as `fd00::42`. A line without a colon is dropped. A repeated key takes
// the later value but keeps its first place.
TEST(NmcliParser, DetailKeepsColonsAndFirstPositionAndHidesUnsetValues) {
  const auto d = NmcliParser::parseConnectionDetail(
      "ipv4.dns:8.8.8.8\n"
      "ipv6.addresses:fd00\\:\\:42/64\n"
      "ipv6.gateway:fe80::1\n"
      "802-11-wireless.ssid:\n"
      "ipv4.gateway:--\n"
      "no colon here\n"
      "ipv4.dns:1.1.1.1\n");
  EXPECT_EQ(d.values(), (NmOrderedMap{{"ipv4.dns", "1.1.1.1"},
                                      {"ipv6.addresses", "fd00::42/64"},
                                      {"ipv6.gateway", "fe80::1"},
                                      {"802-11-wireless.ssid", ""},
                                      {"ipv4.gateway", "--"}}));
  EXPECT_EQ(d.ipv4Dns(), "1.1.1.1");
  // The named getters turn both an empty value and "--" into no value, while the stored map and
  // raw() keep the text as it came.
  EXPECT_EQ(d.ssid(), std::nullopt);
  EXPECT_EQ(d.ipv4Gateway(), std::nullopt);
  EXPECT_EQ(d.raw("ipv4.gateway"), "--");
}

// The method is compared without regard to case, and manual IPv6 is enough beside automatic IPv4.
// With no method at all the answer is false.
TEST(NmcliParser, StaticMeansManualInEitherFamily) {
  const struct {
    NmOrderedMap values;
    bool isStatic;
  } cases[] = {
      {{{"ipv4.method", "MANUAL"}}, true},
      {{{"ipv4.method", "auto"}, {"ipv6.method", "manual"}}, true},
      {{{"ipv4.method", "auto"}, {"ipv6.method", "auto"}}, false},
      {{}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(NmConnectionDetail(c.values).isStatic(), c.isStatic);
}

TEST(NmcliParser, EditableKeysAndTheirGroups) {
  for (const char* key : {"connection.id", "802-11-wireless.ssid", "ipv4.method"})
    EXPECT_TRUE(NmcliParser::isEditableKey(key)) << key;
  // The group alone does not decide: connection.id is editable, connection.uuid is not. A key also
  // needs a dot with text before it, which "proxy" and ".method" lack.
  for (const char* key : {"connection.uuid", "connection.timestamp", "connection.read-only", "GENERAL.STATE",
                          "IP4.ADDRESS[1]", "proxy", ".method"})
    EXPECT_FALSE(NmcliParser::isEditableKey(key)) << key;
  // connection.autoconnect arrives after ipv4.method yet joins the group that connection.id
  // opened. The "--" of ipv4.gateway is kept here, unlike in the getters.
  const auto groups = NmcliParser::editableSettings({{"connection.id", "Home"},
                                                     {"connection.uuid", "u"},
                                                     {"ipv4.method", "auto"},
                                                     {"GENERAL.STATE", "activated"},
                                                     {"connection.autoconnect", "yes"},
                                                     {"ipv4.gateway", "--"}});
  EXPECT_EQ(groups, (NmSettingGroups{{"connection", {{"id", "Home"}, {"autoconnect", "yes"}}},
                                     {"ipv4", {{"method", "auto"}, {"gateway", "--"}}}}));
}

// Single quotes keep `$(reboot)` as plain text for the shell. A quote inside the text closes the
// string, adds an escaped quote and opens it again: a'b becomes 'a'\''b'.
TEST(NmcliParser, CommandsQuoteEveryOutsideText) {
  // With nothing to change there is no command at all, so callers must expect an empty string.
  EXPECT_EQ(NmcliParser::buildModifyCommand("u-1", {}), "");
  // The empty DNS value has to appear as '', or the shell would pass the property name without a
  // value.
  EXPECT_EQ(NmcliParser::buildModifyCommand("u-1", {{"connection.id", "Chez l'ami $(reboot)"}, {"ipv4.dns", ""}}),
            "nmcli connection modify 'u-1' 'connection.id' 'Chez l'\\''ami $(reboot)' 'ipv4.dns' ''");
  EXPECT_EQ(NmcliParser::shellQuote(""), "''");
  EXPECT_EQ(NmcliParser::detailCommand("a'b"), "nmcli -t connection show 'a'\\''b'");
  EXPECT_EQ(NmcliParser::upDownCommand("u", false), "nmcli connection down 'u'");
  EXPECT_EQ(NmcliParser::createCommand("wifi", "My net", "S S"),
            "nmcli connection add type 'wifi' con-name 'My net' ssid 'S S'");
  // The third argument matters for Wi-Fi only. The * is quoted so that nmcli receives it and the
  // shell does not expand it to file names.
  EXPECT_EQ(NmcliParser::createCommand("ethernet", "Wired", "ignored"),
            "nmcli connection add type 'ethernet' con-name 'Wired' ifname '*'");
}

}  // namespace
}  // namespace ulvi
