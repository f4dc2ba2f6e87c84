/*
 * Makes display and ticket texts from plain records, without state; words to translate go through
 * functions the caller passes in. Two parts depend on each other: buildTicketSubject writes a
 * serial prefix and a fixed category word into the subject, and the translating ticketTitle finds
 * that word again. A change to the prefix, the words or the colon has to be made on both sides.
 */
#include "tevra/presentation/features/ticketing/utils/ticket_texts.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "base/i18n/date_format.h"

namespace tevra::presentation::features::ticketing {

namespace {

// Once a first character outside the blanks is found, a last one exists too, so only the first
// search needs a check.
std::string trimmedText(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\n\r\f\v");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\n\r\f\v");
  return std::string(text.substr(first, last - first + 1));
}

// Continues after the inserted text, so a replacement is never scanned again: "&amp;amp;" becomes
// "&amp;", not "&". `from` must not be empty, as an empty text is found at every position.
void replaceAll(std::string& text, std::string_view from, std::string_view to) {
  std::size_t at = 0;
  while ((at = text.find(from, at)) != std::string::npos) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
}

}  // namespace

// One raw tag start is enough to leave the whole text alone. Decoding the ampersand last removes
// just one level: "&amp;lt;" ends as "&lt;", whereas decoding it first would let a later step turn
// it into "<".
std::string decodeHtmlIfEntityEncoded(std::string_view text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    const char next = text[i + 1];
    if (text[i] == '<' && ((next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z') || next == '/'))
      return std::string(text);
  }
  std::string out(text);
  if (out.find("&lt;") == std::string::npos) return out;
  replaceAll(out, "&lt;", "<");
  replaceAll(out, "&gt;", ">");
  replaceAll(out, "&quot;", "\"");
  replaceAll(out, "&#39;", "'");
  replaceAll(out, "&amp;", "&");
  return out;
}

std::string formatTicketDate(const DateTime& value, std::string_view locale) {
  const auto at = std::chrono::system_clock::time_point(std::chrono::microseconds(value.micros));
  // A value without a zone is formatted in UTC, which adds no offset and so keeps its digits; an
  // empty zone stands for local time.
  const std::string zone = value.utc ? "" : "UTC";
  try {
    return base::i18n::formatDateSkeleton(at, "yMd", locale, zone) + " " +
           base::i18n::formatDateSkeleton(at, "Hm", locale, zone);
  } catch (const std::exception&) {
    // A formatting failure gives an empty text instead of an exception, so one bad date or locale
    // does not stop a screen from being built.
    return {};
  }
}

std::string ticketTitle(const Ticket& ticket) {
  return ticket.subject.empty() ? "#" + std::to_string(ticket.id) : ticket.subject;
}

// In "[A12] Facturation: late" the "] " is at 4, so the word is looked for from 6 and only
// "Facturation" is replaced. An opening bracket without "] " leaves the start at 0, where no
// category word can match.
std::string ticketTitle(const Ticket& ticket, const std::function<std::string(std::string_view)>& translate) {
  std::string title = ticketTitle(ticket);
  std::size_t start = 0;
  if (title.starts_with('[')) {
    const auto close = title.find("] ");
    if (close != std::string::npos) start = close + 2;
  }
  for (const auto category : kTicketCategories) {
    const std::string_view word = ticketCategorySubjectWord(category);
    // The second compare runs only after the whole word matched, so its position lies within the
    // title or at its end and cannot throw.
    if (title.compare(start, word.size(), word) == 0 && title.compare(start + word.size(), 1, ":") == 0)
      return title.replace(start, word.size(), translate(ticketCategoryLabelKey(category)));
  }
  return title;
}

// The comparison is exact apart from surrounding blanks; another case or spelling counts as an
// unknown stage.
std::optional<std::string_view> ticketStageKey(std::string_view stageName) {
  static constexpr std::pair<std::string_view, std::string_view> kStages[] = {
      {"Nouveau", "ticketing.stage.new"},
      {"En cours", "ticketing.stage.in_progress"},
      {"Attente client", "ticketing.stage.waiting_customer"},
      // untranslated: the desk's names
      {"Résolu", "ticketing.stage.solved"},
      // untranslated: the desk's names
      {"Annulé", "ticketing.stage.cancelled"},
  };
  const std::string trimmed = trimmedText(stageName);
  for (const auto& [name, key] : kStages)
    if (trimmed == name) return key;
  return std::nullopt;
}

// isClosed matters only without a stage name; a name that is present wins even if it disagrees. An
// unknown name is returned untrimmed.
std::string ticketStageText(const std::optional<std::string>& stageName, bool isClosed,
                            const std::function<std::string(std::string_view)>& translate) {
  if (!stageName) return translate(isClosed ? "ticketing.status.closed" : "ticketing.status.open");
  if (const auto key = ticketStageKey(*stageName)) return translate(*key);
  return *stageName;
}

// The id is added unconditionally, so the line is never empty: without author and date it is just
// "#12". An empty `date` function leaves the date out.
std::string ticketMetaLine(const Ticket& ticket, const std::function<std::string(const DateTime&)>& date) {
  std::vector<std::string> parts;
  if (ticket.authorName && !ticket.authorName->empty()) parts.push_back(*ticket.authorName);
  if (ticket.createDate && date) parts.push_back(date(*ticket.createDate));
  parts.push_back("#" + std::to_string(ticket.id));
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? " · " : "") + parts[i];
  return out;
}

// With five followers the text holds three entries and then " +2"; with exactly three there is no
// suffix.
std::string followersText(const std::vector<TicketFollower>& followers, const std::string& you,
                          const std::string& empty) {
  if (followers.empty()) return empty;
  std::string out;
  for (std::size_t i = 0; i < followers.size() && i < 3; ++i)
    out += (i ? ", " : "") + (followers[i].isMe ? you : followers[i].name);
  if (followers.size() > 3) out += " +" + std::to_string(followers.size() - 3);
  return out;
}

// Clamped as a 64-bit value before the cast, so a huge number gives 3 instead of wrapping: 7 gives
// 3 and -1 gives 0.
int priorityStars(std::int64_t priority) { return static_cast<int>(std::clamp<std::int64_t>(priority, 0, 3)); }

std::string_view ticketCategoryLabelKey(TicketCategory category) {
  switch (category) {
    case TicketCategory::detection:
      return "ticketing.category.detection";
    case TicketCategory::sensorConfig:
      return "ticketing.category.sensor_config";
    case TicketCategory::billing:
      return "ticketing.category.billing";
    case TicketCategory::other:
      return "ticketing.category.other";
  }
  // Reached only by a value outside the enumerators, which is treated as "other".
  return "ticketing.category.other";
}

// These words are stored in ticket subjects. Changing one means that subjects already written with
// the old word no longer get a translated label in ticketTitle.
std::string_view ticketCategorySubjectWord(TicketCategory category) {
  switch (category) {
    case TicketCategory::detection:
      return "Détection";  // untranslated: the desk's word
                           // desk's word
    case TicketCategory::sensorConfig:
      return "Configuration capteur";
    case TicketCategory::billing:
      return "Facturation";
    case TicketCategory::other:
      return "Autre";
  }
  return "Autre";
}

// The placeholder is compared after trimming and in lower case only.
std::optional<std::string> usableSerial(const std::optional<std::string>& serial) {
  if (!serial) return std::nullopt;
  std::string trimmed = trimmedText(*serial);
  if (trimmed.empty() || trimmed == "wtf") return std::nullopt;
  return trimmed;
}

// Billing with the detail " late " and the serial "A12" gives "[A12] Facturation: late". Without a
// detail the colon is left out too, and an unusable serial leaves out the brackets.
std::string buildTicketSubject(TicketCategory category, std::string_view detail,
                               const std::optional<TicketRoomFacts>& room) {
  const std::string trimmed = trimmedText(detail);
  std::string subject(ticketCategorySubjectWord(category));
  if (!trimmed.empty()) subject += ": " + trimmed;
  if (room)
    if (auto serial = usableSerial(room->serial)) subject = "[" + *serial + "] " + subject;
  return subject;
}

std::string initialSubjectDetail(const TicketRoomFacts& room) {
  if (room.label) return *room.label;
  if (room.hostname) return *room.hostname;
  return room.serial.value_or("");
}

// Facts without a value are skipped and the others keep this order; with none, only the heading
// and a blank line remain. The serial and hostname are trimmed, the labels are written as stored.
std::string sensorFactsText(const TicketRoomFacts& room) {
  std::vector<std::pair<std::string, std::string>> facts;
  if (room.label && !room.label->empty()) facts.emplace_back("Room", *room.label);
  if (room.roomsetLabel && !room.roomsetLabel->empty()) facts.emplace_back("Roomset", *room.roomsetLabel);
  if (room.organizationLabel && !room.organizationLabel->empty())
    facts.emplace_back("Organization", *room.organizationLabel);
  if (auto serial = usableSerial(room.serial)) facts.emplace_back("Serial", *serial);
  if (room.hostname) {
    const std::string hostname = trimmedText(*room.hostname);
    if (!hostname.empty()) facts.emplace_back("Hostname", hostname);
  }
  // untranslated: written into the ticket for the support desk
  std::string text = "Sensor info:\n";
  for (const auto& [name, value] : facts) text += "  - " + name + ": " + value + "\n";
  return text + "\n";
}

// Each id must be present before it is compared, because two empty optionals are equal: without
// that test, a missing roomOid would match the first room lacking an id. The search stops at the
// first match, even if that roomset has no label.
std::optional<std::string> resolveRoomsetLabel(const std::vector<RoomsetRooms>& roomsets,
                                               const std::optional<std::string>& roomOid) {
  for (const auto& roomset : roomsets)
    for (const auto& [oid, linkedOid] : roomset.rooms)
      if ((oid && oid == roomOid) || (linkedOid && linkedOid == roomOid)) return roomset.label;
  return std::nullopt;
}

}  // namespace tevra::presentation::features::ticketing
