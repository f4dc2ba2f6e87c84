#pragma once

#include <array>
#include <string_view>

#include "ulvi_common/data/network/rest/interceptor.h"

namespace ulvi::rest {

// Gives GET requests of version and configuration paths a fresh "_t" (the current time in whole
// milliseconds since the Unix epoch, from base::sys::Clock) so that no cache answers them. Every other
// request passes unchanged.
class CacheBusterInterceptor final : public Interceptor {
 public:
  static constexpr std::array<std::string_view, 2> kPathFragments{"/version", "/config.json"};

  base::async::Task<DynamicResponse> intercept(Chain chain) override;

  // The request as this interceptor passes it on: for a GET whose operation path contains one of the
  // fragments, the query with "_t" set (replacing an earlier "_t" in its place, else appended).
  static Request bust(Request request);
};

}  // namespace ulvi::rest
