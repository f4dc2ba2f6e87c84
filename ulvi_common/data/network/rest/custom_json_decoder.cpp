#include "ulvi_common/data/network/rest/custom_json_decoder.h"

#include <vector>

#include "base/json/json.h"

namespace ulvi::rest {

std::string missingFactoryText(const std::string& typeName) {
  return "Could not find factory for type " + typeName + ". Is '" + typeName + ": " + typeName +
         ".fromJsonFactory' included in the CustomJsonDecoder instance creation in bootstrapper?";
}

std::any CustomJsonDecoder::decode(const base::json::Json& value, const AnswerType& answer) const {
  if (value.is_array()) {
    std::vector<std::any> elements;
    elements.reserve(value.size());
    for (const base::json::Json& element : value) {
      if (!element.is_null()) elements.push_back(decode(element, answer));
    }
    if (answer.kind == AnswerKind::rawJson) {
      base::json::Json out = base::json::Json::array();
      for (auto& element : elements) out.push_back(std::any_cast<base::json::Json&&>(std::move(element)));
      return out;
    }
    if (answer.makeList) return answer.makeList(std::move(elements));
    return elements;  // a list where one record was expected: the caller's type check fails
  }
  if (answer.kind == AnswerKind::rawJson) return value;
  if (value.is_object()) {
    if (!factories_->contains(answer.element))
      throw ulvi::wire::MissingFactoryError(missingFactoryText(answer.elementName));
    return factories_->factoryFor(answer.element)(value);
  }
  return value;
}

}  // namespace ulvi::rest
