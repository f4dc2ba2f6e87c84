#pragma once

#include <stdexcept>
#include <string>

namespace ulvi::rest {

// Raised by plain HTTP clients (the support relay's) for an answer that is not successful. It carries no
// status of its own: the message says what failed.
class HttpException : public std::runtime_error {
 public:
  HttpException(std::string message, std::string uri);

  const std::string& message() const { return message_; }
  const std::string& uri() const { return uri_; }
  // "HttpException(" + message + ", uri=" + uri + ")"; also what().
  std::string toString() const { return what(); }

 private:
  std::string message_;
  std::string uri_;
};

}  // namespace ulvi::rest
