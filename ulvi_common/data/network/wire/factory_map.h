#pragma once

// The REST converter's map from an answer type to the reader of that type. Each generated operation adds
// its answer type before it sends (the first registration of a type wins); the converter then reads the
// decoded body with the registered factory. Not synchronised: fill and look up on the loop; a looked-up
// factory is pure and may run on a worker.
#include <any>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "base/json/json_fwd.h"
#include "ulvi_common/data/network/wire/schema.h"

namespace ulvi::wire {

// Decoding for a type that has no factory; names the type.
class MissingFactoryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class FactoryMap {
 public:
  using Factory = std::any (*)(const Json& object);
  // The same reader over the DOM of outside text, so an answer is read without building a Json.
  using DomFactory = std::any (*)(const DomValue& object);
  struct Readers {
    Factory json = nullptr;
    DomFactory dom = nullptr;  // none: the DOM value is built into a Json for `json`
  };

  template <class T>
  void add() {
    DomFactory dom = nullptr;
    if constexpr (requires { T::wireSchema(); }) {
      dom = [](const DomValue& object) -> std::any {
        T record{};
        readDomRecord(T::wireSchema(), object, &record);
        return record;
      };
    }
    add(
        std::type_index(typeid(T)), [](const Json& object) -> std::any { return T::fromJson(object); }, dom);
  }
  // Adds unless `type` already has a factory.
  void add(std::type_index type, Factory factory, DomFactory dom = nullptr);

  bool contains(std::type_index type) const { return factories_.count(type) != 0; }
  template <class T>
  bool contains() const {
    return contains(std::type_index(typeid(T)));
  }

  // Throws MissingFactoryError.
  Factory factoryFor(std::type_index type) const;
  Readers readersFor(std::type_index type) const;

  // Reads one JSON object as T; the factory's ReadError passes through.
  template <class T>
  T decode(const Json& object) const {
    return std::any_cast<T>(factoryFor(std::type_index(typeid(T)))(object));
  }
  // Reads each element of a JSON array as T, after dropping null elements.
  template <class T>
  std::vector<T> decodeList(const Json& array) const {
    std::vector<T> out;
    for (auto& element : decodeElements(std::type_index(typeid(T)), array))
      out.push_back(std::any_cast<T>(std::move(element)));
    return out;
  }
  std::vector<std::any> decodeElements(std::type_index type, const Json& array) const;

 private:
  std::unordered_map<std::type_index, Readers> factories_;
};

}  // namespace ulvi::wire
