#include "ulvi_common/data/network/wire/schema.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "base/json/json.h"
#include "base/json/json_dom.h"
#include "ulvi_common/data/network/wire/dom_value.h"
#include "ulvi_common/data/network/wire/read_error.h"

namespace ulvi::wire {

namespace {

std::size_t alignUp(std::size_t n, std::size_t a) { return a == 0 ? n : (n + a - 1) / a * a; }

// Reading with a required member needs to know which members were seen; up to 64 fields fit in one word.
class SeenSet {
 public:
  explicit SeenSet(std::size_t n) {
    if (n > 64) large_.assign(n, false);
  }
  void mark(std::size_t i) {
    if (large_.empty()) {
      small_ |= std::uint64_t{1} << i;
    } else {
      large_[i] = true;
    }
  }
  bool has(std::size_t i) const { return large_.empty() ? (small_ >> i) & 1 : large_[i]; }

 private:
  std::uint64_t small_ = 0;
  std::vector<bool> large_;
};

// Set for the length of one readRecordKeepingAbsentLists, so that nested records read the same way
// without a read mode in every member reader's signature. Per thread: readers run on workers too.
thread_local bool tKeepAbsentLists = false;

// The record type whose missing required members keep their defaults (DefaultsForMissingMembers), if any.
thread_local const Schema* tDefaultsForMissing = nullptr;

// The innermost AbsentForMistypedFlags of this thread, if any.
thread_local AbsentForMistypedFlags* tMistypedFlags = nullptr;

}  // namespace

struct MistypedFlagSink {
  static AbsentForMistypedFlags* current() { return tMistypedFlags; }
  static void note(AbsentForMistypedFlags& sink, std::string line) { sink.notes_.push_back(std::move(line)); }
};

Schema::Schema(std::string name, std::uint64_t typeHash, std::vector<Field> fields, Layout layout)
    : name_(std::move(name)), typeHash_(typeHash), fields_(std::move(fields)) {
  auto fail = [this](const std::string& what) { throw std::logic_error("field table of " + name_ + ": " + what); };
  if (fields_.size() > 0xffff) fail("too many fields");
  std::vector<std::uint16_t> byKey(fields_.size());  // to find a key given twice
  for (std::size_t i = 0; i < fields_.size(); ++i) byKey[i] = static_cast<std::uint16_t>(i);
  std::sort(byKey.begin(), byKey.end(),
            [this](std::uint16_t a, std::uint16_t b) { return fields_[a].key < fields_[b].key; });
  for (std::size_t i = 1; i < byKey.size(); ++i) {
    if (fields_[byKey[i - 1]].key == fields_[byKey[i]].key)
      fail("key \"" + std::string(fields_[byKey[i]].key) + "\" twice");
  }
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    const Field& f = fields_[i];
    const bool keepsAbsent = hasFlag(f.flags, FieldFlags::keepAbsent);
    if (keepsAbsent && f.ops->shape != Shape::optionalList) {
      fail("keepAbsent on \"" + std::string(f.key) + "\", which is not a std::optional<std::vector<...>>");
    }
    if (f.ops->shape == Shape::required) required_.push_back(static_cast<std::uint16_t>(i));
    if (f.ops->shape == Shape::optionalList && !keepsAbsent) filledLists_.push_back(static_cast<std::uint16_t>(i));
  }
  // The members must tile the record: a gap means a member that the table forgot, an overlap a member
  // listed twice. (A forgotten one-byte member can still hide in padding.)
  std::vector<const Field*> byOffset;
  for (const Field& f : fields_) byOffset.push_back(&f);
  std::sort(byOffset.begin(), byOffset.end(), [](const Field* a, const Field* b) { return a->offset < b->offset; });
  std::size_t end = 0;
  for (const Field* f : byOffset) {
    if (f->offset < end) fail("\"" + std::string(f->key) + "\" overlaps another member");
    if (f->offset != alignUp(end, f->ops->align)) {
      fail("a member before \"" + std::string(f->key) + "\" is missing from the table");
    }
    end = f->offset + f->ops->size;
  }
  const std::size_t expected = byOffset.empty() && layout.empty ? layout.size : alignUp(end, layout.align);
  if (expected != layout.size) fail("a member at the end of the record is missing from the table");
  indexKeys();
}

