#include "base/json/json_dom.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace base::json {

// One reusable simdjson parser per thread: its buffers grow to the largest text it read, so reuse saves the
// allocation (and page faults) of every parse. Only texts up to kReusedBytes use it, so a thread never keeps
// the buffers of a large answer: simdjson's buffers take about 19 bytes per byte of text (40 MB for a 2 MB
// fleet answer).
struct ParsedJson::Slot {
  simdjson::dom::parser parser;
  std::unique_ptr<char[]> padded;  // the text with simdjson's padding, so it is not reallocated per parse
  std::size_t paddedCapacity = 0;
  bool busy = false;
  bool allocated = false;
};

namespace {

constexpr std::size_t kReusedBytes = std::size_t{64} << 10;

// Objects up to this size find a repeated key by scanning; larger ones index their keys.
constexpr std::size_t kScannedMembers = 16;

using Members = Json::object_t::Container;

JsonError tooDeep() { return JsonError("invalid JSON: nested deeper than " + std::to_string(kMaxJsonDepth)); }

// nlohmann's messages quote the token where reading stopped ("; last read: '...'", "number overflow parsing
// '...'"); that token may be a password, so the message is cut before the quote. What stays (position and kind of
// fault) is fixed text.
std::string unquotedMessage(const char* message) {
  std::string what = message;
  for (std::string_view quoting : {"; last read: '", " parsing '"}) {
    if (const auto at = what.find(quoting); at != std::string::npos) what.erase(at);
  }
  return what;
}

simdjson::error_code prepare(simdjson::dom::parser& parser, bool& allocated) {
  if (allocated) return simdjson::SUCCESS;
  allocated = true;
  // Later growth (parse reallocates for a longer text) keeps this depth.
  return parser.allocate(4096, kMaxJsonDepth);
}

// nlohmann's reader into a Json, for the texts simdjson refuses: linear like buildJson (a Json::parse would look
// up every key of an ordered object linearly), and refusing depth beyond the bound before it is built.
class LinearBuilder {
 public:
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  bool null() { return put(Json()); }
  bool boolean(bool b) { return put(Json(b)); }
  bool number_integer(number_integer_t i) { return put(Json(i)); }
  bool number_unsigned(number_unsigned_t u) { return put(Json(u)); }
  bool number_float(number_float_t d, const string_t&) { return put(Json(d)); }
  bool string(string_t& s) { return put(Json(std::move(s))); }
  bool binary(binary_t& b) { return put(Json::binary(std::move(b))); }

