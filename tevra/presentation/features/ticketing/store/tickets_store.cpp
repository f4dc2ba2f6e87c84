/*
 * Runs the ticketing requests and publishes their outcome as observable state. An operation that
 * changes a ticket raises its busy flag, awaits the server, reloads the state it affected and only
 * then drops the flag. The loads of the list, the opened ticket and the followers number their
 * requests, so an answer that comes after a newer request was started is dropped. Most calls use
 * the generated client of the servers object; the two lookups by serial and the diagnostic upload
 * build their own requests with the user's JWT. Exceptions of a request are caught and end as a
 * log line, a message or an empty result.
 */
#include "tevra/presentation/features/ticketing/store/tickets_store.h"

#include <exception>
#include <utility>

#include "base/async/combinators.h"
#include "base/async/state_error.h"
#include "base/crypto/encoding.h"
#include "base/json/json.h"
#include "base/net/errors.h"
#include "base/net/url.h"
#include "base/rx/batch.h"
#include "tevra/presentation/features/ticketing/store/ticketing_servers.h"
#include "ulvi_common/core/localization/localization_extension.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/ticket.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/ulvicore_report_operations.h"
#include "ulvi_common/utils/debug_dump.h"
#include "ulvi_common/utils/logger.h"

namespace tevra::presentation::features::ticketing {

using base::async::Task;
using base::json::Json;

namespace {

// Rethrows the stored exception to read its message. The pointer must not be null, since
// rethrowing a null one is undefined; the callers test it first.
std::string failureText(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    // Something thrown that does not derive from std::exception has no message to read.
    return "unknown error";
  }
}

void logFailure(const std::string& line, const std::exception_ptr& failure) {
  ulvi::Logger::instance().debugError(line, failureText(failure));
}
void logLine(const std::string& line) { ulvi::Logger::instance().debug(line); }

std::string httpText(int status) { return "HTTP " + std::to_string(status); }

bool isSuccess(int status) { return status >= 200 && status <= 299; }

// Cuts ASCII whitespace from both ends and keeps it inside: for " a b \n" `first` is 1 and `last`
// is 3, so three characters from index 1 remain, "a b".
std::string trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\n\r\f\v");
  // All blank or empty. Without this return, `substr` would be given npos as its start and throw.
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\n\r\f\v");
  return std::string(text.substr(first, last - first + 1));
}

// Works for item types that have a toString(); two items give "[x, y]", none give "[]".
template <class Item>
std::string listText(const std::vector<Item>& items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + items[i].toString();
  return out + "]";
}

// The id of a creation answer: `Id`, else `id`, a number with its fraction dropped; none when both are
// missing or null, or the answer is not an object.
std::optional<std::int64_t> createdId(const std::optional<Json>& body) {
  if (!body || !body->is_object()) return std::nullopt;
  const Json* id = pickTicketKey(*body, "Id", "id");
  // A missing id is an answer of its own, not a failure: the ticket exists, but its number is
  // unknown.
  if (!id) return std::nullopt;
  if (id->is_number_integer()) return id->get<std::int64_t>();
  if (id->is_number_float()) {
    const double v = id->get<double>();
    // Casting a double outside the int64 range is undefined, so the bounds stay a little inside
    // it. 12.7 becomes 12; 1e19 and NaN fail the test and end in the throw below.
    if (v > -9.2e18 && v < 9.2e18) return static_cast<std::int64_t>(v);
  }
  // Reached for a string, a boolean or a number out of range. createTicket has noted the creation
  // before it calls this, so the throw does not turn a made ticket into a failed one.
  throw std::runtime_error("createTicket: the new ticket's id is not a number");
}

// Members present only when given, in this order.
Json sensorContextJson(const SensorTicketContext& sensor) {
  Json context = Json::object();
  if (sensor.serial) context["serial"] = *sensor.serial;
  if (sensor.hostname) context["hostname"] = *sensor.hostname;
  if (sensor.roomLabel) context["roomLabel"] = *sensor.roomLabel;
  if (sensor.orgLabel) context["orgLabel"] = *sensor.orgLabel;
  return context;
}

