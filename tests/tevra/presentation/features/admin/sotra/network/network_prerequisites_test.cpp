// The network prerequisites' MAC entries and copy-all text.
#include "tevra/presentation/features/admin/sotra/network/model/network_prerequisites.h"

#include <gtest/gtest.h>

namespace tevra::admin::sotra::network {
namespace {

TEST(NetworkPrerequisites, UsableAddressesGiveOneEntryEachLanFirstAndCopyAllKeepsEachOnce) {
  const std::vector<MacSource> sources{
      {"  Chambre 1 ", "kvo-1", "SN1", "aa:aa:aa:aa:aa:01", "bb:bb:bb:bb:bb:01"},
      {std::nullopt, " ", "SN2", "00:00:00:00:00:00", "bb:bb:bb:bb:bb:02"},  // all-zero LAN: none
      {"", "kvo-3", std::nullopt, "aa:aa:aa:aa:aa:01", "unkown"},            // same LAN as the first; no Wi-Fi
      {std::nullopt, std::nullopt, std::nullopt, "", ""},
  };
  const auto entries = sensorMacEntries(sources);
  // Names are trimmed and taken in order: "Chambre 1" from the first field, "kvo-3" from the
  // second when the first is empty, and the serial number "SN2" when the second is blank. The
  // source without addresses adds no entry.
  const std::vector<SensorMacEntry> expected{{"Chambre 1", "aa:aa:aa:aa:aa:01", "LAN"},
                                             {"Chambre 1", "bb:bb:bb:bb:bb:01", "WiFi"},
                                             {"SN2", "bb:bb:bb:bb:bb:02", "WiFi"},
                                             {"kvo-3", "aa:aa:aa:aa:aa:01", "LAN"}};
  EXPECT_EQ(entries, expected);
  // Four entries give three lines, because the address shared by the first and third sources is
  // copied once, at its first place.
  EXPECT_EQ(copyAllMacs(entries), "aa:aa:aa:aa:aa:01\nbb:bb:bb:bb:bb:01\nbb:bb:bb:bb:bb:02");
  // With no name, identifier or serial number to show, a dash stands in.
  EXPECT_EQ(macEntryName(sources[3]), "—");
  EXPECT_TRUE(macSourcesOf(nullptr).empty());
  // Without an organization, the address passed as the second argument is used.
  EXPECT_EQ(prerequisitesServerAddress(nullptr, "https://broker.example"), "https://broker.example");
}

}  // namespace
}  // namespace tevra::admin::sotra::network
