#pragma once

#include <stdexcept>
#include <string>

#include "base/async/errors.h"

namespace base::net {

// A request that produced no response. Messages name the method and the URL (query and
// credentials left out), never a header value or a body. Non-2xx statuses are responses, not errors.
class HttpError : public std::runtime_error {
 public:
  explicit HttpError(const std::string& what) : std::runtime_error(what) {}
};

// The head (status and headers) or the body did not arrive in time.
class HttpTimeoutError : public HttpError {
 public:
  using HttpError::HttpError;
};

// Name resolution, connection, or the exchange itself failed (refused, reset, malformed answer).
class HttpConnectionError : public HttpError {
 public:
  using HttpError::HttpError;
};

// The TLS handshake failed or the certificate was refused.
class HttpTlsError : public HttpError {
 public:
  using HttpError::HttpError;
};

// More redirects than allowed, or a redirect to something that is not http(s).
class HttpRedirectError : public HttpError {
 public:
  using HttpError::HttpError;
};

// The answer is larger than allowed: a body over its request's maximum size. Reading stops and the
// connection is dropped, so a hostile or broken server cannot fill the memory.
class HttpBodyTooLargeError : public HttpError {
 public:
  using HttpError::HttpError;
};

// A stream line that grew past its splitter's bound without a line break.
class HttpLineTooLongError : public HttpBodyTooLargeError {
 public:
  using HttpBodyTooLargeError::HttpBodyTooLargeError;
};

// The request's cancellation token was cancelled. It is a base::async::CancelledError (so code that
// stops on cancellation treats it like any other), not an HttpError.
class HttpCancelledError : public base::async::CancelledError {
 public:
  using base::async::CancelledError::CancelledError;
};

}  // namespace base::net
