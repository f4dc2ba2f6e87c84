/*
 * Builds the hashes, printable texts and JSON forms of the channel params. Each hash folds in, one
 * after another, the same fields that the defaulted equality compares, so a field added to a
 * struct belongs in its hash too.
 */
#include "ulvi_common/domain/usecase/notificationChannel/models/notification_channel_params.h"

#include <functional>

#include "ulvi_common/core/models/observables/observable_notification_channel.h"

namespace ulvi::usecase {

namespace {
// Mixes one value into a running hash. The seed's shifts make the order of calls count, and
// unsigned overflow simply wraps. With seed 0 and value 1 the result is the constant plus 1.
std::size_t combine(std::size_t seed, std::size_t value) {
  return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}
}  // namespace

// The views point at string literals, so they stay valid after the call. A value outside the
// enumerators also ends in "unknown".
std::string_view apiTypeName(ApiType type) {
  switch (type) {
    case ApiType::openAPI:
      return "openAPI";
    case ApiType::ulvicore:
      return "ulvicore";
    case ApiType::unknown:
      break;
  }
  return "unknown";
}

std::size_t CreateNotificationChannelParams::hash() const {
  std::hash<std::string> text;
  // Hashes the address, not the contents: two channels with equal values differ, and editing a
  // channel keeps its hash. Null is accepted.
  std::size_t h = std::hash<const void*>()(notification.get());
  h = combine(h, text(currentOrgApiInstanceUrl));
  h = combine(h, text(currentOrgLabel));
  return combine(h, text(currentOrgApiInstanceType));
}

std::string CreateNotificationChannelParams::toString() const {
  // The label is read only when a channel is set.
  const std::string channel = notification ? "ObservableNotificationChannel(" + notification->label() + ")" : "null";
  return "CreateNotificationChannelParams(notification: " + channel +
         ", currentOrgApiInstanceUrl: " + currentOrgApiInstanceUrl + ", currentOrgLabel: " + currentOrgLabel +
         ", currentOrgApiInstanceType: " + currentOrgApiInstanceType + ")";
}

std::size_t UpdateNotificationChannelParams::hash() const {
  std::size_t h = std::hash<int>()(static_cast<int>(apiType));
  h = combine(h, channelData.hash());
  return combine(h, std::hash<std::string>()(apiInstanceUrl));
}

std::string UpdateNotificationChannelParams::toString() const {
  // The qualifier is needed because the member toString hides the free function of that name.
  return "UpdateNotificationChannelParams(apiType: " + std::string(ulvi::toString(apiType)) +
         ", channelData: " + channelData.toString() + ", apiInstanceUrl: " + apiInstanceUrl + ")";
}

base::json::Json UpdateNotificationChannelParams::toJson() const {
  return {{"apiType", apiTypeName(apiType)}, {"channelData", channelData.toJson()}, {"apiInstanceUrl", apiInstanceUrl}};
}

base::json::Json toJson(const DeleteNotificationChannelParams& params) {
  return {{"apiType", apiTypeName(params.apiType)}, {"notificationId", params.notificationId}};
}

std::string toString(const DeleteNotificationChannelParams& params) {
  return "DeleteNotificationChannelParams(apiType: " + std::string(ulvi::toString(params.apiType)) +
         ", notificationId: " + params.notificationId + ")";
}

}  // namespace ulvi::usecase