namespace {

// A cheap hash for the key index: the length and three of the bytes. Keys of one table differ enough in those
// that probes are short, and a probe's one comparison confirms the key.
std::size_t keyHash(std::string_view key) {
  const std::size_t n = key.size();
  if (n == 0) return 0;
  const auto byte = [&](std::size_t i) { return static_cast<std::size_t>(static_cast<unsigned char>(key[i])); };
  return (n * 0x9e3779b1u) ^ (byte(0) * 0x85ebca6bu) ^ (byte(n - 1) * 0xc2b2ae35u) ^ (byte(n / 2) * 0x27d4eb2fu);
}

constexpr std::uint16_t kNoField = 0xffff;

// Keys are short: compared in words, inline, rather than by a call to memcmp per member read.
template <class Word>
Word load(const char* at) {
  Word w;
  std::memcpy(&w, at, sizeof w);
  return w;
}

bool sameKey(std::string_view a, std::string_view b) {
  const std::size_t n = a.size();
  if (n != b.size()) return false;
  const char* p = a.data();
  const char* q = b.data();
  if (n >= 8) {
    for (std::size_t i = 0; i + 8 < n; i += 8) {
      if (load<std::uint64_t>(p + i) != load<std::uint64_t>(q + i)) return false;
    }
    return load<std::uint64_t>(p + n - 8) == load<std::uint64_t>(q + n - 8);
  }
  if (n >= 4)
    return load<std::uint32_t>(p) == load<std::uint32_t>(q) &&
           load<std::uint32_t>(p + n - 4) == load<std::uint32_t>(q + n - 4);
  for (std::size_t i = 0; i < n; ++i) {
    if (p[i] != q[i]) return false;
  }
  return true;
}

}  // namespace

void Schema::indexKeys() {
  std::size_t size = 4;
  while (size < fields_.size() * 2) size *= 2;
  slots_.assign(size, kNoField);
  mask_ = size - 1;
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    std::size_t at = keyHash(fields_[i].key) & mask_;
    while (slots_[at] != kNoField) at = (at + 1) & mask_;
    slots_[at] = static_cast<std::uint16_t>(i);
  }
}

int Schema::find(std::string_view key, std::size_t hint) const {
  if (hint < fields_.size() && sameKey(fields_[hint].key, key)) return static_cast<int>(hint);
  for (std::size_t at = keyHash(key) & mask_;; at = (at + 1) & mask_) {
    const std::uint16_t i = slots_[at];
    if (i == kNoField) return -1;
    if (sameKey(fields_[i].key, key)) return i;
  }
}

