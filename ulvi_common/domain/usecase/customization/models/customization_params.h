#pragma once

// The params and results of the customization use cases. Text forms never show `data`: for a network
// configuration it is a keyfile with the pre-shared key or the 802.1X password in clear.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ulvi_common/domain/entity/customization/customization.h"
#include "ulvi_common/domain/entity/customization/customization_codes.h"
#include "ulvi_common/domain/entity/customization/customization_request.h"
#include "ulvi_common/domain/entity/customization/customization_status.h"

namespace ulvi::usecase {

struct GetCustomizationsParams {
  std::string organizationLabel{};
  // Asked by no person (a store following the organization on screen): a failure is logged, never a popup.
  bool background = false;
  std::string toString() const;
  friend bool operator==(const GetCustomizationsParams&, const GetCustomizationsParams&) = default;
};

struct GetCustomizationStatusParams {
  std::string organizationLabel{};
  std::string toString() const;
  friend bool operator==(const GetCustomizationStatusParams&, const GetCustomizationStatusParams&) = default;
};

// `roomsetOid` and `hash` are kept but never sent.
struct CreateCustomizationParams {
  std::string name{};
  std::string currentOrgLabel{};
  std::optional<std::string> roomsetOid{};
  std::int64_t type = kNetworkConfigurationCustomizationType;
  std::string data{};
  std::optional<std::string> hash{};
  std::optional<CustomizationRequest> request{};
  // "CreateCustomizationParams(name: .., currentOrgLabel: .., roomsetOid: .., type: .., data: ***, ...)".
  std::string toString() const;
  friend bool operator==(const CreateCustomizationParams&, const CreateCustomizationParams&) = default;
};

// `hash` and `request` are kept but never sent.
struct UpdateCustomizationParams {
  std::string oid{};
  std::string currentOrgLabel{};
  std::string name{};
  std::optional<std::string> roomsetOid{};
  std::int64_t type = kNetworkConfigurationCustomizationType;
  std::string data{};
  std::optional<std::string> hash{};
  std::optional<CustomizationRequest> request{};
  std::string toString() const;
  friend bool operator==(const UpdateCustomizationParams&, const UpdateCustomizationParams&) = default;
};

struct DeleteCustomizationParams {
  std::string oid{};
  std::string toString() const;
  friend bool operator==(const DeleteCustomizationParams&, const DeleteCustomizationParams&) = default;
};

// `excludedRoomIds` is kept but never sent.
struct InstallCustomizationParams {
  std::string customizationId{};
  std::string label{};
  std::string currentOrgLabel{};
  std::optional<std::vector<std::string>> roomIds{};
  std::optional<std::vector<std::string>> excludedRoomIds{};
  std::optional<std::string> roomsetId{};
  std::string toString() const;
  friend bool operator==(const InstallCustomizationParams&, const InstallCustomizationParams&) = default;
};

// The results: `success` with the payload, or the failure text in `error`.
struct GetCustomizationsResult {
  bool success = false;
  std::optional<std::vector<Customization>> customizations{};
  std::optional<std::string> error{};
  static GetCustomizationsResult succeeded(std::vector<Customization> c) { return {true, std::move(c), {}}; }
  static GetCustomizationsResult failure(std::string e) { return {false, {}, std::move(e)}; }
  std::string toString() const;
  friend bool operator==(const GetCustomizationsResult&, const GetCustomizationsResult&) = default;
};

struct GetCustomizationStatusResult {
  bool success = false;
  std::optional<std::vector<CustomizationStatus>> customizations{};
  std::optional<std::string> error{};
  static GetCustomizationStatusResult succeeded(std::vector<CustomizationStatus> c) { return {true, std::move(c), {}}; }
  static GetCustomizationStatusResult failure(std::string e) { return {false, {}, std::move(e)}; }
  std::string toString() const;
  friend bool operator==(const GetCustomizationStatusResult&, const GetCustomizationStatusResult&) = default;
};

struct CreateCustomizationResult {
  bool success = false;
  std::optional<Customization> customization{};
  std::optional<std::string> error{};
  static CreateCustomizationResult succeeded(Customization c) { return {true, std::move(c), {}}; }
  static CreateCustomizationResult failure(std::string e) { return {false, {}, std::move(e)}; }
  std::string toString() const;
  friend bool operator==(const CreateCustomizationResult&, const CreateCustomizationResult&) = default;
};

struct UpdateCustomizationResult {
  bool success = false;
  std::optional<Customization> customization{};
  std::optional<std::string> error{};
  static UpdateCustomizationResult succeeded(Customization c) { return {true, std::move(c), {}}; }
  static UpdateCustomizationResult failure(std::string e) { return {false, {}, std::move(e)}; }
  std::string toString() const;
  friend bool operator==(const UpdateCustomizationResult&, const UpdateCustomizationResult&) = default;
};

struct DeleteCustomizationResult {
  bool success = false;
  std::optional<std::string> error{};
  static DeleteCustomizationResult succeeded() { return {true, {}}; }
  static DeleteCustomizationResult failure(std::string e) { return {false, std::move(e)}; }
  std::string toString() const;
  friend bool operator==(const DeleteCustomizationResult&, const DeleteCustomizationResult&) = default;
};

struct InstallCustomizationResult {
  bool success = false;
  std::optional<CustomizationRequest> request{};
  std::optional<std::string> error{};
  static InstallCustomizationResult succeeded(CustomizationRequest r) { return {true, std::move(r), {}}; }
  static InstallCustomizationResult failure(std::string e) { return {false, {}, std::move(e)}; }
  std::string toString() const;
  friend bool operator==(const InstallCustomizationResult&, const InstallCustomizationResult&) = default;
};

}  // namespace ulvi::usecase
