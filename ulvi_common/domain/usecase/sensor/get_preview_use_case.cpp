#include "ulvi_common/domain/usecase/sensor/get_preview_use_case.h"

#include <exception>

#include "base/json/json.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/rooms/room_command.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/room.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/version_info.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/domain/usecase/error_handling_mixin.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::usecase {

namespace {

std::optional<std::string> binaryOf(const std::string& text) {
  if (text.empty()) return std::nullopt;
  auto parsed = base::json::tryParseJsonLenient(text);
  if (!parsed) {
    Logger::instance().syncerError("Preview body is not valid JSON");
    return std::nullopt;
  }
  if (!parsed->is_object()) return std::nullopt;
  auto data = parsed->find("data");
  if (data == parsed->end() || !data->is_object()) return std::nullopt;
  auto binary = data->find("binary");
  if (binary == data->end() || !binary->is_string()) return std::nullopt;
  return binary->get<std::string>();
}

}  // namespace

base::async::Task<std::optional<std::string>> GetPreviewUseCase::execute(GetPreviewParams params) {
  std::string error;
  try {
    int status = 0;
    std::string text;
    if (params.apiType == ApiType::ulvicore) {
      auto client = ErrorHandlingMixin::clientUnderUrl<ulvi_api::SwaggerUlvicore>(params.apiInstanceUrl);
      auto answer = co_await client->roomRoomOidSyncPreviewPost(params.roomOid, {});
      status = answer.statusCode();
      text = answer.bodyString;
    } else {
      auto client = ErrorHandlingMixin::clientUnderUrl<ulvi_api::Swagger>(params.apiInstanceUrl);
      auto answer = co_await client->roomRoomOidSyncPreviewPost(params.roomOid, {});
      status = answer.statusCode();
      text = answer.bodyString;
    }
    if (!ErrorHandlingMixin::isSuccessStatus(status)) {
      const auto code = ErrorHandlingMixin::extractErrorCode(std::string_view(text));
      if (status == 403) throw PreviewAccessDeniedException(code);
      if (code) {
        ErrorHandlingMixin::showApiError(*code);
      } else {
        ErrorHandlingMixin::showGenericError("server");
      }
      co_return std::nullopt;
    }
    co_return binaryOf(text);
  } catch (const PreviewAccessDeniedException&) {
    throw;
  } catch (...) {
    error = ErrorHandlingMixin::exceptionText(std::current_exception());
  }
  Logger::instance().syncerError("Error getting preview", LogError(error));
  ErrorHandlingMixin::showGenericError("server");
  co_return std::nullopt;
}

}  // namespace ulvi::usecase
