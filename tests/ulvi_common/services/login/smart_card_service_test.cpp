#include "ulvi_common/services/login/smart_card_service.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/json/json.h"
#include "base/sys/process_runner.h"
#include "tests/ulvi_common/services/login/login_services_fixture.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/login/login_history_store.h"
#include "ulvi_common/services/login/badge_login_service.h"

namespace ulvi::test {
namespace {

namespace fs = std::filesystem;

// Stand-ins of the card tools: shell scripts that print what the real ones print. pcsc_scan prints
// readers.txt for "-r" and monitor.txt otherwise (after putting a card in, so that opensc-tool answers with
// apdu.txt only from then on); pkcs15-tool prints pkcs15.txt. Files left out make the tool fail.
constexpr std::string_view kPcscScan = R"(#!/bin/sh
dir=$(dirname "$0")
if [ "$1" = "-r" ]; then cat "$dir/readers.txt"; exit 0; fi
touch "$dir/card"
cat "$dir/monitor.txt"
)";
constexpr std::string_view kOpenscTool = R"(#!/bin/sh
dir=$(dirname "$0")
echo "$*" >> "$dir/opensc.calls"
if [ -f "$dir/hang" ]; then echo $$ > "$dir/hung.pid"; exec sleep 30; fi
if [ ! -f "$dir/card" ] || [ ! -f "$dir/apdu.txt" ]; then echo "Failed to connect to card: Card not present"; exit 1; fi
cat "$dir/apdu.txt"
)";
constexpr std::string_view kPkcs15Tool = R"(#!/bin/sh
dir=$(dirname "$0")
[ -f "$dir/pkcs15.txt" ] || exit 1
cat "$dir/pkcs15.txt"
)";
constexpr std::string_view kPgrep = "#!/bin/sh\nexit 0\n";

constexpr std::string_view kOneReader =
    "Using reader plug'n play mechanism\nScanning present readers...\n0: ACS ACR122U PICC Interface 00 00\n";
constexpr std::string_view kInsertAndRemove =
    "Using reader plug'n play mechanism\n"
    "Scanning present readers...\n"
    "0: ACS ACR122U PICC Interface 00 00\n"
    " \n"
    "Tue Dec 15 10:00:00 2026\n"
    " Reader 0: ACS ACR122U PICC Interface 00 00\n"
    "  Event number: 1\n"
    "  Card state: Card inserted, \n"
    "  ATR: 3B 8F 80 01 80 4F 0C A0 00 00 03 06 03 00 01 00 00 00 00 6A\n"
    "\n"
    "ATR: 3B 8F 80 01 80 4F 0C A0 00 00 03 06 03 00 01 00 00 00 00 6A\n"
    "+ TS = 3B --> Direct Convention\n"
    " Reader 0: ACS ACR122U PICC Interface 00 00\n"
    "  Event number: 2\n"
    "  Card state: Card removed, \n";
// The GET DATA answer: the UID's bytes, then their ASCII rendering.
constexpr std::string_view kUidAnswer =
    "Using reader with a card: ACS ACR122U PICC Interface 00 00\n"
    "Sending: FF CA 00 00 00\n"
    "Received (SW1=0x90, SW2=0x00):\n"
    "04 A2 3B 1a 2C 5D 80 ..;.,].\n";

class SmartCardServiceTest : public LoginServicesTest {
 protected:
  SmartCardServiceTest() {
    fs::create_directories(tools_);
    tool("pcsc_scan", kPcscScan);
    tool("opensc-tool", kOpenscTool);
    tool("pkcs15-tool", kPkcs15Tool);
    tool("pgrep", kPgrep);
    file("readers.txt", kOneReader);
  }

  void tool(const std::string& name, std::string_view script) {
    file(name, script);
    ::chmod((tools_ / name).c_str(), 0755);
  }
  void file(const std::string& name, std::string_view content) {
    std::ofstream(tools_ / name, std::ios::binary | std::ios::trunc) << content;
  }

  std::unique_ptr<SmartCardService> makeService(SmartCardService::Options options = {}) {
    options.toolsDirectory = tools_;
    options.scheduler = &scheduler_;
    auto service = std::make_unique<SmartCardService>(std::move(options));
    subscription_ = service->listen([this](const SmartCardEvent& e) { events_.push_back(toString(e)); });
    return service;
  }
  // Starts monitoring and waits until pcsc_scan's output has been handled (the stand-in then exits).
  void monitor(SmartCardService& service) {
    pump(service.startMonitoring());
    ASSERT_TRUE(pumpUntil([&] { return printed("SmartCardService: pcsc_scan process ended"); }));
    scheduler_.runUntilIdle();
  }