namespace detail {

std::uint64_t mix(std::uint64_t x) {
  x += 0x9e3779b97f4a7c15ULL;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

std::uint64_t combineOrdered(std::uint64_t seed, std::uint64_t value) { return mix(seed * 31 + value); }

namespace {

// What readFields does once it knows which member has which value: null is absent, each value is read into
// its member in document order, then required members are checked and absent lists filled.
template <class Value, class Each>
void readMembers(const Schema& schema, void* record, Each forEachMember) {
  char* base = static_cast<char*>(record);
  const auto& fields = schema.fields();
  const bool track = !schema.requiredFields().empty();
  SeenSet seen(track ? fields.size() : 0);
  forEachMember([&](std::size_t i, const Value& value) {
    const Field& f = fields[i];
    try {
      if constexpr (std::is_same_v<Value, Json>) {
        f.ops->read(value, base + f.offset);
      } else {
        f.ops->readDom(value, base + f.offset);
      }
    } catch (const ReadError& e) {
      AbsentForMistypedFlags* sink = MistypedFlagSink::current();
      // Only the flag's own type: a flag never holds a nested value whose error could come from deeper.
      if (sink && f.ops->kind == Kind::boolean && f.ops->shape == Shape::optional && e.path().empty()) {
        static_cast<std::optional<bool>*>(static_cast<void*>(base + f.offset))->reset();
        MistypedFlagSink::note(*sink, schema.name() + "." + std::string(f.key) + ": " + e.problem());
        return;
      }
      throw e.within(f.key);
    }
    if (track) seen.mark(i);
  });
  if (&schema != tDefaultsForMissing) {
    for (std::uint16_t i : schema.requiredFields()) {
      if (!seen.has(i)) throw ReadError({}, std::string(fields[i].key), "required member is missing");
    }
  }
  if (schema.listsFilledWhenAbsent().empty() || tKeepAbsentLists) return;
  for (std::uint16_t i : schema.listsFilledWhenAbsent()) {
    const Field& f = fields[i];
    if (!f.ops->present(base + f.offset)) f.ops->setEmpty(base + f.offset);
  }
}

}  // namespace

void readFields(const Schema& schema, const Json& json, void* record) {
  if (!json.is_object()) throw ReadError(std::string("expected an object, got ") + json.type_name());
  readMembers<Json>(schema, record, [&](auto&& read) {
    std::size_t hint = 0;
    for (const auto& [key, value] : json.get_ref<const Json::object_t&>()) {
      const int i = schema.find(key, hint);
      if (i < 0) continue;  // unknown keys are dropped
      hint = static_cast<std::size_t>(i) + 1;
      if (value.is_null()) continue;  // null is absent
      read(static_cast<std::size_t>(i), value);
    }
  });
}

void readDomFields(const Schema& schema, const DomValue& json, void* record) {
  simdjson::dom::object object;
  if (json.element.get(object)) {
    throw ReadError(std::string("expected an object, got ") + base::json::typeName(json.element));
  }
  // A key may repeat in text. Read as a Json would be: each member once, at its key's first place, with its
  // last value. So the members are gathered first (the DOM's values are cheap handles), then read.
  struct Entry {
    std::uint16_t field;
    DomValue value;
  };
  static_assert(std::is_trivially_copyable_v<Entry> && std::is_trivially_destructible_v<Entry>);
  const std::size_t n = schema.fields().size();
  constexpr std::size_t kOnStack = 64;
  // Left uninitialised: only the first `count` entries are ever read, and constructing all 64 handles cost
  // more than reading a small record.
  alignas(Entry) unsigned char onStack[kOnStack * sizeof(Entry)];
  std::vector<Entry> onHeap;
  Entry* entries = reinterpret_cast<Entry*>(onStack);
  if (n > kOnStack) {
    onHeap.resize(n);
    entries = onHeap.data();
  }
  SeenSet given(n);
  std::size_t count = 0;
  std::size_t hint = 0;
  for (auto [key, value] : object) {
    const int i = schema.find(key, hint);
    if (i < 0) continue;  // unknown keys are dropped
    hint = static_cast<std::size_t>(i) + 1;
    const auto field = static_cast<std::uint16_t>(i);
    if (given.has(field)) {
      for (std::size_t k = 0; k < count; ++k) {
        if (entries[k].field == field) entries[k].value.element = value;
      }
      continue;
    }
    given.mark(field);
    new (&entries[count++]) Entry{field, DomValue{value}};
  }
  readMembers<DomValue>(schema, record, [&](auto&& read) {
    for (std::size_t k = 0; k < count; ++k) {
      if (entries[k].value.element.is_null()) continue;  // null is absent
      read(entries[k].field, entries[k].value);
    }
  });
}

std::size_t expectArray(const Json& value) {
  if (!value.is_array()) throw ReadError(std::string("expected an array, got ") + value.type_name());
  return value.size();
}

const Json& elementAt(const Json& array, std::size_t index) { return array.get_ref<const Json::array_t&>()[index]; }

void readRecordElement(const Schema& schema, const Json& element, void* record, std::size_t index) {
  try {
    if (element.is_null()) throw ReadError("null element");
    readFields(schema, element, record);
  } catch (const ReadError& e) {
    throw e.within("[" + std::to_string(index) + "]");
  }
}

void readDomRecordElement(const Schema& schema, const DomValue& element, void* record, std::size_t index) {
  try {
    if (element.element.is_null()) throw ReadError("null element");
    readDomFields(schema, element, record);
  } catch (const ReadError& e) {
    throw e.within("[" + std::to_string(index) + "]");
  }
}

void readDomArray(const DomValue& array, void* out, void (*reserve)(void* out, std::size_t size),
                  void (*element)(const DomValue& value, void* out, std::size_t index)) {
  simdjson::dom::array elements;
  if (array.element.get(elements)) {
    throw ReadError(std::string("expected an array, got ") + base::json::typeName(array.element));
  }
  reserve(out, elements.size());
  std::size_t index = 0;
  for (simdjson::dom::element e : elements) element(DomValue{e}, out, index++);
}

void makeEmptyArray(Json& out) { out = Json::array(); }

Json& appendElement(Json& array) {
  auto& elements = array.get_ref<Json::array_t&>();
  elements.emplace_back();
  return elements.back();
}

std::string typeName(const char* mangled) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  return status == 0 && demangled ? std::string(demangled.get()) : std::string(mangled);
}

std::string envelopeName(const FieldOps& data) {
  std::string payload;
  switch (data.kind) {
    case Kind::record:
      payload = data.schema().name();
      break;
    case Kind::boolean:
      payload = "boolean";
      break;
    case Kind::text:
      payload = "text";
      break;
    default:
      payload = "value";
      break;
  }
  const bool list = data.shape == Shape::list || data.shape == Shape::optionalList;
  return "ULVIResponse<" + std::string(list ? "list of " : "") + payload + ">";
}

}  // namespace detail

