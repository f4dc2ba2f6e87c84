// Decoding of large answers, text to records, on generated answers of at least 5 MB (the size of a large
// short-polling or alert-report answer) and on one 300-row alert report page. For each input: simdjson's parse
// alone, nlohmann's parse alone, and the full decode (simdjson parse + records read from its DOM), in MB/s; the
// full decode's counter "of_simdjson" is simdjson's parse time of the same bytes, measured in the same run, over
// the decode's, and the run ends with a summary of those shares beside their target. Plus one object of 10,000
// and of 100,000 keys, to show that free values are built in linear time, and the alert syncer's own page path
// (the worker's decode and the rows made alerts on the loop), also as a share of simdjson's parse. Each decode's
// summary also gives the floor of a reader of each of simdjson's APIs: every value read, no records built; and the
// alert page read by a reader written by hand for its row, the floor of a reader generated per record.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <iterator>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

#include "base/json/json.h"
#include "base/json/json_dom.h"
#include "tests/ulvi_common/data/network/apis/ulvi_api/records/openapi/rooms/short_poll_fixture.h"
#include "tests/ulvi_common/data/network/apis/ulvi_api/records/ulvicore/reports/ng_alerts_fixture.h"
#include "tests/ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/short_poll_fixture.h"
#include "ulvi_common/api/syncer/sp/alert/ulvicore_alert.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/rooms/roomset.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/message.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/reports/ng_alert.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/roomset.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/sensor.h"
#include "ulvi_common/data/network/wire/date_time.h"
#include "ulvi_common/data/network/wire/dom_value.h"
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
  static ShortPollRoomsets fromText(std::string_view text) {
    const base::json::ParsedJson parsed(text);
    ShortPollRoomsets out;
    simdjson::dom::array list;
    if (parsed.dom()["data"]["roomsetList"].get(list)) throw std::runtime_error("no roomset list");
    for (simdjson::dom::element roomset : list) {
      ulvicore::Roomset record{};
      ulvi::wire::readDomRecord(ulvicore::Roomset::wireSchema(), ulvi::wire::DomValue{roomset}, &record);
      out.roomsets.push_back(std::move(record));
    }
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
  // Read from the DOM: a roomset is built into a Json and repaired only when one of its ranges needs it.
  static OpenApiShortPollRoomsets fromText(std::string_view text) {
    const base::json::ParsedJson parsed(text);
    OpenApiShortPollRoomsets out;
    simdjson::dom::array list;
    if (parsed.dom()["data"]["roomsetList"].get(list)) throw std::runtime_error("no roomset list");
    out.roomsets.reserve(list.size());
    for (simdjson::dom::element roomset : list)
      out.roomsets.push_back(
          openapi::PutRoomsetCreateRequest::fromDomWithTimeRangeRepair(ulvi::wire::DomValue{roomset}));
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

// One page of the core alert report as the alert syncer's full fetch asks for it (300 rows): the text its
// background worker turns into the JSON map the page loop reads.
const std::string& ngAlertsPage300() {
  static const std::string text = tevra::test::ngAlertsAnswer(300).dump();
  return text;
}

// The floor of any reader that reads every value, as records do (each text copied into a std::string, each
// number and boolean read), by simdjson's two APIs on the same bytes: the DOM's parse and a walk of it, and
// On-Demand reading the values in document order (no tape). A record reader on either does this and more.
std::size_t walkSink = 0;

void walkDom(simdjson::dom::element e) {
  using Type = simdjson::dom::element_type;
  switch (e.type()) {
    case Type::OBJECT: {
      const simdjson::dom::object object = e.get_object().value_unsafe();
      for (auto [key, value] : object) {
        walkSink += key.size();
        walkDom(value);
      }
      break;
    }
    case Type::ARRAY: {
      const simdjson::dom::array array = e.get_array().value_unsafe();
      for (simdjson::dom::element value : array) walkDom(value);
      break;
    }
    case Type::STRING:
      walkSink += std::string(e.get_string().value_unsafe()).size();
      break;
    case Type::INT64:
      walkSink += static_cast<std::size_t>(e.get_int64().value_unsafe());
      break;
    case Type::UINT64:
      walkSink += static_cast<std::size_t>(e.get_uint64().value_unsafe());
      break;
    case Type::DOUBLE:
      walkSink += static_cast<std::size_t>(e.get_double().value_unsafe());
      break;
    case Type::BOOL:
      walkSink += e.get_bool().value_unsafe();
      break;
    case Type::NULL_VALUE:
      break;
  }
}

// Throws simdjson_error: the inputs are valid, so an error is a fault of the walk.
void walkOnDemand(simdjson::ondemand::value v) {
  using Type = simdjson::ondemand::json_type;
  switch (v.type().value()) {
    case Type::object:
      for (auto field : v.get_object()) {
        // A reader compares a key's raw bytes with its table's (unescaping only a key with a backslash): the
        // key's length stands for that comparison, which copying it unescaped would overstate.
        const char* key = field.key().value().raw();
        const char* end = key;
        while (*end != '"') ++end;
        walkSink += static_cast<std::size_t>(end - key);
        walkOnDemand(field.value());
      }
      break;
    case Type::array:
      for (auto element : v.get_array()) walkOnDemand(element.value());
      break;
    case Type::string:
      walkSink += std::string(v.get_string().value()).size();
      break;
    case Type::number:
      switch (v.get_number_type().value()) {
        case simdjson::ondemand::number_type::signed_integer:
          walkSink += static_cast<std::size_t>(v.get_int64().value());
          break;
        case simdjson::ondemand::number_type::unsigned_integer:
          walkSink += static_cast<std::size_t>(v.get_uint64().value());
          break;
        default:
          walkSink += static_cast<std::size_t>(v.get_double().value());
          break;
      }
      break;
    case Type::boolean:
      walkSink += v.get_bool().value();
      break;
    case Type::null:
      break;
  }
}

struct WalkSeconds {
  double dom;
  double onDemand;
};

WalkSeconds walkSeconds(const std::string& text) {
  using Clock = std::chrono::steady_clock;
  constexpr int kRuns = 10;
  simdjson::dom::parser dom;
  simdjson::ondemand::parser onDemand;
  const simdjson::padded_string padded(text);  // On-Demand reads the text in place: padded once, outside the timing
  const auto domRun = [&] { walkDom(dom.parse(padded).value()); };
  const auto onDemandRun = [&] {
    auto document = onDemand.iterate(padded);
    walkOnDemand(document.get_value().value());
  };
  const auto timed = [&](auto run) {
    run();  // warm: buffers allocated
    const auto start = Clock::now();
    for (int i = 0; i < kRuns; ++i) run();
    return std::chrono::duration<double>(Clock::now() - start).count() / kRuns;
  };
  WalkSeconds out{timed(domRun), timed(onDemandRun)};
  benchmark::DoNotOptimize(walkSink);
  return out;
}

// Each decode's share of simdjson's parse, by input, for the summary at the end of the run.
struct Share {
  double share;
  double decodeMs;
  double simdjsonMs;
  std::size_t bytes;
  WalkSeconds walk;
};
std::map<std::string, Share>& shares() {
  static std::map<std::string, Share> byInput;
  return byInput;
}

double simdjsonSeconds(const std::string& text) {
  simdjson::dom::parser parser;
  simdjson::dom::element root;
  if (parser.parse(text).get(root)) return 0;  // warm: buffers allocated
  const auto start = std::chrono::steady_clock::now();
  constexpr int kRuns = 10;
  for (int i = 0; i < kRuns; ++i) {
    const auto error = parser.parse(text).get(root);
    benchmark::DoNotOptimize(error);
    benchmark::DoNotOptimize(root);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kRuns;
}

template <const std::string& (*Text)()>
void simdjsonParse(benchmark::State& state) {
  const std::string& text = Text();
  simdjson::dom::parser parser;
  for (auto _ : state) {
    simdjson::dom::element root;
    benchmark::DoNotOptimize(parser.parse(text).get(root));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

template <const std::string& (*Text)()>
void nlohmannParse(benchmark::State& state) {
  const std::string& text = Text();
  for (auto _ : state) benchmark::DoNotOptimize(Json::parse(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

struct SyncerPage;

// The project's full decode: what the REST converter does with an answer's text. The records' destruction is
// timed apart ("free_ms"): simdjson's parse, which it is compared with, destroys nothing (its document is
// reused), and the program frees decoded records later, when newer ones replace them.
template <class Answer, const std::string& (*Text)()>
void decode(benchmark::State& state, const char* name) {
  using Clock = std::chrono::steady_clock;
  const std::string& text = Text();
  Clock::duration decoding{};
  Clock::duration freeing{};
  std::int64_t runs = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    std::optional<Answer> answer(Answer::fromText(text));
    benchmark::DoNotOptimize(answer);
    const auto decoded = Clock::now();
    answer.reset();
    freeing += Clock::now() - decoded;
    decoding += decoded - start;
    ++runs;
  }
  const double seconds = std::chrono::duration<double>(decoding).count() / runs;
  const double simdjson = simdjsonSeconds(text);
  const double share = simdjson / seconds;
  state.counters["of_simdjson"] = share;
  state.counters["decode_ms"] = seconds * 1e3;
  state.counters["free_ms"] = std::chrono::duration<double>(freeing).count() * 1e3 / runs;
  if constexpr (std::is_same_v<Answer, SyncerPage>)
    state.counters["loop_ms"] = std::chrono::duration<double>(Answer::onLoop).count() * 1e3 / Answer::pages;
  const WalkSeconds walk = walkSeconds(text);
  state.counters["dom_walk_ms"] = walk.dom * 1e3;
  state.counters["ondemand_walk_ms"] = walk.onDemand * 1e3;
  shares()[name] = Share{share, seconds * 1e3, simdjson * 1e3, text.size(), walk};
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// The alert syncer's full fetch, one page as the program runs it: the worker's decode of the answer's text into
// alert rows, then on the loop each row made an alert with the server's base URL (the merge, timed in
// bench/alert_merge, aside).
struct SyncerPage {
  std::vector<std::shared_ptr<ulvi::syncer::UlviCoreAlert>> alerts;
  // The loop's part of every page so far (the cells), for the "loop_ms" counter.
  static inline std::chrono::steady_clock::duration onLoop{};
  static inline std::int64_t pages = 0;
  static SyncerPage fromText(std::string_view text) {
    SyncerPage out;
    auto page = ulvi::syncer::decodeUlviCoreReportPage(text);
    if (!page) throw std::runtime_error("no page");
    const auto start = std::chrono::steady_clock::now();
    out.alerts.reserve(page->rows.size());
    for (auto& row : page->rows)
      out.alerts.push_back(ulvi::syncer::UlviCoreAlert::fromRow(std::move(*row.row), "https://core.test"));
    onLoop += std::chrono::steady_clock::now() - start;
    ++pages;
    return out;
  }
  static SyncerPage fromJson(const Json&) { return {}; }
  std::string toString() const { return {}; }
};

// The alert page's rows read by a reader written for NgAlertItem alone, as a reader generated per record would
// be: its keys in a table of its own, each member written in a switch, no field table and no calls through it.
// With `kKeepTexts` false it reads every text but keeps none, which is what a record whose texts point into the
// answer's bytes would cost. Floors for the record engine's figure, not the program's.
template <bool kKeepTexts>
struct ByHandPage {
  std::vector<ulvicore::NgAlertItem> alerts;
  static constexpr std::string_view kKeys[] = {"id",
                                               "date",
                                               "type",
                                               "room",
                                               "roomset",
                                               "roomOID",
                                               "externalID",
                                               "organizationLabel",
                                               "validation",
                                               "r",
                                               "moderation",
                                               "t",
                                               "n",
                                               "moderationCode",
                                               "moderationCodeStr",
                                               "moderationResult",
                                               "moderationUser",
                                               "hasVideo",
                                               "fallInVideo",
                                               "requalifyAsFall",
                                               "algoVersion",
                                               "vorpenVersion",
                                               "tags",
                                               "sensor",
                                               "s3MP4",
                                               "s3TI",
                                               "roomsetOID",
                                               "alertTriggerImageOID",
                                               "detection",
                                               "videoAvailable",
                                               "isTest",
                                               "moderationDate",
                                               "handledDate",
                                               "fallId",
                                               "coveringAlertId",
                                               "groupKey",
                                               "clientHiddenAt",
                                               "clientHiddenBy"};
  static int keyIndex(std::string_view key, int hint) {
    constexpr int n = static_cast<int>(std::size(kKeys));
    if (hint < n && kKeys[hint] == key) return hint;
    for (int i = 0; i < n; ++i)
      if (kKeys[i] == key) return i;
    return -1;
  }
  static std::string_view textOf(simdjson::dom::element v) {
    std::string_view t;
    if (v.get(t)) throw std::runtime_error("expected a string");
    return t;
  }
  static void text(simdjson::dom::element v, std::optional<std::string>& out) {
    const std::string_view t = textOf(v);
    if constexpr (kKeepTexts) {
      out.emplace(t);
    } else {
      benchmark::DoNotOptimize(t);
    }
  }
  static void date(simdjson::dom::element v, std::optional<ulvi::wire::DateTime>& out) {
    out = ulvi::wire::parseDateTime(textOf(v));
  }
  static void flag(simdjson::dom::element v, std::optional<bool>& out) {
    bool b = false;
    if (v.get(b)) throw std::runtime_error("expected a boolean");
    out = b;
  }
  static void read(int i, simdjson::dom::element v, ulvicore::NgAlertItem& a) {
    switch (i) {
      case 0:
        return text(v, a.id);
      case 1:
        return date(v, a.date);
      case 2: {
        std::int64_t x = 0;
        if (v.get(x)) throw std::runtime_error("expected an integer");
        a.type = x;
        return;
      }
      case 3:
        return text(v, a.room);
      case 4:
        return text(v, a.roomset);
      case 5:
        return text(v, a.roomOID);
      case 6:
        return text(v, a.externalID);
      case 7:
        return text(v, a.organizationLabel);
      case 8:
        return text(v, a.validation);
      case 9:
        return text(v, a.r);
      case 10:
        return text(v, a.moderation);
      case 11:
        return text(v, a.t);
      case 12:
        return text(v, a.n);
      case 13:
        return text(v, a.moderationCode);
      case 14:
        return text(v, a.moderationCodeStr);
      case 15:
        return text(v, a.moderationResult);
      case 16:
        return text(v, a.moderationUser);
      case 17:
        return flag(v, a.hasVideo);
      case 18:
        return flag(v, a.fallInVideo);
      case 19:
        return flag(v, a.requalifyAsFall);
      case 20:
        return text(v, a.algoVersion);
      case 21:
        return text(v, a.vorpenVersion);
      case 22:
        return text(v, a.tags);
      case 23:
        return text(v, a.sensor);
      case 24:
        return text(v, a.s3MP4);
      case 25:
        return text(v, a.s3TI);
      case 26:
        return text(v, a.roomsetOID);
      case 27:
        return text(v, a.alertTriggerImageOID);
      case 28:
        return text(v, a.detection);
      case 29:
        return flag(v, a.videoAvailable);
      case 30:
        return flag(v, a.isTest);
      case 31:
        return date(v, a.moderationDate);
      case 32:
        return date(v, a.handledDate);
      case 33:
        return text(v, a.fallId);
      case 34:
        return text(v, a.coveringAlertId);
      case 35:
        return text(v, a.groupKey);
      case 36:
        return date(v, a.clientHiddenAt);
      case 37:
        return text(v, a.clientHiddenBy);
      default:
        return;
    }
  }
  static ByHandPage fromText(std::string_view answer) {
    const base::json::ParsedJson parsed(answer);
    ByHandPage out;
    simdjson::dom::array list;
    if (parsed.dom()["data"]["alerts"].get(list)) throw std::runtime_error("no alert list");
    out.alerts.reserve(list.size());
    for (simdjson::dom::element row : list) {
      auto& alert = out.alerts.emplace_back();
      simdjson::dom::object members;
      if (row.get(members)) throw std::runtime_error("expected an object");
      int hint = 0;
      for (auto [key, value] : members) {
        const int i = keyIndex(key, hint);
        if (i < 0) continue;
        hint = i + 1;
        if (!value.is_null()) read(i, value, alert);
      }
    }
    return out;
  }
  static ByHandPage fromJson(const Json&) { return {}; }
  std::string toString() const { return {}; }
};

template <class Answer, const std::string& (*Text)()>
void write(benchmark::State& state) {
  const std::string& text = Text();
  const Answer answer = Answer::fromJson(Json::parse(text));
  for (auto _ : state) benchmark::DoNotOptimize(answer.toString());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// One object of `keys` members, read as a free value (a map member of a record holds such a one).
void manyKeys(benchmark::State& state) {
  std::string text = "{";
  for (std::int64_t i = 0; i < state.range(0); ++i)
    text += (i ? ",\"key" : "\"key") + std::to_string(i) + "\":" + std::to_string(i);
  text += "}";
  for (auto _ : state) benchmark::DoNotOptimize(base::json::parseJsonLenient(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

using Messages = ulvicore::ULVIResponseGetMessagesResponse;
using NgAlerts = ulvicore::ULVIResponseNgAlertsResponse;

// A decode benchmark that knows its own name, for the summary (this Google Benchmark's State has none).
template <class Answer, const std::string& (*Text)()>
int registerDecode(const char* name) {
  benchmark::RegisterBenchmark(name, decode<Answer, Text>, name)->Unit(benchmark::kMillisecond);
  return 0;
}
#define WIRE_CONCAT2(a, b) a##b
#define WIRE_CONCAT(a, b) WIRE_CONCAT2(a, b)
#define WIRE_DECODE(name, Answer, text) \
  [[maybe_unused]] const int WIRE_CONCAT(registered, __COUNTER__) = registerDecode<Answer, text>(name);

#define WIRE_INPUT(name, Answer, text)                                                         \
  BENCHMARK(simdjsonParse<text>)->Name(name "/simdjson-parse")->Unit(benchmark::kMillisecond); \
  BENCHMARK(nlohmannParse<text>)->Name(name "/nlohmann-parse")->Unit(benchmark::kMillisecond); \
  WIRE_DECODE(name "/decode", Answer, text)                                                    \
  BENCHMARK(write<Answer, text>)->Name(name "/write")->Unit(benchmark::kMillisecond);

WIRE_INPUT("messages", Messages, messagesAnswer)
WIRE_INPUT("sensors", SensorList, sensorsAnswer)
WIRE_INPUT("shortpoll", ShortPollRoomsets, shortPollAnswer)
WIRE_INPUT("openapi-shortpoll", OpenApiShortPollRoomsets, openApiShortPollAnswer)
WIRE_INPUT("ngalerts", NgAlerts, ngAlertsAnswer)
WIRE_INPUT("ngalerts-page300", NgAlerts, ngAlertsPage300)
WIRE_DECODE("ngalerts-page300/syncer-page", SyncerPage, ngAlertsPage300)
WIRE_DECODE("ngalerts-page300/by-hand", ByHandPage<true>, ngAlertsPage300)
WIRE_DECODE("ngalerts-page300/by-hand-texts-unkept", ByHandPage<false>, ngAlertsPage300)
BENCHMARK(manyKeys)->Name("object-of-keys")->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The target: the decode at least half as fast as simdjson's parse of the same bytes.
constexpr double kTargetShare = 0.5;

}  // namespace

int main(int argc, char** argv) {
  // As the desktop program runs: the parser of a large answer is kept for the next one.
  base::json::setKeptParseBytes(base::json::kDesktopKeptParseBytes);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (shares().empty()) return 0;
  // One line per decode, in the form scripts/bench admin prints.
  std::printf("\n");
  for (const auto& [name, s] : shares()) {
    if (name.find("/by-hand") != std::string::npos) {
      const bool kept = name.find("texts-unkept") == std::string::npos;
      std::printf(
          "figure: wire decode, %s: a reader written by hand for the alert row, %s: %.2f of simdjson's DOM parse "
          "(%.3f ms); no target (the floor of a reader generated per record)\n",
          name.c_str(), kept ? "its texts kept as the records keep them" : "its texts read but not kept", s.share,
          s.decodeMs);
      continue;
    }
    std::printf(
        "figure: wire decode, %s (%.0f KB): %.2f of simdjson's DOM parse of the same bytes (%.3f ms against "
        "%.3f ms, this run); target >= %.2f, %s\n",
        name.c_str(), static_cast<double>(s.bytes) / 1024, s.share, s.decodeMs, s.simdjsonMs, kTargetShare,
        s.share >= kTargetShare ? "met" : "missed");
    // What any reader on each of simdjson's APIs costs before it builds a record, on the same share scale.
    const double parseMs = s.simdjsonMs;
    const auto shareOf = [parseMs](double seconds) { return parseMs / (seconds * 1e3); };
    std::printf(
        "figure: wire decode, %s, every value read without records (the floor of a reader): simdjson's DOM parse "
        "and walk %.2f (%.3f ms), its On-Demand %.2f (%.3f ms); no target\n",
        name.c_str(), shareOf(s.walk.dom), s.walk.dom * 1e3, shareOf(s.walk.onDemand), s.walk.onDemand * 1e3);
  }
  return 0;
}
