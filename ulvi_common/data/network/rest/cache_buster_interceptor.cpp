#include "ulvi_common/data/network/rest/cache_buster_interceptor.h"

#include <chrono>

#include "base/sys/clock.h"

namespace ulvi::rest {

Request CacheBusterInterceptor::bust(Request request) {
  if (request.method != "GET") return request;
  bool matches = false;
  for (std::string_view fragment : kPathFragments) {
    if (request.path.find(fragment) != std::string::npos) matches = true;
  }
  if (!matches) return request;
  const auto since = base::sys::Clock::current().now().time_since_epoch();
  const std::int64_t millis = std::chrono::floor<std::chrono::milliseconds>(since).count();
  for (auto& [key, value] : request.query) {
    if (key == "_t") {
      value = QueryValue(millis);
      return request;
    }
  }
  request.query.emplace_back("_t", QueryValue(millis));
  return request;
}

base::async::Task<DynamicResponse> CacheBusterInterceptor::intercept(Chain chain) {
  Request busted = bust(chain.request());
  base::async::Task<DynamicResponse> rest = chain.proceed(std::move(busted));
  co_return co_await rest;
}

}  // namespace ulvi::rest