// A request the store builds itself, bounded by TicketsStore::kDirectRequestTimeout.
Task<base::net::HttpResponse> sendDirect(std::shared_ptr<const TicketingServers> servers, std::string method,
                                         std::string url, std::string jwt, std::optional<std::string> body) {
  // Goes into the timeout's message, which callers log and may put on screen, hence the redacted
  // URL.
  const std::string what = method + " " + base::net::redactUrl(url);
  // Giving up cancels the request too (the helper takes the ambient token), so it does not live on.
  auto start = [&] { return servers->send(method, url, jwt, body); };
  try {
    // `start` refers to this coroutine's own parameters; they stay valid because the frame is
    // suspended here until the wait ends.
    co_return co_await base::async::withTimeout(
        start, std::chrono::duration_cast<std::chrono::milliseconds>(TicketsStore::kDirectRequestTimeout));
  } catch (const base::async::TimeoutError&) {
    // Rethrown as a network error that names the request and the limit, so the text the callers
    // log tells which call gave up.
    throw base::net::HttpTimeoutError(what + ": no answer within " +
                                      std::to_string(TicketsStore::kDirectRequestTimeout.count()) + " s");
  }
}

}  // namespace

// These names are sent to the server as the query's scope, besides being used in the dump.
std::string_view ticketScopeName(TicketScope scope) { return scope == TicketScope::org ? "org" : "mine"; }

// `open` leaves the switch and shares the final return, so a value outside the enumeration also
// reads as "open".
std::string_view ticketStatusFilterName(TicketStatusFilter status) {
  switch (status) {
    case TicketStatusFilter::closed:
      return "closed";
    case TicketStatusFilter::all:
      return "all";
    case TicketStatusFilter::open:
      break;
  }
  return "open";
}

// The store must live in a shared_ptr, because its operations call shared_from_this(). Null
// servers select the ones backed by the service locator.
std::shared_ptr<TicketsStore> TicketsStore::create(std::shared_ptr<const TicketingServers> servers) {
  if (!servers) servers = std::make_shared<KarvoTicketingServers>();
  return std::shared_ptr<TicketsStore>(new TicketsStore(std::move(servers)));
}

TicketsStore::TicketsStore(std::shared_ptr<const TicketingServers> servers)
    : servers_(std::move(servers)),
      isFollowing_(
          [this] {
            // Derived from the loaded followers alone: it changes when loadFollowers replaces the
            // rows, and an empty list means not following.
            for (const auto& follower : followers_)
              if (follower.isMe) return true;
            return false;
          },
          "_TicketsStore.isFollowing") {}

// Throws instead of returning null. The operations call it inside their try block, so a missing
// client takes the same path as a failed request, with a translated message.
std::shared_ptr<ulvi::ulvi_api::UlvicoreReportOperations> TicketsStore::api() const {
  auto client = servers_->broker();
  if (!client) throw base::async::StateError(ulvi::tr(kNoBrokerMessage));
  return client;
}

// `name` is the calling operation's and only labels the action.
void TicketsStore::setError(std::string name, std::optional<std::string> message) {
  base::rx::action("_TicketsStore." + name, [&] { errorMessage_.set(std::move(message)); });
}

