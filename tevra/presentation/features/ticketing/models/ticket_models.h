#pragma once

// The client's own records of support tickets: a row of the ticket list, the opened ticket with its thread,
// a follower, the open ticket of one sensor and the answers of the two calls that make a ticket from a
// sensor's Bluetooth data. Each is an immutable value read from a decoded JSON object by a tolerant reader:
// every key in PascalCase, else camelCase (null counts as missing), fixed defaults for missing keys, and a
// date that does not parse is absent, never a failure. A value of the wrong JSON type under any named key
// (also one read and not kept) fails the whole read with wire::ReadError: the callers treat that like any
// other failure of their request. Readers are pure, so they may run off the loop.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json/json_fwd.h"
#include "ulvi_common/data/network/wire/date_time.h"

namespace tevra::presentation::features::ticketing {

using ulvi::wire::DateTime;

// A date-time of the ticketing answers: a non-empty JSON string in the servers' ISO-8601 subset (a zone
// gives a UTC instant, none a local time); anything else, of any JSON type, is absent.
std::optional<DateTime> parseTicketDate(const base::json::Json& value);

// The value under `pascalKey`, else under `camelKey` when that one is missing or null; null when neither.
const base::json::Json* pickTicketKey(const base::json::Json& object, const char* pascalKey, const char* camelKey);

struct Ticket {
  std::int64_t id = 0;
  std::string subject;
  std::optional<std::int64_t> stageId;
  std::optional<std::string> stageName;
  bool isClosed = false;
  std::optional<DateTime> createDate;
  std::optional<DateTime> writeDate;
  std::optional<std::int64_t> authorPartnerId;
  std::optional<std::string> authorName;
  std::optional<std::string> authorEmail;
  std::int64_t priority = 0;
  std::optional<std::int64_t> assigneeUserId;
  std::optional<std::string> assigneeName;
  std::optional<std::string> kanbanState;

  static Ticket fromJson(const base::json::Json& json);
  std::string toString() const;
  friend bool operator==(const Ticket&, const Ticket&) = default;
};

struct TicketAttachment {
  std::int64_t id = 0;
  std::string name = "attachment";

  static TicketAttachment fromJson(const base::json::Json& json);
  friend bool operator==(const TicketAttachment&, const TicketAttachment&) = default;
};

struct TicketMessage {
  std::int64_t id = 0;
  std::optional<std::string> bodyHtml;
  std::optional<std::string> authorName;
  std::optional<std::string> emailFrom;
  std::optional<DateTime> date;
  bool isMine = false;  // written by the current user
  std::vector<TicketAttachment> attachments;

  static TicketMessage fromJson(const base::json::Json& json);
  friend bool operator==(const TicketMessage&, const TicketMessage&) = default;
};

// The opened ticket: its list row read from the same object, plus the thread.
struct TicketDetail {
  Ticket ticket;
  std::optional<std::string> descriptionHtml;
  std::vector<TicketMessage> messages;

  static TicketDetail fromJson(const base::json::Json& json);
  std::string toString() const;
  friend bool operator==(const TicketDetail&, const TicketDetail&) = default;
};

struct TicketFollower {
  std::int64_t id = 0;
  std::string name;
  std::optional<std::string> email;
  bool isMe = false;  // the follower is the current user

  static TicketFollower fromJson(const base::json::Json& json);
  std::string toString() const;
  friend bool operator==(const TicketFollower&, const TicketFollower&) = default;
};

// The open ticket known for one sensor serial.
struct OpenTicketRef {
  std::int64_t id = 0;
  std::string subject;

  static OpenTicketRef fromJson(const base::json::Json& json);
  friend bool operator==(const OpenTicketRef&, const OpenTicketRef&) = default;
};

struct CreateTicketFromBtDiagnosticResult {
  std::int64_t ticketId = 0;
  bool enriched = false;  // only JSON true counts; any other value is false, never a failure

  static CreateTicketFromBtDiagnosticResult fromJson(const base::json::Json& json);
  friend bool operator==(const CreateTicketFromBtDiagnosticResult&,
                         const CreateTicketFromBtDiagnosticResult&) = default;
};

// The server's analysis of a sensor's logs. Callers show "critical", "error" and "warn" their own way and
// every other severity as informational.
struct BluetoothLogAnalysis {
  std::string summary;
  std::string severity = "info";

  static BluetoothLogAnalysis fromJson(const base::json::Json& json);
  friend bool operator==(const BluetoothLogAnalysis&, const BluetoothLogAnalysis&) = default;
};

struct CreateTicketFromBluetoothLogsResult {
  std::int64_t ticketId = 0;
  BluetoothLogAnalysis analysis;  // a value that is not an object gives the default analysis

  static CreateTicketFromBluetoothLogsResult fromJson(const base::json::Json& json);
  friend bool operator==(const CreateTicketFromBluetoothLogsResult&,
                         const CreateTicketFromBluetoothLogsResult&) = default;
};

}  // namespace tevra::presentation::features::ticketing
