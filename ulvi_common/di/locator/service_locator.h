#pragma once

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <utility>

#include "base/async/completer.h"
#include "base/async/task.h"

namespace ulvi::di {

// A lookup of something not registered, a second registration of the same key, or a lookup that
// cannot be answered (an asynchronous singleton not created yet, a creation that needs itself).
class ServiceLocatorError : public std::runtime_error {
 public:
  explicit ServiceLocatorError(const std::string& what) : std::runtime_error(what) {}
};

// The registry of the application's long-lived objects, keyed by type and an optional instance name
// (the API clients are registered under their base URLs). Objects live until the process ends.
// Loop thread only.
class ServiceLocator {
 public:
  template <class T>
  using Create = std::function<std::shared_ptr<T>()>;
  template <class T>
  using CreateAsync = std::function<base::async::Task<std::shared_ptr<T>>()>;

  // How a key is registered (none: not at all).
  enum class Kind { none, singleton, asyncSingleton, lazySingleton, factory };

  ServiceLocator() = default;
  ServiceLocator(const ServiceLocator&) = delete;
  ServiceLocator& operator=(const ServiceLocator&) = delete;

  // The installed locator, else the process-wide one (never destroyed).
  static ServiceLocator& current();
  // Installs `l` (nullptr restores the process one) and returns the previous one.
  static ServiceLocator* setCurrent(ServiceLocator* l);

  // An object made by the caller, returned by every lookup.
  template <class T>
  void registerSingleton(std::shared_ptr<T> instance, std::string_view instanceName = {}) {
    Entry e;
    e.kind = Kind::singleton;
    e.instance = std::move(instance);
    add(key<T>(instanceName), typeName<T>(), std::move(e));
  }
  // A process-wide object the locator does not own (it must outlive every lookup).
  template <class T>
  void registerSingleton(T& instance, std::string_view instanceName = {}) {
    registerSingleton<T>(std::shared_ptr<T>(std::shared_ptr<T>(), &instance), instanceName);
  }
  // Registers a singleton unless the key is taken; true when it registered.
  template <class T>
  bool registerSingletonIfAbsent(std::shared_ptr<T> instance, std::string_view instanceName = {}) {
    if (isRegistered<T>(instanceName)) return false;
    registerSingleton<T>(std::move(instance), instanceName);
    return true;
  }
  // An object whose creation is asynchronous and starts now; getAsync waits for it.
  template <class T>
  void registerSingletonAsync(CreateAsync<T> create, std::string_view instanceName = {}) {
    Entry e;
    e.kind = Kind::asyncSingleton;
    e.pending = std::make_shared<Pending>();
    add(key<T>(instanceName), typeName<T>(), std::move(e));
    runCreation(eraseAsync<T>(std::move(create)), find(key<T>(instanceName))->pending).detach();
  }
  // Created by the first lookup, then returned by every later one.
  template <class T>
  void registerLazySingleton(Create<T> create, std::string_view instanceName = {}) {
    Entry e;
    e.kind = Kind::lazySingleton;
    e.create = [create = std::move(create)]() -> std::shared_ptr<void> { return create(); };
    add(key<T>(instanceName), typeName<T>(), std::move(e));
  }
  // Registers a lazy singleton unless the key is taken; true when it registered.
  template <class T>
  bool registerLazySingletonIfAbsent(Create<T> create, std::string_view instanceName = {}) {
    if (isRegistered<T>(instanceName)) return false;
    registerLazySingleton<T>(std::move(create), instanceName);
    return true;
  }
  // A fresh object on every lookup.
  template <class T>
  void registerFactory(Create<T> create, std::string_view instanceName = {}) {
    Entry e;
    e.kind = Kind::factory;
    e.create = [create = std::move(create)]() -> std::shared_ptr<void> { return create(); };
    add(key<T>(instanceName), typeName<T>(), std::move(e));
  }

  // Registers a factory unless the key is taken; true when it registered.
  template <class T>
  bool registerFactoryIfAbsent(Create<T> create, std::string_view instanceName = {}) {
    if (isRegistered<T>(instanceName)) return false;
    registerFactory<T>(std::move(create), instanceName);
    return true;
  }

  // Takes a registration back; true when there was one. Objects already handed out stay valid.
  template <class T>
  bool unregister(std::string_view instanceName = {}) {
    return entries_.erase(key<T>(instanceName)) > 0;
  }

