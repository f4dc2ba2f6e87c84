/*
 * Prepares the rows of an organization picker: title and subtitle, search, order and type badge.
 * Search and sort key share one lower-casing helper, so letter case affects neither. Filtering
 * returns positions in the caller's list, not copies, so they hold only while that list stays
 * unchanged.
 */
#include "ulvi_common/core/extensions/organization_filter.h"

#include <glib.h>

#include <algorithm>
#include <array>
#include <utility>

namespace ulvi {
namespace {

std::string lower(std::string_view s) {
  // Unicode case folding of the whole text, not byte by byte: customer names carry accents.
  gchar* down = g_utf8_strdown(s.data(), static_cast<gssize>(s.size()));
  // glib returns a new buffer that the caller must free, so the text is copied out first.
  std::string out(down ? down : "");
  g_free(down);
  return out;
}

bool hasCustomer(const OrganizationNames& org) { return org.erpCustomerName && !org.erpCustomerName->empty(); }

}  // namespace

std::string organizationTitle(const OrganizationNames& org) {
  return hasCustomer(org) ? *org.erpCustomerName : org.organizationLabel;
}

std::optional<std::string> organizationSubtitle(const OrganizationNames& org) {
  if (hasCustomer(org) && *org.erpCustomerName != org.organizationLabel) return org.organizationLabel;
  return std::nullopt;
}

std::string orgSortKey(const OrganizationNames& org) { return lower(organizationTitle(org)); }

bool matchesOrganizationSearch(const OrganizationNames& org, std::string_view search) {
  if (search.empty()) return true;
  const std::string needle = lower(search);
  // Name and label are searched separately, so a search cannot match across the two. The label
  // counts even when the title shows the customer name.
  return lower(org.erpCustomerName.value_or("")).find(needle) != std::string::npos ||
         lower(org.organizationLabel).find(needle) != std::string::npos;
}

std::vector<std::size_t> filterAndSortOrganizations(const std::vector<OrganizationNames>& orgs,
                                                    std::string_view search) {
  // Each sort key is built once and kept beside its index, so comparisons need not lower-case the
  // titles again.
  std::vector<std::pair<std::string, std::size_t>> keyed;
  for (std::size_t i = 0; i < orgs.size(); ++i)
    if (matchesOrganizationSearch(orgs[i], search)) keyed.emplace_back(orgSortKey(orgs[i]), i);
  // Only the key is compared; adding the index is unnecessary because the sort is stable. Titles
  // "beta", "Alpha", "ALPHA" give 1, 2, 0.
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::size_t> out;
  out.reserve(keyed.size());
  for (const auto& k : keyed) out.push_back(k.second);
  return out;
}

OrganizationTypeInfo organizationTypeInfo(const std::optional<std::string>& partnerType) {
  struct Row {
    std::string_view type;
    OrganizationTypeInfo info;
  };
  // The table is static and its texts are literals, so the icon view in a returned badge stays
  // valid after the call.
  static constexpr std::array<Row, 10> kRows{{
      {"hospital", {"hospital", 0xFFF44336}},
      {"university_hospital", {"school", 0xFF3F51B5}},
      {"nursing_home", {"elderly", 0xFFFF9800}},
      {"nusring_home", {"elderly", 0xFFFF9800}},
      {"rehabilitation_center", {"accessibility", 0xFF009688}},
      {"service_flat", {"apartment", 0xFF2196F3}},
      {"private", {"person", 0xFF4CAF50}},
      {"other", {"business", 0xFF9E9E9E}},
      {"demo", {"science", 0xFF9C27B0}},
      {"dummy", {"delete-outline", 0xFFBDBDBD}},
  }};
  if (partnerType)
    for (const auto& r : kRows)
      if (r.type == *partnerType) return r.info;
  // A missing type and one not in the table get the same general badge.
  return {"corporate", 0xFF607D8B};
}

}  // namespace ulvi
