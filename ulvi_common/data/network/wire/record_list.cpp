/*
 * Follows a key path through JSON text to an array and passes its elements to a callback one by
 * one, from the simdjson DOM if the parser has one, otherwise from a Json. Each call gets exactly
 * one non-null pointer, the pair that readListElement takes.
 */
#include "ulvi_common/data/network/wire/record_list.h"

#include "base/json/json.h"
#include "base/json/json_dom.h"
#include "ulvi_common/data/network/wire/dom_value.h"
#include "ulvi_common/data/network/wire/read_error.h"

namespace ulvi::wire::detail {

namespace {

std::string joined(const std::string& at, std::string_view key) {
  return at.empty() ? std::string(key) : at + "." + std::string(key);
}

}  // namespace

void readListElements(std::string_view text, std::initializer_list<std::string_view> path,
                      const std::function<void(const DomValue* dom, const Json* json, const std::string& at)>& each) {
  const base::json::ParsedJson parsed(text);
  std::string at;
  if (parsed.hasDom()) {
    simdjson::dom::element value = parsed.dom();
    for (std::string_view key : path) {
      simdjson::dom::object object;
      if (value.get(object))
        throw ReadError({}, at, std::string("expected an object, got ") + base::json::typeName(value));
      // A missing or null key ends the walk without a callback or an error; a wrong type throws.
      // With path data, Messages, {"data":null} yields nothing, but {"data":[]} throws at "data".
      if (object[key].get(value) || value.is_null()) return;
      at = joined(at, key);
    }
    simdjson::dom::array elements;
    if (value.get(elements))
      throw ReadError({}, at, std::string("expected an array, got ") + base::json::typeName(value));
    std::size_t i = 0;
    for (simdjson::dom::element element : elements) {
      // Lives for one callback only, so the pointer must not be kept.
      const DomValue dom{element};
      each(&dom, nullptr, at + "[" + std::to_string(i++) + "]");
    }
    return;
  }
  // The same walk and the same rules over a Json.
  const Json* value = &parsed.json();
  for (std::string_view key : path) {
    if (!value->is_object()) throw ReadError({}, at, std::string("expected an object, got ") + value->type_name());
    const auto it = value->find(std::string(key));
    if (it == value->end() || it->is_null()) return;
    value = &*it;
    at = joined(at, key);
  }
  if (!value->is_array()) throw ReadError({}, at, std::string("expected an array, got ") + value->type_name());
  for (std::size_t i = 0; i < value->size(); ++i) each(nullptr, &(*value)[i], at + "[" + std::to_string(i) + "]");
}

void readListElement(const Schema& schema, const DomValue* dom, const Json* json, void* record) {
  // Null elements do reach the callback; they are rejected only here. One of the two pointers must
  // be set, and dom takes precedence.
  if (dom ? dom->element.is_null() : json->is_null()) throw ReadError("null element");
  if (dom) {
    readDomFields(schema, *dom, record);
  } else {
    readFields(schema, *json, record);
  }
}

}  // namespace ulvi::wire::detail