  template <class T>
  bool isRegistered(std::string_view instanceName = {}) const {
    return find(key<T>(instanceName)) != nullptr;
  }

  template <class T>
  Kind kindOf(std::string_view instanceName = {}) const {
    const Entry* e = find(key<T>(instanceName));
    return e ? e->kind : Kind::none;
  }
  // Whether the object exists: a singleton, or a lazy or asynchronous one already created (a factory: never).
  template <class T>
  bool isCreated(std::string_view instanceName = {}) const {
    const Entry* e = find(key<T>(instanceName));
    if (!e) return false;
    if (e->kind == Kind::asyncSingleton) return e->pending && e->pending->ready;
    return e->instance != nullptr;
  }

  // Throws ServiceLocatorError naming the type when nothing is registered under the key, and for an
  // asynchronous singleton that is not created yet (use getAsync); rethrows a failed creation.
  template <class T>
  std::shared_ptr<T> get(std::string_view instanceName = {}) {
    return std::static_pointer_cast<T>(resolve(key<T>(instanceName), typeid(T).name()));
  }
  // The registered object, or null when nothing is registered under the key (other failures as get).
  template <class T>
  std::shared_ptr<T> tryGet(std::string_view instanceName = {}) {
    return isRegistered<T>(instanceName) ? get<T>(instanceName) : nullptr;
  }
  // The one given, else the one registered, else null.
  template <class T>
  std::shared_ptr<T> givenOr(std::shared_ptr<T> given, std::string_view instanceName = {}) {
    return given ? given : tryGet<T>(instanceName);
  }
  // As get, but waits for an asynchronous singleton.
  template <class T>
  base::async::Task<std::shared_ptr<T>> getAsync(std::string_view instanceName = {}) {
    auto object = co_await resolveAsync(key<T>(std::string(instanceName)), typeid(T).name());
    co_return std::static_pointer_cast<T>(std::move(object));
  }
  // Completes when every asynchronous singleton registered so far is created (or rethrows the first
  // failure).
  base::async::Task<void> allReady();

  // Fills the process locator once at start-up: data layer, domain layer, global presentation layer,
  // then the API clients, then the lazy start-up services. A failing step ends it with its error.
  static base::async::Task<void> configureDependencies();

 private:
  using Key = std::pair<std::type_index, std::string>;
  struct Pending {
    base::async::Completer<std::shared_ptr<void>> done;
    std::shared_ptr<void> value;
    std::exception_ptr error;
    bool ready = false;
  };
  struct Entry {
    Kind kind = Kind::singleton;
    std::string typeName;
    std::shared_ptr<void> instance;
    std::function<std::shared_ptr<void>()> create;
    std::shared_ptr<Pending> pending;
    bool creating = false;
  };

  template <class T>
  static Key key(std::string_view instanceName) {
    return Key(std::type_index(typeid(T)), std::string(instanceName));
  }
  template <class T>
  static std::string typeName() {
    return demangle(typeid(T).name());
  }
  template <class T>
  static base::async::Task<std::shared_ptr<void>> eraseAsync(CreateAsync<T> create) {
    co_return co_await create();
  }

  static std::string demangle(const char* mangled);
  static base::async::Task<void> runCreation(base::async::Task<std::shared_ptr<void>> creation,
                                             std::shared_ptr<Pending> pending);
  static std::string describe(const std::string& typeName, const std::string& instanceName);

  void add(Key k, std::string typeName, Entry e);
  Entry* find(const Key& k);
  const Entry* find(const Key& k) const;
  // `mangledType` is demangled only for an error's text: a lookup runs thousands of times in a list's reading.
  std::shared_ptr<void> resolve(const Key& k, const char* mangledType);
  base::async::Task<std::shared_ptr<void>> resolveAsync(Key k, const char* mangledType);

  std::map<Key, Entry> entries_;
};

// Installs a locator for a scope (tests).
class ScopedServiceLocator {
 public:
  explicit ScopedServiceLocator(ServiceLocator& l) : previous_(ServiceLocator::setCurrent(&l)) {}
  ~ScopedServiceLocator() { ServiceLocator::setCurrent(previous_); }
  ScopedServiceLocator(const ScopedServiceLocator&) = delete;
  ScopedServiceLocator& operator=(const ScopedServiceLocator&) = delete;

 private:
  ServiceLocator* previous_;
};

}  // namespace ulvi::di
