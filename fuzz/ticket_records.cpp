// The ticket readers and their date parser on any text: a read either gives a record or fails with a
// wire::ReadError (anything else escaping is a finding), and a date is absent or in range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/json/json.h"
#include "tevra/presentation/features/ticketing/models/ticket_models.h"
#include "ulvi_common/data/network/wire/read_error.h"

namespace {

using namespace tevra::presentation::features::ticketing;

void checkDate(const base::json::Json& value) {
  const auto date = parseTicketDate(value);
  if (date && (date->micros < -ulvi::wire::kMaxDateTimeMicros || date->micros > ulvi::wire::kMaxDateTimeMicros))
    std::abort();
}

template <class R>
void read(const base::json::Json& json) {
  try {
    (void)R::fromJson(json);
  } catch (const ulvi::wire::ReadError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  checkDate(base::json::Json(std::string(text)));
  const auto json = base::json::tryParseJsonLenient(text);
  if (!json) return 0;
  checkDate(*json);
  if (json->is_object()) {
    for (const auto& [key, value] : json->items()) checkDate(value);
  }
  read<Ticket>(*json);
  read<TicketDetail>(*json);
  read<TicketMessage>(*json);
  read<TicketAttachment>(*json);
  read<TicketFollower>(*json);
  read<OpenTicketRef>(*json);
  read<CreateTicketFromBtDiagnosticResult>(*json);
  read<CreateTicketFromBluetoothLogsResult>(*json);
  read<BluetoothLogAnalysis>(*json);
  return 0;
}
