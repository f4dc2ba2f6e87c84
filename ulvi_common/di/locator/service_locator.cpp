/*
 * Keeps one entry per type and instance name in a map and answers each lookup according to how the
 * entry was registered. The header's templates erase objects to shared_ptr<void> on the way in and
 * cast them back on the way out. An asynchronous creation shares a Pending with its entry:
 * runCreation fills it, while resolve, resolveAsync and allReady read it.
 */
#include "ulvi_common/di/locator/service_locator.h"

#include <cxxabi.h>

#include <cstdlib>
#include <vector>

namespace ulvi::di {
namespace {
// Not owned: whoever installs a locator must restore the previous one before destroying it.
ServiceLocator* installed = nullptr;
}  // namespace

ServiceLocator& ServiceLocator::current() {
  if (installed) return *installed;
  static ServiceLocator* process = new ServiceLocator();
  return *process;
}

ServiceLocator* ServiceLocator::setCurrent(ServiceLocator* l) {
  auto* previous = installed;
  installed = l;
  return previous;
}

std::string ServiceLocator::demangle(const char* mangled) {
  int status = 0;
  char* text = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  // A name that cannot be demangled is used as it is; freeing a null text does nothing.
  std::string out = (status == 0 && text) ? text : mangled;
  std::free(text);
  return out;
}

std::string ServiceLocator::describe(const std::string& typeName, const std::string& instanceName) {
  return instanceName.empty() ? typeName : typeName + " (instance \"" + instanceName + "\")";
}

void ServiceLocator::add(Key k, std::string typeName, Entry e) {
  // A taken key throws and leaves the earlier entry untouched.
  if (entries_.count(k)) throw ServiceLocatorError(describe(typeName, k.second) + " is already registered");
  e.typeName = std::move(typeName);
  entries_.emplace(std::move(k), std::move(e));
}

ServiceLocator::Entry* ServiceLocator::find(const Key& k) {
  auto it = entries_.find(k);
  return it == entries_.end() ? nullptr : &it->second;
}

const ServiceLocator::Entry* ServiceLocator::find(const Key& k) const {
  auto it = entries_.find(k);
  return it == entries_.end() ? nullptr : &it->second;
}

std::shared_ptr<void> ServiceLocator::resolve(const Key& k, const char* mangledType) {
  Entry* e = find(k);
  if (!e)
    throw ServiceLocatorError(describe(demangle(mangledType), k.second) + " is not registered in the service locator");
  switch (e->kind) {
    case Kind::singleton:
      return e->instance;
    case Kind::factory:
      return e->create();
    case Kind::lazySingleton: {
      if (e->instance) return e->instance;
      if (e->creating)
        throw ServiceLocatorError("creating " + describe(demangle(mangledType), k.second) + " needs itself");
      // Marks the creation as running, so that a dependency cycle throws instead of recursing
      // without end.
      e->creating = true;
      std::shared_ptr<void> made;
      try {
        made = e->create();
      } catch (...) {
        // Cleared on failure too: the next lookup then tries the creation again rather than
        // reporting a cycle.
        e->creating = false;
        throw;
      }
      e->creating = false;
      // The creation may have registered other entries; map nodes stay where they are.
      e->instance = std::move(made);
      return e->instance;
    }
    case Kind::asyncSingleton:
      // The error is checked first because a failed creation never becomes ready and would
      // otherwise be reported as still running.
      if (e->pending->error) std::rethrow_exception(e->pending->error);
      if (!e->pending->ready) {
        throw ServiceLocatorError(describe(demangle(mangledType), k.second) +
                                  " is still being created; wait for it with getAsync");
      }
      return e->pending->value;
    case Kind::none:
      break;
  }
  return nullptr;
}

base::async::Task<std::shared_ptr<void>> ServiceLocator::resolveAsync(Key k, const char* mangledType) {
  Entry* e = find(k);
  if (e && e->kind == Kind::asyncSingleton && !e->pending->ready && !e->pending->error) {
    // This copy keeps the Pending alive through the wait, even if the entry is unregistered
    // meanwhile.
    auto pending = e->pending;
    co_return co_await pending->done.future();
  }
  co_return resolve(k, mangledType);
}

base::async::Task<void> ServiceLocator::runCreation(base::async::Task<std::shared_ptr<void>> creation,
                                                    std::shared_ptr<Pending> pending) {
  try {
    auto value = co_await std::move(creation);
    // Value and flag are set before completing, so a waiter that resumes at once and calls get
    // finds the object.
    pending->value = value;
    pending->ready = true;
    pending->done.tryComplete(std::move(value));
  } catch (...) {
    // Kept for the lookups; a creation nobody looks up fails quietly, like an unused registration.
    pending->error = std::current_exception();
    pending->done.tryCompleteError(pending->error);
  }
}

base::async::Task<void> ServiceLocator::allReady() {
  // Collected first because entries_ may change during a wait; singletons registered after this
  // point are not waited for.
  std::vector<std::shared_ptr<Pending>> pendings;
  for (auto& [k, e] : entries_)
    if (e.kind == Kind::asyncSingleton) pendings.push_back(e.pending);
  for (auto& p : pendings) {
    if (p->error) std::rethrow_exception(p->error);
    if (!p->ready) co_await p->done.future();
  }
}

}  // namespace ulvi::di
