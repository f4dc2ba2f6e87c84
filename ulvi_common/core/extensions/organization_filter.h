#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ulvi {

// What the organization picker shows of one organization.
struct OrganizationNames {
  std::optional<std::string> erpCustomerName;  // empty counts as none
  std::string organizationLabel;
  bool operator==(const OrganizationNames&) const = default;
};

// The title of a row: the customer name, else the label.
std::string organizationTitle(const OrganizationNames& org);
// The label under the title: present only when a customer name exists and differs from the label.
std::optional<std::string> organizationSubtitle(const OrganizationNames& org);
// The lower-case title; rows sort by it in plain byte order.
std::string orgSortKey(const OrganizationNames& org);
// With an empty search, every organization; else those whose customer name or label, in lower case,
// contains the search in lower case.
bool matchesOrganizationSearch(const OrganizationNames& org, std::string_view search);
// The indices of `orgs` that match `search`, by ascending sort key (ties keep their order).
std::vector<std::size_t> filterAndSortOrganizations(const std::vector<OrganizationNames>& orgs,
                                                    std::string_view search);

// The badge of an organization's ERP partner type: an icon name (an asset under icons/v2/org-<name>.svg)
// and a colour (0xAARRGGBB). The type is matched exactly; "nusring_home" is taken as "nursing_home".
struct OrganizationTypeInfo {
  std::string_view icon;
  std::uint32_t color;
  bool operator==(const OrganizationTypeInfo&) const = default;
};
OrganizationTypeInfo organizationTypeInfo(const std::optional<std::string>& partnerType);

}  // namespace ulvi
