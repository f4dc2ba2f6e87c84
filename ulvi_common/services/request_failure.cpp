#include "ulvi_common/services/request_failure.h"

#include "base/json/json.h"
#include "base/net/errors.h"
#include "ulvi_common/core/localization/localization_extension.h"
#include "ulvi_common/data/network/rest/response.h"
#include "ulvi_common/data/network/wire/read_error.h"
#include "ulvi_common/services/error_display_service.h"

namespace ulvi {

namespace {

std::string replaced(std::string text, std::string_view placeholder, const std::string& value) {
  if (const auto at = text.find(placeholder); at != std::string::npos) text.replace(at, placeholder.size(), value);
  return text;
}

// The body's integer "code" and its words, when it is a JSON object.
void readReason(std::string_view bodyText, RequestFailure& failure) {
  if (bodyText.empty()) return;
  const auto body = base::json::tryParseJsonLenient(std::string(bodyText));
  if (!body || !body->is_object()) return;
  if (const auto code = body->find("code"); code != body->end() && code->is_number_integer()) {
    const auto value = code->get<std::int64_t>();
    if (value >= 0 && value <= 1'000'000) {
      const auto key = ErrorDisplayService::keyForApiError(static_cast<int>(value));
      if (key != trKey("common.error.unknown")) failure.reasonKey = std::string(key);
    }
  }
  for (const char* field : {"message", "error"}) {
    const auto it = body->find(field);
    if (it != body->end() && it->is_string() && !it->get_ref<const std::string&>().empty()) {
      failure.reasonText = it->get<std::string>();
      return;
    }
  }
}

}  // namespace

RequestFailure RequestFailure::of(const std::exception_ptr& failure) {
  RequestFailure out;
  if (!failure) return out;
  try {
    std::rethrow_exception(failure);
  } catch (const base::net::HttpTimeoutError&) {
    out.cause = FailureCause::timedOut;
  } catch (const base::net::HttpError&) {
    out.cause = FailureCause::unreachable;
  } catch (const wire::ReadError&) {
    out.cause = FailureCause::unreadable;
  } catch (const base::json::JsonError&) {
    out.cause = FailureCause::unreadable;
  } catch (const rest::RestTypeError&) {
    out.cause = FailureCause::unreadable;
  } catch (...) {
    out.cause = FailureCause::notSent;
  }
  return out;
}

RequestFailure RequestFailure::ofAnswer(int status, std::string_view bodyText) {
  RequestFailure out;
  out.status = status;
  if (status >= 200 && status <= 299) {
    out.cause = FailureCause::unreadable;
    return out;
  }
  out.cause = status == 401 ? FailureCause::signedOut : FailureCause::refused;
  if (out.cause == FailureCause::refused) readReason(bodyText, out);
  return out;
}

RequestFailure RequestFailure::missingRecord(int status) {
  RequestFailure out;
  out.cause = FailureCause::unreadable;
  out.status = status;
  return out;
}

std::string_view RequestFailure::causeKey() const {
  switch (cause) {
    case FailureCause::unreachable:
      return trKey("common.failure.unreachable");
    case FailureCause::timedOut:
      return trKey("common.failure.timed_out");
    case FailureCause::signedOut:
      return trKey("common.failure.signed_out");
    case FailureCause::refused:
      return reasonKey.empty() && reasonText.empty() ? trKey("common.failure.refused_status")
                                                     : trKey("common.failure.refused");
    case FailureCause::unreadable:
      return trKey("common.failure.unreadable");
    case FailureCause::notSent:
      break;
  }
  return trKey("common.failure.not_sent");
}

std::string RequestFailure::message(std::string_view outcomeKey) const {
  std::string reason = !reasonKey.empty() ? tr(reasonKey) : reasonText;
  while (!reason.empty() && (reason.back() == '.' || reason.back() == ' ')) reason.pop_back();
  std::string text = replaced(tr(causeKey()), "{reason}", reason);
  text = replaced(std::move(text), "{status}", std::to_string(status));
  if (mayHaveChanged() || outcomeKey.empty()) return text;
  return tr(outcomeKey) + " " + text;
}

std::string RequestFailure::saveMessage() const { return message(trKey("common.failure.not_saved")); }

std::string_view toString(FailureCause cause) {
  switch (cause) {
    case FailureCause::unreachable:
      return "unreachable";
    case FailureCause::timedOut:
      return "timedOut";
    case FailureCause::signedOut:
      return "signedOut";
    case FailureCause::refused:
      return "refused";
    case FailureCause::unreadable:
      return "unreadable";
    case FailureCause::notSent:
      break;
  }
  return "notSent";
}

}  // namespace ulvi
