#pragma once

// The texts the ticket screens write from the records: the entity-decoding rule for bodies, the dates, the
// card's and the header's meta lines, the followers line, and the create dialog's subject and sensor facts.
// Pure; translated words come in as arguments.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tevra/presentation/features/ticketing/models/ticket_models.h"

namespace tevra::presentation::features::ticketing {

// A body that holds no raw tag start ("<" then an ASCII letter or "/") but "&lt;" was escaped once too often:
// "&lt;", "&gt;", "&quot;", "&#39;" and last "&amp;" are decoded. Anything else is returned as it is.
std::string decodeHtmlIfEntityEncoded(std::string_view text);

// The short numeric date and the 24-hour time in `locale` ("yMd" then "Hm"), in local time; a value read
// without a zone is shown as written.
std::string formatTicketDate(const DateTime& value, std::string_view locale);

// The card's line: the author (when not empty), the date and "#id", joined by " · ".
std::string ticketMetaLine(const Ticket& ticket, const std::function<std::string(const DateTime&)>& date);
// The title: the subject, or "#id" when it is empty.
std::string ticketTitle(const Ticket& ticket);
// The title as a person reads it: a subject that starts (after "[serial] ") with a category's fixed word and
// ":" shows the category's translated label there instead; other subjects as they are.
std::string ticketTitle(const Ticket& ticket, const std::function<std::string(std::string_view)>& translate);

// The key of a stage the support desk names in French ("Nouveau", "En cours", "Attente client", "Résolu",
// "Annulé"); nothing for another stage, which is shown as the server names it.
std::optional<std::string_view> ticketStageKey(std::string_view stageName);
// The stage as shown: its translation when it is a known stage, else the server's name; without a stage the
// translated open or closed word.
std::string ticketStageText(const std::optional<std::string>& stageName, bool isClosed,
                            const std::function<std::string(std::string_view)>& translate);

// The first three followers ("you" for the current user), then " +N" for the others; `empty` with none.
std::string followersText(const std::vector<TicketFollower>& followers, const std::string& you,
                          const std::string& empty);

// The stars a priority shows: 0 to 3.
int priorityStars(std::int64_t priority);

enum class TicketCategory { detection, sensorConfig, billing, other };
inline constexpr TicketCategory kTicketCategories[] = {TicketCategory::detection, TicketCategory::sensorConfig,
                                                       TicketCategory::billing, TicketCategory::other};
std::string_view ticketCategoryLabelKey(TicketCategory category);
// The fixed (untranslated) word the subject starts with.
std::string_view ticketCategorySubjectWord(TicketCategory category);

// What the create dialog reads of a sensor's room.
struct TicketRoomFacts {
  std::optional<std::string> label;
  std::optional<std::string> hostname;
  std::optional<std::string> serial;
  std::optional<std::string> roomsetLabel;
  std::optional<std::string> organizationLabel;
};

// The serial that counts: trimmed, neither empty nor the placeholder "wtf".
std::optional<std::string> usableSerial(const std::optional<std::string>& serial);
// "[serial] " when the room has a usable serial, the category's word, and ": detail" when the trimmed detail
// is not empty.
std::string buildTicketSubject(TicketCategory category, std::string_view detail,
                               const std::optional<TicketRoomFacts>& room);
// The detail a room starts with: its label (even empty), else its hostname, else its serial as stored.
std::string initialSubjectDetail(const TicketRoomFacts& room);
// "Sensor info:\n", one "  - Name: value\n" per fact, then "\n".
std::string sensorFactsText(const TicketRoomFacts& room);

// The label of the first roomset holding a room whose oid or room oid is `roomOid`.
struct RoomsetRooms {
  std::optional<std::string> label;
  std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> rooms;  // oid, room oid
};
std::optional<std::string> resolveRoomsetLabel(const std::vector<RoomsetRooms>& roomsets,
                                               const std::optional<std::string>& roomOid);

}  // namespace tevra::presentation::features::ticketing
