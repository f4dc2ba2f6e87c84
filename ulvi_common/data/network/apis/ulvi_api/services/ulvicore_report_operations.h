#pragma once

// The core-server reports, notification channels, messages, customizations and tickets operations.
//
// How an operation is written here (one per endpoint; this file belongs to this group alone):
//
// Header: one virtual member (virtual, so that tests of callers can override it), taking its path
// parameters, the variable query parameters and the body record by value, in the order of the table:
//
//   virtual base::async::Task<rest::Response<ulvicore::ULVIResponseBoolean>> userPrTokenGet(std::string token);
//   virtual base::async::Task<rest::Response<base::json::Json>> adminReportOrganizationsGet();
//
// Include the records of the signatures in this header. Source (include
// "ulvi_common/data/network/rest/operation.h"): one return of
// restClient().call<Kind>(method, path template, path arguments, query entries, body). The kind is
// rest::answer::Record<T>, ListOf<T>, RawJson, Text, DateTime or None; query values may be texts, booleans,
// integers, dates, optionals (absent: left out), lists (key repeated) and QueryValue::Map (dotted keys).
//
//   base::async::Task<rest::Response<ulvicore::ULVIResponseBoolean>>
//   UlvicoreReportOperations::userPrTokenGet(std::string token) {
//     return restClient().call<rest::answer::Record<ulvicore::ULVIResponseBoolean>>(
//         "GET", "/user/pr/{token}", {{"token", token}});
//   }
//   ... call<rest::answer::RawJson>("GET", "/admin/report/organizations", {}, {{"includeOpenapi", false}});
//   ... call<rest::answer::Record<R>>("POST", "/user", {}, {}, request);   // a record body
//   ... call<rest::answer::ListOf<T>>("GET", "/x", {}, {{"query", query}, {"limit", 20}});
//
// Do not make an operation a coroutine of its own (no co_await inside it): return the call's task, so
// that no argument lives in a braced temporary across a suspension. The CacheBusterInterceptor adds "_t"
// to GET requests of "/version" and "/config.json" paths; operations never add it.
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "base/json/json_fwd.h"
#include "ulvi_common/data/network/rest/response.h"

namespace ulvi::rest {
class RestClient;
}

namespace ulvi::services {

class UlvicoreReportOperations {
 public:
  virtual ~UlvicoreReportOperations() = default;

 protected:
  // The client of the service this group is part of.
  virtual rest::RestClient& restClient() const = 0;
};

}  // namespace ulvi::services
