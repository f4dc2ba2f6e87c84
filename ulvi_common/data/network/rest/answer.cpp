#include "ulvi_common/data/network/rest/answer.h"

#include "base/json/json.h"

namespace ulvi::rest {

namespace detail {
std::string demangledName(const std::type_info& type) { return ulvi::wire::detail::typeName(type.name()); }
}  // namespace detail

AnswerType AnswerType::text() {
  return AnswerType{AnswerKind::text, std::type_index(typeid(std::string)), "String", nullptr};
}

AnswerType AnswerType::dateTime() {
  return AnswerType{AnswerKind::dateTime, std::type_index(typeid(ulvi::wire::DateTime)), "DateTime", nullptr};
}

AnswerType AnswerType::rawJson() {
  return AnswerType{AnswerKind::rawJson, std::type_index(typeid(base::json::Json)), "dynamic", nullptr};
}

}  // namespace ulvi::rest
