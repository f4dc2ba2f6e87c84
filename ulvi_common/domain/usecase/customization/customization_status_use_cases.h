#pragma once

// The three customization requests sent outside the core-server client, straight to the configured broker
// URL with the logged-in user's JWT for it: the installation statuses of an organization's customizations,
// the retry of a failed implementation and the report that an implementation was applied on a sensor.
// Identifiers go into the URL percent-encoded as one path segment; an empty, "." or ".." identifier is
// refused before anything is sent. Never throw.

#include <memory>
#include <optional>
#include <string>

#include "ulvi_common/domain/usecase/base_use_case.h"
#include "ulvi_common/domain/usecase/customization/customization_servers.h"
#include "ulvi_common/domain/usecase/customization/models/customization_params.h"

namespace base::net {
class HttpClient;
}  // namespace base::net

namespace ulvi::usecase {

// GET <broker>/customization/<label>. Without a user JWT for the broker: the generic popup and the failure
// "Pas de session active", nothing sent. Entries of "data" that are not objects are skipped.
class GetCustomizationStatusUseCase final
    : public BaseUseCase<GetCustomizationStatusResult, GetCustomizationStatusParams> {
 public:
  // `http` null: an HttpClientWithTimeout over the platform's HTTP stack.
  explicit GetCustomizationStatusUseCase(std::shared_ptr<const CustomizationServers> servers,
                                         std::shared_ptr<base::net::HttpClient> http = nullptr);
  base::async::Task<GetCustomizationStatusResult> execute(GetCustomizationStatusParams params) override;

 private:
  std::shared_ptr<const CustomizationServers> servers_;
  std::shared_ptr<base::net::HttpClient> http_;
};

// POST <broker>/customization/implementation/<id>/retry: the server puts the implementation back to do.
// True on a 2xx answer. No popup on any path; failures are USER error lines.
class RetryImplementationUseCase {
 public:
  explicit RetryImplementationUseCase(std::shared_ptr<const CustomizationServers> servers,
                                      std::shared_ptr<base::net::HttpClient> http = nullptr);
  base::async::Task<bool> execute(std::string implementationId) const;

 private:
  std::shared_ptr<const CustomizationServers> servers_;
  std::shared_ptr<base::net::HttpClient> http_;
};

// POST <broker>/customization/implementation/<id>/applied with {"success": flag[, "description": text]}.
class MarkImplementationAppliedUseCase {
 public:
  explicit MarkImplementationAppliedUseCase(std::shared_ptr<const CustomizationServers> servers,
                                            std::shared_ptr<base::net::HttpClient> http = nullptr);
  base::async::Task<bool> execute(std::string implementationId, bool success,
                                  std::optional<std::string> description = std::nullopt) const;

 private:
  std::shared_ptr<const CustomizationServers> servers_;
  std::shared_ptr<base::net::HttpClient> http_;
};

}  // namespace ulvi::usecase
