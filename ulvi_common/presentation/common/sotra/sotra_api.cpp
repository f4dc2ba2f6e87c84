/*
 * Calls the broker's sensor stock endpoints and reads the JSON answers into plain records. Each
 * operation goes through send, which turns a transport exception into text, then tests for that
 * failure, next for a status other than 200, and last decodes the body and catches what the
 * decoder throws. The small readers at the top set how strict decoding is: missing members get
 * defaults, while a list or number of the wrong kind rejects the whole answer.
 */
#include "ulvi_common/presentation/common/sotra/sotra_api.h"

#include <cmath>
#include <exception>
#include <stdexcept>
#include <utility>

#include "base/json/json.h"
#include "base/net/url.h"
#include "ulvi_common/api/karvo_api_service.h"
#include "ulvi_common/api/plain_http_client.h"
#include "ulvi_common/constants/app_config.h"
#include "ulvi_common/constants/build_config.h"
#include "ulvi_common/data/sharedpref/token_store.h"
#include "ulvi_common/di/locator/service_locator.h"

namespace ulvi::sotra {
namespace {

using base::json::Json;

// Absent and null look the same to callers: both give nullptr. The result points into the object,
// so it must not outlive it.
const Json* member(const Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}

// A member taken as text, whatever its JSON kind; absent or null gives none.
std::optional<std::string> text(const Json& object, const char* key) {
  const Json* value = member(object, key);
  if (!value) return std::nullopt;
  if (value->is_string()) return value->get<std::string>();
  // A serial sent as the number 123 becomes the text "123".
  return base::json::dumpJson(*value);
}

// A list member: absent or null gives an empty list, anything but a list breaks the decoding.
const Json& list(const Json& object, const char* key) {
  // Static because a reference to it is returned; a plain local would be gone before the caller
  // loops over it.
  static const Json empty = Json::array();
  const Json* value = member(object, key);
  if (!value) return empty;
  if (!value->is_array()) throw std::runtime_error(std::string("\"") + key + "\" is not a list");
  return *value;
}

// A number member checked for its kind; absent or null gives none.
std::optional<double> number(const Json& object, const char* key) {
  const Json* value = member(object, key);
  if (!value) return std::nullopt;
  if (!value->is_number()) throw std::runtime_error(std::string("\"") + key + "\" is not a number");
  return value->get<double>();
}

// Decoders must keep the returned value in a local, since member and list hand out pointers and
// references into it.
Json object(std::string_view body) {
  Json parsed = base::json::parseJsonLenient(body);  // throws on text that is not JSON, or nested too deep
  if (!parsed.is_object()) throw std::runtime_error("the answer is not a JSON object");
  return parsed;
}

// An empty optional equals none of the words, so a missing status gives pending, as an unknown
// word does.
SotraStepStatus statusOf(const std::optional<std::string>& word) {
  if (word == "ok") return SotraStepStatus::ok;
  if (word == "error") return SotraStepStatus::error;
  if (word == "skipped") return SotraStepStatus::skipped;
  if (word == "loading") return SotraStepStatus::loading;
  return SotraStepStatus::pending;
}

std::vector<SotraStepView> steps(const Json& object) {
  std::vector<SotraStepView> out;
  for (const auto& entry : list(object, "steps")) {
    // An entry that is not an object is skipped, so the other steps still get through.
    if (!entry.is_object()) continue;
    SotraStepView step;
    step.key = text(entry, "key").value_or("");
    // A step without a label shows its key, which may itself be empty.
    step.label = text(entry, "label").value_or(step.key);
    step.status = statusOf(text(entry, "status"));
    step.detail = text(entry, "detail");
    out.push_back(std::move(step));
  }
  return out;
}

// The prefix tells a refusal by status from an answer that never came or could not be read: 503
// gives "http_503".
std::string httpText(int status) { return "http_" + std::to_string(status); }
std::string networkText(const std::string& what) { return "network: " + what; }

}  // namespace

std::string toString(SotraStepStatus status) {
  switch (status) {
    case SotraStepStatus::pending:
      return "SotraStepStatus.pending";
    case SotraStepStatus::loading:
      return "SotraStepStatus.loading";
    case SotraStepStatus::ok:
      return "SotraStepStatus.ok";
    case SotraStepStatus::error:
      return "SotraStepStatus.error";
    case SotraStepStatus::skipped:
      return "SotraStepStatus.skipped";
  }
  // Reached only by a value outside the enumerators, such as one made by a cast.
  return "SotraStepStatus.pending";
}

std::string SotraPendingOrder::summary() const {
  std::string out;
  for (const auto& line : lines) {
    // The separator is added only once something is written, so an order without lines gives an
    // empty string.
    if (!out.empty()) out += ", ";
    out += std::to_string(line.quantity) + " × " + line.typeLabel;
  }
  return out;
}

// The add dialog grows its form to this many rows; an order without lines gives 0 and adds none.
std::int64_t SotraPendingOrder::totalQuantity() const {
  std::int64_t total = 0;
  for (const auto& line : lines) total += line.quantity;
  return total;
}

SotraResolveResult decodeSotraResolve(std::string_view body) {
  const Json o = object(body);
  SotraResolveResult out;
  out.serial = text(o, "serial").value_or("");
  const Json* valid = member(o, "valid");
  // Only a JSON true counts: a missing member, the number 1 or the text "true" gives false.
  out.valid = valid && valid->is_boolean() && valid->get<bool>();
  out.reason = text(o, "reason");
  // The productId read after this is stored nowhere; it runs for its kind check, so an id sent as
  // text rejects the answer.
  out.type = text(o, "type");
  (void)number(o, "productId");
  return out;
}

SotraSwapResult decodeSotraSwap(std::string_view body) {
  const Json o = object(body);
  SotraSwapResult out;
  // An answer without an overall word counts as an error, so it is not taken for a success.
  out.overall = text(o, "overall").value_or("error");
  out.error = text(o, "error");
  out.steps = steps(o);
  return out;
}

SotraAddResult decodeSotraAdd(std::string_view body) {
  const Json o = object(body);
  SotraAddResult out;
  out.overall = text(o, "overall").value_or("error");
  out.error = text(o, "error");
  for (const auto& entry : list(o, "items")) {
    // Skipped like a malformed step; but a "steps" member of the wrong kind inside an item rejects
    // the whole answer.
    if (!entry.is_object()) continue;
    out.items.push_back(SotraSerialResult{text(entry, "serial").value_or(""), steps(entry)});
  }
  return out;
}

std::vector<SotraPendingOrder> decodeSotraPendingOrders(std::string_view body) {
  const Json o = object(body);
  std::vector<SotraPendingOrder> out;
  for (const auto& entry : list(o, "orders")) {
    if (!entry.is_object()) continue;
    SotraPendingOrder order;
    order.origin = text(entry, "origin").value_or("");
    // A date that is not text is ignored rather than refused, and scheduledDate stays empty.
    if (const Json* date = member(entry, "scheduledDate"); date && date->is_string())
      order.scheduledDate = wire::parseDateTime(date->get<std::string>());
    for (const auto& line : list(entry, "lines")) {
      if (!line.is_object()) continue;
      (void)number(line, "productId");
      // The fraction is cut off below: 2.9 gives 2. A missing quantity gives 0, while one sent as
      // text throws.
      const auto quantity = number(line, "quantity");
      order.lines.push_back(
          SotraPendingOrderLine{text(line, "typeLabel").value_or(""),
                                quantity ? static_cast<std::int64_t>(std::trunc(*quantity)) : std::int64_t{0}});
    }
    out.push_back(std::move(order));
  }
  return out;
}

// When failure is set, status is still 0. Callers must therefore test failure first, or a dropped
// connection would read as "http_0".
struct SotraApi::Answer {
  int status = 0;
  std::string body;
  std::optional<std::string> failure;  // no answer: the transport's text
};

SotraApi::SotraApi() : SotraApi(Services{}) {}

SotraApi::SotraApi(Services services) : services_(std::move(services)) {
  // Only the gaps are filled, so a caller can replace one service and keep the defaults for the
  // others. The locator is asked inside the lambdas, at request time, not while constructing.
  if (!services_.baseUrl) {
    services_.baseUrl = [] {
      auto service = di::ServiceLocator::current().tryGet<api::KarvoApiService>();
      return service ? service->activeBrokerUrl()
                     : AppConfig::read("API_ulvicoreBrokerEu_url", std::string(defaults::ulvicoreBrokerEuUrl));
    };
  }
  if (!services_.userJwt) {
    services_.userJwt = [](const std::string& baseUrl) -> std::optional<std::string> {
      auto tokens = di::ServiceLocator::current().tryGet<TokenStore>();
      return tokens ? tokens->getUserJWT(baseUrl) : std::nullopt;
    };
  }
  if (!services_.http) services_.http = std::make_shared<api::PlainHttpClient>(nullptr);
}

SotraApi::~SotraApi() = default;

base::async::Task<SotraApi::Answer> SotraApi::send(std::string method, std::string path,
                                                   std::optional<std::string> body) const {
  // Read once and used for both the token lookup and the address, so the token belongs to the
  // broker that receives it.
  const std::string base = services_.baseUrl();
  // Without a JWT the request still goes, with an empty bearer: the server's refusal is the answer.
  const std::string jwt = services_.userJwt(base).value_or("");
  // The local copy keeps the client alive through the await even if this object is gone by then;
  // no member is used afterwards.
  auto http = services_.http;
  Answer out;
  try {
    // Starting and awaiting both sit inside the try, so an exception from either ends up as
    // failure text.
    auto sending = http->send(std::move(method), base + path, jwt, std::move(body));
    auto response = co_await sending;
    out.status = response.status;
    out.body = std::move(response.body);
  } catch (const std::exception& e) {
    out.failure = e.what();
  }
  co_return out;
}

base::async::Task<SotraResolveResult> SotraApi::resolve(std::string serial) const {
  // The serial is encoded as one path segment, so a slash in it does not split the path.
  auto answer = co_await send("GET", "/sotra/sensor/" + base::net::encodePathSegment(serial) + "/resolve", {});
  // Prepared with the serial that was asked for, so each failing branch only fills in the reason.
  SotraResolveResult refused{serial, false, std::nullopt, std::nullopt};
  if (answer.failure) {
    refused.reason = networkText(*answer.failure);
    co_return refused;
  }
  if (answer.status != 200) {
    refused.reason = httpText(answer.status);
    co_return refused;
  }
  try {
    co_return decodeSotraResolve(answer.body);
  } catch (const std::exception& e) {
    refused.reason = networkText(e.what());
  }
  co_return refused;
}

namespace {

// overall keeps its default "error", so sotraSucceeded is false for this record.
SotraSwapResult swapFailure(std::string text) {
  SotraSwapResult out;
  out.error = std::move(text);
  return out;
}

}  // namespace

base::async::Task<SotraSwapResult> SotraApi::swap(std::string roomOid, std::string newSerial) const {
  const Json body = {{"roomOid", std::move(roomOid)}, {"newSerial", std::move(newSerial)}};
  auto answer = co_await send("POST", "/sotra/sensor/swap", base::json::dumpJson(body));
  if (answer.failure) co_return swapFailure(networkText(*answer.failure));
  if (answer.status != 200) co_return swapFailure(httpText(answer.status));
  std::string broken;
  try {
    co_return decodeSotraSwap(answer.body);
  } catch (const std::exception& e) {
    broken = e.what();
  }
  // Reached only when decoding threw, since a decoded answer has already been returned.
  co_return swapFailure(networkText(broken));
}

// Differs from swap in its path and in naming a stock room instead of a serial; answers and
// failures are handled alike.
base::async::Task<SotraSwapResult> SotraApi::swapLocal(std::string roomOid, std::string replacementRoomOid) const {
  const Json body = {{"roomOid", std::move(roomOid)}, {"replacementRoomOid", std::move(replacementRoomOid)}};
  auto answer = co_await send("POST", "/sotra/sensor/swap-local", base::json::dumpJson(body));
  if (answer.failure) co_return swapFailure(networkText(*answer.failure));
  if (answer.status != 200) co_return swapFailure(httpText(answer.status));
  std::string broken;
  try {
    co_return decodeSotraSwap(answer.body);
  } catch (const std::exception& e) {
    broken = e.what();
  }
  co_return swapFailure(networkText(broken));
}

base::async::Task<SotraAddResult> SotraApi::addFromStock(std::string roomsetOid, std::vector<std::string> serials,
                                                         std::optional<std::string> origin) const {
  Json body = {{"roomsetOid", std::move(roomsetOid)}, {"serials", std::move(serials)}};
  if (origin && !origin->empty()) body["origin"] = std::move(*origin);
  auto answer = co_await send("POST", "/sotra/sensor/add-from-stock", base::json::dumpJson(body));
  // Starts with overall "error" and no items, so the branches below add only the text.
  SotraAddResult failed;
  if (answer.failure) {
    failed.error = networkText(*answer.failure);
    co_return failed;
  }
  if (answer.status != 200) {
    failed.error = httpText(answer.status);
    co_return failed;
  }
  try {
    co_return decodeSotraAdd(answer.body);
  } catch (const std::exception& e) {
    failed.error = networkText(e.what());
  }
  co_return failed;
}

base::async::Task<std::vector<SotraPendingOrder>> SotraApi::pendingOrders(std::string roomsetOid) const {
  auto answer =
      co_await send("GET", "/sotra/roomset/" + base::net::encodePathSegment(roomsetOid) + "/pending-orders", {});
  // A failure gives an empty list, which callers cannot tell from having no orders. The add dialog
  // then skips the order choice and opens its form, so a spontaneous add stays possible. A body
  // that cannot be decoded ends the same way.
  if (answer.failure || answer.status != 200) co_return std::vector<SotraPendingOrder>{};
  try {
    co_return decodeSotraPendingOrders(answer.body);
  } catch (const std::exception&) {
  }
  co_return std::vector<SotraPendingOrder>{};
}

}  // namespace ulvi::sotra
