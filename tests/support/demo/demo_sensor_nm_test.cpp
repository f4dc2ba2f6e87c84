// The demonstration sensors' NetworkManager answers, against the command texts the connections block builds.
#include "tests/support/demo/demo_sensor_nm.h"

#include <gtest/gtest.h>

#include "ulvi_common/domain/entity/network/nmcli_parser.h"

namespace tevra::demo {
namespace {

using ulvi::NmcliParser;

// One object carries the whole sequence, so order matters: the seeded Wi-Fi profile has to be
// active in the first check, and the details are read before the modify changes them.
TEST(DemoSensorNm, AnswersTheBlocksCommandsFromTheSensorsProfiles) {
  DemoSensorNm nm;
  const auto list = nm.run("SN1", std::string(NmcliParser::kListCommand));
  ASSERT_TRUE(list);
  const auto connections = NmcliParser::parseConnectionList(list->stdOut);
  ASSERT_EQ(connections.size(), 2u);
  EXPECT_TRUE(connections[0].isWifi() && connections[0].isActive());
  // The listing follows the order of the stored profiles, so indexes 0 and 1 of `profilesOf` below
  // are these same two.
  const std::string wifi = connections[0].uuid;
  const std::string wired = connections[1].uuid;

  const auto detail = NmcliParser::parseConnectionDetail(nm.run("SN1", NmcliParser::detailCommand(wifi))->stdOut);
  // The answer carries this value with its colons escaped, so the parser has to take the
  // backslashes off again.
  EXPECT_EQ(detail["ipv6.dns"], "fd00::1");
  EXPECT_EQ(detail.raw("802-11-wireless-security.psk"), "<hidden>");
  EXPECT_EQ(detail.raw("ipv4.gateway"), "--");
  EXPECT_TRUE(NmcliParser::parseConnectionDetail(nm.run("SN1", NmcliParser::detailCommand(wired))->stdOut).isStatic());

  // A hostile value is one word, kept whole.
  const std::string hostile = "x' ; reboot; $(touch /tmp/p) '\n";
  // The builder must quote the value so that `shellWords` reads it back whole; left bare, its
  // semicolon would make `run` return none.
  const auto modified = nm.run("SN1", NmcliParser::buildModifyCommand(wired, {{"ipv4.addresses", "192.168.1.50/24"},
                                                                              {"connection.zone", hostile}}));
  ASSERT_TRUE(modified);
  EXPECT_EQ(modified->exitCode, 0);
  EXPECT_EQ(nm.profilesOf("SN1")[1].property("ipv4.addresses"), "192.168.1.50/24");
  EXPECT_EQ(nm.profilesOf("SN1")[1].property("connection.zone"), hostile);

  const auto unknown = nm.run("SN1", NmcliParser::detailCommand("nope"));
  EXPECT_EQ(unknown->exitCode, 10);
  EXPECT_EQ(unknown->stdErr, "Error: nope - no such connection profile.\n");

  // The keyfile shows the secret that the detail masked.
  const auto keyfile = nm.run("SN1", NmcliParser::keyfileScript(wifi));
  EXPECT_NE(keyfile->stdOut.find("psk=tilleuls-demo-2024"), std::string::npos);
  EXPECT_EQ(nm.run("SN1", NmcliParser::keyfileScript("nope"))->stdOut, "__NOKEYFILE__\n");

  EXPECT_EQ(nm.run("SN1", NmcliParser::createCommand("ethernet", "Atelier", ""))->exitCode, 0);
  // An added profile goes to the end of the list.
  EXPECT_EQ(nm.profilesOf("SN1").back().name, "Atelier");
  EXPECT_EQ(nm.run("SN1", NmcliParser::upDownCommand(wifi, false))->exitCode, 0);
  EXPECT_EQ(nm.profilesOf("SN1")[0].state, "");
  // A command outside `nmcli` gets no answer, as opposed to a failed one.
  EXPECT_FALSE(nm.run("SN1", "ls /"));
}

}  // namespace
}  // namespace tevra::demo