  fs::path tools_ = root_ / "tools";
  std::vector<std::string> events_;
  base::async::Subscription subscription_;
};

TEST_F(SmartCardServiceTest, AReaderACardAndItsRemovalBecomeEventsWithTheLeadingHexTokensAsUid) {
  file("monitor.txt", kInsertAndRemove);
  file("apdu.txt", kUidAnswer);
  auto service = makeService();
  monitor(*service);
  // Two ATR lines for one insertion give one event.
  EXPECT_EQ(events_, (std::vector<std::string>{"ReaderConnected", "CardInserted(uid: ...5D80, belgianEid: false)",
                                               "CardRemoved"}));
  EXPECT_TRUE(service->hasReader());
  EXPECT_EQ(service->readerCount(), 1);
  EXPECT_EQ(service->currentUid(), std::nullopt);
  EXPECT_TRUE(printed("SmartCardService: Card UID via APDU: ...5D80"));
  EXPECT_FALSE(printed("04A23B1A2C5D80"));
}

TEST_F(SmartCardServiceTest, ACardInTheReaderAtStartUpIsSuppressedOnce) {
  file("card", "");
  file("apdu.txt", kUidAnswer);
  file("monitor.txt", kInsertAndRemove);
  auto service = makeService();
  monitor(*service);
  EXPECT_EQ(events_, (std::vector<std::string>{"ReaderConnected", "CardRemoved"}));
  EXPECT_TRUE(printed("SmartCardService: Suppressed ghost card from reader cache (UID: ...5D80)"));
}

TEST_F(SmartCardServiceTest, AHungToolIsKilledAtItsTimeOutAndTheNextMethodReadsTheSerial) {
  file("monitor.txt", kInsertAndRemove);
  file("pkcs15.txt", "PKCS#15 Card [eID]:\n\tVersion        : 0\n\tSerial number  : 0123abcd\n");
  SmartCardService::Options options;
  options.apduTimeout = std::chrono::milliseconds(300);
  file("hang", "");
  auto service = makeService(options);
  pump(service->startMonitoring());
  ASSERT_TRUE(pumpUntil([&] { return printed("SmartCardService: pcsc_scan process ended"); }));
  scheduler_.runUntilIdle();
  EXPECT_EQ(events_, (std::vector<std::string>{"ReaderConnected", "CardInserted(uid: ...abcd, belgianEid: false)",
                                               "CardRemoved"}));
  EXPECT_TRUE(printed("SmartCardService: Error reading UID via APDU: timed out"));
  std::ifstream pidFile(tools_ / "hung.pid");
  pid_t pid = 0;
  ASSERT_TRUE(pidFile >> pid);
  EXPECT_NE(::kill(pid, 0), 0) << "the hung tool still runs";
}

TEST_F(SmartCardServiceTest, TheRunningMonitorToolEndsWithTheService) {
  tool("pcsc_scan", R"(#!/bin/sh
dir=$(dirname "$0")
if [ "$1" = "-r" ]; then cat "$dir/readers.txt"; exit 0; fi
echo $$ > "$dir/scan.pid"
echo "Scanning present readers..."
exec sleep 30
)");
  auto service = makeService();
  pump(service->startMonitoring());
  ASSERT_TRUE(pumpUntil([&] { return fs::exists(tools_ / "scan.pid") && printed("pcsc_scan process started"); }));
  pid_t pid = 0;
  ASSERT_TRUE(pumpUntil([&] {
    std::ifstream in(tools_ / "scan.pid");
    return static_cast<bool>(in >> pid);
  }));
  service.reset();
  EXPECT_TRUE(pumpUntil([&] { return ::kill(pid, 0) != 0; })) << "pcsc_scan outlived its service";
}

TEST_F(SmartCardServiceTest, WithoutTheToolsOrAReaderSupportStaysOffAfterOneCheck) {
  {
    fs::remove(tools_ / "pcsc_scan");
    auto service = makeService();
    pump(service->startMonitoring());
    EXPECT_FALSE(service->isMonitoring());
    int lines = 0;
    for (const auto& line : lines_) lines += line.find("SmartCardService") != std::string::npos;
    EXPECT_EQ(lines, 1);
    pump(service->startMonitoring());
  }
  tool("pcsc_scan", kPcscScan);
  file("readers.txt", "SCardEstablishContext: Service not available.\n");
  auto service = makeService();
  pump(service->startMonitoring());
  EXPECT_FALSE(service->isMonitoring());
  EXPECT_FALSE(service->hasReader());
  EXPECT_TRUE(printed("SmartCardService: No physical reader detected"));
  scheduler_.advance(std::chrono::minutes(1));
  EXPECT_TRUE(events_.empty());
}