  bool start_object(std::size_t) { return open(Json::object()); }
  bool start_array(std::size_t) { return open(Json::array()); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  bool key(string_t& key) {
    Frame& frame = stack_.back();
    Members& members = static_cast<Members&>(frame.value->get_ref<Json::object_t&>());
    std::size_t at = members.size();
    if (frame.index) {
      auto [it, added] = frame.index->try_emplace(key, at);
      at = it->second;
    } else {
      for (std::size_t i = 0; i < members.size(); ++i) {
        if (members[i].first == key) {
          at = i;
          break;
        }
      }
      if (members.size() >= kScannedMembers) {
        frame.index = std::make_unique<std::unordered_map<std::string, std::size_t>>();
        for (std::size_t i = 0; i < members.size(); ++i) frame.index->emplace(members[i].first, i);
        frame.index->try_emplace(key, members.size());
      }
    }
    if (at == members.size()) members.emplace_back(std::move(key), Json());
    pending_ = &members[at].second;
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    message_ = unquotedMessage(e.what());
    return false;
  }

  Json take() { return std::move(root_); }
  bool tooDeep() const { return tooDeep_; }
  const std::string& message() const { return message_; }

 private:
  struct Frame {
    Json* value;
    std::unique_ptr<std::unordered_map<std::string, std::size_t>> index;
  };

  Json* slot() {
    if (stack_.empty()) return &root_;
    Json& top = *stack_.back().value;
    if (top.is_array()) {
      auto& elements = top.get_ref<Json::array_t&>();
      elements.emplace_back();
      return &elements.back();
    }
    return pending_;
  }
  bool put(Json&& value) {
    *slot() = std::move(value);
    return true;
  }
  bool open(Json&& container) {
    if (stack_.size() >= static_cast<std::size_t>(kMaxJsonDepth)) {
      tooDeep_ = true;
      return false;
    }
    Json* at = slot();
    *at = std::move(container);
    stack_.push_back(Frame{at, nullptr});
    return true;
  }
  bool close() {
    stack_.pop_back();
    return true;
  }

  Json root_;
  std::vector<Frame> stack_;
  Json* pending_ = nullptr;
  bool tooDeep_ = false;
  std::string message_;
};

Json parseWithNlohmann(std::string_view text) {
  LinearBuilder builder;
  if (Json::sax_parse(text, &builder)) return builder.take();
  if (builder.tooDeep()) throw tooDeep();
  throw JsonError("invalid JSON: " + (builder.message().empty() ? std::string("not JSON") : builder.message()));
}

void build(simdjson::dom::element element, Json& out);

void buildObject(simdjson::dom::object object, Json& out) {
  out = Json::object();
  Members& members = static_cast<Members&>(out.get_ref<Json::object_t&>());
  const std::size_t size = object.size();
  members.reserve(size);
  if (size <= kScannedMembers) {
    for (auto [key, value] : object) {
      std::size_t at = 0;
      while (at < members.size() && members[at].first != key) ++at;
      if (at == members.size()) members.emplace_back(std::string(key), Json());
      build(value, members[at].second);
    }
    return;
  }
  // The keys live in the DOM, so the index can hold views of them.
  std::unordered_map<std::string_view, std::size_t> index;
  index.reserve(size);
  for (auto [key, value] : object) {
    auto [it, added] = index.try_emplace(key, members.size());
    if (added) members.emplace_back(std::string(key), Json());
    build(value, members[it->second].second);
  }
}

void build(simdjson::dom::element element, Json& out) {
  using Type = simdjson::dom::element_type;
  switch (element.type()) {
    case Type::ARRAY: {
      const simdjson::dom::array array = element.get_array().value_unsafe();
      out = Json::array();
      auto& elements = out.get_ref<Json::array_t&>();
      elements.reserve(array.size());
      for (simdjson::dom::element e : array) build(e, elements.emplace_back());
      return;
    }
    case Type::OBJECT:
      buildObject(element.get_object().value_unsafe(), out);
      return;
    case Type::INT64: {
      // As nlohmann reads them: a non-negative integer is unsigned.
      const std::int64_t i = element.get_int64().value_unsafe();
      if (i >= 0) {
        out = static_cast<std::uint64_t>(i);
      } else {
        out = i;
      }
      return;
    }
    case Type::UINT64:
      out = element.get_uint64().value_unsafe();
      return;
    case Type::DOUBLE:
      out = element.get_double().value_unsafe();
      return;
    case Type::STRING:
      out = std::string(element.get_string().value_unsafe());
      return;
    case Type::BOOL:
      out = element.get_bool().value_unsafe();
      return;
    case Type::NULL_VALUE:
      out = nullptr;
      return;
  }
}

}  // namespace

namespace {

// The one spare parser of the process, for a text parsed while this thread's own parser is busy. Lock-free: a
// parse takes it (or makes a new one when another parse holds it) and puts it back when done, unless it grew
// past what the process keeps (setKeptParseBytes) or another is already back. By default a text above
// kReusedBytes (a large answer, decoded on a worker every few minutes) gets a parser of its own, freed after the
// parse: first touching its buffers costs a few milliseconds there, while keeping them cost a kiosk tens of
// megabytes for good.
struct SpareSlot {
  std::atomic<ParsedJson::Slot*> slot{nullptr};
  ~SpareSlot() { delete slot.load(); }
};

SpareSlot& spareSlot() {
  static SpareSlot spare;
  return spare;
}

std::atomic<std::size_t> gKeptTextBytes{kReusedBytes};

}  // namespace

ParsedJson::Slot* ParsedJson::takeSpare() {
  Slot* slot = spareSlot().slot.exchange(nullptr, std::memory_order_acquire);
  return slot ? slot : new Slot();
}

void ParsedJson::release() {
  if (!slot_) return;
  Slot* slot = std::exchange(slot_, nullptr);
  if (!ownsSlot_) {
    slot->busy = false;
    return;
  }
  ownsSlot_ = false;
  const std::size_t kept = std::max(kReusedBytes, gKeptTextBytes.load(std::memory_order_relaxed));
  if (slot->parser.capacity() <= kept && slot->paddedCapacity <= kept + simdjson::SIMDJSON_PADDING) {
    Slot* empty = nullptr;
    if (spareSlot().slot.compare_exchange_strong(empty, slot, std::memory_order_release)) return;
  }
  delete slot;
}

ParsedJson::Slot& ParsedJson::threadSlot() {
  static thread_local Slot local;
  return local;
}

void releaseThreadParser() {
  ParsedJson::Slot& local = ParsedJson::threadSlot();
  if (local.busy) return;
  local = ParsedJson::Slot();
}

ParsedJson::ParsedJson(std::string_view text) {
  Slot& local = threadSlot();
  if (text.size() <= kReusedBytes && !local.busy) {
    slot_ = &local;
    local.busy = true;
  } else {
    slot_ = takeSpare();
    ownsSlot_ = true;
  }
  std::string repaired;
  try {
    Slot& slot = *slot_;
    simdjson::error_code error = prepare(slot.parser, slot.allocated);
    for (int attempt = 0; !error && attempt < 2; ++attempt) {
      const std::size_t need = text.size() + simdjson::SIMDJSON_PADDING;
      if (slot.paddedCapacity < need) {
        slot.padded.reset();  // before the new one: a large text never needs two buffers at once
        slot.padded.reset(new char[need]);
        slot.paddedCapacity = need;
      }
      std::memcpy(slot.padded.get(), text.data(), text.size());
      std::memset(slot.padded.get() + text.size(), 0, simdjson::SIMDJSON_PADDING);
      error = slot.parser.parse(slot.padded.get(), text.size(), false).get(root_);
      if (error != simdjson::UTF8_ERROR || attempt > 0) break;
      repaired = toValidUtf8(text);  // lenient: ill-formed UTF-8 reads as U+FFFD
      text = repaired;
      error = simdjson::SUCCESS;
    }
    if (!error) {
      hasDom_ = true;
      return;
    }
    if (error == simdjson::DEPTH_ERROR) throw tooDeep();
    // A raw NUL is never JSON (not even inside a string); the fallback would stop reading at it and take
    // what came before as the whole text.
    if (text.find('\0') != std::string_view::npos) throw JsonError("invalid JSON: a raw NUL character");
    json_ = parseWithNlohmann(text);
  } catch (...) {
    release();
    throw;
  }
  release();
}

ParsedJson::~ParsedJson() { release(); }

void setKeptParseBytes(std::size_t bytes) { gKeptTextBytes.store(bytes, std::memory_order_relaxed); }

void releaseKeptParser() { delete spareSlot().slot.exchange(nullptr, std::memory_order_acquire); }

std::size_t keptParserCapacity() {
  // Taken out while read, so that no parse frees it meanwhile; put back unless another came back first.
  ParsedJson::Slot* slot = spareSlot().slot.exchange(nullptr, std::memory_order_acquire);
  if (!slot) return 0;
  const std::size_t capacity = slot->parser.capacity();
  ParsedJson::Slot* empty = nullptr;
  if (!spareSlot().slot.compare_exchange_strong(empty, slot, std::memory_order_release)) delete slot;
  return capacity;
}

Json ParsedJson::takeJson() {
  if (hasDom_) return buildJson(root_);
  return std::move(json_);
}

Json buildJson(simdjson::dom::element element) {
  Json out;
  build(element, out);
  return out;
}

const char* typeName(simdjson::dom::element element) {
  using Type = simdjson::dom::element_type;
  switch (element.type()) {
    case Type::ARRAY:
      return "array";
    case Type::OBJECT:
      return "object";
    case Type::STRING:
      return "string";
    case Type::INT64:
    case Type::UINT64:
    case Type::DOUBLE:
      return "number";
    case Type::BOOL:
      return "boolean";
    case Type::NULL_VALUE:
      return "null";
  }
  return "null";
}

Json parseJsonLenient(std::string_view text) {
  ParsedJson parsed(text);
  return parsed.takeJson();
}

std::optional<Json> tryParseJsonLenient(std::string_view text) {
  try {
    return parseJsonLenient(text);
  } catch (const JsonError&) {
    return std::nullopt;
  }
}

}  // namespace base::json
