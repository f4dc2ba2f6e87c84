/*
 * Keeps the process-wide table that lets the header's templates find a registration's slot again,
 * by locator address, type and name, after its factory has been handed to the locator.
 */
#include "ulvi_common/api/locator_registrations.h"

#include <map>
#include <tuple>

namespace ulvi::api {

namespace {

using Key = std::tuple<const di::ServiceLocator*, std::type_index, std::string>;

std::map<Key, std::shared_ptr<std::shared_ptr<void>>>& slots() {
  // Allocated once and not deleted, so the table stays usable while static objects are destroyed
  // at exit.
  static auto* table = new std::map<Key, std::shared_ptr<std::shared_ptr<void>>>();
  return *table;
}

}  // namespace

LocatorRegistrations::Slot LocatorRegistrations::find(di::ServiceLocator& locator, std::type_index type,
                                                      const std::string& name) {
  auto it = slots().find(Key(&locator, type, name));
  return it == slots().end() ? nullptr : it->second;
}

LocatorRegistrations::Slot LocatorRegistrations::makeSlot(di::ServiceLocator& locator, std::type_index type,
                                                          const std::string& name) {
  // A locator at the address of one gone before (tests) replaces the old slot.
  auto slot = std::make_shared<std::shared_ptr<void>>();
  // Assigned, not emplaced: emplace would keep an old slot that the new factory does not read.
  slots()[Key(&locator, type, name)] = slot;
  return slot;
}

}  // namespace ulvi::api
