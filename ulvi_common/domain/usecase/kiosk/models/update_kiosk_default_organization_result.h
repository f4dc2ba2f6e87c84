#pragma once

#include <optional>
#include <string>
#include <utility>

namespace ulvi::usecase {

// Callers show `error` when present, else `message`.
struct UpdateKioskDefaultOrganizationResult {
  bool success = false;
  std::string message;
  std::optional<std::string> error;

  static UpdateKioskDefaultOrganizationResult succeeded(std::string message) {
    return {true, std::move(message), std::nullopt};
  }
  static UpdateKioskDefaultOrganizationResult failure(std::string error) {
    return {false, "Échec de la mise à jour", std::move(error)};
  }

  friend bool operator==(const UpdateKioskDefaultOrganizationResult&,
                         const UpdateKioskDefaultOrganizationResult&) = default;
};

}  // namespace ulvi::usecase
