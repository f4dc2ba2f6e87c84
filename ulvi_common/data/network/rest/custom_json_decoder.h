#pragma once

#include <any>

#include "base/json/json_fwd.h"
#include "ulvi_common/data/network/rest/response.h"
#include "ulvi_common/data/network/wire/factory_map.h"

namespace ulvi::rest {

// Decodes parsed JSON into the element type of an answer through the factory map it refers to. Each
// service has one process-wide instance (SwaggerUlvicore::jsonDecoder() and the like), all over
// generatedMapping().
class CustomJsonDecoder {
 public:
  explicit CustomJsonDecoder(const ulvi::wire::FactoryMap& factories) : factories_(&factories) {}

  // In this order: an array drops its null elements and decodes each other element (the answer's list is
  // built by answer.makeList, or a Json array for raw JSON); raw JSON stays as it is; an object is read by
  // the reader registered for answer.element, and a type without one raises ulvi::wire::MissingFactoryError
  // "Could not find factory for type T. Is 'T: T.fromJsonFactory' included in the CustomJsonDecoder
  // instance creation in bootstrapper?"; any other value (text, number, boolean, null) is returned as Json.
  std::any decode(const base::json::Json& value, const AnswerType& answer) const;

  // The same in two steps, so that the second may run on a worker: the readers of the answer's element type
  // are looked up first (on the loop: the map is filled there), then decode reads a Json or the DOM of the
  // answer's text with them and touches nothing else.
  struct Readers {
    bool found = false;
    ulvi::wire::FactoryMap::Readers readers;
  };
  Readers readersFor(const AnswerType& answer) const;
  static std::any decode(const Readers& readers, const base::json::Json& value, const AnswerType& answer);
  static std::any decodeDom(const Readers& readers, const ulvi::wire::DomValue& value, const AnswerType& answer);

  const ulvi::wire::FactoryMap& factories() const { return *factories_; }

 private:
  const ulvi::wire::FactoryMap* factories_;
};

// The text raised for a type without a reader.
std::string missingFactoryText(const std::string& typeName);

}  // namespace ulvi::rest
