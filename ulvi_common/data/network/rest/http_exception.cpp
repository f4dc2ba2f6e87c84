/*
 * Builds the what() text from both arguments before moving them into their fields.
 */
#include "ulvi_common/data/network/rest/http_exception.h"

namespace ulvi::rest {

HttpException::HttpException(std::string message, std::string uri)
    : std::runtime_error("HttpException(" + message + ", uri=" + uri + ")"),
      message_(std::move(message)),
      uri_(std::move(uri)) {}

}  // namespace ulvi::rest
