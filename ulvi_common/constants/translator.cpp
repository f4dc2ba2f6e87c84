/*
 * Holds the one process-wide translator in a function-local static, built on first use, which
 * translate reads and setTranslator swaps.
 */
#include "ulvi_common/constants/translator.h"

namespace ulvi {
namespace {
Translator& slot() {
  static Translator t;
  return t;
}
}  // namespace

std::string translate(std::string_view key) {
  if (auto& t = slot()) return t(key);
  return std::string(key);
}

Translator setTranslator(Translator t) {
  auto previous = std::move(slot());
  slot() = std::move(t);
  return previous;
}

}  // namespace ulvi