Task<void> TicketsStore::loadTickets() {
  // Keeps the store alive until the coroutine ends, even when its owner lets go during the wait;
  // the detached loads started by the filter setters depend on it.
  auto self = shared_from_this();
  // Each load takes the next number. If load 5 is still waiting when load 6 starts, the counter
  // reads 6 when 5 resumes, and 5 writes nothing.
  const std::uint64_t request = ++listRequest_;
  // The old message goes at once, while the old rows stay until an answer replaces them.
  base::rx::action("_TicketsStore.loadTickets", [&] {
    isLoading_.set(true);
    errorMessage_.set(std::nullopt);
  });
  std::exception_ptr failure;
  std::optional<int> httpFailure;
  std::vector<Ticket> rows;
  try {
    auto client = api();
    // The filters are read once, as they are when the request is made; a later change needs a load
    // of its own, which the setters start.
    auto response = co_await client->ticketingGet(std::string(ticketScopeName(scope_.peek())),
                                                  std::string(ticketStatusFilterName(status_.peek())));
    if (!response.isSuccessful()) {
      httpFailure = response.statusCode();
    } else if (response.body) {
      // The rows go back through the generated writer and are read by the tolerant reader.
      for (const auto& row : *response.body) rows.push_back(Ticket::fromJson(row.toJson()));
    }
  } catch (...) {
    // Only stored here, so that an outdated request ends silently at the check below whatever its
    // outcome was.
    failure = std::current_exception();
  }
  // The return leaves isLoading_ alone, because the flag now belongs to the newer load, which
  // clears it when it finishes.
  if (request != listRequest_) co_return;  // a newer load was started: its answer is the one that counts
  if (failure) logFailure("loadTickets failed", failure);
  // Rows, message and flag change in one action, so observers do not see new rows with the flag
  // still up.
  base::rx::action("_TicketsStore.loadTickets", [&] {
    if (failure) {
      errorMessage_.set(failureText(failure));
    } else {
      // An HTTP error also replaces the rows, with none: a 500 shows "HTTP 500" over an empty
      // list. After an exception the previous rows stay. A success without a body empties the list
      // with no message.
      if (httpFailure) errorMessage_.set(httpText(*httpFailure));
      tickets_.replaceAll(std::move(rows));
    }
    isLoading_.set(false);
  });
}

void TicketsStore::setStatus(TicketStatusFilter status) {
  // `set` tells whether the value changed, so choosing the current filter again sends no request.
  const bool changed = base::rx::action("_TicketsStore.setStatus", [&] { return status_.set(status); });
  // Nobody awaits this load; it reports through the observable state and holds the store itself.
  if (changed) loadTickets().detach();
}

void TicketsStore::setScope(TicketScope scope) {
  const bool changed = base::rx::action("_TicketsStore.setScope", [&] { return scope_.set(scope); });
  if (changed) loadTickets().detach();
}

