#pragma once

// The answer kinds of an operation, as tags for RestClient::call. Each gives the body type of its
// Response, the AnswerType handed down the chain, and registers its reader in generatedMapping (record and
// list answers only) before the request is built.
//   answer::Record<T>  Response<T>                  T::fromJson of the JSON object
//   answer::ListOf<T>  Response<std::vector<T>>     a JSON array of T objects, nulls dropped
//   answer::RawJson    Response<base::json::Json>   the parsed value (include base/json/json.h to use it)
//   answer::Text       Response<std::string>        the raw text
//   answer::DateTime   Response<ulvi::wire::DateTime>
//   answer::None       Response<std::monostate>     status and text only, body never set
#include <any>
#include <string>
#include <typeindex>
#include <variant>
#include <vector>

#include "base/json/json_fwd.h"
#include "ulvi_common/data/network/rest/generated_mapping.h"
#include "ulvi_common/data/network/rest/response.h"
#include "ulvi_common/data/network/wire/date_time.h"

namespace ulvi::rest {

namespace detail {
std::string demangledName(const std::type_info& type);
template <class T>
std::string answerTypeName() {
  if constexpr (requires { T::wireSchema().name(); }) {
    return T::wireSchema().name();
  } else {
    return demangledName(typeid(T));
  }
}
}  // namespace detail

namespace answer {

template <class T>
struct Record {
  using Type = T;
  static void registerReader() { generatedMapping().template add<T>(); }
  static AnswerType answerType() {
    return AnswerType{AnswerKind::record, std::type_index(typeid(T)), detail::answerTypeName<T>(), nullptr};
  }
};

template <class T>
struct ListOf {
  using Type = std::vector<T>;
  static void registerReader() { generatedMapping().template add<T>(); }
  static std::any makeList(std::vector<std::any>&& elements) {
    std::vector<T> out;
    out.reserve(elements.size());
    for (auto& element : elements) {
      T* item = std::any_cast<T>(&element);
      if (!item) throw RestTypeError("a list element is not a " + detail::answerTypeName<T>());
      out.push_back(std::move(*item));
    }
    return out;
  }
  static AnswerType answerType() {
    return AnswerType{AnswerKind::list, std::type_index(typeid(T)), detail::answerTypeName<T>(), &makeList};
  }
};

struct RawJson {
  using Type = base::json::Json;
  static void registerReader() {}
  static AnswerType answerType() { return AnswerType::rawJson(); }
};

struct Text {
  using Type = std::string;
  static void registerReader() {}
  static AnswerType answerType() { return AnswerType::text(); }
};

struct DateTime {
  using Type = ulvi::wire::DateTime;
  static void registerReader() {}
  static AnswerType answerType() { return AnswerType::dateTime(); }
};

struct None {
  using Type = std::monostate;
  static void registerReader() {}
  static AnswerType answerType() { return AnswerType::none(); }
};

}  // namespace answer

// The typed response of a chain's answer; RestTypeError when the decoded body is not a T.
template <class T>
Response<T> typedResponse(DynamicResponse raw) {
  Response<T> out;
  out.http = std::move(raw.http);
  out.bodyString = std::move(raw.bodyString);
  out.error = std::move(raw.error);
  if constexpr (!std::is_same_v<T, std::monostate>) {
    if (raw.body) {
      T* value = std::any_cast<T>(&*raw.body);
      if (!value) throw RestTypeError("the answer is not a " + detail::answerTypeName<T>());
      out.body = std::move(*value);
    }
  }
  return out;
}

}  // namespace ulvi::rest
