/*
 * Gathers registered entries in one program-wide list and returns them on request, without
 * duplicates and ordered by name.
 */
#include "ulvi_common/data/network/wire/record_catalog.h"

#include <algorithm>

namespace ulvi::wire {

namespace {
std::vector<const CatalogEntry*>& entries() {
  // Built on first use, so registrations from static initialisers can run in whatever order.
  static std::vector<const CatalogEntry*> list;
  return list;
}
}  // namespace

void RecordCatalog::add(const CatalogEntry& entry) { entries().push_back(&entry); }

std::vector<const CatalogEntry*> RecordCatalog::all() {
  std::vector<const CatalogEntry*> out;
  for (const CatalogEntry* e : entries()) {
    // The schema's address identifies the type, even when its entries differ.
    const bool known =
        std::any_of(out.begin(), out.end(), [e](const CatalogEntry* o) { return &o->schema() == &e->schema(); });
    if (!known) out.push_back(e);
  }
  std::sort(out.begin(), out.end(),
            [](const CatalogEntry* a, const CatalogEntry* b) { return a->schema().name() < b->schema().name(); });
  return out;
}

}  // namespace ulvi::wire
