#include "ulvi_common/domain/entity/customization/customization_codes.h"

namespace ulvi {

std::optional<CustomizationInstallationRequestStatus> customizationInstallationRequestStatusFromCode(
    std::int64_t code) {
  if (code < 1 || code > 4) return std::nullopt;
  return static_cast<CustomizationInstallationRequestStatus>(code);
}

std::optional<CustomizationInstallationRequestImplementationStatus>
customizationInstallationRequestImplementationStatusFromCode(std::int64_t code) {
  if (code < 1 || code > 4) return std::nullopt;
  return static_cast<CustomizationInstallationRequestImplementationStatus>(code);
}

std::optional<CustomizationInstallationRequestImplementationTask>
customizationInstallationRequestImplementationTaskFromCode(std::int64_t code) {
  if (code < 1 || code > 2) return std::nullopt;
  return static_cast<CustomizationInstallationRequestImplementationTask>(code);
}

std::string toString(CustomizationInstallationRequestStatus value) {
  using S = CustomizationInstallationRequestStatus;
  const char* name = value == S::new_         ? "new"
                     : value == S::inprogress ? "inprogress"
                     : value == S::done       ? "done"
                                              : "cancelled";
  return std::string("CustomizationInstallationRequestStatus.") + name;
}

std::string toString(CustomizationInstallationRequestImplementationStatus value) {
  using S = CustomizationInstallationRequestImplementationStatus;
  const char* name = value == S::todo        ? "todo"
                     : value == S::requested ? "requested"
                     : value == S::done      ? "done"
                                             : "failed";
  return std::string("CustomizationInstallationRequestImplementationStatus.") + name;
}

std::string toString(CustomizationInstallationRequestImplementationTask value) {
  return std::string("CustomizationInstallationRequestImplementationTask.") +
         (value == CustomizationInstallationRequestImplementationTask::install ? "install" : "uninstall");
}

}  // namespace ulvi