Task<void> TicketsStore::loadDetail(std::int64_t id) {
  auto self = shared_from_this();
  // Counted apart from the list, so a list load does not make a detail load outdated. If ticket 8
  // is opened while 7 is still loading, only the answer for 8 is shown.
  const std::uint64_t request = ++detailRequest_;
  // errorMessage_ is not cleared here as loadTickets does, so a message set earlier stays during
  // this load.
  base::rx::action("_TicketsStore.loadDetail", [&] { isDetailLoading_.set(true); });
  std::exception_ptr failure;
  std::optional<int> httpFailure;
  std::optional<TicketDetail> detail;
  try {
    auto client = api();
    auto response = co_await client->ticketingIdGet(id);
    if (!response.isSuccessful()) {
      httpFailure = response.statusCode();
    } else if (response.body && response.body->is_object()) {
      // An answer that is not an object leaves `detail` empty, and the ticket on screen is then
      // kept.
      detail = TicketDetail::fromJson(*response.body);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (request != detailRequest_) co_return;
  if (failure) logFailure("loadDetail(" + std::to_string(id) + ") failed", failure);
  base::rx::action("_TicketsStore.loadDetail", [&] {
    // An exception keeps the ticket already open and adds a message; an HTTP error closes it,
    // since the server answered and did not give the ticket.
    if (failure) {
      errorMessage_.set(failureText(failure));
    } else if (httpFailure) {
      openTicket_.set(std::nullopt);
      errorMessage_.set(httpText(*httpFailure));
    } else if (detail) {
      openTicket_.set(std::move(detail));
    }
    isDetailLoading_.set(false);
  });
}

Task<bool> TicketsStore::postReply(std::int64_t id, std::string html) {
  auto self = shared_from_this();
  // A blank reply is refused before the flag goes up and without a message. Only whitespace counts
  // as blank: "<p></p>" is sent. The html goes out as given, not trimmed.
  if (trimmed(html).empty()) co_return false;
  base::rx::action("_TicketsStore.postReply", [&] { isPostingMessage_.set(true); });
  std::exception_ptr failure;
  bool posted = false;
  try {
    auto client = api();
    ulvicore::PostTicketMessageRequest body;
    body.bodyHtml = html;
    auto response = co_await client->ticketingIdMessagePost(id, std::move(body));
    if (response.isSuccessful()) {
      // Fetches the thread again so the reply appears in it. loadDetail reports a failed request
      // in errorMessage_ and does not throw it, so the reply still counts as posted.
      co_await loadDetail(id);
      posted = true;
    } else {
      setError("postReply", httpText(response.statusCode()));
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    logFailure("postReply(" + std::to_string(id) + ") failed", failure);
    setError("postReply", failureText(failure));
  }
  // Reached on success, HTTP error and exception alike, and after the reload, so the flag covers
  // the whole operation.
  base::rx::action("_TicketsStore.postReply", [&] { isPostingMessage_.set(false); });
  co_return posted;
}

Task<bool> TicketsStore::closeTicket(std::int64_t id) { return closeOrReopen(id, false); }
Task<bool> TicketsStore::reopenTicket(std::int64_t id) { return closeOrReopen(id, true); }

// Closing and reopening differ in the endpoint, the flag and the name used in logs and actions;
// the rest is shared here.
Task<bool> TicketsStore::closeOrReopen(std::int64_t id, bool reopen) {
  auto self = shared_from_this();
  const std::string name = reopen ? "reopenTicket" : "closeTicket";
  // A reference to a member, valid across the awaits because `self` holds the store.
  auto& busy = reopen ? isReopeningTicket_ : isClosingTicket_;
  base::rx::action("_TicketsStore." + name, [&] { busy.set(true); });
  logLine("[ticketing] " + name + " start id=" + std::to_string(id));
  std::exception_ptr failure;
  bool done = false;
  try {
    auto client = api();
    // Optional so that either branch can fill it; past the branches it always holds a response,
    // and the dereferences below rely on that.
    std::optional<ulvi::rest::Response<Json>> response;
    if (reopen) {
      response = co_await client->ticketingIdReopenPost(id);
    } else {
      response = co_await client->ticketingIdClosePost(id);
    }
    const bool ok = response->isSuccessful();
    // Read on failure only; it is logged and also shown, so a 409 with the body "busy" gives "HTTP
    // 409: busy".
    const std::string errorBody = ok ? std::string() : response->error.value_or("");
    logLine("[ticketing] " + name + " POST done id=" + std::to_string(id) +
            " status=" + std::to_string(response->statusCode()) + " ok=" + (ok ? "true" : "false") +
            " errorBody=" + (ok ? std::string("null") : errorBody));
    if (ok) {
      // The thread first, then the list, where the ticket may now fall outside the status filter.
      // Both are awaited, so the flag stays up until the screen matches the server, and a reload
      // whose request fails does not change the result.
      co_await loadDetail(id);
      co_await loadTickets();
      done = true;
    } else {
      setError(name, httpText(response->statusCode()) + ": " + errorBody);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    logFailure(name + "(" + std::to_string(id) + ") failed", failure);
    logLine("[ticketing] " + name + " EXCEPTION id=" + std::to_string(id) + " error=" + failureText(failure));
    setError(name, failureText(failure));
  }
  base::rx::action("_TicketsStore." + name, [&] { busy.set(false); });
  co_return done;
}

Task<void> TicketsStore::loadFollowers(std::int64_t id) {
  auto self = shared_from_this();
  const std::uint64_t request = ++followersRequest_;
  base::rx::action("_TicketsStore.loadFollowers", [&] { isFollowersLoading_.set(true); });
  std::exception_ptr failure;
  std::vector<TicketFollower> rows;
  try {
    auto client = api();
    auto response = co_await client->ticketingIdFollowersGet(id);
    // An HTTP error is not treated as an exception: `rows` simply stays empty.
    if (response.isSuccessful() && response.body) {
      for (const auto& row : *response.body) rows.push_back(TicketFollower::fromJson(row.toJson()));
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (request != followersRequest_) co_return;
  // The followers are a side panel: their failure is logged and never replaces the screen's message.
  if (failure) logFailure("loadFollowers(" + std::to_string(id) + ") failed", failure);
  base::rx::action("_TicketsStore.loadFollowers", [&] {
    // Only an exception keeps the old followers. An HTTP error or a missing body empties the list,
    // which also turns isFollowing to false.
    if (!failure) followers_.replaceAll(std::move(rows));
    isFollowersLoading_.set(false);
  });
}

Task<bool> TicketsStore::toggleFollow(std::int64_t id) {
  auto self = shared_from_this();
  base::rx::action("_TicketsStore.toggleFollow", [&] { isTogglingFollow_.set(true); });
  std::exception_ptr failure;
  bool done = false;
  try {
    auto client = api();
    // The direction comes from the followers now loaded, not from `id`, so they must be those of
    // this ticket. Untracked, so that a caller running inside an observer does not start to depend
    // on it.
    const bool following = base::rx::untracked([&] { return isFollowing(); });
    std::optional<ulvi::rest::Response<Json>> response;
    if (following) {
      response = co_await client->ticketingIdUnfollowPost(id);
    } else {
      response = co_await client->ticketingIdFollowPost(id);
    }
    if (response->isSuccessful()) {
      // Nothing is flipped locally: isFollowing changes when the reloaded list contains the user
      // or no longer does.
      co_await loadFollowers(id);
      done = true;
    } else {
      setError("toggleFollow", httpText(response->statusCode()));
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    logFailure("toggleFollow(" + std::to_string(id) + ") failed", failure);
    setError("toggleFollow", failureText(failure));
  }
  base::rx::action("_TicketsStore.toggleFollow", [&] { isTogglingFollow_.set(false); });
  co_return done;
}

// Tells three endings apart: not created, created with a known id, and created with an id that is
// missing or unreadable. Only the first may be sent again without making a second ticket.
Task<CreateTicketResult> TicketsStore::createTicket(std::string descriptionHtml, std::int64_t priority,
                                                    std::string subject) {
  auto self = shared_from_this();
  std::exception_ptr failure;
  CreateTicketResult result;
  bool created = false;
  try {
    auto client = api();
    ulvicore::CreateTicketRequest body;
    body.subject = subject;
    body.descriptionHtml = descriptionHtml;
    body.priority = priority;
    auto response = co_await client->ticketingPost(std::move(body));
    if (!response.isSuccessful()) {
      setError("createTicket", httpText(response.statusCode()));
      // `result` still has its initial outcome here, since no ticket was made.
      co_return result;
    }
    // Set before the id is read, because createdId can throw. An answer {"Id": 41} ends as
    // createdWithId, {} as createdWithoutId, and {"Id": "x"} throws but also stays
    // createdWithoutId.
    created = true;
    result.outcome = CreateTicketOutcome::createdWithoutId;
    result.id = createdId(response.body);
    if (result.id) result.outcome = CreateTicketOutcome::createdWithId;
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    logFailure("createTicket failed", failure);
    // Once the server said it made the ticket, an unreadable id leaves it made: offering to send it again
    // would make a duplicate.
    if (!created) setError("createTicket", failureText(failure));
  }
  // Runs for an unreadable id too, so the list is fetched again whenever a ticket was made, and
  // the caller resumes after that.
  if (created) co_await loadTickets();
  co_return result;
}

// An empty result has two meanings here, not created or created without a readable id; a caller
// that must tell them apart needs createTicket.
Task<std::optional<std::int64_t>> TicketsStore::createTicketId(std::string descriptionHtml, std::int64_t priority,
                                                               std::string subject) {
  auto self = shared_from_this();
  const CreateTicketResult result = co_await createTicket(std::move(descriptionHtml), priority, std::move(subject));
  co_return result.id;
}

// A background lookup: without a JWT, on an HTTP error or on an exception it returns an empty map,
// and errorMessage_ is not touched.
Task<std::map<std::string, OpenTicketRef>> TicketsStore::loadOpenTicketsBySerial() {
  auto self = shared_from_this();
  std::map<std::string, OpenTicketRef> result;
  const std::string baseUrl = servers_->brokerUrl();
  // The token is looked up for the very URL the request goes to, so both come from one reading of
  // brokerUrl().
  const auto jwt = servers_->userJwt(baseUrl);
  if (!jwt) co_return result;
  std::exception_ptr failure;
  try {
    const auto response =
        co_await sendDirect(servers_, "GET", baseUrl + "/ticketing/open-by-serial", *jwt, std::nullopt);
    if (!isSuccess(response.status)) {
      logLine("loadOpenTicketsBySerial HTTP " + std::to_string(response.status));
      co_return result;
    }
    const Json body = base::json::parseJsonLenient(response.body);
    if (body.is_object()) {
      // The serials are the object's keys, taken as sent. Entries that are not objects are
      // skipped: {"A1": {...}, "B2": null} gives one entry, for A1.
      for (const auto& [serial, value] : body.items())
        if (value.is_object()) result[serial] = OpenTicketRef::fromJson(value);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    logFailure("loadOpenTicketsBySerial failed", failure);
    // One entry that cannot be read discards those read before it, so the caller gets the whole
    // map or none of it.
    result.clear();
  }
  co_return result;
}

Task<std::vector<Ticket>> TicketsStore::findForSerial(std::string serial) {
  auto self = shared_from_this();
  std::vector<Ticket> result;
  // " A1 " searches for "A1"; a blank serial returns no tickets without asking the server.
  const std::string wanted = trimmed(serial);
  if (wanted.empty()) co_return result;
  const std::string baseUrl = servers_->brokerUrl();
  const auto jwt = servers_->userJwt(baseUrl);
  if (!jwt) co_return result;
  std::exception_ptr failure;
  try {
    // Scope and status are fixed here, whatever filters the list on screen uses, and the result is
    // returned to the caller without touching tickets_.
    const std::string url =
        baseUrl + "/ticketing?" +
        base::net::buildQuery({{"scope", "org"}, {"status", "any"}, {"serial", wanted}, {"limit", "10"}});
    const auto response = co_await sendDirect(servers_, "GET", url, *jwt, std::nullopt);
    if (!isSuccess(response.status)) {
      logLine("findForSerial(" + wanted + ") HTTP " + std::to_string(response.status));
      co_return result;
    }
    const Json body = base::json::parseJsonLenient(response.body);
    // A body that is not an array gives no tickets, and elements that are not objects are skipped.
    if (body.is_array()) {
      for (const auto& element : body)
        if (element.is_object()) result.push_back(Ticket::fromJson(element));
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    logFailure("findForSerial(" + wanted + ") failed", failure);
    // As with the open tickets, a row that fails to read drops the whole result.
    result.clear();
  }
  co_return result;
}

Task<std::optional<CreateTicketFromBtDiagnosticResult>> TicketsStore::createTicketFromBtDiagnostic(
    std::vector<std::uint8_t> fileBytes, std::string fileName, SensorTicketContext sensor, std::string summary) {
  auto self = shared_from_this();
  const std::string baseUrl = servers_->brokerUrl();
  const auto jwt = servers_->userJwt(baseUrl);
  // The user asked for this ticket, so a missing JWT is reported, whereas the two lookups above
  // stay silent.
  if (!jwt) {
    setError("createTicketFromBtDiagnostic", "no JWT for " + baseUrl);
    co_return std::nullopt;
  }
  std::exception_ptr failure;
  std::optional<CreateTicketFromBtDiagnosticResult> result;
  try {
    Json body = Json::object();
    body["fileName"] = fileName;
    // The file travels as text inside the JSON, which makes it about a third larger: 3 bytes
    // become 4 characters.
    body["base64Bytes"] = base::crypto::base64Encode(fileBytes);
    body["mimeType"] = "application/json";
    body["summary"] = summary;
    // Present even when nothing is known of the sensor; it is then an empty object.
    body["sensorContext"] = sensorContextJson(sensor);
    const auto response = co_await sendDirect(servers_, "POST", baseUrl + "/ticketing/tickets/from-bt-diagnostic", *jwt,
                                              base::json::dumpJson(body));
    if (isSuccess(response.status)) {
      const Json answer = base::json::parseJsonLenient(response.body);
      // A success whose body is not an object leaves the result empty and sets no message.
      if (answer.is_object()) result = CreateTicketFromBtDiagnosticResult::fromJson(answer);
    } else {
      // The screen gets the status only; the server's body goes to the log.
      setError("createTicketFromBtDiagnostic", "from-bt-diagnostic HTTP " + std::to_string(response.status));
      logLine("createTicketFromBtDiagnostic " + std::to_string(response.status) + ": " + response.body);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    logFailure("createTicketFromBtDiagnostic failed", failure);
    setError("createTicketFromBtDiagnostic", failureText(failure));
    result.reset();
  }
  co_return result;
}

// The counterpart of the diagnostic upload that goes through the generated client, so it needs no
// JWT from the store and the time limit of sendDirect does not apply to it.
Task<std::optional<CreateTicketFromBluetoothLogsResult>> TicketsStore::createTicketFromBluetoothLogs(
    std::vector<std::uint8_t> fileBytes, std::string fileName, SensorTicketContext sensor) {
  auto self = shared_from_this();
  std::exception_ptr failure;
  std::optional<CreateTicketFromBluetoothLogsResult> result;
  try {
    auto client = api();
    ulvicore::CreateTicketFromBluetoothLogsRequest body;
    body.fileName = fileName;
    body.base64Bytes = base::crypto::base64Encode(fileBytes);
    // Copied as optionals, so whether absent members are written is up to the generated request,
    // not to sensorContextJson.
    body.sensorContext.serial = sensor.serial;
    body.sensorContext.hostname = sensor.hostname;
    body.sensorContext.roomLabel = sensor.roomLabel;
    body.sensorContext.orgLabel = sensor.orgLabel;
    auto response = co_await client->ticketingTicketsFromBluetoothLogsPost(std::move(body));
    if (!response.isSuccessful()) {
      setError("createTicketFromBluetoothLogs", "from-bluetooth-logs HTTP " + std::to_string(response.statusCode()));
    } else if (response.body && response.body->is_object()) {
      // Reading can throw on a member of the wrong type; that ends in the catch below, with a
      // message and no result.
      result = CreateTicketFromBluetoothLogsResult::fromJson(*response.body);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    logFailure("createTicketFromBluetoothLogs failed", failure);
    setError("createTicketFromBluetoothLogs", failureText(failure));
    result.reset();
  }
  co_return result;
}

std::string TicketsStore::toString() const {
  // Untracked, so printing the store inside an observer does not make that observer depend on all
  // of its state.
  return base::rx::untracked([&] {
    const auto& detail = openTicket_.get();
    return ulvi::DebugDump()
        .add("scope", std::string(ticketScopeName(scope_.get())))
        .add("status", std::string(ticketStatusFilterName(status_.get())))
        .line("tickets", listText(tickets_.items()))
        .add("isLoading", isLoading_.get())
        .add("errorMessage", errorMessage_.get())
        .line("openTicket", detail ? detail->toString() : "null")
        .add("isDetailLoading", isDetailLoading_.get())
        .add("isPostingMessage", isPostingMessage_.get())
        .add("isClosingTicket", isClosingTicket_.get())
        .add("isReopeningTicket", isReopeningTicket_.get())
        .line("followers", listText(followers_.items()))
        .add("isFollowersLoading", isFollowersLoading_.get())
        .add("isTogglingFollow", isTogglingFollow_.get())
        .add("isFollowing", isFollowing_.get())
        .text();
  });
}

}  // namespace tevra::presentation::features::ticketing
