#pragma once

// Registration of the API clients in the service locator under their base URLs, with a way to take a
// registration back. The locator keeps entries for the life of the process, so each client is registered as a
// factory that answers the client currently held for its type and base URL; taking it back empties that slot,
// and a lookup of an emptied slot fails with ServiceLocatorError like a lookup of nothing registered.

#include <memory>
#include <string>
#include <typeindex>

#include "ulvi_common/di/service_locator.h"

namespace ulvi::api {

// The failure of a lookup of a registration taken back.
class UnregisteredClientError : public di::ServiceLocatorError {
 public:
  UnregisteredClientError(const std::string& what, const void* slot) : di::ServiceLocatorError(what), slot(slot) {}
  const void* slot;
};

class LocatorRegistrations {
 public:
  // True when `locator` answers for type T under `name` (a client of ours or anyone's registration).
  template <class T>
  static bool isRegistered(di::ServiceLocator& locator, const std::string& name) {
    if (!locator.isRegistered<T>(name)) return false;
    auto slot = ours<T>(locator, name);
    return !slot || *slot != nullptr;
  }

  // Registers `client` for T under `name` unless something is registered there; true when it registered.
  template <class T>
  static bool registerIfAbsent(di::ServiceLocator& locator, std::shared_ptr<T> client, const std::string& name) {
    if (isRegistered<T>(locator, name)) return false;
    if (auto slot = locator.isRegistered<T>(name) ? ours<T>(locator, name) : nullptr) {
      *slot = std::move(client);
      return true;
    }
    auto slot = makeSlot(locator, typeid(T), name);
    *slot = std::move(client);
    const std::string what = name;
    locator.registerFactory<T>(
        [slot, what]() -> std::shared_ptr<T> {
          if (!*slot) throw UnregisteredClientError("no API client is registered under " + what, slot.get());
          return std::static_pointer_cast<T>(*slot);
        },
        name);
    return true;
  }

  // Takes back a registration made by registerIfAbsent; true when there was one.
  template <class T>
  static bool unregister(di::ServiceLocator& locator, const std::string& name) {
    if (!locator.isRegistered<T>(name)) return false;
    auto slot = ours<T>(locator, name);
    if (!slot || !*slot) return false;
    slot->reset();
    return true;
  }

 private:
  using Slot = std::shared_ptr<std::shared_ptr<void>>;
  // Our slot for the registration, when the locator's entry is our factory over it. Telling ours apart
  // matters when a locator reuses the address of one gone before (tests).
  template <class T>
  static Slot ours(di::ServiceLocator& locator, const std::string& name) {
    Slot slot = find(locator, typeid(T), name);
    if (!slot) return nullptr;
    try {
      std::shared_ptr<T> answer = locator.get<T>(name);
      return *slot && static_cast<const void*>(answer.get()) == slot->get() ? slot : nullptr;
    } catch (const UnregisteredClientError& e) {
      return e.slot == slot.get() ? slot : nullptr;
    } catch (...) {
      return nullptr;
    }
  }
  static Slot find(di::ServiceLocator& locator, std::type_index type, const std::string& name);
  static Slot makeSlot(di::ServiceLocator& locator, std::type_index type, const std::string& name);
};

}  // namespace ulvi::api
