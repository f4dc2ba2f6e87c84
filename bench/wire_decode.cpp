// Decoding of large answers, text to records: the JSON parse and the record build measured apart, on a
// generated answer of at least 5 MB (the size of a large short-polling or alert-report answer).
#include <benchmark/benchmark.h>

#include <string>

#include "base/json/json.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/ulvicore/message.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/ulvicore/sensor.h"
#include "ulvi_common/data/network/wire/sample_json.h"
#include "tests/ulvi_common/data/rooms/short_poll_fixture.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/ulvicore/rooms/roomset.h"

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
    for (const Json& roomset : answer.at("data").at("roomsetList")) out.roomsets.push_back(ulvicore::Roomset::fromJson(roomset));
    return out;
  }
  std::string toString() const {
    std::string text;
    for (const auto& roomset : roomsets) text += roomset.toString();
    return text;
  }
};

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

BENCHMARK(parse<messagesAnswer>)->Name("messages/parse")->Unit(benchmark::kMillisecond);
BENCHMARK(build<Messages, messagesAnswer>)->Name("messages/build")->Unit(benchmark::kMillisecond);
BENCHMARK(parseAndBuild<Messages, messagesAnswer>)->Name("messages/parse+build")->Unit(benchmark::kMillisecond);
BENCHMARK(write<Messages, messagesAnswer>)->Name("messages/write")->Unit(benchmark::kMillisecond);
BENCHMARK(parse<sensorsAnswer>)->Name("sensors/parse")->Unit(benchmark::kMillisecond);
BENCHMARK(build<SensorList, sensorsAnswer>)->Name("sensors/build")->Unit(benchmark::kMillisecond);
BENCHMARK(parseAndBuild<SensorList, sensorsAnswer>)->Name("sensors/parse+build")->Unit(benchmark::kMillisecond);
BENCHMARK(parse<shortPollAnswer>)->Name("shortpoll/parse")->Unit(benchmark::kMillisecond);
BENCHMARK(build<ShortPollRoomsets, shortPollAnswer>)->Name("shortpoll/build")->Unit(benchmark::kMillisecond);
BENCHMARK(parseAndBuild<ShortPollRoomsets, shortPollAnswer>)->Name("shortpoll/parse+build")->Unit(benchmark::kMillisecond);
BENCHMARK(write<ShortPollRoomsets, shortPollAnswer>)->Name("shortpoll/write")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
