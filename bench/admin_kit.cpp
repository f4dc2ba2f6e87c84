// The administration kit's searches, as a keystroke runs them on the UI loop: the phone field's country search
// over every row and its 21 names, and the time-zone picker's order and filter over the whole zone list.
#include <benchmark/benchmark.h>

#include <string>

#include "base/i18n/local_time.h"
#include "tevra/presentation/features/admin/care_units/model/timezone_order.h"
#include "tevra/presentation/features/admin/notifications/component/phone_number_field/model/countries.h"

namespace {

using namespace tevra::admin;

void BM_CountrySearchKeystroke(benchmark::State& state) {
  const auto& rows = notifications::countries();
  (void)notifications::stringSearch(rows, "warm");  // the names are normalised once, at the first search
  for (auto _ : state) benchmark::DoNotOptimize(notifications::stringSearch(rows, "réu"));
}
BENCHMARK(BM_CountrySearchKeystroke);

void BM_TimeZoneOrderAndFilter(benchmark::State& state) {
  const auto& zones = base::i18n::timeZoneIds();
  for (auto _ : state)
    benchmark::DoNotOptimize(care_units::filterTimeZones(zones, "Europe/Paris", "Europe/Brussels", "eur"));
}
BENCHMARK(BM_TimeZoneOrderAndFilter);

}  // namespace

BENCHMARK_MAIN();
