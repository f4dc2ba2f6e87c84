#include "ulvi_common/data/network/rest/custom_json_decoder.h"

#include <vector>

#include "base/json/json.h"
#include "base/json/json_dom.h"
#include "ulvi_common/data/network/wire/dom_value.h"

namespace ulvi::rest {

namespace {

using base::json::Json;
using ulvi::wire::DomValue;

bool isArray(const Json& value) { return value.is_array(); }
bool isArray(const DomValue& value) { return value.element.is_array(); }
bool isObject(const Json& value) { return value.is_object(); }
bool isObject(const DomValue& value) { return value.element.is_object(); }
bool isNull(const Json& value) { return value.is_null(); }
bool isNull(const DomValue& value) { return value.element.is_null(); }
Json asJson(const Json& value) { return value; }
Json asJson(const DomValue& value) { return base::json::buildJson(value.element); }
template <class Each>
void forEach(const Json& array, Each each) {
  for (const Json& element : array) each(element);
}
template <class Each>
void forEach(const DomValue& array, Each each) {
  // Held in a local: the result object get_array() returns dies at the end of a range-for's init.
  const simdjson::dom::array elements = array.element.get_array().value_unsafe();
  for (simdjson::dom::element element : elements) each(DomValue{element});
}
std::any readObject(const CustomJsonDecoder::Readers& readers, const Json& value) {
  return readers.readers.json(value);
}
std::any readObject(const CustomJsonDecoder::Readers& readers, const DomValue& value) {
  if (readers.readers.dom) return readers.readers.dom(value);
  return readers.readers.json(base::json::buildJson(value.element));
}

template <class V>
std::any decodeValue(const CustomJsonDecoder::Readers& readers, const V& value, const AnswerType& answer) {
  if (isArray(value)) {
    std::vector<std::any> elements;
    forEach(value, [&](const V& element) {
      if (!isNull(element)) elements.push_back(decodeValue(readers, element, answer));
    });
    if (answer.kind == AnswerKind::rawJson) {
      Json out = Json::array();
      for (auto& element : elements) out.push_back(std::any_cast<Json&&>(std::move(element)));
      return out;
    }
    if (answer.makeList) return answer.makeList(std::move(elements));
    return elements;  // a list where one record was expected: the caller's type check fails
  }
  if (answer.kind == AnswerKind::rawJson) return asJson(value);
  if (isObject(value)) {
    if (!readers.found) throw ulvi::wire::MissingFactoryError(missingFactoryText(answer.elementName));
    return readObject(readers, value);
  }
  return asJson(value);
}

}  // namespace

std::string missingFactoryText(const std::string& typeName) {
  return "Could not find factory for type " + typeName + ". Is '" + typeName + ": " + typeName +
         ".fromJsonFactory' included in the CustomJsonDecoder instance creation in bootstrapper?";
}

CustomJsonDecoder::Readers CustomJsonDecoder::readersFor(const AnswerType& answer) const {
  Readers out;
  if (answer.kind == AnswerKind::rawJson || !factories_->contains(answer.element)) return out;
  out.found = true;
  out.readers = factories_->readersFor(answer.element);
  return out;
}

std::any CustomJsonDecoder::decode(const Json& value, const AnswerType& answer) const {
  return decodeValue(readersFor(answer), value, answer);
}

std::any CustomJsonDecoder::decode(const Readers& readers, const Json& value, const AnswerType& answer) {
  return decodeValue(readers, value, answer);
}

std::any CustomJsonDecoder::decodeDom(const Readers& readers, const DomValue& value, const AnswerType& answer) {
  return decodeValue(readers, value, answer);
}

}  // namespace ulvi::rest