TEST_F(SmartCardServiceTest, EachMethodTriesEveryReaderBeforeTheNextAndTheEidModuleComesLast) {
  // Two readers, a Belgian eID whose serial only the PKCS#11 module gives.
  write("/usr/lib/libbeidpkcs11.so.0", "");
  auto runner = std::make_shared<base::sys::FakeProcessRunner>();
  const std::string scan = (tools_ / "pcsc_scan").string();
  runner->respond({scan, "-r"}, base::sys::FakeProcessRunner::ok("0: Reader A 00 00\n1: Reader B 01 00\n"));
  runner->respond({scan}, base::sys::FakeProcessRunner::ok("Reader 0: Reader A\nATR: 3B:98:13:40:0A:A5:03:01:01:01\n"));
  runner->respondWith([](const std::vector<std::string>& argv, const base::sys::ProcessOptions&) {
    if (fs::path(argv[0]).filename() == "pkcs11-tool")
      return base::sys::FakeProcessRunner::ok("Slot 1 (0x1): Reader B\n  serial num         : 592345678901\n");
    return base::sys::FakeProcessRunner::failed(1, "no card");
  });
  SmartCardService::Options options;
  options.runner = runner;
  auto service = makeService(options);
  monitor(*service);
  EXPECT_EQ(service->readerCount(), 2);
  EXPECT_EQ(events_, (std::vector<std::string>{"ReaderConnected", "CardInserted(uid: ...8901, belgianEid: true)"}));
  std::vector<std::string> uidReads;
  for (const auto& call : runner->calls()) {
    const std::string name = fs::path(call.argv[0]).filename();
    if (name != "opensc-tool" && name != "pkcs15-tool" && name != "pkcs11-tool") continue;
    std::string line = name;
    for (std::size_t i = 1; i < call.argv.size(); ++i) line += " " + fs::path(call.argv[i]).filename().string();
    uidReads.push_back(line);
  }
  EXPECT_EQ(uidReads, (std::vector<std::string>{
                          "opensc-tool -s FF:CA:00:00:00",  // the start-up probe: no reader argument
                          "opensc-tool --reader 0 -s FF:CA:00:00:00",
                          "opensc-tool --reader 1 -s FF:CA:00:00:00",
                          "pkcs15-tool --reader 0 -D",
                          "pkcs15-tool --reader 1 -D",
                          "pkcs11-tool --module libbeidpkcs11.so.0 --slot-index 0 --list-token-slots",
                      }));
  for (const auto& call : runner->calls()) {
    if (call.argv.size() > 1) {
      EXPECT_TRUE(call.options.timeout.has_value()) << call.argv[0];
    }
  }
}

TEST(SmartCardParsing, ToolOutputs) {
  struct Apdu {
    std::string_view output;
    std::optional<std::string> uid;
  };
  const Apdu apdus[] = {
      {kUidAnswer, "04A23B1A2C5D80"},
      {"Received (SW1=0x61, SW2=0x04):\n\n  de ad be ef\n", "DEADBEEF"},
      {"Received (SW1=0x6A, SW2=0x81):\n04 A2 3B 1A\n", std::nullopt},  // not a success: whatever follows
      {"Received (SW1=0x90, SW2=0x00):\n..;.,].\n", std::nullopt},      // no hex token at the start
      {"SW1=0x90 but nothing received\n", std::nullopt},
  };
  for (const auto& a : apdus) EXPECT_EQ(SmartCardService::parseApduUid(a.output), a.uid) << a.output;

  EXPECT_EQ(SmartCardService::countReaders(kOneReader), 1);
  EXPECT_EQ(SmartCardService::countReaders("0: Reader A\n 1: Reader B\n10:no space\n"), 2);
  EXPECT_EQ(SmartCardService::countReaders("0:   \n1:\t\n2:\n"), 0);  // an index with no name is no reader
  EXPECT_FALSE(SmartCardService::listsReader("No reader found.\n"));
  EXPECT_FALSE(SmartCardService::listsReader("  \n"));

  EXPECT_TRUE(SmartCardService::isBelgianEidAtr("3B 98 13 40 0A A5 03 01 01 01 AD 13 11"));
  EXPECT_TRUE(SmartCardService::isBelgianEidAtr("3b:98:13:40:0a:a5:03:01:01:01:ad"));
  EXPECT_FALSE(SmartCardService::isBelgianEidAtr("3B 8F 80 01 80 4F 0C A0 00 00 03 06"));

  EXPECT_EQ(SmartCardService::parsePkcs15Serial("\tSerial number  : 0123abcd\n"), "0123abcd");
  EXPECT_EQ(SmartCardService::parsePkcs15Serial("Serial number: none\n"), std::nullopt);
  EXPECT_EQ(SmartCardService::parsePkcs11Serial("  serial num         : 592345678901\n"), "592345678901");
}

