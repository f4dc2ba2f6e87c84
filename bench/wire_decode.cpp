// Decoding of large answers, text to records: the JSON parse and the record build measured apart, on a
// generated answer of at least 5 MB (the size of a large short-polling or alert-report answer).
#include <benchmark/benchmark.h>

#include <string>

#include "base/json/json.h"
#include "tests/ulvi_common/data/openapi_rooms/short_poll_fixture.h"
#include "tests/ulvi_common/data/reports/ng_alerts_fixture.h"
#include "tests/ulvi_common/data/rooms/short_poll_fixture.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/openapi/rooms/roomset.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/ulvicore/message.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/ulvicore/reports/ng_alert.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/ulvicore/rooms/roomset.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/ulvicore/sensor.h"
#include "ulvi_common/data/network/wire/sample_json.h"

namespace {

using base::json::Json;
using SensorList = ulvicore::Envelope<std::vector<ulvicore::Sensor>>;

constexpr std::size_t kMinSize = 5u << 20;

// An array of varied full samples of a record, wrapped the way the server answers.
template <class Wrap>
std::string answerOf(const ulvi::wire::Schema& element, Wrap wrap) {
  Json items = Json::array();
  std::size_t size = 0;
  for (std::uint64_t i = 0; size < kMinSize; ++i) {
    Json item = ulvi::wire::sampleJson(element, i);
    size += item.dump().size();
    items.push_back(std::move(item));
  }
  return wrap(std::move(items)).dump();
}

const std::string& messagesAnswer() {
  static const std::string text = answerOf(ulvicore::MessageDto::wireSchema(), [](Json items) {
    return Json{{"data", {{"Messages", std::move(items)}}}, {"status", 200}};
  });
  return text;
}

const std::string& sensorsAnswer() {
  static const std::string text = answerOf(ulvicore::Sensor::wireSchema(), [](Json items) {
    return Json{{"data", std::move(items)}, {"status", 200}};
  });
  return text;
}

// A realistic fleet short-poll answer: about 2,000 rooms with settings, schedules, stays and alerts.
const std::string& shortPollAnswer() {
  static const std::string text = tevra::test::largeShortPollAnswer(2000).dump();
  return text;
}

// The short-poll answer has no envelope record: the fleet syncer reads data.roomsetList roomset by roomset.
struct ShortPollRoomsets {
  std::vector<ulvicore::Roomset> roomsets;
  static ShortPollRoomsets fromJson(const Json& answer) {
    ShortPollRoomsets out;
    for (const Json& roomset : answer.at("data").at("roomsetList"))
      out.roomsets.push_back(ulvicore::Roomset::fromJson(roomset));
    return out;
  }
  std::string toString() const {
    std::string text;
    for (const auto& roomset : roomsets) text += roomset.toString();
    return text;
  }
};

// The open API's fleet short-poll answer, also about 2,000 rooms. Its syncer repairs each roomset's time
// ranges before reading it; the repair works on its own copy of a roomset, so reading from a held answer
// pays for a copy that reading from a freshly parsed one (moved in, roomset by roomset) does not.
const std::string& openApiShortPollAnswer() {
  static const std::string text = tevra::test::openapi_rooms::largeShortPollAnswer(2000).dump();
  return text;
}

struct OpenApiShortPollRoomsets {
  std::vector<openapi::PutRoomsetCreateRequest> roomsets;
  static OpenApiShortPollRoomsets fromJson(const Json& answer) {
    OpenApiShortPollRoomsets out;
    for (const Json& roomset : answer.at("data").at("roomsetList"))
      out.roomsets.push_back(openapi::PutRoomsetCreateRequest::fromJsonWithTimeRangeRepair(roomset));
    return out;
  }
  static OpenApiShortPollRoomsets fromJson(Json&& answer) {
    OpenApiShortPollRoomsets out;
    for (Json& roomset : answer.at("data").at("roomsetList"))
      out.roomsets.push_back(openapi::PutRoomsetCreateRequest::fromJsonWithTimeRangeRepair(std::move(roomset)));
    return out;
  }
  std::string toString() const {
    std::string text;
    for (const auto& roomset : roomsets) text += roomset.toString();
    return text;
  }
};

// The core alert report answer (decoded on a worker by the alert syncer): the 200-row page grown to 5 MB.
const std::string& ngAlertsAnswer() {
  static const std::string text = [] {
    std::size_t rows = 200;
    std::string dumped = tevra::test::ngAlertsAnswer(rows).dump();
    while (dumped.size() < kMinSize) dumped = tevra::test::ngAlertsAnswer(rows *= 2).dump();
    return dumped;
  }();
  return text;
}

template <const std::string& (*Text)()>
void parse(benchmark::State& state) {
  const std::string& text = Text();
  for (auto _ : state) benchmark::DoNotOptimize(Json::parse(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

template <class Answer, const std::string& (*Text)()>
void build(benchmark::State& state) {
  const std::string& text = Text();
  const Json json = Json::parse(text);
  for (auto _ : state) benchmark::DoNotOptimize(Answer::fromJson(json));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

template <class Answer, const std::string& (*Text)()>
void parseAndBuild(benchmark::State& state) {
  const std::string& text = Text();
  for (auto _ : state) benchmark::DoNotOptimize(Answer::fromJson(Json::parse(text)));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

template <class Answer, const std::string& (*Text)()>
void write(benchmark::State& state) {
  const std::string& text = Text();
  const Answer answer = Answer::fromJson(Json::parse(text));
  for (auto _ : state) benchmark::DoNotOptimize(answer.toString());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

using Messages = ulvicore::ULVIResponseGetMessagesResponse;
using NgAlerts = ulvicore::ULVIResponseNgAlertsResponse;

BENCHMARK(parse<messagesAnswer>)->Name("messages/parse")->Unit(benchmark::kMillisecond);
BENCHMARK(build<Messages, messagesAnswer>)->Name("messages/build")->Unit(benchmark::kMillisecond);
BENCHMARK(parseAndBuild<Messages, messagesAnswer>)->Name("messages/parse+build")->Unit(benchmark::kMillisecond);
BENCHMARK(write<Messages, messagesAnswer>)->Name("messages/write")->Unit(benchmark::kMillisecond);
BENCHMARK(parse<sensorsAnswer>)->Name("sensors/parse")->Unit(benchmark::kMillisecond);
BENCHMARK(build<SensorList, sensorsAnswer>)->Name("sensors/build")->Unit(benchmark::kMillisecond);
BENCHMARK(parseAndBuild<SensorList, sensorsAnswer>)->Name("sensors/parse+build")->Unit(benchmark::kMillisecond);
BENCHMARK(parse<shortPollAnswer>)->Name("shortpoll/parse")->Unit(benchmark::kMillisecond);
BENCHMARK(build<ShortPollRoomsets, shortPollAnswer>)->Name("shortpoll/build")->Unit(benchmark::kMillisecond);
BENCHMARK(parseAndBuild<ShortPollRoomsets, shortPollAnswer>)
    ->Name("shortpoll/parse+build")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(write<ShortPollRoomsets, shortPollAnswer>)->Name("shortpoll/write")->Unit(benchmark::kMillisecond);
BENCHMARK(parse<openApiShortPollAnswer>)->Name("openapi-shortpoll/parse")->Unit(benchmark::kMillisecond);
BENCHMARK(build<OpenApiShortPollRoomsets, openApiShortPollAnswer>)
    ->Name("openapi-shortpoll/repair+build")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(parseAndBuild<OpenApiShortPollRoomsets, openApiShortPollAnswer>)
    ->Name("openapi-shortpoll/parse+repair+build")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(write<OpenApiShortPollRoomsets, openApiShortPollAnswer>)
    ->Name("openapi-shortpoll/write")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(parse<ngAlertsAnswer>)->Name("ngalerts/parse")->Unit(benchmark::kMillisecond);
BENCHMARK(build<NgAlerts, ngAlertsAnswer>)->Name("ngalerts/build")->Unit(benchmark::kMillisecond);
BENCHMARK(parseAndBuild<NgAlerts, ngAlertsAnswer>)->Name("ngalerts/parse+build")->Unit(benchmark::kMillisecond);
BENCHMARK(write<NgAlerts, ngAlertsAnswer>)->Name("ngalerts/write")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
