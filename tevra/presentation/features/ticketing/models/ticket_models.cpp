/*
 * Turns JSON answers about tickets into records through one table per type, where each row ties
 * two spellings of a key to a member. A type's fromJson passes the object to its table, and nested
 * records go the same way: a detail reads its messages, and a message its attachments. The small
 * codecs at the top replace the usual reading for dates, lists and a few lenient fields. Rows that
 * have a check in place of a member test a value's type and store nothing.
 */
#include "tevra/presentation/features/ticketing/models/ticket_models.h"

#include "base/json/json.h"
#include "ulvi_common/domain/entity/json_table.h"
#include "ulvi_common/utils/debug_dump.h"

namespace tevra::presentation::features::ticketing {

using base::json::Json;
using ulvi::JsonChecked;
using ulvi::jsonCheckedAs;
using ulvi::JsonCodec;
using ulvi::JsonTable;
using OptTime = std::optional<DateTime>;

namespace {

// Dates never fail a read.
JsonCodec<OptTime> ticketDate() {
  // The three functions read the value, tell whether there is one to write, and write it. The last
  // dereferences the optional, so it relies on the second having returned true.
  return {[](const Json& v, OptTime& m) { m = parseTicketDate(v); }, [](const OptTime& m) { return m.has_value(); },
          [](const OptTime& m, Json& out) { out = ulvi::wire::formatDateTime(*m); }};
}

// A JSON array whose object elements become records; other elements are skipped. Anything but an array fails.
template <class R>
JsonCodec<std::vector<R>> objectRecords() {
  // Reads a list of nested records by calling R::fromJson on each object. The second function
  // always answers false, so such a list is read but never offered for writing.
  return {[](const Json& v, std::vector<R>& m) {
            if (!v.is_array()) throw ulvi::wire::ReadError(std::string("expected an array, got ") + v.type_name());
            // The target may already hold records; without this the new ones would be added to the
            // old.
            m.clear();
            for (std::size_t i = 0; i < v.size(); ++i) {
              // An array of an object, the number 5 and another object gives two records.
              if (!v[i].is_object()) continue;
              try {
                m.push_back(R::fromJson(v[i]));
              } catch (const ulvi::wire::ReadError& e) {
                // Adds the position in the JSON array, which can differ from the one in the result
                // because of skipped elements. Lists nest, so a bad first attachment in the second
                // message gains "[0]" here and then "[1]" one level up. One malformed object fails
                // the whole list.
                throw e.within("[" + std::to_string(i) + "]");
              }
            }
          },
          [](const std::vector<R>&) { return false; }, [](const std::vector<R>&, Json&) {}};
}

// True only for JSON true; a value of any other type is false.
JsonCodec<bool> onlyJsonTrue() {
  // The type is tested first because get<bool>() throws on anything but a boolean. The number 1
  // and the text "true" both read as false.
  return {[](const Json& v, bool& m) { m = v.is_boolean() && v.get<bool>(); }, [](const bool&) { return true; },
          [](const bool& m, Json& out) { out = m; }};
}

// A value that is not an object gives a default analysis and no error. An object is read by its
// own table, so a malformed one can still fail.
JsonCodec<BluetoothLogAnalysis> analysisIfObject() {
  return {[](const Json& v, BluetoothLogAnalysis& m) {
            m = v.is_object() ? BluetoothLogAnalysis::fromJson(v) : BluetoothLogAnalysis{};
          },
          [](const BluetoothLogAnalysis&) { return false; }, [](const BluetoothLogAnalysis&, Json&) {}};
}

// An array or null, elements of any type.
JsonChecked anyArray() {
  return {[](const Json& v) {
    if (!v.is_array()) throw ulvi::wire::ReadError(std::string("expected an array, got ") + v.type_name());
  }};
}

// Shared by the tables below for fields whose type is checked but whose value is not kept.
const JsonChecked kInteger = jsonCheckedAs<std::optional<std::int64_t>>();
const JsonChecked kText = jsonCheckedAs<std::optional<std::string>>();

const JsonTable<Ticket>& ticketTable() {
  // A function-local static is built on the first call, once even if several threads arrive
  // together, and then reused. The other tables here follow the same pattern.
  static const JsonTable<Ticket> t("Ticket", ulvi::JsonAbsent::omit,
                                   {{{"Id", "id"}, &Ticket::id},
                                    {{"Subject", "subject"}, &Ticket::subject},
                                    {{"StageId", "stageId"}, &Ticket::stageId},
                                    {{"StageName", "stageName"}, &Ticket::stageName},
                                    {{"IsClosed", "isClosed"}, &Ticket::isClosed},
                                    {{"CreateDate", "createDate"}, &Ticket::createDate, ticketDate()},
                                    {{"WriteDate", "writeDate"}, &Ticket::writeDate, ticketDate()},
                                    {{"AuthorPartnerId", "authorPartnerId"}, &Ticket::authorPartnerId},
                                    {{"AuthorName", "authorName"}, &Ticket::authorName},
                                    {{"AuthorEmail", "authorEmail"}, &Ticket::authorEmail},
                                    {{"Priority", "priority"}, &Ticket::priority},
                                    {{"AssigneeUserId", "assigneeUserId"}, &Ticket::assigneeUserId},
                                    {{"AssigneeName", "assigneeName"}, &Ticket::assigneeName},
                                    {{"KanbanState", "kanbanState"}, &Ticket::kanbanState}});
  return t;
}

// Holds only what a detail has beyond the plain ticket; the common fields are filled in by
// TicketDetail::fromJson. The phone and team rows name no member, so their values are checked and
// dropped.
const JsonTable<TicketDetail>& detailTable() {
  static const JsonTable<TicketDetail> t(
      "TicketDetail", ulvi::JsonAbsent::omit,
      {{{"DescriptionHtml", "descriptionHtml"}, &TicketDetail::descriptionHtml},
       {{"Messages", "messages"}, &TicketDetail::messages, objectRecords<TicketMessage>()},
       {{"AuthorPhone", "authorPhone"}, kText},
       {{"TeamId", "teamId"}, kInteger}});
  return t;
}

// Attachments are read through objectRecords, so entries that are not objects disappear from the
// list without failing the message.
const JsonTable<TicketMessage>& messageTable() {
  static const JsonTable<TicketMessage> t(
      "TicketMessage", ulvi::JsonAbsent::omit,
      {{{"Id", "id"}, &TicketMessage::id},
       {{"BodyHtml", "bodyHtml"}, &TicketMessage::bodyHtml},
       {{"AuthorName", "authorName"}, &TicketMessage::authorName},
       {{"EmailFrom", "emailFrom"}, &TicketMessage::emailFrom},
       {{"Date", "date"}, &TicketMessage::date, ticketDate()},
       {{"IsMine", "isMine"}, &TicketMessage::isMine},
       {{"Attachments", "attachments"}, &TicketMessage::attachments, objectRecords<TicketAttachment>()},
       {{"AuthorPartnerId", "authorPartnerId"}, kInteger},
       {{"MessageType", "messageType"}, kText}});
  return t;
}

const JsonTable<TicketAttachment>& attachmentTable() {
  static const JsonTable<TicketAttachment> t("TicketAttachment", ulvi::JsonAbsent::omit,
                                             {{{"Id", "id"}, &TicketAttachment::id},
                                              {{"Name", "name"}, &TicketAttachment::name},
                                              {{"MimeType", "mimeType"}, kText}});
  return t;
}

const JsonTable<TicketFollower>& followerTable() {
  static const JsonTable<TicketFollower> t("TicketFollower", ulvi::JsonAbsent::omit,
                                           {{{"Id", "id"}, &TicketFollower::id},
                                            {{"Name", "name"}, &TicketFollower::name},
                                            {{"Email", "email"}, &TicketFollower::email},
                                            {{"IsMe", "isMe"}, &TicketFollower::isMe}});
  return t;
}

// Keeps the id and the subject. A stage of the wrong type is still put to the check, although
// neither stage field is stored.
const JsonTable<OpenTicketRef>& openTicketTable() {
  static const JsonTable<OpenTicketRef> t("OpenTicketRef", ulvi::JsonAbsent::omit,
                                          {{{"Id", "id"}, &OpenTicketRef::id},
                                           {{"Subject", "subject"}, &OpenTicketRef::subject},
                                           {{"StageId", "stageId"}, kInteger},
                                           {{"StageName", "stageName"}, kText}});
  return t;
}

// Enriched uses the lenient reader, so an odd value there becomes false and does not cost the
// caller the ticket id in the same answer.
const JsonTable<CreateTicketFromBtDiagnosticResult>& diagnosticResultTable() {
  static const JsonTable<CreateTicketFromBtDiagnosticResult> t(
      "CreateTicketFromBtDiagnosticResult", ulvi::JsonAbsent::omit,
      {{{"TicketId", "ticketId"}, &CreateTicketFromBtDiagnosticResult::ticketId},
       {{"Enriched", "enriched"}, &CreateTicketFromBtDiagnosticResult::enriched, onlyJsonTrue()},
       {{"AttachmentId", "attachmentId"}, kInteger}});
  return t;
}

// Only the summary and the severity are stored; the cause, the action and the tags are checked for
// type alone.
const JsonTable<BluetoothLogAnalysis>& analysisTable() {
  static const JsonTable<BluetoothLogAnalysis> t("BluetoothLogAnalysis", ulvi::JsonAbsent::omit,
                                                 {{{"Summary", "summary"}, &BluetoothLogAnalysis::summary},
                                                  {{"Severity", "severity"}, &BluetoothLogAnalysis::severity},
                                                  {{"SuspectedCause", "suspectedCause"}, kText},
                                                  {{"SuggestedAction", "suggestedAction"}, kText},
                                                  {{"Tags", "tags"}, anyArray()}});
  return t;
}

const JsonTable<CreateTicketFromBluetoothLogsResult>& logsResultTable() {
  static const JsonTable<CreateTicketFromBluetoothLogsResult> t(
      "CreateTicketFromBluetoothLogsResult", ulvi::JsonAbsent::omit,
      {{{"TicketId", "ticketId"}, &CreateTicketFromBluetoothLogsResult::ticketId},
       {{"Analysis", "analysis"}, &CreateTicketFromBluetoothLogsResult::analysis, analysisIfObject()},
       {{"AttachmentId", "attachmentId"}, kInteger}});
  return t;
}

}  // namespace

// Gives no date for a value that is not a string, such as null or a number, and for an empty
// string. Other text goes to the shared date parser.
std::optional<DateTime> parseTicketDate(const Json& value) {
  if (!value.is_string()) return std::nullopt;
  // get_ref throws on a type mismatch, so the string test has to come first. It refers to the text
  // inside the JSON value and makes no copy.
  const auto& text = value.get_ref<const std::string&>();
  if (text.empty()) return std::nullopt;
  return ulvi::wire::parseDateTime(text);
}

// Looks a field up under both spellings, the Pascal one first. The result points into the given
// object, so it is valid only while that object lives unchanged; null means that neither key has a
// value.
const Json* pickTicketKey(const Json& object, const char* pascalKey, const char* camelKey) {
  if (!object.is_object()) return nullptr;
  for (const char* key : {pascalKey, camelKey}) {
    const auto it = object.find(key);
    // A null counts as absent: with "Id" null and "id" 7 the 7 is found, while with "Id" 3 and
    // "id" 7 the 3 wins.
    if (it != object.end() && !it->is_null()) return &*it;
  }
  return nullptr;
}

Ticket Ticket::fromJson(const Json& json) { return ticketTable().read(json); }

// Prints the id, the subject and the closed state, and leaves out the author's name and e-mail
// address.
std::string Ticket::toString() const {
  return "Ticket(id: " + std::to_string(id) + ", subject: " + subject + ", closed: " + ulvi::debugText(isClosed) + ")";
}

TicketDetail TicketDetail::fromJson(const Json& json) {
  // The same object is read twice, because the ticket's own fields lie beside the messages and not
  // in a nested object. A read error in either pass leaves no detail at all.
  TicketDetail detail = detailTable().read(json);
  detail.ticket = Ticket::fromJson(json);
  return detail;
}

std::string TicketDetail::toString() const {
  // Gives the number of messages and none of their text, which keeps the line short however long
  // the conversation is.
  return "TicketDetail(id: " + std::to_string(ticket.id) + ", messages: " + std::to_string(messages.size()) + ")";
}

TicketMessage TicketMessage::fromJson(const Json& json) { return messageTable().read(json); }
TicketAttachment TicketAttachment::fromJson(const Json& json) { return attachmentTable().read(json); }
TicketFollower TicketFollower::fromJson(const Json& json) { return followerTable().read(json); }

std::string TicketFollower::toString() const {
  // The follower's name and e-mail address are left out; the id is enough to tell entries apart.
  return "TicketFollower(id: " + std::to_string(id) + ", isMe: " + ulvi::debugText(isMe) + ")";
}

OpenTicketRef OpenTicketRef::fromJson(const Json& json) { return openTicketTable().read(json); }

CreateTicketFromBtDiagnosticResult CreateTicketFromBtDiagnosticResult::fromJson(const Json& json) {
  return diagnosticResultTable().read(json);
}

BluetoothLogAnalysis BluetoothLogAnalysis::fromJson(const Json& json) { return analysisTable().read(json); }

CreateTicketFromBluetoothLogsResult CreateTicketFromBluetoothLogsResult::fromJson(const Json& json) {
  return logsResultTable().read(json);
}

}  // namespace tevra::presentation::features::ticketing