// ---- badge login over the scripted reader ----

class BadgeLoginTest : public SmartCardServiceTest {
 protected:
  BadgeLoginTest() {
    LoginHistoryStore::Options o;
    o.credentialIterations = 1000;
    history_ = std::make_shared<LoginHistoryStore>(*storage_, o, scheduler_);
    pump(history_->initialize());
    Json ann{{"email", "ann@example.com"}, {"username", "ann"}, {"organizationLabel", "home"}};
    pump(history_->saveBadgeForUser(User::fromJson(ann), "04A23B1A2C5D80", "Ann-Pw-1", "home"));
  }
  using Json = base::json::Json;

  std::unique_ptr<BadgeLoginService> makeBadgeLogin(SmartCardService& cards) {
    BadgeLoginServiceDeps deps;
    deps.smartCards = &cards;
    deps.history = history_;
    deps.isLinuxKiosk = [] { return false; };
    deps.session.currentUserName = [this] { return current_; };
    deps.session.isLoggedIn = [this] { return current_.has_value(); };
    deps.session.isKioskLoggedIn = [] { return false; };
    deps.session.logout = [this]() -> base::async::Task<void> {
      calls_.push_back("logout " + current_.value_or("?"));
      current_.reset();
      co_return;
    };
    deps.session.login = [this](std::string user, std::string password, std::string label,
                                bool clearStores) -> base::async::Task<void> {
      calls_.push_back("login " + user + " " + password + " " + label + (clearStores ? " clear" : ""));
      current_ = user;
      co_return;
    };
    deps.session.user = [this]() -> std::shared_ptr<User> {
      if (!current_) return nullptr;
      return std::make_shared<User>(User::fromJson(Json{{"email", *current_}, {"organizationLabel", "home"}}));
    };
    auto service = std::make_unique<BadgeLoginService>(std::move(deps));
    service->start();
    return service;
  }

  std::shared_ptr<LoginHistoryStore> history_;
  std::optional<std::string> current_ = std::string("bob@example.com");
  std::vector<std::string> calls_;
};

TEST_F(BadgeLoginTest, ARememberedBadgeSwitchesToItsUserAndAnUnknownOneChangesNothing) {
  file("monitor.txt", kInsertAndRemove);
  file("apdu.txt", kUidAnswer);
  auto cards = makeService();
  auto badges = makeBadgeLogin(*cards);
  monitor(*cards);
  ASSERT_TRUE(pumpUntil([&] { return !badges->isProcessing() && !calls_.empty(); }));
  EXPECT_EQ(calls_, (std::vector<std::string>{"logout bob@example.com", "login ann@example.com Ann-Pw-1 home clear"}));
  EXPECT_TRUE(printed("BadgeLoginService: Login successful for ann@example.com"));
  EXPECT_FALSE(printed("Ann-Pw-1"));

  calls_.clear();
  pump(badges->handleCardInserted("FFFFFFFF"));
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(current_, "ann@example.com");
  EXPECT_TRUE(printed("BadgeLoginService: Unknown badge"));
}

TEST_F(BadgeLoginTest, InsertionsAreSkippedWhileASetUpDialogClaimsTheReader) {
  file("monitor.txt", kInsertAndRemove);
  file("apdu.txt", kUidAnswer);
  auto cards = makeService();
  auto badges = makeBadgeLogin(*cards);
  auto claim = cards->claimReader();
  monitor(*cards);
  EXPECT_NE(std::find(events_.begin(), events_.end(), "CardInserted(uid: ...5D80, belgianEid: false)"), events_.end());
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(current_, "bob@example.com");
  claim.release();
  EXPECT_FALSE(cards->isReaderClaimed());
}

}  // namespace
}  // namespace ulvi::test
