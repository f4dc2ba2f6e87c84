#include "ulvi_common/core/extensions/date_time_helper.h"

#include <chrono>

#include "base/i18n/date_format.h"

namespace ulvi {
namespace {

// A local value's micros count from the local wall-clock epoch; read as UTC they are the same number.
// Only milliseconds are kept.
std::chrono::system_clock::time_point asUtcInstant(const wire::DateTime& time) {
  std::int64_t millis = time.micros / 1000;
  if (time.micros % 1000 < 0) --millis;  // floor, for times before 1970
  return std::chrono::system_clock::time_point(std::chrono::milliseconds(millis));
}

}  // namespace

std::string DateTimeHelper::formatUtcToLocal(const wire::DateTime& time, std::string_view pattern,
                                             std::string_view locale, std::string_view timeZone) {
  return base::i18n::formatDate(asUtcInstant(time), pattern, locale, timeZone);
}

std::string DateTimeHelper::formatUtcToLocalVeryShort(const wire::DateTime& time) {
  return formatUtcToLocal(time, "yyyy-MM-dd HH:mm:ss");
}
std::string DateTimeHelper::formatUtcToLocalShort(const wire::DateTime& time) {
  return formatUtcToLocal(time, "dd.MM.yyyy HH:mm:ss");
}
std::string DateTimeHelper::formatUtcToLocalTimeOnly(const wire::DateTime& time) {
  return formatUtcToLocal(time, "HH:mm:ss");
}
std::string DateTimeHelper::formatUtcToLocalDateOnly(const wire::DateTime& time) {
  return formatUtcToLocal(time, "dd.MM.yyyy");
}
std::string DateTimeHelper::formatUtcToLocalWithLocale(const wire::DateTime& time, std::string_view locale) {
  return formatUtcToLocal(time, "dd/MM/yyyy", locale);
}

}  // namespace ulvi
