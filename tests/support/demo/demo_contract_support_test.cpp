// The demonstration server against the program's own API clients (demo_contract_fixture.h). The orientation bot,
// support chat, reset links, channel tests, the sensors' sockets and the sensors in range.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>

#include "base/crypto/encoding.h"
#include "base/net/url.h"
#include "tests/support/demo/demo_chat.h"
#include "tests/support/demo/demo_contract_fixture.h"
#include "tests/support/demo/demo_network.h"
#include "tests/support/demo/demo_sensor_rig.h"
#include "tevra/presentation/features/admin/notifications/component/notification_edit_dialog/test_tracking/test_tracking_model.h"
#include "ulvi_common/api/karvo_api_service.h"
#include "ulvi_common/data/network/apis/chat/chat_api_service.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/invitation.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/notification_channel_write.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/domain/usecase/error_handling_mixin.h"
#include "ulvi_common/presentation/rich_text/markdown_to_rich_document.h"
#include "ulvi_common/services/orientation_message.h"

namespace tevra::demo::contract {
namespace {

// The orientation bot's messages as the orientation assistant reads them: a frame that decodes as PNG, a direction
// hint, the conversation agent-active, and a reply acknowledged.
TEST_F(DemoContractTest, TheOrientationBotPostsFramesAndHintsAndAnswersAReply) {
  // The GLib scheduler goes in first, so it is already the current one when startClients() builds
  // the clients.
  onGlib.emplace(glib);
  startClients();
  login("admin@tilleuls.demo.example");
  ulvi::chat::ChatApiServiceConfig config;
  config.baseUrl = server->brokerUrl();
  // The chat client gets a function, not a fixed token, so the JWT it sends is looked up in the
  // token store when the function runs; with none stored the value is an empty string.
  config.token = [this] { return tokens->getUserJWT(server->brokerUrl()).value_or(""); };
  ulvi::chat::ChatApiService chat(std::move(config));
  std::string roomOid;
  // There is no break, so the last matching room in the map's order is kept. Any room of the
  // organization serves, since its oid goes straight into the marker of the conversation's title.
  for (const auto& [oid, room] : server->state().rooms)
    if (room.organizationLabel == "tilleuls") roomOid = oid;
  // The "[orientation:<oid>]" marker in the title makes this an orientation conversation. The
  // support chat test opens one without a title and finds no opening messages in it.
  const auto conversation = driveGlib(chat.createConversation("[orientation:" + roomOid + "] Chambre @ tilleuls"));
  // A fixed time is handed to the parser, so what it yields does not depend on the machine's
  // clock.
  const ulvi::wire::DateTime at{kNow, true};
  int frames = 0, hints = 0;
  for (const auto& m : driveGlib(chat.getMessages(conversation.id, 30))) {
    const auto parsed = ulvi::OrientationMessage::tryParse(m.content, at);
    // The check is fatal because *parsed is read next. Only the first 80 characters are printed,
    // as a frame's content carries a whole Base64 image.
    ASSERT_TRUE(parsed) << m.content.substr(0, 80);
    if (const auto* f = std::get_if<ulvi::OrientationFrame>(&*parsed)) {
      const auto png = base::crypto::base64Decode(f->pngBase64);
      // A PNG starts with an 8-byte signature whose second byte is 'P'. The size check is fatal,
      // so the index below stays within the data.
      ASSERT_GT(png.size(), 8u);
      EXPECT_EQ(png[1], 'P');
      ++frames;
    } else {
      // Whatever parses and is not a frame counts as a hint, so one frame and one hint together
      // mean that the bot opened with exactly two messages.
      ++hints;
    }
  }
  EXPECT_EQ(frames, 1);
  EXPECT_EQ(hints, 1);
  const auto listed = driveGlib(chat.getMyConversations());
  ASSERT_FALSE(listed.empty());
  EXPECT_EQ(listed.front().statusEnum(), ulvi::ConversationStatus::agentActive);
  driveGlib(chat.sendMessage(conversation.id, "Je suis devant le capteur"));
  const auto after = driveGlib(chat.getMessages(conversation.id, 30));
  ASSERT_GE(after.size(), 2u);
  // The answer is stored behind the text it answers: in a list of 4 messages, index 2 is the
  // user's text and index 3 the bot's.
  EXPECT_EQ(after[after.size() - 2].content, "Je suis devant le capteur");
  EXPECT_EQ(after.back().senderType, 1);
  // The acknowledgement is plain text. If it parsed as an orientation message, the assistant would
  // take it for a frame or a hint.
  EXPECT_FALSE(ulvi::OrientationMessage::tryParse(after.back().content, at));
}

// The broker's support chat as the chat client reads it: a conversation opened, a message kept with its user
// context, the bot's Markdown answer (bold, a link into the application, a raw script as text), a rating.
TEST_F(DemoContractTest, SupportChatAnswersWhatTheChatClientReads) {
  onGlib.emplace(glib);
  startClients();
  login("admin@tilleuls.demo.example");
  ulvi::chat::ChatApiServiceConfig config;
  config.baseUrl = server->brokerUrl();
  config.token = [this] { return tokens->getUserJWT(server->brokerUrl()).value_or(""); };
  ulvi::chat::ChatApiService chat(std::move(config));

  EXPECT_TRUE(driveGlib(chat.getMyConversations()).empty());
  const auto conversation = driveGlib(chat.createConversation(std::nullopt));
  const auto sent = driveGlib(
      chat.sendMessage(conversation.id, "Comment consulter mes statistiques ?", std::string("/insights/statistics")));
  ASSERT_TRUE(sent.customerMessage && sent.botMessage);
  // The user context is read from the server's own record of the conversation, so this shows what
  // was stored and not what the client echoed.
  EXPECT_EQ(server->supportChat().find(conversation.id)->messages.front().userContext, "/insights/statistics");
  const auto answer = ulvi::rich_text::markdownToRichDocument(sent.botMessage->content);
  // The flags gather over every run of every block, because the bold word, the link and the script
  // text may each land in a different block.
  bool bold = false, link = false, scriptAsText = false;
  for (const auto& block : answer.blocks)
    for (const auto& run : block.runs) {
      bold = bold || (run.bold && run.text == "Statistiques");
      link = link || run.link == std::optional<std::string>("/insights/statistics");
      scriptAsText = scriptAsText || run.text.find("<script>") != std::string::npos;
    }
  EXPECT_TRUE(bold && link && scriptAsText);
  // The user's message and the bot's answer: creating the conversation added none of its own.
  EXPECT_EQ(driveGlib(chat.getMessages(conversation.id)).size(), 2u);

  const auto rated = driveGlib(chat.rateConversation(conversation.id, 4, std::nullopt));
  EXPECT_EQ(rated.rating, 4);
  EXPECT_EQ(driveGlib(chat.closeConversation(conversation.id)).status, 3);
  // The rating was sent without a comment, which the log line spells out as "(no comment)".
  EXPECT_NE(std::find(serverLines.begin(), serverLines.end(), "chat rating of " + conversation.id + ": 4 (no comment)"),
            serverLines.end());
}

// The e-mailed links: the open reset token of each organization is valid on every instance and sets the
// password the next sign-in takes, after which it counts as used; the used one is refused as used (8314).
TEST_F(DemoContractTest, ResetLinksSetThePasswordOnceAndInvitationTokensAreOpen) {
  onGlib.emplace(glib);
  startClients();
  std::map<std::string, std::string> links;
  for (const auto& [name, value] : server->linkTokens()) links[name] = value;
  // The names are checked before use, since operator[] on the map would create an empty entry for
  // a missing one.
  ASSERT_TRUE(links.contains("DEMO_invitation_token_tilleuls") && links.contains("DEMO_reset_token_tilleuls"));
  const std::string token = links["DEMO_reset_token_tilleuls"];
  const std::string account = links["DEMO_reset_user_tilleuls"];

  // Looking a token up does not spend it: it is read on the broker and the open API here and still
  // sets the password below.
  EXPECT_TRUE(driveGlib(api->broker()->userPrTokenGet(token)).isSuccessful());
  const auto named = driveGlib(api->openapi()->userPrTokenGet(token));
  ASSERT_TRUE(named.body);
  EXPECT_EQ((*named.body)["data"]["email"], account);
  const auto used = driveGlib(api->logistic()->userPrTokenGet("demo-reset-tilleuls-used"));
  EXPECT_EQ(used.statusCode(), 409);
  EXPECT_EQ(ulvi::usecase::ErrorHandlingMixin::extractErrorCode(std::string_view(used.error.value_or(""))), 8314);
  EXPECT_EQ(driveGlib(api->broker()->userPrTokenGet("demo-reset-nobody")).statusCode(), 404);

  ulvicore::ProcessResetPasswordRequestRequest body;
  body.password = "nouveau-secret-1";
  EXPECT_TRUE(driveGlib(api->logistic()->userPrTokenPost(token, body)).isSuccessful());
  // The password was set through the logistic instance, yet the broker refuses the token as well,
  // so a token spent on one instance is spent on the other.
  EXPECT_EQ(driveGlib(api->broker()->userPrTokenPost(token, body)).statusCode(), 409);
  EXPECT_EQ(server->state().user(account)->password, "nouveau-secret-1");

  const DemoInvitation* invitation = server->state().invitation(links["DEMO_invitation_token_tilleuls"]);
  ASSERT_TRUE(invitation);
  EXPECT_FALSE(invitation->usedAt);
}

// A draft channel's test: the broker names the test notification, logs the room and the alert type but none of
// the body's credentials, and the status, polled three times, rings and then completes as the tracking reads it.
TEST_F(DemoContractTest, AChannelTestRingsThenCompletesAsTheTrackingReadsIt) {
  onGlib.emplace(glib);
  startClients();
  login("admin@tilleuls.demo.example");
  const DemoRoom& room = openFall("tilleuls");
  ulvicore::NotificationChannelCreateRequest draft;
  draft.label = "Garde de jour";
  draft.channelNotificationType = 0;
  // The password value is a marker: the loop over the log lines below looks for it and must find
  // it nowhere.
  draft.channelNotification = R"({"phoneNumber":"+32470123456","password":"never-logged"})";
  draft.enableFallNotification = true;
  const auto started = rawPost(
      server->brokerUrl(),
      "/notificationchannel/test?roomOid=" + base::net::encodeQueryValue(room.oid) + "&alertType=5", draft.toJson());
  ASSERT_EQ(started.status, 200) << started.body;
  const std::string id = Json::parse(started.body)["data"].get<std::string>();
  EXPECT_NE(std::find(serverLines.begin(), serverLines.end(),
                      "channel test " + id + " for room " + room.oid + " (" + room.label + "), alert type 5"),
            serverLines.end());
  for (const auto& line : serverLines) EXPECT_EQ(line.find("never-logged"), std::string::npos) << line;

  tevra::admin::notifications::TestTrackingModel tracking(id, {}, glib);
  std::vector<int> statuses;
  // No time passes between the polls. Each request moves the notification one step on, which gives
  // the status codes 4, 1 and 2.
  for (int poll = 0; poll < 3; ++poll) {
    base::net::HttpRequest req = get(server->brokerUrl() + "/notifications/" + id + "/status");
    req.headers = {{"Authorization", "Bearer " + tokens->getUserJWT(server->brokerUrl()).value_or("")}};
    const auto answer = driveGlib(http->send(req));
    ASSERT_EQ(answer.status, 200) << answer.body;
    // The body goes straight into the model's parser, so the test and not a timer decides when the
    // model sees an answer.
    ASSERT_TRUE(tracking._parseStatusResponse(answer.body)) << answer.body;
    statuses.push_back(tracking.statusCode());
  }
  EXPECT_EQ(statuses, (std::vector<int>{4, 1, 2}));
  EXPECT_TRUE(tracking.finished());
  EXPECT_EQ(tracking.callStatuses(), (std::vector<std::string>{"ringing", "completed"}));
  EXPECT_EQ(tracking._buildSteps().back().labelKey, "admin.notification.test_tracking.completed");
  // Without a token even an unknown id answers 401, so the login is checked before the lookup. The
  // same request with a token gets the 404.
  EXPECT_EQ(driveGlib(http->send(get(server->brokerUrl() + "/notifications/unknown/status"))).status, 401);
  base::net::HttpRequest unknown = get(server->brokerUrl() + "/notifications/unknown/status");
  unknown.headers = {{"Authorization", "Bearer " + tokens->getUserJWT(server->brokerUrl()).value_or("")}};
  EXPECT_EQ(driveGlib(http->send(unknown)).status, 404);
}

// The demonstration sensors' sockets: a link is greeted, answers only after the demo secret, then reads the
// sensor's table; a wrong secret closes it.
TEST(DemoSensorRigTest, EachSocketAnswersOnlyAfterTheDemoSecret) {
  char tmpl[] = "/tmp/tevra-rig-test-XXXXXX";
  // mkdtemp rewrites the X characters in place, hence the array above. The "sockets" folder does
  // not exist yet, so the rig has to create it.
  const std::string folder = std::string(::mkdtemp(tmpl)) + "/sockets";
  const std::string secret = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
  {
    // The rig lives in this inner block, so its destructor has run when the test checks that the
    // socket file is gone.
    DemoSensorRig rig(folder, secret);
    const std::string address = demoSensorAddress("ORBPER-00AA11");
    rig.add(address, std::make_unique<DemoSensorShell>(DemoSensorShell::Facts{.hostname = "ORBPER-00AA11"},
                                                       [] { return std::int64_t{1767225600}; }));
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Each call opens a new link, writes its lines without waiting for the greeting and collects
    // the reply until "!!END", the end of the stream or 3 seconds. The socket is non-blocking
    // because the rig answers on the loop pumped by this same thread, which a blocking read would
    // stop.
    auto talk = [&](const std::vector<std::string>& lines) {
      const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
      sockaddr_un sa{};
      sa.sun_family = AF_UNIX;
      const std::string path = folder + "/" + address + ".sock";
      std::strcpy(sa.sun_path, path.c_str());
      EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
      for (const auto& l : lines) (void)!::write(fd, l.data(), l.size());
      std::string got;
      bool closed = false;
      tevra::test::pumpGlib(
          [&] {
            char buf[4096];
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n > 0) got.append(buf, static_cast<std::size_t>(n));
            // Zero bytes mean that the rig closed the link. A negative result means that nothing
            // has come yet, and the next pass reads again.
            if (n == 0) closed = true;
            return closed || got.find("!!END") != std::string::npos;
          },
          base::async::Millis(3000));
      ::close(fd);
      return std::make_pair(got, closed);
    };
    const auto wrong = talk({"auth=nope\r\n", "ifaces\r\n"});
    // The greeting is all that comes back: the "ifaces" sent behind the wrong secret gets no
    // answer.
    EXPECT_EQ(wrong.first, "auth\r\n");
    EXPECT_TRUE(wrong.second) << "a wrong secret closes the link";
    const auto right = talk({"auth=" + secret + "\r\n", "ifaces\r\n"});
    // rfind with position 0 tests for a prefix: the greeting, then the acceptance, then the
    // table's answer, in that order.
    EXPECT_EQ(right.first.rfind("auth\r\nready\r\nifaces=[", 0), 0u) << right.first;
    EXPECT_NE(right.first.find("\"wlan0\""), std::string::npos);
    const auto unknown = talk({"auth=" + secret + "\r\n", "reboot\r\n"});
    EXPECT_NE(unknown.first.find("error=not in the demonstration sensor's table: reboot!!END"), std::string::npos);
  }
  EXPECT_FALSE(std::filesystem::exists(folder + "/" + demoSensorAddress("ORBPER-00AA11") + ".sock"));
  std::filesystem::remove_all(std::filesystem::path(folder).parent_path());
}

// The sensors in range: six of tilleuls, the rooms its Wi-Fi configuration waits for among them, three of
// horizon, each at the address its name gives.
TEST_F(DemoContractTest, TheSensorsInBluetoothRangeIncludeTheRoomsAConfigurationWaitsFor) {
  char tmpl[] = "/tmp/tevra-rig-range-XXXXXX";
  const std::string folder = ::mkdtemp(tmpl);
  {
    DemoSensorRig rig(folder + "/s", std::string(64, 'a'));
    // The pointer stays null where the mock bus cannot be started. The rig is then still filled
    // and counted, and the bus checks are skipped.
    std::unique_ptr<DemoBluezMock> bluez;
    try {
      bluez = std::make_unique<DemoBluezMock>();
    } catch (const std::exception& e) {
      std::printf("no mock BlueZ (%s): its devices are not checked\n", e.what());
    }
    EXPECT_EQ(addDemoSensorsInRange(rig, *server, bluez.get()), 9);
    if (bluez) {
      EXPECT_EQ(bluez->busAddress().rfind("unix:path=/", 0), 0u) << bluez->busAddress();
      EXPECT_EQ(bluez->busAddress().find(','), std::string::npos) << "a lone path, as the plug-in takes it";
      EXPECT_EQ(bluez->devicePaths().size(), 9u);
    }
    int pendingInRange = 0;
    for (const auto& c : server->network().customizations) {
      if (c.organizationLabel != "tilleuls") continue;
      for (const auto& impl : c.implementations) {
        // Statuses 1 and 2 are the ones this count takes as still waiting; implementations in
        // other states are passed over.
        if (impl.status != 1 && impl.status != 2) continue;
        const auto* room = server->state().room(impl.roomId);
        ASSERT_TRUE(room);
        // The sensor's name is the room's external id or, without one, "ext-" and the serial: a
        // serial S1 gives "ext-S1". The address is derived from that name, so the rule must match
        // the one that filled the rig.
        const std::string host = room->externalId.empty() ? "ext-" + room->serialNumber : room->externalId;
        if (rig.shell(demoSensorAddress(host))) ++pendingInRange;
      }
    }
    EXPECT_GE(pendingInRange, 2);
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace tevra::demo::contract
