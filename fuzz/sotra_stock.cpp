// The Sotra stock readers on any text: the stock client's four decoders and the stock store's answer reader
// either give their records or fail with a std::exception (anything else escaping, or a crash, is a finding);
// a line quantity read is never a fraction's garbage and a record's texts are valid UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string_view>

#include "base/json/json.h"
#include "tevra/presentation/features/admin/sotra/sensors/models/stock_models.h"
#include "ulvi_common/presentation/common/sotra/sotra_api.h"

namespace {

template <class Read>
void attempt(Read read) {
  try {
    read();
  } catch (const std::exception&) {
  }
}

void checkText(const std::string& text) {
  if (base::json::toValidUtf8(text) != text) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  attempt([&] {
    const auto r = ulvi::sotra::decodeSotraResolve(text);
    checkText(r.serial);
  });
  attempt([&] {
    const auto r = ulvi::sotra::decodeSotraSwap(text);
    for (const auto& step : r.steps) checkText(step.label);
  });
  attempt([&] {
    const auto r = ulvi::sotra::decodeSotraAdd(text);
    for (const auto& item : r.items) checkText(item.serial);
  });
  attempt([&] {
    for (const auto& order : ulvi::sotra::decodeSotraPendingOrders(text)) {
      checkText(order.summary());
      (void)order.totalQuantity();
    }
  });
  attempt([&] {
    if (const auto units = tevra::admin::sotra::parseStockRoomsetsAnswer(text))
      for (const auto& unit : *units) checkText(unit.label);
  });
  return 0;
}
