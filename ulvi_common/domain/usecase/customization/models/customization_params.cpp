#include "ulvi_common/domain/usecase/customization/models/customization_params.h"

namespace ulvi::usecase {
namespace {

std::string text(const std::optional<std::string>& v) { return v.value_or("null"); }

std::string text(const std::optional<std::vector<std::string>>& v) {
  if (!v) return "null";
  std::string out = "[";
  for (std::size_t i = 0; i < v->size(); ++i) out += (i ? ", " : "") + (*v)[i];
  return out + "]";
}

std::string text(const std::optional<CustomizationRequest>& v) { return v ? v->toString() : "null"; }

// The payload may hold a Wi-Fi key: only whether there is one shows.
std::string maskedData(const std::string& data) { return data.empty() ? "" : "***"; }

template <class T>
std::string listText(const std::optional<std::vector<T>>& v) {
  if (!v) return "null";
  std::string out = "[";
  for (std::size_t i = 0; i < v->size(); ++i) out += (i ? ", " : "") + (*v)[i].toString();
  return out + "]";
}

std::string flag(bool b) { return b ? "true" : "false"; }

}  // namespace

std::string GetCustomizationsParams::toString() const {
  return "GetCustomizationsParams(organizationLabel: " + organizationLabel + ")";
}

std::string GetCustomizationStatusParams::toString() const {
  return "GetCustomizationStatusParams(organizationLabel: " + organizationLabel + ")";
}

std::string CreateCustomizationParams::toString() const {
  return "CreateCustomizationParams(name: " + name + ", currentOrgLabel: " + currentOrgLabel +
         ", roomsetOid: " + text(roomsetOid) + ", type: " + std::to_string(type) + ", data: " + maskedData(data) +
         ", hash: " + text(hash) + ", request: " + text(request) + ")";
}

std::string UpdateCustomizationParams::toString() const {
  return "UpdateCustomizationParams(oid: " + oid + ", currentOrgLabel: " + currentOrgLabel + ", name: " + name +
         ", roomsetOid: " + text(roomsetOid) + ", type: " + std::to_string(type) + ", data: " + maskedData(data) +
         ", hash: " + text(hash) + ", request: " + text(request) + ")";
}

std::string DeleteCustomizationParams::toString() const { return "DeleteCustomizationParams(oid: " + oid + ")"; }

std::string InstallCustomizationParams::toString() const {
  return "InstallCustomizationParams(customizationId: " + customizationId + ", label: " + label +
         ", currentOrgLabel: " + currentOrgLabel + ", roomIds: " + text(roomIds) +
         ", excludedRoomIds: " + text(excludedRoomIds) + ", roomsetId: " + text(roomsetId) + ")";
}

std::string GetCustomizationsResult::toString() const {
  return "GetCustomizationsResult(success: " + flag(success) + ", customizations: " + listText(customizations) +
         ", error: " + text(error) + ")";
}

std::string GetCustomizationStatusResult::toString() const {
  return "GetCustomizationStatusResult(success: " + flag(success) + ", customizations: " + listText(customizations) +
         ", error: " + text(error) + ")";
}

std::string CreateCustomizationResult::toString() const {
  return "CreateCustomizationResult(success: " + flag(success) +
         ", customization: " + (customization ? customization->toString() : "null") + ", error: " + text(error) + ")";
}

std::string UpdateCustomizationResult::toString() const {
  return "UpdateCustomizationResult(success: " + flag(success) +
         ", customization: " + (customization ? customization->toString() : "null") + ", error: " + text(error) + ")";
}

std::string DeleteCustomizationResult::toString() const {
  return "DeleteCustomizationResult(success: " + flag(success) + ", error: " + text(error) + ")";
}

std::string InstallCustomizationResult::toString() const {
  return "InstallCustomizationResult(success: " + flag(success) + ", request: " + text(request) +
         ", error: " + text(error) + ")";
}

}  // namespace ulvi::usecase
