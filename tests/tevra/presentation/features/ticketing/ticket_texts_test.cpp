/*
 * Checks the texts built around a ticket: the subject sent, the title and stage shown, the sensor
 * facts, the followers line and the small formatting rules. buildTicketSubject writes fixed French
 * category words, and ticketTitle finds those words again to show them translated, so the two must
 * agree on wording and on the colon. Room facts tell an absent value from an empty one, and
 * several rules depend on that difference.
 */
#include "tevra/presentation/features/ticketing/utils/ticket_texts.h"

#include <gtest/gtest.h>

namespace tevra::presentation::features::ticketing {
namespace {

// A body that already holds a real tag is left as it is, even a closing tag alone. Otherwise an
// encoded "<" makes the whole body be decoded, while one with only &amp; stays unchanged. Decoding
// &amp; first would turn "&amp;lt;" into "<" instead of "&lt;".
TEST(TicketTexts, EntityDecodingRule) {
  const struct {
    const char* body;
    const char* shown;
  } cases[] = {
      {"&lt;b&gt;bold&lt;/b&gt;", "<b>bold</b>"},
      {"&lt;p&gt;Tom &amp;amp; Jerry&lt;/p&gt;", "<p>Tom &amp; Jerry</p>"},  // &amp; is decoded last, once
      {"&lt;a title=&quot;x&quot; alt=&#39;y&#39;&gt;", "<a title=\"x\" alt='y'>"},
      {"<p>raw tag &lt; kept</p>", "<p>raw tag &lt; kept</p>"},
      {"</div>&lt;b&gt;", "</div>&lt;b&gt;"},
      {"Tom &amp; Jerry", "Tom &amp; Jerry"},
      {"a < 3 &lt; 4", "a < 3 < 4"},  // "< " is no tag start
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(decodeHtmlIfEntityEncoded(c.body), c.shown) << c.body;
}

TEST(TicketTexts, Subjects) {
  // The serial has spaces around it to show that the prefix is built from the trimmed value,
  // "[S]".
  const TicketRoomFacts room12{
      .label = "Room 12", .hostname = "h12", .serial = " S ", .roomsetLabel = {}, .organizationLabel = {}};
  // The copies differ from room12 in the serial only. Both "wtf" and blanks count as no serial, so
  // the prefix goes away and the rest of the subject stays.
  TicketRoomFacts wtf = room12;
  wtf.serial = "wtf";
  TicketRoomFacts blank = room12;
  blank.serial = "   ";
  const struct {
    TicketCategory category;
    std::string detail;
    std::optional<TicketRoomFacts> room;
    const char* subject;
  } cases[] = {
      {TicketCategory::sensorConfig, "Room 12", room12, "[S] Configuration capteur: Room 12"},
      {TicketCategory::detection, "  Room 12  ", room12, "[S] Détection: Room 12"},
      {TicketCategory::sensorConfig, "Room 12", wtf, "Configuration capteur: Room 12"},
      {TicketCategory::sensorConfig, "Room 12", blank, "Configuration capteur: Room 12"},
      {TicketCategory::billing, "Invoice", std::nullopt, "Facturation: Invoice"},
      {TicketCategory::other, "   ", std::nullopt, "Autre"},
  };
  // The detail is trimmed, and if nothing is left the category word stands alone, without a colon.
  // With no room there is no prefix.
  for (const auto& c : cases) EXPECT_EQ(buildTicketSubject(c.category, c.detail, c.room), c.subject) << c.subject;
}

// The support desk's fixed French words are shown in the reader's language; anything else as the server has it.
TEST(TicketTexts, SubjectWordsAndStagesShownTranslated) {
  // Returns the key in angle brackets, so the expected text shows which key was looked up and that
  // the rest was not translated.
  const auto translate = [](std::string_view key) { return "<" + std::string(key) + ">"; };
  const struct {
    const char* subject;
    const char* shown;
  } subjects[] = {
      {"[S] Configuration capteur: Room 12", "[S] <ticketing.category.sensor_config>: Room 12"},
      {"Facturation: Invoice", "<ticketing.category.billing>: Invoice"},
      {"Détection du lit", "Détection du lit"},  // the word without its colon is the person's own text
      {"Autre", "Autre"},
      {"", "#4"},
  };
  for (const auto& c : subjects) {
    Ticket ticket;
    // The id is needed for the last case: a ticket with an empty subject is titled by its number.
    ticket.id = 4;
    ticket.subject = c.subject;
    EXPECT_EQ(ticketTitle(ticket, translate), c.shown) << c.subject;
  }
  EXPECT_EQ(ticketStageText(std::string("Attente client"), false, translate), "<ticketing.stage.waiting_customer>");
  // The stage is trimmed before it is compared with the known words.
  EXPECT_EQ(ticketStageText(std::string(" En cours "), false, translate), "<ticketing.stage.in_progress>");
  EXPECT_EQ(ticketStageText(std::string("Escalated"), false, translate), "Escalated");
  // Without a stage name the closed flag supplies the text.
  EXPECT_EQ(ticketStageText(std::nullopt, true, translate), "<ticketing.status.closed>");
}

TEST(TicketTexts, RoomStartValuesAndFacts) {
  TicketRoomFacts room{.label = "Room 12",
                       .hostname = " sensor-12 ",
                       .serial = "S1",
                       .roomsetLabel = "Aile Sud",
                       .organizationLabel = "tilleuls"};
  // The label is taken before the hostname and the serial.
  EXPECT_EQ(initialSubjectDetail(room), "Room 12");
  // The facts have a fixed order whatever is filled in, values are trimmed, and an empty line ends
  // the block so that text can follow it.
  EXPECT_EQ(sensorFactsText(room),
            "Sensor info:\n  - Room: Room 12\n  - Roomset: Aile Sud\n  - Organization: tilleuls\n"
            "  - Serial: S1\n  - Hostname: sensor-12\n\n");

  // A label present but empty: no fallback and no "Room" line; "wtf" is no serial.
  TicketRoomFacts empty{.label = "", .hostname = "h", .serial = "wtf", .roomsetLabel = {}, .organizationLabel = {}};
  EXPECT_EQ(initialSubjectDetail(empty), "");
  EXPECT_EQ(sensorFactsText(empty), "Sensor info:\n  - Hostname: h\n\n");

  // Neither label nor hostname: the stored serial, "wtf" included.
  TicketRoomFacts bare{.label = {}, .hostname = {}, .serial = "wtf", .roomsetLabel = {}, .organizationLabel = {}};
  // The two functions treat "wtf" differently: as a last resort it may start the subject, but the
  // facts below leave it out.
  EXPECT_EQ(initialSubjectDetail(bare), "wtf");
  EXPECT_EQ(sensorFactsText(bare), "Sensor info:\n\n");
}

TEST(TicketTexts, RoomsetOfARoom) {
  // A room carries two ids, the second optional, and a match on either finds its roomset: "r9" is
  // the second id of "r2".
  const std::vector<RoomsetRooms> roomsets{{"Aile Nord", {{"r1", std::nullopt}}}, {"Aile Sud", {{"r2", "r9"}}}};
  EXPECT_EQ(resolveRoomsetLabel(roomsets, "r1"), "Aile Nord");
  EXPECT_EQ(resolveRoomsetLabel(roomsets, "r9"), "Aile Sud");
  EXPECT_EQ(resolveRoomsetLabel(roomsets, "r5"), std::nullopt);
  // A missing id matches nothing, not even "r1", whose second id is missing as well.
  EXPECT_EQ(resolveRoomsetLabel(roomsets, std::nullopt), std::nullopt);
}

TEST(TicketTexts, FollowersMetaAndStars) {
  std::vector<TicketFollower> followers{{.id = 1, .name = "Ann", .email = {}, .isMe = false},
                                        {.id = 2, .name = "Me", .email = {}, .isMe = true},
                                        {.id = 3, .name = "Bob", .email = {}, .isMe = false}};
  // The reader's own name gives way to the word passed in, at its place in the list.
  EXPECT_EQ(followersText(followers, "you", "none"), "Ann, you, Bob");
  followers.push_back({.id = 4, .name = "Cy", .email = {}, .isMe = false});
  // Three followers are named and the others only counted, so the fourth becomes "+1".
  EXPECT_EQ(followersText(followers, "you", "none"), "Ann, you, Bob +1");
  EXPECT_EQ(followersText({}, "you", "none"), "none");

  Ticket ticket;
  ticket.id = 42;
  EXPECT_EQ(ticketTitle(ticket), "#42");
  // An absent author or date takes its separator with it, leaving the number alone.
  EXPECT_EQ(ticketMetaLine(ticket, [](const DateTime&) { return "D"; }), "#42");
  ticket.authorName = "Ann";
  // Zero micros is still a date that is present; only an empty optional leaves it out. The
  // callback returns "D", which keeps the check independent of date formatting.
  ticket.createDate = DateTime{.micros = 0, .utc = true};
  EXPECT_EQ(ticketMetaLine(ticket, [](const DateTime&) { return "D"; }), "Ann · D · #42");
  // The micros amount to 10:13:20 on 9 June 2026. They are printed without a zone shift, as the
  // value is not UTC, and the seconds are dropped.
  EXPECT_EQ(formatTicketDate(DateTime{.micros = 1781000000000000LL, .utc = false}, "fr"), "09/06/2026 10:13");

  // Priorities are held between 0 and 3, so -1 gives no star and 7 gives three.
  for (auto [priority, stars] : std::vector<std::pair<int, int>>{{-1, 0}, {0, 0}, {1, 1}, {3, 3}, {7, 3}})
    EXPECT_EQ(priorityStars(priority), stars) << priority;
}

}  // namespace
}  // namespace tevra::presentation::features::ticketing
