#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>

#include "base/async/task.h"
#include "ulvi_common/data/network/rest/request.h"
#include "ulvi_common/data/network/rest/response.h"

namespace ulvi::rest {

class RestClient;

// A request made on a client already closed (a restart of the syncers closes the clients under whoever still
// holds one): it never left the machine, so it says nothing about its server.
class ClosedClientError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// The rest of a request's way through its client: the interceptors after the current one, then the answer
// decoder and the HTTP call. Cheap to copy; keeps the client alive while the request runs.
class Chain {
 public:
  using Next = std::function<base::async::Task<DynamicResponse>(Request)>;

  // A chain whose rest is `next`, for tests of an interceptor on its own. A capturing `next` should not be
  // a coroutine itself: let it call one that takes its arguments by value.
  Chain(Request request, AnswerType answer, Next next)
      : next_(0), request_(std::move(request)), answer_(std::move(answer)), nextFunction_(std::move(next)) {}

  const Request& request() const { return request_; }
  const AnswerType& answerType() const { return answer_; }
  // Sends `request` (the one given or a changed copy) on down the chain. The answer coming back is already
  // decoded (body or error set as the answer decoder decided).
  base::async::Task<DynamicResponse> proceed(Request request) const;

 private:
  friend class RestClient;
  Chain(std::shared_ptr<RestClient> client, std::size_t next, Request request, AnswerType answer)
      : client_(std::move(client)), next_(next), request_(std::move(request)), answer_(std::move(answer)) {}

  std::shared_ptr<RestClient> client_;
  std::size_t next_;
  Request request_;
  AnswerType answer_;
  Next nextFunction_;
};

// A step of every request of a client, in the order given at creation. It may change the request before
// passing it on, read the answer, or answer itself without passing the request on (such an answer is not
// decoded: build it with its status and text only). Intercept is a coroutine: it takes the chain by value.
class Interceptor {
 public:
  virtual ~Interceptor() = default;
  virtual base::async::Task<DynamicResponse> intercept(Chain chain) = 0;
};

}  // namespace ulvi::rest