void readRecord(const Schema& schema, const Json& json, void* record) {
  try {
    detail::readFields(schema, json, record);
  } catch (const ReadError& e) {
    throw e.inRecord(schema.name());
  }
}

void readDomRecord(const Schema& schema, const DomValue& json, void* record) {
  try {
    detail::readDomFields(schema, json, record);
  } catch (const ReadError& e) {
    throw e.inRecord(schema.name());
  }
}

void readRecordText(const Schema& schema, std::string_view text, void* record) {
  const base::json::ParsedJson parsed(text);
  if (parsed.hasDom()) {
    readDomRecord(schema, DomValue{parsed.dom()}, record);
  } else {
    readRecord(schema, parsed.json(), record);
  }
}

void readRecordKeepingAbsentLists(const Schema& schema, const Json& json, void* record) {
  struct Mode {
    bool previous = tKeepAbsentLists;
    Mode() { tKeepAbsentLists = true; }
    ~Mode() { tKeepAbsentLists = previous; }
  } mode;
  readRecord(schema, json, record);
}

DefaultsForMissingMembers::DefaultsForMissingMembers(const Schema& schema) : previous_(tDefaultsForMissing) {
  tDefaultsForMissing = &schema;
}

DefaultsForMissingMembers::~DefaultsForMissingMembers() { tDefaultsForMissing = previous_; }

AbsentForMistypedFlags::AbsentForMistypedFlags() : previous_(tMistypedFlags) { tMistypedFlags = this; }

AbsentForMistypedFlags::~AbsentForMistypedFlags() { tMistypedFlags = previous_; }

void writeRecord(const Schema& schema, const void* record, Json& out) {
  out = Json::object();
  // The keys of a table are distinct, so members go straight to the end of the ordered object, skipping
  // ordered_map's linear search for an existing key.
  auto& members = static_cast<Json::object_t::Container&>(out.get_ref<Json::object_t&>());
  members.reserve(schema.fields().size());
  const char* base = static_cast<const char*>(record);
  for (const Field& f : schema.fields()) {
    const void* member = base + f.offset;
    if (!f.ops->present(member)) continue;
    members.emplace_back(std::piecewise_construct, std::forward_as_tuple(f.key), std::forward_as_tuple());
    f.ops->write(member, members.back().second);
  }
}

bool recordEquals(const Schema& schema, const void* a, const void* b) {
  if (a == b) return true;
  const char* pa = static_cast<const char*>(a);
  const char* pb = static_cast<const char*>(b);
  for (const Field& f : schema.fields()) {
    if (!f.ops->equals(pa + f.offset, pb + f.offset)) return false;
  }
  return true;
}

std::size_t recordHash(const Schema& schema, const void* record) {
  // Exclusive-or of the members' hashes, each mixed with its position so that equal members in two
  // places (two absent ones, say) do not cancel out.
  std::uint64_t h = detail::mix(schema.typeHash());
  const char* base = static_cast<const char*>(record);
  std::uint64_t position = 0;
  for (const Field& f : schema.fields()) {
    h ^= detail::mix(f.ops->hash(base + f.offset) + 0x632be59bd9b4e019ULL * ++position);
  }
  return static_cast<std::size_t>(h);
}

namespace {

// Masks, in what writeRecord wrote, the values of secret members of this record and of its nested records.
void maskSecrets(const Schema& schema, Json& object) {
  if (!object.is_object()) return;
  for (const Field& f : schema.fields()) {
    const bool secret = hasFlag(f.flags, FieldFlags::secret);
    if (!secret && f.ops->kind != Kind::record) continue;
    const auto it = object.find(std::string(f.key));
    if (it == object.end()) continue;
    if (secret) {
      *it = "***";
    } else if (it->is_array()) {
      for (Json& element : *it) maskSecrets(f.ops->schema(), element);
    } else {
      maskSecrets(f.ops->schema(), *it);
    }
  }
}

}  // namespace

std::string recordToString(const Schema& schema, const void* record) {
  Json json;
  writeRecord(schema, record, json);
  maskSecrets(schema, json);
  return base::json::dumpJson(json);
}

}  // namespace ulvi::wire
