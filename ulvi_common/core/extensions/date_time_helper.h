#pragma once

#include <string>
#include <string_view>

#include "ulvi_common/data/network/wire/date_time.h"

namespace ulvi {

// Server times shown on the local clock in the program's fixed numeric patterns. A time that arrived
// without a zone marker is still read as UTC: servers only send UTC.
class DateTimeHelper {
 public:
  // Formats `time` in the machine's zone with an ICU pattern, in `locale` (empty: ICU's default). `timeZone`, an
  // id the caller resolved once (base::i18n::localTimeZoneId), spares a look-up of the machine's zone per call.
  static std::string formatUtcToLocal(const wire::DateTime& time, std::string_view pattern,
                                      std::string_view locale = "", std::string_view timeZone = "");
  static std::string formatUtcToLocalVeryShort(const wire::DateTime& time);  // yyyy-MM-dd HH:mm:ss
  static std::string formatUtcToLocalShort(const wire::DateTime& time);      // dd.MM.yyyy HH:mm:ss
  static std::string formatUtcToLocalTimeOnly(const wire::DateTime& time);   // HH:mm:ss
  static std::string formatUtcToLocalDateOnly(const wire::DateTime& time);   // dd.MM.yyyy
  static std::string formatUtcToLocalWithLocale(const wire::DateTime& time, std::string_view locale);  // dd/MM/yyyy
};

}  // namespace ulvi
