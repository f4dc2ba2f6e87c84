/*
 * Stores, for each C++ type, the function pointers that read it, and finds them again at decode
 * time. Every lookup goes through readersFor, so a missing type fails alike for one object and for
 * a list.
 */
#include "ulvi_common/data/network/wire/factory_map.h"

#include "base/json/json.h"
#include "ulvi_common/data/network/wire/read_error.h"

namespace ulvi::wire {

void FactoryMap::add(std::type_index type, Factory factory, DomFactory dom) {
  factories_.emplace(type, Readers{factory, dom});
}

FactoryMap::Factory FactoryMap::factoryFor(std::type_index type) const { return readersFor(type).json; }

FactoryMap::Readers FactoryMap::readersFor(std::type_index type) const {
  auto it = factories_.find(type);
  if (it == factories_.end()) {
    const std::string name = detail::typeName(type.name());
    throw MissingFactoryError("no reader registered for " + name + ": add " + name + "::fromJson (fromJsonFactory)");
  }
  return it->second;
}

std::vector<std::any> FactoryMap::decodeElements(std::type_index type, const Json& array) const {
  // Looked up before the array check, so an unregistered type is reported even for an empty array.
  const Factory factory = factoryFor(type);
  if (!array.is_array()) throw ReadError(std::string("expected an array, got ") + array.type_name());
  std::vector<std::any> out;
  out.reserve(array.size());
  for (const Json& element : array) {
    // Indexes can shift: [null, a] returns a at 0.
    if (!element.is_null()) out.push_back(factory(element));
  }
  return out;
}

}  // namespace ulvi::wire
